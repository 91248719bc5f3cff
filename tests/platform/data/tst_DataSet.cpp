// The data set's states, BOF/EOF rules, editing and notification order, on
// the memory set.
#include "platform/data/DataSource.h"
#include "platform/data/MemDataSet.h"
#include "platform/FormatSettings.h"
#include <QtTest>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Defines the two fields before any row is added, then appends rows whose Nr runs from 1 to rows
// with the name "Satz " plus that number; rows == 0 leaves a set with fields and no rows, which
// the empty cases use.
void fill(TMemDataSet& ds, int rows)
{
    ds.AddFieldDef(QStringLiteral("Nr"), TFieldType::ftInteger);
    ds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString);
    for (int i = 1; i <= rows; ++i)
        ds.AppendRow({i, QStringLiteral("Satz %1").arg(i)});
}

// Records what a link and the source's events hear, in order.
class RecordingLink : public TDataLink {
public:
    // The log is owned by the caller and must outlive the link, since every notification writes
    // through this pointer.
    QStringList* log;
    explicit RecordingLink(QStringList* l) : log(l) {}

protected:
    // Each override appends one tag, so a test can compare the whole sequence of events; the bool
    // comes out as 1 or 0.
    void ActiveChanged() override { *log << QStringLiteral("link.active=%1").arg(Active()); }
    void EditingChanged() override { *log << QStringLiteral("link.editing=%1").arg(Editing()); }
    void DataSetChanged() override { *log << QStringLiteral("link.changed"); }
    void DataSetScrolled(int) override { *log << QStringLiteral("link.scrolled"); }
    // A null field means the whole record changed and is logged as "-".
    void RecordChanged(TField* f) override
    {
        *log << QStringLiteral("link.record:%1").arg(f ? f->FieldName() : QStringLiteral("-"));
    }
};

// Formats the cursor as record number plus B or - and E or -, so the third of three records after
// a Next past the end reads "3 -E".
QString position(TDataSet& ds)
{
    return QStringLiteral("%1 %2%3").arg(ds.RecNo()).arg(ds.Bof() ? u"B"_s : u"-"_s).arg(ds.Eof() ? u"E"_s : u"-"_s);
}

} // namespace

