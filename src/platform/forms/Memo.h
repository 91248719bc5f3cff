#pragma once
// The platform memo's line list over QPlainTextEdit: the lines of its text,
// where a line break at the very end opens no further line (as a memo that
// was given "a", "b" reads back two lines, not three).
#include <QStringList>

class QPlainTextEdit;

namespace platform {

QStringList MemoLines(const QPlainTextEdit* memo);
// One assignment: appending line by line would lay out the document each time.
void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines);

} // namespace platform
