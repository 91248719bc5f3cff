// The parameter store's row of the period button: the date under the
// control's name, then the mode under name "_AnzeigeModus"; read back mode
// first, and the saved period comes back.
#include "controls/period/orn7_DatumButton.h"
#include "forms/KelForm.h"
#include "forms/orn7_Parameter.h"
#include "lib/orn7_date.h"
#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include "platform/forms/Components.h"
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace platform;
using M = TornDatumButtonModus;

namespace {

TDateTime at(int day, int month, int year)
{
    return FromQDate(QDate(year, month, day));
}

} // namespace

// A window with a period button kept by its store in a file of its own.
class Tdb_Form : public TKelForm {
    Q_OBJECT
public:
    explicit Tdb_Form(const QString& file)
    {
        par->TagInclusive = 99;
        par->DateiName = file;
        SetTag(db, 99);
        db->OnDatumChanged = [this](TDateTime&) { ++events; };
    }
    TornParameter* par = Own(this, new TornParameter, QStringLiteral("par"));
    TornDatumButton* db = Own(this, new TornDatumButton(this), QStringLiteral("dbZeitraum"));
    int events = 0;
};

class tst_orn7_ParameterDatumButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void weekModeEarlierWeek();
    void roundTrip_data();
    void roundTrip();
    void missingOrWrongKeys_data();
    void missingOrWrongKeys();

private:
    QString file() const { return m_dir.filePath(QStringLiteral("kasse.ini")); }
    QTemporaryDir m_dir;
    std::optional<ScopedFormatSettings> m_format;
};

void tst_orn7_ParameterDatumButton::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString today = DateToStr(at(7, 6, 2019), FormatSettings::fromSystemLocale());
    SetCommandLine({QStringLiteral("ornUDLScript"), QStringLiteral("/Systemdatum=") + today});
    orn7_date::Initialize();
    m_format.emplace(FormatSettings::german());
}

void tst_orn7_ParameterDatumButton::cleanupTestCase()
{
    m_format.reset();
    SetCommandLine({});
    orn7_date::Initialize();
}

// Saved in the week mode on an earlier week, the button comes back in the
// week mode showing that week; on a shown form the load reports the mode's
// period and then the saved one.
void tst_orn7_ParameterDatumButton::weekModeEarlierWeek()
{
    QFile::remove(file());
    {
        Tdb_Form form(file());
        form.db->SetAnzeigeModus(M::orndbm_Woche);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.db->BackButton(), Qt::LeftButton);
        QTest::mouseClick(form.db->BackButton(), Qt::LeftButton);
        QCOMPARE(form.db->TodayButton()->text(), QStringLiteral("21.KW 2019"));
        form.par->Speichern();
    }
    TIniFile ini(file());
    QCOMPARE(ini.ReadSectionValues(QStringLiteral("Tdb_Form")),
             (QStringList{QStringLiteral("dbZeitraum=24.05.2019"), QStringLiteral("dbZeitraum_AnzeigeModus=2")}));

    Tdb_Form form(file());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.db->AnzeigeModus(), M::orndbm_Monat);
    form.par->Laden();
    QCOMPARE(form.db->AnzeigeModus(), M::orndbm_Woche);
    QCOMPARE(form.db->TodayButton()->text(), QStringLiteral("21.KW 2019"));
    QCOMPARE(DateToStr(form.db->Von()), QStringLiteral("20.05.2019"));
    QCOMPARE(DateToStr(form.db->Bis()), QStringLiteral("26.05.2019"));
    QCOMPARE(form.events, 2);
    QCOMPARE(form.db->MenuItem(M::orndbm_Woche)->isChecked(), true);
}

