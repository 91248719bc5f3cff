/*
 * Builds a frame around a data grid with a top bar (caption and navigator), a bottom bar of action
 * buttons plus a save bar, and a context menu. Each button and menu item runs a member handler
 * that calls the window's event, refreshes the set and refocuses the grid. The mode and the
 * read-only flag together decide the grid options and which actions are visible. SetOrnReadOnly
 * ends by reapplying the mode, so the mode's rules win. A hook on the data source's OnStateChange
 * enables Save and Cancel, then chains to the source's earlier handler, which unhook puts back.
 * TextToShortCut turns the menu's German key texts into key sequences.
 */
#include "orn7_BrowserPanel.h"
#include "orn7_Draw.h"
#include "platform/forms/Components.h"
#include "platform/gui/SystemColor.h"
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Grid options for the row-select modes; the multi-select row mode adds kMultiSelect to them.
constexpr TDBGridOptions kRowSelect = 0x077C;
constexpr TDBGridOptions kMultiSelect = GridOption(dgMultiSelect);
// Grid options for the four editing modes; read-only clears kEditorBits from them, so the grid
// shows no cell editor.
constexpr TDBGridOptions kEditing = 0x067F;
constexpr TDBGridOptions kEditorBits = GridOption(dgEditing) | GridOption(dgAlwaysShowEditor);
// Items a window adds with this tag show only while the panel is not read-only.
constexpr int kEditItemTag = 100;

// Creates a borderless bar 24 pixels high, placed in parent and owned through Own by owner.
QFrame* bar(QWidget* parent, QObject* owner)
{
    auto* f = Own(owner, new QFrame(parent));
    f->setFrameShape(QFrame::NoFrame);
    f->setFixedHeight(24);
    return f;
}

} // namespace

// Modifier prefixes are matched in the fixed order Strg+, Umsch+, Alt+, each at most once. So
// "Strg+Umsch+F5" gives Ctrl+Shift+F5, while "Alt+Strg+X" leaves "Strg+X" as the key text and
// yields an empty sequence.
QKeySequence TextToShortCut(const QString& text)
{
    // Keys by their lower-case German names; the lookup lowers the remaining text, so "Einfg" and
    // "EINFG" both give Insert.
    static const QHash<QString, int> names = {
        {QStringLiteral("einfg"), Qt::Key_Insert}, {QStringLiteral("entf"), Qt::Key_Delete},
        {QStringLiteral("pos1"), Qt::Key_Home}, {QStringLiteral("ende"), Qt::Key_End},
        {QStringLiteral("bild auf"), Qt::Key_PageUp}, {QStringLiteral("bild ab"), Qt::Key_PageDown},
        {QStringLiteral("eingabe"), Qt::Key_Return}, {QStringLiteral("esc"), Qt::Key_Escape},
        {QStringLiteral("rück"), Qt::Key_Backspace}, {QStringLiteral("leer"), Qt::Key_Space},
        {QStringLiteral("tab"), Qt::Key_Tab},
    };
    QString rest = text.trimmed();
    int modifiers = 0;
    for (const auto& [prefix, modifier] : {std::pair{QStringLiteral("Strg+"), int(Qt::ControlModifier)},
                                           std::pair{QStringLiteral("Umsch+"), int(Qt::ShiftModifier)},
                                           std::pair{QStringLiteral("Alt+"), int(Qt::AltModifier)}}) {
        if (rest.startsWith(prefix, Qt::CaseInsensitive)) {
            modifiers |= modifier;
            rest = rest.mid(prefix.size());
        }
    }
    int key = names.value(rest.toLower(), 0);
    // Only F1 to F12 count as function keys. "F13" parses but fails the range, and being longer
    // than one character it also misses the single-character case, giving an empty sequence.
    if (!key && rest.size() >= 2 && rest.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = rest.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            key = Qt::Key_F1 + n - 1;
    }
    // Any other single letter or digit is its own key, upper-cased, so "x" and "X" both give the X
    // key; Qt's letter key codes equal the upper-case character codes.
    if (!key && rest.size() == 1 && rest.at(0).isLetterOrNumber())
        key = rest.at(0).toUpper().unicode();
    // Modifiers with no recognised key give an empty sequence, not a modifier-only one.
    return key ? QKeySequence(key | modifiers) : QKeySequence();
}

