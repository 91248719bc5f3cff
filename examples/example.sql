-- Beispielskript für ornUDLScript: legt ein kleines Lager an.
-- Jeder Stapel endet mit einer Zeile GO; das Skript lässt sich beliebig oft ausführen.
DROP TABLE IF EXISTS Bestand;
DROP TABLE IF EXISTS Artikel;
DROP TABLE IF EXISTS Lager
GO

CREATE TABLE Lager (
	LagerNr  INTEGER PRIMARY KEY,
	Ort      TEXT NOT NULL,   -- Standort
	Leiter   TEXT
)
GO

CREATE TABLE Artikel (
	ArtikelNr   INTEGER PRIMARY KEY,
	Bezeichnung TEXT NOT NULL,
	Preis       NUMERIC(10, 2)
);
CREATE TABLE Bestand (
	LagerNr   INTEGER REFERENCES Lager,
	ArtikelNr INTEGER REFERENCES Artikel,
	Menge     INTEGER NOT NULL,
	PRIMARY KEY (LagerNr, ArtikelNr)
)
GO

INSERT INTO Lager VALUES (1, "Köln-Mülheim", "Jürgen Weiß");
INSERT INTO Lager VALUES (2, "Görlitz", "Änne Großmann");
INSERT INTO Lager VALUES (3, "Düsseldorf", "Özlem Schäfer")
GO

INSERT INTO Artikel VALUES (100, "Schraubenzieher, gehärtet", 4.95);
INSERT INTO Artikel VALUES (101, "Maßband 5 m", 7.50);
INSERT INTO Artikel VALUES (102, "Glühbirne E27", 2.19);
INSERT INTO Artikel VALUES (103, "Türstopper aus Messing", 12.00)
GO

INSERT INTO Bestand VALUES (1, 100, 40);
INSERT INTO Bestand VALUES (1, 102, 250);
INSERT INTO Bestand VALUES (2, 101, 12);
INSERT INTO Bestand VALUES (3, 103, 7);
INSERT INTO Bestand VALUES (3, 100, 15)
GO
