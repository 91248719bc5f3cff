#pragma once
// TornBrowserPanel: a ready-made area for browsing and editing one data set:
// a top bar with a caption and a record navigator, the data grid, a bottom
// bar with "Neu...", "Bearbeiten...", "Löschen" and a save bar with
// "Speichern" and "Abbruch", and a context menu with the same actions
// ("Neuer Eintrag" Einfg, "Eintrag löschen" Entf, "Eintrag bearbeiten" F2,
// "Anzeige"). The window does the inserting, editing, deleting, saving and
// cancelling in the panel's events; the panel decides what is offered, keeps
// Save and Cancel enabled while the set is edited, refreshes the set after an
// action (never a detail set), posts on Enter in bp_Editing, and lets the
// window colour rows (OnGetColor) or cells (OnGetColorDataCol, which wins),
// with black or white text by ContrastFontColor; selected and focused cells
// keep the grid's colours.
//
// Modes and the grid options they set (read-only in brackets):
//   bp_RowSelect         0x077C            save bar hidden, actions by events
//   bp_RowMultiSelect    0x177C            the same with multi-select
//   bp_Editing, bp_EditTransaction         0x067F (0x067C), save bar shown
//                                          unless read-only, actions hidden
//   bp_EditMultiSelect, bp_EditMultiTransaction  0x167F (0x167C)
// In the transaction modes Save and Cancel stay enabled once editing began.
// The constructor leaves the grid's own options until a mode or ornReadOnly
// is set.
//
// The panel hooks its data source's OnStateChange and passes every change on
// to the handler the source had before. Setting another data source (or
// none), and destroying the panel, give the old source its handler back;
// setting the same one again changes nothing, so the hook never calls itself.
#include "orn7_Navigator.h"
#include "platform/Color.h"
#include "platform/data/grid/DBGrid.h"
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

enum TornBrowserPanelModus {
    bp_RowSelect, bp_RowMultiSelect, bp_Editing, bp_EditMultiSelect, bp_EditTransaction, bp_EditMultiTransaction
};

using TornGetColorEvent = std::function<platform::TColor(QObject* Sender)>;
using TornGetColorDataColEvent = std::function<platform::TColor(QObject* Sender, int aDataCol)>;

class TornBrowserPanel : public QFrame {
    Q_OBJECT
public:
    explicit TornBrowserPanel(QWidget* parent = nullptr);
    ~TornBrowserPanel() override;

    TornBrowserPanelModus BrowserPanelModus() const { return m_modus; }
    void SetBrowserPanelModus(TornBrowserPanelModus value);
    bool ornReadOnly() const { return m_readOnly; }
    void SetOrnReadOnly(bool value);

    platform::TDataSource* DataSource() const;
    void SetDataSource(platform::TDataSource* value);

    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    bool PanelButtonVisible() const;
    void SetPanelButtonVisible(bool value);
    bool PanelTopVisible() const;
    void SetPanelTopVisible(bool value);
    QString Caption() const;
    void SetCaption(const QString& value);
    QString PanelTopCaption() const { return Caption(); }
    void SetPanelTopCaption(const QString& value) { SetCaption(value); }
    platform::TColor ColorGrid() const;
    void SetColorGrid(platform::TColor value);
    // Stored only.
    platform::TColor ColorSelected = platform::clWhite;
    int ButtonAlignment = 0;
    bool ornAutoRefresh = true;
    bool ornOwnerVisible = true;

    // Event setters (the Set form decides what is shown).
    void SetOnNewClick(platform::TNotifyEvent handler);
    void SetOnEditClick(platform::TNotifyEvent handler);
    void SetOnDeleteClick(platform::TNotifyEvent handler);
    void SetOnAnzeigeClick(platform::TNotifyEvent handler);
    void SetOnDblClick(platform::TNotifyEvent handler);
    void SetOnRefreshClick(platform::TNotifyEvent handler);
    void SetOnKeyPress(std::function<void(QObject*, QChar&)> handler) { m_grid->OnKeyPress = std::move(handler); }
    platform::TNotifyEvent OnOKClick;
    platform::TNotifyEvent OnCancelClick;
    TornGetColorEvent OnGetColor;
    TornGetColorDataColEvent OnGetColorDataCol;

    void NewClick(QObject* sender);
    void EditClick(QObject* sender);
    void DeleteClick(QObject* sender);
    void AnzeigeClick(QObject* sender);
    void OKClick(QObject* sender);
    void CancelClick(QObject* sender);
    void ShowNewAction(bool flag);
    void ShowEditAction(bool flag);
    void ShowDeleteAction(bool flag);
    void ConfigureNavigator();
    void AutoRefreshDataSet();

    // The children, for the window and the parameter store.
    platform::TDBGrid* Grid() const { return m_grid; }
    TornNavigator* Navigator() const { return m_navigator; }
    QMenu* PopupMenu() const { return m_menu; }
    QLabel* CaptionLabel() const { return m_caption; }
    QFrame* TopBar() const { return m_top; }
    QFrame* BottomBar() const { return m_bottom; }
    QFrame* SaveBar() const { return m_saveBar; }
    QToolButton* NewButton() const { return m_new; }
    QToolButton* EditButton() const { return m_edit; }
    QToolButton* DeleteButton() const { return m_delete; }
    QToolButton* SaveButton() const { return m_save; }
    QToolButton* CancelButton() const { return m_cancel; }
    QAction* NewItem() const { return m_newItem; }
    QAction* DeleteItem() const { return m_deleteItem; }
    QAction* EditItem() const { return m_editItem; }
    QAction* AnzeigeItem() const { return m_anzeigeItem; }

protected:
    // Focusing the panel focuses its grid.
    void focusInEvent(QFocusEvent* event) override;

private:
    void DataSourceStateChange(QObject* sender);
    void PostOnEnter(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void DrawColumnCell(QObject* sender, const QRect& rect, int dataCol, platform::TColumn* column,
                        platform::TGridDrawState state);
    void unhook();
    platform::TDataSet* dataSet() const;
    QToolButton* addButton(QWidget* bar, const QString& caption, const QString& hint, int left,
                           void (TornBrowserPanel::*action)(QObject*));
    QAction* addItem(const QString& caption, const QString& shortCut, void (TornBrowserPanel::*action)(QObject*));

    TornBrowserPanelModus m_modus = bp_RowSelect;
    bool m_readOnly = false;
    bool m_flat = false;
    QFrame* m_top;
    QFrame* m_bottom;
    QFrame* m_saveBar;
    platform::TDBGrid* m_grid;
    TornNavigator* m_navigator;
    QToolButton* m_new;
    QToolButton* m_edit;
    QToolButton* m_delete;
    QToolButton* m_save;
    QToolButton* m_cancel;
    QMenu* m_menu;
    QAction* m_newItem;
    QAction* m_deleteItem;
    QAction* m_editItem;
    QAction* m_anzeigeItem;
    QLabel* m_caption;
    platform::TNotifyEvent m_onNew, m_onEdit, m_onDelete, m_onAnzeige, m_onDblClick, m_onRefresh;
    QPointer<platform::TDataSource> m_hooked;
    std::function<void(QObject*)> m_previousStateChange;
};

// The platform's short-cut text parser with German key names ("Einfg",
// "Entf", "F2" ...); an empty sequence for a text it does not know.
QKeySequence TextToShortCut(const QString& text);
