// Saving and loading 10,000 settings values: inside one group each (one read
// and one rewrite of the file) against the peer, the same values written and
// read one by one (each operation reads the file, each write rewrites it).
// Usage: bench_ini [VALUES] [ROUNDS] [PEER_ROUNDS]
#include "platform/IniFile.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using platform::TIniFile;

namespace {

constexpr int kKeysPerSection = 100;

// Made before the clock runs, so the figures hold only the settings file's work.
struct Entry {
    QString section, key, value;
};

std::vector<Entry> entries(int values)
{
    std::vector<Entry> result;
    for (int i = 0; i < values; ++i)
        result.push_back({QStringLiteral("Form%1").arg(i / kKeysPerSection), QStringLiteral("ed_Feld%1").arg(i),
                          QStringLiteral("Wert %1 mit etwas Text").arg(i)});
    return result;
}

struct Times {
    double write = 0, read = 0;
};

Times runOnce(const QString& path, const std::vector<Entry>& values, bool grouped)
{
    QFile::remove(path);
    TIniFile ini(path);
    QElapsedTimer timer;
    Times t;
    timer.start();
    {
        std::optional<platform::TIniFileUpdate> group;
        if (grouped) group.emplace(ini);
        for (const Entry& e : values)
            ini.WriteString(e.section, e.key, e.value);
    }
    t.write = timer.nsecsElapsed() / 1e6;
    timer.restart();
    qsizetype wrong = 0;
    {
        std::optional<platform::TIniFileUpdate> group;
        if (grouped) group.emplace(ini);
        for (const Entry& e : values)
            wrong += ini.ReadString(e.section, e.key, QString()) != e.value;
    }
    t.read = timer.nsecsElapsed() / 1e6;
    if (wrong != 0) {
        std::fprintf(stderr, "bench_ini: %lld values did not read back\n", static_cast<long long>(wrong));
        std::exit(1);
    }
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(const char* name, const QString& path, const std::vector<Entry>& values, int rounds, bool grouped)
{
    if (rounds < 1) return;
    std::vector<double> writes, reads, totals;
    for (int r = 0; r < rounds; ++r) {
        const Times t = runOnce(path, values, grouped);
        writes.push_back(t.write);
        reads.push_back(t.read);
        totals.push_back(t.write + t.read);
    }
    std::printf("%-22s values %6d  rounds %2d  median write %10.1f ms  read %10.1f ms  total %10.1f ms\n", name, int(values.size()),
                rounds, median(writes), median(reads), median(totals));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int values = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const int peerRounds = argc > 3 ? std::atoi(argv[3]) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    const std::vector<Entry> list = entries(values);
    report("grouped", path, list, rounds, true);
    report("one by one (peer)", path, list, peerRounds, false);
    return 0;
}
