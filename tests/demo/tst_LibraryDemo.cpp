// The demo window end to end: the example database is created, every kept
// control changed, the window closed and opened again with every value back.
#include "demo/LibraryDemo.h"

#include "CapturingServices.h"
#include "SettingsHome.h"
#include "app/Units.h"
#include "controls/browse/orn7_BrowserPanel.h"
#include "controls/browse/orn7_ColorButton.h"
#include "controls/browse/orn7_Groupbox.h"
#include "controls/browse/orn7_Memo.h"
#include "controls/edit/cxkelDBDateEdit.h"
#include "controls/edit/kelButtonEdit.h"
#include "controls/edit/orn7_DirectoryKeyComboBox.h"
#include "controls/edit/orn7_FileKeyComboBox.h"
#include "controls/edit/orn7_KeyComboBox.h"
#include "controls/period/orn7_DatumButton.h"
#include "platform/DateTime.h"
#include "platform/ado/ADO.h"
#include "platform/data/ADOQuery.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The colour the grid shows at the left of a data cell, where numbers leave
// the ground free.
QColor cellGround(TDBGrid* grid, int row, int column)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    return grid->viewport()->grab().toImage().pixelColor(cell.left() + 3, cell.center().y());
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class tst_LibraryDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyValueComesBack();

private:
    std::unique_ptr<TLibraryDemo> start();
    QTemporaryDir m_dir;
    QString m_examples;
    std::optional<SettingsHome> m_home;
    std::unique_ptr<CapturingServices> m_cap;
};

void tst_LibraryDemo::init()
{
    QVERIFY(m_dir.isValid());
    m_examples = m_dir.filePath(QStringLiteral("examples"));
    QVERIFY(QDir().mkpath(m_examples));
    const QString source = qEnvironmentVariable("ORN_SOURCE_DIR") + QStringLiteral("/examples/");
    for (const char* name : {"example.udl", "example.sql"})
        QVERIFY(QFile::copy(source + QLatin1String(name), m_examples + QLatin1Char('/') + QLatin1String(name)));
    m_home.emplace(m_dir.filePath(QStringLiteral("home")));
    app::InitializeUnits();
    m_cap = std::make_unique<CapturingServices>();
    // As on the desktop: the wait indication of the run that creates the
    // database lets pending events through.
    m_cap->onProcessMessages = [] { QCoreApplication::processEvents(); };
}

void tst_LibraryDemo::cleanup()
{
    m_cap.reset();
    app::FinalizeUnits();
    m_home.reset();
}

std::unique_ptr<TLibraryDemo> tst_LibraryDemo::start()
{
    auto form = std::make_unique<TLibraryDemo>(m_examples);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    // The store loads once the event loop reaches the new window.
    if (!QTest::qWaitFor([&] { return !form->meBericht->Lines().isEmpty(); }))
        return nullptr;
    return form;
}

