#include "app/__progbuild.h"

namespace __progbuild {

QString VersionText()
{
    return QStringLiteral("3.1.1.475");
}

} // namespace __progbuild
