/*
 * Exercises the kel_tools helpers under Qt Test, with dialogs, beeps, shell launches, cursor and
 * hint changes and clipboard writes checked as requests recorded in a CapturingServices object
 * instead of being shown. initTestCase points HOME, the XDG folders and TMPDIR at two temporary
 * folders once for the whole run. Before each test, init builds a fresh work folder and capture
 * object, aims the developer-marker folder and the log drive into that work folder, resets the
 * command line and calls Initialize. cleanup clears those global settings again. Data-driven slots
 * pair a *_data table with a body that fetches one row, and the Show type lets a row carry a
 * function to call.
 */
#include "CapturingServices.h"
#include "TestFiles.h"
#include "lib/gui/kel_tools.h"
#include "platform/CommandLine.h"
#include "platform/DesktopShell.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/forms/Form.h"
#include <QWidget>
#include <QtTest>
#include <memory>

using namespace kel_tools;
using namespace platform;

using Show = void (*)();
// Registering the plain function-pointer type lets it sit in a QTest column; the captureless
// lambdas in messages_data convert to it implicitly.
Q_DECLARE_METATYPE(Show)

namespace {

// Gives a file a known modification time so the copy and copy-if-newer tests start from fixed
// stamps. setFileTime works only on an open file, hence the ReadWrite open. A failed QVERIFY here
// returns only from this helper, though the failure is still recorded.
void setModified(const QString& name, const QDateTime& time)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// Expected text when starting a file through the shell fails: %1 receives the file and %2 the
// ShellFehlerText for the returned code, with \r as the line break these message texts use.
const QString kFehlerText = QStringLiteral("Bei der Ausführung von \r%1\rist folgender Fehler aufgetreten :\r%2");

} // namespace

// Each private slot is a test that Qt Test runs in declaration order, wrapped by init and cleanup;
// the *_data slots feed rows to the slot of the same name.
class tst_kel_tools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void messages_data();
    void messages();
    void meldungsDialogPassesEverything();
    void internerFehlerText();
    void shellFehlerText_data();
    void shellFehlerText();

    void dateiVorhanden_data();
    void dateiVorhanden();
    void verzeichnisVorhanden_data();
    void verzeichnisVorhanden();

    void dateiKopieren();
    void dateiKopierenRefusesSameFile_data();
    void dateiKopierenRefusesSameFile();
    void dateiKopierenRaisesFileError();
    void dateiKopierenWennNeuer_data();
    void dateiKopierenWennNeuer();
    void dateiLoeschen();

    void entwicklerRechner_data();
    void entwicklerRechner();
    void initializeSetsDateFormat();
    void logVerzeichnis_data();
    void logVerzeichnis();
    void initializeDeletesLogOnlyOnDeveloperMachine();

    void ornDateiStartenWithoutMainForm();
    void ornDateiStarten_data();
    void ornDateiStarten();
    void desktopShell_data();
    void desktopShell();

    void dateiMaskeNormieren_data();
    void dateiMaskeNormieren();
    void dateiWaehlen();
    void dateiWaehlenCancelled();
    void verzeichnisWaehlen();

    void fensterMaximieren();
    void breiteAnpassen();
    void zwischenablage();
    void nestedWaitRestoresCursorOnce();

private:
    // Valid only between init and cleanup, because m_dir is created in init and dropped in
    // cleanup.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    void makeDeveloperMachine(bool marker);

    // Used as HOME and XDG base for the whole run; each test's work folder is created beneath it.
    QTemporaryDir m_home;
    // Exported as TMPDIR; logVerzeichnis expects the log folder here whenever the log drive is not
    // used.
    QTemporaryDir m_tmp;
    // Held by pointer so init can create a new folder per test, and per data row, so files from
    // one row never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Recreated per test so recorded messages, answers and counters start empty; the tests read
    // its lists after each call.
    std::unique_ptr<CapturingServices> m_cap;
};

