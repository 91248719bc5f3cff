// Start-up of the window program: from starting the process to the end of
// the main window's first paint, beside its peer, a bare Qt Widgets window
// with the same kinds of controls started the same way (the floor that Qt's
// own start-up sets). Both run offscreen with a fresh home, so the settings
// file does not exist (the first start).
//
//   bench_window [ROUNDS]      (default 15) prints the medians
//   bench_window --peer        the peer window itself
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The peer: paints once, then reports like the program does.
class PeerWindow : public QWidget {
public:
    explicit PeerWindow(const QElapsedTimer& sinceMain) : m_sinceMain(sinceMain)
    {
        auto* column = new QVBoxLayout(this);
        column->addWidget(new QLineEdit(this));
        column->addWidget(new QLineEdit(this));
        column->addWidget(new QPushButton(QStringLiteral("SQL Ausführen"), this));
        column->addWidget(new QPlainTextEdit(this));
        resize(793, 282);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, qApp, [this] {
            std::printf("first paint %.1f ms after main\n", double(m_sinceMain.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    const QElapsedTimer& m_sinceMain;
    bool m_painted = false;
};

struct Sample {
    double total;   // process start to the report of the first paint
    double inside;  // main to the first paint, as the process saw it
};

Sample startOnce(const QString& program, const QStringList& args)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORN_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    const double total = double(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(30000);
    double inside = -1;
    std::sscanf(out.constData(), "first paint %lf", &inside);
    if (inside < 0)
        std::fprintf(stderr, "no report from %s: %s\n", qPrintable(program), out.constData());
    return {total, inside};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* name, const QString& program, const QStringList& args, int rounds)
{
    startOnce(program, args);   // warms the file cache
    std::vector<double> total, inside;
    for (int i = 0; i < rounds; ++i) {
        const Sample s = startOnce(program, args);
        total.push_back(s.total);
        inside.push_back(s.inside);
    }
    std::printf("%-14s start to first paint: median %6.1f ms (min %6.1f, max %6.1f); main to first paint: median %6.1f ms\n",
                name, median(total), *std::min_element(total.begin(), total.end()),
                *std::max_element(total.begin(), total.end()), median(inside));
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0) {
        QApplication app(argc, argv);
        PeerWindow w(sinceMain);
        w.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    std::printf("%d rounds each, offscreen, first start (no settings file)\n", rounds);
    report("ornUDLScript", QStringLiteral(ORN_PROGRAM), {}, rounds);
    report("peer (Qt)", QCoreApplication::applicationFilePath(), {QStringLiteral("--peer")}, rounds);
    return 0;
}
