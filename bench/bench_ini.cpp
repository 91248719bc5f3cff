// Saving and loading 10,000 settings values: inside one group each (one read
// and one rewrite of the file) against the peer, the same values written and
// read one by one (each operation reads the file, each write rewrites it).
// Then the memory of reading one value from files of MB megabytes made of one
// kind of line (headers, blank lines, comments, keys, ordinary settings): the
// peak above what the process held before, as a multiple of the file's size,
// against the peer, the file's text alone read the same way.
// Usage: bench_ini [VALUES] [ROUNDS] [PEER_ROUNDS] [MB]   (MB 0: no memory figures)
#include "ProcessMemory.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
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

struct MemoryCase {
    const char* name;
    QByteArray first;                       // before the lines
    std::function<QByteArray(int)> line;    // line i
    QByteArray last;                        // after them: the value read
};

const std::vector<MemoryCase>& memoryCases()
{
    const QByteArray lastSection("[Last]\r\nk=end\r\n");
    static const std::vector<MemoryCase> cases{
        {"headers", {}, [](int) -> QByteArray { return QByteArray("[]\r\n"); }, lastSection},
        {"distinct headers", {}, [](int i) -> QByteArray { return QByteArray("[Form") + QByteArray::number(i) + "]\r\n"; }, lastSection},
        {"blank lines", {}, [](int) -> QByteArray { return QByteArray("\n"); }, lastSection},
        {"comments in the section", "[Last]\r\n", [](int) -> QByteArray { return QByteArray(";\r\n"); }, "k=end\r\n"},
        {"distinct keys in the section", "[Last]\r\n", [](int i) -> QByteArray { return "k" + QByteArray::number(i) + "=\r\n"; }, "k=end\r\n"},
        {"settings", {},
         [](int i) -> QByteArray {
             return (i % 100 == 0 ? "[Form" + QByteArray::number(i / 100) + "]\r\n" : QByteArray())
                 + "ed_Feld" + QByteArray::number(i) + "=Wert " + QByteArray::number(i) + " mit etwas Text\r\n";
         },
         lastSection},
    };
    return cases;
}

// The peak memory of work() above what the process held before, in bytes.
qint64 peakOf(const std::function<void()>& work)
{
    malloc_trim(0);
    const qint64 baseline = statusBytes("VmRSS:");
    resetPeak();
    work();
    return statusBytes("VmHWM:") - baseline;
}

void reportMemory(const QString& path, int megabytes)
{
    for (const MemoryCase& c : memoryCases()) {
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) std::exit(1);
            f.write(c.first);
            QByteArray block;
            for (int i = 0; f.size() + block.size() < qint64(megabytes) << 20; ++i) {
                block += c.line(i);
                if (block.size() >= 1 << 20) { f.write(block); block.clear(); }
            }
            f.write(block);
            f.write(c.last);
        }
        const double size = double(QFileInfo(path).size());
        QString value;
        const qint64 ours = peakOf([&] { value = platform::TIniFile(path).ReadString(QStringLiteral("Last"), QStringLiteral("k"), QString()); });
        if (value != QLatin1String("end")) {
            std::fprintf(stderr, "bench_ini: %s: read \"%s\"\n", c.name, qPrintable(value));
            std::exit(1);
        }
        const qint64 peer = peakOf([&] { platform::ReadTextFile(path); });
        std::printf("memory %-30s file %5.1f MB  peak %7.1f MB = %5.1f x file  (text alone, peer: %5.1f x)\n", c.name,
                    size / (1 << 20), ours / double(1 << 20), ours / size, peer / size);
        std::fflush(stdout);
        QFile::remove(path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int values = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const int peerRounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const int megabytes = argc > 4 ? std::atoi(argv[4]) : 24;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    const std::vector<Entry> list = entries(values);
    report("grouped", path, list, rounds, true);
    report("one by one (peer)", path, list, peerRounds, false);
    if (megabytes > 0)
        reportMemory(path, megabytes);
    return 0;
}
