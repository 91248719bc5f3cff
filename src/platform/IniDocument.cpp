/*
 * Holds an INI text as one decoded string plus the offsets of its header lines, and stores edited
 * lines as views into that string or into strings kept in m_written, so Serialize can rebuild the
 * file without parsing it again. A section is split into key lines and runs of other lines only
 * when BodyOf is first asked for it; Write, EraseSection and DeleteKey then work on that body.
 * FindSection and FindKey go through NameTable, an open-addressed index built lazily from a name
 * callback, which holds only the first holder of each case-folded name. An edit that can change
 * which holder comes first clears the table, so the next look-up rebuilds it. Serialize walks the
 * sections by number, copies untouched text, skips erased sections and ends every line with CR LF.
 */
#include "platform/IniDocument.h"
#include "platform/TextLines.h"

namespace platform {

namespace {

// GetPrivateProfileString's buffer holds 2,048 characters with the closing zero.
constexpr qsizetype kMaxValueLength = 2047;

// Every code unit up to the space counts, so tabs, CR, LF and other control characters are trimmed
// like spaces.
bool isBlank(QChar c) { return c.unicode() <= 0x20; }

QStringView trimmed(QStringView s)
{
    // The result is a view into s, so the caller must keep s alive while using it.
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
    // ASCII is folded by hand; other code units go through Qt's case folding one code unit at a
    // time.
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
    return char16_t(QChar::toCaseFolded(char32_t(u)));
}

size_t foldHash(QStringView s)
{
    // Each folded unit is xored in and multiplied, so names that sameName calls equal hash equal;
    // the final shift mixes high bits into the low ones that slotOf keeps.
    size_t h = 1469598103934665603ULL;
    for (QChar c : s) h = (h ^ folded(c)) * 1099511628211ULL;
    return h ^ (h >> 29);
}

bool sameName(QStringView a, QStringView b)
{
    // Same folding as foldHash, so any two names accepted here fall on the same probe chain.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i])) return false;
    return true;
}

// One value is one line: a line break becomes one blank.
QString oneLine(const QString& text)
{
    // Returns the text itself when it holds no break, the usual case.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString result = text;
    // CR LF goes first, so a Windows break becomes one blank rather than two.
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

// The form a name is stored in; look-ups apply the same oneLine and trim to the name asked for.
QString cleanName(const QString& name) { return trimmed(oneLine(name)).toString(); }

// "[" first after blanks, the name up to the last "]" of the line.
std::optional<QStringView> headerName(QStringView line)
{
    const QStringView t = trimmed(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(u']');
    // -1 means no "]"; 0 cannot occur because t starts with "[". Examples: "  [ Main ] ; x" gives
    // "Main", "[a]b]" gives "a]b", "[]" is a header with an empty name.
    if (close <= 0)
        return std::nullopt;
    return trimmed(t.sliced(1, close - 1));
}

// The key of a value line; empty for any other line.
QStringView keyOf(QStringView line)
{
    const QStringView t = trimmed(line);
    // A comment line never gives a key, even when it holds "=".
    if (t.startsWith(u';'))
        return {};
    const qsizetype eq = t.indexOf(u'=');
    // eq > 0 excludes a line starting with "=", which has no key; since t is trimmed, a key found
    // here is never empty. Example: " a b = c" gives "a b".
    return eq > 0 ? trimmed(t.left(eq)) : QStringView();
}

// Called only for key lines; the value is everything after the first "=", so "k=a=b" has the value
// "a=b".
QStringView rawValueOf(QStringView line) { return trimmed(line.sliced(line.indexOf(u'=') + 1)); }

QString valueOf(QStringView line)
{
    QStringView v = rawValueOf(line);
    // One matching pair only: "\"x\"" gives x, "\"x'" stays as it is, "\"\"" gives an empty value.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.left(kMaxValueLength).toString();
}

// The length of a run up to and with the break after its last non-blank line.
qsizetype nonBlankPrefix(QStringView run)
{
    qsizetype end = 0;
    for (qsizetype pos = 0; pos < run.size();) {
        const QStringView line = NextLine(run, pos);
        // After NextLine, pos is the start of the next line, so end lands just after the break of
        // the last line with text. Example: "; c\r\n\r\n" gives 5, leaving "\r\n" as the blank
        // tail; an all-blank run gives 0.
        if (!trimmed(line).isEmpty())
            end = pos;
    }
    return end;
}

void appendLines(QString& out, QStringView text)
{
    // Every line is re-ended with CR LF whatever break it had; empty text adds nothing.
    for (qsizetype pos = 0; pos < text.size();) {
        out.append(NextLine(text, pos));
        out.append(QLatin1String("\r\n"));
    }
}

// size is a power of two, so the mask keeps the low bits of the hash.
size_t slotOf(QStringView name, size_t size) { return foldHash(name) & (size - 1); }

} // namespace

template <class NameOf> void IniDocument::NameTable::Reserve(qsizetype count, NameOf nameOf)
{
    size_t size = 16;
    while (size < size_t(count) * 2) size *= 2;
    if (size <= m_slots.size())
        return;
    std::vector<quint32> old(size, 0);
    old.swap(m_slots);
    // Every stored number is reinserted by its holder's current name; no name comparison is
    // needed, since the entries already hold distinct names.
    for (const quint32 entry : old) {
        if (entry == 0) continue;
        size_t i = slotOf(*nameOf(qsizetype(entry) - 1), size);
        while (m_slots[i] != 0) i = (i + 1) & (size - 1);
        m_slots[i] = entry;
    }
}

template <class NameOf> void IniDocument::NameTable::Add(qsizetype number, QStringView name, NameOf nameOf)
{
    // Grows before probing, so the slot found below belongs to the current array.
    Reserve(m_used + 1, nameOf);
    const size_t mask = m_slots.size() - 1;
    size_t i = slotOf(name, m_slots.size());
    for (; m_slots[i] != 0; i = (i + 1) & mask)
        if (sameName(*nameOf(qsizetype(m_slots[i]) - 1), name))
            return;
    // Plus one so that 0 stays the free mark: holder 0 is stored as 1.
    m_slots[i] = quint32(number + 1);
    ++m_used;
}

template <class NameOf> void IniDocument::NameTable::Build(qsizetype count, NameOf nameOf)
{
    // Grown as names come rather than sized for all holders: many may share one name.
    Clear();
    // Holders go in by number, so the lowest-numbered of duplicate names wins. With no named
    // holder the slots stay empty, Built() stays false and the next look-up builds again.
    for (qsizetype n = 0; n < count; ++n)
        if (const std::optional<QStringView> name = nameOf(n))
            Add(n, *name, nameOf);
}

template <class NameOf> qsizetype IniDocument::NameTable::Find(QStringView name, NameOf nameOf) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    // Probing stops at the first free slot; names are compared because different names can share a
    // chain.
    for (size_t i = slotOf(name, m_slots.size()); m_slots[i] != 0; i = (i + 1) & mask)
        if (sameName(*nameOf(qsizetype(m_slots[i]) - 1), name))
            return qsizetype(m_slots[i]) - 1;
    return -1;
}

IniDocument::IniDocument() : m_encoding(TextEncoding::Utf8) {}

IniDocument::IniDocument(QString text, TextEncoding encoding) : m_text(std::move(text)), m_encoding(encoding)
{
    // Counted first, so that the table of headers is made once at its size.
    qsizetype headers = 0;
    for (qsizetype pos = 0; pos < m_text.size();)
        headers += headerName(NextLine(m_text, pos)).has_value();
    m_headers.reserve(size_t(headers));
    for (qsizetype pos = 0; pos < m_text.size();) {
        // Offset of the header line's first character; HeaderLine and BodyOf read the line again
        // from there. Text before the first header belongs to no section.
        const qsizetype start = pos;
        if (headerName(NextLine(m_text, pos)))
            m_headers.push_back(start);
    }
}

IniDocument::~IniDocument() = default;

bool IniDocument::IsStorableKey(const QString& key)
{
    const QString name = cleanName(key);
    // A key starting with "[" or ";" could be read back as a header or a comment, and "=" would
    // split it.
    return !name.isEmpty() && !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('['))
        && !name.startsWith(QLatin1Char(';'));
}

QStringView IniDocument::HeaderLine(qsizetype section) const
{
    // Text sections are numbered first; numbers from m_headers.size() on are sections added by
    // Write, whose header lives only in their body.
    if (section < qsizetype(m_headers.size())) {
        qsizetype pos = m_headers[size_t(section)];
        return NextLine(m_text, pos);
    }
    return m_bodies.at(section).header;
}

bool IniDocument::Erased(qsizetype section) const
{
    // No body exists before anything is looked into, so nothing can be erased yet.
    if (m_bodies.empty())
        return false;
    const auto it = m_bodies.find(section);
    return it != m_bodies.end() && it->second.erased;
}

qsizetype IniDocument::FindSection(const QString& section)
{
    const auto nameOf = [this](qsizetype s) -> std::optional<QStringView> {
        // Erased sections give no name, so the table skips them and a later section of the same
        // name is found instead.
        if (Erased(s)) return std::nullopt;
        return headerName(HeaderLine(s));
    };
    if (!m_sectionTable.Built())
        m_sectionTable.Build(SectionCount(), nameOf);
    // Kept as a local because trimmed returns a view into it; this normalising matches cleanName.
    const QString name = oneLine(section);
    return m_sectionTable.Find(trimmed(name), nameOf);
}

IniDocument::Body& IniDocument::BodyOf(qsizetype section)
{
    const auto [it, created] = m_bodies.try_emplace(section);
    Body& body = it->second;
    // A later call returns the body already built, with all edits made to it.
    if (!created)
        return body;
    // Only sections of the text get here new; a section added by a write has its body from the start.
    qsizetype pos = m_headers[size_t(section)];
    body.header = NextLine(m_text, pos);
    // The body runs to the next header line, or to the end of the text for the last section.
    const qsizetype end = section + 1 < qsizetype(m_headers.size()) ? m_headers[size_t(section) + 1] : m_text.size();
    const qsizetype bodyStart = pos;
    // Counted first, so that the table of lines is made once at its size.
    qsizetype entries = 0;
    bool inRun = false;
    while (pos < end) {
        const bool key = !keyOf(NextLine(m_text, pos)).isEmpty();
        // A key line is an entry of its own; another line starts an entry only after a key line or
        // the header. Example: "a=1", "", "; c", "b=2" count 3.
        entries += key || !inRun;
        inRun = !key;
    }
    body.lines.reserve(size_t(entries));
    pos = bodyStart;
    qsizetype runStart = -1;
    const auto endRun = [&](qsizetype at) {
        // A run spans from its first line to the start of the next key line or the section end, so
        // it holds its line breaks; a key line is the line alone.
        if (runStart >= 0)
            body.lines.push_back(Line{QStringView(m_text).sliced(runStart, at - runStart), false});
        runStart = -1;
    };
    while (pos < end) {
        const qsizetype start = pos;
        const QStringView line = NextLine(m_text, pos);
        if (keyOf(line).isEmpty()) {
            if (runStart < 0) runStart = start;
            continue;
        }
        endRun(start);
        body.lines.push_back(Line{line, true});
    }
    endRun(end);
    return body;
}

qsizetype IniDocument::FindKey(Body& body, const QString& key)
{
    const auto nameOf = [&body](qsizetype i) -> std::optional<QStringView> {
        const Line& line = body.lines[size_t(i)];
        // Runs give no name, so only key lines are indexed, by their position in lines.
        if (!line.key) return std::nullopt;
        return keyOf(line.raw);
    };
    if (!body.keys.Built())
        body.keys.Build(qsizetype(body.lines.size()), nameOf);
    const QString name = oneLine(key);
    return body.keys.Find(trimmed(name), nameOf);
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key)
{
    const qsizetype s = FindSection(section);
    if (s < 0)
        return std::nullopt;
    Body& body = BodyOf(s);
    const qsizetype k = FindKey(body, key);
    if (k < 0)
        return std::nullopt;
    return valueOf(body.lines[size_t(k)].raw);
}

bool IniDocument::HasKey(const QString& section, const QString& key)
{
    const qsizetype s = FindSection(section);
    return s >= 0 && FindKey(BodyOf(s), key) >= 0;
}

QStringList IniDocument::SectionNames()
{
    QStringList result;
    for (qsizetype s = 0; s < SectionCount(); ++s)
        if (!Erased(s))
            result.append(headerName(HeaderLine(s))->toString());
    return result;
}

QStringList IniDocument::Keys(const QString& section)
{
    QStringList result;
    const qsizetype s = FindSection(section);
    if (s >= 0)
        for (const Line& line : BodyOf(s).lines)
            if (line.key)
                result.append(keyOf(line.raw).toString());
    return result;
}

bool IniDocument::Write(const QString& section, const QString& key, const QString& value)
{
    // Made one line but not trimmed; reading trims it.
    const QString v = oneLine(value);
    const qsizetype s = FindSection(section);
    if (s < 0) {
        // The new section takes the next number, so Serialize writes it after every existing
        // section.
        const qsizetype added = SectionCount();
        ++m_added;
        Body& body = m_bodies[added];
        const QString name = cleanName(section);
        // Header and line are kept in m_written, whose characters stay put, so the views stored in
        // the body stay valid.
        body.header = Keep(QLatin1Char('[') + name + QLatin1Char(']'));
        body.lines.push_back(Line{Keep(cleanName(key) + QLatin1Char('=') + v), true});
        // An unbuilt table picks the section up when it is built; a built one gets it now, by the
        // name inside the kept header.
        if (m_sectionTable.Built())
            m_sectionTable.Add(added, body.header.sliced(1, name.size()), [this](qsizetype n) { return headerName(HeaderLine(n)); });
        return true;
    }
    Body& body = BodyOf(s);
    if (const qsizetype k = FindKey(body, key); k >= 0) {
        Line& line = body.lines[size_t(k)];
        // Raw value with quotes against the trimmed new one: with "k = 5", writing "5 " changes
        // nothing; with k="5", writing 5 rewrites the line as k=5.
        if (rawValueOf(line.raw) == trimmed(v))
            return false;
        // The key keeps its place and the spelling of its name.
        line.raw = Keep(keyOf(line.raw).toString() + QLatin1Char('=') + v);
        return true;
    }
    // After the last non-blank line, so the blank lines before the next section stay there.
    qsizetype at = qsizetype(body.lines.size());
    // Only a trailing run of other lines can hold blanks to keep after the key. All blank: insert
    // before the run. Partly blank: split it into its text and its blank tail and insert between
    // them, as at now points at the tail. Example: a=1 and "; x\r\n\r\n" become a=1, "; x\r\n",
    // new key, "\r\n".
    if (at > 0 && !body.lines.back().key) {
        const QStringView run = body.lines.back().raw;
        const qsizetype keep = nonBlankPrefix(run);
        if (keep == 0) {
            --at;
        } else if (keep < run.size()) {
            body.lines.back().raw = run.left(keep);
            body.lines.push_back(Line{run.sliced(keep), false});
        }
    }
    // A new key takes the cleaned spelling; only an existing key keeps its own.
    const QStringView raw = Keep(cleanName(key) + QLatin1Char('=') + v);
    body.lines.insert(body.lines.begin() + at, Line{raw, true});
    // Only lines without a key follow the new one, so the numbers in the table stay right.
    if (body.keys.Built())
        body.keys.Add(at, keyOf(raw), [&body](qsizetype i) { return std::optional<QStringView>(keyOf(body.lines[size_t(i)].raw)); });
    return true;
}

bool IniDocument::EraseSection(const QString& section)
{
    const qsizetype s = FindSection(section);
    if (s < 0)
        return false;
    // operator[] also makes a body for a text section never looked into; as erased it needs no
    // header or lines.
    Body& body = m_bodies[s];
    body.erased = true;
    body.lines = {};
    body.keys.Clear();
    // A later section of the same name is now the first.
    m_sectionTable.Clear();
    return true;
}

bool IniDocument::DeleteKey(const QString& section, const QString& key)
{
    const qsizetype s = FindSection(section);
    if (s < 0)
        return false;
    Body& body = BodyOf(s);
    const qsizetype k = FindKey(body, key);
    if (k < 0)
        return false;
    // Later key lines move down one place and a later duplicate may now come first, so the key
    // table is rebuilt on the next look-up.
    body.lines.erase(body.lines.begin() + k);
    body.keys.Clear();
    return true;
}

QByteArray IniDocument::Serialize(TextEncoding* written) const
{
    QString out;
    // The text, an eighth more for breaks that grow to CR LF, and each kept string with its CR LF.
    qsizetype size = m_text.size() + m_text.size() / 8;
    for (const QString& w : m_written) size += w.size() + 2;
    out.reserve(size);
    const qsizetype texts = qsizetype(m_headers.size());
    // Text before the first header, or all of it when there is none, belongs to no section and is
    // always copied.
    appendLines(out, QStringView(m_text).left(texts > 0 ? m_headers[0] : m_text.size()));
    for (qsizetype s = 0; s < SectionCount(); ++s) {
        const auto it = m_bodies.find(s);
        // A section never looked into is copied from its header to the next header.
        if (it == m_bodies.end()) {
            const qsizetype end = s + 1 < texts ? m_headers[size_t(s) + 1] : m_text.size();
            appendLines(out, QStringView(m_text).sliced(m_headers[size_t(s)], end - m_headers[size_t(s)]));
            continue;
        }
        const Body& body = it->second;
        if (body.erased)
            continue;
        appendLines(out, body.header);
        for (const Line& line : body.lines)
            appendLines(out, line.raw);
    }
    TextEncoding encoding = m_encoding;
    // Falls back when some character cannot be encoded in Windows-1252.
    if (encoding == TextEncoding::Windows1252 && !FitsWindows1252(out))
        encoding = TextEncoding::Utf8;
    if (written)
        *written = encoding;
    return EncodeText(out, encoding);
}

} // namespace platform
