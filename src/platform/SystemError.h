#pragma once
// Why a file operation failed, for the end of a German message ("Die Datei
// ... kann nicht geöffnet werden: Zugriff verweigert"). The common reasons of
// the file system are given in German: not found, access denied, is a folder,
// disk full, read-only medium, closed pipe. Every other reason stays as the
// system words it. Only the file system's reasons are meant: what a database
// server says is passed on as the server sends it.
#include <QString>

class QFileDevice;

namespace platform {

// The reason for a system error number (errno).
QString SystemErrorReason(int errorCode);
// The reason of a file's last failure: its errorString(), in German where it
// is one of the common reasons.
QString FileErrorReason(const QFileDevice& file);

} // namespace platform
