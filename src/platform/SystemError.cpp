#include "platform/SystemError.h"
#include <QCoreApplication>
#include <QFileDevice>
#include <cerrno>

namespace platform {

namespace {

// The error numbers whose reasons are given in German.
const int kCommon[] = {
    ENOENT, ENOTDIR, EACCES, EPERM, EISDIR, ENOSPC,
#ifdef EDQUOT
    EDQUOT,
#endif
    EROFS, EPIPE,
};

QString germanReason(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Datei oder Ordner nicht gefunden");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner, keine Datei");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("Der Datenträger ist voll");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EPIPE:
        return QStringLiteral("Der Empfänger hat die Ausgabe geschlossen");
    }
    return QString();
}

} // namespace

QString SystemErrorReason(int errorCode)
{
    const QString german = germanReason(errorCode);
    return german.isEmpty() ? qt_error_string(errorCode) : german;
}

QString FileErrorReason(const QFileDevice& file)
{
    // QFile words a failed system call as qt_error_string(errno) does; a
    // folder opened for reading it words itself (translated where Qt's
    // translations are loaded).
    const QString said = file.errorString();
    for (int code : kCommon)
        if (said == qt_error_string(code))
            return germanReason(code);
    static const char folder[] = "file to open is a directory";
    if (said == QLatin1String(folder) || said == QCoreApplication::translate("QIODevice", folder))
        return germanReason(EISDIR);
    return said;
}

} // namespace platform
