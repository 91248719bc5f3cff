#include "app/HeadlessRun.h"
#include "app/ScriptCheck.h"
#include "app/ScriptRunner.h"
#include "app/Units.h"
#include "db/orn9_ado.h"
#include "lib/gui/kel_tools.h"
#include "platform/Exception.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/SystemError.h"
#include <QStringEncoder>
#include <QElapsedTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace app {

namespace {

// Standard output in UTF-8, one log line per line, written in large pieces.
// The first failed write (a reader that went away, a full disk) is kept as
// its error number; nothing is written after it.
// A line is copied into a buffer of fixed size (one script line of a run of
// small batches costs a memcpy); one longer than the buffer goes out directly.
class LogWriter {
public:
    ~LogWriter() { Flush(); }

    void Line(QStringView line)
    {
        char* const at = Room(m_encoder.requiredSpace(line.size()) + 1);
        if (!at) {
            Utf8Line(line.toUtf8());
            return;
        }
        char* const end = m_encoder.appendToBuffer(at, line);
        *end = '\n';
        Added(end + 1 - at);
    }
    // A line that is UTF-8 already.
    void Utf8Line(QByteArrayView line)
    {
        char* const at = Room(line.size() + 1);
        if (!at) {
            Write(line.data(), line.size());
            Write("\n", 1);
            return;
        }
        std::memcpy(at, line.data(), size_t(line.size()));
        at[line.size()] = '\n';
        Added(line.size() + 1);
    }
    void Flush()
    {
        Write(m_data.get(), m_used);
        m_used = 0;
        if (m_error == 0) {
            errno = 0;
            if (std::fflush(stdout) != 0)
                m_error = errno ? errno : EIO;
        }
    }
    // 0 while every write succeeded.
    int Error() const { return m_error; }

private:
    static constexpr qsizetype kFlushAt = 1 << 20;
    static constexpr qsizetype kCapacity = kFlushAt + (64 << 10);

    // Where n more bytes go; null when they would not fit the empty buffer.
    char* Room(qsizetype n)
    {
        if (m_used + n > kCapacity) {
            Flush();
            if (n > kCapacity)
                return nullptr;
        }
        return m_data.get() + m_used;
    }
    void Added(qsizetype n)
    {
        m_used += n;
        if (m_used >= kFlushAt)
            Flush();
    }
    void Write(const char* bytes, qsizetype n)
    {
        if (m_error == 0 && n > 0) {
            errno = 0;
            if (std::fwrite(bytes, 1, size_t(n), stdout) != size_t(n))
                m_error = errno ? errno : EIO;
        }
    }

    QStringEncoder m_encoder{QStringEncoder::Utf8};
    std::unique_ptr<char[]> m_data{new char[kCapacity]};
    qsizetype m_used = 0;
    int m_error = 0;
};

// SIGINT and SIGTERM: the first one cancels the run, a second one ends the
// process at once with 128 + its number. Where the connection can cancel
// from a signal handler (SQLite, PostgreSQL), a handler does it and the
// process keeps its single thread (with a second one, glibc's allocator
// and stdio take locks on every call: a few per cent of a run of small
// batches). Otherwise (ODBC), from the moment the connection is open, the
// signals are taken by a thread of their own and blocked in every other, so
// that the cancel reaches the server while the main thread waits inside the
// client library.
class SignalWatcher {
public:
    explicit SignalWatcher(platform::TADOConnection& con) : m_con(con)
    {
        s_watcher = this;
        struct sigaction action {};
        action.sa_handler = &SignalWatcher::onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_beforeInt);
        sigaction(SIGTERM, &action, &m_beforeTerm);
    }
    ~SignalWatcher()
    {
        if (m_thread.joinable()) {
            m_stop.store(true);
            pthread_kill(m_thread.native_handle(), SIGUSR2);
            m_thread.join();
            pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
        }
        sigaction(SIGINT, &m_beforeInt, nullptr);
        sigaction(SIGTERM, &m_beforeTerm, nullptr);
        s_watcher = nullptr;
    }
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // Called when the connection has opened.
    void Connected()
    {
        if (m_thread.joinable() || m_con.CancelsFromSignalHandler())
            return;
        sigemptyset(&m_set);
        for (int sig : {SIGINT, SIGTERM, SIGUSR2})
            sigaddset(&m_set, sig);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_before);
        m_thread = std::thread([this] {
            for (;;) {
                int sig = 0;
                if (sigwait(&m_set, &sig) != 0)
                    continue;
                if (sig == SIGUSR2) {
                    if (m_stop.load())
                        return;
                    continue;
                }
                if (First(sig))
                    m_con.Cancel();
            }
        });
    }

    // The first signal taken, 0 when none came.
    int Signal() const { return m_signal.load(); }

