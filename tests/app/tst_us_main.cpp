// The main window as a user meets it: real key presses and clicks on an
// offscreen desktop, the settings file in a temporary home, every box and
// shell call captured. The test program runs under the application object
// of the window program, so errors reach its top-level handling.
#include "CapturingServices.h"
#include "DataLinkFiles.h"
#include "PgTestServer.h"
#include "TestFiles.h"
#include "app/Units.h"
#include "app/__progbuild.h"
#include "app/us_main.h"
#include "controls/edit/kelButtonEdit.h"
#include "forms/Kel_ini.h"
#include "forms/kel_SHFolder.h"
#include "platform/CommandLine.h"
#include "platform/IniFile.h"
#include "platform/ado/ADO.h"
#include "platform/forms/Action.h"
#include "platform/forms/Application.h"
#include "platform/forms/Components.h"
#include "platform/gui/LogMemo.h"
#include "forms/orn7_Parameter.h"
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <thread>

using namespace platform;

namespace {

const QString kSection = QStringLiteral("Tam_Main");

QString settingsFile()
{
    return Kel_ini::KelIniFile().FileName();
}

QString setting(const QString& key)
{
    TIniFile file(settingsFile());
    return file.ReadString(kSection, key, QStringLiteral("<fehlt>"));
}

// Types a text into an edit as the user would: select what is there, then the keys.
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList logLines(const Tam_Main& w)
{
    QStringList lines;
    for (qsizetype i = 0; i < w.me->LineCount(); ++i)
        lines.append(w.me->Line(i));
    return lines;
}

QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

// Calls a function when the watched window is shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void()> onShow) : m_onShow(std::move(onShow)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_onShow();
        return false;
    }

private:
    std::function<void()> m_onShow;
};

} // namespace

