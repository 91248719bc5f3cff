#include "platform/DesktopShell.h"
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

// The default application the desktop has for a MIME type, empty when none.
QString defaultApplicationFor(const QString& mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// ELF header fields: the file type at 16, the program header table's offset,
// entry size and count at 28/42/44 (32-bit) or 32/54/56 (64-bit).
constexpr quint16 kExecutable = 2;      // ET_EXEC
constexpr quint16 kSharedObject = 3;    // ET_DYN: a position-independent program or a library
constexpr quint32 kInterpreter = 3;     // PT_INTERP: names the loader a program runs under

class ElfReader {
public:
    explicit ElfReader(QFile& file) : m_file(file) {}

    bool readHeader()
    {
        m_header = m_file.read(64);
        if (m_header.size() < 52 || !m_header.startsWith("\x7F" "ELF"))
            return false;
        m_wide = m_header.at(4) == 2;
        m_bigEndian = m_header.at(5) == 2;
        return (m_header.at(4) == 1 || m_wide) && (m_header.at(5) == 1 || m_bigEndian)
               && (!m_wide || m_header.size() == 64);
    }

    quint16 type() const { return quint16(number(m_header, 16, 2)); }

    // A library has no interpreter; a program linked as position-independent has one.
    bool hasInterpreter()
    {
        const quint64 offset = m_wide ? number(m_header, 32, 8) : number(m_header, 28, 4);
        const quint64 entrySize = number(m_header, m_wide ? 54 : 42, 2);
        const quint64 count = number(m_header, m_wide ? 56 : 44, 2);
        if (entrySize < 4 || offset > quint64(m_file.size()))
            return false;
        for (quint64 i = 0; i < count; ++i) {
            if (!m_file.seek(qint64(offset + i * entrySize)))
                return false;
            const QByteArray type = m_file.read(4);
            if (type.size() < 4)
                return false;
            if (number(type, 0, 4) == kInterpreter)
                return true;
        }
        return false;
    }

private:
    quint64 number(const QByteArray& bytes, int at, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i) {
            const quint64 byte = quint8(bytes.at(at + (m_bigEndian ? i : size - 1 - i)));
            value = (value << 8) | byte;
        }
        return value;
    }

    QFile& m_file;
    QByteArray m_header;
    bool m_wide = false;
    bool m_bigEndian = false;
};

} // namespace

bool DesktopShell::IsProgram(const QString& file)
{
    // The target of a link is what would run, so it is what is looked at.
    const QFileInfo target(QFileInfo(file).canonicalFilePath());
    if (target.filePath().isEmpty() || !target.isFile() || !target.isExecutable())
        return false;
    QFile f(target.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    ElfReader elf(f);
    if (!elf.readHeader())
        return false;
    const quint16 type = elf.type();
    return type == kExecutable || (type == kSharedObject && elf.hasInterpreter());
}

int DesktopShell::open(const QString& file, const QString& parameters, const QString& folder)
{
    if (file.isEmpty())
        return 2;
    const QFileInfo info(file);
    if (!info.exists())
        return info.dir().exists() ? 2 : 3;
    if (!info.isReadable())
        return 5;
    const QString workDir = folder.isEmpty() ? info.absolutePath() : folder;

    if (IsProgram(file)) {
        // A program is started itself, with its parameters: the file that was
        // looked at, not a link that might point elsewhere by now.
        return QProcess::startDetached(info.canonicalFilePath(), QProcess::splitCommand(parameters), workDir)
            ? kSuccess : 31;
    }

    const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
    if (defaultApplicationFor(mime).isEmpty())
        return 31;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return 31;
    return QProcess::startDetached(opener, {info.absoluteFilePath()}, workDir) ? kSuccess : 31;
}

} // namespace platform
