/*
 * Tests the colour button: its size and starting colour, repainting only on a real colour change,
 * a face filled with the colour under a contrasting caption, and the sequence of a click through
 * the colour dialog. Dialogs go to CapturingServices. It records each request, with its colour and
 * custom colour list, and answers through colorAnswer. With no answer the colour stays as it was.
 * Custom colours live in one process-wide string, which init resets through
 * orn7_ColorButton::Initialize before every test. The events run Click, BeforeDialog, the dialog,
 * ColorChanged only on an accepted new colour, then AfterDialog.
 */
#include "controls/browse/orn7_ColorButton.h"

#include "CapturingServices.h"
#include "platform/Exception.h"
#include "platform/gui/SystemColor.h"

#include <QtTest>

using namespace platform;

namespace {

// The list Initialize produces: six NAME=HEX entries, each ended by a semicolon. The dialog
// receives them split into a list without the semicolons.
const QString kStart =
    QStringLiteral("ColorA=A6CAF0;ColorB=C0DCC0;ColorC=FFFBF0;ColorD=A56E3A;ColorE=808000;ColorF=F0CAA6;");

// Counts the paint events of a widget.
class PaintCounter final : public QObject {
public:
    // Installed on the widget for the counter's lifetime. The counter must not outlive the widget.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint event through; the filter only counts.
        return false;
    }
};

// The sum of channel differences, from 0 for equal colours to 765 for black against white.
int distance(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// The pixels of the face's colour area nearer to the colour c than to the fill.
int pixelsNear(TornColorButton& button, const QColor& c)
{
    // The 4-pixel margins skip the face's frame, since the colour area starts 4 pixels inside.
    const QImage image = button.Face()->grab().toImage();
    const QColor fill = ToQColor(button.Color());
    int count = 0;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x) {
            const QColor p = image.pixelColor(x, y);
            // Anti-aliased caption pixels mix both colours. Each one counts toward whichever
            // colour it is nearer.
            if (distance(p, c) < distance(p, fill))
                ++count;
        }
    return count;
}

} // namespace

class tst_orn7_ColorButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void newButton();
    void repaintOnlyOnChange();
    void faceShowsColourAndContrastingCaption_data();
    void faceShowsColourAndContrastingCaption();
    void cancelledDialog();
    void confirmedDialog();
    void customColoursPassBetweenButtons();
    void errorEndsClickWithoutAfterDialog();
    void customColourLists();

private:
    // Held by pointer so init can destroy the previous services before building new ones.
    std::unique_ptr<CapturingServices> m_cap;
    QStringList m_events;
    void record(TornColorButton& button);
};

void tst_orn7_ColorButton::init()
{
    // The services of a former test go first, so they cannot restore theirs over these.
    m_cap.reset();
    // The fresh services answer no dialog until a test assigns colorAnswer.
    m_cap = std::make_unique<CapturingServices>();
    m_events.clear();
    // Restores the shared custom colours to kStart, since tests change or clear them.
    orn7_ColorButton::Initialize();
}

void tst_orn7_ColorButton::record(TornColorButton& button)
{
    // Each handler appends its event's name, so the tests compare the order of the whole sequence.
    button.OnClick = [this](QObject*) { m_events << QStringLiteral("Click"); };
    button.OnBeforeDialog = [this](QObject*) { m_events << QStringLiteral("BeforeDialog"); };
    button.OnColorChanged = [this, &button](QObject* sender) {
        // OnColorChanged must name the button itself as sender.
        QCOMPARE(sender, &button);
        m_events << QStringLiteral("ColorChanged");
    };
    button.OnAfterDialog = [this](QObject*) { m_events << QStringLiteral("AfterDialog"); };
}

void tst_orn7_ColorButton::newButton()
{
    TornColorButton button;
    QCOMPARE(button.size(), QSize(80, 25));
    QCOMPARE(button.Color(), clBtnFace);
    QCOMPARE(orn7_ColorButton::CustomColors(), kStart);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The face covers the button's whole area, which is why clicks on it count for the button.
    QCOMPARE(button.Face()->geometry(), button.rect());
}

void tst_orn7_ColorButton::repaintOnlyOnChange()
{
    TornColorButton button;
    PaintCounter counter(button.Face());
    // Not shown yet: the colour is kept, nothing is painted.
    button.SetColor(clBlack);
    QCOMPARE(counter.paints, 0);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTRY_VERIFY(counter.paints > 0);
    // Pending paint events are drained so the baseline counts every queued paint.
    QCoreApplication::processEvents();
    const int shown = counter.paints;
    // Setting the current colour again must not repaint.
    button.SetColor(clBlack);
    QCOMPARE(counter.paints, shown);
    // Painted at once, not queued.
    button.SetColor(clWhite);
    // Exactly one paint with no event processing in between, so the face is repainted
    // synchronously.
    QCOMPARE(counter.paints, shown + 1);
}

void tst_orn7_ColorButton::faceShowsColourAndContrastingCaption_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QColor>("caption");
    QTest::addColumn<QColor>("notCaption");
    // Black gets white text and white gets black. notCaption is declared but only caption is used
    // below.
    QTest::newRow("black") << clBlack << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("white") << clWhite << QColor(Qt::black) << QColor(Qt::white);
}

void tst_orn7_ColorButton::faceShowsColourAndContrastingCaption()
{
    QFETCH(TColor, color);
    QFETCH(QColor, caption);
    TornColorButton button;
    button.setText(QStringLiteral("Zeilen"));
    button.SetColor(color);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const QImage face = button.Face()->grab().toImage();
    // The colour starts 4 pixels inside the face.
    QCOMPARE(face.pixelColor(4, 4), ToQColor(color));
    // The opposite inner corner, 5 pixels from the far edges, still carries the colour.
    QCOMPARE(face.pixelColor(face.width() - 5, face.height() - 5), ToQColor(color));
    // More than ten pixels nearer the caption colour than the fill show the caption really drew in
    // that colour.
    QVERIFY(pixelsNear(button, caption) > 10);
}

