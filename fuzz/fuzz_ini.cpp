// Arbitrary bytes as a settings file, then one value written into it.
// Input: byte 0 = value length / 16, byte 1 = section length (low nibble) and
// key length (high nibble); then section, key and value (UTF-8), the rest is the file.
// Invariants:
// - reading any file never fails;
// - a storable key reads back as the value with line breaks as blanks,
//   trimmed, unquoted and cut to 2,047 characters; an unstorable one raises
//   and leaves the file byte for byte as it was;
// - every other section and value reads as before the write, sections keep
//   their order and a new section comes last;
// - writing the same value again leaves the file byte for byte the same.
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using platform::TIniFile;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Snapshot = QList<std::pair<QString, QStringList>>;

Snapshot snapshot(TIniFile& ini)
{
    Snapshot result;
    for (const QString& section : ini.ReadSections())
        result.append({section, ini.ReadSectionValues(section)});
    return result;
}

QString oneLineTrimmed(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20) ++b;
    while (e > b && text[e - 1].unicode() <= 0x20) --e;
    return text.mid(b, e - b);
}

QString expectedValue(const QString& written)
{
    QString value = oneLineTrimmed(written);
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(2047);
}

// Names match code unit by code unit without regard to case.
bool sameName(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (QChar::toCaseFolded(char32_t(a[i].unicode())) != QChar::toCaseFolded(char32_t(b[i].unicode()))) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    if (size < 2) return 0;
    const size_t valueLength = size_t(data[0]) * 16, sectionLength = data[1] & 0x0F, keyLength = data[1] >> 4;
    size_t at = 2;
    const auto take = [&](size_t n) {
        n = std::min(n, size - at);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return s;
    };
    const QString section = take(sectionLength), key = take(keyLength), value = take(valueLength);
    const QByteArray original(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(original);
    }
    TIniFile ini(path);
    const Snapshot before = snapshot(ini);
    try {
        ini.WriteString(section, key, value);
    } catch (const platform::EIniFileException&) {
        check(fileBytes(path) == original);
        return 0;
    }
    const Snapshot after = snapshot(ini);
    check(ini.ReadString(section, key, QStringLiteral("\x01missing")) == expectedValue(value));

    // Every section before the write is still there in the same order; at most one new one at the end.
    const QString cleanSection = oneLineTrimmed(section), cleanKey = oneLineTrimmed(key);
    check(after.size() == before.size() || after.size() == before.size() + 1);
    bool targetSeen = false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        check(after[i].first == before[i].first);
        QStringList a = after[i].second, b = before[i].second;
        // In the first section of the name, the written key may change or join; everything else stays.
        if (!targetSeen && sameName(before[i].first, cleanSection)) {
            targetSeen = true;
            const auto isWritten = [&](const QString& line) { return sameName(line.left(line.indexOf(QLatin1Char('='))), cleanKey); };
            a.removeIf(isWritten);
            b.removeIf(isWritten);
        }
        check(a == b);
    }
    check(targetSeen == (after.size() == before.size()));

    const QByteArray once = fileBytes(path);
    ini.WriteString(section, key, value);
    check(fileBytes(path) == once);
    return 0;
}
