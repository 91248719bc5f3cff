/*
 * Reads a script piece by piece and reports its batches and likely mistakes without connecting to
 * anything. Each line passes once through checkLine, which either feeds the line to an SqlReading
 * that follows comments and literals, or, at a separator, prints the batch's line range, warns
 * about an open comment or literal and about an empty batch, and then starts a fresh reading. warn
 * counts each warning and adds its prefix; that count is the result and sets the closing summary
 * line.
 */
#include "app/ScriptCheck.h"
#include "db/SqlReading.h"
#include "platform/TextFile.h"
#include "platform/TextLines.h"
#include <QFileInfo>

namespace app {

namespace {

// Why a line that is no separator looks like one; empty when it does not:
// GO at the start after any white space, then the end, white space, ";" or
// a digit.
QString lookalikeReason(QStringView line)
{
    // Leading white space is any Unicode space, not only blanks, so a tab or a no-break space
    // before GO still reaches the reasons below.
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    if (line.size() - i < 2 || (line[i] != u'G' && line[i] != u'g') || (line[i + 1] != u'O' && line[i + 1] != u'o'))
        return QString();
    const QStringView rest = line.sliced(i + 2);
    // Words that merely begin with GO end here: "GOTO" stops at 'T', while "GO;" and "GO 5" go on.
    if (!rest.isEmpty() && !rest.front().isSpace() && rest.front() != u';' && !rest.front().isDigit())
        return QString();
    // A true separator has only blanks around GO, so "  go " gives no reason.
    if (IsSeparatorLine(line))
        return QString();
    if (line.contains(u'\t'))
        return QStringLiteral("ein Tabulator in der Zeile");
    // Tabs were caught above; this names the first other non-blank space in the line, with its own
    // wording for the no-break space.
    for (QChar c : line) {
        if (c == QChar(0x00A0))
            return QStringLiteral("ein geschütztes Leerzeichen in der Zeile");
        if (c.isSpace() && c != u' ')
            return QStringLiteral("das Leerzeichen U+%1 in der Zeile").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    // "GO 5" trims to "5" and is named a number; "GO x" passes the test above through its space
    // and ends as text after GO.
    const QStringView after = rest.trimmed();
    if (after.startsWith(u';'))
        return QStringLiteral("ein Semikolon nach GO");
    if (!after.isEmpty() && after.front().isDigit())
        return QStringLiteral("eine Zahl nach GO");
    return QStringLiteral("Text nach GO");
}

QString lineRange(qsizetype first, qsizetype last)
{
    // Both numbers are 1-based and inclusive; equal numbers give the singular form.
    return first == last ? QStringLiteral("Zeile %1").arg(first) : QStringLiteral("Zeilen %1–%2").arg(first).arg(last);
}

} // namespace

qsizetype CheckScript(const QString& fileName, const std::function<void(const QString&)>& out)
{
    qsizetype warnings = 0;
    const auto warn = [&](const QString& text) {
        ++warnings;
        out(QStringLiteral("Warnung: ") + text);
    };
    qsizetype count = 0;              // lines so far
    qsizetype batchStart = 0;
    qsizetype batches = 0;
    bool batchHoldsText = false;
    orn9_ado::SqlReading reading;   // the batch's comments and literals, as the quote replacement reads them
    qsizetype openedAt = 0;          // the line (from 1) where the one being read began
    const auto checkLine = [&](QStringView line) {
        // i counts from 0 and messages add 1; after the last line, count is the total number of
        // lines.
        const qsizetype i = count++;
        if (const qsizetype nul = line.indexOf(QChar(0)); nul >= 0)
            warn(QStringLiteral("Zeile %1, Spalte %2: ein NUL-Zeichen (Code 0); sein Stapel schlägt fehl.")
                     .arg(i + 1).arg(nul + 1));
        if (!IsSeparatorLine(line)) {
            if (const QString reason = lookalikeReason(line); !reason.isEmpty())
                warn(QStringLiteral("Zeile %1: „%2“ trennt keine Stapel (%3); die Zeile gehört zum Stapel.")
                         .arg(i + 1).arg(line.trimmed(), reason));
            batchHoldsText = batchHoldsText || HoldsText(line);
            // opened is cleared before each line, so openedAt moves only when reading this line
            // leaves it set and the line ends outside code; an earlier opening keeps its line.
            reading.opened = nullptr;
            reading.Read(line.utf16(), line.utf16() + line.size());
            reading.LineEnd();
            if (reading.inside != orn9_ado::SqlReading::Code && reading.opened)
                openedAt = i + 1;
            return;
        }
        ++batches;
        out(batchStart < i ? QStringLiteral("Stapel %1: %2, GO in Zeile %3").arg(batches).arg(lineRange(batchStart + 1, i)).arg(i + 1)
                           : QStringLiteral("Stapel %1: GO in Zeile %2").arg(batches).arg(i + 1));
        if (reading.inside == orn9_ado::SqlReading::BlockComment)
            warn(QStringLiteral("Zeile %1: GO in einem Blockkommentar, der in Zeile %2 beginnt; der Stapel wird hier "
                                "trotzdem getrennt.").arg(i + 1).arg(openedAt));
        else if (reading.inside != orn9_ado::SqlReading::Code)
            warn(QStringLiteral("Zeile %1: GO in einer Zeichenkette, die in Zeile %2 beginnt; der Stapel wird hier "
                                "trotzdem getrennt.").arg(i + 1).arg(openedAt));
        // Lines of only spaces and tabs do not count as text, so such a batch is reported empty.
        if (!batchHoldsText)
            warn(QStringLiteral("Stapel %1 ist leer.").arg(batches));
        // A new reading, so each batch starts in code, as the server reads each batch alone.
        reading = orn9_ado::SqlReading();
        batchHoldsText = false;
        batchStart = i + 1;
    };

    // Read in pieces: the check holds one piece and the line being read,
    // never the whole script.
    platform::PieceLines lines;
    platform::ReadTextPieces(
        fileName, platform::InvalidText::Refuse,
        [&](platform::TextEncoding encoding) {
            if (encoding == platform::TextEncoding::Windows1252)
                warn(QStringLiteral("Die Datei ist kein gültiges UTF-8 und wird als Windows-1252 gelesen."));
        },
        [&](QStringView piece) { lines.Feed(piece, checkLine); });
    lines.Finish(checkLine);

    if (batchHoldsText)
        warn(QStringLiteral("%1 nach dem letzten GO: wird nicht ausgeführt.").arg(lineRange(batchStart + 1, count)));
    const QString summary = warnings == 0 ? QStringLiteral("keine Auffälligkeiten.")
                            : warnings == 1 ? QStringLiteral("1 Warnung.")
                                            : QStringLiteral("%1 Warnungen.").arg(warnings);
    out(QStringLiteral("%1: %2 Stapel, %3 Zeilen; ").arg(QFileInfo(fileName).fileName()).arg(batches).arg(count) + summary);
    return warnings;
}

} // namespace app