private:
    static void onSignal(int sig)
    {
        if (s_watcher && s_watcher->First(sig))
            s_watcher->m_con.CancelFromSignalHandler();
    }

    // Notes the signal; a second one ends the process here.
    bool First(int sig)
    {
        if (m_signal.exchange(sig) == 0)
            return true;
        static const char text[] = "\nornUDLScript: sofort beendet.\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
        _exit(128 + sig);
    }

    static inline SignalWatcher* s_watcher = nullptr;
    platform::TADOConnection& m_con;
    struct sigaction m_beforeInt {};
    struct sigaction m_beforeTerm {};
    sigset_t m_set;
    sigset_t m_before;
    std::atomic<int> m_signal{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// --progress: one line on standard error that a terminal shows updated in
// place; elsewhere (a file, a pipe) a line every second.
class ProgressLine {
public:
    ProgressLine() : m_terminal(isatty(STDERR_FILENO) == 1) {}

    void Show(const RunProgress& progress)
    {
        const bool final = progress.state != RunProgress::Running;
        if (!final && !m_terminal && m_shown.isValid() && m_shown.elapsed() < 1000)
            return;
        m_shown.start();
        const QByteArray text = progress.Text().toUtf8();
        if (m_terminal)
            std::fprintf(stderr, "\r%s\x1b[K%s", text.constData(), final ? "\n" : "");
        else
            std::fprintf(stderr, "%s\n", text.constData());
        std::fflush(stderr);
    }

private:
    bool m_terminal;
    QElapsedTimer m_shown;
};

class HeadlessHost final : public ScriptHost, public platform::MessageService {
public:
    HeadlessHost(QString udl, QString sql, bool progress)
        : m_udl(std::move(udl)), m_sql(std::move(sql)), m_progress(progress)
    {
        m_cmd.Connection = &m_con;
        m_cmd.CommandTimeout = 0;
        m_con.AfterConnect = [this](QObject*) {
            Say(ConnectedLine(&m_con));
            if (OnConnected)
                OnConnected();
        };
        m_con.BeforeDisconnect = [this](QObject*) {
            Say(DisconnectedLine(&m_con));
        };
    }

    QString UDLFileName() override { return m_udl; }
    QString SQLFileName() override { return m_sql; }
    platform::TADOConnection* Connection() override { return &m_con; }
    platform::TADOCommand* Command() override { return &m_cmd; }
    // Output that can no longer be written stops the run before its next
    // batch: a run whose log nobody sees is not carried on blindly.
    void AppendLog(const ScriptLog& log) override
    {
        log.ForEachUtf8Line([this](QStringView line) { m_out.Line(line); },
                            [this](QByteArrayView line) { m_out.Utf8Line(line); });
        if (m_out.Error() && !m_outputReported) {
            m_outputReported = true;
            throw platform::EFileError(OutputErrorText() + QStringLiteral("\rDas Skript wird nicht weiter ausgeführt."));
        }
    }
    void SetRunActionsEnabled(bool) override {}
    bool WantsProgress() override { return m_progress; }
    void Progress(const RunProgress& progress) override
    {
        // The log before it first, so that a terminal shows both in order.
        m_out.Flush();
        m_progressLine.Show(progress);
    }

    // A box prints after the log lines that came before it (the runner hands
    // them over before any box; they may still sit in the output buffer).
    int messageDialog(const platform::MessageRequest& request) override
    {
        m_out.Flush();
        return platform::headlessServices().message->messageDialog(request);
    }

    void Say(const QString& line) { m_out.Line(line); }
    std::function<void()> OnConnected;
    void Flush() { m_out.Flush(); }

    // After the run: tells of output lost since the last report, if any.
    // Answers whether there was such a loss.
    bool ReportLostOutput()
    {
        if (!m_out.Error() || m_outputReported)
            return false;
        m_outputReported = true;
        kel_tools::FehlerMeldung(OutputErrorText());
        return true;
    }

    // The end of the run: a lost connection may fail on the way, which
    // changes nothing about how the run ended.
    void Disconnect()
    {
        try {
            m_con.Close();
        } catch (const std::exception&) {
        } catch (const platform::ProgramTermination&) {
        }
    }

private:
    QString m_udl;
    QString m_sql;
    platform::TADOConnection m_con;
    platform::TADOCommand m_cmd;
    LogWriter m_out;
    bool m_progress;
    ProgressLine m_progressLine;
    bool m_outputReported = false;

    QString OutputErrorText() const
    {
        return QStringLiteral("Das Protokoll kann nicht auf die Standardausgabe geschrieben werden: %1.")
            .arg(platform::SystemErrorReason(m_out.Error()));
    }
};

int runScript(HeadlessHost& host, const HeadlessOptions& options, const SignalWatcher& signals)
{
    ScriptRunner runner(host);
    runner.SetFromLine(options.fromLine);
    runner.SetMessages(options.messages);
    platform::TADOConnection* con = host.Connection();
    // A batch that runs long still moves the time on the progress line.
    if (options.progress)
        con->WhileExecuting = [&host, &runner] { host.Progress(runner.Progress()); };
    try {
        const bool done = runner.ax_SQLExecExecute();
        con->WhileExecuting = nullptr;
        if (runner.Cancelled())
            return 128 + signals.Signal();
        return done ? 0 : 1;
    } catch (const platform::ProgramTermination& end) {
        return end.ExitCode();
    } catch (const platform::Exception& e) {
        // What reaches the top level is shown in an error box, as the window does.
        kel_tools::FehlerMeldung(e.Message());
    } catch (const std::exception& e) {
        kel_tools::FehlerMeldung(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

} // namespace

int HeadlessRun(const QString& udlFile, const QString& sqlFile, const HeadlessOptions& options)
{
#ifdef SIGPIPE
    // A reader that goes away (a pipe into "head") makes the next write fail
    // with EPIPE, which the run reports, instead of killing it without a word.
    const auto previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
#endif
    InitializeUnits();
    int exitCode = 1;
    {
        HeadlessHost host(udlFile, sqlFile, options.progress);
        SignalWatcher signals(*host.Connection());
        host.OnConnected = [&signals] { signals.Connected(); };
        platform::Services boxes;
        boxes.message = &host;
        const platform::Services before = platform::installServices(boxes);
        exitCode = runScript(host, options, signals);
        host.Connection()->WhileExecuting = nullptr;
        host.Disconnect();
        host.Flush();
        if (host.ReportLostOutput() && exitCode == 0)
            exitCode = 1;
        platform::installServices(before);
    }
    FinalizeUnits();
#ifdef SIGPIPE
    std::signal(SIGPIPE, previousPipeHandler);
#endif
    return exitCode;
}

int HeadlessCheck(const QString& sqlFile)
{
    InitializeUnits();
    int exitCode = 1;
    {
        const platform::Services before = platform::installServices(platform::headlessServices());
        LogWriter out;
        try {
            if (kel_tools::DateiVorhanden(sqlFile, true))
                exitCode = CheckScript(sqlFile, [&out](const QString& line) { out.Line(line); }) == 0 ? 0 : 1;
        } catch (const platform::Exception& e) {
            out.Flush();
            kel_tools::FehlerMeldung(e.Message());
        }
        out.Flush();
        platform::installServices(before);
    }
    FinalizeUnits();
    return exitCode;
}

} // namespace app
