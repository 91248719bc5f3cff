#pragma once
// Failures of the platform travel as C++ exceptions derived from one class
// whose Message() is what the top-level error box shows.
#include <QString>
#include <QByteArray>
#include <exception>

namespace platform {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that cannot be read as a number or a date.
class EConvertError : public Exception { public: using Exception::Exception; };
// A value outside the range its type can hold.
class ERangeError : public Exception { public: using Exception::Exception; };
// A file that cannot be opened, read, created or written.
class EFileError : public Exception { public: using Exception::Exception; };
// A settings file that cannot be written.
class EIniFileException : public Exception { public: using Exception::Exception; };

} // namespace platform