void tst_LibraryDemo::everyValueComesBack()
{
    const QString skript = m_examples + QStringLiteral("/example.sql");
    const QString udl = m_examples + QStringLiteral("/example.udl");
    const TDateTime liefertermin = EncodeDate(2031, 3, 5);
    TDateTime von = 0;
    TDateTime bis = 0;
    {
        std::unique_ptr<TLibraryDemo> form = start();
        QVERIFY(form);
        // The database was created and the window is connected to it.
        QVERIFY(QFileInfo::exists(m_examples + QStringLiteral("/example.db")));
        QVERIFY(form->con->Connected());
        QVERIFY(m_cap->messages.isEmpty());
        // The report lists the example's files in the narrow columns.
        QCOMPARE(form->meBericht->ColumnWidths(), QStringLiteral("16;10;16;"));
        QVERIFY(form->meBericht->Lines().at(2).startsWith(QStringLiteral("example.db ")));
        QCOMPARE(form->meBericht->RinselLines.first(), QStringLiteral("Datei\tBytes\tGeändert"));

        form->cbSkript->SetKey(skript);
        form->cbOrdner->AddKey(m_examples, m_examples);
        form->cbOrdner->SetKey(m_examples);
        form->edLiefertermin->SetDate(liefertermin);
        form->ed_Datei->setText(udl);
        form->ed_Verzeichnis->setText(m_examples);
        QVERIFY(form->cbSpalten->SelectKey(QStringLiteral("24;12;20;")));
        QCOMPARE(form->meBericht->ColumnWidths(), QStringLiteral("24;12;20;"));
        form->meBericht->SetLines({QStringLiteral("Notiz für morgen")});

        // The stock of every store, small stocks (12 in row 2) in the colour
        // of the colour button, which its dialog changes, as a user would.
        TDBGrid* grid = form->bpBestand->Grid();
        QCOMPARE(form->cbLager->KeyList(), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(form->cbLager->Items().at(3), QStringLiteral("Düsseldorf"));
        QCOMPARE(form->quBestand->RecordCount(), 5);
        QCOMPARE(cellGround(grid, 2, 1), QColor(255, 192, 192));
        QCOMPARE(cellGround(grid, 1, 1), grid->Color());
        m_cap->colorAnswer = [](ColorDialogRequest& request) {
            request.color = RGBColor(0, 0, 128);
            return true;
        };
        QCoreApplication::processEvents();
        PaintCounter viewport;
        grid->viewport()->installEventFilter(&viewport);
        QTest::mouseClick(form->cbFarbe, Qt::LeftButton);
        QCOMPARE(form->cbFarbe->Color(), RGBColor(0, 0, 128));
        // The new colour shows at once.
        QTRY_VERIFY(viewport.paints > 0);
        grid->viewport()->removeEventFilter(&viewport);
        QCOMPARE(cellGround(grid, 2, 1), QColor(0, 0, 128));
        QCOMPARE(cellGround(grid, 1, 1), grid->Color());
        // The store by its first letter: only Düsseldorf's two rows remain.
        form->cbLager->setFocus();
        QTest::keyClick(form->cbLager, Qt::Key_D);
        QCOMPARE(form->cbLager->Key(), QStringLiteral("3"));
        QCOMPARE(form->quBestand->RecordCount(), 2);
        // The column "Menge" widened by dragging its right edge in the header.
        QHeaderView* header = grid->horizontalHeader();
        const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
        const int middle = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, middle));
        QTest::mouseMove(header->viewport(), QPoint(edge + 30, middle));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, middle));
        QCOMPARE(grid->Column(2).Width, 100);
        // A stock typed into the grid's editor, which the click opened, is
        // put into the row when the focus leaves, and written when the window closes.
        const QModelIndex menge = grid->model()->index(0, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(menge).center());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(grid->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("25"));
        QTest::mouseClick(form->meBericht->viewport(), Qt::LeftButton);
        QCOMPARE(form->quBestand->State(), TDataSetState::dsEdit);
        QCOMPARE(form->quBestand->FieldByName(u"Menge"_s)->Value().toInt(), 25);

        // The period: quarter from the menu, then one back.
        TornDatumButton* zeitraum = form->dbZeitraum;
        // (Through the window, which turns the right click into a context menu event.)
        QPushButton* heute = zeitraum->TodayButton();
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, heute->mapTo(form.get(), heute->rect().center()));
        QMenu* menu = zeitraum->PopupMenu();
        QTRY_VERIFY(menu->isVisible());
        QAction* quartal = zeitraum->MenuItem(TornDatumButtonModus::orndbm_Quartal);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(quartal).center());
        QCOMPARE(zeitraum->AnzeigeModus(), TornDatumButtonModus::orndbm_Quartal);
        const TDateTime heuteVon = zeitraum->Von();
        QTest::mouseClick(zeitraum->BackButton(), Qt::LeftButton);
        QVERIFY(zeitraum->Von() < heuteVon);
        von = zeitraum->Von();
        bis = zeitraum->Bis();

        // The group box through its tick.
        QCheckBox* tick = form->gbAuswahl->CheckBox();
        QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
        QVERIFY(!form->gbAuswahl->AllEnabled());
        QVERIFY(!form->cbSkript->isEnabled());
        QVERIFY(form->close());
    }

    std::unique_ptr<TLibraryDemo> form = start();
    QVERIFY(form);
    QCOMPARE(form->cbSkript->Key(), skript);
    QVERIFY(form->cbSkript->KeyList().contains(skript));
    // The folder variant writes its key with a trailing delimiter.
    QCOMPARE(form->cbOrdner->Key(), m_examples + QLatin1Char('/'));
    QVERIFY(form->cbOrdner->KeyList().contains(m_examples));
    QCOMPARE(form->edLiefertermin->Date(), liefertermin);
    QCOMPARE(form->ed_Datei->text(), udl);
    QCOMPARE(form->ed_Verzeichnis->text(), m_examples);
    QCOMPARE(form->cbSpalten->Key(), QStringLiteral("24;12;20;"));
    QCOMPARE(form->meBericht->Lines(), QStringList{QStringLiteral("Notiz für morgen")});
    QCOMPARE(form->cbFarbe->Color(), RGBColor(0, 0, 128));
    QCOMPARE(form->cbLager->Key(), QStringLiteral("3"));
    QCOMPARE(form->quBestand->RecordCount(), 2);
    TDBGrid* grid = form->bpBestand->Grid();
    QCOMPARE(grid->Column(2).Width, 100);
    QCOMPARE(grid->columnWidth(2), 100);
    QCOMPARE(cellGround(grid, 1, 1), QColor(0, 0, 128));
    // The typed stock is in the database, and no longer small.
    form->quBestand->First();
    QCOMPARE(form->quBestand->FieldByName(u"Menge"_s)->Value().toInt(), 25);
    QCOMPARE(cellGround(grid, 0, 1), grid->Color());
    QCOMPARE(form->dbZeitraum->AnzeigeModus(), TornDatumButtonModus::orndbm_Quartal);
    QCOMPARE(form->dbZeitraum->Von(), von);
    QCOMPARE(form->dbZeitraum->Bis(), bis);
    QVERIFY(!form->gbAuswahl->AllEnabled());
    QVERIFY(!form->cbSkript->isEnabled());
    QVERIFY(form->close());
}

QTEST_MAIN(tst_LibraryDemo)
#include "tst_LibraryDemo.moc"