// The environment must be set before the first init calls Initialize; logVerzeichnis later
// compares paths against m_tmp, so the temp folder has to be in place from the start.
void tst_kel_tools::initTestCase()
{
    QVERIFY(m_home.isValid() && m_tmp.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
}

void tst_kel_tools::init()
{
    // The XXXXXX template makes QTemporaryDir choose a unique name below m_home.
    m_dir = std::make_unique<QTemporaryDir>(m_home.filePath(QStringLiteral("work-XXXXXX")));
    QVERIFY(m_dir->isValid());
    m_cap = std::make_unique<CapturingServices>();
    // The marker folder exists but starts empty, so every test begins on a non-developer machine.
    // The log drive folder T is only named, not created, which the 'developer without drive' row
    // of logVerzeichnis depends on.
    QVERIFY(QDir().mkpath(path(QStringLiteral("marker"))));
    SetzeEntwicklerMarkerVerzeichnis(path(QStringLiteral("marker")));
    SetzeLogLaufwerk(path(QStringLiteral("T")));
    // Only the program name, no switches; Initialize then evaluates developer status and settings
    // from this clean state.
    SetCommandLine({QStringLiteral("tst_kel_tools")});
    Initialize();
}

void tst_kel_tools::cleanup()
{
    // ornDateiStarten tests set a stack object as main form that is gone after the test, so it is
    // detached here first.
    setMainForm(nullptr);
    SetzeEntwicklerMarkerVerzeichnis(QString());
    SetzeLogLaufwerk(QString());
    SetCommandLine({});
    // Released after the global settings that point into m_dir have been cleared.
    m_cap.reset();
    m_dir.reset();
}

// Writes the marker file when asked, runs Initialize again so the marker is picked up, and checks
// the outcome, giving later assertions a known developer state. Without marker the folder stays
// empty and the status must come out false.
void tst_kel_tools::makeDeveloperMachine(bool marker)
{
    if (marker)
        writeBytes(path(QStringLiteral("marker/__PROGBUILD.cpp")), "// build\n");
    Initialize();
    QCOMPARE(IstEntwicklerRechner(), marker);
}

// ------------------------------------------------------------------ messages

void tst_kel_tools::messages_data()
{
    // One row per helper: a function expected to show exactly one message, its text, dialog type,
    // default result and beep count. Error-type rows expect default mrOk and one beep; information
    // rows expect mrNo and none.
    QTest::addColumn<Show>("show");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<int>("beeps");

    const int error = int(MsgDlgType::Error), info = int(MsgDlgType::Information);
    QTest::newRow("FehlerMeldung") << Show([] { FehlerMeldung(QStringLiteral("a\rb")); })
                                   << QStringLiteral("a\rb") << error << int(mrOk) << 1;
    QTest::newRow("InfoMeldung") << Show([] { InfoMeldung(QStringLiteral("x")); })
                                 << QStringLiteral("x") << info << int(mrNo) << 0;
    // The placeholders are filled from the list in order: %s takes 'a.sql' and %d takes 12.
    QTest::newRow("InfoMeldungFormat")
        << Show([] { InfoMeldungFormat(QStringLiteral("%s hat %d Zeilen"), {QStringLiteral("a.sql"), 12}); })
        << QStringLiteral("a.sql hat 12 Zeilen") << info << int(mrNo) << 0;
    QTest::newRow("MeldungWertFehlt") << Show(MeldungWertFehlt)
                                      << QStringLiteral("Es muss ein Wert eingegeben werden.") << info << int(mrNo) << 0;
    QTest::newRow("MeldungMonatsersten") << Show(MeldungMonatsersten)
                                         << QStringLiteral("Das Datum wurde auf den Monatsersten gesetzt.") << info << int(mrNo) << 0;
    QTest::newRow("MeldungMonatsletzten") << Show(MeldungMonatsletzten)
                                          << QStringLiteral("Das Datum wurde auf den Monatsletzten gesetzt.") << info << int(mrNo) << 0;
    QTest::newRow("MeldungZeitraumUngueltig") << Show(MeldungZeitraumUngueltig)
                                              << QStringLiteral("Es muss ein gültiger Zeitraum eingegeben werden.") << info << int(mrNo) << 0;
    // With an empty name the text is 'Datei\r' + '' + '\rnicht vorhanden.', so two \r end up side
    // by side.
    QTest::newRow("DateiVorhanden empty name") << Show([] { QVERIFY(!DateiVorhanden(QString(), true)); })
                                               << QStringLiteral("Datei\r\rnicht vorhanden.") << error << int(mrOk) << 1;
    QTest::newRow("VerzeichnisNichtGefunden") << Show([] { VerzeichnisNichtGefunden(QStringLiteral("/kein/ort")); })
                                              << QStringLiteral("Das Verzeichnis\r/kein/ort\rwurde nicht gefunden.") << error << int(mrOk) << 1;
    // The trailing '/' is kept in the reported path; the name appears exactly as passed.
    QTest::newRow("VerzeichnisVorhanden reports unchanged")
        << Show([] { QVERIFY(!VerzeichnisVorhanden(QStringLiteral("/kein/ort/"), true)); })
        << QStringLiteral("Das Verzeichnis\r/kein/ort/\rwurde nicht gefunden.") << error << int(mrOk) << 1;
}

// Every helper is expected to end in a single dialog with only the OK button, help context 0 and
// position -1/-1, the same values MeldungsDialog uses when no position is passed.
void tst_kel_tools::messages()
{
    QFETCH(Show, show);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(int, defaultResult);
    QFETCH(int, beeps);
    show();
    QCOMPARE(m_cap->messages.size(), 1);
    const MessageRequest& m = m_cap->messages.first();
    QCOMPARE(m.text, text);
    QCOMPARE(int(m.type), type);
    QCOMPARE(m.buttons, MsgDlgButtons(mbOK));
    QCOMPARE(m.defaultResult, defaultResult);
    QCOMPARE(m.helpContext, 0);
    QCOMPARE(m.left, -1);
    QCOMPARE(m.top, -1);
    QCOMPARE(m_cap->beeps, beeps);
}

void tst_kel_tools::meldungsDialogPassesEverything()
{
    // Answers are used in order: the first dialog returns mrCancel and the second mrYes, and
    // MeldungsDialog must hand each back as an int unchanged.
    m_cap->messageAnswers << mrCancel << mrYes;
    // Full form: text, type, buttons, help context 7, left 10, top 20, help file and default
    // result mrNo.
    QCOMPARE(MeldungsDialog(QStringLiteral("Frage"), MsgDlgType::Confirmation, mbYes | mbNo | mbCancel, 7, 10, 20,
                            QStringLiteral("hilfe.hlp"), mrNo),
             int(mrCancel));
    // Short form: the fourth argument is the help context (3) and the fifth the default result;
    // position falls back to -1/-1 and the help file to an empty string.
    QCOMPARE(MeldungsDialog(QStringLiteral("Warnung"), MsgDlgType::Warning, mbYes | mbNo, 3, mrYes), int(mrYes));

    QCOMPARE(m_cap->messages.size(), 2);
    const MessageRequest& a = m_cap->messages.at(0);
    QCOMPARE(int(a.type), int(MsgDlgType::Confirmation));
    QCOMPARE(a.buttons, MsgDlgButtons(mbYes | mbNo | mbCancel));
    QCOMPARE(a.helpContext, 7);
    QCOMPARE(a.left, 10);
    QCOMPARE(a.top, 20);
    QCOMPARE(a.helpFile, QStringLiteral("hilfe.hlp"));
    QCOMPARE(a.defaultResult, int(mrNo));
    const MessageRequest& b = m_cap->messages.at(1);
    QCOMPARE(int(b.type), int(MsgDlgType::Warning));
    QCOMPARE(b.helpContext, 3);
    QCOMPARE(b.left, -1);
    QCOMPARE(b.top, -1);
    QCOMPARE(b.helpFile, QString());
    QCOMPARE(b.defaultResult, int(mrYes));
    // Neither dialog beeps; in the messages table only the error-type helpers beep.
    QCOMPARE(m_cap->beeps, 0);
}

void tst_kel_tools::internerFehlerText()
{
    // Module name in brackets, then the detail after an empty line (\r\r), then the closing
    // request as its own paragraph.
    QCOMPARE(InternerFehlerText(QStringLiteral("M"), QStringLiteral("kaputt")),
             QStringLiteral("Interner Fehler im Modul [M]\r\rkaputt\r\rBenachrichtigen Sie bitte Ihren Systemadministrator."));
}

// Codes 0 and 42 give empty text and each listed code a fixed text; any other code, such as 1, 33
// or -5, falls back to 'Unbekannter Fehler (n)' with the number in parentheses.
void tst_kel_tools::shellFehlerText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // addRow formats the row name from the code, e.g. '31', so a failure names the code directly.
    const auto row = [](int code, const char* text) {
        QTest::addRow("%d", code) << code << QString::fromUtf8(text);
    };
    row(0, "");
    row(2, "Datei nicht gefunden.");
    row(3, "Das angegebene Verzeichnis/Datei existiert nicht.");
    row(5, "The operating system denied access to the specified file.");
    row(8, "Windows 95 only: There was not enough memory to complete the operation.");
    row(11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    row(26, "A sharing violation occurred.");
    row(27, "The filename association is incomplete or invalid.");
    row(28, "The DDE transaction could not be completed because the request timed out.");
    row(29, "The DDE transaction failed.");
    row(30, "The DDE transaction could not be completed because other DDE transactions were being processed.");
    row(31, "There is no application associated with the given filename extension.");
    row(32, "The specified dynamic-link library was not found.");
    row(42, "");
    row(-1073741512, "A older or mismatched version of a DLL in your path.");
    row(1, "Unbekannter Fehler (1)");
    row(33, "Unbekannter Fehler (33)");
    row(-5, "Unbekannter Fehler (-5)");
}

void tst_kel_tools::shellFehlerText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(ShellFehlerText(code), text);
}

