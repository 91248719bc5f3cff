#include "platform/IniFile.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/TextCodec.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// GetPrivateProfileString's buffer holds 2,048 characters with the closing zero.
constexpr qsizetype kMaxValueLength = 2047;

bool isBlank(QChar c) { return c.unicode() <= 0x20; }

QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.sliced(b, e - b);
}

// Names match without regard to case, code unit by code unit, so that no
// look-up needs a folded copy of the name.
char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
    return char16_t(QChar::toCaseFolded(char32_t(u)));
}

struct FoldHash {
    size_t operator()(QStringView s) const noexcept
    {
        size_t h = 1469598103934665603ULL;
        for (QChar c : s) h = (h ^ folded(c)) * 1099511628211ULL;
        return h;
    }
};

struct FoldEqual {
    bool operator()(QStringView a, QStringView b) const noexcept
    {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (folded(a[i]) != folded(b[i])) return false;
        return true;
    }
};

bool sameName(QStringView a, QStringView b) { return FoldEqual()(a, b); }

// Name -> index of its first line or section. The names are views into the
// document's text, which never moves.
using NameIndex = std::unordered_map<QStringView, qsizetype, FoldHash, FoldEqual>;

// One value is one line: a line break becomes one blank.
QString oneLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

QString cleanName(const QString& name) { return trimmed(oneLine(name)).toString(); }

// A key that would not read back as this key on its own line.
bool storableKey(const QString& key)
{
    return !key.isEmpty() && !key.contains(QLatin1Char('=')) && !key.startsWith(QLatin1Char('['))
        && !key.startsWith(QLatin1Char(';'));
}

QString valueOf(QStringView line)
{
    QStringView v = trimmed(line.sliced(line.indexOf(QLatin1Char('=')) + 1));
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.left(kMaxValueLength).toString();
}

struct Line {
    QStringView raw;
    QStringView key; // empty unless the line holds a value
};

struct Section {
    QStringView header;
    QStringView name;
    std::vector<Line> lines;
    // Folded key -> index of its first line; built on the first look-up.
    std::optional<NameIndex> keys;
};

} // namespace

// The parsed file. Lines are views into the decoded text or into lines
// written since, so a large file is not copied line by line.
class IniDocument {
public:
    explicit IniDocument(QString text, TextEncoding encoding);
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    // Names as written: line breaks as blanks, surrounding blanks ignored.
    Section* find(const QString& section);
    const Line* findKey(Section& section, const QString& key);
    const Line* findKey(Section& section, QStringView key) { return findKey(section, key.toString()); }
    QStringList sectionNames();

    void write(const QString& section, const QString& key, const QString& value);
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);
    QByteArray serialize() const;

    // False when the file is there but could not be read: writing it would
    // replace what it holds by the few values written now.
    bool complete = true;

private:
    QStringView keep(QString text) { return m_written.emplace_back(std::move(text)); }
    NameIndex& sectionIndex();

    QString m_text;
    std::deque<QString> m_written; // a deque never moves its elements
    TextEncoding m_encoding;
    std::vector<Line> m_preamble;  // lines before the first section
    std::vector<Section> m_sections;
    std::optional<NameIndex> m_sectionIndex;
};

IniDocument::IniDocument(QString text, TextEncoding encoding)
    : m_text(std::move(text)),
      // UTF-16 and marked UTF-8 stay as they are; anything else becomes UTF-8 so no character is lost.
      m_encoding(encoding == TextEncoding::Windows1252 ? TextEncoding::Utf8 : encoding)
{
    const QStringView all(m_text);
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), pos);
        if (end < 0) end = all.size();
        QStringView raw = all.sliced(pos, end - pos);
        pos = end + 1;
        if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
        const QStringView t = trimmed(raw);
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
            if (close > 0) {
                m_sections.push_back(Section{raw, trimmed(t.sliced(1, close - 1)), {}, {}});
                continue;
            }
        }
        Line line{raw, {}};
        if (!t.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq > 0) line.key = trimmed(t.left(eq));
        }
        (m_sections.empty() ? m_preamble : m_sections.back().lines).push_back(line);
    }
}

NameIndex& IniDocument::sectionIndex()
{
    if (!m_sectionIndex) {
        m_sectionIndex.emplace();
        // emplace keeps the first section of a name.
        for (qsizetype i = 0; i < qsizetype(m_sections.size()); ++i)
            m_sectionIndex->emplace(m_sections[i].name, i);
    }
    return *m_sectionIndex;
}

