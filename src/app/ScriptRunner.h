#pragma once
// Running an SQL script: read whole, every line echoed to the log, lines
// collected into a batch up to a line reading GO, each batch executed through
// orn9_ado. Shared by the main window and the headless mode, each of which is
// a ScriptHost: it names the two files, owns connection and command, takes the
// log and switches its actions.
//
// The lines of a batch are joined with CR LF, so that a "--" comment ends at
// its line and a statement may span lines. Text after the last GO line is
// never executed; when it holds more than blanks (spaces, tabs, empty lines)
// the log says so before the completion line.
//
// Beyond that, each only adding lines to the log: a failed batch names its
// lines in the file, the server's error position as a file line and column,
// an open transaction and the line to resume from; a run may start at the
// batch that holds a given line (SetFromLine); a cancel on the connection
// (TADOConnection::Cancel, from any thread) stops the run before its next
// batch or inside the running one; the server's messages and the rows each
// batch changed may be logged (SetMessages); a host may follow the progress.
//
// A script of some hundred megabytes must run at disk speed in little more
// memory than its file, so the runner keeps the file's bytes and a table of
// line positions, decodes a batch when it runs it, and its log refers to the
// lines instead of copying them. The host gets the log in bulk: in large
// chunks while a long script runs, the rest at its end, or earlier when it
// asks (FlushLog), for example before it shows an error box.
#include "platform/TextCodec.h"
#include "platform/ado/ADO.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <exception>
#include <utility>
#include <vector>

namespace app {

// A script read whole as the file's bytes, with where each line starts;
// lines are decoded as they are asked for, so that a script costs little more
// memory than its file (never a decoded copy of all of it). A line ends
// before the next one's start, less its line break; a script line never holds
// a CR or LF of its own, so the break is what ends the piece.
class ScriptText {
public:
    // Lines end at CR LF, a lone CR or a lone LF; a break at the very end of
    // the file makes no extra empty line. Throws platform::EFileError, also
    // for a file that breaks the encoding its byte-order mark names (a script
    // runs as written or not at all); every byte is checked before Load returns.
    void Load(const QString& fileName);
    // The same for a text at hand.
    void SetText(const QString& text);
    void Clear();
    qsizetype LineCount() const { return m_starts.empty() ? 0 : qsizetype(m_starts.size()) - 1; }
    // Line i, decoded: valid until the next call of Line (or a change of the
    // script), so take a copy to keep it.
    QStringView Line(qsizetype i) const;
    // Line i as the file's bytes, for a script read as UTF-8 only (whose
    // every byte was checked when it was read): what Line(i) would give,
    // without decoding it.
    QByteArrayView Utf8Line(qsizetype i) const
    {
        const auto [start, end] = Bytes(i);
        return QByteArrayView(m_bytes.constData() + start, end - start);
    }
    // The same as IsSeparatorLine(Line(i)), and as HoldsText over one line,
    // mostly decided on the bytes without decoding the line.
    bool IsSeparator(qsizetype i) const;
    bool IsBlank(qsizetype i) const;
    // The decoded length of lines [first, end) with a break after each but
    // the last, at most: room enough for the batch they make.
    qsizetype TextSize(qsizetype first, qsizetype end) const;
    // How the file's bytes were read.
    platform::TextEncoding Encoding() const { return m_encoding; }

private:
    // Line i's bytes without the break (UTF-16: code units, two bytes each).
    // Asked for every line of a run, so kept where the compiler inlines it.
    std::pair<qsizetype, qsizetype> Bytes(qsizetype i) const
    {
        const qsizetype start = m_starts[size_t(i)];
        qsizetype end = m_starts[size_t(i) + 1];
        const auto dropBreak = [&](const auto* units) {
            constexpr qsizetype width = sizeof(*units);
            if (end > start && units[end / width - 1] == '\n')
                end -= width;
            if (end > start && units[end / width - 1] == '\r')
                end -= width;
        };
        if (Wide())
            dropBreak(reinterpret_cast<const char16_t*>(m_bytes.constData()));
        else
            dropBreak(m_bytes.constData());
        return {start, end};
    }
    void FindLines();
    bool Wide() const
    {
        return m_encoding == platform::TextEncoding::Utf16LE || m_encoding == platform::TextEncoding::Utf16BE;
    }