TornBrowserPanel::TornBrowserPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_top = bar(this, this);
    m_bottom = bar(this, this);
    m_saveBar = Own(this, new QFrame(m_bottom));
    m_saveBar->setFrameShape(QFrame::NoFrame);
    m_saveBar->setFixedSize(175, 24);

    m_grid = Own(this, new TDBGrid(this));
    // Until a mode or read-only is set, the grid runs on these defaults (row select, without
    // editing or cancel-on-exit), not on kRowSelect, although m_modus starts as bp_RowSelect.
    TDBGridOptions options = kDefaultGridOptions;
    options &= ~(GridOption(dgEditing) | GridOption(dgCancelOnExit));
    options |= GridOption(dgRowSelect);
    m_grid->SetOptions(options);
    m_grid->OnDrawColumnCell = [this](QObject* s, const QRect& r, int col, TColumn* c, TGridDrawState st) {
        DrawColumnCell(s, r, col, c, st);
    };
    m_grid->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) { PostOnEnter(s, key, shift); };
    // The grid takes the panel's tab stop as it is now; later changes are the panel's alone.
    // (Qt's tab focus is the tab stop; a click focuses the grid in any case.)
    m_grid->setFocusPolicy(focusPolicy() & Qt::TabFocus ? Qt::StrongFocus : Qt::ClickFocus);

    m_navigator = Own(this, new TornNavigator(m_top));
    m_navigator->SetEditButtonsVisible(false);
    m_navigator->SetRefreshButtonVisible(true);
    m_navigator->SetFlat(m_flat);

    // The x positions 5, 90 and 175 place the 80-pixel buttons side by side in the bottom bar
    // outside any layout; only the save bar is laid out, at the bar's right end.
    m_new = addButton(m_bottom, QStringLiteral("Neu..."), QStringLiteral("Neuen Eintrag anlegen"), 5,
                      &TornBrowserPanel::NewClick);
    m_edit = addButton(m_bottom, QStringLiteral("Bearbeiten..."), QStringLiteral("Angezeigten Eintrag bearbeiten"), 90,
                       &TornBrowserPanel::EditClick);
    m_delete = addButton(m_bottom, QStringLiteral("Löschen"), QStringLiteral("Angezeigten Eintrag löschen"), 175,
                         &TornBrowserPanel::DeleteClick);
    m_save = addButton(m_saveBar, QStringLiteral("Speichern"), QStringLiteral("Geänderten Eintrag speichern"), 5,
                       &TornBrowserPanel::OKClick);
    m_cancel = addButton(m_saveBar, QStringLiteral("Abbruch"), QStringLiteral("Änderung verwerfen"), 90,
                         &TornBrowserPanel::CancelClick);
    // Both start disabled; DataSourceStateChange enables them once the set is edited or inserted.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);

    m_menu = Own(this, new QMenu(this));
    m_newItem = addItem(QStringLiteral("Neuer Eintrag"), QStringLiteral("Einfg"), &TornBrowserPanel::NewClick);
    m_deleteItem = addItem(QStringLiteral("Eintrag löschen"), QStringLiteral("Entf"), &TornBrowserPanel::DeleteClick);
    m_editItem = addItem(QStringLiteral("Eintrag bearbeiten"), QStringLiteral("F2"), &TornBrowserPanel::EditClick);
    // Anzeige stays hidden until SetOnAnzeigeClick gives it a handler.
    m_anzeigeItem = addItem(QStringLiteral("Anzeige"), QString(), &TornBrowserPanel::AnzeigeClick);
    m_anzeigeItem->setVisible(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The same menu pops up over the panel and over the grid, at the click position mapped from
    // whichever widget asked.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_grid)})
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { m_menu->popup(w->mapToGlobal(pos)); });

    m_caption = Own(this, new QLabel(m_top));
    m_caption->move(4, 4);

    // Alignment by layouts: the top bar's caption at the left and the
    // navigator at the right; the save bar at the right of the bottom bar.
    auto* topLayout = new QHBoxLayout(m_top);
    topLayout->setContentsMargins(4, 0, 0, 0);
    topLayout->addWidget(m_caption);
    topLayout->addStretch();
    topLayout->addWidget(m_navigator);
    auto* bottomLayout = new QHBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_saveBar);
    layout->addWidget(m_top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_bottom);

    ornOwnerVisible = true;
    // Hides the bottom bar by default and gives the navigator its move and refresh buttons.
    SetPanelButtonVisible(false);
}