class tst_DataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each step: an operation and the record number with BOF/EOF afterwards.
    void bofEof_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // Trace for three rows: Next from 2 reaches 3 without EOF; only the next Next, which
        // cannot move, sets EOF ("3 -E"). Prior on the first record keeps BOF. Last sets EOF
        // directly. MoveBy(-5) from 3 stops at 1 with BOF, and MoveBy(9) stops at 3 with EOF.
        QTest::newRow("three") << 3
            << QStringList{u"open"_s, u"next"_s, u"next"_s, u"next"_s, u"prior"_s, u"first"_s, u"prior"_s, u"last"_s, u"moveby-5"_s, u"moveby9"_s}
            << QStringList{u"1 B-"_s, u"2 --"_s, u"3 --"_s, u"3 -E"_s, u"2 --"_s, u"1 B-"_s, u"1 B-"_s, u"3 -E"_s, u"1 B-"_s, u"3 -E"_s};
        // With no rows the record number stays 0 and both BOF and EOF hold after every move.
        QTest::newRow("empty") << 0 << QStringList{u"open"_s, u"next"_s, u"prior"_s, u"first"_s, u"last"_s}
                               << QStringList{u"0 BE"_s, u"0 BE"_s, u"0 BE"_s, u"0 BE"_s, u"0 BE"_s};
        // With one row a failed Next sets EOF and a failed Prior sets BOF, while the record number
        // stays 1.
        QTest::newRow("one") << 1 << QStringList{u"open"_s, u"next"_s, u"prior"_s, u"last"_s, u"first"_s}
                             << QStringList{u"1 B-"_s, u"1 -E"_s, u"1 B-"_s, u"1 -E"_s, u"1 B-"_s};
    }
    void bofEof()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        TMemDataSet ds;
        fill(ds, rows);
        // Fields and rows exist, but the set stays inactive until Open.
        QCOMPARE(ds.State(), TDataSetState::dsInactive);
        QStringList seen;
        for (const QString& step : steps) {
            if (step == u"open"_s) ds.Open();
            else if (step == u"next"_s) ds.Next();
            else if (step == u"prior"_s) ds.Prior();
            else if (step == u"first"_s) ds.First();
            else if (step == u"last"_s) ds.Last();
            else if (step.startsWith(u"moveby"_s)) ds.MoveBy(step.mid(6).toInt());
            seen << position(ds);
        }
        QCOMPARE(seen, expected);
        // Navigation never changes the record count.
        QCOMPARE(ds.RecordCount(), qint64(rows));
    }

    void editingRoundTrips()
    {
        TMemDataSet ds;
        fill(ds, 3);
        ds.Open();
        ds.Next();
        ds.Edit();
        QCOMPARE(ds.State(), TDataSetState::dsEdit);
        // The field is defined as "Name"; the lookup with "name" is expected to match it
        // regardless of case.
        ds.FieldByName(u"name"_s)->SetValue(QStringLiteral("geändert"));
        QVERIFY(ds.Modified());
        ds.Post();
        QCOMPARE(ds.State(), TDataSetState::dsBrowse);
        // Row index 1 is the second record, which is current after one Next.
        QCOMPARE(ds.Rows().at(1).at(1).toString(), QStringLiteral("geändert"));

        ds.Edit();
        ds.Field(1)->SetValue(QStringLiteral("verworfen"));
        ds.Cancel();
        QCOMPARE(ds.Field(1)->AsString(), QStringLiteral("geändert"));

        // Insert stands before the current record; Cancel takes it away again.
        ds.Insert();
        QCOMPARE(ds.State(), TDataSetState::dsInsert);
        // The new row takes record number 2 and pushes the old second record to 3.
        QCOMPARE(ds.RecNo(), qint64(2));
        QVERIFY(ds.Field(0)->IsNull());
        // LoadedCount already includes the pending row, giving 4; after Cancel the count is back
        // to 3 and the cursor returns to the old record with Nr 2.
        QCOMPARE(ds.LoadedCount(), qint64(4));
        ds.Cancel();
        QCOMPARE(ds.RecordCount(), qint64(3));
        QCOMPARE(ds.Field(0)->Value().toInt(), 2);

        ds.Append();
        ds.Field(0)->SetValue(4);
        ds.Field(1)->SetValue(QStringLiteral("neu"));
        ds.Post();
        // Append always places the row after the last one, so it becomes record 4.
        QCOMPARE(ds.RecNo(), qint64(4));
        QCOMPARE(ds.Rows().size(), size_t(4));

        ds.First();
        // Deleting the first row moves the cursor to the following row, with Nr 2, which is now
        // the front of Rows().
        ds.Delete();
        QCOMPARE(ds.RecordCount(), qint64(3));
        QCOMPARE(ds.Field(0)->Value().toInt(), 2);
        QCOMPARE(ds.Rows().front().at(0).toInt(), 2);

        // Moving while editing posts, as the VCL does.
        ds.Edit();
        ds.Field(1)->SetValue(QStringLiteral("beim Weitergehen"));
        ds.Next();
        QCOMPARE(ds.State(), TDataSetState::dsBrowse);
        QCOMPARE(ds.Rows().front().at(1).toString(), QStringLiteral("beim Weitergehen"));

        // Refresh reloads without losing or duplicating rows.
        ds.Refresh();
        QCOMPARE(ds.RecordCount(), qint64(3));
    }

    // Edit on a set with no rows switches to dsInsert instead of failing.
    void editOnEmptySetInserts()
    {
        TMemDataSet ds;
        fill(ds, 0);
        ds.Open();
        ds.Edit();
        QCOMPARE(ds.State(), TDataSetState::dsInsert);
    }

    void errors()
    {
        TMemDataSet ds;
        fill(ds, 2);
        // Navigating a closed set throws.
        QVERIFY_THROWS_EXCEPTION(EDataSetError, ds.First());
        ds.Open();
        // Writing a field in dsBrowse, without Edit first, throws.
        QVERIFY_THROWS_EXCEPTION(EDataSetError, ds.Field(0)->SetValue(5));
        // An unknown field name throws instead of returning null.
        QVERIFY_THROWS_EXCEPTION(EDataSetError, ds.FieldByName(u"fehlt"_s));
        ds.Close();
        // ReadOnly is set while the set is closed and takes effect on the next Open.
        ds.ReadOnly = true;
        ds.Open();
        QVERIFY_THROWS_EXCEPTION(EDataSetError, ds.Edit());
        QVERIFY_THROWS_EXCEPTION(EDataSetError, ds.Delete());
        // A refused Edit or Delete leaves the set in dsBrowse.
        QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    }

    void failingPostKeepsTheEdit()
    {
        TMemDataSet ds;
        fill(ds, 2);
        ds.Open();
        // Throwing from BeforePost aborts Post, so the set stays in dsEdit and keeps the typed
        // value for a later retry.
        ds.BeforePost = [](TDataSet*) { throw EDataSetError(QStringLiteral("abgelehnt")); };
        ds.Edit();
        ds.Field(1)->SetValue(QStringLiteral("getippt"));
        QVERIFY_THROWS_EXCEPTION(EDataSetError, ds.Post());
        QCOMPARE(ds.State(), TDataSetState::dsEdit);
        QCOMPARE(ds.Field(1)->AsString(), QStringLiteral("getippt"));
    }

    void notificationOrder()
    {
        TMemDataSet ds;
        fill(ds, 2);
        TDataSource src;
        QStringList log;
        RecordingLink link(&log);
        link.SetDataSource(&src);
        src.OnStateChange = [&](QObject*) { log << QStringLiteral("state:%1").arg(QLatin1String(StateName(src.State()))); };
        src.OnDataChange = [&](QObject*, TField* f) {
            log << QStringLiteral("data:%1").arg(f ? f->FieldName() : QStringLiteral("-"));
        };
        // Attaching to a closed set sends nothing.
        src.SetDataSet(&ds);
        QVERIFY(log.isEmpty());
        ds.Open();
        // On Open the link hears active first, then the source's state change, then a whole-record
        // data change before and after the link's changed notice.
        QCOMPARE(log, (QStringList{u"link.active=1"_s, u"state:dsBrowse"_s, u"data:-"_s, u"link.changed"_s, u"data:-"_s}));
        log.clear();
        ds.Next();
        // Scrolling sends no state change, only a scroll followed by a whole-record data change.
        QCOMPARE(log, (QStringList{u"link.scrolled"_s, u"data:-"_s}));
        log.clear();
        ds.Edit();
        ds.Field(0)->SetValue(7);
        ds.Post();
        // Edit reports editing, state and a whole-record refresh. SetValue reports the field Nr to
        // both the link and the source. Post reports editing off, dsBrowse and a full change.
        QCOMPARE(log, (QStringList{u"link.editing=1"_s, u"state:dsEdit"_s, u"link.record:-"_s, u"data:-"_s, u"link.record:Nr"_s,
                                   u"data:Nr"_s, u"link.editing=0"_s, u"state:dsBrowse"_s, u"link.changed"_s, u"data:-"_s}));
        log.clear();
        // While controls are disabled nothing is sent; EnableControls reports only the final
        // state, dsInsert, without replaying the Edit and Cancel.
        ds.DisableControls();
        ds.First();
        ds.Edit();
        ds.Cancel();
        ds.Insert();
        QVERIFY(log.isEmpty());
        ds.EnableControls();
        QCOMPARE(log, (QStringList{u"link.editing=1"_s, u"state:dsInsert"_s, u"link.changed"_s, u"data:-"_s}));
        log.clear();
        ds.Cancel();
        ds.Close();
        // Only the last two entries are checked, because the Cancel before Close logs events of
        // its own.
        QCOMPARE(log.mid(log.size() - 2), (QStringList{u"link.active=0"_s, u"state:dsInactive"_s}));
    }

    void dataSourceGoesAway()
    {
        TMemDataSet ds;
        fill(ds, 1);
        ds.Open();
        QStringList log;
        RecordingLink link(&log);
        {
            TDataSource src;
            src.SetDataSet(&ds);
            link.SetDataSource(&src);
            QVERIFY(link.Active());
        }
        // Destroying the source at the end of the block detaches the link, which becomes inactive.
        QVERIFY(!link.DataSource());
        QVERIFY(!link.Active());
        auto* owned = new TMemDataSet;
        fill(*owned, 1);
        owned->Open();
        TDataSource src2;
        src2.SetDataSet(owned);
        QCOMPARE(src2.State(), TDataSetState::dsBrowse);
        // Deleting the data set clears the source's pointer and drops its state to dsInactive.
        delete owned;
        QVERIFY(!src2.DataSet());
        QCOMPARE(src2.State(), TDataSetState::dsInactive);
    }

    void bookmarks()
    {
        TMemDataSet ds;
        fill(ds, 4);
        ds.Open();
        // MoveBy(2) from record 1 lands on record 3, the row with Nr 3.
        ds.MoveBy(2);
        const TBookmark third = ds.Bookmark();
        ds.First();
        ds.Delete();
        ds.Insert();
        ds.Field(0)->SetValue(9);
        ds.Post();
        // After a delete and an insert ahead of it, the bookmark still finds the same row, even
        // though its record number has changed.
        QVERIFY(ds.BookmarkValid(third));
        ds.GotoBookmark(third);
        QCOMPARE(ds.Field(0)->Value().toInt(), 3);
        ds.Delete();
        // Once its row is deleted, the bookmark is invalid and GotoBookmark throws.
        QVERIFY(!ds.BookmarkValid(third));
        QVERIFY_THROWS_EXCEPTION(EDataSetError, ds.GotoBookmark(third));
    }

    void displayTextAndTypedText()
    {
        // German settings apply only for this scope, which gives the decimal comma and
        // day.month.year dates below.
        ScopedFormatSettings german(FormatSettings::german());
        TMemDataSet ds;
        ds.AddFieldDef(u"Preis"_s, TFieldType::ftFloat);
        ds.AddFieldDef(u"Tag"_s, TFieldType::ftDate);
        ds.AppendRow({4.95, QDate(2024, 3, 1)});
        ds.Open();
        QCOMPARE(ds.Field(0)->DisplayText(), QStringLiteral("4,95"));
        QCOMPARE(ds.Field(1)->DisplayText(), QStringLiteral("01.03.2024"));
        ds.Edit();
        ds.Field(0)->SetText(u"12,5"_s);
        ds.Field(1)->SetText(u"02.04.2025"_s);
        QCOMPARE(ds.Field(0)->Value().toDouble(), 12.5);
        QCOMPARE(ds.Field(1)->Value().toDate(), QDate(2025, 4, 2));
        // Unparsable text throws EConvertError and leaves the previous value 12.5 in place.
        QVERIFY_THROWS_EXCEPTION(EConvertError, ds.Field(0)->SetText(u"zwölf"_s));
        QCOMPARE(ds.Field(0)->Value().toDouble(), 12.5);
    }
};

// Uses a main without a GUI application, since this test needs no widgets.
QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_DataSet.moc"