class tst_us_main : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CapturingServices> m_services;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A window as the program starts it: shown, active, its state loaded.
    std::unique_ptr<Tam_Main> start()
    {
        auto w = std::make_unique<Tam_Main>();
        // As in the program: the window is the main form (boxes, shell, small-screen rule).
        setMainForm(w.get());
        w->show();
        w->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(w.get())); }();
        [&] { QTRY_VERIFY(w->windowTitle() != QLatin1String("am_Main") && !w->Loading()); }();
        return w;
    }

    // A window with the example's data-link file and a script of the test's
    // own (written beside it as name) typed into the two edits.
    std::unique_ptr<Tam_Main> startWithScript(const QString& name, const QByteArray& script)
    {
        copyExample();
        writeTestFile(path(name), script);
        auto w = start();
        type(w->ed_UDL, path(QStringLiteral("example.udl")));
        type(w->ed_SQL, path(name));
        return w;
    }

    // The example data-link file and script, copied beside the test's files.
    void copyExample()
    {
        const QString examples = qEnvironmentVariable("ORN_SOURCE_DIR") + QStringLiteral("/examples/");
        // The database is not part of the example: the first run creates it.
        QFile::remove(path(QStringLiteral("example.db")));
        for (const char* name : {"example.udl", "example.sql"}) {
            QFile::remove(path(QLatin1String(name)));
            QVERIFY(QFile::copy(examples + QLatin1String(name), path(QLatin1String(name))));
            QFile::setPermissions(path(QLatin1String(name)), QFile::ReadOwner | QFile::WriteOwner);
        }
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString home = path(QStringLiteral("home"));
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
        SetCommandLine({QStringLiteral("ornUDLScript")});
        kel_SHFolder::SetProgramPath(path(QStringLiteral("bin/ornUDLScript")));
        app::InitializeUnits();
        Kel_ini::Initialize();
        m_services = std::make_unique<CapturingServices>();
    }

    void cleanup()
    {
        m_services.reset();
        app::FinalizeUnits();
        kel_SHFolder::SetProgramPath(QString());
        SetCommandLine({});
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void version()
    {
        QCOMPARE(__progbuild::ProgrammVersion(), QStringLiteral(" 3.1.1.475"));
    }

    // The log pane first, then the connect button, the data-link edit, the
    // show and edit buttons, the script edit and the run button, round again.
    void tabOrder()
    {
        auto w = start();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->me));
        // Then the start line of the status row ("Abbrechen" is off between runs).
        const QList<QWidget*> order{w->Button1, w->ed_UDL, w->Button2, w->Button3, w->ed_SQL, w->bb_Exec, w->ed_AbZeile, w->cb_Meldungen, w->me};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        QCOMPARE(w->Button2->text(), QStringLiteral("Anzeigen"));
        QCOMPARE(w->Button3->text(), QStringLiteral("Bearbeiten"));
    }

    void firstStart()
    {
        QVERIFY(!QFile::exists(settingsFile()));
        auto w = start();
        QCOMPARE(w->windowTitle(), QStringLiteral("tst_us_main  3.1.1.475"));
        QCOMPARE(w->windowTitle(), ProgramBaseName() + QStringLiteral("  3.1.1.475"));
        QCOMPARE(w->size(), QSize(793, 282));
        QCOMPARE(w->frameGeometry().center(), w->screen()->availableGeometry().center());
        QCOMPARE(w->ed_UDL->text(), QString());
        QCOMPARE(w->ed_SQL->text(), QString());
        QCOMPARE(w->me->LineCount(), qsizetype(0));
        QCOMPARE(w->cmd->CommandTimeout, 0);
        QVERIFY(!w->con->Connected());

        QCOMPARE(w->GroupBox1->title(), QStringLiteral("UDL-Datei"));
        QCOMPARE(w->GroupBox2->title(), QStringLiteral("SQL-Datei"));
        QCOMPARE(w->Button1->text(), QStringLiteral("Verbinden"));
        QCOMPARE(w->bb_Exec->text(), QStringLiteral("SQL Ausführen"));
        QCOMPARE(w->ed_UDL->Dialog()->Filter(), QStringLiteral("UDL-Dateien|*.UDL"));
        QCOMPARE(w->ed_SQL->Dialog()->Filter(), QStringLiteral("SQL-Dateien|*.SQL"));
        QCOMPARE(w->Button1->geometry(), QRect(0, 8, 75, 25));
        QCOMPARE(w->Button3->geometry(), QRect(1, 10, 75, 25));
        QCOMPARE(w->Button2->geometry(), QRect(82, 10, 75, 25));
        QCOMPARE(w->GroupBox1->height(), 59);
        QCOMPARE(w->GroupBox2->height(), 62);
        QCOMPARE(w->Panel3->height(), 44);
        QCOMPARE(w->Panel1->width(), 86);
        QCOMPARE(w->Panel4->width(), 169);
        QCOMPARE(w->me->geometry().top(), 59 + 62 + 44);
        QVERIFY(w->Panel2->width() > 600);
        QCOMPARE(w->ed_UDL->width(), w->Panel2->width() - 2 * 8);
        QCOMPARE(w->ed_SQL->width(), w->Panel5->width() - 2 * 8);
        QCOMPARE(w->bb_Exec->width(), w->Panel3->width() - 2 * 9);
        QCOMPARE(w->me->font().pixelSize(), 13);
        QCOMPARE(w->font().pixelSize(), 11);
        // Only the two file names and the messages switch are kept; the
        // store's tag rules pick them.
        QStringList saved;
        for (QObject* c : Components(w.get()))
            if (w->par->Selected(c))
                saved.append(c->objectName());
        QCOMPARE(saved, (QStringList{QStringLiteral("ed_UDL"), QStringLiteral("ed_SQL"), QStringLiteral("cb_Meldungen")}));
        QVERIFY(!w->cb_Meldungen->isChecked());
    }

    // Each stretched control keeps to its right the margin it has to its left.
    void resizeKeepsMargins()
    {
        auto w = start();
        for (int width : {793, 1100, 500}) {
            w->resize(width, 300);
            for (QWidget* c : {static_cast<QWidget*>(w->ed_UDL), static_cast<QWidget*>(w->ed_SQL), static_cast<QWidget*>(w->bb_Exec)}) {
                QCOMPARE(c->x() + c->width() + c->x(), c->parentWidget()->width());
            }
        }
        QCOMPARE(w->bb_Exec->x(), 9);
        QCOMPARE(w->ed_UDL->x(), 8);
    }

    void secondStart()
    {
        const QString udl = path(QStringLiteral("Lager Ä.udl"));
        const QString sql = path(QStringLiteral("skript.sql"));
        {
            auto w = start();
            type(w->ed_UDL, udl);
            type(w->ed_SQL, sql);
            w->setGeometry(40, 30, 700, 400);
            QVERIFY(w->close());
            QCOMPARE(setting(QStringLiteral("ed_UDL")), udl);
            QCOMPARE(setting(QStringLiteral("ed_SQL")), sql);
        }
        auto w = start();
        QCOMPARE(w->ed_UDL->text(), udl);
        QCOMPARE(w->ed_SQL->text(), sql);
        QCOMPARE(w->geometry(), QRect(40, 30, 700, 400));
        QVERIFY(m_services->messages.isEmpty());
        // Kept as the outer size, frame and title bar included.
        QVERIFY(w->frameGeometry().width() > 700);
        QCOMPARE(setting(QStringLiteral("__WIDTH")), QString::number(w->frameGeometry().width()));
        QCOMPARE(setting(QStringLiteral("__HEIGHT")), QString::number(w->frameGeometry().height()));
        QCOMPARE(setting(QStringLiteral("__LEFT")), QString::number(w->frameGeometry().left()));
    }

    // The saved state is restored while the window is created: at its first
    // showing it stands where it belongs, with its file names, and does not
    // jump there afterwards.
    void restoredBeforeFirstShow_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QRect>("frame");   // empty: centred with the designed size
        QTest::newRow("first start") << QByteArray() << QString() << QRect();
        QTest::newRow("saved placement") << QByteArray("[Tam_Main]\r\n__TOP=10\r\n__LEFT=20\r\n__WIDTH=600\r\n__HEIGHT=400\r\ned_UDL=a.udl\r\n")
                                         << QString() << QRect(20, 10, 600, 400);
        QTest::newRow("small screen") << QByteArray("[Tam_Main]\r\n__TOP=10\r\n__LEFT=20\r\n__WIDTH=600\r\n__HEIGHT=400\r\ned_UDL=a.udl\r\n")
                                      << QStringLiteral("/8X6") << QRect(0, 0, 800, 600);
    }

    void restoredBeforeFirstShow()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, argument);
        QFETCH(QRect, frame);
        if (!stored.isEmpty())
            writeBytes(settingsFile(), stored);
        QStringList args{QStringLiteral("ornUDLScript")};
        if (!argument.isEmpty())
            args.append(argument);
        SetCommandLine(args);
        QRect atShow;
        QString titleAtShow;
        const auto w = std::make_unique<Tam_Main>();
        ShowWatch watch([&] {
            atShow = w->frameGeometry();
            titleAtShow = w->windowTitle();
        });
        w->installEventFilter(&watch);
        setMainForm(w.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        QCOMPARE(titleAtShow, ProgramBaseName() + QStringLiteral("  3.1.1.475"));
        QCOMPARE(w->frameGeometry(), atShow);
        const QPoint centre = w->screen()->availableGeometry().center();
        if (frame.isEmpty()) {
            QCOMPARE(w->size(), QSize(793, 282));
            QCOMPARE(atShow.center(), centre);
        } else if (frame.topLeft().isNull()) {
            QCOMPARE(atShow.size(), frame.size());
            QCOMPARE(atShow.center(), centre);
        } else {
            QCOMPARE(atShow, frame);
        }
        if (!stored.isEmpty())
            QCOMPARE(w->ed_UDL->text(), QStringLiteral("a.udl"));
    }

    // Enter in the log pane leaves the focus there, so a following Space
    // does not press the connect button.
    void enterStaysInTheLog()
    {
        copyExample();
        auto w = start();
        type(w->ed_UDL, path(QStringLiteral("example.udl")));
        w->me->setFocus();
        QTest::keyClick(w->me, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->me));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!w->con->Connected());
        QCOMPARE(w->me->LineCount(), qsizetype(0));
    }

    void maximizedComesBack()
    {
        {
            auto w = start();
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
            w->close();
            QCOMPARE(setting(QStringLiteral("__MAXIMIZED")), QStringLiteral("1"));
        }
        auto w = start();
        QTRY_VERIFY(w->isMaximized());
    }

    // The small-screen switch: 800 x 600 whatever was saved, and the
    // placement is not kept; the file names are.
    void smallScreen()
    {
        writeBytes(settingsFile(), "[Tam_Main]\r\n__TOP=10\r\n__LEFT=20\r\n__WIDTH=1000\r\n__HEIGHT=500\r\ned_UDL=a.udl\r\n");
        SetCommandLine({QStringLiteral("ornUDLScript"), QStringLiteral("/8X6")});
        auto w = start();
        // 800 x 600 outside, so that the window fits an 800 x 600 screen.
        QCOMPARE(w->frameGeometry().size(), QSize(800, 600));
        QCOMPARE(w->ed_UDL->text(), QStringLiteral("a.udl"));
        w->close();
        QCOMPARE(setting(QStringLiteral("__WIDTH")), QStringLiteral("<fehlt>"));
        QCOMPARE(setting(QStringLiteral("ed_UDL")), QStringLiteral("a.udl"));
    }

    // A settings file that cannot be written: the save's error reaches the
    // top-level error box when the window closes, the file keeps every byte.
    void readOnlySettings()
    {
        const QByteArray before = "[Tam_Main]\r\ned_UDL=alt.udl\r\ned_SQL=alt.sql\r\n";
        writeBytes(settingsFile(), before);
        QVERIFY(QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        auto w = start();
        QCOMPARE(w->ed_UDL->text(), QStringLiteral("alt.udl"));
        type(w->ed_UDL, QStringLiteral("neu.udl"));
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(m_services->messages.size(), 1);
        QCOMPARE(m_services->messages.first().type, MsgDlgType::Error);
        QCOMPARE(m_services->messages.first().text, QStringLiteral("In %1 kann nicht geschrieben werden").arg(settingsFile()));
        QCOMPARE(readBytes(settingsFile()), before);
        w.reset();   // the destroy handling ran once: no second box
        QCOMPARE(m_services->messages.size(), 1);
    }

    void connectAndDisconnect()
    {
        copyExample();
        auto w = start();
        type(w->ed_UDL, path(QStringLiteral("example.udl")));
        bool offWhileConnecting = false;
        const auto after = w->con->AfterConnect;
        w->con->AfterConnect = [&](QObject* s) {
            offWhileConnecting = !w->ax_Verbinden->Enabled();
            after(s);
        };
        click(w->Button1);
        QVERIFY(w->con->Connected());
        QVERIFY(offWhileConnecting);
        QCOMPARE(w->Button1->text(), QStringLiteral("Trennen"));
        click(w->Button1);
        QVERIFY(!w->con->Connected());
        QCOMPARE(w->Button1->text(), QStringLiteral("Verbinden"));
        QVERIFY(w->Button1->isEnabled());
        QCOMPARE(logLines(*w), (QStringList{QStringLiteral("Verbunden mit example.db"),
                                            QStringLiteral("Verbindung getrennt zu example.db")}));
        QVERIFY(m_services->messages.isEmpty());
    }

    // A refused connection must not leave the connect button switched off:
    // the user fixes the data-link file and tries again.
    void failedConnectKeepsButtonUsable()
    {
        const QString udl = writeTestFile(path(QStringLiteral("bad.udl")),
                                          windowsDataLink(QStringLiteral("Provider=Gibtsnicht.1;Data Source=x")));
        auto w = start();
        type(w->ed_UDL, udl);
        click(w->Button1);
        QVERIFY(!w->con->Connected());
        QCOMPARE(m_services->messages.size(), 1);
        QVERIFY(m_services->messages.first().text.startsWith(
            QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden.\r")));
        QTRY_VERIFY(w->ax_Verbinden->Enabled());
        QCOMPARE(w->Button1->text(), QStringLiteral("Verbinden"));
    }

    void connectWithEmptyEditDoesNothing()
    {
        auto w = start();
        click(w->Button1);
        QVERIFY(!w->con->Connected());
        QCOMPARE(w->Button1->text(), QStringLiteral("Verbinden"));
        QCOMPARE(w->me->LineCount(), qsizetype(0));
        QVERIFY(m_services->messages.isEmpty());
        QCOMPARE(m_services->beeps, 0);
    }

    // "Anzeigen" replaces the log with the script; the run appends below it,
    // connecting first, and leaves the actions and the cursor as they were.
    void showThenRunExample()
    {
        copyExample();
        const QString sql = path(QStringLiteral("example.sql"));
        auto w = start();
        w->me->AppendLine(u"vorher");
        type(w->ed_UDL, path(QStringLiteral("example.udl")));
        type(w->ed_SQL, sql);
        click(w->Button2);
        const QStringList script = fileLines(sql);
        QVERIFY(script.size() > 10);
        QCOMPARE(logLines(*w), script);

        click(w->bb_Exec);
        QVERIFY(m_services->messages.isEmpty());
        const QStringList log = logLines(*w);
        QCOMPARE(log.mid(0, script.size()), script);
        QCOMPARE(log.at(script.size()), QStringLiteral("Verbunden mit example.db"));
        QCOMPARE(log.mid(script.size() + 1, 3), script.mid(0, 3));
        QCOMPARE(log.last(), sql + QStringLiteral(" abgearbeitet."));
        QCOMPARE(log.count(QString(60, u'-')), script.count(QStringLiteral("GO")));
        QVERIFY(w->con->Connected());
        for (TAction* a : {w->ax_SQLExec, w->ax_Verbinden, w->ax_Anzeigen, w->ax_Bearbeiten})
            QVERIFY(a->Enabled());
        QCOMPARE(m_services->currentCursor, int(crDefault));
        QVERIFY(m_services->cursorHistory.contains(int(crSQLWait)));
        QVERIFY(m_services->hintHistory.contains(QStringLiteral("SQL-Anfrage wird bearbeitet ...")));
    }

    // The batch's own box, then the top-level one with the error's message;
    // the run stops there and the window stays usable.
    void failedBatch()
    {
        auto w = startWithScript(QStringLiteral("kaputt.sql"), "SELECT 1\nGO\nSELEC kaputt\nGO\nSELECT 2\nGO\n");
        QStringList logAtBox;
        m_services->onMessage = [&](const MessageRequest&) {
            if (logAtBox.isEmpty())
                logAtBox = logLines(*w);
        };
        click(w->bb_Exec);
        QCOMPARE(m_services->messages.size(), 2);
        // The box comes after the lines that led to it.
        QCOMPARE(logAtBox, (QStringList{QStringLiteral("Verbunden mit example.db"), QStringLiteral("SELECT 1"), QStringLiteral("GO"), QString(60, u'-'),
                                        QStringLiteral("SELEC kaputt"), QStringLiteral("GO"), QString(60, u'-')}));
        const MessageRequest batchBox = m_services->messages.at(0);
        const MessageRequest topLevel = m_services->messages.at(1);
        QVERIFY2(batchBox.text.startsWith(QStringLiteral("Fehler bei SQL-Anweisung \r")), qPrintable(batchBox.text));
        QVERIFY(batchBox.text.contains(QStringLiteral("SELEC kaputt")));
        QCOMPARE(topLevel.type, MsgDlgType::Error);
        QVERIFY2(topLevel.text.contains(QStringLiteral("syntax error")), qPrintable(topLevel.text));
        QVERIFY(!topLevel.text.startsWith(QStringLiteral("Fehler bei SQL-Anweisung")));
        const QStringList log = logLines(*w);
        // After the box: where in the file, and where to resume.
        QCOMPARE(log.mid(log.lastIndexOf(QString(60, u'-')) + 1),
                 (QStringList{QStringLiteral("Fehler in Stapel 2, Zeile 3 von kaputt.sql."), QStringLiteral("Fehlerstelle: Zeile 3, Spalte 1."),
                              QStringLiteral("Fortsetzen mit diesem Stapel: ab Zeile 3 (--from-line 3).")}));
        QVERIFY(!log.contains(QStringLiteral("SELECT 2")));
        QCOMPARE(w->lb_Status->text().left(29), QStringLiteral("Fehler in Stapel 2 (Zeile 4),"));
        for (TAction* a : {w->ax_SQLExec, w->ax_Verbinden, w->ax_Anzeigen})
            QVERIFY(a->Enabled());
        QCOMPARE(m_services->currentCursor, int(crDefault));
    }

    // With "Meldungen" checked, the rows each batch changed follow its lines.
    void messagesSwitch()
    {
        const QString sql = path(QStringLiteral("meldungen.sql"));
        auto w = startWithScript(QStringLiteral("meldungen.sql"),
                                 "CREATE TEMP TABLE m (x)\nGO\nINSERT INTO m VALUES (1)\nGO\n"
                                 "INSERT INTO m VALUES (2), (3)\nGO\nSELECT * FROM m\nGO\n");
        click(w->cb_Meldungen);
        QVERIFY(w->cb_Meldungen->isChecked());
        click(w->bb_Exec);
        QVERIFY(m_services->messages.isEmpty());
        const QString dashes(60, u'-');
        QCOMPARE(logLines(*w), (QStringList{QStringLiteral("Verbunden mit example.db"),
                                            QStringLiteral("CREATE TEMP TABLE m (x)"), QStringLiteral("GO"), dashes,
                                            QStringLiteral("INSERT INTO m VALUES (1)"), QStringLiteral("GO"), dashes,
                                            QStringLiteral("1 Zeile betroffen."),
                                            QStringLiteral("INSERT INTO m VALUES (2), (3)"), QStringLiteral("GO"), dashes,
                                            QStringLiteral("2 Zeilen betroffen."),
                                            QStringLiteral("SELECT * FROM m"), QStringLiteral("GO"), dashes,
                                            sql + QStringLiteral(" abgearbeitet.")}));
    }

    // A batch that would never end: Escape or "Abbrechen" stops it at the
    // server, the run ends before the next batch, the window stays usable and
    // the log says where to resume. The window repaints meanwhile.
    void cancelWhileRunning_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Escape") << false;
        QTest::newRow("Abbrechen") << true;
    }

    void cancelWhileRunning()
    {
        QFETCH(bool, byButton);
        const QString sql = path(QStringLiteral("lang.sql"));
        auto w = startWithScript(QStringLiteral("lang.sql"),
                                 "SELECT 1\nGO\nWITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)\n"
                                 "SELECT count(*) FROM c\nGO\nSELECT 2\nGO\n");
        QVERIFY(!w->ax_Abbrechen->Enabled());
        QStringList logWhileRunning;
        QString statusWhileRunning;
        bool abbrechenWhileRunning = false;
        QTimer::singleShot(400, w.get(), [&] {
            logWhileRunning = logLines(*w);
            statusWhileRunning = w->lb_Status->text();
            abbrechenWhileRunning = w->ax_Abbrechen->Enabled();
            if (byButton)
                click(w->bb_Abbrechen);
            else
                QTest::keyClick(w.get(), Qt::Key_Escape);
        });
        QElapsedTimer t;
        t.start();
        click(w->bb_Exec);
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(m_services->messages.isEmpty());
        QVERIFY(abbrechenWhileRunning);
        // Live: the lines before the long batch were shown while it ran.
        QVERIFY2(logWhileRunning.contains(QStringLiteral("SELECT 1")), qPrintable(logWhileRunning.join(u'|')));
        QVERIFY2(statusWhileRunning.startsWith(QStringLiteral("Stapel 2 von 3, Zeile 5 von 7, ")), qPrintable(statusWhileRunning));
        const QStringList log = logLines(*w);
        QCOMPARE(log.mid(log.lastIndexOf(QString(60, u'-')) + 1),
                 (QStringList{QStringLiteral("Abgebrochen in Stapel 2, Zeilen 3–4 von lang.sql."),
                              QStringLiteral("Fortsetzen mit diesem Stapel: ab Zeile 3 (--from-line 3).")}));
        QVERIFY(!log.contains(QStringLiteral("SELECT 2")));
        QVERIFY(!log.last().endsWith(QStringLiteral(" abgearbeitet.")));
        QVERIFY(w->lb_Status->text().startsWith(QStringLiteral("Abgebrochen in Stapel 2 (Zeile 5), ")));
        QVERIFY(!w->ax_Abbrechen->Enabled());
        for (TAction* a : {w->ax_SQLExec, w->ax_Verbinden, w->ax_Anzeigen})
            QVERIFY(a->Enabled());

        // The next run starts afresh, here from the batch that holds line 6.
        w->ed_AbZeile->setValue(6);
        click(w->bb_Exec);
        QVERIFY(m_services->messages.isEmpty());
        const QStringList again = logLines(*w).mid(log.size());
        QCOMPARE(again, (QStringList{QStringLiteral("Beginn mit Stapel 3 ab Zeile 6 (ab Zeile 6); Zeilen 1–5 übersprungen."),
                                     QStringLiteral("SELECT 2"), QStringLiteral("GO"), QString(60, u'-'),
                                     sql + QStringLiteral(" abgearbeitet.")}));
        QVERIFY(w->lb_Status->text().startsWith(QStringLiteral("Fertig: 3 Stapel, 7 Zeilen, ")));
        // The start line counted for that run only.
        QCOMPARE(w->ed_AbZeile->value(), 1);
    }

    void editOpensScript()
    {
        const QString sql = writeTestFile(path(QStringLiteral("s.sql")), "SELECT 1\n");
        auto w = start();
        type(w->ed_SQL, sql);
        click(w->Button3);
        QCOMPARE(m_services->shellCalls.size(), 1);
        QCOMPARE(m_services->shellCalls.first().file, sql);
        QVERIFY(m_services->messages.isEmpty());
    }

    void missingScript_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Anzeigen") << QStringLiteral("Button2");
        QTest::newRow("Bearbeiten") << QStringLiteral("Button3");
        QTest::newRow("SQL Ausführen") << QStringLiteral("bb_Exec");
    }

    void missingScript()
    {
        QFETCH(QString, button);
        copyExample();
        const QString missing = path(QStringLiteral("fehlt.sql"));
        auto w = start();
        w->me->AppendLine(u"bleibt");
        type(w->ed_UDL, path(QStringLiteral("example.udl")));
        type(w->ed_SQL, missing);
        click(w->findChild<QPushButton*>(button));
        QCOMPARE(m_services->messages.size(), 1);
        QCOMPARE(m_services->messages.first().text, QStringLiteral("Datei\r%1\rnicht vorhanden.").arg(missing));
        QVERIFY(m_services->shellCalls.isEmpty());
        QCOMPARE(logLines(*w), QStringList{QStringLiteral("bleibt")});
        QVERIFY(!w->con->Connected());
    }

    // The program's own sequence (the window as main form, the loop, the
    // window's destruction) with a PostgreSQL server that stops while a batch
    // runs: exit code 2, and the settings are saved on the way out.
    void lostConnectionEndsProgram()
    {
        QTemporaryDir pgDir(QDir::tempPath() + QStringLiteral("/orn-pg-XXXXXX"));
        QString error;
        const PgTestServer server = PgTestServer::start(pgDir.path(), &error);
        REQUIRE_PG(server, error);
        const QString udl = writeTestFile(path(QStringLiteral("pg.udl")), windowsDataLink(server.connectionString()));
        const QString sql = writeTestFile(path(QStringLiteral("warten.sql")), "SELECT 1\nGO\nSELECT pg_sleep(60)\nGO\nSELECT 2\nGO\n");

        // The server goes while the window's thread waits for the batch.
        bool stopped = false;
        std::thread stopper([&] {
            if (server.sessionRunning("pg_sleep(60)"))
                stopped = PgTestServer::stop(pgDir.path(), QStringLiteral("fast"));
        });
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* w = qobject_cast<Tam_Main*>(static_cast<TApplication*>(qApp)->MainForm());
            if (!w || w->Loading() || w->windowTitle() == QLatin1String("am_Main"))
                return;
            driver.stop();
            type(w->ed_UDL, udl);
            type(w->ed_SQL, sql);
            click(w->bb_Exec);
        });
        driver.start(20);
        QElapsedTimer t;
        t.start();
        const int exitCode = us_main::RunMainWindow(*static_cast<TApplication*>(qApp));
        stopper.join();
        PgTestServer::stop(pgDir.path(), QStringLiteral("immediate"));

        QVERIFY(stopped);
        QCOMPARE(exitCode, 2);
        QVERIFY2(t.elapsed() < 45000, "ended by the sleep, not by the loss");
        QCOMPARE(m_services->messages.size(), 1);
        QVERIFY(m_services->messages.first().text.startsWith(QStringLiteral("Es besteht keine Verbindung zur Datenbank mehr.\r")));
        QCOMPARE(setting(QStringLiteral("ed_UDL")), udl);
        QCOMPARE(setting(QStringLiteral("ed_SQL")), sql);
    }

    // The program itself in window mode: the Windows-style switches do not
    // stop it, it paints its window and, asked to end, saves its settings.
    void programTakesWindowsSwitches_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("/8X6") << QStringLiteral("/8X6");
        QTest::newRow("-8X6") << QStringLiteral("-8X6");
        QTest::newRow("/Systemdatum=") << QStringLiteral("/Systemdatum=01.02.2019");
    }

    void programTakesWindowsSwitches()
    {
        QFETCH(QString, argument);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORN_FIRST_PAINT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);   // HOME and XDG_* are the test's
        p.start(QStringLiteral(ORN_PROGRAM), {argument});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("first paint ")));
        const QString saved = QString::fromUtf8(readBytes(settingsFile()));
        QVERIFY2(saved.contains(QStringLiteral("[Tam_Main]")), qPrintable(saved));
        QCOMPARE(saved.contains(QStringLiteral("__WIDTH")), argument != QLatin1String("/8X6"));
    }

    // The first window of a fresh program, before any frame is known, keeps
    // its designed size: 793 x 282 inside, saved with its frame.
    void programFirstStartKeepsDesignedSize()
    {
        QSize frame;
        {
            auto w = start();
            frame = w->frameGeometry().size() - w->size();
        }
        QFile::remove(settingsFile());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORN_FIRST_PAINT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORN_PROGRAM), QStringList{});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(setting(QStringLiteral("__WIDTH")), QString::number(793 + frame.width()));
        QCOMPARE(setting(QStringLiteral("__HEIGHT")), QString::number(282 + frame.height()));
    }

    // Files named on the command line stand in the edits (and so are kept);
    // the window's switches among them are no file names. A desktop hands
    // them over in any order: the extension tells which edit a file is for.
    void programTakesFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("udl");
        QTest::addColumn<QString>("sql");
        QTest::newRow("both") << QStringList{QStringLiteral("example.udl"), QStringLiteral("example.sql")}
                              << QStringLiteral("example.udl") << QStringLiteral("example.sql");
        QTest::newRow("script first") << QStringList{QStringLiteral("example.sql"), QStringLiteral("example.udl")}
                                      << QStringLiteral("example.udl") << QStringLiteral("example.sql");
        QTest::newRow("script alone") << QStringList{QStringLiteral("example.sql")} << QString()
                                      << QStringLiteral("example.sql");
        QTest::newRow("data link alone") << QStringList{QStringLiteral("example.udl")}
                                         << QStringLiteral("example.udl") << QString();
        QTest::newRow("upper-case extensions") << QStringList{QStringLiteral("X.SQL"), QStringLiteral("Y.UDL")}
                                               << QStringLiteral("Y.UDL") << QStringLiteral("X.SQL");
        QTest::newRow("other names in order") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}
                                              << QStringLiteral("a.txt") << QStringLiteral("b.txt");
        QTest::newRow("other name fills the free edit")
            << QStringList{QStringLiteral("a.sql"), QStringLiteral("b.txt")} << QStringLiteral("b.txt")
            << QStringLiteral("a.sql");
    }

    void programTakesFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, udl);
        QFETCH(QString, sql);
        copyExample();
        QStringList arguments{QStringLiteral("/systemdatum=01.02.2019")};
        for (const QString& file : std::as_const(files))
            arguments << path(file) << QStringLiteral("/8x6");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORN_FIRST_PAINT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORN_PROGRAM), arguments);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        TIniFile file(settingsFile());
        QCOMPARE(file.ReadString(kSection, QStringLiteral("ed_UDL"), QString()), udl.isEmpty() ? udl : path(udl));
        QCOMPARE(file.ReadString(kSection, QStringLiteral("ed_SQL"), QString()), sql.isEmpty() ? sql : path(sql));
    }
};

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_us_main test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_us_main.moc"
