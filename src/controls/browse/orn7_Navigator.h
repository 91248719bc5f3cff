#pragma once
// The record navigator, in three layers, each usable on its own:
//
// TornNavigatorPanel: a borderless panel owning speed buttons (QToolButton,
// 24 x 24, no gap). The visible ones are laid out in creation order: with
// Einzeilig all in one row; otherwise the editing buttons (tag 2) form a
// second row under the others, and the panel is 48 high. The panel then takes
// the computed size and places itself by ButtonAlign within its parent
// (alTop: top 0, alBottom: at the bottom, alLeft: left 0, alRight: at the
// right edge; others stay). Nothing is laid out until the panel is first
// shown (the VCL's window creation); every resize puts the computed size back.
// With no visible button the panel keeps its size.
//
// TornNavigatorX: the ten buttons with their German hints and glyphs (drawn
// here, normal and disabled, 14 x 13, Prior and Next 10 x 13) and one event
// per button, raised by the overridable Do...Click with the button as
// sender. VisibleButtons is a 16-bit mask (bit n = button of ordinal n). As
// in the VCL original, the constructor sets the mask to the movement and
// refresh buttons without applying it: all ten buttons show until a
// visibility setter runs. EditButtonsVisible, MoveButtonsVisible and
// RefreshButtonVisible add or remove their bits of the current mask; they
// only change through their own setters.
//
// TornNavigator: bound to a data source through its data link. The four move
// buttons first raise their event, then move the set (First, MoveBy(-1),
// MoveBy(1), Last). The buttons follow the set's state: inactive (or no data
// source, or the navigator disabled) only Refresh; edit/insert only Post and
// Cancel; otherwise First/Prior unless at BOF, Next/Last unless at EOF,
// Insert, Edit, Delete and Refresh. A data source that is destroyed is
// dropped and the buttons fall back to the inactive rule.
#include "platform/data/DataSource.h"
#include "platform/forms/Form.h"
#include <QFrame>
#include <QPixmap>
#include <QToolButton>
#include <array>
#include <functional>

enum TornNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TornButtonSet = quint16;
constexpr TornButtonSet kNavMoveButtons = 0x000F;
constexpr TornButtonSet kNavEditButtons = 0x01F0;
constexpr TornButtonSet kNavRefreshButton = 0x0200;

// The glyph of a resource name ("ORN_FIRST" ... "ORN_REFRESH"): the normal
// and the disabled image side by side on olive (the transparent colour).
QPixmap NavigatorGlyph(const QString& resourceName);

class TornNavigatorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TornNavigatorPanel(QWidget* parent = nullptr);

    QToolButton* AddButton(const QString& hint, const QString& resourceName, int rowClass,
                           const std::function<void(QObject*)>& onClick);

    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    bool ButtonEnabled() const { return m_buttonEnabled; }
    void SetButtonEnabled(bool value);
    platform::TAlign ButtonAlign() const { return m_buttonAlign; }
    void SetButtonAlign(platform::TAlign value);
    bool Einzeilig() const { return m_einzeilig; }
    void SetEinzeilig(bool value);

    int ComputedWidth() const { return m_computedWidth; }
    int ComputedHeight() const { return m_computedHeight; }
    int ButtonCount() const { return m_buttonCount; }

    void LayoutButtons();
    void PlacePanel();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QToolButton*> ownedButtons() const;

    bool m_flat = false;
    bool m_buttonEnabled = true;
    platform::TAlign m_buttonAlign = platform::alRight;
    bool m_einzeilig = true;
    bool m_creating = true;
    int m_computedWidth = 0;
    int m_computedHeight = 0;
    int m_buttonCount = 0;
    bool m_placing = false;
};

class TornNavigatorX : public TornNavigatorPanel {
    Q_OBJECT
public:
    explicit TornNavigatorX(QWidget* parent = nullptr);

    QToolButton* Button(TornNavigateBtn b) const { return m_buttons[size_t(b)]; }

    TornButtonSet VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TornButtonSet value);
    bool EditButtonsVisible() const { return m_editVisible; }
    void SetEditButtonsVisible(bool value);
    bool MoveButtonsVisible() const { return m_moveVisible; }
    void SetMoveButtonsVisible(bool value);
    bool RefreshButtonVisible() const { return m_refreshVisible; }
    void SetRefreshButtonVisible(bool value);

    std::function<void(QObject* Sender)> OnFirstClick, OnPriorClick, OnNextClick, OnLastClick, OnNewClick,
        OnDelClick, OnEditClick, OnPostClick, OnCancelClick, OnRefreshClick;

    virtual void DoFirstClick(QObject* sender);
    virtual void DoPriorClick(QObject* sender);
    virtual void DoNextClick(QObject* sender);
    virtual void DoLastClick(QObject* sender);
    virtual void DoNewClick(QObject* sender);
    virtual void DoEditClick(QObject* sender);
    virtual void DoDelClick(QObject* sender);
    virtual void DoPostClick(QObject* sender);
    virtual void DoCancelClick(QObject* sender);
    virtual void DoRefreshClick(QObject* sender);

private:
    void setBits(TornButtonSet bits, bool on);

    std::array<QToolButton*, 10> m_buttons{};
    TornButtonSet m_visibleButtons = kNavMoveButtons | kNavRefreshButton;
    bool m_editVisible = true;
    bool m_moveVisible = true;
    bool m_refreshVisible = true;
};

class TornNavigator;

class TornNavDataLink : public platform::TDataLink {
public:
    explicit TornNavDataLink(TornNavigator* navigator) : m_navigator(navigator) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;

private:
    TornNavigator* m_navigator;
};

class TornNavigator : public TornNavigatorX {
    Q_OBJECT
public:
    explicit TornNavigator(QWidget* parent = nullptr);
    ~TornNavigator() override;

    platform::TDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(platform::TDataSource* source);

    void DoFirstClick(QObject* sender) override;
    void DoPriorClick(QObject* sender) override;
    void DoNextClick(QObject* sender) override;
    void DoLastClick(QObject* sender) override;

    void UpdateButtons();
    void EnableButtonsForState(platform::TDataSetState state);

protected:
    void changeEvent(QEvent* event) override;

private:
    TornNavDataLink* m_link;
};