Section* IniDocument::find(const QString& section)
{
    const NameIndex& index = sectionIndex();
    const QString name = oneLine(section);
    const auto it = index.find(trimmed(name));
    return it == index.end() ? nullptr : &m_sections[it->second];
}

const Line* IniDocument::findKey(Section& section, const QString& key)
{
    if (!section.keys) {
        section.keys.emplace();
        for (qsizetype i = 0; i < qsizetype(section.lines.size()); ++i)
            if (!section.lines[i].key.isEmpty())
                section.keys->emplace(section.lines[i].key, i);
    }
    const QString name = oneLine(key);
    const auto it = section.keys->find(trimmed(name));
    return it == section.keys->end() ? nullptr : &section.lines[it->second];
}

QStringList IniDocument::sectionNames()
{
    QStringList result;
    std::vector<qsizetype> firsts;
    for (const auto& entry : sectionIndex())
        firsts.push_back(entry.second);
    std::sort(firsts.begin(), firsts.end());
    for (qsizetype i : firsts)
        result.append(m_sections[i].name.toString());
    return result;
}

void IniDocument::write(const QString& section, const QString& key, const QString& value)
{
    const QString v = oneLine(value);
    Section* s = find(section);
    if (!s) {
        std::vector<Line>& last = m_sections.empty() ? m_preamble : m_sections.back().lines;
        const bool emptyFile = m_sections.empty() && m_preamble.empty();
        if (!emptyFile && (last.empty() || !trimmed(last.back().raw).isEmpty()))
            last.push_back(Line{});
        const QString name = cleanName(section);
        const QStringView header = keep(QLatin1Char('[') + name + QLatin1Char(']'));
        m_sections.push_back(Section{header, header.sliced(1, name.size()), {}, {}});
        if (m_sectionIndex)
            m_sectionIndex->emplace(m_sections.back().name, qsizetype(m_sections.size()) - 1);
        s = &m_sections.back();
    }
    if (const Line* existing = findKey(*s, key)) {
        Line& line = s->lines[existing - s->lines.data()];
        const QStringView raw = keep(line.key.toString() + QLatin1Char('=') + v);
        line = Line{raw, raw.left(line.key.size())};
        return;
    }
    const QString name = cleanName(key);
    const QStringView raw = keep(name + QLatin1Char('=') + v);
    // After the last non-blank line, so the blank line before the next section stays there.
    qsizetype at = qsizetype(s->lines.size());
    while (at > 0 && trimmed(s->lines[at - 1].raw).isEmpty()) --at;
    s->lines.insert(s->lines.begin() + at, Line{raw, raw.left(name.size())});
    if (s->keys) s->keys->emplace(s->lines[at].key, at);
}

void IniDocument::eraseSection(const QString& section)
{
    const QString clean = oneLine(section);
    const QStringView name = trimmed(clean);
    std::erase_if(m_sections, [&](const Section& s) { return sameName(s.name, name); });
    m_sectionIndex.reset();
}

void IniDocument::deleteKey(const QString& section, const QString& key)
{
    Section* s = find(section);
    if (!s) return;
    const QString clean = oneLine(key);
    const QStringView name = trimmed(clean);
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.isEmpty() && sameName(l.key, name); });
    s->keys.reset();
}

QByteArray IniDocument::serialize() const
{
    QString out;
    qsizetype size = 0;
    for (const Line& l : m_preamble) size += l.raw.size() + 2;
    for (const Section& s : m_sections) {
        size += s.header.size() + 2;
        for (const Line& l : s.lines) size += l.raw.size() + 2;
    }
    out.reserve(size);
    const auto put = [&out](QStringView raw) { out.append(raw); out.append(QLatin1String("\r\n")); };
    for (const Line& l : m_preamble) put(l.raw);
    for (const Section& s : m_sections) {
        put(s.header);
        for (const Line& l : s.lines) put(l.raw);
    }
    return EncodeText(out, m_encoding);
}

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

TIniFile::~TIniFile()
{
    // A group left open still writes what it kept back; there is no caller left to tell.
    if (m_pending && m_pendingDirty) {
        try { save(*m_pending); } catch (const Exception&) {}
    }
}

std::unique_ptr<IniDocument> TIniFile::load() const
{
    QFile file(m_fileName);
    QByteArray bytes;
    bool complete = !file.exists();
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        complete = file.error() == QFileDevice::NoError;
    }
    TextEncoding encoding;
    QString text = DecodeText(bytes, &encoding);
    if (bytes.isEmpty()) encoding = TextEncoding::Utf8;
    auto document = std::make_unique<IniDocument>(std::move(text), encoding);
    document->complete = complete;
    return document;
}

