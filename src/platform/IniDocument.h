#pragma once
// The text of a settings file in memory and the changes the Windows
// private-profile functions make to it, with nothing of the disk:
// platform/IniFile.h reads and writes files through it (and states the
// format), the fuzz target drives it directly.
//
// Duplicates are kept as Windows keeps them: the first section of a name and
// the first key line of a name in it are the ones read, written, erased and
// deleted; the lists name every header and every key line.
//
// Memory: the decoded text, eight bytes for each section header and a table
// of the distinct section names. The lines of a section are indexed only when
// the section is looked into, and there a run of lines without a key (blank
// lines, comments) is one entry. So a file of nothing but blank lines or
// headers takes a few times its size, not tens of times.
#include "platform/TextCodec.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class IniDocument {
public:
    // A file that is not there yet; it is written as UTF-8.
    IniDocument();
    // The text of a file and the encoding it was read in (TextCodec.h).
    IniDocument(QString text, TextEncoding encoding);
    ~IniDocument();
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    // False for a key that cannot stand on a line of its own: empty, holding
    // "=", starting with "[" or ";" (line breaks as blanks, surrounding blanks
    // ignored).
    static bool IsStorableKey(const QString& key);

    // Names as a caller writes them: a line break counts as one blank and
    // surrounding blanks do not count; letter case does not matter.
    // A value comes back without surrounding blanks, without one pair of
    // enclosing " or ' quotes, cut to 2,047 characters.
    std::optional<QString> Value(const QString& section, const QString& key);
    bool HasKey(const QString& section, const QString& key);
    // Every section header in file order, duplicates included.
    QStringList SectionNames();
    // Every key line of the first section of that name, duplicates included.
    QStringList Keys(const QString& section);

    // Each answers whether the text changed. Writing the value a key already
    // holds (blanks around it aside) changes nothing; a new key goes after the
    // last non-blank line of its section, a new section at the end of the
    // file, right after its last line.
    bool Write(const QString& section, const QString& key, const QString& value);
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // CR LF after every line. UTF-16 and UTF-8 with mark stay as they are; a
    // Windows-1252 file stays Windows-1252 while every character fits, else
    // it becomes UTF-8 so that no character is lost; anything else is UTF-8.
    // written, when given, receives the encoding used.
    QByteArray Serialize(TextEncoding* written = nullptr) const;

private:
    // One key line, or a run of lines without a key. A run spans its inner
    // line breaks and the break after its last line; a key line holds none.
    struct Line {
        QStringView raw;
        bool key;
    };
    // Open addressing from a name to the number of its first holder (a
    // section, a key line): a slot holds the number + 1, 0 is free; at most
    // half of the slots are used. nameOf(number) gives a holder's name, or
    // nothing for one that does not count (an erased section).
    class NameTable {
    public:
        bool Built() const { return !m_slots.empty(); }
        void Clear() { m_slots = {}; m_used = 0; }
        template <class NameOf> void Build(qsizetype count, NameOf nameOf);
        // Keeps the first holder of a name.
        template <class NameOf> void Add(qsizetype number, QStringView name, NameOf nameOf);
        // -1 when no holder has the name.
        template <class NameOf> qsizetype Find(QStringView name, NameOf nameOf) const;

    private:
        template <class NameOf> void Reserve(qsizetype count, NameOf nameOf);
        std::vector<quint32> m_slots;
        qsizetype m_used = 0;
    };
    struct Body {
        QStringView header;
        std::vector<Line> lines;
        bool erased = false;
        NameTable keys;
    };

    qsizetype SectionCount() const { return qsizetype(m_headers.size()) + m_added; }
    QStringView HeaderLine(qsizetype section) const;
    bool Erased(qsizetype section) const;
    qsizetype FindSection(const QString& section);
    Body& BodyOf(qsizetype section);
    qsizetype FindKey(Body& body, const QString& key);
    QStringView Keep(QString text) { return m_written.emplace_back(std::move(text)); }

    QString m_text;
    TextEncoding m_encoding;
    // Where each header line of the text starts, in file order.
    std::vector<qsizetype> m_headers;
    // Sections appended by writes, numbered after those of the text.
    qsizetype m_added = 0;
    // Sections looked into, changed, erased or added, by number.
    std::unordered_map<qsizetype, Body> m_bodies;
    NameTable m_sectionTable;
    // Lines written since: a QString moved in the vector keeps its characters where they are.
    std::vector<QString> m_written;
};

} // namespace platform
