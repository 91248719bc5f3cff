// Saving and loading a form whose memo holds 10,000 lines through its
// parameter store (one key per line; the store groups a whole save or load
// into one pass over the file) against the peer: the same keys written and
// read one by one, each write rewriting the file and each read reading it.
// Usage: bench_parameter [LINES] [ROUNDS] [PEER_ROUNDS]
#include "forms/orn7_Parameter.h"
#include "platform/IniFile.h"
#include "platform/forms/Components.h"
#include "platform/forms/Form.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSaved = 99;

}

class Tbench_Form : public platform::TForm {
    Q_OBJECT
public:
    explicit Tbench_Form(const QString& file)
    {
        platform::SetTag(memo, kSaved);
        par->TagInclusive = kSaved;
        par->DateiName = file;
    }
    TornParameter* par = platform::Own(this, new TornParameter, QStringLiteral("par"));
    QPlainTextEdit* memo = platform::Own(this, new QPlainTextEdit(this), QStringLiteral("meNotiz"));
};

namespace {

const QString kSection = QStringLiteral("Tbench_Form");

QString memoText(int lines)
{
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text.append(QStringLiteral("Zeile %1 der Notiz mit etwas Text, Umlaute äöü").arg(i));
    return text.join(QLatin1Char('\n'));
}

// The store's save and load.
void storeSave(Tbench_Form& form) { form.par->Speichern(); }
void storeLoad(Tbench_Form& form) { form.par->Laden(); }

// The peer: what the store writes and reads, one operation at a time.
void peerSave(Tbench_Form& form)
{
    platform::TIniFile ini(form.par->DateiName);
    ini.EraseSection(kSection);
    const QStringList lines = form.memo->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        ini.WriteString(kSection, QStringLiteral("meNotiz_") + QString::number(i), lines.at(i));
}

void peerLoad(Tbench_Form& form)
{
    platform::TIniFile ini(form.par->DateiName);
    QStringList lines;
    for (int i = 0;; ++i) {
        QString line = ini.ReadString(kSection, QStringLiteral("meNotiz_") + QString::number(i), QStringLiteral("@#@"));
        if (line == QLatin1String("@#@"))
            break;
        lines.append(std::move(line));
    }
    form.memo->setPlainText(lines.join(QLatin1Char('\n')));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

using Step = void (*)(Tbench_Form&);

// Each round saves into a fresh file, empties the memo and loads it back.
void report(const char* name, const QString& path, const QString& text, int rounds, Step save, Step load)
{
    if (rounds < 1)
        return;
    std::vector<double> saves, loads;
    for (int r = 0; r < rounds; ++r) {
        QFile::remove(path);
        Tbench_Form form(path);
        form.memo->setPlainText(text);
        saves.push_back(elapsedMs([&] { save(form); }));
        form.memo->clear();
        loads.push_back(elapsedMs([&] { load(form); }));
        if (form.memo->toPlainText() != text) {
            std::fprintf(stderr, "bench_parameter: %s did not give the memo back\n", name);
            std::exit(1);
        }
    }
    std::printf("%-22s lines %6lld  rounds %2d  median save %10.1f ms  load %10.1f ms\n", name,
                static_cast<long long>(text.count(QLatin1Char('\n')) + 1), rounds, median(saves), median(loads));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const int peerRounds = argc > 3 ? std::atoi(argv[3]) : 1;
    QTemporaryDir dir;
    if (!dir.isValid() || lines < 1)
        return 1;
    const QString path = dir.filePath(QStringLiteral("bench.ini"));
    const QString text = memoText(lines);
    report("TornParameter", path, text, rounds, storeSave, storeLoad);
    report("one by one (peer)", path, text, peerRounds, peerSave, peerLoad);
    return 0;
}

#include "bench_parameter.moc"