TornBrowserPanel::~TornBrowserPanel()
{
    // Restoring the source's own OnStateChange first keeps the source from calling into a panel
    // that is being destroyed.
    unhook();
    // The grid's link goes before the data source can notice anything.
    m_grid->SetDataSource(nullptr);
    m_navigator->SetDataSource(nullptr);
}

// Places the button 80 by 20 at a fixed position left pixels across the bar, and binds its click
// to the given member handler with the button as sender.
QToolButton* TornBrowserPanel::addButton(QWidget* parent, const QString& caption, const QString& hint, int left,
                                         void (TornBrowserPanel::*action)(QObject*))
{
    auto* b = Own(parent, new QToolButton(parent));
    b->setText(caption);
    b->setToolTip(hint);
    b->setGeometry(left, 2, 80, 20);
    b->setAutoRaise(m_flat);
    connect(b, &QToolButton::clicked, this, [this, b, action] { (this->*action)(b); });
    return b;
}

QAction* TornBrowserPanel::addItem(const QString& caption, const QString& shortCut,
                                   void (TornBrowserPanel::*action)(QObject*))
{
    // The German short-cut text after a tab is what the menu shows.
    auto* item = new QAction(shortCut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortCut, m_menu);
    // Only items with a short-cut are added to the panel itself. With WidgetWithChildrenShortcut
    // their keys fire while focus is anywhere in the panel, grid included, but not elsewhere in
    // the window.
    if (!shortCut.isEmpty()) {
        item->setShortcut(TextToShortCut(shortCut));
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(item);
    }
    m_menu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item, action] { (this->*action)(item); });
    return item;
}

void TornBrowserPanel::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // The grid takes focus with the same reason, so tabbing into the panel lands in the grid.
    m_grid->setFocus(event->reason());
}

// Null when no source is set or the source has no set; every caller checks for that.
TDataSet* TornBrowserPanel::dataSet() const
{
    TDataSource* src = DataSource();
    return src ? src->DataSet() : nullptr;
}

void TornBrowserPanel::ShowNewAction(bool flag)
{
    // An action is offered only when the flag allows it and the window has set its handler;
    // without a handler the button and the menu item stay hidden whatever the flag.
    const bool shown = flag && m_onNew;
    m_new->setVisible(shown);
    m_newItem->setVisible(shown);
}

void TornBrowserPanel::ShowEditAction(bool flag)
{
    const bool shown = flag && m_onEdit;
    m_edit->setVisible(shown);
    m_editItem->setVisible(shown);
}

void TornBrowserPanel::ShowDeleteAction(bool flag)
{
    const bool shown = flag && m_onDelete;
    m_delete->setVisible(shown);
    m_deleteItem->setVisible(shown);
}

// Row modes offer the actions the handlers allow and hide the save bar; edit modes hide every
// action and show the save bar unless read-only. Example: bp_EditMultiTransaction while read-only
// gets kEditing | kMultiSelect without kEditorBits, and the save bar is hidden.
void TornBrowserPanel::SetBrowserPanelModus(TornBrowserPanelModus value)
{
    m_modus = value;
    switch (value) {
    case bp_RowSelect:
    case bp_RowMultiSelect:
        m_grid->SetOptions(value == bp_RowSelect ? kRowSelect : kRowSelect | kMultiSelect);
        m_saveBar->setVisible(false);
        ShowNewAction(!m_readOnly);
        ShowEditAction(!m_readOnly);
        ShowDeleteAction(!m_readOnly);
        break;
    case bp_Editing:
    case bp_EditTransaction:
    case bp_EditMultiSelect:
    case bp_EditMultiTransaction: {
        TDBGridOptions options = kEditing;
        if (value == bp_EditMultiSelect || value == bp_EditMultiTransaction)
            options |= kMultiSelect;
        if (m_readOnly)
            options &= ~kEditorBits;
        m_grid->SetOptions(options);
        m_saveBar->setVisible(!m_readOnly);
        ShowNewAction(false);
        ShowEditAction(false);
        ShowDeleteAction(false);
        break;
    }
    }
}

void TornBrowserPanel::SetOrnReadOnly(bool value)
{
    m_readOnly = value;
    // These visibilities match ShowNewAction and its siblings; the final SetBrowserPanelModus
    // hides them again in an edit mode.
    m_new->setVisible(!value && m_onNew);
    m_newItem->setVisible(!value && m_onNew);
    m_edit->setVisible(!value && m_onEdit);
    m_editItem->setVisible(!value && m_onEdit);
    m_delete->setVisible(!value && m_onDelete);
    m_deleteItem->setVisible(!value && m_onDelete);
    // Items a window added with the Tag property set to kEditItemTag follow read-only; the panel's
    // own items carry no tag and are set above.
    for (QAction* item : m_menu->actions())
        if (item->property("Tag").toInt() == kEditItemTag)
            item->setVisible(!value);
    SetBrowserPanelModus(m_modus);
}

