// Feeds arbitrary bytes to the data-link file reader and arbitrary UTF-16 to
// the connection-string parser, hands the keys to every provider's key
// handling without connecting, and masks the passwords found. Checks what must
// hold for every input; a broken rule aborts, which libFuzzer records as a crash.
#include "db/orn9_ado.h"
#include "lib/orn7_str.h"
#include "platform/ado/DbBackend.h"

#include "FuzzRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

const QStringList kInstalled = {QStringLiteral("SQLite3 ODBC"), QStringLiteral("PostgreSQL Unicode"),
                                QStringLiteral("FreeTDS")};

// The driver manager's reading of a wide string: each character by its low
// byte, up to the first that is 0.
QString lowBytes(const QString& s)
{
    QString narrow;
    for (QChar c : s) {
        if ((c.unicode() & 0xFF) == 0)
            break;
        narrow += QChar(char16_t(c.unicode() & 0xFF));
    }
    return narrow;
}

bool refusedKey(QString key)
{
    key = key.trimmed().toLower();
    return key == QLatin1String("filedsn") || key == QLatin1String("savefile") || key == QLatin1String("loadext")
           || key == QLatin1String("dmenvattr") || key == QLatin1String("dmconnattr") || key == QLatin1String("dmstmtattr");
}

// An ODBC string that was built names only installed drivers and no key
// that loads or writes a file, as the driver manager reads it and as a
// driver that splits at every ";" reads it.
void checkOdbc(const ConnectionParams& params, OdbcKind kind)
{
    QString odbc;
    try {
        odbc = OdbcConnectionString(params, kind, kInstalled);
    } catch (const EDatabaseError& e) {
        check(!e.Message().isEmpty(), "a refusal says why");
        return;
    }
    const QString managerReads = lowBytes(odbc);
    for (const auto& [key, value] : ParseOdbcAttributes(managerReads)) {
        check(!refusedKey(key), "the driver manager reads no refused key");
        if (key.compare(QLatin1String("driver"), Qt::CaseInsensitive) == 0)
            check(kInstalled.contains(value), "the driver manager loads only installed drivers");
    }
    for (const QString& piece : managerReads.split(QLatin1Char(';')))
        check(!piece.contains(QLatin1Char('=')) || !refusedKey(piece.section(QLatin1Char('='), 0, 0)),
              "a driver splitting at ';' reads no refused key");
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

void checkSecrets(const QMap<QString, QString>& keys, const QString& message)
{
    const QStringList secrets = ConnectionSecrets(keys);
    for (qsizetype i = 0; i < secrets.size(); ++i) {
        check(!secrets.at(i).isEmpty(), "no empty secret");
        check(i == 0 || secrets.at(i - 1).size() >= secrets.at(i).size(), "longest secret first");
    }
    for (const char* key : {"password", "pwd"}) {
        const QString value = keys.value(QString::fromLatin1(key));
        check(value.isEmpty() || secrets.contains(value), "every password is a secret");
    }
    const QString masked = MaskSecrets(message, secrets);
    for (const QString& secret : secrets) {
        const QString quoted = QStringLiteral("\"") + secret + QStringLiteral("\"");
        check(MaskSecrets(quoted, secrets) != quoted, "a quoted secret is masked");
        // Inside a word it is a piece of the word, not the password.
        if (isWordChar(secret.front()) && isWordChar(secret.back())) {
            const QString inWord = QLatin1Char('x') + secret + QLatin1Char('x');
            check(MaskSecrets(inWord, {secret}) == inWord, "a secret inside a word is not masked");
        }
    }
    if (std::none_of(secrets.cbegin(), secrets.cend(), [&](const QString& s) { return message.contains(s); }))
        check(masked == message, "a text without secrets stays as it is");
}

// The provider's name only shows in messages; each key handling runs once.
void checkProviders(const QMap<QString, QString>& keys)
{
    ConnectionParams params;
    params.keys = keys;
    params.provider = keys.value(QStringLiteral("provider"));
    params.baseFolder = QStringLiteral("/daten/udl");
    try {
        const QString path = SqliteDatabasePath(params);
        check(!path.isEmpty(), "SQLite: a database path");
    } catch (const EDatabaseError&) {
        check(keys.value(QStringLiteral("data source")).trimmed().isEmpty(), "SQLite: refused only without Data Source");
    }
    for (const auto& [keyword, value] : PostgresSettings(params))
        check(keyword && !value.isEmpty(), "PostgreSQL: no empty setting");
    checkOdbc(params, OdbcKind::SqlServer);
    checkOdbc(params, OdbcKind::Msdasql);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString message = takeText(in, 64);
    const QString direct = takeText(in, 256);
    const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();

    // The file reader: the first line that begins with "Provider=", whole.
    const QString line = orn9_ado::UDLVerbindungsTextAusInhalt(
        QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    check(line.isEmpty() || orn7_str::StartsWithText(line, QStringLiteral("Provider=")), "a connection line begins with Provider=");
    check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "a connection line is one line");

    // The connection line, or a text straight to the parser, which reaches
    // it without the detour through a file's bytes.
    const QString text = line.isEmpty() ? direct : line;
    const QMap<QString, QString> keys = ParseConnectionString(text);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        check(!it.key().isEmpty() && it.key() == it.key().trimmed().toLower(), "keys are trimmed and lower-cased");
    checkSecrets(keys, message + text);
    checkProviders(keys);
    return 0;
}
