/*
 * Gives TIniFile its profile-style reads and writes on top of IniDocument. Each write becomes a
 * Change; outside an update group it is committed at once, and commit takes a lock file, loads the
 * file from disk again, replays every pending Change onto it and saves through QSaveFile only when
 * the text changed. Between BeginUpdate and the matching EndUpdate, reads and changes use one
 * document loaded at the group's first use, and the pending changes are committed when the
 * outermost group ends; TIniFileUpdate pairs the two calls for a scope. Typed reads parse the
 * string value and return the caller's default when it is missing or does not parse.
 */
#include "platform/IniFile.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/IniDocument.h"
#include "platform/Logging.h"
#include "platform/TextFile.h"
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <exception>

namespace platform {

namespace {

QString lockFailure(const QLockFile& lock)
{
    // Names the holder's pid, program and host when the lock file can be read.
    switch (lock.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, program;
        if (lock.getLockInfo(&pid, &host, &program))
            return QStringLiteral("locked by process %1 (%2) on %3").arg(pid).arg(program, host);
        return QStringLiteral("locked by another process");
    }
    case QLockFile::PermissionError:
        return QStringLiteral("lock file %1 cannot be created").arg(lock.fileName());
    default:
        return QStringLiteral("lock file %1: unknown error").arg(lock.fileName());
    }
}

} // namespace

// One queued edit, kept so it can be replayed onto a freshly loaded document at commit; applyTo
// answers whether the text changed.
struct TIniFile::Change {
    enum Kind { Write, Erase, Delete } kind;
    QString section, key, value;

    bool applyTo(IniDocument& document) const
    {
        switch (kind) {
        case Write: return document.Write(section, key, value);
        case Erase: return document.EraseSection(section);
        case Delete: return document.DeleteKey(section, key);
        }
        return false;
    }
};

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

TIniFile::~TIniFile()
{
    // A group left open still writes what it kept back; there is no caller left to tell.
    if (m_updateDepth > 0) {
        // A depth of 1 lets one EndUpdate close every nested level and commit.
        m_updateDepth = 1;
        try { EndUpdate(); } catch (const Exception&) {}
    }
    // Changes stay queued when a commit threw, so they are still here if no later commit
    // succeeded.
    if (!m_unsaved.empty())
        qCWarning(lcStorage).noquote() << m_fileName << "- changes never written:" << m_unsaved.size();
}

std::unique_ptr<IniDocument> TIniFile::load(QString* error) const
{
    // A missing file is an empty document, written as UTF-8.
    if (!QFileInfo::exists(m_fileName))
        return std::make_unique<IniDocument>();
    try {
        TextEncoding encoding;
        QString text = ReadTextFile(m_fileName, &encoding);
        // An empty file has no text whose encoding needs keeping, so it is written back as UTF-8.
        if (text.isEmpty()) encoding = TextEncoding::Utf8;
        return std::make_unique<IniDocument>(std::move(text), encoding);
    } catch (const EFileError& e) {
        // Gone since the look: as missing. Still there: writing it would
        // replace what it holds by the few values written now.
        if (QFileInfo::exists(m_fileName) && error)
            *error = e.Message();
        return std::make_unique<IniDocument>();
    }
}

void TIniFile::raiseWriteError(const QString& reason) const
{
    // The reason goes to the log only; the exception carries the message naming the file. This
    // never returns.
    const QString message = QStringLiteral("In %1 kann nicht geschrieben werden").arg(QFileInfo(m_fileName).absoluteFilePath());
    qCWarning(lcStorage).noquote() << message + QStringLiteral(": ") + reason;
    throw EIniFileException(message);
}

void TIniFile::checkWritable(const QString& readError, QSaveFile& file) const
{
    // A read error comes first: an existing file that could not be read is never replaced.
    if (!readError.isEmpty())
        raiseWriteError(readError);
    constexpr QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const QFileInfo info(m_fileName);
    // Like the Windows read-only attribute: root could write such a file, the user asked it not to be.
    if (info.exists() && !(info.permissions() & writable))
        raiseWriteError(QStringLiteral("the file is read-only"));
    // Opening the QSaveFile tests that the folder takes a new file; the real file is only replaced
    // on commit.
    if (!file.open(QIODevice::WriteOnly))
        raiseWriteError(file.errorString());
}

void TIniFile::commit()
{
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockTime);
    // Short waits rather than QLockFile's own, which start at a tenth of a
    // second: a save holds the lock for milliseconds.
    const QDeadlineTimer deadline(kLockWait);
    // Waits 1, 2, 4, ... ms, capped at 50. Only a lock held by another keeps the loop waiting; any
    // other error leaves it without the lock, reported below only when there is something to
    // write.
    for (int wait = 1; !lock.tryLock(0) && lock.error() == QLockFile::LockFailedError; wait = std::min(wait * 2, 50)) {
        if (deadline.hasExpired())
            raiseWriteError(lockFailure(lock));
        QThread::msleep(wait);
    }
    QString readError;
    // Loaded under the lock, so the changes go onto what the file holds now, not onto an older
    // copy.
    const std::unique_ptr<IniDocument> document = load(&readError);
    bool changed = false;
    for (const Change& change : m_unsaved)
        changed = change.applyTo(*document) || changed;
    if (changed) {
        QSaveFile file(m_fileName);
        checkWritable(readError, file);
        // Without a lock file nothing can be written in the folder either;
        // the check above has given the system's reason for that.
        if (!lock.isLocked())
            raiseWriteError(lockFailure(lock));
        const QByteArray bytes = document->Serialize();
        // A short write or failed commit leaves the original file as it was.
        if (file.write(bytes) != bytes.size() || !file.commit())
            raiseWriteError(file.errorString());
    }
    qCDebug(lcStorage).noquote() << m_fileName << (changed ? "written:" : "unchanged:") << m_unsaved.size() << "changes";
    // Reached only when nothing threw, so failed changes stay queued for the next commit.
    m_unsaved.clear();
}

