#pragma once
// The settings-file class with the behaviour of the Windows private-profile
// functions: every operation reads the file as it is on disk, nothing is kept
// between calls.
//
// Format, as read:
// - "[name]" opens a section (the name runs to the last "]" of the line);
//   "key=value" holds a value; lines without "=", lines starting with ";" and
//   lines before the first section are kept on write but hold no value.
// - Sections and keys are compared without regard to letter case; the first
//   of two sections or keys of the same name is the one read and written.
// - A value comes back without surrounding blanks (any character up to
//   U+0020), without one pair of enclosing " or ' quotes, and cut to 2,047
//   characters. A missing key gives the caller's default unchanged.
// - LF or CR LF line ends; UTF-8 or UTF-16 with byte-order mark, UTF-8
//   without one, else Windows-1252 (platform/TextCodec.h).
//
// Format, as written:
// - The whole file is written to a temporary file beside it and renamed over
//   it, so a crash or a full disk never leaves half a file.
// - CR LF after every line. A UTF-16 or UTF-8-with-mark file keeps its
//   encoding; every other file is written as UTF-8, so no character is lost.
// - A key written again keeps its place and the spelling of its name; a new
//   key goes after the last non-blank line of its section, a new section at
//   the end of the file after a blank line.
// - A value is one line: each line break (CR LF, CR or LF) in a section name,
//   key or value is written as one blank, so no value can add keys or sections.
// - A key that cannot stand on a line of its own (empty, containing "=",
//   starting with "[" or ";") cannot be written: like a refused file, the
//   write raises EIniFileException.
// - A file without any write permission bit counts as read-only (the process
//   may run as root, who could write it anyway). Writing a read-only file or
//   into a missing folder raises EIniFileException "In <path> kann nicht
//   geschrieben werden" and leaves the file as it was.
//
// Groups: between BeginUpdate and EndUpdate (or inside a TIniFileUpdate) the
// file is read once, at the group's first operation, and reads and writes work
// on that state, so a whole save or load costs one pass over the file. The
// group's first write still goes to disk, so an unwritable file is reported
// where it would be without the group; later writes are kept in memory and
// written once by the final EndUpdate. Reads inside the group see them. Within
// a group, changes that another process makes to the file are not seen.
#include "platform/DateTime.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

class IniDocument;

class TIniFile {
public:
    explicit TIniFile(QString fileName);
    virtual ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return m_fileName; }

    virtual QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    virtual void WriteString(const QString& section, const QString& key, const QString& value);

    // Decimal; a text of at least three characters starting with "0x" is hexadecimal.
    int ReadInteger(const QString& section, const QString& key, int defaultValue);
    void WriteInteger(const QString& section, const QString& key, int value);
    // "1" and "0"; read as an integer, anything but 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue);
    void WriteBool(const QString& section, const QString& key, bool value);
    // In the process's short date format.
    TDateTime ReadDate(const QString& section, const QString& key, TDateTime defaultValue);
    void WriteDate(const QString& section, const QString& key, TDateTime value);
    // General format with the process's decimal separator.
    double ReadFloat(const QString& section, const QString& key, double defaultValue);
    void WriteFloat(const QString& section, const QString& key, double value);

    // The keys of a section, first spelling of each, in file order.
    QStringList ReadSection(const QString& section);
    QStringList ReadSections();
    // "key=value" for every key of the section, values as ReadString gives them.
    QStringList ReadSectionValues(const QString& section);
    // True when the section holds at least one key.
    bool SectionExists(const QString& section);
    bool ValueExists(const QString& section, const QString& key);
    // Removes every section of that name with its lines.
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    void BeginUpdate();
    // Writes what the group kept back; raises when the file cannot be written.
    void EndUpdate();

private:
    template <typename Change> void modify(Change change);
    std::unique_ptr<IniDocument> load() const;
    void save(const IniDocument& document) const;
    [[noreturn]] void raiseWriteError() const;
    // The group's pending state, else the file freshly read into loaded.
    IniDocument& view(std::unique_ptr<IniDocument>& loaded);

    QString m_fileName;
    int m_updateDepth = 0;
    // The file as the open group sees it.
    std::unique_ptr<IniDocument> m_pending;
    bool m_groupWritten = false;
    bool m_pendingDirty = false;
};

// Groups the writes of its lifetime. Leaving the scope normally writes and
// may raise; leaving it by an exception still writes but keeps quiet.
class TIniFileUpdate {
public:
    explicit TIniFileUpdate(TIniFile& file);
    ~TIniFileUpdate() noexcept(false);
    TIniFileUpdate(const TIniFileUpdate&) = delete;
    TIniFileUpdate& operator=(const TIniFileUpdate&) = delete;

private:
    TIniFile& m_file;
    int m_exceptionsAtStart;
};

} // namespace platform