void TIniFile::raiseWriteError() const
{
    throw EIniFileException(QStringLiteral("In %1 kann nicht geschrieben werden").arg(QFileInfo(m_fileName).absoluteFilePath()));
}

void TIniFile::save(const IniDocument& document) const
{
    constexpr QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const QFileInfo info(m_fileName);
    // Like the Windows read-only attribute: root could write such a file, the user asked it not to be.
    if (info.exists() && (!(info.permissions() & writable) || !document.complete))
        raiseWriteError();
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        raiseWriteError();
    const QByteArray bytes = document.serialize();
    if (file.write(bytes) != bytes.size() || !file.commit())
        raiseWriteError();
}

template <typename Change> void TIniFile::modify(Change change)
{
    if (m_updateDepth == 0) {
        const std::unique_ptr<IniDocument> document = load();
        change(*document);
        save(*document);
        return;
    }
    if (!m_pending)
        m_pending = load();
    change(*m_pending);
    if (m_groupWritten) {
        m_pendingDirty = true;
        return;
    }
    // The group's first write goes to disk, so a refused file is reported where it would be without the group.
    try {
        save(*m_pending);
    } catch (const Exception&) {
        m_pending.reset();
        throw;
    }
    m_groupWritten = true;
}

IniDocument& TIniFile::view(std::unique_ptr<IniDocument>& loaded)
{
    if (m_updateDepth == 0) {
        loaded = load();
        return *loaded;
    }
    if (!m_pending)
        m_pending = load();
    return *m_pending;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    std::unique_ptr<IniDocument> loaded;
    IniDocument& document = view(loaded);
    if (Section* s = document.find(section))
        if (const Line* line = document.findKey(*s, key))
            return valueOf(line->raw);
    return defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (!storableKey(cleanName(key)))
        raiseWriteError();
    modify([&](IniDocument& d) { d.write(section, key, value); });
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue)
{
    int result;
    // TryStrToInt takes the "0x" form itself; the bare "0x" is no number.
    return TryStrToInt(ReadString(section, key, QString()), result) ? result : defaultValue;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue)
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TDateTime TIniFile::ReadDate(const QString& section, const QString& key, TDateTime defaultValue)
{
    TDateTime result;
    return TryStrToDate(ReadString(section, key, QString()), result) ? result : defaultValue;
}

void TIniFile::WriteDate(const QString& section, const QString& key, TDateTime value)
{
    WriteString(section, key, DateToStr(value));
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue)
{
    double result;
    return TryStrToFloat(ReadString(section, key, QString()), result) ? result : defaultValue;
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

QStringList TIniFile::ReadSection(const QString& section)
{
    QStringList result;
    std::unique_ptr<IniDocument> loaded;
    IniDocument& document = view(loaded);
    if (Section* s = document.find(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty() && document.findKey(*s, line.key) == &line)
                result.append(line.key.toString());
    return result;
}

QStringList TIniFile::ReadSections()
{
    std::unique_ptr<IniDocument> loaded;
    return view(loaded).sectionNames();
}

QStringList TIniFile::ReadSectionValues(const QString& section)
{
    QStringList result;
    for (const QString& key : ReadSection(section))
        result.append(key + QLatin1Char('=') + ReadString(section, key, QString()));
    return result;
}

bool TIniFile::SectionExists(const QString& section)
{
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString& section, const QString& key)
{
    std::unique_ptr<IniDocument> loaded;
    IniDocument& document = view(loaded);
    Section* s = document.find(section);
    return s && document.findKey(*s, key);
}

void TIniFile::EraseSection(const QString& section)
{
    modify([&](IniDocument& d) { d.eraseSection(section); });
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    modify([&](IniDocument& d) { d.deleteKey(section, key); });
}

void TIniFile::BeginUpdate()
{
    ++m_updateDepth;
}

void TIniFile::EndUpdate()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    const std::unique_ptr<IniDocument> document = std::move(m_pending);
    const bool dirty = std::exchange(m_pendingDirty, false);
    m_groupWritten = false;
    if (document && dirty)
        save(*document);
}

TIniFileUpdate::TIniFileUpdate(TIniFile& file) : m_file(file), m_exceptionsAtStart(std::uncaught_exceptions())
{
    m_file.BeginUpdate();
}

TIniFileUpdate::~TIniFileUpdate() noexcept(false)
{
    if (std::uncaught_exceptions() > m_exceptionsAtStart) {
        try { m_file.EndUpdate(); } catch (const Exception&) {}
        return;
    }
    m_file.EndUpdate();
}

} // namespace platform
