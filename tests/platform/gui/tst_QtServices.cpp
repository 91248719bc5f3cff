// The Qt message box as the user meets it: real key presses on the box, its
// size beside its text, its place beside the main window.
#include "platform/Services.h"
#include "platform/gui/QtServices.h"
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace platform;

namespace {

// Shows the box of a request and, once it is up, hands it to act; answers
// the box's result.
int showBox(const MessageRequest& request, const std::function<void(QDialog*)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        act(dlg);
        // A box the action left open is closed, so the test goes on.
        if (dlg->isVisible())
            dlg->done(-1);
    });
    return services().message->messageDialog(request);
}

MessageRequest box(MsgDlgType type, const QString& text = QStringLiteral("Text"))
{
    MessageRequest r;
    r.text = text;
    r.type = type;
    r.buttons = mbOK;
    // An error box marks OK as the default; an information box marks none.
    r.defaultResult = type == MsgDlgType::Error ? mrOk : mrNo;
    return r;
}

} // namespace

class tst_QtServices : public QObject {
    Q_OBJECT

    QWidget m_main;
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's file dialog keeps its state (column widths) in the user's
        // configuration; the test has one of its own.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        installQtServices();
        m_main.setGeometry(100, 100, 400, 300);
        m_main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_main));
        setMainForm(&m_main);
    }

    void cleanupTestCase() { setMainForm(nullptr); }

    // The focused button takes Enter and Space, marked as default or not.
    void focusedButtonTakesTheKey_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::newRow("information, Enter") << int(MsgDlgType::Information) << int(Qt::Key_Return);
        QTest::newRow("information, keypad Enter") << int(MsgDlgType::Information) << int(Qt::Key_Enter);
        QTest::newRow("information, Space") << int(MsgDlgType::Information) << int(Qt::Key_Space);
        QTest::newRow("error, Enter") << int(MsgDlgType::Error) << int(Qt::Key_Return);
        QTest::newRow("error, Space") << int(MsgDlgType::Error) << int(Qt::Key_Space);
    }

    void focusedButtonTakesTheKey()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        bool marked = true;
        const int result = showBox(box(MsgDlgType(type)), [&](QDialog* dlg) {
            auto* ok = qobject_cast<QPushButton*>(dlg->focusWidget());
            QVERIFY(ok);
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            marked = ok->isDefault();
            QTest::keyClick(ok, Qt::Key(key));
        });
        QCOMPARE(result, int(mrOk));
        QCOMPARE(marked, MsgDlgType(type) == MsgDlgType::Error);
    }

    // A file name stays on one line; the fixed texts keep their own breaks.
    void boxIsAsWideAsItsText()
    {
        const QString path = QStringLiteral("/home/anwender/Projekte/Lager/SQL_Anweisungen/Update_Lagerbestand.sql");
        int labelHeight = 0, lineHeight = 0, labelWidth = 0, pathWidth = 0;
        showBox(box(MsgDlgType::Error, QStringLiteral("Datei\r") + path + QStringLiteral("\rnicht vorhanden.")), [&](QDialog* dlg) {
            const QList<QLabel*> labels = dlg->findChildren<QLabel*>();
            for (QLabel* label : labels) {
                if (label->text().isEmpty())
                    continue;   // the icon
                labelHeight = label->height();
                labelWidth = label->width();
                lineHeight = label->fontMetrics().lineSpacing();
                pathWidth = label->fontMetrics().horizontalAdvance(path);
            }
        });
        QVERIFY2(labelWidth >= pathWidth, qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(pathWidth)));
        QVERIFY2(labelHeight < 4 * lineHeight, qPrintable(QString::number(labelHeight)));
    }

    // A line wider than the share of the screen a box may take wraps there.
    void longLineWraps()
    {
        const QString line = QString(400, u'x').replace(u'x', QStringLiteral("Wort "));
        int boxWidth = 0;
        showBox(box(MsgDlgType::Information, line), [&](QDialog* dlg) { boxWidth = dlg->width(); });
        const int screenWidth = m_main.screen()->availableGeometry().width();
        QVERIFY2(boxWidth <= screenWidth * 3 / 4, qPrintable(QStringLiteral("%1 of %2").arg(boxWidth).arg(screenWidth)));
    }

    // A given left and a given top each count on their own; what is not
    // given centres the box on the main window.
    void givenLeftOrTop_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("both") << 20 << 30;
        QTest::newRow("left only") << 20 << -1;
        QTest::newRow("top only") << -1 << 30;
        QTest::newRow("neither") << -1 << -1;
    }

    void givenLeftOrTop()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        MessageRequest r = box(MsgDlgType::Information);
        r.left = left;
        r.top = top;
        QPoint pos;
        QPoint centre;
        showBox(r, [&](QDialog* dlg) {
            pos = dlg->pos();
            centre = dlg->frameGeometry().center();
        });
        const QPoint mainCentre = m_main.frameGeometry().center();
        if (left >= 0)
            QCOMPARE(pos.x(), left);
        else
            QVERIFY2(qAbs(centre.x() - mainCentre.x()) <= 1, qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(mainCentre.x())));
        if (top >= 0)
            QCOMPARE(pos.y(), top);
        else
            QVERIFY2(qAbs(centre.y() - mainCentre.y()) <= 1, qPrintable(QStringLiteral("%1 %2").arg(centre.y()).arg(mainCentre.y())));
    }

    // The columns of the file dialog show their texts whole (type, date).
    void fileDialogColumnsFit()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("skript.sql")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SELECT 1\n");
        file.close();
        FileDialogRequest request;
        request.title = QStringLiteral("SQL-Datei");
        request.filter = QStringLiteral("SQL-Dateien|*.SQL");
        request.initialDir = dir.path();
        QStringList cut{QStringLiteral("no dialog")};
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* view = dlg ? dlg->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
            const auto fits = [&] {
                cut = QStringList{QStringLiteral("no row")};
                if (!view || !view->model()->index(0, 0, view->rootIndex()).isValid())
                    return false;
                cut.clear();
                QStyleOptionViewItem option;
                option.initFrom(view->viewport());
                option.font = view->font();
                for (int column = 1; column < view->header()->count(); ++column) {
                    const QModelIndex cell = view->model()->index(0, column, view->rootIndex());
                    // What the view's own painting needs for the whole text.
                    if (view->itemDelegate()->sizeHint(option, cell).width() > view->columnWidth(column))
                        cut.append(cell.data().toString());
                }
                return cut.isEmpty();
            };
            QTest::qWaitFor(fits, 5000);
            if (dlg)
                dlg->reject();
        });
        QVERIFY(!services().dialogs->openFile(request));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
    }
};

QTEST_MAIN(tst_QtServices)
#include "tst_QtServices.moc"