// -------------------------------------------------------- existence checks

void tst_kel_tools::dateiVorhanden_data()
{
    QTest::addColumn<QString>("name"); // relative to the test folder; "" stays empty
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << QStringLiteral("a.txt") << true;
    QTest::newRow("folder") << QStringLiteral("sub") << false;
    QTest::newRow("missing") << QStringLiteral("b.txt") << false;
    QTest::newRow("empty") << QString() << false;
}

// Every row builds the same layout, the file a.txt and the folder sub. A silent check must add no
// message, and a reporting check adds exactly one only when the answer is false; e.g. the 'folder'
// row: sub is a directory, so DateiVorhanden returns false and reports it as a missing file.
void tst_kel_tools::dateiVorhanden()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    writeBytes(path(QStringLiteral("a.txt")), "a");
    QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
    // Keeps an empty name empty, so the 'empty' row tests an empty string and not a path inside
    // the work folder.
    const QString full = name.isEmpty() ? name : path(name);
    QCOMPARE(DateiVorhanden(full, false), exists);
    QVERIFY(m_cap->messages.isEmpty());
    QCOMPARE(DateiVorhanden(full, true), exists);
    QCOMPARE(m_cap->messages.size(), exists ? 0 : 1);
    if (!exists)
        QCOMPARE(m_cap->messages.first().text, QStringLiteral("Datei\r") + full + QStringLiteral("\rnicht vorhanden."));
}

