/*
 * Builds the version text once from fixed parts and the release and build numbers below.
 */
#include "app/__progbuild.h"

namespace __progbuild {

namespace {
constexpr int kRelease = 1;
constexpr int kBuild = 475;
} // namespace

const QString& ProgrammVersion()
{
    static const QString version = QStringLiteral(" 3.1.") + QString::number(kRelease) + QLatin1Char('.')
                                   + QString::number(kBuild);
    return version;
}

} // namespace __progbuild