TDataSource* TornBrowserPanel::DataSource() const
{
    return m_grid->DataSource();
}

void TornBrowserPanel::unhook()
{
    // m_hooked is a QPointer, so it is null once the source is destroyed, and then nothing is
    // written back to it.
    if (m_hooked)
        m_hooked->OnStateChange = m_previousStateChange;
    m_hooked = nullptr;
    m_previousStateChange = nullptr;
}

void TornBrowserPanel::SetDataSource(TDataSource* value)
{
    // The grid and navigator are relinked even when the source is unchanged; only the hook is
    // kept.
    m_grid->SetDataSource(value);
    m_navigator->SetDataSource(value);
    // Hooked once per source: the same source again keeps the hook as it is,
    // another one first gets its own handler back.
    if (value == m_hooked)
        return;
    unhook();
    if (value) {
        m_hooked = value;
        // Saves whatever handler the source had, possibly empty, so DataSourceStateChange can
        // chain to it.
        m_previousStateChange = value->OnStateChange;
        value->OnStateChange = [this](QObject* sender) { DataSourceStateChange(sender); };
    }
}

void TornBrowserPanel::DataSourceStateChange(QObject* sender)
{
    // Reads the state of the grid's current source, not of sender.
    TDataSource* src = DataSource();
    const bool editing = src && (src->State() == TDataSetState::dsEdit || src->State() == TDataSetState::dsInsert);
    // In the transaction modes nothing here disables the buttons, so once editing began they stay
    // enabled through later states. For example, dsEdit followed by dsBrowse leaves both enabled.
    if (m_modus == bp_EditTransaction || m_modus == bp_EditMultiTransaction) {
        m_save->setEnabled(editing || m_save->isEnabled());
        m_cancel->setEnabled(editing || m_cancel->isEnabled());
    } else {
        m_save->setEnabled(editing);
        m_cancel->setEnabled(editing);
    }
    // The earlier handler runs after the buttons are updated.
    if (m_previousStateChange)
        m_previousStateChange(sender);
}

// Each action handler calls the window's event, refreshes the set if allowed and returns focus to
// the grid.
void TornBrowserPanel::NewClick(QObject* sender)
{
    if (m_onNew)
        m_onNew(sender);
    AutoRefreshDataSet();
    m_grid->setFocus();
}

void TornBrowserPanel::AnzeigeClick(QObject* sender)
{
    if (m_onAnzeige)
        m_onAnzeige(sender);
    AutoRefreshDataSet();
    m_grid->setFocus();
}

// "Record count 0" asked without reading every row of a large set.
void TornBrowserPanel::DeleteClick(QObject* sender)
{
    TDataSet* ds = dataSet();
    // A missing or empty set has nothing to delete, so the window's event is not called and no
    // refresh happens.
    if (!ds || ds->IsEmpty())
        return;
    if (m_onDelete)
        m_onDelete(sender);
    AutoRefreshDataSet();
    m_grid->setFocus();
}

void TornBrowserPanel::EditClick(QObject* sender)
{
    TDataSet* ds = dataSet();
    if (!ds)
        return;
    // Editing an empty set becomes creating an entry, so F2 on an empty list starts a new one.
    if (ds->IsEmpty()) {
        NewClick(sender);
        return;
    }
    if (m_onEdit)
        m_onEdit(sender);
    AutoRefreshDataSet();
    // Only Edit checks ornOwnerVisible before refocusing; the other actions always focus the grid.
    if (ornOwnerVisible)
        m_grid->setFocus();
}

void TornBrowserPanel::OKClick(QObject* sender)
{
    // Save and Cancel only pass the click to the window's event; they neither post nor refresh
    // here.
    if (OnOKClick)
        OnOKClick(sender);
}

void TornBrowserPanel::CancelClick(QObject* sender)
{
    if (OnCancelClick)
        OnCancelClick(sender);
}