void tst_kel_tools::verzeichnisVorhanden_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("folder") << QStringLiteral("sub") << true;
    QTest::newRow("folder with delimiter") << QStringLiteral("sub/") << true;
    QTest::newRow("file") << QStringLiteral("a.txt") << false;
    QTest::newRow("missing") << QStringLiteral("nix") << false;
    QTest::newRow("empty") << QString() << false;
}

// The one-argument form must agree with the silent form, and only the call with true may report.
// 'sub/' with a trailing delimiter still counts as existing, while the plain file a.txt does not.
void tst_kel_tools::verzeichnisVorhanden()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    writeBytes(path(QStringLiteral("a.txt")), "a");
    QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
    const QString full = name.isEmpty() ? name : path(name);
    QCOMPARE(VerzeichnisVorhanden(full), exists);
    QCOMPARE(VerzeichnisVorhanden(full, false), exists);
    QVERIFY(m_cap->messages.isEmpty());
    QCOMPARE(VerzeichnisVorhanden(full, true), exists);
    QCOMPARE(m_cap->messages.size(), exists ? 0 : 1);
}

// ------------------------------------------------------------------- files

void tst_kel_tools::dateiKopieren()
{
    const QString source = path(QStringLiteral("quelle.bin")), target = path(QStringLiteral("ziel.bin"));
    QByteArray content(200 * 1024, '\0'); // larger than one copy buffer
    // char(i * 7) wraps modulo 256, so neighbouring bytes differ and a copy that stopped early or
    // mixed up chunks would not compare equal.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    writeBytes(source, content);
    // The target already holds other content, showing that the copy replaces it completely.
    writeBytes(target, "old and longer than nothing");
    const QDateTime stamp(QDate(2019, 3, 4), QTime(5, 6, 8));
    // The stamp is set on the source only; the copy is expected to carry it over to the target.
    setModified(source, stamp);

    QVERIFY(DateiKopieren(source, target));
    QCOMPARE(readBytes(target), content);
    QCOMPARE(QFileInfo(target).lastModified(), stamp);

    // A missing source returns false and leaves the target from the earlier copy untouched.
    QVERIFY(!DateiKopieren(path(QStringLiteral("fehlt.bin")), target));
    QCOMPARE(readBytes(target), content);
}

void tst_kel_tools::dateiKopierenRefusesSameFile_data()
{
    QTest::addColumn<QString>("target"); // {src}: the source, {SRC}: upper-cased, {dir}: its folder
    QTest::newRow("same name") << QStringLiteral("{src}");
    QTest::newRow("blanks and case") << QStringLiteral(" {SRC} ");
    QTest::newRow("other spelling of the same file") << QStringLiteral("{dir}/./a.txt");
}

void tst_kel_tools::dateiKopierenRefusesSameFile()
{
    QFETCH(QString, target);
    const QString source = path(QStringLiteral("a.txt"));
    writeBytes(source, "inhalt");
    // replace returns a reference to the same string, so the three substitutions apply one after
    // another to target.
    target.replace(QStringLiteral("{src}"), source)
        .replace(QStringLiteral("{SRC}"), source.toUpper())
        .replace(QStringLiteral("{dir}"), m_dir->path());
    // Each spelling must be treated as the source itself: the copy returns false and the source
    // keeps its content, e.g. ' {SRC} ' becomes the upper-cased source path with a blank on each
    // side.
    QVERIFY(!DateiKopieren(source, target));
    QCOMPARE(readBytes(source), QByteArray("inhalt"));
}

void tst_kel_tools::dateiKopierenRaisesFileError()
{
    const QString source = path(QStringLiteral("a.txt"));
    writeBytes(source, "inhalt");
    // A target inside a missing folder and a target that is itself a folder raise EFileError
    // instead of returning false as a missing source does.
    QVERIFY_THROWS_EXCEPTION(EFileError, DateiKopieren(source, path(QStringLiteral("fehlt/b.txt"))));
    QVERIFY_THROWS_EXCEPTION(EFileError, DateiKopieren(source, m_dir->path()));
}

