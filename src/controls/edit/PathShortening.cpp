#include "controls/edit/PathShortening.h"

namespace PathShortening {

namespace {

// Windows' well-known folders in the order they are tried: a shorter name
// before a longer one that starts the same, so "%ProgramFiles%" wins over
// "%ProgramFiles(x86)%" for a path below "Program Files (x86)".
const char* const environmentNames[] = {
    "ALLUSERSPROFILE", "APPDATA", "CommonProgramFiles", "CommonProgramFiles(x86)",
    "CommonProgramW6432", "LOCALAPPDATA", "ProgramData", "ProgramFiles",
    "ProgramFiles(x86)", "ProgramW6432", "TEMP", "USERPROFILE",
};

// Only A-Z, so that the comparison does not depend on the user's locale.
QString asciiLower(QString s)
{
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return s;
}

// The expansion must stand at the start of the path; where a folder name ends
// is not looked at. The separator added to the path lets an expansion with a
// trailing one ("C:\Temp\") match; both count, so Windows and native paths
// compare alike.
bool startsPath(const QString& expansion, const QString& path)
{
    const QString text = asciiLower(path.trimmed());
    const QString prefix = asciiLower(expansion);
    for (QLatin1Char separator : {QLatin1Char('\\'), QLatin1Char('/')})
        if (QString(text + separator).startsWith(prefix))
            return true;
    return false;
}

} // namespace

QString PathToEnvironmentStrings(const QString& path)
{
    QString result = path;
    for (const char* name : environmentNames) {
        const QString expansion = qEnvironmentVariable(name);
        if (expansion.isEmpty())
            continue;
        if (!startsPath(expansion, result))
            continue;
        const qsizetype at = result.indexOf(expansion, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.replace(at, expansion.size(), QLatin1Char('%') + QLatin1String(name) + QLatin1Char('%'));
    }
    return result;
}

} // namespace PathShortening