    QByteArray m_bytes;   // UTF-8 or Windows-1252 as in the file; UTF-16 in the machine's order
    platform::TextEncoding m_encoding = platform::TextEncoding::Utf8;
    std::vector<qsizetype> m_starts;   // byte offsets, one more than there are lines: the end
    mutable QString m_line;            // the line Line decoded last
};

// A separator line is "GO" after trimming spaces (code 32 only) and
// upper-casing by the user's locale.
bool IsSeparatorLine(QStringView line);
// Whether a line holds anything but blanks; a tab counts as blank, since it
// would reach the server as two spaces.
bool HoldsText(QStringView line);
// The same for lines [first, end).
bool HoldsText(const ScriptText& script, qsizetype first, qsizetype end);
// The batch of the lines [first, end): joined with CR LF, so that a line
// comment ends at its line and a statement may span lines; a tab reaches the
// server as two spaces.
QString BatchText(const ScriptText& script, qsizetype first, qsizetype end);
// The same in UTF-8, for the client library; from a UTF-8 script made of the
// file's bytes without decoding them.
QByteArray Utf8BatchText(const ScriptText& script, qsizetype first, qsizetype end);

// A line the runner writes again and again (the dashes after each GO line,
// "1 Zeile betroffen."): logged as a reference to a constant that holds it
// as text and as UTF-8, instead of as a text of its own.
struct FixedLine {
    QStringView text;
    QByteArrayView utf8;
};

// Log lines in file order: runs of script lines (referring to the runner's
// text) and lines the runner writes itself.
class ScriptLog {
public:
    ScriptLog() = default;
    explicit ScriptLog(const ScriptText* script) : m_script(script) {}

    void AddScriptLines(qsizetype first, qsizetype count);
    void AddLine(const QString& line);
    // line must outlive the log (a constant).
    void AddFixedLine(const FixedLine& line);
    bool IsEmpty() const { return m_segments.empty(); }
    qsizetype SegmentCount() const { return qsizetype(m_segments.size()); }
    void Clear();

    // Calls f(QStringView) for every line in order.
    template <class F>
    void ForEachLine(F&& f) const
    {
        ForEachLine(f, textLine(f), [&f](const FixedLine& line) { f(line.text); });
    }
    // The same for a reader that writes UTF-8: the lines of a UTF-8 script
    // and the fixed lines go to utf8(QByteArrayView) as they are held.
    template <class F, class G>
    void ForEachUtf8Line(F&& f, G&& utf8) const
    {
        const auto fixed = [&utf8](const FixedLine& line) { utf8(line.utf8); };
        if (m_script && m_script->Encoding() == platform::TextEncoding::Utf8)
            ForEachLine(f, [&utf8, this](qsizetype i) { utf8(m_script->Utf8Line(i)); }, fixed);
        else
            ForEachLine(f, textLine(f), fixed);
    }
    QStringList Lines() const;

private:
    template <class F>
    auto textLine(F& f) const
    {
        return [&f, this](qsizetype i) { f(m_script->Line(i)); };
    }
    template <class F, class S, class X>
    void ForEachLine(F&& f, S&& scriptLine, X&& fixedLine) const
    {
        for (const Segment& s : m_segments) {
            switch (s.kind) {
            case Segment::Generated:
                f(QStringView(m_generated.at(s.first)));
                break;
            case Segment::Fixed:
                fixedLine(*s.fixed);
                break;
            case Segment::Script:
                for (qsizetype i = s.first; i < s.first + s.count; ++i)
                    scriptLine(i);
                break;
            }
        }
    }