void tst_kel_tools::dateiKopierenWennNeuer_data()
{
    QTest::addColumn<QDateTime>("source"); // invalid: no such file
    QTest::addColumn<QDateTime>("target");
    QTest::addColumn<bool>("copied");
    // Stamps start on an even second, so one second more stays in the same two-second step and
    // does not count as newer; two seconds is the smallest difference that copies.
    const QDate day(2021, 6, 15);
    const QDateTime even(day, QTime(10, 20, 30));
    QTest::newRow("same stamp") << even << even << false;
    QTest::newRow("one second newer, same two-second step") << even.addSecs(1) << even << false;
    QTest::newRow("two seconds newer") << even.addSecs(2) << even << true;
    QTest::newRow("target newer") << even << even.addSecs(2) << false;
    QTest::newRow("target missing") << even << QDateTime() << true;
    QTest::newRow("source missing") << QDateTime() << even << false;
    QTest::newRow("both missing") << QDateTime() << QDateTime() << false;
    // A 2050 stamp against a 2021 one must still order correctly in both directions, and a 1975
    // target must still count as older.
    const QDateTime late(QDate(2050, 1, 1), QTime(12, 0));
    QTest::newRow("source after 2044, target before") << late << even << true;
    QTest::newRow("source before 2044, target after") << even << late << false;
    QTest::newRow("target before 1980") << even << QDateTime(QDate(1975, 1, 1), QTime(0, 0)) << true;
}

// An invalid QDateTime means that file is never created. Afterwards the target must hold 'neu' if
// copied, else its old 'alt', or compare equal to an empty array when it never existed.
void tst_kel_tools::dateiKopierenWennNeuer()
{
    QFETCH(QDateTime, source);
    QFETCH(QDateTime, target);
    QFETCH(bool, copied);
    const QString s = path(QStringLiteral("q.txt")), t = path(QStringLiteral("z.txt"));
    if (source.isValid()) {
        writeBytes(s, "neu");
        setModified(s, source);
    }
    if (target.isValid()) {
        writeBytes(t, "alt");
        setModified(t, target);
    }
    QCOMPARE(DateiKopierenWennNeuer(s, t), copied);
    QCOMPARE(readBytes(t), copied ? QByteArray("neu") : target.isValid() ? QByteArray("alt") : QByteArray());
}

void tst_kel_tools::dateiLoeschen()
{
    const QString name = path(QStringLiteral("weg.txt"));
    // Deleting a file that does not exist still counts as success.
    QVERIFY(DateiLoeschen(name));
    writeBytes(name, "x");
    QVERIFY(DateiLoeschen(name));
    QVERIFY(!QFile::exists(name));
}

// -------------------------------------------------------- developer machine

void tst_kel_tools::entwicklerRechner_data()
{
    QTest::addColumn<QString>("marker"); // empty: none
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("developer");
    // Developer status needs this file in the marker folder, matched regardless of case but with
    // this exact extension; without it no switch helps. With the marker, /ISMEINCOMPUTER= decides:
    // 'nein' and 'false' turn it off, JA, J or any other value keep it on, and with several
    // switches the last one counts.
    const QString marker = QStringLiteral("__PROGBUILD.cpp");
    QTest::newRow("no marker") << QString() << QStringList() << false;
    QTest::newRow("no marker, switch JA") << QString() << QStringList{QStringLiteral("/ISMEINCOMPUTER=JA")} << false;
    QTest::newRow("marker") << marker << QStringList() << true;
    QTest::newRow("marker in lower case") << QStringLiteral("__progbuild.cpp") << QStringList() << true;
    QTest::newRow("other extension") << QStringLiteral("__PROGBUILD.pas") << QStringList() << false;
    QTest::newRow("marker, switch NEIN") << marker << QStringList{QStringLiteral("/ismeincomputer=nein")} << false;
    QTest::newRow("marker, switch false") << marker << QStringList{QStringLiteral("/ISMEINCOMPUTER=false")} << false;
    QTest::newRow("marker, switch JA") << marker << QStringList{QStringLiteral("/ISMEINCOMPUTER=JA")} << true;
    QTest::newRow("marker, other value") << marker << QStringList{QStringLiteral("/ISMEINCOMPUTER=vielleicht")} << true;
    QTest::newRow("marker, last switch wins")
        << marker << QStringList{QStringLiteral("/ISMEINCOMPUTER=NEIN"), QStringLiteral("/ISMEINCOMPUTER=J")} << true;
}

// The marker folder starts empty in init, so only this row's file is there when Initialize looks
// again.
void tst_kel_tools::entwicklerRechner()
{
    QFETCH(QString, marker);
    QFETCH(QStringList, switches);
    QFETCH(bool, developer);
    if (!marker.isEmpty())
        writeBytes(path(QStringLiteral("marker/") + marker), "// build\n");
    SetCommandLine(QStringList{QStringLiteral("tst_kel_tools")} + switches);
    Initialize();
    QCOMPARE(IstEntwicklerRechner(), developer);
}

