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
// A script of some hundred megabytes must run at disk speed, so the runner
// keeps one decoded text and a table of line positions, and its log refers to
// those lines instead of copying them. The host gets the log in bulk: in large
// chunks while a long script runs, the rest at its end, or earlier when it
// asks (FlushLog), for example before it shows an error box.
#include "platform/ado/ADO.h"
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace app {

// A script read whole: one decoded text and where each line starts. A line
// ends before the next one's start, less its line break; a script line never
// holds a CR or LF of its own, so the break is what ends the piece.
class ScriptText {
public:
    // Lines end at CR LF, a lone CR or a lone LF; a break at the very end of
    // the file makes no extra empty line. Throws platform::EFileError.
    void Load(const QString& fileName);
    void Clear();
    qsizetype LineCount() const { return m_starts.empty() ? 0 : qsizetype(m_starts.size()) - 1; }
    QStringView Line(qsizetype i) const
    {
        const qsizetype start = m_starts[size_t(i)];
        qsizetype end = m_starts[size_t(i) + 1];
        const char16_t* text = reinterpret_cast<const char16_t*>(m_text.constData());
        if (end > start && text[end - 1] == u'\n')
            --end;
        if (end > start && text[end - 1] == u'\r')
            --end;
        return QStringView(text + start, end - start);
    }
    // Where line i begins in the text; LineCount() gives the text's end.
    qsizetype Start(qsizetype i) const { return m_starts[size_t(i)]; }

private:
    QString m_text;
    std::vector<qsizetype> m_starts;   // one more than there are lines: the end
};

// Log lines in file order: runs of script lines (referring to the runner's
// text) and lines the runner writes itself.
class ScriptLog {
public:
    ScriptLog() = default;
    explicit ScriptLog(const ScriptText* script) : m_script(script) {}

    void AddScriptLines(qsizetype first, qsizetype count);
    void AddLine(const QString& line);
    bool IsEmpty() const { return m_segments.empty(); }
    qsizetype SegmentCount() const { return qsizetype(m_segments.size()); }
    void Clear();

    // Calls f(QStringView) for every line in order.
    template <class F>
    void ForEachLine(F&& f) const
    {
        for (const Segment& s : m_segments) {
            if (s.generated) {
                f(QStringView(m_generated.at(s.first)));
                continue;
            }
            for (qsizetype i = s.first; i < s.first + s.count; ++i)
                f(m_script->Line(i));
        }
    }
    QStringList Lines() const;

private:
    struct Segment {
        qsizetype first;
        qsizetype count;
        bool generated;
    };
    const ScriptText* m_script = nullptr;
    std::vector<Segment> m_segments;
    QStringList m_generated;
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

private:
    QString Batch(qsizetype first, qsizetype end) const;
    bool IsSeparator(qsizetype line) const;
    bool HoldsText(qsizetype first, qsizetype end) const;

    ScriptHost& m_host;
    CopyRule m_copy = CopyRule::Fixed();
    ScriptText m_script;
    ScriptLog m_log{&m_script};
};

} // namespace app
