#include "app/HeadlessRun.h"
#include "app/ScriptRunner.h"
#include "app/Units.h"
#include "db/orn9_ado.h"
#include "lib/gui/kel_tools.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include <QStringEncoder>
#include <cstdio>

namespace app {

namespace {

// Standard output in UTF-8, one log line per line, written in large pieces.
class LogWriter {
public:
    LogWriter() { m_buffer.reserve(kFlushAt + 4096); }
    ~LogWriter() { Flush(); }

    void Line(QStringView line)
    {
        const qsizetype used = m_buffer.size();
        m_buffer.resize(used + m_encoder.requiredSpace(line.size()) + 1);
        char* end = m_encoder.appendToBuffer(m_buffer.data() + used, line);
        *end++ = '\n';
        m_buffer.resize(end - m_buffer.constData());
        if (m_buffer.size() >= kFlushAt)
            Flush();
    }
    void Flush()
    {
        if (!m_buffer.isEmpty())
            std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), stdout);
        m_buffer.resize(0);
        std::fflush(stdout);
    }

private:
    static constexpr qsizetype kFlushAt = 1 << 20;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
};

class HeadlessHost final : public ScriptHost, public platform::MessageService {
public:
    HeadlessHost(QString udl, QString sql) : m_udl(std::move(udl)), m_sql(std::move(sql))
    {
        m_cmd.Connection = &m_con;
        m_cmd.CommandTimeout = 0;
        m_con.AfterConnect = [this](QObject*) {
            Say(ConnectedLine(&m_con));
        };
        m_con.BeforeDisconnect = [this](QObject*) {
            Say(DisconnectedLine(&m_con));
        };
    }

    QString UDLFileName() override { return m_udl; }
    QString SQLFileName() override { return m_sql; }
    platform::TADOConnection* Connection() override { return &m_con; }
    platform::TADOCommand* Command() override { return &m_cmd; }
    void AppendLog(const ScriptLog& log) override
    {
        log.ForEachLine([this](QStringView line) { m_out.Line(line); });
    }
    void SetRunActionsEnabled(bool) override {}

    // A box prints after the log lines that came before it (the runner hands
    // them over before any box; they may still sit in the output buffer).
    int messageDialog(const platform::MessageRequest& request) override
    {
        m_out.Flush();
        return platform::headlessServices().message->messageDialog(request);
    }

    void Say(const QString& line) { m_out.Line(line); }
    void Flush() { m_out.Flush(); }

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
};

int runScript(HeadlessHost& host)
{
    ScriptRunner runner(host);
    try {
        return runner.ax_SQLExecExecute() ? 0 : 1;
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

int HeadlessRun(const QString& udlFile, const QString& sqlFile)
{
    InitializeUnits();
    int exitCode = 1;
    {
        HeadlessHost host(udlFile, sqlFile);
        platform::Services boxes;
        boxes.message = &host;
        const platform::Services before = platform::installServices(boxes);
        exitCode = runScript(host);
        host.Disconnect();
        host.Flush();
        platform::installServices(before);
    }
    FinalizeUnits();
    return exitCode;
}

} // namespace app
