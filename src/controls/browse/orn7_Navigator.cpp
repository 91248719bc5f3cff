/*
 * Paints the navigator glyphs and builds three layers on them. TornNavigatorPanel lays out and
 * places its tool buttons. TornNavigatorX creates ten buttons from a table and routes each click
 * through a virtual Do...Click to its event. TornNavigator adds a data link whose notifications
 * re-run UpdateButtons. Layout waits for the first show (m_creating). LayoutButtons computes the
 * size, and PlacePanel applies size and position, guarded by m_placing against the resize it
 * causes itself. Each button's tag holds its row class, and its array index matches
 * TornNavigateBtn and the bits of TornButtonSet.
 */
#include "orn7_Navigator.h"
#include "platform/forms/Components.h"
#include <QBitmap>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

using namespace platform;

namespace {

// The transparency key: pictures are drawn only in black, white and grey, so no stroke is masked
// out.
const QColor kOlive(128, 128, 0);

// One image of a glyph: the picture in colour c on olive, w x 13.
void drawPicture(QPainter& p, const QString& name, int w, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Row 6 is the vertical centre of the 13-row glyph (rows 0 to 12).
    const int mid = 6;
    // With dir < 0 the triangle points left with its tip at x0; otherwise it points right with its
    // tip at x0 + size. Size 4 spans rows 2 to 10.
    auto triangle = [&](int x0, int dir, int size) {
        QPolygon poly;
        if (dir < 0)
            poly << QPoint(x0, mid) << QPoint(x0 + size, mid - size) << QPoint(x0 + size, mid + size);
        else
            poly << QPoint(x0 + size, mid) << QPoint(x0, mid - size) << QPoint(x0, mid + size);
        p.drawPolygon(poly);
    };
    if (name == QLatin1String("ORN_FIRST")) {
        p.drawRect(3, 2, 1, 9);
        triangle(5, -1, 4);
    } else if (name == QLatin1String("ORN_PRIOR")) {
        // For width 10 this is 2, so the 4-wide triangle spans columns 2 to 6 and sits centred.
        triangle((w - 5) / 2, -1, 4);
    } else if (name == QLatin1String("ORN_NEXT")) {
        triangle((w - 5) / 2, 1, 4);
    } else if (name == QLatin1String("ORN_LAST")) {
        triangle(4, 1, 4);
        p.drawRect(10, 2, 1, 9);
    } else if (name == QLatin1String("ORN_INSERT")) {
        p.drawRect(3, mid - 1, 8, 2);
        p.drawRect(6, 2, 2, 8);
    } else if (name == QLatin1String("ORN_DELETE")) {
        p.drawRect(3, mid - 1, 8, 2);
    } else if (name == QLatin1String("ORN_EDIT")) {
        p.drawPolygon(QPolygon({QPoint(7, 3), QPoint(2, 9), QPoint(12, 9)}));
    } else if (name == QLatin1String("ORN_POST")) {
        QPen pen(c, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({QPoint(3, 6), QPoint(6, 9), QPoint(11, 3)}));
    } else if (name == QLatin1String("ORN_CANCEL")) {
        QPen pen(c, 2);
        p.setPen(pen);
        p.drawLine(3, 3, 10, 10);
        p.drawLine(10, 3, 3, 10);
    } else if (name == QLatin1String("ORN_REFRESH")) {
        QPen pen(c, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: the arc starts at 60° and runs 270°,
        // leaving a gap for the arrow head below.
        p.drawArc(QRect(3, 2, 8, 8), 60 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygon({QPoint(8, 0), QPoint(12, 3), QPoint(8, 5)}));
    }
}

// The glyph's olive background made transparent, as the speed button does.
QIcon iconOf(const QPixmap& glyph)
{
    // The left half is the normal image and the right half the disabled one.
    const int w = glyph.width() / 2;
    auto part = [&](int x) {
        QPixmap pm = glyph.copy(x, 0, w, glyph.height());
        pm.setMask(pm.createMaskFromColor(kOlive, Qt::MaskInColor));
        return pm;
    };
    QIcon icon;
    icon.addPixmap(part(0), QIcon::Normal);
    icon.addPixmap(part(w), QIcon::Disabled);
    return icon;
}

} // namespace

QPixmap NavigatorGlyph(const QString& resourceName)
{
    // Prior and Next are 10 wide and all other glyphs 14, so the pixmap is 20 or 28 by 13.
    const int w = (resourceName == QLatin1String("ORN_PRIOR") || resourceName == QLatin1String("ORN_NEXT")) ? 10 : 14;
    QPixmap pm(2 * w, 13);
    pm.fill(kOlive);
    QPainter p(&pm);
    drawPicture(p, resourceName, w, Qt::black);
    // The disabled image: grey with a white shadow, as the VCL greys glyphs.
    p.translate(w + 1, 1);
    drawPicture(p, resourceName, w, Qt::white);
    // The translations add up: white is drawn at (w + 1, 1) and grey at (w, 0), so the white shows
    // one pixel right of and below the grey.
    p.translate(-1, -1);
    drawPicture(p, resourceName, w, QColor(128, 128, 128));
    return pm;
}

// --- TornNavigatorPanel -----------------------------------------------------

TornNavigatorPanel::TornNavigatorPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

QList<QToolButton*> TornNavigatorPanel::ownedButtons() const
{
    QList<QToolButton*> buttons;
    // LayoutButtons places the buttons in the order this list gives them.
    for (QObject* c : Components(this))
        if (auto* b = qobject_cast<QToolButton*>(c))
            buttons << b;
    return buttons;
}

QToolButton* TornNavigatorPanel::AddButton(const QString& hint, const QString& resourceName, int rowClass,
                                           const std::function<void(QObject*)>& onClick)
{
    auto* b = Own(this, new QToolButton(this));
    b->setToolTip(hint);
    const QPixmap glyph = NavigatorGlyph(resourceName);
    b->setIcon(iconOf(glyph));
    b->setIconSize(QSize(glyph.width() / 2, glyph.height()));
    connect(b, &QToolButton::clicked, this, [b, onClick] { onClick(b); });
    // A new button takes the panel's current Flat setting.
    b->setAutoRaise(m_flat);
    b->setFocusPolicy(Qt::NoFocus);
    // Only the size is set here; LayoutButtons gives the position later.
    b->setGeometry(b->x(), b->y(), 24, 24);
    // The tag is the row class: LayoutButtons puts tag 2 on the second row unless Einzeilig is
    // set.
    SetTag(b, rowClass);
    ++m_buttonCount;
    return b;
}

void TornNavigatorPanel::SetFlat(bool value)
{
    m_flat = value;
    for (QToolButton* b : ownedButtons())
        b->setAutoRaise(value);
}

void TornNavigatorPanel::SetButtonEnabled(bool value)
{
    // An equal value returns without touching the buttons.
    if (value == m_buttonEnabled)
        return;
    m_buttonEnabled = value;
    for (QToolButton* b : ownedButtons())
        b->setEnabled(value);
}

void TornNavigatorPanel::SetButtonAlign(TAlign value)
{
    if (value == m_buttonAlign)
        return;
    m_buttonAlign = value;
    PlacePanel();
}

void TornNavigatorPanel::SetEinzeilig(bool value)
{
    m_einzeilig = value;
    LayoutButtons();
}

void TornNavigatorPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (!m_creating)
        return;
    m_creating = false;
    // The height is 24 before the first layout; LayoutButtons and PlacePanel then set the real
    // size.
    resize(width(), 24);
    LayoutButtons();
}

void TornNavigatorPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // setFixedSize in PlacePanel restores the computed size after any resize.
    PlacePanel();
}

void TornNavigatorPanel::LayoutButtons()
{
    // Nothing is laid out before the first show or while no button exists.
    if (m_creating || m_buttonCount == 0)
        return;
    int x1 = 0, w1 = 0, h1 = 0, x2 = 0, w2 = 0, h2 = 0;
    for (QToolButton* b : ownedButtons()) {
        if (b->isHidden())
            continue;
        // Example: all ten visible and not Einzeilig puts First, Prior, Next, Last and Refresh in
        // row one (120 x 24) and the five tag-2 buttons in row two, giving 120 x 48. With
        // Einzeilig the result is 240 x 24.
        if (m_einzeilig || Tag(b) != 2) {
            b->move(x1, 0);
            x1 += b->width();
            w1 += b->width();
            h1 = b->height();
        } else {
            // The second row has its own x counter, so it also starts at the left edge.
            b->move(x2, b->height());
            x2 += b->width();
            w2 += b->width();
            h2 = 2 * b->height();
        }
    }
    m_computedWidth = std::max(w1, w2);
    m_computedHeight = std::max(h1, h2);
    // The panel is re-placed only when the computed size differs from its current size.
    if (m_computedWidth != width() || m_computedHeight != height())
        PlacePanel();
}

