// The key combo box with many entries, beside its peer, a plain QComboBox
// that checks with findText before each insert:
// - filling: N AddKey calls (each looks the key up, letter case ignored);
//   the peer fills PEER_N entries (its check is linear, the filling
//   quadratic, so it gets fewer);
// - one keystroke of the incremental search over N entries, whose only hit
//   is the last entry: the first keystroke and one after a Backspace, and
//   one with Wraparound; the peer: the same keystroke into a plain
//   QComboBox's own keyboard search over the same N entries;
// - a saved list of SAVED entries restored by the parameter store (Laden);
//   the peer: the same keys read from the same file inside one group and put
//   into a plain QComboBox with the findText check.
// Usage: bench_keycombobox [N] [ROUNDS] [PEER_N] [SAVED]
#include "controls/edit/orn7_KeyComboBox.h"
#include "forms/orn7_Parameter.h"
#include "platform/IniFile.h"
#include "platform/forms/Components.h"
#include "platform/forms/Form.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

class Tbench_KeyForm : public platform::TForm {
    Q_OBJECT
public:
    explicit Tbench_KeyForm(const QString& file)
    {
        platform::SetTag(box, 99);
        box->SetornPAR_Save_Keys(true);
        par->TagInclusive = 99;
        par->DateiName = file;
    }
    TornParameter* par = platform::Own(this, new TornParameter, QStringLiteral("par"));
    TornKeyComboBox* box = platform::Own(this, new TornKeyComboBox(this), QStringLiteral("cbPfad"));
};

namespace {

const QString kSection = QStringLiteral("Tbench_KeyForm");

// Keys and texts as a list of paths would have them; no text begins with "Z"
// but the last one.
QString keyOf(int i) { return QStringLiteral("K%1").arg(i); }
QString textOf(int i, int n)
{
    return i == n - 1 ? QStringLiteral("Zuletzt") : QStringLiteral("/home/benutzer/daten/skript_%1.sql").arg(i);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall time of each measurement, and the processor time this thread spent in
// it: on a machine shared with other work the wall time also holds the waits
// for a processor.
std::vector<double> g_cpu;

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    work();
    const double wall = timer.nsecsElapsed() / 1e6;
    g_cpu.push_back(threadCpuMs() - cpu);
    return wall;
}

void fail(const char* what)
{
    std::fprintf(stderr, "bench_keycombobox: %s\n", what);
    std::exit(1);
}

void peerInsert(QComboBox& box, const QString& key, const QString& text)
{
    if (box.findText(text, Qt::MatchFixedString) < 0)
        box.addItem(text, key);
}

void fillKeyBox(TornKeyComboBox& box, int n)
{
    for (int i = 0; i < n; ++i)
        box.AddKey(keyOf(i), textOf(i, n));
}

void type(QWidget* w, char c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QLatin1Char(c)));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QLatin1Char(c)));
    QApplication::sendEvent(w, &release);
}

// The CPU times of one kind of measurement, taken from g_cpu in the order they were made.
struct Series {
    std::vector<double> wall, cpu;
    void add(double wallMs) { wall.push_back(wallMs); cpu.push_back(g_cpu.back()); }
};

void print(const char* what, int n, const Series& series)
{
    std::printf("%-46s entries %7d  rounds %2zu  median wall %9.2f ms  cpu %9.2f ms\n", what, n,
                series.wall.size(), median(series.wall), median(series.cpu));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int peerN = argc > 3 ? std::atoi(argv[3]) : 10000;
    const int saved = argc > 4 ? std::atoi(argv[4]) : 1000;
    QTemporaryDir dir;
    if (!dir.isValid() || n < 2 || rounds < 1 || saved < 1)
        return 1;

    // Filling.
    Series fill, peerFill, firstKey, nextKey, wrapKey, peerKey, restore, peerRestore;
    for (int r = 0; r < rounds; ++r) {
        TornKeyComboBox box;
        fill.add(elapsedMs([&] { fillKeyBox(box, n); }));
        if (box.count() != n)
            fail("AddKey lost entries");
        if (peerN > 0) {
            QComboBox peer;
            peerFill.add(elapsedMs([&] {
                for (int i = 0; i < peerN; ++i)
                    peerInsert(peer, keyOf(i), textOf(i, peerN));
            }));
        }
    }
    print("AddKey (TornKeyComboBox)", n, fill);
    if (peerN > 0)
        print("findText + addItem (peer, QComboBox)", peerN, peerFill);

    // One keystroke of the search: the only hit is the last entry.
    for (int r = 0; r < rounds; ++r) {
        TornKeyComboBox box;
        fillKeyBox(box, n);
        firstKey.add(elapsedMs([&] { type(&box, 'z'); }));
        if (box.Key() != keyOf(n - 1))
            fail("the search missed the last entry");
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QApplication::sendEvent(&box, &backspace);
        nextKey.add(elapsedMs([&] { type(&box, 'z'); }));
        box.SetWraparound(true);
        wrapKey.add(elapsedMs([&] { type(&box, 'z'); }));

        QComboBox peer;
        for (int i = 0; i < n; ++i)
            peer.addItem(textOf(i, n), keyOf(i));
        peer.setCurrentIndex(0);
        peerKey.add(elapsedMs([&] { type(&peer, 'z'); }));
        if (peer.currentIndex() != n - 1)
            fail("the peer's search missed the last entry");
    }
    print("first search keystroke", n, firstKey);
    print("next search keystroke", n, nextKey);
    print("search keystroke with Wraparound", n, wrapKey);
    print("keyboard search keystroke (peer, QComboBox)", n, peerKey);

    // A saved list restored by the store.
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    {
        Tbench_KeyForm form(path);
        fillKeyBox(*form.box, saved);
        form.box->SetKey(keyOf(saved / 2));
        form.par->Speichern();
    }
    for (int r = 0; r < rounds; ++r) {
        Tbench_KeyForm form(path);
        restore.add(elapsedMs([&] { form.par->Laden(); }));
        if (form.box->count() != saved || form.box->Key() != keyOf(saved / 2))
            fail("Laden did not give the list back");
        QComboBox peer;
        peerRestore.add(elapsedMs([&] {
            platform::TIniFile ini(path);
            const platform::TIniFileUpdate group(ini);
            for (int i = 0;; ++i) {
                const QString entry = ini.ReadString(kSection, QStringLiteral("cbPfad_Keys_%1").arg(i, 2, 10, QLatin1Char('0')),
                                                     QStringLiteral("@#@"));
                if (entry == QLatin1String("@#@"))
                    break;
                peerInsert(peer, entry.section(QLatin1Char(';'), 0, 0), entry.section(QLatin1Char(';'), 1, 1));
            }
            peer.setCurrentIndex(peer.findData(ini.ReadString(kSection, QStringLiteral("cbPfad"), QString())));
        }));
        if (peer.count() != saved)
            fail("the peer did not read the list back");
    }
    print("saved list restored by Laden", saved, restore);
    print("same keys read into QComboBox (peer)", saved, peerRestore);
    return 0;
}

#include "bench_keycombobox.moc"
