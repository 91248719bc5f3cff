// Browsing a large table: our query data set and data grid (TADOQuery +
// TDBGrid) against the peer QSqlQueryModel + QTableView over Qt SQL's drivers,
// on the same table of ROWS rows x 6 columns, SQLite and PostgreSQL. One side
// and backend per process, so that the memory figure is that side's alone;
// bench/run_browse prepares the tables and prints the medians.
//
// Each step is timed as a user sees it: from the action to the end of the
// next real paint of the view (paintEvent of the shown window, offscreen),
// wall time, the process's processor time and the database server's
// processor time meanwhile (PostgreSQL: the processes of the server whose
// socket lock file names its postmaster; 10 ms steps).
// open:   the view is shown (empty) and painted first; then from opening the
//         query (query.Open(); the peer's setQuery) to the end of the paint;
// page:   median of 10 Page Down key presses from the top, each to its paint;
// last:   Ctrl+End pressed on the view, to the end of the paint. Ours goes to
//         the last record through the data set's Last. The peer's Ctrl+End
//         stops at the rows its model has fetched, so for it every row is
//         fetched first (fetchMore until canFetchMore is false) inside the
//         timed step, then the same key is pressed;
// rss:    resident memory after last (VmRSS), and the peak (VmHWM).
//
// Usage: bench_browse prepare|ours|peer sqlite|postgres ROWS [SQLITEFILE]
//   PostgreSQL is reached through ORN_PG_SOCKET, ORN_PG_PORT, ORN_PG_USER.
// Prints one line: SIDE BACKEND, then wall, cpu and server cpu (ms) of open,
// page and last, then rss_bytes peak_bytes
#include "ProcessMemory.h"
#include "platform/ado/ADO.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/grid/DBGrid.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <functional>
#include <vector>

using namespace platform;

namespace {

QString env(const char* name, const char* fallback = "")
{
    return qEnvironmentVariable(name, QString::fromLatin1(fallback));
}

const QString kSelect = QStringLiteral("SELECT id, name, city, amount, qty, note FROM bench_browse ORDER BY id");

// Set at the end of each paint of a measured view.
bool g_painted = false;

// The two views, each telling when a paint of its own has ended.
class OurGrid : public TDBGrid {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        TDBGrid::paintEvent(event);
        g_painted = true;
    }
};

class PeerView : public QTableView {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        g_painted = true;
    }
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The postmaster of the server named by ORN_PG_SOCKET/ORN_PG_PORT: the first
// line of its socket's lock file; 0 when it cannot be read.
qint64 postmasterPid()
{
    QFile lock(QStringLiteral("%1/.s.PGSQL.%2.lock").arg(env("ORN_PG_SOCKET"), env("ORN_PG_PORT", "5432")));
    return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
}

// The processor time of the server's processes (the postmaster's children).
double serverCpuMs()
{
    static const qint64 postmaster = qEnvironmentVariableIsSet("ORN_PG_SOCKET") ? postmasterPid() : 0;
    if (postmaster <= 0)
        return 0;
    qint64 ticks = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!pid.front().isDigit())
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // After the name in parentheses: state, ppid, ... utime (14th field), stime (15th).
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12 && fields.at(1).toLongLong() == postmaster)
            ticks += fields.at(11).toLongLong() + fields.at(12).toLongLong();
    }
    return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Step {
    double wall = 0, cpu = 0, server = 0;
};

// Runs the action, then the event loop until the view has painted.
Step untilPainted(const std::function<void()>& action)
{
    // Wakes the waiting loop now and then, should nothing else come.
    QTimer wake;
    wake.start(100);
    QElapsedTimer t;
    const double server = serverCpuMs();
    const double cpu = processCpuMs();
    t.start();
    g_painted = false;
    action();
    while (!g_painted) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (t.elapsed() > 600000) {
            std::fputs("no paint within 10 minutes\n", stderr);
            std::exit(1);
        }
    }
    const double wall = double(t.nsecsElapsed()) / 1e6;
    const double used = processCpuMs() - cpu;
    return {wall, used, serverCpuMs() - server};
}

void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &up);
}

Step median(std::vector<Step> v)
{
    std::sort(v.begin(), v.end(), [](const Step& a, const Step& b) { return a.wall < b.wall; });
    return v.empty() ? Step() : v[v.size() / 2];
}

