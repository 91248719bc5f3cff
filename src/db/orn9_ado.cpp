#include "db/orn9_ado.h"
#include "db/SqlReading.h"
#include "lib/gui/kel_tools.h"
#include "lib/orn7_str.h"
#include "platform/Exception.h"
#include "platform/ProgramEnd.h"
#include "platform/SystemError.h"
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <type_traits>

namespace orn9_ado {

namespace {

// As the caller gave it: text, or the UTF-8 bytes of a batch that is made
// text only when a report asks for it.
struct Anweisung {
    QString text;
    QByteArray utf8;
    bool istUtf8 = false;
};

Anweisung& letzteAnweisung()
{
    static Anweisung anweisung;
    return anweisung;
}

// The text with every double quote the server is to read as a single quote
// replaced; a text without one is shared rather than copied.
template <class Reading, class Text>
Text befehlsText(const Text& anweisung)
{
    if (!anweisung.contains(typename Text::value_type(u'"')))
        return anweisung;
    Text text = anweisung;
    using Unit = std::remove_const_t<std::remove_pointer_t<decltype(Reading().opened)>>;
    Unit* const p = reinterpret_cast<Unit*>(text.data());
    Reading().Read(p, p + text.size());
    return text;
}

// Runs a batch; a failure is reported, except a batch the user stopped,
// and thrown on.
template <class Run>
bool ausfuehren(bool haeltNul, Run&& run)
{
    try {
        // The client libraries end a text at a NUL character: the rest of the
        // batch would go missing while the batch counted as executed.
        if (haeltNul)
            throw platform::EDatabaseError(QStringLiteral("Die SQL-Anweisung enthält ein NUL-Zeichen (Code 0) und wurde nicht ausgeführt."));
        run();
    } catch (const platform::Exception& e) {
        // A batch the user stopped is no failure to report: the caller says
        // where the run stopped.
        const auto* dbFehler = dynamic_cast<const platform::EDatabaseError*>(&e);
        if (!dbFehler || !dbFehler->Cancelled())
            SQLFehler(e, QString());
        throw;
    }
    return true;
}

const QChar CR(u'\r');

QByteArray readDataLink(const QString& dateiName)
{
    QFile file(dateiName);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::EFileError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(dateiName, platform::FileErrorReason(file)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::EFileError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(dateiName, platform::FileErrorReason(file)));
    return bytes;
}

} // namespace

QString LetzteSQLAnweisung()
{
    const Anweisung& letzte = letzteAnweisung();
    return letzte.istUtf8 ? QString::fromUtf8(letzte.utf8) : letzte.text;
}

QString UDLVerbindungsText(const QString& dateiName)
{
    if (!QFileInfo(dateiName).isFile())
        return QString();
    return UDLVerbindungsTextAusInhalt(readDataLink(dateiName));
}

// Windows writes data-link files in UTF-16 little-endian; a file without the
// mark is read the same way, so a file saved as UTF-8 or ANSI decodes to
// nonsense and holds no connection line.
QString UDLVerbindungsTextAusInhalt(const QByteArray& inhalt)
{
    QByteArrayView view(inhalt);
    if (view.startsWith("\xFF\xFE"))
        view = view.sliced(2);
    // A trailing odd byte is half a character: dropped.
    view.truncate(view.size() & ~qsizetype(1));
    // The mark is gone already; a second one is text.
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(view);
    // CR LF, a CR or a LF ends a line; the empty piece between CR and LF
    // is no connection line.
    text.replace(CR, QLatin1Char('\n'));
    const QString prefix = QStringLiteral("Provider=");
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (orn7_str::StartsWithText(line, prefix))
            return line;
    return QString();
}

bool UDLVerbinden(platform::TADOConnection* con, const QString& dateiName, bool melden)
{
    if (!kel_tools::DateiVorhanden(dateiName, melden))
        return false;
    con->Close();
    con->LoginPrompt = false;
    const QString verbindung = UDLVerbindungsText(dateiName);
    if (verbindung.isEmpty()) {
        if (melden)
            kel_tools::InfoMeldung(QStringLiteral("Die Datei ") + dateiName + QStringLiteral(" enthält keine Verbindungsdaten."));
        return false;
    }
    con->ConnectionString = verbindung;
    con->BaseFolder = QFileInfo(dateiName).absolutePath();
    try {
        con->Open();
    } catch (const platform::Exception& e) {
        kel_tools::InfoMeldung(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden.\r") + e.Message());
        return false;
    }
    return con->Connected();
}

QString VerbindungsBeschreibung(platform::TADOConnection* con)
{
    const QString server = orn7_str::TrimSpaces(con->Property(QStringLiteral("Server Name")).toString());
    const QString datenbank = orn7_str::TrimSpaces(con->DefaultDatabase());
    if (!server.isEmpty() && !datenbank.isEmpty())
        return server + QLatin1Char(':') + datenbank;
    return server.isEmpty() ? datenbank : server;
}

QString SQLBefehlsText(const QString& anweisung)
{
    return befehlsText<SqlReading>(anweisung);
}

QByteArray SQLBefehlsText(const QByteArray& anweisung)
{
    return befehlsText<Utf8SqlReading>(anweisung);
}

bool SQLAusfuehren(platform::TADOCommand* cmd, const QString& anweisung)
{
    return SQLAusfuehren(cmd, anweisung, SQLBefehlsText(anweisung));
}

bool SQLAusfuehren(platform::TADOCommand* cmd, const QString& anweisung, const QString& befehlsText)
{
    if (!cmd || anweisung.isEmpty())
        return false;
    cmd->CommandText = befehlsText;
    letzteAnweisung() = {anweisung, QByteArray(), false};
    return ausfuehren(befehlsText.contains(QChar(0)), [cmd] { cmd->Execute(); });
}

bool SQLAusfuehren(platform::TADOCommand* cmd, const QByteArray& anweisung, const QByteArray& befehlsText)
{
    if (!cmd || anweisung.isEmpty())
        return false;
    letzteAnweisung() = {QString(), anweisung, true};
    return ausfuehren(befehlsText.contains('\0'), [cmd, &befehlsText] { cmd->ExecuteUtf8(befehlsText); });
}

void SQLFehler(const platform::Exception& fehler, const QString& zusatz)
{
    const QString bericht = CR + fehler.Message() + CR + LetzteSQLAnweisung() + CR + zusatz;
    if (kel_tools::IstEntwicklerRechner())
        kel_tools::TextInZwischenablage(bericht);

    // Besides the SQL Server's own texts, the backend tells how the
    // connection went: a server shutting down or a broken link.
    const auto* dbFehler = dynamic_cast<const platform::EDatabaseError*>(&fehler);
    const platform::ConnectionLoss verlust = dbFehler ? dbFehler->Loss() : platform::ConnectionLoss::None;
    if (fehler.Message().contains(QStringLiteral("Der SQL Server-Dienst wurde angehalten."))
        || verlust == platform::ConnectionLoss::ServerShutdown)
        VerbindungVerloren(2, bericht);
    if (fehler.Message().contains(QStringLiteral("[DBNETLIB][ConnectionWrite (send()).]"))
        || verlust == platform::ConnectionLoss::LinkBroken)
        VerbindungVerloren(3, bericht);
    kel_tools::FehlerMeldung(QStringLiteral("Fehler bei SQL-Anweisung \r") + bericht);
}

void VerbindungVerloren(int exitCode, const QString& bericht)
{
    kel_tools::FehlerMeldung(QStringLiteral("Es besteht keine Verbindung zur Datenbank mehr.\r") + bericht
                             + QStringLiteral("\r\rDas Programm wird beendet."));
    platform::TerminateProgram(exitCode);
}

void Initialize()
{
    letzteAnweisung() = Anweisung();
}

void Finalize()
{
    letzteAnweisung() = Anweisung();
}

} // namespace orn9_ado
