// The script runner at full speed, beside its peers.
//
//   bench_runner batches [N] [ROUNDS]   N one-line INSERT batches, each closed by a GO
//       line, against SQLite on a file in /dev/shm and against PostgreSQL over its
//       unix socket (ORN_PG_SOCKET/ORN_PG_PORT/ORN_PG_USER): the headless program vs.
//       a minimal loop calling sqlite3_exec/PQexec on the same batches vs. the sqlite3
//       shell and psql -f on the same statements. Medians of the rounds.
//   bench_runner pair [N] [ROUNDS]      the same without the shells: the program
//       and the loop in turns, for many rounds at half the time.
//   bench_runner check [MB] [ROUNDS]    --check on an MB-megabyte script of one-line
//       INSERT statements (GO after every 1,000 lines) beside grep -c -x GO on it.
//   bench_runner big [MB] [ROUNDS]      a script of 40-character comment lines with a
//       GO line after every 1,000 lines, against SQLite :memory:, log to /dev/null.
//   bench_runner switches [N] [ROUNDS]  the batches of "batches" through the headless
//       program without switches, with --progress and with --messages, SQLite
//       :memory:, SQLite file and PostgreSQL socket: what each switch costs, as the median of its time
//       over the plain run's round by round.
//
// ORN_PROGRAM in the environment names the program to measure instead of
// the one built beside the benchmark (to set an older build beside it).
// Every contender runs as a process of its own, started the same way, so each
// pays for its start and for reading the file; peak memory is its maximum RSS.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    double seconds;
    double cpuSeconds;
    long maxRssKb;
    int exitCode;
};

