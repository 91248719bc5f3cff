// The program as a user's machine gets it: installed under a prefix of its
// own, and packed as a Debian package. What the install puts down is checked
// as the desktop uses it (desktop entry, icon sizes, file type, manual page),
// and the installed program runs the example without a window.
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Result of one child run. exitCode stays -1 when the program did not finish in time or did not
// exit normally, so every `exitCode == 0` check fails in those cases too.
struct Output {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program with the given environment and waits up to 240000 ms (four minutes). If the
// wait fails, it kills the process and returns exitCode -1 with only a message in err. Qt's
// waitForFinished also returns false when the program cannot be started at all, so that case ends
// here as well. Otherwise both output streams are read whole and decoded as UTF-8.
Output runProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Output o;
    if (!p.waitForFinished(240000)) {
        p.kill();
        // Waits again after kill so the process has ended before the QProcess goes out of scope.
        p.waitForFinished();
        o.err = QStringLiteral("did not end: ") + program;
        return o;
    }
    // A crash gives -1 instead of whatever exit code QProcess reports for it.
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

// Maps both given code points to an ASCII '-' and collapses every whitespace run to one space.
// Text from --help and from man can then be compared by words, whatever their wrapping and
// indentation.
QString simplified(QString text)
{
    return text.replace(QChar(0x2010), QLatin1Char('-')).replace(QChar(0x2212), QLatin1Char('-')).simplified();
}

// Kept as strings because each size fills the "%1x%1" folder name and, through toInt, gives the
// pixel size the PNG must have.
const QStringList kIconSizes{QStringLiteral("16"),  QStringLiteral("24"),  QStringLiteral("32"), QStringLiteral("48"),
                             QStringLiteral("64"),  QStringLiteral("128"), QStringLiteral("256")};

} // namespace

// initTestCase installs the build into m_prefix, and every later test reads the installed tree
// from there. m_work holds what the tests create themselves: the fake home, the copied examples,
// the UTF-16 probe file and the built package.
class tst_Install : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;
    // Scratch folder removed with the test object. Its "home" subfolders are named in
    // headlessEnvironment but never created here.
    QTemporaryDir m_work;

    // Absolute path of a file below the install prefix, e.g. "bin/ornUDLScript" becomes
    // "<prefix>/bin/ornUDLScript".
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    QString program() const { return installed(QStringLiteral("bin/ornUDLScript")); }

    // Environment for running the installed program with no window. The display variables are
    // dropped so no display server can be reached, and HOME plus the XDG data and config homes
    // point into m_work. The run then neither reads nor writes the user's own settings.
    QProcessEnvironment headlessEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), m_work.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_work.filePath(QStringLiteral("home/data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_work.filePath(QStringLiteral("home/config")));
        return env;
    }

    // The manual page as man shows it, on one long line per paragraph.
    QString manualText() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A page width of 1000 keeps man from wrapping, which manualPageSaysWhatHelpSays needs to
        // match whole descriptions.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("1000"));
        // Fixes the output encoding to UTF-8, which runProgram decodes, and keeps the headings in
        // the form the test searches for.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
        // -l reads the given file instead of searching the manual path; -P cat sends the page to
        // standard output without a pager waiting for input.
        const Output o = runProgram(QStringLiteral("man"), {QStringLiteral("-l"), QStringLiteral("-P"),
                                                            QStringLiteral("cat"),
                                                            installed(QStringLiteral("share/man/man1/ornUDLScript.1.gz"))},
                                    env);
        // An empty string on failure makes the heading check in manualPageSaysWhatHelpSays fail
        // with its own message.
        return o.exitCode == 0 ? o.out : QString();
    }