void TornNavigatorPanel::PlacePanel()
{
    // A computed width of 0 leaves the panel as it is. m_placing stops re-entry, since move and
    // setFixedSize can send a resize event that calls back here.
    if (m_computedWidth == 0 || m_placing)
        return;
    m_placing = true;
    QWidget* parent = parentWidget();
    switch (m_buttonAlign) {
    case alTop:
        move(x(), 0);
        break;
    case alBottom:
        if (parent)
            move(x(), parent->height() - height());
        break;
    case alLeft:
        move(0, y());
        break;
    case alRight:
        // The computed width is used so the right edge is correct even before the new size takes
        // effect.
        if (parent)
            move(parent->width() - m_computedWidth, y());
        break;
    default:
        break;
    }
    // A layout of the parent may have the last word on the position; the
    // size is always the computed one.
    setFixedSize(m_computedWidth, m_computedHeight);
    m_placing = false;
}

// --- TornNavigatorX ---------------------------------------------------------

TornNavigatorX::TornNavigatorX(QWidget* parent) : TornNavigatorPanel(parent)
{
    struct Def { const char* hint; const char* resource; int row; void (TornNavigatorX::*click)(QObject*); };
    // The table order must stay in step with TornNavigateBtn and the masks: bits 0 to 3 are the
    // move buttons, 4 to 8 the edit buttons and 9 Refresh.
    static const Def defs[] = {
        {"Zum ersten Eintrag", "ORN_FIRST", 1, &TornNavigatorX::DoFirstClick},
        {"Einen Eintrag zurück", "ORN_PRIOR", 1, &TornNavigatorX::DoPriorClick},
        {"Einen Eintrag vor", "ORN_NEXT", 1, &TornNavigatorX::DoNextClick},
        {"Zum letzten Eintrag", "ORN_LAST", 1, &TornNavigatorX::DoLastClick},
        {"Neuen Eintrag anlegen", "ORN_INSERT", 2, &TornNavigatorX::DoNewClick},
        {"Angezeigten Eintrag löschen", "ORN_DELETE", 2, &TornNavigatorX::DoDelClick},
        {"Angezeigten Eintrag bearbeiten", "ORN_EDIT", 2, &TornNavigatorX::DoEditClick},
        {"Bearbeitung speichern", "ORN_POST", 2, &TornNavigatorX::DoPostClick},
        {"Bearbeitung abbrechen", "ORN_CANCEL", 2, &TornNavigatorX::DoCancelClick},
        {"Anzeige aktualisieren", "ORN_REFRESH", 1, &TornNavigatorX::DoRefreshClick},
    };
    for (size_t i = 0; i < std::size(defs); ++i) {
        const auto click = defs[i].click;
        // Called through the virtual slot: a descendant's override runs.
        m_buttons[i] = AddButton(QString::fromUtf8(defs[i].hint), QString::fromLatin1(defs[i].resource), defs[i].row,
                                 [this, click](QObject* sender) { (this->*click)(sender); });
    }
}

void TornNavigatorX::SetVisibleButtons(TornButtonSet value)
{
    m_visibleButtons = value;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setVisible(value & (1u << i));
    LayoutButtons();
}

void TornNavigatorX::setBits(TornButtonSet bits, bool on)
{
    // Example: starting from the stored 0x020F, SetEditButtonsVisible(true) gives 0x03FF and all
    // ten buttons show.
    SetVisibleButtons(on ? TornButtonSet(m_visibleButtons | bits) : TornButtonSet(m_visibleButtons & ~bits));
}

void TornNavigatorX::SetEditButtonsVisible(bool value)
{
    m_editVisible = value;
    setBits(kNavEditButtons, value);
}

void TornNavigatorX::SetMoveButtonsVisible(bool value)
{
    m_moveVisible = value;
    setBits(kNavMoveButtons, value);
}

void TornNavigatorX::SetRefreshButtonVisible(bool value)
{
    m_refreshVisible = value;
    setBits(kNavRefreshButton, value);
}

// Each handler raises its event only when one is assigned, and does nothing otherwise.
#define ORN_NAV_EVENT(Op, Event)              \
    void TornNavigatorX::Op(QObject* sender) \
    {                                         \
        if (Event)                            \
            Event(sender);                    \
    }