void TornBrowserPanel::AutoRefreshDataSet()
{
    TDataSet* ds = dataSet();
    // No refresh when ornAutoRefresh is off, the set is inactive, or the set is a detail set with
    // a MasterSource.
    if (ornAutoRefresh && ds && ds->Active() && !ds->MasterSource())
        ds->Refresh();
}

void TornBrowserPanel::PostOnEnter(QObject*, int& key, Qt::KeyboardModifiers)
{
    // Only Enter and Return in bp_Editing post; the transaction and multi-select edit modes do
    // not. The key is left as it is.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_modus != bp_Editing)
        return;
    TDataSet* ds = dataSet();
    if (ds && ds->Active() && !ds->MasterSource()
        && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert))
        ds->Post();
}

void TornBrowserPanel::DrawColumnCell(QObject*, const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    // Selected and focused cells keep the grid's own colours.
    if (!(state & (gdSelected | gdFocused))) {
        std::optional<TColor> color;
        // OnGetColorDataCol wins over OnGetColor; since either returns a colour, a set handler
        // always colours the cell.
        if (OnGetColorDataCol)
            color = OnGetColorDataCol(m_grid, dataCol);
        else if (OnGetColor)
            color = OnGetColor(m_grid);
        if (color) {
            m_grid->Canvas()->Brush.Color = ToQColor(*color);
            // Text is black or white by contrast with the background, with 159 as the per-channel
            // threshold.
            m_grid->Canvas()->Font.Color = ToQColor(orn7_Draw::ContrastFontColor(*color, 159));
        }
    }
    // The default drawing then uses the brush and font colours set above, if any.
    m_grid->DefaultDrawColumnCell(rect, dataCol, column, state);
}

void TornBrowserPanel::SetFlat(bool value)
{
    m_flat = value;
    for (QToolButton* b : {m_new, m_delete, m_edit, m_save, m_cancel})
        b->setAutoRaise(value);
    m_navigator->SetFlat(value);
}

bool TornBrowserPanel::PanelButtonVisible() const
{
    // isHidden reports the value last set, even while the panel itself is not shown.
    return !m_bottom->isHidden();
}

void TornBrowserPanel::SetPanelButtonVisible(bool value)
{
    m_bottom->setVisible(value);
    ConfigureNavigator();
}

void TornBrowserPanel::ConfigureNavigator()
{
    m_navigator->SetVisibleButtons(kNavMoveButtons | kNavRefreshButton);
    // The navigator is five heights wide; a height of 20 makes it 100 pixels wide.
    m_navigator->resize(5 * m_navigator->height(), m_navigator->height());
}

bool TornBrowserPanel::PanelTopVisible() const
{
    return !m_top->isHidden();
}

void TornBrowserPanel::SetPanelTopVisible(bool value)
{
    m_top->setVisible(value);
}

QString TornBrowserPanel::Caption() const
{
    return m_caption->text();
}

void TornBrowserPanel::SetCaption(const QString& value)
{
    m_caption->setText(value);
}

TColor TornBrowserPanel::ColorGrid() const
{
    return FromQColor(m_grid->Color());
}

void TornBrowserPanel::SetColorGrid(TColor value)
{
    m_grid->SetColor(ToQColor(value));
}

void TornBrowserPanel::SetOnNewClick(TNotifyEvent handler)
{
    m_onNew = std::move(handler);
    // Setting or clearing a handler shows or hides the matching button and menu item at once; this
    // respects read-only but not the current mode.
    ShowNewAction(!m_readOnly);
}

void TornBrowserPanel::SetOnEditClick(TNotifyEvent handler)
{
    m_onEdit = std::move(handler);
    ShowEditAction(!m_readOnly);
}

void TornBrowserPanel::SetOnDeleteClick(TNotifyEvent handler)
{
    m_onDelete = std::move(handler);
    ShowDeleteAction(!m_readOnly);
}

void TornBrowserPanel::SetOnAnzeigeClick(TNotifyEvent handler)
{
    m_onAnzeige = std::move(handler);
    // Anzeige depends only on its handler, not on read-only or the mode.
    m_anzeigeItem->setVisible(bool(m_onAnzeige));
}

void TornBrowserPanel::SetOnDblClick(TNotifyEvent handler)
{
    m_onDblClick = handler;
    // The handler goes to the grid, and the panel keeps its own copy.
    m_grid->OnDblClick = std::move(handler);
}

void TornBrowserPanel::SetOnRefreshClick(TNotifyEvent handler)
{
    m_onRefresh = handler;
    m_navigator->OnRefreshClick = std::move(handler);
}