// Initialize replaces whatever short date format and separator were set before with dd.mm.yyyy and
// '.'.
void tst_kel_tools::initializeSetsDateFormat()
{
    formatSettings().ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    formatSettings().DateSeparator = QLatin1Char('/');
    Initialize();
    QCOMPARE(formatSettings().ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
    QCOMPARE(formatSettings().DateSeparator, QLatin1Char('.'));
}

void tst_kel_tools::logVerzeichnis_data()
{
    // onDrive: the log folder is expected under the drive folder T rather than under TMPDIR, which
    // needs both a developer machine and an existing T.
    QTest::addColumn<bool>("developer");
    QTest::addColumn<bool>("drive");
    QTest::addColumn<bool>("onDrive");
    QTest::newRow("developer with drive") << true << true << true;
    QTest::newRow("developer without drive") << true << false << false;
    QTest::newRow("no developer, drive there") << false << true << false;
}

void tst_kel_tools::logVerzeichnis()
{
    QFETCH(bool, developer);
    QFETCH(bool, drive);
    QFETCH(bool, onDrive);
    if (drive)
        QVERIFY(QDir().mkpath(path(QStringLiteral("T"))));
    makeDeveloperMachine(developer);

    const QString base = QStringLiteral("tst_kel_tools");
    // e.g. 'developer with drive' gives <work>/T/tst_kel_tools/, every other row
    // <TMPDIR>/tst_kel_tools/; base matches the program name the tests put on the command line.
    const QString expected = (onDrive ? path(QStringLiteral("T")) : m_tmp.path()) + QLatin1Char('/') + base + QLatin1Char('/');
    // Removing the folder first shows that LogVerzeichnis creates it and does not merely return a
    // name.
    QDir(expected).removeRecursively();
    QCOMPARE(LogVerzeichnis(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    // The log file is the base name plus .log inside that folder.
    QCOMPARE(LogDateiName(), expected + base + QStringLiteral(".log"));
}

// A plain Initialize deletes neither log; a developer-machine Initialize deletes only the one on
// the T drive and leaves the copy under TMPDIR.
void tst_kel_tools::initializeDeletesLogOnlyOnDeveloperMachine()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("T/tst_kel_tools"))));
    const QString onDrive = path(QStringLiteral("T/tst_kel_tools/tst_kel_tools.log"));
    const QString inTemp = m_tmp.filePath(QStringLiteral("tst_kel_tools/tst_kel_tools.log"));
    QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("tst_kel_tools"))));
    writeBytes(onDrive, "log");
    writeBytes(inTemp, "log");

    Initialize(); // no marker
    QVERIFY(QFile::exists(onDrive));
    QVERIFY(QFile::exists(inTemp));

    makeDeveloperMachine(true);
    QVERIFY(!QFile::exists(onDrive));
    QVERIFY(QFile::exists(inTemp));
}

// ------------------------------------------------------------------- shell

void tst_kel_tools::ornDateiStartenWithoutMainForm()
{
    // With no main form set, the call returns false before any shell call and reports an internal
    // error naming ornDateiStarten, with default result mrNo.
    QVERIFY(!kel_tools::ornDateiStarten(QStringLiteral("a.sql"), true));
    QVERIFY(m_cap->shellCalls.isEmpty());
    QCOMPARE(m_cap->messages.size(), 1);
    QCOMPARE(m_cap->messages.first().text,
             InternerFehlerText(QStringLiteral("ornDateiStarten"), QStringLiteral("Mainform noch nicht erzeugt.")));
    QCOMPARE(m_cap->messages.first().defaultResult, int(mrNo));
}

void tst_kel_tools::ornDateiStarten_data()
{
    // In these rows 0, 33 and 42 count as success while 32 and below fail; a failure shows a
    // message only when report is true.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("success");
    QTest::newRow("0 counts as success") << 0 << true << true;
    QTest::newRow("42") << 42 << true << true;
    QTest::newRow("33") << 33 << true << true;
    QTest::newRow("32 fails") << 32 << true << false;
    QTest::newRow("31 reported") << 31 << true << false;
    QTest::newRow("31 unreported") << 31 << false << false;
    QTest::newRow("2 reported") << 2 << true << false;
}

void tst_kel_tools::ornDateiStarten()
{
    QFETCH(int, result);
    QFETCH(bool, report);
    QFETCH(bool, success);
    // Any object serves as main form here; the tests only need one to be set.
    QObject mainWindow;
    setMainForm(&mainWindow);
    m_cap->shellResult = result;
    const QString file = QStringLiteral("/daten/skript.sql");

    QCOMPARE(kel_tools::ornDateiStarten(file, QStringLiteral("-p"), QStringLiteral("/daten"), report), success);
    // Exactly one processMessages call is expected for a single start.
    QCOMPARE(m_cap->processMessagesCalls, 1);
    QCOMPARE(m_cap->shellCalls.size(), 1);
    QCOMPARE(m_cap->shellCalls.first().file, file);
    QCOMPARE(m_cap->shellCalls.first().parameters, QStringLiteral("-p"));
    QCOMPARE(m_cap->shellCalls.first().folder, QStringLiteral("/daten"));
    // Rows that succeed or do not report stop here, so the short form is checked only in failing,
    // reported rows.
    if (success || !report) {
        QVERIFY(m_cap->messages.isEmpty());
        return;
    }
    QCOMPARE(m_cap->messages.size(), 1);
    QCOMPARE(m_cap->messages.first().text, kFehlerText.arg(file, ShellFehlerText(result)));
    QCOMPARE(int(m_cap->messages.first().type), int(MsgDlgType::Information));

    // The short form passes no parameters and no folder.
    QCOMPARE(kel_tools::ornDateiStarten(file, report), success);
    QCOMPARE(m_cap->shellCalls.last().parameters, QString());
    QCOMPARE(m_cap->shellCalls.last().folder, QString());
}