void tst_orn7_ColorButton::cancelledDialog()
{
    TornColorButton button;
    record(button);
    button.SetColor(RGBColor(10, 20, 30));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // A click anywhere on the face is the button's click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.Face()->geometry().center());
    // No ColorChanged appears because no answer was given and the colour stays unchanged.
    QCOMPARE(m_events, (QStringList{QStringLiteral("Click"), QStringLiteral("BeforeDialog"),
                                    QStringLiteral("AfterDialog")}));
    QCOMPARE(m_cap->colorDialogs.size(), 1);
    // The dialog starts from the button's current colour.
    QCOMPARE(m_cap->colorDialogs.at(0).color, RGBColor(10, 20, 30));
    QCOMPARE(m_cap->colorDialogs.at(0).customColors,
             (QStringList{QStringLiteral("ColorA=A6CAF0"), QStringLiteral("ColorB=C0DCC0"),
                          QStringLiteral("ColorC=FFFBF0"), QStringLiteral("ColorD=A56E3A"),
                          QStringLiteral("ColorE=808000"), QStringLiteral("ColorF=F0CAA6")}));
    // The colour and the shared list both stay as they were.
    QCOMPARE(button.Color(), RGBColor(10, 20, 30));
    QCOMPARE(orn7_ColorButton::CustomColors(), kStart);
}

void tst_orn7_ColorButton::confirmedDialog()
{
    TornColorButton button;
    record(button);
    m_cap->colorAnswer = [this](ColorDialogRequest& request) {
        // The colour is not set before the dialog returns.
        m_events << QStringLiteral("Dialog");
        request.color = RGBColor(255, 255, 0);
        // Replaces only the first custom entry, to show the list comes back from the dialog.
        request.customColors[0] = QStringLiteral("ColorA=00FF00");
        return true;
    };
    // Space triggers the click just as the mouse does.
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(m_events, (QStringList{QStringLiteral("Click"), QStringLiteral("BeforeDialog"), QStringLiteral("Dialog"),
                                    QStringLiteral("ColorChanged"), QStringLiteral("AfterDialog")}));
    // A system colour goes to the dialog as the RGB value it shows.
    QCOMPARE(m_cap->colorDialogs.at(0).color, ColorToRGB(clBtnFace));
    QCOMPARE(button.Color(), RGBColor(255, 255, 0));
    // The first entry is replaced and the rest are kept.
    QVERIFY(orn7_ColorButton::CustomColors().startsWith(QStringLiteral("ColorA=00FF00;ColorB=C0DCC0;")));
}

void tst_orn7_ColorButton::customColoursPassBetweenButtons()
{
    TornColorButton first;
    TornColorButton second;
    // Sixteen entries for slots A to P, with slot 7 set apart from the others so a changed order
    // would be seen.
    const QStringList sixteen = [] {
        QStringList lines;
        for (int slot = 0; slot < 16; ++slot)
            lines << QStringLiteral("Color%1=%2").arg(QChar(u'A' + slot)).arg(slot == 7 ? 0x123456 : 0xFFFFFF, 6, 16);
        return lines;
    }();
    m_cap->colorAnswer = [&sixteen](ColorDialogRequest& request) {
        request.customColors = sixteen;
        return true;
    };
    // The first button stores the answered list. The second button's dialog, unanswered, must
    // receive the same sixteen entries, so the list is shared, not kept per button.
    first.Click();
    m_cap->colorAnswer = nullptr;
    second.Click();
    QCOMPARE(m_cap->colorDialogs.size(), 2);
    QCOMPARE(m_cap->colorDialogs.at(1).customColors, sixteen);
}

void tst_orn7_ColorButton::errorEndsClickWithoutAfterDialog()
{
    TornColorButton button;
    record(button);
    // Replaces record's ColorChanged handler, so ColorChanged is never logged here.
    button.OnColorChanged = [](QObject*) { throw Exception(QStringLiteral("Fehler im Ereignis")); };
    m_cap->colorAnswer = [](ColorDialogRequest& request) {
        request.color = clBlack;
        return true;
    };
    QVERIFY_THROWS_EXCEPTION(Exception, button.Click());
    QCOMPARE(m_events, (QStringList{QStringLiteral("Click"), QStringLiteral("BeforeDialog")}));
    // The colour was set before the throwing event, so it stays black after the exception.
    QCOMPARE(button.Color(), clBlack);
}

void tst_orn7_ColorButton::customColourLists()
{
    QStringList list{QStringLiteral("alt")};
    // Finalize empties the shared list.
    orn7_ColorButton::Finalize();
    QCOMPARE(orn7_ColorButton::CustomColors(), QString());
    // Loading an empty store empties the target list, dropping its "alt" entry.
    TornColorButton::LoadCustomColors(list);
    QVERIFY(list.isEmpty());
    // Saving joins the entries, each followed by a semicolon.
    TornColorButton::SaveCustomColors({QStringLiteral("ColorA=1"), QStringLiteral("ColorB=2")});
    QCOMPARE(orn7_ColorButton::CustomColors(), QStringLiteral("ColorA=1;ColorB=2;"));
    TornColorButton::SaveCustomColors({});
    QCOMPARE(orn7_ColorButton::CustomColors(), QString());
}

QTEST_MAIN(tst_orn7_ColorButton)
#include "tst_orn7_ColorButton.moc"