    struct Segment {
        enum Kind : unsigned char { Script, Generated, Fixed };
        qsizetype first;   // Script: the first line; Generated: the index in m_generated
        qsizetype count;
        Kind kind;
        const FixedLine* fixed = nullptr;
    };
    const ScriptText* m_script = nullptr;
    std::vector<Segment> m_segments;
    QStringList m_generated;
};

// Where a run stands, for a status line.
struct RunProgress {
    enum State { Running, Done, Failed, Cancelled };
    State state = Running;
    qsizetype batch = 0;     // the batch reached, counted by GO lines from the file's start
    qsizetype batches = 0;   // GO lines in the file
    qsizetype line = 0;      // the line reached (from 1)
    qsizetype lines = 0;
    qint64 elapsedMs = 0;
    // "Stapel 3 von 12, Zeile 120 von 480, 0:05"; at the end "Fertig: ...",
    // "Fehler in Stapel ...", "Abgebrochen in Stapel ...".
    QString Text() const;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // The texts of the two file edits, as they stand.
    virtual QString UDLFileName() = 0;
    virtual QString SQLFileName() = 0;
    virtual platform::TADOConnection* Connection() = 0;
    virtual platform::TADOCommand* Command() = 0;
    virtual void AppendLog(const ScriptLog& log) = 0;
    // Run, connect and show actions, switched in this order.
    virtual void SetRunActionsEnabled(bool enabled) = 0;
    // The SQL wait indication of kel_tools unless a host wants another.
    virtual void BeginWait();
    virtual void EndWait();
    // A host that shows progress gets it about ten times a second between
    // batches (the log up to there handed over first) and once at the end;
    // one that does not pays nothing for it.
    virtual bool WantsProgress() { return false; }
    virtual void Progress(const RunProgress&) {}
};

// The log lines of the connection's events, the same in every host.
QString ConnectedLine(platform::TADOConnection* con);
QString DisconnectedLine(platform::TADOConnection* con);

// The one script after whose run a backup file is copied into place.
struct CopyRule {
    QString trigger;   // the script path exactly as typed
    QString source;
    QString target;
    static CopyRule Fixed();
};

class ScriptRunner {
public:
    explicit ScriptRunner(ScriptHost& host);

    // The run action: checks both files, connects when needed, frames the run
    // with the wait indication and the actions switched off. True when the
    // script ran to its end; a failure of the run is thrown on after the
    // clean-up.
    bool ax_SQLExecExecute();
    // Reads, logs and executes the script named by the host.
    void SkriptAbarbeiten();
    // Hands what the running script has logged so far to the host.
    void FlushLog();

    // Tests point the copy at their own files.
    void SetCopyRule(const CopyRule& rule) { m_copy = rule; }

    // Start at the batch that holds this line (from 1; 0: the whole script,
    // without a word about it): the batches before it are neither logged nor executed, and the
    // log says where the run began. A line beyond the end stops the run
    // before anything is executed.
    void SetFromLine(qsizetype line) { m_fromLine = line; }
    // Log what the server says besides errors (notices, PRINT, warnings) and
    // the rows each batch changed, after the batch's lines; off by default.
    void SetMessages(bool on) { m_messages = on; }
    // Whether the last run stopped at a cancel (TADOConnection::Cancel): it
    // ended before its next batch, the log says where, no completion line.
    bool Cancelled() const { return m_cancelled; }
    // The running script's progress, with the time elapsed until now.
    RunProgress Progress() const;

private:
    // The batch after the running one, made while the server works.
    struct NextBatch {
        qsizetype first = 0;   // its first line
        qsizetype go = 0;      // its separator line (the line count when none follows)
        QByteArray batch;      // UTF-8
        QByteArray command;    // its SQLBefehlsText
        bool ready = false;
        std::exception_ptr failed;
    };
    qsizetype NextSeparator(qsizetype from, qsizetype end) const;
    std::pair<qsizetype, qsizetype> FilePlace(qsizetype first, qsizetype end, qsizetype position) const;
    void LogFailurePlace(const QString& sql, qsizetype number, qsizetype first, qsizetype end, qsizetype position);
    void LogCancel(const QString& sql, qsizetype number, qsizetype first, qsizetype end, bool during);
    void LogResume(qsizetype first);
    void LogServerMessages(const platform::TADOConnection* con);
    static QString LinesText(qsizetype first, qsizetype end);
    qsizetype StartLine(const QString& sql);
    void ReportProgress(RunProgress::State state);

    ScriptHost& m_host;
    CopyRule m_copy = CopyRule::Fixed();
    ScriptText m_script;
    bool m_scriptLoaded = false;   // read by the run action before it connected
    ScriptLog m_log{&m_script};
    qsizetype m_fromLine = 0;
    bool m_messages = false;
    bool m_cancelled = false;
    RunProgress m_progress;
    QElapsedTimer m_clock;
};

} // namespace app