private Q_SLOTS:
    // Runs `cmake --install` from the build folder into the temporary prefix. ORN_CMAKE and
    // ORN_BUILD_DIR come in as compile-time macros. A failed install stops the whole test case
    // here, so no later test runs against a half-filled prefix.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid() && m_work.isValid());
        const Output o = runProgram(QStringLiteral(ORN_CMAKE),
                                    {QStringLiteral("--install"), QStringLiteral(ORN_BUILD_DIR), QStringLiteral("--prefix"),
                                     m_prefix.path()});
        QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
        // The installed types are found where a desktop looks for them.
        qputenv("XDG_DATA_DIRS", (installed(QStringLiteral("share")) + QStringLiteral(":/usr/share")).toUtf8());
    }

    void installedFiles()
    {
        // A file that is absent or lacks the executable bit fails here.
        QVERIFY(QFileInfo(program()).isExecutable());
        for (const QString& size : kIconSizes) {
            // Each PNG must load and have exactly the pixel size of its folder name, e.g.
            // "48x48/apps" must hold a 48 by 48 image.
            const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/ornUDLScript.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size.toInt(), size.toInt()));
        }
        QFile svg(installed(QStringLiteral("share/icons/hicolor/scalable/apps/ornUDLScript.svg")));
        // Only the root element is checked: the file must parse far enough to start with an <svg>
        // element.
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
    }

    void desktopEntry()
    {
        const QString entry = installed(QStringLiteral("share/applications/ornUDLScript.desktop"));
        // desktop-file-validate checks the syntax; its messages become the failure text.
        const Output check = runProgram(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines are split on '\n' only, so each expected key must match a whole line exactly,
        // including its trailing ';'.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("Exec=ornUDLScript %F")));
        QVERIFY(lines.contains(QStringLiteral("Icon=ornUDLScript")));
        QVERIFY(lines.contains(QStringLiteral("Categories=Development;Database;")));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-oledb-udl;application/sql;")));
    }

    // The data-link type by its name and, without a telling name, by the
    // "[oledb]" header Windows writes in UTF-16.
    void dataLinkFileType()
    {
        // Builds the MIME cache from the installed share/mime/packages. Because initTestCase put
        // the installed share folder on XDG_DATA_DIRS, QMimeDatabase then sees the program's
        // types. Any text on standard error counts as a failure, even with exit code 0.
        const Output check = runProgram(QStringLiteral("update-mime-database"), {installed(QStringLiteral("share/mime"))});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        QVERIFY2(check.err.isEmpty(), qPrintable(check.err));

        // The name has no extension, so only the file's content can identify the type.
        QFile udl(m_work.filePath(QStringLiteral("Verbindung")));
        QVERIFY(udl.open(QIODevice::WriteOnly));
        // UTF-16 little-endian byte order mark. The char16_t literal that follows is written as
        // its raw code units.
        udl.write("\xff\xfe");
        udl.write(reinterpret_cast<const char*>(u"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"),
                  62 * 2);
        udl.close();

        QMimeDatabase db;
        // The default match mode looks at both name and content; with a name that says nothing,
        // the "[oledb]" header must decide.
        const QMimeType byContent = db.mimeTypeForFile(udl.fileName());
        QCOMPARE(byContent.name(), QStringLiteral("application/x-oledb-udl"));
        // A path that does not exist, with an upper-case extension, checked by name alone.
        QCOMPARE(db.mimeTypeForFile(QStringLiteral("/nirgends/lager.UDL"), QMimeDatabase::MatchExtension).name(),
                 QStringLiteral("application/x-oledb-udl"));
        // comment() gives the type description in the default locale, so switching to German
        // selects the translated comment from the installed XML. The C locale is set back
        // afterwards for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(byContent.comment(), QStringLiteral("OLE-DB-Datenverknüpfung"));
        QLocale::setDefault(QLocale::c());
    }

    void installedProgramRunsExample()
    {
        // ORN_SOURCE_DIR is read from the environment at run time, not built in. The examples are
        // copied into m_work so the run uses paths inside the scratch folder.
        const QString examples = qEnvironmentVariable("ORN_SOURCE_DIR") + QStringLiteral("/examples/");
        for (const char* name : {"example.udl", "example.sql"})
            QVERIFY(QFile::copy(examples + QLatin1String(name), m_work.filePath(QLatin1String(name))));
        // `--run` with a data-link file and a script runs without a window, in the environment
        // from headlessEnvironment.
        const Output o = runProgram(program(), {QStringLiteral("--run"), m_work.filePath(QStringLiteral("example.udl")),
                                                m_work.filePath(QStringLiteral("example.sql"))},
                                    headlessEnvironment());
        QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
        // The program must print the full script path followed by " abgearbeitet." This is the
        // same completion line the ScriptRunner tests expect in the log.
        QVERIFY2(o.out.contains(m_work.filePath(QStringLiteral("example.sql")) + QStringLiteral(" abgearbeitet.")),
                 qPrintable(o.out));
    }

    // Every option --help lists stands in the manual page with the same
    // words, and the page lists no option the program does not know.
    void manualPageSaysWhatHelpSays()
    {
        // --help must succeed even with no display available.
        const Output help = runProgram(program(), {QStringLiteral("--help")}, headlessEnvironment());
        QCOMPARE(help.exitCode, 0);
        const QString page = manualText();
        // BEZEICHNUNG is a heading of the German page; its absence means man failed and manualText
        // returned empty.
        QVERIFY2(page.contains(QStringLiteral("BEZEICHNUNG")), "man could not show the installed page");
        const QString flat = simplified(page);

        // An option that takes a value shows its name: "--from-line <N>".
        static const QRegularExpression optionLine(
            QStringLiteral("^\\s+(-[^ ]+(?: <[^>]+>)?(?:, -[^ ]+(?: <[^>]+>)?)*)\\s{2,}(.+)$"));
        // Picks every option name out of the names column. Value placeholders such as "<N>" start
        // with '<' and are not taken.
        static const QRegularExpression optionName(QStringLiteral("--?[A-Za-z][A-Za-z0-9-]*"));
        QStringList helpOptions;
        QStringList lines = help.out.split(QLatin1Char('\n'));
        // For a line like "  --from-line <N>   Start at line N", capture 1 is "--from-line <N>"
        // and capture 2 is "Start at line N". A line with fewer than two spaces before the text is
        // not read as an option line.
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = optionLine.match(lines.at(i));
            if (!m.hasMatch())
                continue;
            QString description = m.captured(2);
            // A long description goes on, indented, on the lines below.
            while (i + 1 < lines.size() && lines.at(i + 1).startsWith(QStringLiteral("      "))
                   && !optionLine.match(lines.at(i + 1)).hasMatch())
                description += QLatin1Char(' ') + lines.at(++i).trimmed();
            // Each name must appear somewhere in the page text; this does not check that it
            // appears in the options section.
            auto names = optionName.globalMatch(m.captured(1));
            while (names.hasNext()) {
                const QString name = names.next().captured();
                helpOptions.append(name);
                QVERIFY2(flat.contains(name), qPrintable(QStringLiteral("the manual page lacks ") + name));
            }
            // The whole description, with wrapped lines joined and spacing collapsed on both
            // sides, must stand word for word in the page.
            QVERIFY2(flat.contains(simplified(description)),
                     qPrintable(QStringLiteral("the manual page lacks the words of --help: ") + description));
        }
        // Guards against a regex that matched nothing. Without it, every check in the loop above
        // would pass on an empty list.
        QVERIFY2(helpOptions.contains(QStringLiteral("--run")), qPrintable(help.out));

        // The options section of the page names only options --help knows.
        const qsizetype from = page.indexOf(QStringLiteral("\nOPTIONEN"));
        // The section ends at the next heading: a line of four or more capital letters, umlauts or
        // hyphens, searched from just after "OPTIONEN".
        const qsizetype to = page.indexOf(QRegularExpression(QStringLiteral("\\n[A-ZÄÖÜ-]{4,}\\n")), from + 1);
        // Both headings must be found, so a page without an options section fails instead of
        // checking nothing.
        QVERIFY(from >= 0 && to > from);
        // Only names that begin a line indented by exactly seven spaces count as entries. Option
        // names mentioned inside description text are therefore not taken.
        static const QRegularExpression entryStart(QStringLiteral("\\n {7}(--?[A-Za-z][A-Za-z0-9-]*)"));
        auto entries = entryStart.globalMatch(page.mid(from, to - from));
        while (entries.hasNext()) {
            const QString name = entries.next().captured(1);
            QVERIFY2(helpOptions.contains(name), qPrintable(QStringLiteral("--help does not list ") + name));
        }
    }

    // The package holds what the install puts down, and asks for the
    // libraries the program links.
    void debianPackage()
    {
        // Without dpkg-deb the package can be neither listed nor checked, so the test is skipped
        // rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
            QSKIP("no dpkg-deb on this machine");
        const QString out = m_work.filePath(QStringLiteral("package"));
        // Packs with the CPack config the build wrote, into a fresh folder in m_work. The later
        // check for exactly one .deb then sees only this run's output.
        const Output pack = runProgram(QStringLiteral(ORN_CPACK),
                                       {QStringLiteral("--config"), QStringLiteral(ORN_BUILD_DIR "/CPackConfig.cmake"),
                                        QStringLiteral("-B"), out});
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.out + pack.err));
        // The glob takes any version and architecture in the file name; exactly one package must
        // result.
        const QStringList debs = QDir(out).entryList({QStringLiteral("ornUDLScript_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out + QLatin1Char('/') + debs.first();

        // `dpkg-deb -c` lists the archive's files one per line, each path ending the line.
        const Output contents = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
        QCOMPARE(contents.exitCode, 0);
        // Appending '\n' makes each expected path match only where it ends a listed line.
        for (const char* file : {"./usr/bin/ornUDLScript", "./usr/share/applications/ornUDLScript.desktop",
                                 "./usr/share/icons/hicolor/scalable/apps/ornUDLScript.svg",
                                 "./usr/share/icons/hicolor/48x48/apps/ornUDLScript.png",
                                 "./usr/share/mime/packages/ornudlscript.xml", "./usr/share/man/man1/ornUDLScript.1.gz"})
            QVERIFY2(contents.out.contains(QLatin1String(file) + QLatin1Char('\n')), file);

        // `dpkg-deb -f` prints only the named control fields as "Name: value" lines.
        const Output fields = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb,
                                                                      QStringLiteral("Package"), QStringLiteral("Depends"),
                                                                      QStringLiteral("Recommends")});
        QCOMPARE(fields.exitCode, 0);
        QVERIFY2(fields.out.contains(QStringLiteral("Package: ornudlscript")), qPrintable(fields.out));
        // Keeps only the Depends value. For "Depends: a, b\nRecommends: c" it yields "a, b", so
        // the negative check below cannot be met by the Recommends line.
        const QString depends = fields.out.section(QStringLiteral("Depends: "), 1).section(QLatin1Char('\n'), 0, 0);
        for (const char* library : {"libqt6widgets6", "libsqlite3-0", "libpq5", "libodbc2"})
            QVERIFY2(depends.contains(QLatin1String(library)), qPrintable(fields.out));
        // The ODBC driver must be a recommendation, not a hard dependency.
        QVERIFY2(!depends.contains(QStringLiteral("odbc-postgresql")), qPrintable(fields.out));
        QVERIFY2(fields.out.contains(QStringLiteral("Recommends: odbc-postgresql")), qPrintable(fields.out));
    }
};

// A Qt test main without a GUI application object; everything here runs child processes or reads
// files.
QTEST_GUILESS_MAIN(tst_Install)
#include "tst_Install.moc"
