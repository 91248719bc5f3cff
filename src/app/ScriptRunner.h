#pragma once
// Running an SQL script: read whole, every line echoed to the log, lines
// collected into a batch up to a line reading GO, each batch executed through
// orn9_ado. Shared by the main window and the headless mode, each of which is
// a ScriptHost: it names the two files, owns connection and command, takes the
// log and switches its actions.
//
// A script of some hundred megabytes must run at disk speed, so the runner
// keeps one decoded text and a table of line positions, and its log refers to
// those lines instead of copying them. The host gets the log in bulk: at the
// end of the run, or earlier when it asks (FlushLog), for example before it
// shows an error box.
#include "platform/ado/ADO.h"
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace app {

// One line of the script: a piece of the decoded text, without its line break.
struct LineRef {
    qsizetype offset;
    qsizetype length;
};

// Log lines in file order: runs of script lines (referring to the runner's
// text) and lines the runner writes itself.
class ScriptLog {
public:
    ScriptLog() = default;
    ScriptLog(const QString* text, const std::vector<LineRef>* lines) : m_text(text), m_lines(lines) {}

    void AddScriptLines(qsizetype first, qsizetype count);
    void AddLine(const QString& line);
    bool IsEmpty() const { return m_segments.empty(); }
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
            for (qsizetype i = s.first; i < s.first + s.count; ++i) {
                const LineRef& r = (*m_lines)[size_t(i)];
                f(QStringView(*m_text).mid(r.offset, r.length));
            }
        }
    }
    QStringList Lines() const;

private:
    struct Segment {
        qsizetype first;
        qsizetype count;
        bool generated;
    };
    const QString* m_text = nullptr;
    const std::vector<LineRef>* m_lines = nullptr;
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
    void ReadScript(const QString& fileName);
    QString Batch(qsizetype first, qsizetype end) const;
    bool IsSeparator(const LineRef& line) const;
    bool HoldsText(qsizetype first, qsizetype end) const;
    void Release();

    ScriptHost& m_host;
    CopyRule m_copy = CopyRule::Fixed();
    QString m_text;
    std::vector<LineRef> m_lines;
    ScriptLog m_log{&m_text, &m_lines};
};

} // namespace app