// The desktop's opener itself, through the tools: unknown types and missing
// files come back with the shell's codes.
void tst_kel_tools::desktopShell_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::newRow("no associated program") << QStringLiteral("daten.zzqqxx") << 31;
    QTest::newRow("missing file") << QStringLiteral("fehlt.zzqqxx") << 2;
    QTest::newRow("missing folder") << QStringLiteral("nix/fehlt.zzqqxx") << 3;
}

void tst_kel_tools::desktopShell()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    // Only daten.zzqqxx is written; the other two rows name a missing file and a file inside the
    // missing folder nix.
    writeBytes(path(QStringLiteral("daten.zzqqxx")), QByteArray("\x00\x01\x02\xFF\xFE\x80\x00", 7));
    DesktopShell shell;
    // Only the fifth Services slot gets the real DesktopShell; messages are still expected to
    // arrive in m_cap.
    installServices(Services{nullptr, nullptr, nullptr, nullptr, &shell, nullptr});
    QObject mainWindow;
    setMainForm(&mainWindow);

    QVERIFY(!kel_tools::ornDateiStarten(path(file), true));
    QCOMPARE(m_cap->messages.size(), 1);
    QCOMPARE(m_cap->messages.first().text, kFehlerText.arg(path(file), ShellFehlerText(code)));
    // Puts m_cap back in the shell slot so later tests see captured shell calls again.
    installServices(Services{nullptr, nullptr, nullptr, nullptr, m_cap.get(), nullptr});
}

// ---------------------------------------------------------------- choosing

void tst_kel_tools::dateiMaskeNormieren_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("normalized");
    // A leading dot becomes '*' plus the extension; patterns, full names and an empty mask stay as
    // they are.
    QTest::newRow("extension") << QStringLiteral(".sql") << QStringLiteral("*.sql");
    QTest::newRow("pattern") << QStringLiteral("*.udl") << QStringLiteral("*.udl");
    QTest::newRow("name") << QStringLiteral("a.txt") << QStringLiteral("a.txt");
    QTest::newRow("empty") << QString() << QString();
}

void tst_kel_tools::dateiMaskeNormieren()
{
    QFETCH(QString, mask);
    QFETCH(QString, normalized);
    QCOMPARE(DateiMaskeNormieren(mask), normalized);
}

void tst_kel_tools::dateiWaehlen()
{
    QString name = path(QStringLiteral("alt.sql"));
    // The queued answer replaces name and the call returns true. The request must show the mask
    // twice as 'pattern|pattern', the old name as proposal, and its folder with a trailing '/' as
    // start folder.
    m_cap->dialogAnswers << QStringLiteral("/anders/neu.sql");
    QVERIFY(DateiWaehlen(QStringLiteral("Skript wählen"), name, QStringLiteral(".sql")));
    QCOMPARE(name, QStringLiteral("/anders/neu.sql"));

    QCOMPARE(m_cap->fileDialogs.size(), 1);
    const FileDialogRequest& r = m_cap->fileDialogs.first();
    QCOMPARE(r.title, QStringLiteral("Skript wählen"));
    QCOMPARE(r.filter, QStringLiteral("*.sql|*.sql"));
    QCOMPARE(r.fileName, path(QStringLiteral("alt.sql")));
    QCOMPARE(r.defaultExt, QStringLiteral(".sql"));
    QCOMPARE(r.initialDir, m_dir->path() + QLatin1Char('/'));
}

void tst_kel_tools::dateiWaehlenCancelled()
{
    QString name = QStringLiteral("/gibt/es/nicht/alt.udl");
    // With no answer queued the call returns false and name stays unchanged; the default extension
    // drops the '*' of '*.udl'.
    QVERIFY(!DateiWaehlen(QStringLiteral("T"), name, QStringLiteral("*.udl")));
    QCOMPARE(name, QStringLiteral("/gibt/es/nicht/alt.udl"));
    QCOMPARE(m_cap->fileDialogs.first().initialDir, QString()); // folder missing: none proposed
    QCOMPARE(m_cap->fileDialogs.first().defaultExt, QStringLiteral(".udl"));
}

