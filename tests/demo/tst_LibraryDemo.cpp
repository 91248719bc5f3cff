// The demo window end to end: the example database is created, every kept
// control changed, the window closed and opened again with every value back.
#include "demo/LibraryDemo.h"

#include "CapturingServices.h"
#include "SettingsHome.h"
#include "app/Units.h"
#include "controls/browse/orn7_ColorButton.h"
#include "controls/browse/orn7_Groupbox.h"
#include "controls/browse/orn7_Memo.h"
#include "controls/edit/cxkelDBDateEdit.h"
#include "controls/edit/kelButtonEdit.h"
#include "controls/edit/orn7_DirectoryKeyComboBox.h"
#include "controls/edit/orn7_FileKeyComboBox.h"
#include "controls/edit/orn7_KeyComboBox.h"
#include "platform/DateTime.h"
#include "platform/ado/ADO.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace platform;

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
        // The colour through its dialog, the group box through its tick, as a user would.
        m_cap->colorAnswer = [](ColorDialogRequest& request) {
            request.color = RGBColor(0, 0, 128);
            return true;
        };
        QTest::mouseClick(form->cbFarbe, Qt::LeftButton);
        QCOMPARE(form->cbFarbe->Color(), RGBColor(0, 0, 128));
        // Dark ground, white text.
        QCOMPARE(form->meBericht->palette().color(QPalette::Text), QColor(Qt::white));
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
    QCOMPARE(form->meBericht->palette().color(QPalette::Text), QColor(Qt::white));
    QVERIFY(!form->gbAuswahl->AllEnabled());
    QVERIFY(!form->cbSkript->isEnabled());
    QVERIFY(form->close());
}

QTEST_MAIN(tst_LibraryDemo)
#include "tst_LibraryDemo.moc"
