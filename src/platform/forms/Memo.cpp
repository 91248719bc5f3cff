#include "platform/forms/Memo.h"
#include <QPlainTextEdit>

namespace platform {

QStringList MemoLines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines)
{
    QString text = lines.join(QLatin1Char('\n'));
    // MemoLines takes a break at the very end for no further line, so an
    // empty last line needs a break of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        text += QLatin1Char('\n');
    memo->setPlainText(text);
}

} // namespace platform
