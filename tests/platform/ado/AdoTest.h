#pragma once
// Small helpers of the database component tests.
#include "platform/ado/ADO.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <functional>
#include <optional>
#include <sqlite3.h>

// Runs one batch through a command, as the script runner does.
inline void execute(platform::TADOConnection& con, const QString& sql, int timeout = 0)
{
    platform::TADOCommand cmd;
    cmd.Connection = &con;
    cmd.CommandTimeout = timeout;
    cmd.CommandText = sql;
    cmd.Execute();
}

// The database error an action raises; none when it succeeds.
inline std::optional<platform::EDatabaseError> failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::EDatabaseError& e) {
        return e;
    }
    return std::nullopt;
}

inline QString errorOf(const std::function<void()>& action)
{
    const auto failure = failureOf(action);
    return failure ? failure->Message() : QStringLiteral("<no error>");
}

// One value read from an SQLite file with SQLite itself, beside the component.
inline QString sqliteScalar(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString value = QStringLiteral("<%1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// A test-local ODBC set-up in dir: the machine's SQLite and PostgreSQL drivers
// (and FreeTDS when asked) in odbcinst.ini, a DSN "Lager" on dir/dsn.db, and
// nothing of the machine's or the user's own set-up. unixODBC keeps the first
// driver list it reads for the whole process, so each process gets one set-up.
// Answers the folder of the driver libraries.
inline QString useLocalOdbc(const QString& dir, bool withFreeTds)
{
    QString drivers;
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs)) {
        if (QFileInfo::exists(QStringLiteral("/usr/lib/%1/odbc/libsqlite3odbc.so").arg(arch)))
            drivers = QStringLiteral("/usr/lib/%1/odbc").arg(arch);
    }
    if (drivers.isEmpty()) {
        QTest::qFail("ODBC drivers not installed (scripts/setup installs them)", __FILE__, __LINE__);
        return QString();
    }
    QString inst = QStringLiteral("[SQLite3 ODBC]\nDriver=%1/libsqlite3odbc.so\n\n"
                                  "[PostgreSQL Unicode]\nDriver=%1/psqlodbcw.so\n\n").arg(drivers);
    if (withFreeTds)
        inst += QStringLiteral("[FreeTDS]\nDriver=%1/libtdsodbc.so\n").arg(drivers);
    const QString dsn = QStringLiteral("[Lager]\nDriver=SQLite3 ODBC\nDatabase=%1/dsn.db\n").arg(dir);
    for (const auto& [name, text] : {std::pair{QStringLiteral("odbcinst.ini"), inst}, std::pair{QStringLiteral("odbc.ini"), dsn}}) {
        QFile f(QDir(dir).filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTest::qFail("cannot write the ODBC set-up", __FILE__, __LINE__);
            return QString();
        }
        f.write(text.toUtf8());
    }
    qputenv("ODBCSYSINI", dir.toUtf8());
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QDir(dir).filePath(QStringLiteral("odbc.ini")).toUtf8());
    qputenv("HOME", dir.toUtf8());
    return drivers;
}
