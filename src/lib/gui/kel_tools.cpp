/*
 * Shared helpers for the program: message dialogs sent through the platform services, file and
 * folder checks, copy and delete, the log location, shell launches with their error texts, file
 * and folder choosing, widths and window states, the clipboard, a nestable wait cursor and the
 * developer-machine check. The module state (developer flag, wait counter, saved cursor,
 * overridden marker folder and log drive) lives in one function-local static that state() returns.
 * Initialize sets the date format, resets the wait state and sets the developer flag from a marker
 * file and a command-line switch. LogVerzeichnis reads that flag, so Initialize has to run first.
 * Copy errors leave as EFileError, and the other helpers return false or show a message.
 */
#include "lib/gui/kel_tools.h"
#include "lib/orn7_str.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/FormatSettings.h"
#include "platform/SystemError.h"
#include "platform/forms/Form.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

using namespace platform;

namespace kel_tools {

namespace {

// State shared by the functions below. entwickler is set only by Initialize, warteZaehler counts
// the open WarteAnfang calls, and gespeicherterCursor holds the cursor from before the outermost
// one.
struct State {
    bool entwickler = false;
    int warteZaehler = 0;
    int gespeicherterCursor = 0;
    QString markerVerzeichnis;  // empty: the default place
    QString logLaufwerk;        // empty: the default place
};

// The function-local static is built on first use, so the order in which translation units are
// initialized does not matter.
State& state()
{
    static State s;
    return s;
}

// These defaults apply while no override is set. Both end with a separator, so a name can be
// appended directly.
const QString kStandardMarkerVerzeichnis = QStringLiteral("/opt/ORN/");
const QString kStandardLogLaufwerk = QStringLiteral("/mnt/t/");

// A missing marker folder gives an empty entry list, and so false.
bool EntwicklerMarkerVorhanden()
{
    // Without QDir::CaseSensitive the name filter ignores case, as the
    // Windows file system did for the marker.
    return !QDir(EntwicklerMarkerVerzeichnis())
                .entryList({QStringLiteral("__PROGBUILD.cpp")}, QDir::Files | QDir::Hidden)
                .isEmpty();
}

// The last-write time as a local DOS date-time (two-second steps), -1 when
// there is no such file or the time lies outside the DOS range 1980-2107.
// Kept in 64 bits so that years from 2044 on, whose DOS value sets the top
// bit, still compare as later.
qint64 DosZeit(const QString& dateiName)
{
    const QFileInfo info(dateiName);
    if (!info.isFile())
        return -1;
    const QDateTime t = info.lastModified().toLocalTime();
    const QDate d = t.date();
    const QTime z = t.time();
    // For example, 2024-03-15 14:30:46 packs as (44<<25)|(3<<21)|(15<<16)|(14<<11)|(30<<5)|23.
    // Seconds are halved, so 46 and 47 give the same value.
    if (d.year() < 1980 || d.year() > 2107)
        return -1;
    return (qint64(d.year() - 1980) << 25) | (qint64(d.month()) << 21) | (qint64(d.day()) << 16)
         | (qint64(z.hour()) << 11) | (qint64(z.minute()) << 5) | qint64(z.second() / 2);
}

// Builds the message from the file name, the German past participle of the failed step and the
// platform's reason. It never returns, so callers need no else branch.
[[noreturn]] void DateiFehler(const QString& vorgang, const QFile& datei)
{
    throw EFileError(QStringLiteral("Datei \"") + datei.fileName() + QStringLiteral("\" kann nicht ") + vorgang
                     + QStringLiteral(" werden. ") + platform::FileErrorReason(datei));
}

} // namespace

// ---------------------------------------------------------------- messages

int MeldungsDialog(const QString& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext, int left,
                   int top, const QString& helpFile, int defaultResult)
{
    // All options go into one request for the message service, and its answer is returned
    // unchanged.
    MessageRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.defaultResult = defaultResult;
    request.helpContext = helpContext;
    request.helpFile = helpFile;
    request.left = left;
    request.top = top;
    return services().message->messageDialog(request);
}

// The short form passes -1 for left and top and no help file.
int MeldungsDialog(const QString& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext, int defaultResult)
{
    return MeldungsDialog(text, type, buttons, helpContext, -1, -1, QString(), defaultResult);
}

// Beeps before the error dialog, with OK, its only button, as the default.
void FehlerMeldung(const QString& text)
{
    services().sound->beep();
    MeldungsDialog(text, MsgDlgType::Error, mbOK, 0, mrOk);
}

void InfoMeldung(const QString& text)
{
    // No button answers No, so none is marked as the default.
    MeldungsDialog(text, MsgDlgType::Information, mbOK, 0, mrNo);
}

void InfoMeldungFormat(const QString& format, const QVariantList& arguments)
{
    InfoMeldung(Format(format, arguments));
}

QString InternerFehlerText(const QString& modul, const QString& text)
{
    // Lines are separated by \r. The text is only built here; ornDateiStarten, for example, shows
    // it with InfoMeldung.
    return QStringLiteral("Interner Fehler im Modul [") + modul + QStringLiteral("]\r\r") + text
         + QStringLiteral("\r") + QStringLiteral("\r") + QStringLiteral("Benachrichtigen Sie bitte Ihren Systemadministrator.");
}

void MeldungWertFehlt()
{
    InfoMeldung(QStringLiteral("Es muss ein Wert eingegeben werden."));
}

void MeldungMonatsersten()
{
    InfoMeldung(QStringLiteral("Das Datum wurde auf den Monatsersten gesetzt."));
}

void MeldungMonatsletzten()
{
    InfoMeldung(QStringLiteral("Das Datum wurde auf den Monatsletzten gesetzt."));
}

void MeldungZeitraumUngueltig()
{
    InfoMeldung(QStringLiteral("Es muss ein gültiger Zeitraum eingegeben werden."));
}

// ---------------------------------------------------------- existence checks

bool DateiVorhanden(const QString& dateiName, bool melden)
{
    // Only a regular file counts, so a folder of that name also gives false.
    if (QFileInfo(dateiName).isFile())
        return true;
    if (melden)
        FehlerMeldung(QStringLiteral("Datei\r") + dateiName + QStringLiteral("\r") + QStringLiteral("nicht vorhanden."));
    return false;
}

bool VerzeichnisVorhanden(const QString& verzeichnis)
{
    // The path is checked with a trailing separator, and an empty result is rejected before the
    // file system is asked.
    const QString mitTrenner = orn7_str::WithTrailingBackslash(verzeichnis);
    return !mitTrenner.isEmpty() && QFileInfo(mitTrenner).isDir();
}

bool VerzeichnisVorhanden(const QString& verzeichnis, bool melden)
{
    if (VerzeichnisVorhanden(verzeichnis))
        return true;
    if (melden)
        VerzeichnisNichtGefunden(verzeichnis);
    return false;
}

void VerzeichnisNichtGefunden(const QString& verzeichnis)
{
    FehlerMeldung(QStringLiteral("Das Verzeichnis\r") + verzeichnis + QStringLiteral("\rwurde nicht gefunden."));
}

// ------------------------------------------------------------------- files

bool DateiKopieren(const QString& quelle, const QString& ziel)
{
    // Copying a file onto itself is refused twice: first by comparing the trimmed names, then
    // below by comparing the resolved paths. A refusal or a missing source returns false without
    // any message.
    if (orn7_str::SameTrimmedText(quelle, ziel) || !DateiVorhanden(quelle, false))
        return false;
    // Another spelling of the same file would be emptied before it is read.
    const QFileInfo zielInfo(ziel);
    if (zielInfo.exists() && zielInfo.canonicalFilePath() == QFileInfo(quelle).canonicalFilePath())
        return false;

    // The source is opened before the target, so an unreadable source throws before an existing
    // target is truncated.
    QFile source(quelle);
    if (!source.open(QIODevice::ReadOnly))
        DateiFehler(QStringLiteral("geöffnet"), source);
    QFile target(ziel);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        DateiFehler(QStringLiteral("erstellt"), target);

    // The copy runs in 64 KiB blocks. A read error or a short write throws, and the target then
    // holds only what was written so far.
    QByteArray puffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 gelesen = source.read(puffer.data(), puffer.size());
        if (gelesen < 0)
            DateiFehler(QStringLiteral("gelesen"), source);
        if (gelesen == 0)
            break;
        if (target.write(puffer.constData(), gelesen) != gelesen)
            DateiFehler(QStringLiteral("geschrieben"), target);
    }
    // The data is flushed before the time is set, so no buffered write changes the modification
    // time afterwards.
    if (!target.flush())
        DateiFehler(QStringLiteral("geschrieben"), target);
    // As the platform's date setter, a refused time stamp is not an error of the copy.
    target.setFileTime(source.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    return true;
}

bool DateiKopierenWennNeuer(const QString& quelle, const QString& ziel)
{
    // A missing target (-1) is older than any source within the DOS range. Times within the same
    // two seconds do not count as newer. When both files are missing, -1 < -1 is false and nothing
    // is copied.
    if (DosZeit(ziel) < DosZeit(quelle))
        return DateiKopieren(quelle, ziel);
    return false;
}

bool DateiLoeschen(const QString& dateiName)
{
    // A name that is not a file counts as deleted. The result tells whether the file is gone
    // afterwards, whatever remove reported.
    if (!QFileInfo(dateiName).isFile())
        return true;
    QFile::remove(dateiName);
    return !QFileInfo(dateiName).isFile();
}

QString LogVerzeichnis()
{
    // On a developer machine whose log drive exists, the log goes there; otherwise it goes to the
    // system temp folder. In both cases it sits in a subfolder named after the program's base
    // name.
    const QString basis = ProgramBaseName();
    const QString ort = state().entwickler && VerzeichnisVorhanden(LogLaufwerk())
        ? LogLaufwerk()
        : orn7_str::WithTrailingBackslash(QDir::tempPath());
    const QString verzeichnis = ort + basis + QLatin1Char('/');
    // A folder that cannot be made is not reported; the log file then simply is not there.
    QDir().mkpath(verzeichnis);
    return verzeichnis;
}

QString LogDateiName()
{
    return LogVerzeichnis() + ProgramBaseName() + QStringLiteral(".log");
}

// ------------------------------------------------------------------- shell

bool ornDateiStarten(const QString& datei, bool melden)
{
    return ornDateiStarten(datei, QString(), QString(), melden);
}

bool ornDateiStarten(const QString& datei, const QString& parameter, const QString& verzeichnis, bool melden)
{
    // Without a main window nothing is started, and the internal-error message appears even when
    // melden is false.
    QObject* hauptfenster = mainForm();
    if (!hauptfenster) {
        InfoMeldung(InternerFehlerText(QStringLiteral("ornDateiStarten"), QStringLiteral("Mainform noch nicht erzeugt.")));
        return false;
    }
    return ornDateiStarten(hauptfenster, datei, parameter, melden, verzeichnis);
}

bool ornDateiStarten(QObject* /*fenster*/, const QString& datei, const QString& parameter, bool melden,
                     const QString& verzeichnis)
{
    // The screen handles pending messages before the shell call.
    services().screen->processMessages();
    const int ergebnis = services().shell->open(datei, parameter, verzeichnis);
    // 0 and values above 32 count as success. Codes 1 to 32 and negative codes count as failure,
    // and ShellFehlerText gives the text for the message.
    const bool erfolg = ergebnis == 0 || ergebnis > 32;
    if (!erfolg && melden)
        InfoMeldungFormat(QStringLiteral("Bei der Ausführung von \r%s\rist folgender Fehler aufgetreten :\r%s"),
                          {datei, ShellFehlerText(ergebnis)});
    return erfolg;
}

QString ShellFehlerText(int code)
{
    // 0 and 42 give an empty text. Unlisted codes give their number, e.g. 7 gives "Unbekannter
    // Fehler (7)".
    switch (code) {
    case 0:
    case 42:
        return QString();
    case 2: return QStringLiteral("Datei nicht gefunden.");
    case 3: return QStringLiteral("Das angegebene Verzeichnis/Datei existiert nicht.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("Windows 95 only: There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    case -1073741512: return QStringLiteral("A older or mismatched version of a DLL in your path.");
    }
    return QStringLiteral("Unbekannter Fehler (") + QString::number(code) + QStringLiteral(")");
}

// ---------------------------------------------------------------- choosing

QString DateiMaskeNormieren(const QString& maske)
{
    // A mask given as a bare extension gets a star: ".txt" becomes "*.txt", and "*.txt" stays as
    // it is.
    return maske.startsWith(QLatin1Char('.')) ? QLatin1Char('*') + maske : maske;
}

bool DateiWaehlen(const QString& titel, QString& dateiName, const QString& maske)
{
    const QString m = DateiMaskeNormieren(maske);
    FileDialogRequest request;
    request.title = titel;
    // The filter has the form "description|pattern" with the mask as both parts, e.g.
    // "*.txt|*.txt". The default extension comes from the mask.
    request.filter = m + QLatin1Char('|') + m;
    request.fileName = dateiName;
    request.defaultExt = orn7_str::FileExtOf(m);
    // The dialog starts in the current file's folder only when that folder exists. dateiName
    // changes only when the dialog is confirmed.
    const QString verzeichnis = orn7_str::FilePathOf(dateiName);
    if (VerzeichnisVorhanden(verzeichnis))
        request.initialDir = verzeichnis;
    if (!services().dialogs->openFile(request))
        return false;
    dateiName = request.fileName;
    return true;
}

bool VerzeichnisWaehlen(QString& verzeichnis)
{
    return VerzeichnisWaehlen(verzeichnis, QStringLiteral("*.*"));
}

bool VerzeichnisWaehlen(QString& verzeichnis, const QString& maske)
{
    FileDialogRequest request;
    request.filter = maske + QLatin1Char('|') + maske;
    // A placeholder file name is put inside the folder. Only the folder part of the chosen file is
    // returned, with a trailing separator.
    request.fileName = verzeichnis + QStringLiteral("Verzeichnis wählen");
    request.initialDir = verzeichnis;
    if (!services().dialogs->openFile(request))
        return false;
    verzeichnis = orn7_str::WithTrailingBackslash(orn7_str::FilePathOf(request.fileName));
    return true;
}

// ------------------------------------------------------- windows, controls

void FensterMaximieren(QWidget* form)
{
    if (!form)
        return;
    if (auto* f = qobject_cast<platform::TForm*>(form)) {
        // Going back to the default placement makes the platform place the
        // window anew when it is restored from maximized.
        if (f->Position() == platform::poDefault)
            f->SetPosition(platform::poDesigned);
        f->SetPosition(platform::poDefault);
        f->SetWindowState(platform::wsMaximized);
        return;
    }
    // A plain widget is maximized through its Qt window state: the minimized flag is cleared and
    // the other flags are kept.
    form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void BreiteAnpassen(QWidget* control, int rechterRand)
{
    if (!control || !control->parentWidget())
        return;
    // Stretches the control to the parent's width less its left edge and the right margin, keeping
    // its height. For example, parent 800, x 10 and margin 10 give 780.
    control->resize(control->parentWidget()->width() - control->x() - rechterRand, control->height());
}

void BreiteAnpassen(QWidget* control)
{
    // The control's left offset becomes its right margin, so equal space stays on both sides.
    if (control)
        BreiteAnpassen(control, control->x());
}

// --------------------------------------------------------------- clipboard

void TextInZwischenablage(const QString& text)
{
    services().clipboard->setText(text);
}

void ListeInZwischenablage(const QStringList& zeilen)
{
    // Every line, the last one included, ends with CR LF.
    QString text;
    for (const QString& zeile : zeilen)
        text += zeile + QStringLiteral("\r\n");
    TextInZwischenablage(text);
}

// --------------------------------------------------------- wait indication

void WarteAnfang(const QString& hinweis)
{
    State& s = state();
    // Only the outermost call saves the cursor and shows the wait cursor; nested calls only count
    // up. Each call needs one WarteEnde.
    if (s.warteZaehler == 0) {
        s.gespeicherterCursor = services().screen->cursor();
        services().screen->setCursor(crSQLWait);
    }
    ++s.warteZaehler;
    HinweisSetzen(hinweis);
}

void SQLWarteAnfang()
{
    WarteAnfang(QStringLiteral("SQL-Anfrage wird bearbeitet ..."));
}

void WarteEnde()
{
    State& s = state();
    // The saved cursor comes back when the count reaches zero, but the hint is cleared on every
    // call, nested ones included.
    --s.warteZaehler;
    if (s.warteZaehler <= 0)
        services().screen->setCursor(s.gespeicherterCursor);
    HinweisSetzen(QString());
}

void HinweisSetzen(const QString& text)
{
    // Pending messages are handled so that the hint shows at once, even while the caller keeps
    // working.
    services().screen->setHint(text);
    services().screen->processMessages();
}

// -------------------------------------------------------- developer machine

bool IstEntwicklerRechner()
{
    return state().entwickler;
}

QString EntwicklerMarkerVerzeichnis()
{
    const QString& v = state().markerVerzeichnis;
    // An override changes this answer from the moment it is set. It affects the marker check only
    // if it is set before Initialize.
    return v.isEmpty() ? kStandardMarkerVerzeichnis : v;
}

QString LogLaufwerk()
{
    const QString& v = state().logLaufwerk;
    return v.isEmpty() ? kStandardLogLaufwerk : v;
}

void SetzeEntwicklerMarkerVerzeichnis(const QString& verzeichnis)
{
    // The folder is stored with a trailing separator so that file names can be appended.
    state().markerVerzeichnis = orn7_str::WithTrailingBackslash(verzeichnis);
}

void SetzeLogLaufwerk(const QString& verzeichnis)
{
    state().logLaufwerk = orn7_str::WithTrailingBackslash(verzeichnis);
}

void Initialize()
{
    FormatSettings& fs = formatSettings();
    // The platform's short date becomes day, month and year, separated by dots.
    fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.DateSeparator = QLatin1Char('.');

    State& s = state();
    s.warteZaehler = 0;
    s.gespeicherterCursor = 0;
    // Only the marker makes a developer machine; the switch can merely turn it off.
    s.entwickler = EntwicklerMarkerVorhanden()
        && orn7_str::TextToBool(orn7_str::SwitchValue(QStringLiteral("/ISMEINCOMPUTER=")), true);
    // On a developer machine every start deletes the previous log, so the log holds only the
    // current run.
    if (s.entwickler)
        DateiLoeschen(LogDateiName());
}

} // namespace kel_tools
