// Showing a large log: LINES lines of WIDTH characters handed in bulk to the
// log pane TLogMemo, against the peer QPlainTextEdit (setPlainText). One mode
// per process, so that the memory figures belong to that mode alone; the
// runner bench/run_logmemo calls every mode and prints the table.
//
// time: from handing the lines over to the end of the first paint (grab()
//       renders the widget, then pending events are run);
// peak: highest resident size minus the resident size before the input was
//       made, so the caller's copy of the log counts as it does in the program;
// input: resident size once the input is made, minus the baseline; peak minus
//       input is what handing over and painting added;
// kept: resident size after the input is released (and the heap trimmed),
//       minus the same baseline: what the pane holds.
//
// Usage: bench_logmemo MODE [LINES] [WIDTH]   (default 1000000 40)
// Prints one line: MODE seconds peak_bytes input_bytes kept_bytes text_bytes
#include "ProcessMemory.h"
#include "platform/gui/LogMemo.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

using platform::TLogMemo;

namespace {

QString lineText(int i, int width)
{
    QString line = QStringLiteral("Zeile %1 ").arg(i, 7, 10, QLatin1Char('0'));
    if (line.size() < width)
        line.append(QString(width - line.size(), u'x'));
    return line.left(width);
}

// The whole log as one text with CR LF after every line, as the runner and
// "Anzeigen" have it.
QString logText(int lines, int width)
{
    QString text;
    text.reserve(qsizetype(lines) * (width + 2));
    for (int i = 0; i < lines; ++i) {
        text.append(lineText(i, width));
        text.append(u"\r\n");
    }
    return text;
}

struct Input {
    QString text;
    QStringList list;
    std::vector<QStringView> views;   // lines of text, as the runner's log refers to its script
};

struct Mode {
    const char* name;
    const char* what;
    std::function<void(Input&, int lines, int width)> make;
    std::function<void(QWidget*, Input&)> hand;
    bool peer = false;
};

const std::vector<Mode>& modes()
{
    static const std::vector<Mode> all = {
        {"memo-text", "TLogMemo::AppendText, one text",
         [](Input& in, int n, int w) { in.text = logText(n, w); },
         [](QWidget* w, Input& in) { static_cast<TLogMemo*>(w)->AppendText(in.text); }},
        {"memo-set", "TLogMemo::SetText (\"Anzeigen\")",
         [](Input& in, int n, int w) { in.text = logText(n, w); },
         [](QWidget* w, Input& in) { static_cast<TLogMemo*>(w)->SetText(in.text); }},
        {"memo-list", "TLogMemo::AppendLines, QStringList",
         [](Input& in, int n, int w) {
             in.list.reserve(n);
             for (int i = 0; i < n; ++i)
                 in.list.append(lineText(i, w));
         },
         [](QWidget* w, Input& in) { static_cast<TLogMemo*>(w)->AppendLines(in.list); }},
        {"memo-views", "TLogMemo::AppendLine per line in Begin/EndUpdate",
         [](Input& in, int n, int w) {
             in.text = logText(n, w);
             in.views.reserve(size_t(n));
             for (int i = 0; i < n; ++i)
                 in.views.push_back(QStringView(in.text).mid(qsizetype(i) * (w + 2), w));
         },
         [](QWidget* w, Input& in) {
             auto* memo = static_cast<TLogMemo*>(w);
             memo->BeginUpdate();
             for (QStringView line : in.views)
                 memo->AppendLine(line);
             memo->EndUpdate();
         }},
        {"memo-single", "TLogMemo::AppendLine per line, unbracketed",
         [](Input& in, int n, int w) {
             in.list.reserve(n);
             for (int i = 0; i < n; ++i)
                 in.list.append(lineText(i, w));
         },
         [](QWidget* w, Input& in) {
             auto* memo = static_cast<TLogMemo*>(w);
             for (const QString& line : std::as_const(in.list))
                 memo->AppendLine(line);
         }},
        {"peer", "QPlainTextEdit::setPlainText, one text",
         [](Input& in, int n, int w) { in.text = logText(n, w); },
         [](QWidget* w, Input& in) { static_cast<QPlainTextEdit*>(w)->setPlainText(in.text); }, true},
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Mode* mode = nullptr;
    for (const Mode& m : modes())
        if (args.size() > 1 && args.at(1) == QLatin1String(m.name))
            mode = &m;
    if (!mode) {
        std::fprintf(stderr, "usage: bench_logmemo MODE [LINES] [WIDTH]\nmodes:\n");
        for (const Mode& m : modes())
            std::fprintf(stderr, "  %-12s %s\n", m.name, m.what);
        return 2;
    }
    const int lines = args.size() > 2 ? args.at(2).toInt() : 1000000;
    const int width = args.size() > 3 ? args.at(3).toInt() : 40;

    std::unique_ptr<QWidget> widget;
    if (mode->peer) {
        auto* edit = new QPlainTextEdit;
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont f(QStringLiteral("Courier New"));
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(13);
        edit->setFont(f);
        widget.reset(edit);
    } else {
        widget = std::make_unique<TLogMemo>();
    }
    widget->resize(800, 600);
    widget->show();
    widget->grab();
    QCoreApplication::processEvents();

    malloc_trim(0);
    const qint64 baseline = statusBytes("VmRSS:");
    resetPeak();
    Input input;
    mode->make(input, lines, width);
    const qint64 inputBytes = statusBytes("VmRSS:") - baseline;

    QElapsedTimer timer;
    timer.start();
    mode->hand(widget.get(), input);
    widget->grab();
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;

    const qint64 peak = statusBytes("VmHWM:") - baseline;
    input = Input();
    malloc_trim(0);
    const qint64 kept = statusBytes("VmRSS:") - baseline;
    const qint64 textBytes = qint64(lines) * width * 2;
    std::printf("%s %.4f %lld %lld %lld %lld\n", mode->name, seconds, static_cast<long long>(peak),
                static_cast<long long>(inputBytes), static_cast<long long>(kept), static_cast<long long>(textBytes));
    return 0;
}