// Runs argv with standard output (and standard error when quiet) on /dev/null.
Outcome spawn(const std::vector<std::string>& args, const char* stdinFile = nullptr, bool quiet = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (stdinFile)
        posix_spawn_file_actions_addopen(&fa, 0, stdinFile, O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&fa);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return {s, cpu, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

std::string dataLink(const std::string& providerLine)
{
    const std::string text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + providerLine + "\r\n";
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// The batches of a script: the lines up to each line "GO", as the minimal
// loop sees them (lines joined with the line break they had).
template <class F>
void forEachBatch(const std::string& script, F&& run)
{
    std::string batch;
    size_t pos = 0;
    while (pos < script.size()) {
        size_t end = script.find('\n', pos);
        if (end == std::string::npos)
            end = script.size();
        const std::string_view line(script.data() + pos, end - pos);
        if (line == "GO") {
            if (!batch.empty())
                run(batch);
            batch.clear();
        } else {
            if (!batch.empty())
                batch += "\r\n";
            batch.append(line);
        }
        pos = end + 1;
    }
}

int rawSqlite(const std::string& db, const std::string& file)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK)
        return 1;
    int failures = 0;
    forEachBatch(readAll(file), [&](const std::string& batch) {
        if (sqlite3_exec(h, batch.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ++failures;
    });
    sqlite3_close(h);
    return failures ? 1 : 0;
}

int rawPg(const std::string& conninfo, const std::string& file)
{
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK)
        return 1;
    int failures = 0;
    forEachBatch(readAll(file), [&](const std::string& batch) {
        PGresult* r = PQexec(c, batch.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            ++failures;
        PQclear(r);
    });
    PQfinish(c);
    return failures ? 1 : 0;
}

struct Series {
    explicit Series(const char* n) : name(n) {}
    std::string name;
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long maxRssKb = 0;
    bool failed = false;

    void add(const Outcome& o)
    {
        seconds.push_back(o.seconds);
        cpuSeconds.push_back(o.cpuSeconds);
        maxRssKb = std::max(maxRssKb, o.maxRssKb);
        failed = failed || o.exitCode != 0;
    }
    static double medianOf(std::vector<double> s)
    {
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double median() const { return medianOf(seconds); }
    double cpuMedian() const { return medianOf(cpuSeconds); }
};

// The rank k such that the k-th smallest and the k-th largest of n rounds
// enclose the true median with at least 95 % confidence, whatever the
// rounds' distribution: the largest k with P(Binomial(n, 1/2) < k) <= 2.5 %.
// 0 when n is too small for such a statement (n < 6).
size_t medianBoundRank(size_t n)
{
    // P(X = j) in logarithms, which stay finite for any number of rounds.
    const auto p = [n](size_t j) {
        return std::exp(std::lgamma(double(n) + 1) - std::lgamma(double(j) + 1) - std::lgamma(double(n - j) + 1)
                        - double(n) * std::log(2.0));
    };
    double below = 0;   // P(X < k)
    size_t k = 0;
    while (k < n && below + p(k) <= 0.025) {
        below += p(k);
        ++k;
    }
    return k;
}

// On a shared machine the speed drifts over minutes; the two runs of one
// round lie seconds apart, so their ratio drifts less than the medians do.
void printRatio(const Series& a, const Series& b)
{
    if (a.seconds.empty() || a.seconds.size() != b.seconds.size())
        return;
    std::vector<double> ratios, cpuRatios;
    for (size_t r = 0; r < a.seconds.size(); ++r) {
        ratios.push_back(a.seconds[r] / b.seconds[r]);
        cpuRatios.push_back(a.cpuSeconds[r] / b.cpuSeconds[r]);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(cpuRatios.begin(), cpuRatios.end());
    std::printf("  %s / %s round by round: median %.3fx (cpu %.3fx), range %.3fx .. %.3fx (cpu %.3fx .. %.3fx)\n",
                a.name.c_str(), b.name.c_str(), Series::medianOf(ratios), Series::medianOf(cpuRatios), ratios.front(),
                ratios.back(), cpuRatios.front(), cpuRatios.back());
    const size_t k = medianBoundRank(ratios.size());
    if (k > 0)
        std::printf("    95 %% interval of that median: %.3fx .. %.3fx (cpu %.3fx .. %.3fx), %zu rounds\n",
                    ratios[k - 1], ratios[ratios.size() - k], cpuRatios[k - 1], cpuRatios[cpuRatios.size() - k],
                    ratios.size());
}

void print(const std::vector<Series>& series, double scriptMb, const std::string& against)
{
    const double base = series.size() > 1 ? series[1].median() : 0;
    for (const Series& s : series) {
        // CPU time of the process itself: the figure that stays put on a busy machine
        // (for the servers' share, see the wall time).
        std::printf("  %-34s median %8.3f s (cpu %7.3f s)  %7.1f MB/s  peak RSS %7.1f MB", s.name.c_str(), s.median(),
                    s.cpuMedian(), scriptMb / s.median(), s.maxRssKb * 1024.0 / 1e6);
        if (base > 0 && &s != &series[1])
            std::printf("  %.3fx %s", s.median() / base, against.c_str());
        std::printf("%s\n", s.failed ? "  (FAILED)" : "");
    }
    if (series.size() > 1)
        printRatio(series[0], series[1]);
}

std::string self;
std::string program;

// N one-line INSERT batches in a folder in /dev/shm, with the data-link
// files for SQLite (a file there) and PostgreSQL (when ORN_PG_SOCKET names
// its socket folder).
struct BatchScript {
    std::string dir;
    std::string sqlFile;     // each INSERT closed by a GO line
    std::string stmtFile;    // the same statements without GO, for the shells
    std::string db;          // the SQLite file, removed before each run
    std::string liteUdl;
    std::string memUdl;      // SQLite :memory:, no file work
    std::string pgUdl;       // empty without a server
    std::string socket, port, user, conninfo;
    double mb = 0;

    explicit BatchScript(int n)
    {
        char dirTemplate[] = "/dev/shm/orn-bench-XXXXXX";
        dir = mkdtemp(dirTemplate);
        std::string script = "DROP TABLE IF EXISTS bench;\nCREATE TABLE bench (id INTEGER PRIMARY KEY, txt TEXT);\nGO\n";
        std::string statements = "DROP TABLE IF EXISTS bench;\nCREATE TABLE bench (id INTEGER PRIMARY KEY, txt TEXT);\n";
        for (int i = 1; i <= n; ++i) {
            const std::string insert = "INSERT INTO bench VALUES (" + std::to_string(i) + ", 'Zeile " + std::to_string(i)
                                       + " mit Umlauten \xC3\xA4\xC3\xB6\xC3\xBC');\n";
            script += insert + "GO\n";
            statements += insert;
        }
        sqlFile = dir + "/batches.sql";
        stmtFile = dir + "/statements.sql";
        writeAll(sqlFile, script);
        writeAll(stmtFile, statements);
        mb = script.size() / 1e6;
        db = dir + "/bench.db";
        liteUdl = dir + "/sqlite.udl";
        writeAll(liteUdl, dataLink("Provider=SQLite;Data Source=bench.db"));
        memUdl = dir + "/memory.udl";
        writeAll(memUdl, dataLink("Provider=SQLite;Data Source=:memory:"));
        const char* s = std::getenv("ORN_PG_SOCKET");
        if (s && *s) {
            socket = s;
            port = std::getenv("ORN_PG_PORT") ? std::getenv("ORN_PG_PORT") : "5432";
            user = std::getenv("ORN_PG_USER") ? std::getenv("ORN_PG_USER") : "postgres";
            pgUdl = dir + "/pg.udl";
            writeAll(pgUdl, dataLink("Provider=PostgreSQL;Location=" + socket + ";Data Source=localhost," + port
                                     + ";User ID=" + user + ";Initial Catalog=postgres"));
            conninfo = "host=" + socket + " port=" + port + " user=" + user + " dbname=postgres";
        }
    }
    ~BatchScript() { std::system(("rm -rf " + dir).c_str()); }
    BatchScript(const BatchScript&) = delete;
    BatchScript& operator=(const BatchScript&) = delete;
};

// withShells off leaves out the sqlite3 shell and psql: half the time a
// round, so that twice the rounds narrow the program's ratio to the loop.
int batches(int n, int rounds, bool withShells)
{
    const BatchScript b(n);
    std::printf("%d one-line INSERT batches, script %.2f MB, %d rounds%s\n", n, b.mb, rounds,
                withShells ? "" : ", the program and the loop only");
    const int contenders = withShells ? 3 : 2;

    // SQLite on a file in /dev/shm, fresh for every run.
    std::vector<Series> lite{Series("ornUDLScript --run (SQLite)"), Series("sqlite3_exec loop"), Series("sqlite3 shell")};
    lite.erase(lite.begin() + contenders, lite.end());
    // The order turns from round to round, so that no contender always
    // follows the same one (a server's background work, a warm cache).
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < contenders; ++k) {
            const int c = (r + k) % contenders;
            std::remove(b.db.c_str());
            if (c == 0)
                lite[0].add(spawn({program, "--run", b.liteUdl, b.sqlFile}));
            else if (c == 1)
                lite[1].add(spawn({self, "raw-sqlite", b.db, b.sqlFile}));
            else
                lite[2].add(spawn({"sqlite3", b.db}, b.stmtFile.c_str()));
        }
    }
    std::printf("SQLite file in /dev/shm:\n");
    print(lite, b.mb, "of the loop");

    if (!b.pgUdl.empty()) {
        std::vector<Series> pg{Series("ornUDLScript --run (PostgreSQL)"), Series("PQexec loop"), Series("psql -f")};
        pg.erase(pg.begin() + contenders, pg.end());
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < contenders; ++k) {
                const int c = (r + k) % contenders;
                if (c == 0)
                    pg[0].add(spawn({program, "--run", b.pgUdl, b.sqlFile}));
                else if (c == 1)
                    pg[1].add(spawn({self, "raw-pg", b.conninfo, b.sqlFile}));
                else
                    pg[2].add(spawn({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", b.socket, "-p", b.port, "-U", b.user,
                                     "-d", "postgres", "-f", b.stmtFile}));
            }
        }
        std::printf("PostgreSQL over its unix socket:\n");
        print(pg, b.mb, "of the loop");
    } else {
        std::printf("PostgreSQL: ORN_PG_SOCKET not set, skipped\n");
    }
    std::printf("memory goal: peak <= 2.5 x %.2f MB + 40 MB = %.1f MB\n", b.mb, 2.5 * b.mb + 40);
    return 0;
}

// What --progress and --messages cost on the batches: the plain run and one
// with each switch, in turns within every round; with --messages every batch
// adds its "1 Zeile betroffen." line. Standard error (the progress line) goes
// to /dev/null like the log.
int switches(int n, int rounds)
{
    const BatchScript b(n);
    std::printf("%d one-line INSERT batches, script %.2f MB, %d rounds: the headless program without and with its switches\n",
                n, b.mb, rounds);
    const auto measure = [&](const char* backend, const std::string& udl, bool sqliteFile) {
        std::vector<Series> s{Series("--run"), Series("--run --progress"), Series("--run --messages")};
        const std::vector<std::vector<std::string>> extra{{}, {"--progress"}, {"--messages"}};
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < 3; ++k) {
                const int c = (r + k) % 3;
                if (sqliteFile)
                    std::remove(b.db.c_str());
                std::vector<std::string> args{program, "--run", udl, b.sqlFile};
                args.insert(args.end(), extra[size_t(c)].begin(), extra[size_t(c)].end());
                s[size_t(c)].add(spawn(args, nullptr, true));
            }
        }
        std::printf("%s:\n", backend);
        for (const Series& x : s)
            std::printf("  %-34s median %8.3f s (cpu %7.3f s)%s\n", x.name.c_str(), x.median(), x.cpuMedian(),
                        x.failed ? "  (FAILED)" : "");
        printRatio(s[1], s[0]);
        printRatio(s[2], s[0]);
    };
    // Without a file the run is the program's own work and SQLite's, with
    // little of the kernel's, whose time scatters most on a virtual machine:
    // the switch's share of the run is larger there and better seen.
    measure("SQLite :memory:", b.memUdl, false);
    measure("SQLite file in /dev/shm", b.liteUdl, true);
    if (!b.pgUdl.empty())
        measure("PostgreSQL over its unix socket", b.pgUdl, false);
    else
        std::printf("PostgreSQL: ORN_PG_SOCKET not set, skipped\n");
    std::printf("goal: each switch <= 1.01x the plain run\n");
    return 0;
}

