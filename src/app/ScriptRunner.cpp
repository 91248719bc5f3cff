#include "app/ScriptRunner.h"
#include "db/orn9_ado.h"
#include "lib/gui/kel_tools.h"
#include "lib/orn7_str.h"
#include "platform/TextFile.h"
#include "platform/TextLines.h"
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <exception>

namespace app {

namespace {

constexpr qsizetype kLogChunk = 8192;

// An ASCII line as UTF-16 and as UTF-8, made when compiling.
template <size_t N>
struct AsciiLine {
    char16_t text[N] = {};
    char utf8[N] = {};
    constexpr explicit AsciiLine(const char (&line)[N])
    {
        for (size_t i = 0; i < N; ++i) {
            text[i] = char16_t(line[i]);
            utf8[i] = line[i];
        }
    }
    constexpr FixedLine Fixed() const { return {QStringView(text, N - 1), QByteArrayView(utf8, N - 1)}; }
};

constexpr AsciiLine kDashes("------------------------------------------------------------");
static_assert(sizeof kDashes.utf8 == 60 + 1);
constexpr FixedLine kSeparatorLine = kDashes.Fixed();
constexpr AsciiLine kOneRow("1 Zeile betroffen.");
constexpr FixedLine kOneRowLine = kOneRow.Fixed();

// Widens the ASCII bytes at the start of in[0, n) into out; answers how
// many there were (all n, or up to the first byte of 0x80 or above).
qsizetype widenAscii(const char* in, qsizetype n, char16_t* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(bytes))
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < n && static_cast<unsigned char>(in[i]) < 0x80; ++i)
        out[i] = char16_t(in[i]);
    return i;
}

// Decodes UTF-8 that was checked whole when the script was read, so it
// needs no checks of its own: runs of ASCII sixteen bytes at a time. A mark
// is a character like any other (only the file's first one is the mark).
char16_t* decodeValidUtf8(const char* in, qsizetype n, char16_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    const auto* const end = p + n;
    while (p < end) {
        const qsizetype ascii = widenAscii(reinterpret_cast<const char*>(p), end - p, out);
        p += ascii;
        out += ascii;
        if (p >= end)
            break;
        const unsigned c = *p;
        if (c < 0xE0) {
            *out++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *out++ = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
        } else {
            const char32_t cp = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            *out++ = QChar::highSurrogate(cp);
            *out++ = QChar::lowSurrogate(cp);
            p += 4;
        }
    }
    return out;
}

// Undoes a switch-off and the wait indication however the run ends.
class RunFrame {
public:
    explicit RunFrame(ScriptHost& host) : m_host(host)
    {
        m_host.BeginWait();
        m_host.SetRunActionsEnabled(false);
    }
    ~RunFrame()
    {
        m_host.SetRunActionsEnabled(true);
        m_host.EndWait();
    }
    RunFrame(const RunFrame&) = delete;
    RunFrame& operator=(const RunFrame&) = delete;

private:
    ScriptHost& m_host;
};

// A box shown while a script runs (a failed batch, a lost connection) comes
// after the log lines before it, so the user sees where the run stopped.
class FlushBeforeBox final : public platform::MessageService {
public:
    explicit FlushBeforeBox(ScriptRunner& runner)
        : m_runner(runner), m_before(platform::installServices(platform::Services{this}))
    {
    }
    ~FlushBeforeBox() override { platform::installServices(m_before); }
    FlushBeforeBox(const FlushBeforeBox&) = delete;
    FlushBeforeBox& operator=(const FlushBeforeBox&) = delete;

    int messageDialog(const platform::MessageRequest& request) override
    {
        m_runner.FlushLog();
        return m_before.message->messageDialog(request);
    }

private:
    ScriptRunner& m_runner;
    platform::Services m_before;
};

} // namespace

