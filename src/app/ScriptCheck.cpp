#include "app/ScriptCheck.h"
#include <QFileInfo>

namespace app {

namespace {

// Where the reading of a batch stands at a line's start.
struct Scan {
    enum Inside { Code, BlockComment, Literal } inside = Code;
    int depth = 0;               // nested block comments
    char16_t quote = 0;          // the literal's quote
    qsizetype openedAt = 0;      // the line (from 1) where the comment or literal began
};

// Follows comments and literals through one line; a line comment ends with it.
void scanLine(QStringView line, qsizetype lineNumber, Scan& s)
{
    const char16_t* p = line.utf16();
    const char16_t* const end = p + line.size();
    while (p < end) {
        const char16_t c = *p;
        const char16_t next = p + 1 < end ? p[1] : 0;
        switch (s.inside) {
        case Scan::Code:
            if (c == u'\'' || c == u'"') {
                s.inside = Scan::Literal;
                s.quote = c;
                s.openedAt = lineNumber;
            } else if (c == u'-' && next == u'-') {
                return;
            } else if (c == u'/' && next == u'*') {
                s.inside = Scan::BlockComment;
                s.depth = 1;
                s.openedAt = lineNumber;
                ++p;
            }
            break;
        case Scan::BlockComment:
            if (c == u'*' && next == u'/') {
                if (--s.depth == 0)
                    s.inside = Scan::Code;
                ++p;
            } else if (c == u'/' && next == u'*') {
                ++s.depth;
                ++p;
            }
            break;
        case Scan::Literal:
            if (c == s.quote) {
                if (next == s.quote)
                    ++p;
                else
                    s.inside = Scan::Code;
            }
            break;
        }
        ++p;
    }
}

// Why a line that is no separator looks like one; empty when it does not:
// GO at the start after any white space, then the end, white space, ";" or
// a digit.
QString lookalikeReason(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    if (line.size() - i < 2 || (line[i] != u'G' && line[i] != u'g') || (line[i + 1] != u'O' && line[i + 1] != u'o'))
        return QString();
    const QStringView rest = line.sliced(i + 2);
    if (!rest.isEmpty() && !rest.front().isSpace() && rest.front() != u';' && !rest.front().isDigit())
        return QString();
    if (IsSeparatorLine(line))
        return QString();
    if (line.contains(u'\t'))
        return QStringLiteral("ein Tabulator in der Zeile");
    for (QChar c : line) {
        if (c == QChar(0x00A0))
            return QStringLiteral("ein geschütztes Leerzeichen in der Zeile");
        if (c.isSpace() && c != u' ')
            return QStringLiteral("das Leerzeichen U+%1 in der Zeile").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    const QStringView after = rest.trimmed();
    if (after.startsWith(u';'))
        return QStringLiteral("ein Semikolon nach GO");
    if (!after.isEmpty() && after.front().isDigit())
        return QStringLiteral("eine Zahl nach GO");
    return QStringLiteral("Text nach GO");
}

QString lineRange(qsizetype first, qsizetype last)
{
    return first == last ? QStringLiteral("Zeile %1").arg(first) : QStringLiteral("Zeilen %1–%2").arg(first).arg(last);
}

} // namespace

qsizetype CheckScript(const QString& fileName, const std::function<void(const QString&)>& out)
{
    ScriptText script;
    script.Load(fileName);
    qsizetype warnings = 0;
    const auto warn = [&](const QString& text) {
        ++warnings;
        out(QStringLiteral("Warnung: ") + text);
    };
    if (script.Encoding() == platform::TextEncoding::Windows1252)
        warn(QStringLiteral("Die Datei ist kein gültiges UTF-8 und wird als Windows-1252 gelesen."));

    const qsizetype count = script.LineCount();
    qsizetype batchStart = 0;
    qsizetype batches = 0;
    Scan scan;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView line = script.Line(i);
        if (const qsizetype nul = line.indexOf(QChar(0)); nul >= 0)
            warn(QStringLiteral("Zeile %1, Spalte %2: ein NUL-Zeichen (Code 0); sein Stapel schlägt fehl.")
                     .arg(i + 1).arg(nul + 1));
        if (!IsSeparatorLine(line)) {
            if (const QString reason = lookalikeReason(line); !reason.isEmpty())
                warn(QStringLiteral("Zeile %1: „%2“ trennt keine Stapel (%3); die Zeile gehört zum Stapel.")
                         .arg(i + 1).arg(line.trimmed(), reason));
            scanLine(line, i + 1, scan);
            continue;
        }
        ++batches;
        out(batchStart < i ? QStringLiteral("Stapel %1: %2, GO in Zeile %3").arg(batches).arg(lineRange(batchStart + 1, i)).arg(i + 1)
                           : QStringLiteral("Stapel %1: GO in Zeile %2").arg(batches).arg(i + 1));
        if (scan.inside == Scan::BlockComment)
            warn(QStringLiteral("Zeile %1: GO in einem Blockkommentar, der in Zeile %2 beginnt; der Stapel wird hier "
                                "trotzdem getrennt.").arg(i + 1).arg(scan.openedAt));
        else if (scan.inside == Scan::Literal)
            warn(QStringLiteral("Zeile %1: GO in einer Zeichenkette, die in Zeile %2 beginnt; der Stapel wird hier "
                                "trotzdem getrennt.").arg(i + 1).arg(scan.openedAt));
        if (!HoldsText(script, batchStart, i))
            warn(QStringLiteral("Stapel %1 ist leer.").arg(batches));
        scan = Scan();
        batchStart = i + 1;
    }
    if (HoldsText(script, batchStart, count))
        warn(QStringLiteral("%1 nach dem letzten GO: wird nicht ausgeführt.").arg(lineRange(batchStart + 1, count)));
    const QString summary = warnings == 0 ? QStringLiteral("keine Auffälligkeiten.")
                            : warnings == 1 ? QStringLiteral("1 Warnung.")
                                            : QStringLiteral("%1 Warnungen.").arg(warnings);
    out(QStringLiteral("%1: %2 Stapel, %3 Zeilen; ").arg(QFileInfo(fileName).fileName()).arg(batches).arg(count) + summary);
    return warnings;
}

} // namespace app