void prepare(TADOConnection& con, bool sqlite, int rows)
{
    TADOCommand cmd;
    cmd.Connection = &con;
    cmd.CommandTimeout = 0;
    cmd.CommandText = QStringLiteral("DROP TABLE IF EXISTS bench_browse");
    cmd.Execute();
    cmd.CommandText = QStringLiteral("CREATE TABLE bench_browse (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                                     "city VARCHAR(40), amount NUMERIC(12,2), qty INTEGER, note VARCHAR(80))");
    cmd.Execute();
    const QString series = sqlite ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                   "WHERE i < %1) SELECT i FROM n").arg(rows)
                                  : QStringLiteral("SELECT generate_series(1, %1) AS i").arg(rows);
    cmd.CommandText = QStringLiteral("INSERT INTO bench_browse SELECT i, 'Kunde ' || i, 'Ort ' || (i % 997), "
                                     "(i % 10000) / 100.0, i % 500, 'Bemerkung zum Satz ' || i FROM (%1) AS s")
                          .arg(series);
    cmd.Execute();
    if (!sqlite) {
        cmd.CommandText = QStringLiteral("VACUUM ANALYZE bench_browse");
        cmd.Execute();
    }
}

struct Figures {
    Step open, page, last;
    qint64 rss = 0, peak = 0;
};

// The view is shown and painted empty; then the three steps.
void measure(QAbstractItemView& view, Figures& f, const std::function<void()>& open,
             const std::function<void()>& last)
{
    view.resize(1000, 700);
    untilPainted([&] { view.show(); });
    view.activateWindow();
    view.setFocus();
    f.open = untilPainted(open);
    std::vector<Step> pages;
    for (int i = 0; i < 10; ++i)
        pages.push_back(untilPainted([&] { press(&view, Qt::Key_PageDown); }));
    f.page = median(pages);
    f.last = untilPainted(last);
    f.rss = statusBytes("VmRSS:");
    f.peak = statusBytes("VmHWM:");
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fputs("usage: bench_browse prepare|ours|peer sqlite|postgres ROWS [SQLITEFILE]\n", stderr);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray side = argv[1];
    const bool sqlite = std::strcmp(argv[2], "sqlite") == 0;
    const int rows = QByteArray(argv[3]).toInt();
    const QString file = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("/dev/shm/bench_browse.db");
    const QString ours = sqlite ? QStringLiteral("Provider=SQLite;Data Source=") + file
                                : QStringLiteral("Provider=PostgreSQL;Location=%1;Data Source=localhost,%2;"
                                                 "User ID=%3;Initial Catalog=postgres")
                                      .arg(env("ORN_PG_SOCKET"), env("ORN_PG_PORT", "5432"), env("ORN_PG_USER"));
    Figures f;
    if (side == "prepare") {
        TADOConnection con;
        con.ConnectionString = ours;
        con.Open();
        prepare(con, sqlite, rows);
        return 0;
    }
    if (side == "ours") {
        TADOConnection con;
        con.ConnectionString = ours;
        con.Open();
        TADOQuery query;
        query.SetConnection(&con);
        query.SQL = kSelect;
        TDataSource source;
        source.SetDataSet(&query);
        OurGrid grid;
        grid.SetDataSource(&source);
        measure(grid, f, [&] { query.Open(); }, [&] { press(&grid, Qt::Key_End, Qt::ControlModifier); });
        if (query.RecNo() != rows || grid.currentIndex().row() != rows - 1) {
            std::fprintf(stderr, "ours: last record %lld, grid row %d, expected %d\n", query.RecNo(),
                         grid.currentIndex().row() + 1, rows);
            return 1;
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"));
        if (sqlite) {
            db.setDatabaseName(file);
        } else {
            db.setHostName(env("ORN_PG_SOCKET"));
            db.setPort(env("ORN_PG_PORT", "5432").toInt());
            db.setUserName(env("ORN_PG_USER"));
            db.setDatabaseName(QStringLiteral("postgres"));
        }
        if (!db.open()) {
            std::fprintf(stderr, "peer: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QSqlQueryModel model;
        PeerView view;
        view.setModel(&model);
        measure(
            view, f, [&] { model.setQuery(kSelect, db); },
            [&] {
                while (model.canFetchMore())
                    model.fetchMore();
                press(&view, Qt::Key_End, Qt::ControlModifier);
            });
        if (model.rowCount() != rows || view.currentIndex().row() != rows - 1) {
            std::fprintf(stderr, "peer: %d rows, current row %d, expected %d\n", model.rowCount(),
                         view.currentIndex().row() + 1, rows);
            return 1;
        }
    }
    std::printf("%s %s", side.constData(), sqlite ? "sqlite" : "postgres");
    for (const Step& step : {f.open, f.page, f.last})
        std::printf(" %.2f %.2f %.0f", step.wall, step.cpu, step.server);
    std::printf(" %lld %lld\n", f.rss, f.peak);
    return 0;
}