void ScriptLog::AddScriptLines(qsizetype first, qsizetype count)
{
    if (count <= 0)
        return;
    if (!m_segments.empty()) {
        Segment& last = m_segments.back();
        if (last.kind == Segment::Script && last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    m_segments.push_back({first, count, Segment::Script});
}

void ScriptLog::AddLine(const QString& line)
{
    m_segments.push_back({m_generated.size(), 1, Segment::Generated});
    m_generated.append(line);
}

void ScriptLog::AddFixedLine(const FixedLine& line)
{
    m_segments.push_back({0, 1, Segment::Fixed, &line});
}

void ScriptLog::Clear()
{
    m_segments.clear();
    m_generated.clear();
}

QStringList ScriptLog::Lines() const
{
    QStringList lines;
    ForEachLine([&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

void ScriptHost::BeginWait()
{
    kel_tools::SQLWarteAnfang();
}

void ScriptHost::EndWait()
{
    kel_tools::WarteEnde();
}

// The places of the Windows machine the tool was made for. Elsewhere they are
// odd but legal relative file names (backslashes and the colon are ordinary
// characters of a Linux file name): a script of exactly the trigger's name in
// the working folder triggers the copy, whose source and target are then
// files of that folder too.
CopyRule CopyRule::Fixed()
{
    return {QStringLiteral("C:\\Eigene Dateien\\Werkraum\\Projekte\\Tesk_D9\\SQL_Anweisungen\\Backup_Tesk_2010_Leer.sql"),
            QStringLiteral("c:\\Program Files\\Microsoft SQL Server\\MSSQL12.SQLEXPRESS\\MSSQL\\Backup\\tesk_2010_Leer.MabuTeskBackup"),
            QStringLiteral("d:\\orndaten\\tesk_2010_Leer.MabuTeskBackup")};
}

ScriptRunner::ScriptRunner(ScriptHost& host) : m_host(host) {}

QString ConnectedLine(platform::TADOConnection* con)
{
    return QStringLiteral("Verbunden mit ") + orn9_ado::VerbindungsBeschreibung(con);
}

QString DisconnectedLine(platform::TADOConnection* con)
{
    return QStringLiteral("Verbindung getrennt zu ") + orn9_ado::VerbindungsBeschreibung(con);
}

bool ScriptRunner::ax_SQLExecExecute()
{
    const QString udl = m_host.UDLFileName();
    const QString sql = m_host.SQLFileName();
    if (!kel_tools::DateiVorhanden(udl, true) || !kel_tools::DateiVorhanden(sql, true))
        return false;
    // Read before anything connects: a script that breaks the encoding its
    // byte-order mark names is refused without touching the database.
    m_script.Load(sql);
    m_scriptLoaded = true;
    platform::TADOConnection* con = m_host.Connection();
    try {
        if (!con->Connected())
            orn9_ado::UDLVerbinden(con, udl, true);
    } catch (...) {
        m_script.Clear();
        m_scriptLoaded = false;
        throw;
    }
    if (!con->Connected()) {
        m_script.Clear();
        m_scriptLoaded = false;
        return false;
    }

    RunFrame frame(m_host);
    {
        FlushBeforeBox flushing(*this);
        SkriptAbarbeiten();
    }
    if (m_cancelled)
        return false;
    ScriptLog done;
    done.AddLine(sql + QStringLiteral(" abgearbeitet."));
    m_host.AppendLog(done);
    return true;
}

void ScriptRunner::SkriptAbarbeiten()
{
    m_cancelled = false;
    m_progress = RunProgress();
    m_clock.start();
    try {
        const QString sql = m_host.SQLFileName();
        if (!m_scriptLoaded)
            m_script.Load(sql);
        m_scriptLoaded = false;
        platform::TADOCommand* cmd = m_host.Command();
        platform::TADOConnection* con = m_host.Connection();
        const qsizetype count = m_script.LineCount();
        const bool progress = m_host.WantsProgress();
        con->CollectMessages = m_messages;
        qsizetype batchStart = StartLine(sql);   // first line of the batch being collected
        qsizetype logged = batchStart;           // lines before this one are in the log (or skipped)
        qsizetype batchNumber = m_progress.batch; // counted by GO lines from the file's start, empty batches too
        m_progress.lines = count;
        if (progress) {
            for (qsizetype i = 0; i < count; ++i)
                m_progress.batches += m_script.IsSeparator(i) ? 1 : 0;
            ReportProgress(RunProgress::Running);
        }
        // The next batch is cut, decoded and quote-replaced while the server
        // works on the current one (where the backend lets it: PostgreSQL), so
        // that the server's answer is followed by the next batch at once and
        // finds the server still awake. It is never sent before the current
        // batch has succeeded.
        NextBatch next;
        con->AfterSending = [this, &next, count] {
            try {
                next.go = NextSeparator(next.first, count);
                if (next.go < count) {
                    next.batch = Utf8BatchText(m_script, next.first, next.go);
                    next.command = orn9_ado::SQLBefehlsText(next.batch);
                }
                next.ready = true;
            } catch (...) {
                next.failed = std::current_exception();
            }
        };
        const auto unhook = qScopeGuard([con] { con->AfterSending = nullptr; });
        for (qsizetype i = NextSeparator(batchStart, count); i < count;
             i = next.ready ? next.go : NextSeparator(batchStart, count)) {
            QByteArray batch, command;
            if (next.ready) {
                batch = std::move(next.batch);
                command = std::move(next.command);
            } else {
                batch = Utf8BatchText(m_script, batchStart, i);
                command = orn9_ado::SQLBefehlsText(batch);
            }
            next = NextBatch();
            next.first = i + 1;
            m_log.AddScriptLines(logged, i + 1 - logged);
            logged = i + 1;
            m_log.AddFixedLine(kSeparatorLine);
            m_progress.batch = ++batchNumber;
            m_progress.line = i + 1;
            if (progress && m_clock.elapsed() - m_progress.elapsedMs >= 100)
                ReportProgress(RunProgress::Running);
            if (con->CancelRequested()) {
                LogCancel(sql, batchNumber, batchStart, i, false);
                break;
            }
            try {
                orn9_ado::SQLAusfuehren(cmd, batch, command);
            } catch (const platform::EDatabaseError& e) {
                LogServerMessages(con);
                if (e.Cancelled()) {
                    LogCancel(sql, batchNumber, batchStart, i, true);
                    break;
                }
                LogFailurePlace(sql, batchNumber, batchStart, i, e.Position());
                throw;
            }
            if (next.failed)
                std::rethrow_exception(next.failed);
            LogServerMessages(con);
            batchStart = i + 1;
            // Many small batches would otherwise grow the log without bound.
            if (m_log.SegmentCount() >= kLogChunk)
                FlushLog();
        }
        if (!m_cancelled) {
            m_log.AddScriptLines(logged, count - logged);
            m_progress.line = count;
            // The text after the last GO stays unexecuted (scripts keep notes
            // there), but the user is told when it is more than blank lines.
            if (HoldsText(m_script, batchStart, count))
                m_log.AddLine(QStringLiteral("Hinweis: Der Text nach dem letzten GO wurde nicht ausgeführt."));

            if (sql == m_copy.trigger && kel_tools::DateiKopierenWennNeuer(m_copy.source, m_copy.target)) {
                m_log.AddLine(QStringLiteral("Kopiert nach ") + m_copy.target);
                m_log.AddLine(orn7_str::StrOfChar(u'=', 60));
            }
        }
    } catch (...) {
        m_host.Connection()->CollectMessages = false;
        FlushLog();
        m_script.Clear();
        if (m_host.WantsProgress())
            ReportProgress(RunProgress::Failed);
        throw;
    }
    m_host.Connection()->CollectMessages = false;
    FlushLog();
    m_script.Clear();
    if (m_host.WantsProgress())
        ReportProgress(m_cancelled ? RunProgress::Cancelled : RunProgress::Done);
}

// The first separator line at or after line from; end when there is none.
qsizetype ScriptRunner::NextSeparator(qsizetype from, qsizetype end) const
{
    while (from < end && !m_script.IsSeparator(from))
        ++from;
    return from;
}

// The first line of the batch that holds the line the run starts from; the
// batches before it are neither logged nor executed, but counted.
qsizetype ScriptRunner::StartLine(const QString& sql)
{
    if (m_fromLine <= 0)
        return 0;
    const qsizetype count = m_script.LineCount();
    if (m_fromLine > count)
        throw platform::Exception(QStringLiteral("Die Zeile %1 liegt hinter dem Ende von %2 (%3 Zeilen); "
                                                 "nichts wurde ausgeführt.").arg(m_fromLine).arg(sql).arg(count));
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_fromLine - 1; ++i) {
        if (m_script.IsSeparator(i)) {
            start = i + 1;
            ++m_progress.batch;
        }
    }
    m_log.AddLine(start == 0 ? QStringLiteral("Beginn mit Stapel 1 ab Zeile 1 (ab Zeile %1).").arg(m_fromLine)
                             : QStringLiteral("Beginn mit Stapel %1 ab Zeile %2 (ab Zeile %3); Zeilen 1–%4 übersprungen.")
                                   .arg(m_progress.batch + 1).arg(start + 1).arg(m_fromLine).arg(start));
    return start;
}

// A stop asked for by the user: the log says where, what became of an open
// transaction, and where to resume.
void ScriptRunner::LogCancel(const QString& sql, qsizetype number, qsizetype first, qsizetype end, bool during)
{
    m_cancelled = true;
    m_log.AddLine(QStringLiteral("Abgebrochen %1 Stapel %2, %3 von %4.")
                      .arg(during ? QStringLiteral("in") : QStringLiteral("vor"))
                      .arg(number)
                      .arg(LinesText(first, end), QFileInfo(sql).fileName()));
    LogResume(first);
}

void ScriptRunner::LogResume(qsizetype first)
{
    platform::TADOConnection* con = m_host.Connection();
    if (con->Connected() && con->InTransaction().value_or(false))
        m_log.AddLine(QStringLiteral("Auf der Verbindung ist eine Transaktion offen; sie wird beim Trennen zurückgesetzt."));
    m_log.AddLine(QStringLiteral("Fortsetzen mit diesem Stapel: ab Zeile %1 (--from-line %1).").arg(first + 1));
}

// With messages on: what the server said during the batch, after its lines.
void ScriptRunner::LogServerMessages(const platform::TADOConnection* con)
{
    if (!m_messages)
        return;
    const platform::ServerMessages& said = con->LastMessages();
    for (const QString& line : said.lines)
        m_log.AddLine(QStringLiteral("Meldung: ") + line);
    if (said.dropped > 0)
        m_log.AddLine(QStringLiteral("Meldung: … und %1 weitere, nicht protokolliert.").arg(said.dropped));
    // Logged after every batch: the common one row costs no text of its own,
    // the others one number and no parsing of a pattern.
    if (said.rowsAffected == 1)
        m_log.AddFixedLine(kOneRowLine);
    else if (said.rowsAffected >= 0)
        m_log.AddLine(QString::number(said.rowsAffected) + QStringLiteral(" Zeilen betroffen."));
}

RunProgress ScriptRunner::Progress() const
{
    RunProgress now = m_progress;
    now.elapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    return now;
}

void ScriptRunner::ReportProgress(RunProgress::State state)
{
    m_progress.state = state;
    m_progress.elapsedMs = m_clock.elapsed();
    FlushLog();
    m_host.Progress(m_progress);
}

QString RunProgress::Text() const
{
    const qint64 seconds = elapsedMs / 1000;
    const QString time = seconds >= 3600
                             ? QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'))
                             : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    switch (state) {
    case Done:
        return QStringLiteral("Fertig: %1 Stapel, %2 Zeilen, %3").arg(batches).arg(lines).arg(time);
    case Failed:
        return QStringLiteral("Fehler in Stapel %1 (Zeile %2), %3").arg(batch).arg(line).arg(time);
    case Cancelled:
        return QStringLiteral("Abgebrochen in Stapel %1 (Zeile %2), %3").arg(batch).arg(line).arg(time);
    case Running:
        break;
    }
    return QStringLiteral("Stapel %1 von %2, Zeile %3 von %4, %5").arg(batch).arg(batches).arg(line).arg(lines).arg(time);
}

void ScriptRunner::FlushLog()
{
    if (m_log.IsEmpty())
        return;
    m_host.AppendLog(m_log);
    m_log.Clear();
}

void ScriptText::Load(const QString& fileName)
{
    Clear();
    platform::TextEncoding encoding = platform::TextEncoding::Utf8;
    m_bytes = platform::ReadTextBytes(fileName, &encoding);
    m_encoding = encoding;
    FindLines();
}

void ScriptText::SetText(const QString& text)
{
    Clear();
    m_bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    m_encoding = QSysInfo::ByteOrder == QSysInfo::BigEndian ? platform::TextEncoding::Utf16BE
                                                            : platform::TextEncoding::Utf16LE;
    FindLines();
}

void ScriptText::FindLines()
{
    // Reserved for the most lines there can be; what stays unused is never
    // touched, so it costs no memory, and the table is never copied to grow.
    const auto find = [this](const auto* const begin, const auto* const end) {
        qsizetype breaks = 0;
        for (const auto* p = platform::NextLineBreak(begin, end); p < end; p = platform::NextLineBreak(p + 1, end))
            ++breaks;
        m_starts.reserve(size_t(breaks) + 2);
        const qsizetype unit = sizeof(*begin);
        m_starts.push_back(0);
        for (const auto* p = platform::NextLineBreak(begin, end); p < end; p = platform::NextLineBreak(p + 1, end)) {
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            m_starts.push_back((p + 1 - begin) * unit);
        }
        if (m_starts.back() != (end - begin) * unit)
            m_starts.push_back((end - begin) * unit);
    };
    if (Wide()) {
        const char16_t* begin = reinterpret_cast<const char16_t*>(m_bytes.constData());
        find(begin, begin + m_bytes.size() / 2);
    } else {
        find(m_bytes.constData(), m_bytes.constData() + m_bytes.size());
    }
}

void ScriptText::Clear()
{
    m_bytes = QByteArray();
    m_starts = std::vector<qsizetype>();
    m_line = QString();
}

QStringView ScriptText::Line(qsizetype i) const
{
    const auto [start, end] = Bytes(i);
    const char* const bytes = m_bytes.constData() + start;
    if (Wide())
        return QStringView(reinterpret_cast<const char16_t*>(bytes), (end - start) / 2);
    // A line of UTF-8 or Windows-1252 never decodes to more units than it has bytes.
    if (m_line.size() < end - start)
        m_line.resize(qMax(end - start, qsizetype(256)));
    char16_t* const out = reinterpret_cast<char16_t*>(m_line.data());
    if (m_encoding == platform::TextEncoding::Windows1252)
        return QStringView(out, platform::DecodeWindows1252(bytes, end - start, out) - out);
    return QStringView(out, decodeValidUtf8(bytes, end - start, out) - out);
}

bool ScriptText::IsSeparator(qsizetype i) const
{
    // "GO" and its locale's spellings are at most four units once trimmed of
    // spaces; a longer line is none, whatever its characters. Every line of a
    // run is asked once (twice with progress), so the units are looked at
    // through plain pointers.
    const auto check = [this, i](const auto* start, const auto* end) {
        while (end > start && end[-1] == ' ')
            --end;
        while (start < end && *start == ' ')
            ++start;
        if (start == end || (end - start) * qsizetype(sizeof(*start)) > 16)
            return false;
        if constexpr (sizeof(*start) == 1) {
            // ASCII letters only: 'G' | 0x20 is 'g', and no other byte gives 'g' or 'o'.
            if (end - start == 2 && !((start[0] | start[1]) & 0x80))
                return (start[0] | 0x20) == 'g' && (start[1] | 0x20) == 'o';
        }
        return IsSeparatorLine(Line(i));
    };
    const auto [start, end] = Bytes(i);
    if (Wide()) {
        const char16_t* const units = reinterpret_cast<const char16_t*>(m_bytes.constData());
        return check(units + start / 2, units + end / 2);
    }
    return check(m_bytes.constData() + start, m_bytes.constData() + end);
}

bool ScriptText::IsBlank(qsizetype i) const
{
    const auto [start, end] = Bytes(i);
    if (Wide()) {
        const char16_t* text = reinterpret_cast<const char16_t*>(m_bytes.constData());
        return std::all_of(text + start / 2, text + end / 2, [](char16_t c) { return c == u' ' || c == u'\t'; });
    }
    return std::all_of(m_bytes.constData() + start, m_bytes.constData() + end, [](char c) { return c == ' ' || c == '\t'; });
}

qsizetype ScriptText::TextSize(qsizetype first, qsizetype end) const
{
    const qsizetype bytes = m_starts[size_t(end)] - m_starts[size_t(first)];
    return (Wide() ? bytes / 2 : bytes) + (end - first);
}

// The line and column (both from 1) in the file of a 1-based position in the
// text BatchText(first, end) gives; {0, 0} when it lies outside. A tab stands
// for the two spaces it became, a line break for its CR LF.
std::pair<qsizetype, qsizetype> ScriptRunner::FilePlace(qsizetype first, qsizetype end, qsizetype position) const
{
    qsizetype rest = position - 1;
    for (qsizetype i = first; i < end && rest >= 0; ++i) {
        qsizetype column = 0;
        for (QChar c : m_script.Line(i)) {
            const qsizetype width = c == u'\t' ? 2 : 1;
            if (rest < width)
                return {i + 1, column + 1};
            rest -= width;
            ++column;
        }
        if (rest < 2)
            return {i + 1, column + 1};
        rest -= 2;
    }
    return {0, 0};
}

// A failed batch names its lines in the file, the server's error position as
// a file line and column where it tells one, and where to resume.
void ScriptRunner::LogFailurePlace(const QString& sql, qsizetype number, qsizetype first, qsizetype end,
                                   qsizetype position)
{
    m_log.AddLine(QStringLiteral("Fehler in Stapel %1, %2 von %3.").arg(number).arg(LinesText(first, end), QFileInfo(sql).fileName()));
    if (position > 0) {
        const auto [line, column] = FilePlace(first, end, position);
        if (line > 0)
            m_log.AddLine(QStringLiteral("Fehlerstelle: Zeile %1, Spalte %2.").arg(line).arg(column));
    }
    LogResume(first);
}

// The lines [first, end) of a batch; a batch of no lines names its GO line.
QString ScriptRunner::LinesText(qsizetype first, qsizetype end)
{
    if (end - first > 1)
        return QStringLiteral("Zeilen %1–%2").arg(first + 1).arg(end);
    return QStringLiteral("Zeile %1").arg(end > first ? first + 1 : end + 1);
}

QString BatchText(const ScriptText& script, qsizetype first, qsizetype end)
{
    QString batch;
    batch.reserve(script.TextSize(first, end));
    for (qsizetype i = first; i < end; ++i) {
        if (i > first)
            batch.append(u"\r\n");
        const QStringView line = script.Line(i);
        if (!line.contains(u'\t')) {
            batch.append(line);
            continue;
        }
        for (QChar c : line) {
            if (c == u'\t')
                batch.append(u"  ");
            else
                batch.append(c);
        }
    }
    return batch;
}

QByteArray Utf8BatchText(const ScriptText& script, qsizetype first, qsizetype end)
{
    if (script.Encoding() != platform::TextEncoding::Utf8)
        return BatchText(script, first, end).toUtf8();
    // Measured first, so that the batch is one allocation filled in place;
    // tabs are looked for with memchr, since most lines hold none.
    const auto nextTab = [](const char* p, const char* end) {
        const void* tab = std::memchr(p, '\t', size_t(end - p));
        return tab ? static_cast<const char*>(tab) : end;
    };
    qsizetype size = 2 * std::max(end - first - 1, qsizetype(0));
    for (qsizetype i = first; i < end; ++i) {
        const QByteArrayView line = script.Utf8Line(i);
        size += line.size();
        for (const char* p = nextTab(line.begin(), line.end()); p < line.end(); p = nextTab(p + 1, line.end()))
            ++size;
    }
    QByteArray batch(size, Qt::Uninitialized);
    char* out = batch.data();
    for (qsizetype i = first; i < end; ++i) {
        if (i > first) {
            *out++ = '\r';
            *out++ = '\n';
        }
        const QByteArrayView line = script.Utf8Line(i);
        for (const char* p = line.begin();;) {
            const char* const tab = nextTab(p, line.end());
            std::memcpy(out, p, size_t(tab - p));
            out += tab - p;
            if (tab == line.end())
                break;
            *out++ = ' ';
            *out++ = ' ';
            p = tab + 1;
        }
    }
    return batch;
}

// A separator line is "GO" after trimming blanks and upper-casing by the
// user's locale. Upper-casing never shortens a text, so only short lines need
// a closer look. In every locale the only ASCII letters that upper-case to G
// and O are g, G, o and O, so an ASCII line is decided without the locale's
// (slow) case mapping; other short lines take the full comparison.
bool IsSeparatorLine(QStringView view)
{
    while (!view.isEmpty() && view.front() == u' ')
        view = view.sliced(1);
    while (!view.isEmpty() && view.back() == u' ')
        view.chop(1);
    if (view.isEmpty() || view.size() > 4)
        return false;
    if (std::all_of(view.begin(), view.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return view.size() == 2 && (view[0] == u'G' || view[0] == u'g') && (view[1] == u'O' || view[1] == u'o');
    return orn7_str::SameTrimmedText(view.toString(), QStringLiteral("GO"));
}

bool HoldsText(QStringView line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c != u' ' && c != u'\t'; });
}

bool HoldsText(const ScriptText& script, qsizetype first, qsizetype end)
{
    for (qsizetype i = first; i < end; ++i)
        if (!script.IsBlank(i))
            return true;
    return false;
}

} // namespace app
