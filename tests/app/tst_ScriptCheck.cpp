// The script check and the quote replacement read comments and literals by
// one rule: where the check warns that a GO line would fall inside a comment
// or a literal, the replacement leaves a double quote at that place alone,
// and where the check sees code, the replacement turns it into a single one.
#include "app/ScriptCheck.h"
#include "db/orn9_ado.h"
#include "TestFiles.h"
#include <QtTest>

class tst_ScriptCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The check's report on a script of these lines closed by a GO line.
    QStringList report(const QString& lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("regel.sql"));
        writeBytes(path, (lines + QStringLiteral("\nGO\n")).toUtf8());
        QStringList out;
        app::CheckScript(path, [&out](const QString& line) { out.append(line); });
        return out;
    }

private Q_SLOTS:
    void oneRule_data()
    {
        QTest::addColumn<QString>("lines");    // one batch, lines split at \n
        QTest::addColumn<QString>("sent");     // the batch as sent (lines joined with CR LF)
        QTest::addColumn<QString>("inside");   // what a GO after the batch falls into, and its first line
        const auto row = [](const char* name, const char16_t* lines, const char16_t* sent, const char* inside) {
            QTest::newRow(name) << QString::fromUtf16(lines) << QString::fromUtf16(sent) << QString::fromLatin1(inside);
        };
        row("code", u"SELECT \"a\"", u"SELECT 'a'", "");
        row("nested comment, closed", u"/* a /* b */ \"c\" */ SELECT \"d\"", u"/* a /* b */ \"c\" */ SELECT 'd'", "");
        row("nested comment, open", u"/* a\n/* b */ \"c\"", u"/* a\r\n/* b */ \"c\"", "Blockkommentar 1");
        row("nested comment closed a line later", u"/* /* x */\n*/ SELECT \"d\"", u"/* /* x */\r\n*/ SELECT 'd'", "");
        row("comment opened on a later line", u"SELECT \"a\"\n/* \"b\"", u"SELECT 'a'\r\n/* \"b\"", "Blockkommentar 2");
        row("slash star slash", u"/*/ \"a\" */ \"b\"", u"/*/ \"a\" */ 'b'", "");
        row("line comment hides a comment start", u"-- /*\nSELECT \"a\"", u"-- /*\r\nSELECT 'a'", "");
        row("comment hides a line comment", u"/* -- */ \"a\"", u"/* -- */ 'a'", "");
        row("literal keeps double quotes", u"SELECT 'a \"b\" c', \"d\"", u"SELECT 'a \"b\" c', 'd'", "");
        row("literal hides comment marks", u"SELECT '/*', '--', \"a\"", u"SELECT '/*', '--', 'a'", "");
        row("literal over lines", u"SELECT 'it''s\n\"x\"", u"SELECT 'it''s\r\n\"x\"", "Zeichenkette 1");
        row("double-quoted text over lines", u"SELECT 1\nSELECT \"a\nb", u"SELECT 1\r\nSELECT 'a\r\nb", "Zeichenkette 2");
        row("double-quoted text ended by a single quote", u"SELECT \"it's", u"SELECT 'it's", "");
        row("doubled quote in a double-quoted text", u"SELECT \"a\"\"b\"", u"SELECT 'a''b'", "");
        row("double-quoted text hides comment marks", u"SELECT \"a -- /*\"", u"SELECT 'a -- /*'", "");
    }

    void oneRule()
    {
        QFETCH(QString, lines);
        QFETCH(QString, sent);
        QFETCH(QString, inside);
        QString batch = lines;
        batch.replace(u'\n', QStringLiteral("\r\n"));
        QCOMPARE(orn9_ado::SQLBefehlsText(batch), sent);

        // A probe after the batch comes out as in code, "q" replaced and the
        // comment kept, exactly where the check sees code: in a literal or a
        // comment it stays as it is, in a "..." text its quotes pair otherwise.
        const QString probe = orn9_ado::SQLBefehlsText(batch + QStringLiteral("\r\n\"q\" /*\"r\"*/"));
        QCOMPARE(probe.endsWith(QStringLiteral("\r\n'q' /*\"r\"*/")), inside.isEmpty());

        const qsizetype go = lines.count(u'\n') + 2;
        const QStringList out = report(lines);
        const QString where = inside.section(u' ', 0, 0);
        const QString first = inside.section(u' ', 1, 1);
        const QString warning =
            where == QLatin1String("Blockkommentar")
                ? QStringLiteral("Warnung: Zeile %1: GO in einem Blockkommentar, der in Zeile %2 beginnt; der Stapel wird hier trotzdem getrennt.").arg(go).arg(first)
                : QStringLiteral("Warnung: Zeile %1: GO in einer Zeichenkette, die in Zeile %2 beginnt; der Stapel wird hier trotzdem getrennt.").arg(go).arg(first);
        QCOMPARE(out.contains(warning), !inside.isEmpty());
        QCOMPARE(out.last().endsWith(QStringLiteral("keine Auffälligkeiten.")), inside.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ScriptCheck)
#include "tst_ScriptCheck.moc"
