#pragma once
// The platform's format function for message texts: "%s" and "%d" take the
// next argument in order, "%%" is a percent sign. Single pass, so a "%s"
// inside an argument stays as it is; a specifier without an argument left is
// kept literally, so a short argument list never loses the rest of a message.
#include <QString>
#include <QVariantList>

namespace platform {

QString Format(const QString& format, const QVariantList& arguments);

} // namespace platform