ORN_NAV_EVENT(DoFirstClick, OnFirstClick)
ORN_NAV_EVENT(DoPriorClick, OnPriorClick)
ORN_NAV_EVENT(DoNextClick, OnNextClick)
ORN_NAV_EVENT(DoLastClick, OnLastClick)
ORN_NAV_EVENT(DoNewClick, OnNewClick)
ORN_NAV_EVENT(DoEditClick, OnEditClick)
ORN_NAV_EVENT(DoDelClick, OnDelClick)
ORN_NAV_EVENT(DoPostClick, OnPostClick)
ORN_NAV_EVENT(DoCancelClick, OnCancelClick)
ORN_NAV_EVENT(DoRefreshClick, OnRefreshClick)
#undef ORN_NAV_EVENT

// --- TornNavigator ----------------------------------------------------------

void TornNavDataLink::ActiveChanged()
{
    // Each of the three link notifications re-evaluates the buttons from the set's current state.
    if (m_navigator)
        m_navigator->UpdateButtons();
}

void TornNavDataLink::DataSetChanged()
{
    if (m_navigator)
        m_navigator->UpdateButtons();
}

void TornNavDataLink::EditingChanged()
{
    if (m_navigator)
        m_navigator->UpdateButtons();
}

TornNavigator::TornNavigator(QWidget* parent) : TornNavigatorX(parent), m_link(new TornNavDataLink(this))
{
    // With no data source yet, the inactive rule applies and only Refresh is enabled.
    UpdateButtons();
}

TornNavigator::~TornNavigator()
{
    // After this the m_link checks in the click handlers and UpdateButtons treat the navigator as
    // unbound.
    delete m_link;
    m_link = nullptr;
}

void TornNavigator::SetDataSource(TDataSource* source)
{
    // Setting the same source again changes nothing.
    if (source != m_link->DataSource()) {
        m_link->SetDataSource(source);
        UpdateButtons();
    }
}

void TornNavigator::DoFirstClick(QObject* sender)
{
    // The event runs first, so its handler still sees the position before the move.
    TornNavigatorX::DoFirstClick(sender);
    if (m_link && m_link->DataSet())
        m_link->DataSet()->First();
}

void TornNavigator::DoPriorClick(QObject* sender)
{
    TornNavigatorX::DoPriorClick(sender);
    if (m_link && m_link->DataSet())
        m_link->DataSet()->MoveBy(-1);
}

void TornNavigator::DoNextClick(QObject* sender)
{
    TornNavigatorX::DoNextClick(sender);
    if (m_link && m_link->DataSet())
        m_link->DataSet()->MoveBy(1);
}

void TornNavigator::DoLastClick(QObject* sender)
{
    TornNavigatorX::DoLastClick(sender);
    if (m_link && m_link->DataSet())
        m_link->DataSet()->Last();
}

void TornNavigator::changeEvent(QEvent* event)
{
    TornNavigatorX::changeEvent(event);
    // An enabled change of the navigator re-applies the state rule; a disabled navigator falls
    // back to the inactive rule.
    if (event->type() == QEvent::EnabledChange)
        UpdateButtons();
}

void TornNavigator::UpdateButtons()
{
    TDataSet* ds = m_link ? m_link->DataSet() : nullptr;
    // The set's state counts only with a link, an enabled navigator and a data set; otherwise the
    // rule for dsInactive applies.
    if (m_link && isEnabled() && ds)
        EnableButtonsForState(ds->State());
    else
        EnableButtonsForState(TDataSetState::dsInactive);
}

void TornNavigator::EnableButtonsForState(TDataSetState state)
{
    TDataSet* ds = m_link ? m_link->DataSet() : nullptr;
    const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    const bool inactive = state == TDataSetState::dsInactive;
    // Any state other than inactive, edit or insert counts as browsing. Example in browse at the
    // first record (Bof): First and Prior are off; Next, Last, Insert, Edit, Delete and Refresh
    // are on; Post and Cancel are off.
    const bool browse = !inactive && !editing;
    const bool notBof = browse && ds && !ds->Bof();
    const bool notEof = browse && ds && !ds->Eof();
    Button(nbFirst)->setEnabled(notBof);
    Button(nbPrior)->setEnabled(notBof);
    Button(nbNext)->setEnabled(notEof);
    Button(nbLast)->setEnabled(notEof);
    for (TornNavigateBtn b : {nbInsert, nbEdit, nbDelete})
        Button(b)->setEnabled(browse);
    Button(nbPost)->setEnabled(editing);
    Button(nbCancel)->setEnabled(editing);
    // Refresh is disabled only while editing, so in the inactive state it is the one enabled
    // button.
    Button(nbRefresh)->setEnabled(!editing);
}
