// Arbitrary bytes as a settings file, one change made to it, all in memory
// (the disk stays out of the loop, so that millions of inputs are tried).
// Input: byte 0 = value length / 16; byte 1 = section length (low nibble) and
// key length (high nibble); byte 2 = the change (0, 1: write, 2: delete the
// key, 3: erase the section); then section, key and value (UTF-8), the rest
// is the file.
// Invariants:
// - reading any file never fails;
// - a write of a storable key reads back as the value with line breaks as
//   blanks, trimmed, unquoted and cut to 2,047 characters;
// - a change reports a change exactly when it finds what it changes; every
//   other section and value reads as before, sections keep their order and a
//   new section comes last;
// - the file written reads back as the document it was written from, and
//   the same write made again to what was read back changes nothing.
#include "platform/IniDocument.h"
#include "platform/TextCodec.h"
#include <cstdlib>

using platform::IniDocument;
using platform::TextEncoding;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

// Every header with "key=value" for every key line, through the reading operations.
using Snapshot = QList<std::pair<QString, QStringList>>;

Snapshot snapshot(IniDocument& document)
{
    Snapshot result;
    for (const QString& section : document.SectionNames()) {
        QStringList values = document.Keys(section);
        for (QString& line : values)
            line += QLatin1Char('=') + document.Value(section, line).value_or(QStringLiteral("\x01missing"));
        result.append({section, std::move(values)});
    }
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

QString keyOfLine(const QString& line) { return line.left(line.indexOf(QLatin1Char('='))); }

enum class Kind { Write, Delete, Erase };

bool apply(IniDocument& document, Kind kind, const QString& section, const QString& key, const QString& value)
{
    switch (kind) {
    case Kind::Write: return document.Write(section, key, value);
    case Kind::Delete: return document.DeleteKey(section, key);
    case Kind::Erase: return document.EraseSection(section);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const size_t valueLength = size_t(data[0]) * 16, sectionLength = data[1] & 0x0F, keyLength = data[1] >> 4;
    const Kind kind = (data[2] & 3) == 2 ? Kind::Delete : (data[2] & 3) == 3 ? Kind::Erase : Kind::Write;
    size_t at = 3;
    const auto take = [&](size_t n) {
        n = std::min(n, size - at);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return s;
    };
    const QString section = take(sectionLength), key = take(keyLength), value = take(valueLength);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
    TextEncoding encoding;
    const QString text = platform::DecodeText(bytes, &encoding);
    IniDocument document(text, encoding);
    if (kind == Kind::Write && !IniDocument::IsStorableKey(key))
        return 0;

    const Snapshot before = snapshot(document);
    const QString cleanSection = oneLineTrimmed(section), cleanKey = oneLineTrimmed(key);
    const auto target = [&](const std::pair<QString, QStringList>& entry) { return sameName(entry.first, cleanSection); };
    const auto hasKey = [&](const std::pair<QString, QStringList>& entry) {
        return target(entry) && std::any_of(entry.second.cbegin(), entry.second.cend(), [&](const QString& l) { return sameName(keyOfLine(l), cleanKey); });
    };
    const bool sectionFound = std::any_of(before.cbegin(), before.cend(), target);
    const bool keyFound = std::any_of(before.cbegin(), before.cend(), hasKey);

    const bool changed = apply(document, kind, section, key, value);
    const Snapshot after = snapshot(document);
    if (!changed)
        check(after == before);
    switch (kind) {
    case Kind::Write: {
        check(document.Value(section, key) == expectedValue(value));
        check(after.size() == before.size() + (sectionFound ? 0 : 1));
        // In the sections of the name the written key may change or join; everything else stays.
        for (qsizetype i = 0; i < before.size(); ++i) {
            check(after[i].first == before[i].first);
            QStringList a = after[i].second, b = before[i].second;
            if (target(before[i])) {
                const auto isWritten = [&](const QString& line) { return sameName(keyOfLine(line), cleanKey); };
                a.removeIf(isWritten);
                b.removeIf(isWritten);
            }
            check(a == b);
        }
        break;
    }
    case Kind::Delete:
        check(changed == keyFound);
        check(after.size() == before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            check(after[i].first == before[i].first);
            QStringList a = after[i].second, b = before[i].second;
            if (target(before[i])) {
                const auto isDeleted = [&](const QString& line) { return sameName(keyOfLine(line), cleanKey); };
                check(a.size() == b.size() - (changed ? 1 : 0));
                a.removeIf(isDeleted);
                b.removeIf(isDeleted);
            }
            check(a == b);
        }
        break;
    case Kind::Erase: {
        check(changed == sectionFound);
        // The first section of the name goes; later ones of that name now answer for it.
        Snapshot expected = before;
        if (changed)
            expected.removeAt(std::find_if(expected.cbegin(), expected.cend(), target) - expected.cbegin());
        check(after.size() == expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            check(after[i].first == expected[i].first);
            if (!target(expected[i]))
                check(after[i].second == expected[i].second);
        }
        break;
    }
    }

    // What is written reads back the same; the same change again changes nothing.
    TextEncoding written;
    const QByteArray out = document.Serialize(&written);
    TextEncoding detected;
    const QString reread = written == TextEncoding::Windows1252 ? platform::DecodeWindows1252(out.constData(), out.size())
                                                                 : platform::DecodeText(out, &detected);
    check(written == TextEncoding::Windows1252 || detected == written);
    IniDocument again(reread, written);
    check(snapshot(again) == after);
    if (kind == Kind::Write)
        check(!apply(again, kind, section, key, value));
    return 0;
}