// Runs argv under a tool that writes its summary to the file named by the
// last of toolArgs; answers that file's text.
std::string toolSummary(std::vector<std::string> toolArgs, const std::vector<std::string>& args, const std::string& file)
{
    toolArgs.insert(toolArgs.end(), args.begin(), args.end());
    const Outcome o = spawn(toolArgs, nullptr, true);
    if (o.exitCode != 0)
        std::fprintf(stderr, "%s under %s failed (exit %d)\n", args[0].c_str(), toolArgs[0].c_str(), o.exitCode);
    return readAll(file);
}

// The number after the last occurrence of key in text (digits and commas).
double numberAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.rfind(key);
    if (at == std::string::npos)
        return -1;
    std::string digits;
    for (size_t i = at + key.size(); i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ',' || text[i] == ' '); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            digits += text[i];
    return digits.empty() ? -1 : std::atof(digits.c_str());
}

// What a contender does per batch, counted rather than timed, so that a
// busy or noisy machine does not move it: user-space instructions
// (valgrind's callgrind) and system calls (strace -f), each the difference
// between a run of 2N and one of N batches over N, which cancels start-up
// and connecting.
int cost(int n)
{
    const BatchScript once(n), twice(2 * n);
    std::printf("%d and %d one-line INSERT batches: per batch, user-space instructions and system calls\n", n, 2 * n);
    const std::string out = once.dir + "/tool.out";
    struct Contender {
        std::string name;
        std::function<std::vector<std::string>(const BatchScript&)> args;
        bool sqliteFile;
    };
    std::vector<Contender> contenders{
        {"ornUDLScript --run (SQLite)", [](const BatchScript& b) { return std::vector<std::string>{program, "--run", b.liteUdl, b.sqlFile}; }, true},
        {"sqlite3_exec loop", [](const BatchScript& b) { return std::vector<std::string>{self, "raw-sqlite", b.db, b.sqlFile}; }, true},
        {"ornUDLScript --run --messages (SQLite)", [](const BatchScript& b) { return std::vector<std::string>{program, "--run", "--messages", b.liteUdl, b.sqlFile}; }, true},
        {"ornUDLScript --run --progress (SQLite)", [](const BatchScript& b) { return std::vector<std::string>{program, "--run", "--progress", b.liteUdl, b.sqlFile}; }, true}};
    if (!once.pgUdl.empty()) {
        contenders.push_back({"ornUDLScript --run (PostgreSQL)", [](const BatchScript& b) { return std::vector<std::string>{program, "--run", b.pgUdl, b.sqlFile}; }, false});
        contenders.push_back({"PQexec loop", [](const BatchScript& b) { return std::vector<std::string>{self, "raw-pg", b.conninfo, b.sqlFile}; }, false});
    }
    std::vector<std::pair<double, double>> per;   // instructions, system calls
    for (const Contender& c : contenders) {
        double instructions[2], calls[2];
        for (int k = 0; k < 2; ++k) {
            const BatchScript& b = k == 0 ? once : twice;
            if (c.sqliteFile)
                std::remove(b.db.c_str());
            instructions[k] = numberAfter(toolSummary({"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + out},
                                                      c.args(b), out), "refs:");
            if (c.sqliteFile)
                std::remove(b.db.c_str());
            const std::string trace = toolSummary({"strace", "-f", "-c", "-o", out}, c.args(b), out);
            // The last line: "100.00  seconds  usecs/call  calls  [errors]  total".
            const size_t total = trace.rfind("total");
            const size_t lineStart = total == std::string::npos ? std::string::npos : trace.rfind('\n', total);
            double percent = 0, seconds = 0, usecs = 0, count = -1;
            if (lineStart != std::string::npos)
                std::sscanf(trace.c_str() + lineStart + 1, "%lf %lf %lf %lf", &percent, &seconds, &usecs, &count);
            calls[k] = count;
        }
        per.emplace_back((instructions[1] - instructions[0]) / n, (calls[1] - calls[0]) / n);
        std::printf("  %-40s %8.0f instructions, %6.2f system calls per batch\n", c.name.c_str(), per.back().first, per.back().second);
    }
    const auto compare = [&](size_t a, size_t b) {
        std::printf("  %s beside %s: %+.0f instructions (%+.1f %%), %+.2f system calls per batch\n", contenders[a].name.c_str(),
                    contenders[b].name.c_str(), per[a].first - per[b].first, 100.0 * (per[a].first - per[b].first) / per[b].first,
                    per[a].second - per[b].second);
    };
    compare(0, 1);
    compare(2, 0);
    compare(3, 0);
    if (per.size() > 4)
        compare(4, 5);
    return 0;
}

// An MB-megabyte script of numbered lines (format takes the number as its
// one argument) with a GO line after every 1,000 of them.
void writeScript(const std::string& path, int megabytes, const char* format)
{
    std::ofstream out(path, std::ios::binary);
    const size_t target = size_t(megabytes) * 1000 * 1000;
    size_t written = 0;
    char line[128];
    for (long i = 1; written < target; ++i) {
        const int len = std::snprintf(line, sizeof line, format, i);
        out.write(line, len);
        written += size_t(len);
        if (i % 1000 == 0) {
            out.write("GO\n", 3);
            written += 3;
        }
    }
}

int big(int megabytes, int rounds)
{
    char dirTemplate[] = "/dev/shm/orn-bench-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string sqlFile = dir + "/big.sql";
    // 40 characters and the line break.
    writeScript(sqlFile, megabytes, "-- Kommentarzeile %010ld des Skripts ....\n");
    writeAll(dir + "/mem.udl", dataLink("Provider=SQLite;Data Source=:memory:"));
    const double mb = double(std::ifstream(sqlFile, std::ios::binary | std::ios::ate).tellg()) / 1e6;
    std::printf("comment script %.1f MB, GO after every 1,000 lines, SQLite :memory:, log to /dev/null, %d rounds\n", mb, rounds);
    std::vector<Series> s{Series("ornUDLScript --run")};
    for (int r = 0; r < rounds; ++r)
        s[0].add(spawn({program, "--run", dir + "/mem.udl", sqlFile}));
    print(s, mb, "");
    std::printf("goals: >= 100 MB/s, peak RSS <= 1.5 x %.1f MB = %.1f MB (%.2f x file size measured)\n", mb, 1.5 * mb,
                s[0].maxRssKb * 1024.0 / 1e6 / mb);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}

// --check on a script of one-line INSERT statements with umlauts, a GO
// after every 1,000 lines: every character passes the comment and literal
// scan. The peer is one plain pass over the same file, grep -c -x GO.
int check(int megabytes, int rounds)
{
    char dirTemplate[] = "/dev/shm/orn-bench-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string sqlFile = dir + "/check.sql";
    writeScript(sqlFile, megabytes, "INSERT INTO lager VALUES (%1$ld, 'Zeile %1$ld mit \xC3\xA4\xC3\xB6\xC3\xBC', \"x\"); -- Ende\n");
    // The last batch closed too: nothing is left to warn about.
    std::ofstream(sqlFile, std::ios::binary | std::ios::app).write("GO\n", 3);
    const double mb = double(std::ifstream(sqlFile, std::ios::binary | std::ios::ate).tellg()) / 1e6;
    std::printf("INSERT script %.1f MB, GO after every 1,000 lines, %d rounds\n", mb, rounds);
    std::vector<Series> s{Series("ornUDLScript --check"), Series("grep -c -x GO")};
    for (int r = 0; r < rounds; ++r) {
        s[0].add(spawn({program, "--check", sqlFile}));
        Outcome g = spawn({"grep", "-c", "-x", "GO", sqlFile});
        g.exitCode = 0;
        s[1].add(g);
    }
    print(s, mb, "grep");
    std::printf("goal: >= 150 MB/s\n");
    std::system(("rm -rf " + dir).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    self = argv[0];
    // A long run's parts show as they end, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // ORN_PROGRAM names another build of the program, to compare two.
    program = std::getenv("ORN_PROGRAM") && *std::getenv("ORN_PROGRAM") ? std::getenv("ORN_PROGRAM") : ORN_PROGRAM;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "raw-sqlite" && argc == 4)
        return rawSqlite(argv[2], argv[3]);
    if (mode == "raw-pg" && argc == 4)
        return rawPg(argv[2], argv[3]);
    if (mode == "batches" || mode == "pair")
        return batches(argc > 2 ? std::atoi(argv[2]) : 100000, argc > 3 ? std::atoi(argv[3]) : 5, mode == "batches");
    if (mode == "check")
        return check(argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? std::atoi(argv[3]) : 3);
    if (mode == "switches")
        return switches(argc > 2 ? std::atoi(argv[2]) : 100000, argc > 3 ? std::atoi(argv[3]) : 7);
    if (mode == "cost")
        return cost(argc > 2 ? std::atoi(argv[2]) : 10000);
    if (mode == "big")
        return big(argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? std::atoi(argv[3]) : 3);
    std::fprintf(stderr, "usage: bench_runner batches [N] [ROUNDS] | pair [N] [ROUNDS] | switches [N] [ROUNDS] | big [MB] [ROUNDS] | check [MB] [ROUNDS] | cost [N]\n");
    return 2;
}