void tst_kel_tools::verzeichnisWaehlen()
{
    QString folder = QStringLiteral("/start/");
    // The dialog is asked for the file name 'Verzeichnis wählen' inside the start folder, and only
    // the folder part of the answer is kept, ending in '/'. The second, empty answer makes the
    // next call return false.
    m_cap->dialogAnswers << QStringLiteral("/gewählt/ordner/Verzeichnis wählen") << QString();
    QVERIFY(VerzeichnisWaehlen(folder));
    QCOMPARE(folder, QStringLiteral("/gewählt/ordner/"));
    const FileDialogRequest& r = m_cap->fileDialogs.first();
    QCOMPARE(r.filter, QStringLiteral("*.*|*.*"));
    QCOMPARE(r.fileName, QStringLiteral("/start/Verzeichnis wählen"));
    QCOMPARE(r.initialDir, QStringLiteral("/start/"));

    // A false result leaves folder as chosen before, and a given mask replaces the default '*.*'
    // filter.
    QVERIFY(!VerzeichnisWaehlen(folder, QStringLiteral("*.sql")));
    QCOMPARE(folder, QStringLiteral("/gewählt/ordner/"));
    QCOMPARE(m_cap->fileDialogs.last().filter, QStringLiteral("*.sql|*.sql"));
}

// --------------------------------------------------------- windows, others

void tst_kel_tools::fensterMaximieren()
{
    // A null form must be accepted without failing.
    FensterMaximieren(nullptr);
    QWidget form;
    form.resize(300, 200);
    FensterMaximieren(&form);
    // For a plain QWidget the maximized state is set before showing and must still hold once the
    // window is exposed.
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.isMaximized());

    // For a TForm the form's own Position and WindowState are set instead, to poDefault and
    // wsMaximized.
    platform::TForm designed;
    designed.resize(300, 200);
    FensterMaximieren(&designed);
    QCOMPARE(designed.Position(), platform::poDefault);
    QCOMPARE(designed.WindowState(), platform::wsMaximized);
}

void tst_kel_tools::breiteAnpassen()
{
    QWidget parent;
    parent.resize(400, 100);
    QWidget child(&parent);
    child.setGeometry(10, 5, 50, 20);
    // The width is stretched to the parent's width minus the left offset minus the margin: 400 -
    // 10 - 30 = 360. Without a margin argument the width becomes 380, leaving 400 - 10 - 380 = 10.
    BreiteAnpassen(&child, 30);
    QCOMPARE(child.geometry(), QRect(10, 5, 360, 20));
    BreiteAnpassen(&child);
    QCOMPARE(child.geometry(), QRect(10, 5, 380, 20));
    QWidget alone;
    alone.resize(50, 20);
    BreiteAnpassen(&alone); // no parent: stays
    QCOMPARE(alone.width(), 50);
}

void tst_kel_tools::zwischenablage()
{
    // Text goes to the clipboard as given, \r included. A list is joined with \r\n after every
    // entry, empty ones included, so three entries give three line ends; an empty list gives empty
    // text.
    TextInZwischenablage(QStringLiteral("a\rb"));
    QCOMPARE(m_cap->clipboardText, QStringLiteral("a\rb"));
    ListeInZwischenablage({QStringLiteral("eins"), QString(), QStringLiteral("drei")});
    QCOMPARE(m_cap->clipboardText, QStringLiteral("eins\r\n\r\ndrei\r\n"));
    ListeInZwischenablage({});
    QCOMPARE(m_cap->clipboardText, QString());
}

void tst_kel_tools::nestedWaitRestoresCursorOnce()
{
    // The cursor is set only twice across the nested calls: to crSQLWait while waiting and back to
    // the saved 5 at the outer WarteEnde, while the inner WarteEnde leaves crSQLWait in place.
    // Each of the four calls sets a hint, the two ends clearing it, and processes events once.
    m_cap->currentCursor = 5;
    WarteAnfang(QStringLiteral("Bitte warten"));
    SQLWarteAnfang();
    QCOMPARE(m_cap->currentCursor, int(crSQLWait));
    WarteEnde();
    QCOMPARE(m_cap->currentCursor, int(crSQLWait));
    WarteEnde();
    QCOMPARE(m_cap->currentCursor, 5);
    QCOMPARE(m_cap->cursorHistory, (QList<int>{crSQLWait, 5}));
    QCOMPARE(m_cap->hintHistory, (QStringList{QStringLiteral("Bitte warten"), QStringLiteral("SQL-Anfrage wird bearbeitet ..."),
                                              QString(), QString()}));
    QCOMPARE(m_cap->processMessagesCalls, 4);

    // Setting a hint on its own also processes events once more, raising the count from 4 to 5.
    HinweisSetzen(QStringLiteral("fertig"));
    QCOMPARE(m_cap->currentHint, QStringLiteral("fertig"));
    QCOMPARE(m_cap->processMessagesCalls, 5);
}

// Creates the application object that the QWidget tests need and runs every slot; the moc include
// supplies the meta-object for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(tst_kel_tools)
#include "tst_kel_tools.moc"
