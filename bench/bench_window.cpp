// Start-up of the window program: from starting the process to the end of
// the main window's first paint, beside its peer, a bare Qt Widgets window
// with the same kinds of controls started the same way (the floor that Qt's
// own start-up sets). Both run offscreen with a fresh home, so the settings
// file does not exist (the first start).
//
//   bench_window [ROUNDS]      (default 15) prints the medians
//   bench_window --peer        the peer window itself
//
// The end of a long run in the main window: a script of LINES lines (40-
// character comment lines, a GO line after every 1,000) run by "SQL
// Ausführen" in the real main window against a SQLite file, with the live
// progress the window always shows. Its last batch stores the time it ran;
// the figure is the time from then until the log pane has painted with the
// log's last line in it, one process per round.
//
//   bench_window run [ROUNDS] [LINES]   (default 5 1000000) prints the medians
//   bench_window --run-once LINES DIR   one round in a fresh home below DIR
#include "app/Units.h"
#include "app/us_main.h"
#include "controls/edit/kelButtonEdit.h"
#include "platform/forms/Action.h"
#include "platform/forms/Application.h"
#include "platform/gui/LogMemo.h"
#include "platform/gui/QtServices.h"
#include <sqlite3.h>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

// The peer: paints once, then reports like the program does.
class PeerWindow : public QWidget {
public:
    explicit PeerWindow(const QElapsedTimer& sinceMain) : m_sinceMain(sinceMain)
    {
        auto* column = new QVBoxLayout(this);
        column->addWidget(new QLineEdit(this));
        column->addWidget(new QLineEdit(this));
        column->addWidget(new QPushButton(QStringLiteral("SQL Ausführen"), this));
        column->addWidget(new QPlainTextEdit(this));
        resize(793, 282);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, qApp, [this] {
            std::printf("first paint %.1f ms after main\n", double(m_sinceMain.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    const QElapsedTimer& m_sinceMain;
    bool m_painted = false;
};

struct Sample {
    double total;   // process start to the report of the first paint
    double inside;  // main to the first paint, as the process saw it
};

Sample startOnce(const QString& program, const QStringList& args)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORN_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    const double total = double(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(30000);
    double inside = -1;
    std::sscanf(out.constData(), "first paint %lf", &inside);
    if (inside < 0)
        std::fprintf(stderr, "no report from %s: %s\n", qPrintable(program), out.constData());
    return {total, inside};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* name, const QString& program, const QStringList& args, int rounds)
{
    startOnce(program, args);   // warms the file cache
    std::vector<double> total, inside;
    for (int i = 0; i < rounds; ++i) {
        const Sample s = startOnce(program, args);
        total.push_back(s.total);
        inside.push_back(s.inside);
    }
    std::printf("%-14s start to first paint: median %6.1f ms (min %6.1f, max %6.1f); main to first paint: median %6.1f ms\n",
                name, median(total), *std::min_element(total.begin(), total.end()),
                *std::max_element(total.begin(), total.end()), median(inside));
}

// The script of the run: comment lines, a GO after every 1,000, and as its
// last batch the time (milliseconds since 1970) the batch ran.
void writeRunScript(const QString& path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    QByteArray chunk;
    char line[64];
    for (int i = 1; i <= lines - 2; ++i) {
        const bool go = i % 1000 == 0;
        const int n = go ? std::snprintf(line, sizeof line, "GO\n")
                         : std::snprintf(line, sizeof line, "-- Kommentarzeile %010d des Skripts ....\n", i);
        chunk.append(line, n);
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    chunk.append("INSERT INTO mark SELECT (julianday('now') - 2440587.5) * 86400000.0;\nGO\n");
    f.write(chunk);
}

// The data-link file of the window's own format (UTF-16 LE with its mark).
void writeDataLink(const QString& path, const QString& providerLine)
{
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + providerLine
                         + QStringLiteral("\r\n");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// One round in this process: the main window runs the script; once the
// action has returned, the first paint of the log pane that shows the log's
// last line ends the round.
int runOnce(int argc, char* argv[], int lines, const QString& dir)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", dir.toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(dir).filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(dir).filePath(QStringLiteral("config")).toLocal8Bit());
    const QString sql = QDir(dir).filePath(QStringLiteral("lang.sql"));
    const QString udl = QDir(dir).filePath(QStringLiteral("lang.udl"));
    const QString db = QDir(dir).filePath(QStringLiteral("lang.db"));
    writeRunScript(sql, lines);
    writeDataLink(udl, QStringLiteral("Provider=SQLite;Data Source=lang.db"));
    {
        sqlite3* h = nullptr;
        sqlite3_open(db.toUtf8().constData(), &h);
        sqlite3_exec(h, "CREATE TABLE mark (ms REAL)", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }

    app::InitializeUnits();
    double painted = 0, returned = 0, started = 0;
    bool complete = false;
    {
        platform::TApplication application(argc, argv);
        platform::installQtServices();
        Tam_Main w;
        application.SetMainForm(&w);
        w.show();
        w.ed_UDL->setText(udl);
        w.ed_SQL->setText(sql);
        const QString lastLine = sql + QStringLiteral(" abgearbeitet.");

        // The first paint of the log pane that shows the log's last line
        // (the window may paint it before its action has returned, when it
        // ends the wait indication); timed once the paint is done.
        class PaintWatch : public QObject {
        public:
            std::function<bool()> complete;
            std::function<void()> painted;

        protected:
            bool eventFilter(QObject* watched, QEvent* e) override
            {
                if (!complete || e->type() != QEvent::Paint || !complete())
                    return false;
                complete = nullptr;   // the paint sent on passes this filter
                QCoreApplication::sendEvent(watched, e);
                painted();
                return true;
            }
        } watch;
        bool actionReturned = false;
        watch.complete = [&] {
            const platform::TLogMemo* me = w.me;
            return me->LineCount() > 0 && me->Line(me->LineCount() - 1) == lastLine
                   && me->TopLine() + me->VisibleLines() >= me->LineCount();
        };
        watch.painted = [&] {
            painted = double(QDateTime::currentMSecsSinceEpoch());
            complete = true;
            if (actionReturned)
                QCoreApplication::quit();
        };
        w.me->viewport()->installEventFilter(&watch);
        QTimer::singleShot(200, &w, [&] {
            started = double(QDateTime::currentMSecsSinceEpoch());
            w.ax_SQLExec->Execute();
            returned = double(QDateTime::currentMSecsSinceEpoch());
            actionReturned = true;
            if (complete)
                QCoreApplication::quit();
        });
        application.Run();
        w.me->viewport()->removeEventFilter(&watch);
        application.SetMainForm(nullptr);
    }
    app::FinalizeUnits();

    double lastBatch = 0;
    sqlite3* h = nullptr;
    sqlite3_open(db.toUtf8().constData(), &h);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT ms FROM mark", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW)
        lastBatch = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    if (lastBatch == 0 || !complete) {
        std::printf("incomplete: last batch %s, log %s\n", lastBatch ? "ran" : "did not run", complete ? "complete" : "incomplete");
        return 1;
    }
    std::printf("end %.1f ms action %.1f ms run %.1f ms\n", painted - lastBatch, returned - lastBatch, lastBatch - started);
    return 0;
}

// ROUNDS rounds of runOnce, each in a process and a home of its own.
int runRounds(int rounds, int lines)
{
    std::vector<double> end, action, run;
    for (int r = 0; r < rounds; ++r) {
        QTemporaryDir dir(QStringLiteral("/dev/shm/orn-bench-XXXXXX"));
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run-once"), QString::number(lines), dir.path()});
        p.waitForFinished(600000);
        const QByteArray out = p.readAllStandardOutput();
        double e = -1, a = -1, u = -1;
        if (std::sscanf(out.constData(), "end %lf ms action %lf ms run %lf ms", &e, &a, &u) != 3) {
            std::fprintf(stderr, "round %d: %s%s\n", r + 1, out.constData(), p.readAllStandardError().constData());
            continue;
        }
        end.push_back(e);
        action.push_back(a);
        run.push_back(u);
        std::printf("  round %d: last batch to log painted %.1f ms (to the action's return %.1f ms), run %.1f s\n", r + 1, e, a,
                    u / 1000);
        std::fflush(stdout);
    }
    if (end.empty())
        return 1;
    std::printf("%d-line script in the main window, %zu rounds: last batch to log painted median %.1f ms (max %.1f), "
                "to the action's return median %.1f ms; run median %.2f s\n",
                lines, end.size(), median(end), *std::max_element(end.begin(), end.end()), median(action), median(run) / 1000);
    std::printf("goal: <= 500 ms\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc > 3 && qstrcmp(argv[1], "--run-once") == 0)
        return runOnce(argc, argv, std::max(10, atoi(argv[2])), QString::fromLocal8Bit(argv[3]));
    if (argc > 1 && qstrcmp(argv[1], "run") == 0) {
        QCoreApplication app(argc, argv);
        return runRounds(argc > 2 ? std::max(1, atoi(argv[2])) : 5, argc > 3 ? std::max(10, atoi(argv[3])) : 1000000);
    }
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0) {
        QApplication app(argc, argv);
        PeerWindow w(sinceMain);
        w.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    std::printf("%d rounds each, offscreen, first start (no settings file)\n", rounds);
    report("ornUDLScript", QStringLiteral(ORN_PROGRAM), {}, rounds);
    report("peer (Qt)", QCoreApplication::applicationFilePath(), {QStringLiteral("--peer")}, rounds);
    return 0;
}
