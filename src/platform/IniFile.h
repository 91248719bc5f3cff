#pragma once
// The settings-file class with the behaviour of the Windows private-profile
// functions: every operation reads the file as it is on disk, nothing is kept
// between calls (a group and a failed save aside, see below).
//
// Format, as read:
// - "[name]" opens a section (the name runs to the last "]" of the line);
//   "key=value" holds a value; lines without "=", lines starting with ";" and
//   lines before the first section are kept on write but hold no value.
// - Sections and keys are compared without regard to letter case. Of two
//   sections or keys of the same name the first is the one read, written,
//   erased and deleted; ReadSections names every header and ReadSection every
//   key line, as Windows lists them.
// - A value comes back without surrounding blanks (any character up to
//   U+0020), without one pair of enclosing " or ' quotes, and cut to 2,047
//   characters. A missing key gives the caller's default unchanged.
// - Lines end at CR LF, LF or a lone CR; UTF-8 or UTF-16 with byte-order
//   mark, UTF-8 without one, else Windows-1252 (platform/TextCodec.h).
// - Memory: a few times the file's size whatever it holds
//   (platform/IniDocument.h).
//
// Format, as written:
// - A write that would leave the text as it is (the value a key already
//   holds, deleting what is not there) does not touch the file, so a file
//   shared with Windows programs keeps its line ends and encoding, and no
//   file is created by it.
// - Otherwise the whole file is written to a temporary file beside it and
//   renamed over it, so a crash or a full disk never leaves half a file.
// - CR LF after every line. A UTF-16 or UTF-8-with-mark file keeps its
//   encoding; a Windows-1252 file (one a Windows program wrote in its ANSI
//   code page) stays Windows-1252 while every character fits and becomes
//   UTF-8 at the first that does not, so no character is lost; every other
//   file is written as UTF-8.
// - A key written again keeps its place and the spelling of its name; a new
//   key goes after the last non-blank line of its section, a new section at
//   the end of the file right after its last line.
// - A value is one line: each line break (CR LF, CR or LF) in a section name,
//   key or value is written as one blank, so no value can add keys or sections.
// - A key that cannot stand on a line of its own (empty, containing "=",
//   starting with "[" or ";") cannot be written: like a refused file, the
//   write raises EIniFileException.
// - A file without any write permission bit counts as read-only (the process
//   may run as root, who could write it anyway). Writing a read-only file, a
//   file that is there but cannot be read, or into a missing folder raises
//   EIniFileException "In <path> kann nicht geschrieben werden" and leaves the
//   file as it was.
//
// Two running copies of a program share the file: every write holds the lock
// file "<file>.lock" (QLockFile) from reading the file to renaming the new
// one over it, so neither drops a value the other wrote. A lock left by a
// copy that crashed is taken over: at once when its process is gone, after
// kStaleLockTime otherwise (another machine sharing the folder).
//
// Groups: between BeginUpdate and EndUpdate (or inside a TIniFileUpdate) the
// file is read once, at the group's first operation, and reads and writes work
// on that state, so a whole save or load costs one pass over the file; changes
// another process makes meanwhile are not seen. The group's first change is
// checked as its write would be (file readable and not read-only, folder
// writable), so that a refused file is reported where it would be without the
// group. The changes are written once, by the final EndUpdate, which like any
// write re-reads the file under the lock and applies them to it: values
// another copy wrote meanwhile are kept, and the lock is held only for that
// write, never while the caller works between the group's operations.
//
// A save that fails keeps what it could not write: the object writes it with
// its next save (the end of the same group, the next group that writes, the
// next write), before that save's own changes. Reads still see
// the file as it is, and a group that only reads writes nothing. What is
// unwritten when the object is destroyed is lost. Each failure is logged with
// the reason the system gave (category "orn.storage", platform/Logging.h).
#include "platform/DateTime.h"
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

class QSaveFile;

namespace platform {

class IniDocument;

class TIniFile {
public:
    // A save holds the lock for milliseconds; a lock this old was left by a crash.
    static constexpr std::chrono::milliseconds kStaleLockTime{10000};
    // Longer than the stale time, so that one wait takes over a lock left anywhere.
    static constexpr std::chrono::milliseconds kLockWait{12000};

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

    // Every key line of the first section of that name, in file order.
    QStringList ReadSection(const QString& section);
    // Every section header, in file order.
    QStringList ReadSections();
    // "key=value" for every key line of the section, values as ReadString gives them.
    QStringList ReadSectionValues(const QString& section);
    // True when the section holds at least one key.
    bool SectionExists(const QString& section);
    bool ValueExists(const QString& section, const QString& key);
    // Removes the first section of that name with its lines.
    void EraseSection(const QString& section);
    // Removes the first line of that key in the first section of that name.
    void DeleteKey(const QString& section, const QString& key);

    void BeginUpdate();
    // Writes what the group kept back; raises when the file cannot be written.
    void EndUpdate();

private:
    struct Change;
    void modify(Change change);
    std::unique_ptr<IniDocument> load(QString* error) const;
    // Raises when a write could not go through: the file is there but could
    // not be read (readError), is read-only, or cannot be replaced (file opened here).
    void checkWritable(const QString& readError, QSaveFile& file) const;
    // Under the lock: reads the file, applies what is not written yet and
    // writes it when that changed it. Raises and keeps the changes when the
    // file cannot be written.
    void commit();
    [[noreturn]] void raiseWriteError(const QString& reason) const;
    // The group's state, else the file freshly read into loaded.
    IniDocument& view(std::unique_ptr<IniDocument>& loaded);

    QString m_fileName;
    int m_updateDepth = 0;
    // The file as the open group sees it: as read at its first operation, with its changes.
    std::unique_ptr<IniDocument> m_group;
    QString m_groupReadError;
    bool m_groupChecked = false;
    bool m_groupChanged = false;
    // Changes not on disk yet: those a failed save kept, then the open group's.
    std::vector<Change> m_unsaved;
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