void tst_orn7_ParameterDatumButton::roundTrip_data()
{
    QTest::addColumn<int>("modus");
    QTest::addColumn<int>("steps"); // clicks on ">" (negative: "<")
    QTest::addColumn<QString>("caption");

    QTest::newRow("12 Monate today") << int(M::orndbm_12Monate) << 0 << QStringLiteral("07/2018-06/2019");
    QTest::newRow("12 Monate later") << int(M::orndbm_12Monate) << 1 << QStringLiteral("07/2019-06/2020");
    QTest::newRow("13 Monate earlier") << int(M::orndbm_13Monate) << -1 << QStringLiteral("05/2017-05/2018");
    QTest::newRow("Monat later") << int(M::orndbm_Monat) << 8 << QStringLiteral("02/2020");
    QTest::newRow("Tag earlier") << int(M::orndbm_Tag) << -7 << QStringLiteral("31.05.2019");
    QTest::newRow("Kindergartenhalbjahr later") << int(M::orndbm_KitaHalbJahr) << 1
                                                << QStringLiteral("08/2019 - 12/2019");
    QTest::newRow("15. bis 14. earlier") << int(M::orndbm_15terbis14ter) << -2
                                         << QStringLiteral("15.03.2019-14.04.2019");
    QTest::newRow("ohne Zeitraum") << int(M::orndbm_Nop) << 0 << QStringLiteral("Alles");
    QTest::newRow("7 Tage ab heute") << int(M::orndbm_Next7days) << 0 << QStringLiteral("7 Tage ab heute ");
}

// What the user last saw comes back: the rolling windows as the window that
// was saved, not as the one ending in its first month.
void tst_orn7_ParameterDatumButton::roundTrip()
{
    QFETCH(int, modus);
    QFETCH(int, steps);
    QFETCH(QString, caption);
    QFile::remove(file());
    TDateTime von = 0, bis = 0;
    {
        Tdb_Form form(file());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.db->SetAnzeigeModus(M(modus));
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::mouseClick(steps > 0 ? form.db->ForwardButton() : form.db->BackButton(), Qt::LeftButton);
        QCOMPARE(form.db->TodayButton()->text(), caption);
        von = form.db->Von();
        bis = form.db->Bis();
        form.par->Speichern();
    }
    Tdb_Form form(file());
    form.par->Laden();
    QCOMPARE(form.db->AnzeigeModus(), M(modus));
    QCOMPARE(form.db->TodayButton()->text(), caption);
    QCOMPARE(form.db->Von(), von);
    QCOMPARE(form.db->Bis(), bis);
    // Loaded before the form shows: nothing reported.
    QCOMPARE(form.events, 0);
}

void tst_orn7_ParameterDatumButton::missingOrWrongKeys_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("caption");

    // The button stands in the month mode on 03/2019 before the load.
    QTest::newRow("no keys") << QStringList{QStringLiteral("anderes=1")} << QStringLiteral("06/2019");
    QTest::newRow("only the date") << QStringList{QStringLiteral("dbZeitraum=15.08.2019")}
                                   << QStringLiteral("08/2019");
    QTest::newRow("only the mode") << QStringList{QStringLiteral("dbZeitraum_AnzeigeModus=6")}
                                   << QStringLiteral("2019");
    QTest::newRow("mode out of range")
        << QStringList{QStringLiteral("dbZeitraum=15.08.2019"), QStringLiteral("dbZeitraum_AnzeigeModus=21")}
        << QStringLiteral("08/2019");
    QTest::newRow("negative mode, no date") << QStringList{QStringLiteral("dbZeitraum_AnzeigeModus=-1")}
                                            << QStringLiteral("03/2019");
    QTest::newRow("date that is none")
        << QStringList{QStringLiteral("dbZeitraum=gestern"), QStringLiteral("dbZeitraum_AnzeigeModus=4")}
        << QStringLiteral("II/2019");
}

// The mode is always written first, so a missing date shows today's period of
// the mode; a mode number that names no mode is not written at all.
void tst_orn7_ParameterDatumButton::missingOrWrongKeys()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, caption);
    QFile f(file());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Tdb_Form]\n" + lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    f.close();

    Tdb_Form form(file());
    form.db->SetAnzeigeModus(M::orndbm_Monat);
    form.db->SetDatum(at(10, 3, 2019));
    form.par->Laden();
    QCOMPARE(form.db->TodayButton()->text(), caption);
}

QTEST_MAIN(tst_orn7_ParameterDatumButton)
#include "tst_orn7_ParameterDatumButton.moc"