void TIniFile::modify(Change change)
{
    // The group document is loaded at its first use; its read error is kept for the check below
    // and the group's reads.
    if (m_updateDepth > 0 && !m_group)
        m_group = load(&m_groupReadError);
    m_unsaved.push_back(std::move(change));
    if (m_updateDepth == 0) {
        commit();
        return;
    }
    // Kept also when it changes nothing here: the file may hold another value by now.
    m_groupChanged = true;
    // Applied to the group copy so later reads in the group see it.
    if (!m_unsaved.back().applyTo(*m_group) || m_groupChecked)
        return;
    // The group's first change is checked as its write would be, so that a
    // refused file is reported where it would be without the group.
    QSaveFile probe(m_fileName);
    checkWritable(m_groupReadError, probe);
    m_groupChecked = true;
}

IniDocument& TIniFile::view(std::unique_ptr<IniDocument>& loaded)
{
    // Outside a group each read loads the file anew into the caller's loaded, which keeps the
    // returned document alive.
    if (m_updateDepth == 0) {
        loaded = load(nullptr);
        return *loaded;
    }
    if (!m_group)
        m_group = load(&m_groupReadError);
    return *m_group;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    std::unique_ptr<IniDocument> loaded;
    // A key that is present with an empty value returns empty, not the default.
    return view(loaded).Value(section, key).value_or(defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Checked before queuing, so a refused key leaves nothing pending; section names are not
    // checked.
    if (!IniDocument::IsStorableKey(key))
        raiseWriteError(QStringLiteral("the key \"%1\" cannot stand on a line of its own").arg(key));
    modify(Change{Change::Write, section, key, value});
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
    // Any integer but 0 is true, so "2" reads true; a value that is no integer gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TDateTime TIniFile::ReadDate(const QString& section, const QString& key, TDateTime defaultValue)
{
    TDateTime result;
    // Read with the short date format in force now; a value that does not parse gives the default.
    return TryStrToDate(ReadString(section, key, QString()), result) ? result : defaultValue;
}

void TIniFile::WriteDate(const QString& section, const QString& key, TDateTime value)
{
    WriteString(section, key, DateToStr(value));
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue)
{
    double result;
    // Expects the decimal separator in force now.
    return TryStrToFloat(ReadString(section, key, QString()), result) ? result : defaultValue;
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

QStringList TIniFile::ReadSection(const QString& section)
{
    std::unique_ptr<IniDocument> loaded;
    return view(loaded).Keys(section);
}

QStringList TIniFile::ReadSections()
{
    std::unique_ptr<IniDocument> loaded;
    return view(loaded).SectionNames();
}

QStringList TIniFile::ReadSectionValues(const QString& section)
{
    std::unique_ptr<IniDocument> loaded;
    IniDocument& document = view(loaded);
    QStringList result;
    for (const QString& key : document.Keys(section))
        result.append(key + QLatin1Char('=') + document.Value(section, key).value_or(QString()));
    return result;
}

bool TIniFile::SectionExists(const QString& section)
{
    // A section with no key line, only comments or blanks, counts as missing.
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString& section, const QString& key)
{
    std::unique_ptr<IniDocument> loaded;
    return view(loaded).HasKey(section, key);
}

void TIniFile::EraseSection(const QString& section)
{
    modify(Change{Change::Erase, section, {}, {}});
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    modify(Change{Change::Delete, section, key, {}});
}

void TIniFile::BeginUpdate()
{
    // Groups nest; only the outermost EndUpdate commits.
    ++m_updateDepth;
}

void TIniFile::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // The group copy is dropped, so commit loads the file again and replays the changes onto its
    // present text.
    m_group.reset();
    m_groupReadError.clear();
    m_groupChecked = false;
    // A group that only read writes nothing, also not what an earlier failed save kept.
    if (std::exchange(m_groupChanged, false))
        commit();
}

TIniFileUpdate::TIniFileUpdate(TIniFile& file) : m_file(file), m_exceptionsAtStart(std::uncaught_exceptions())
{
    m_file.BeginUpdate();
}

TIniFileUpdate::~TIniFileUpdate() noexcept(false)
{
    // More uncaught exceptions than at construction means this runs during unwinding, where a
    // throw would end the program, so a failing EndUpdate is dropped; otherwise its exception
    // reaches the caller, hence noexcept(false).
    if (std::uncaught_exceptions() > m_exceptionsAtStart) {
        try { m_file.EndUpdate(); } catch (const Exception&) {}
        return;
    }
    m_file.EndUpdate();
}

} // namespace platform
