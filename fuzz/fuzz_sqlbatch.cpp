// Feeds arbitrary UTF-16 to the script runner's batch splitter and every batch
// to the quote replacement, and checks what must hold for every text: lines
// and batches as the runner cuts them, and a replaced text that differs from
// its batch only where a double quote became a single one, the same whether
// the batch is replaced as UTF-16 or as UTF-8. A second text is
// built from pieces whose replacement is known (literals, comments, "..."
// texts, plain code) and must come out exactly so. A broken rule aborts,
// which libFuzzer records as a crash.
#include "app/ScriptRunner.h"
#include "db/orn9_ado.h"
#include "lib/orn7_str.h"

#include "FuzzRules.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// Small texts of the characters that matter to the splitter and the quotes.
QString takeSqlText(FuzzedDataProvider& in, size_t maxUnits)
{
    static const char16_t alphabet[] = u"GgOo \t\r\n'\"-/*;xé\u0130";
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, maxUnits);
    QString text;
    for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i)
        text += QChar(alphabet[in.ConsumeIntegralInRange<size_t>(0, std::size(alphabet) - 2)]);
    return text;
}

QString without(QString s, const QString& chars)
{
    for (QChar c : chars)
        s.remove(c);
    return s;
}

// The replaced text is the batch with some double quotes turned single.
void checkReplacement(const QString& batch)
{
    const QString sent = orn9_ado::SQLBefehlsText(batch);
    check(sent.size() == batch.size(), "the replacement keeps the length");
    for (qsizetype i = 0; i < batch.size(); ++i)
        check(sent.at(i) == batch.at(i) || (batch.at(i) == u'"' && sent.at(i) == u'\''),
              "only double quotes change, and only to single quotes");
    // A UTF-8 script's batches are replaced as bytes (a lone surrogate
    // becomes the same replacement character on both sides).
    check(orn9_ado::SQLBefehlsText(batch.toUtf8()) == sent.toUtf8(), "UTF-8 is replaced as UTF-16 is");
}

// Lines, separators and batches as the runner cuts them.
void checkSplitter(const QString& text)
{
    app::ScriptText script;
    script.SetText(text);
    QString broken = text;
    broken.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = broken.split(QLatin1Char('\n'));
    if (!text.isEmpty() && (text.endsWith(u'\n') || text.endsWith(u'\r')))
        lines.removeLast();
    if (text.isEmpty())
        lines.clear();
    check(script.LineCount() == lines.size(), "one line per line break");
    qsizetype batchStart = 0;
    for (qsizetype i = 0; i < script.LineCount(); ++i) {
        check(script.Line(i) == lines.at(i), "lines as split at CR LF, CR and LF");
        const bool separator = app::IsSeparatorLine(script.Line(i));
        check(separator == orn7_str::SameTrimmedText(lines.at(i), QStringLiteral("GO")),
              "a separator is GO, trimmed and upper-cased");
        if (!separator)
            continue;
        const QString batch = app::BatchText(script, batchStart, i);
        QString expected = lines.mid(batchStart, i - batchStart).join(QStringLiteral("\r\n"));
        expected.replace(QLatin1Char('\t'), QStringLiteral("  "));
        check(batch == expected, "a batch is its lines joined with CR LF, tabs as two spaces");
        checkReplacement(batch);
        batchStart = i + 1;
    }
}

// A text built from pieces whose replacement is known, each followed by a
// blank: plain code, a single-quoted literal of any data, a "..." text, a
// "--" comment and a /* */ comment.
void checkPieces(FuzzedDataProvider& in)
{
    QString text;
    QString expected;
    while (in.remaining_bytes() > 0) {
        const int kind = in.ConsumeIntegralInRange<int>(0, 4);
        const QString data = in.ConsumeBool() ? takeSqlText(in, 12) : takeText(in, 12);
        QString piece;
        QString sent;
        switch (kind) {
        case 0:
            piece = sent = without(data, QStringLiteral("'\"-/"));
            break;
        case 1:
            piece = sent = QLatin1Char('\'') + QString(data).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            break;
        case 2: {
            const QString inner = without(data, QStringLiteral("'\""));
            piece = QLatin1Char('"') + inner + QLatin1Char('"');
            sent = QLatin1Char('\'') + inner + QLatin1Char('\'');
            break;
        }
        case 3:
            piece = sent = QStringLiteral("--") + without(data, QStringLiteral("\r\n")) + QLatin1Char('\n');
            break;
        default:
            // Without "/" as well: a "/*" inside would open a nested comment.
            piece = sent = QStringLiteral("/*") + without(data, QStringLiteral("*/")) + QStringLiteral("*/");
            break;
        }
        text += piece + QLatin1Char(' ');
        expected += sent + QLatin1Char(' ');
    }
    check(orn9_ado::SQLBefehlsText(text) == expected, "literals and comments keep their quotes, \"...\" becomes '...'");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString script = in.ConsumeBool() ? takeSqlText(in, 256) : takeText(in, 256);
    checkSplitter(script);
    checkReplacement(script);
    checkPieces(in);
    return 0;
}
