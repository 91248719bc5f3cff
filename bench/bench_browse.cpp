// Browsing a large table: our query data set and data grid (TADOQuery +
// TDBGrid) against the peer QSqlQueryModel + QTableView over Qt SQL's drivers,
// on the same table of ROWS rows x 6 columns, SQLite and PostgreSQL. One side
// and backend per process, so that the memory figure is that side's alone;
// bench/run_browse prepares the tables and prints the medians.
//
// open:   from opening the query to the end of the first paint of the view
//         (grab() renders the view, as a paint would);
// page:   median of 10 Page Down presses from the top, each to the end of its paint;
// last:   Ctrl+End on our grid (the data set's Last); for the peer, whose
//         Ctrl+End stops at the rows it has fetched, every row fetched and
//         the last one made current; each to the end of the paint;
// rss:    resident memory after last (VmRSS).
//
// Usage: bench_browse prepare|ours|peer sqlite|postgres ROWS [SQLITEFILE]
//   PostgreSQL is reached through ORN_PG_SOCKET, ORN_PG_PORT, ORN_PG_USER.
// Prints one line: SIDE BACKEND open_ms page_ms last_ms rss_bytes
#include "platform/ado/ADO.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/grid/DBGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

qint64 rssBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

QString env(const char* name, const char* fallback = "")
{
    return qEnvironmentVariable(name, QString::fromLatin1(fallback));
}

const QString kSelect = QStringLiteral("SELECT id, name, city, amount, qty, note FROM bench_browse ORDER BY id");

void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &up);
}

double paintMs(QAbstractItemView& view, QElapsedTimer& t)
{
    QCoreApplication::processEvents();
    view.viewport()->grab();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
}

struct Figures {
    double open = 0, page = 0, last = 0;
    qint64 rss = 0;
};

void measureView(QAbstractItemView& view, QElapsedTimer& t, Figures& f, const std::function<void()>& open,
                 const std::function<void()>& last)
{
    view.resize(1000, 700);
    t.start();
    open();
    view.show();
    f.open = paintMs(view, t);
    view.setFocus();
    std::vector<double> pages;
    for (int i = 0; i < 10; ++i) {
        t.start();
        press(&view, Qt::Key_PageDown);
        pages.push_back(paintMs(view, t));
    }
    f.page = median(pages);
    t.start();
    last();
    f.last = paintMs(view, t);
    f.rss = rssBytes();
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
    QElapsedTimer t;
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
        TDBGrid grid;
        grid.SetDataSource(&source);
        measureView(grid, t, f, [&] { query.Open(); }, [&] { press(&grid, Qt::Key_End, Qt::ControlModifier); });
        if (query.RecNo() != rows) {
            std::fprintf(stderr, "ours: last record %lld, expected %d\n", query.RecNo(), rows);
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
        QTableView view;
        measureView(
            view, t, f,
            [&] {
                model.setQuery(kSelect, db);
                view.setModel(&model);
            },
            [&] {
                while (model.canFetchMore())
                    model.fetchMore();
                const QModelIndex last = model.index(model.rowCount() - 1, 0);
                view.setCurrentIndex(last);
                view.scrollTo(last);
            });
        if (model.rowCount() != rows) {
            std::fprintf(stderr, "peer: %d rows, expected %d\n", model.rowCount(), rows);
            return 1;
        }
    }
    std::printf("%s %s %.1f %.2f %.1f %lld\n", side.constData(), sqlite ? "sqlite" : "postgres", f.open, f.page,
                f.last, f.rss);
    return 0;
}
