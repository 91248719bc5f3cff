#pragma once
// The small services windows and controls share: standard message boxes,
// existence checks that tell the user what is missing, copying and deleting
// files, the log file's place, opening a file in its associated program,
// choosing a file or folder, window sizing, the clipboard, the wait indication
// and the developer-machine flag.
//
// Every box, beep, dialog, cursor change and shell call goes through
// platform::services(), so the window, the headless mode and the tests each
// decide how it is shown.
//
// Places that stand in for the Windows ones:
// - developer marker (c:\ORN\ with the build unit's source): the file
//   "__PROGBUILD.cpp" (any case) in /opt/ORN/, the folder a developer keeps
//   the sources in. Creating it needs the machine's administrator, as the
//   drive-C folder did.
// - log drive (T:\): the folder /mnt/t/, where WSL and the usual mount
//   conventions put drive T. Used only on a developer machine when it exists.
// - temporary folder: QDir::tempPath() (honours TMPDIR) with a trailing "/".
#include "platform/Services.h"
#include <QString>
#include <QStringList>
#include <QVariantList>

class QObject;
class QWidget;

namespace kel_tools {

// Messages.
int MeldungsDialog(const QString& text, platform::MsgDlgType type, platform::MsgDlgButtons buttons,
                   int helpContext, int left, int top, const QString& helpFile, int defaultResult);
int MeldungsDialog(const QString& text, platform::MsgDlgType type, platform::MsgDlgButtons buttons,
                   int helpContext, int defaultResult);
void FehlerMeldung(const QString& text);
void InfoMeldung(const QString& text);
void InfoMeldungFormat(const QString& format, const QVariantList& arguments);
QString InternerFehlerText(const QString& modul, const QString& text);
void MeldungWertFehlt();
void MeldungMonatsersten();
void MeldungMonatsletzten();
void MeldungZeitraumUngueltig();

// Existence checks; the report flag shows what is missing in an error box.
bool DateiVorhanden(const QString& dateiName, bool melden);
bool VerzeichnisVorhanden(const QString& verzeichnis);
bool VerzeichnisVorhanden(const QString& verzeichnis, bool melden);
void VerzeichnisNichtGefunden(const QString& verzeichnis);

// Files. DateiKopieren raises platform::EFileError when a file cannot be
// opened, created, read or written.
bool DateiKopieren(const QString& quelle, const QString& ziel);
bool DateiKopierenWennNeuer(const QString& quelle, const QString& ziel);
bool DateiLoeschen(const QString& dateiName);
QString LogVerzeichnis();
QString LogDateiName();

// Shell. The desktop opener has no owner window; the window argument is kept
// so that callers say on whose behalf the file is opened.
bool ornDateiStarten(const QString& datei, bool melden);
bool ornDateiStarten(const QString& datei, const QString& parameter, const QString& verzeichnis, bool melden);
bool ornDateiStarten(QObject* fenster, const QString& datei, const QString& parameter, bool melden,
                     const QString& verzeichnis);
QString ShellFehlerText(int code);

// Choosing a file or a folder through the open-file dialog.
bool DateiWaehlen(const QString& titel, QString& dateiName, const QString& maske);
bool VerzeichnisWaehlen(QString& verzeichnis);
bool VerzeichnisWaehlen(QString& verzeichnis, const QString& maske);
QString DateiMaskeNormieren(const QString& maske);

// Windows and controls.
void FensterMaximieren(QWidget* form);
void BreiteAnpassen(QWidget* control, int rechterRand);
void BreiteAnpassen(QWidget* control);

// Clipboard.
void TextInZwischenablage(const QString& text);
void ListeInZwischenablage(const QStringList& zeilen);

// Wait indication; begin and end calls pair, the cursor before the outermost
// begin comes back at the matching end.
void WarteAnfang(const QString& hinweis);
void SQLWarteAnfang();
void WarteEnde();
void HinweisSetzen(const QString& text);

// Developer machine.
bool IstEntwicklerRechner();
// The folder that holds the developer marker and the log drive (see above).
QString EntwicklerMarkerVerzeichnis();
QString LogLaufwerk();
// Tests point these at temporary folders; an empty text restores the default.
void SetzeEntwicklerMarkerVerzeichnis(const QString& verzeichnis);
void SetzeLogLaufwerk(const QString& verzeichnis);

// Fixes the process-wide date format, resets the wait indication, decides the
// developer-machine flag and, on a developer machine, deletes the log file.
// The state is plain values, so there is nothing to finalize.
void Initialize();

} // namespace kel_tools
