#pragma once
// The data grid: a QTableView over the records of a data source, following
// the data set through a data link, with the VCL grid's options.
//
// Rows are the records read so far; scrolling to the end reads more, Ctrl+End
// goes to the last record (reading all), Ctrl+Home to the first. The grid's
// current row is the data set's current record, both ways.
// Options (bit n = option of ordinal n):
//   dgEditing            cells can be edited: typing or F2 opens the editor,
//                        Enter or leaving the cell puts the text into the field
//                        (the set enters dsEdit), Esc in the editor cancels,
//                        Insert starts a new record
//   dgAlwaysShowEditor   with dgEditing, the current cell's editor opens by itself
//   dgTitles             the title row (column titles)
//   dgIndicator          the indicator column: the current record's mark, "I"
//                        while editing, "*" while inserting
//   dgColumnResize       the user can resize columns
//   dgColLines/dgRowLines  the lines between columns / rows
//   dgTabs               Tab moves between cells instead of leaving the grid
//   dgRowSelect          the whole current row shows as selected; no editing
//   dgAlwaysShowSelection  the selection stays visible without the focus
//   dgConfirmDelete      Ctrl+Del asks "Datensatz löschen?" before deleting
//                        (without it Ctrl+Del deletes at once)
//   dgCancelOnExit       leaving the grid cancels an unchanged inserted record
//   dgMultiSelect        Ctrl+click toggles a record's selection, Shift+click
//                        selects a range; SelectedRows holds their bookmarks
// Columns: with none defined, each opening of the set shows one column per
// field (state "default"); AddColumn defines them (field, title, width,
// visibility) and they stay. SaveColumnsToFile writes the collection in a
// text format of our own (below); LoadColumnsFromFile reads it back.
// Drawing: each data cell is drawn by DefaultDrawColumnCell (when
// DefaultDrawing) and then by OnDrawColumnCell when assigned; both draw with
// Canvas(), whose brush and font colours start as the cell's colours
// (highlight for a selected or focused cell, else Color()); meanwhile the
// set's fields read the record of the cell being drawn.
// Events: OnDblClick, OnKeyDown (Qt key code, may be set to 0 to swallow the
// key), OnKeyPress (the typed character, may be set to 0).
//
// Column file format: UTF-8 text, first line "ornDBGridColumns 1", then one
// line per column: field name, title, width, visible (1/0), separated by
// tabs; a tab, line break or backslash inside a name or title is written as
// \t, \n, \\.
#include "platform/data/DataSource.h"
#include <QColor>
#include <QTableView>
#include <functional>

namespace platform {

enum TDBGridOption {
    dgEditing = 0, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
    dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect,
};
using TDBGridOptions = quint16;
constexpr TDBGridOptions GridOption(TDBGridOption o) { return TDBGridOptions(1u << o); }
// The VCL grid's defaults: all but dgRowSelect, dgMultiSelect, dgAlwaysShowEditor.
constexpr TDBGridOptions kDefaultGridOptions = 0x0EFD;

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

class TDBGrid;

struct TColumn {
    QString FieldName;
    QString Title;
    int Width = 64;
    bool Visible = true;
};

// What drawing code paints with: the painter of the cell being drawn, a
// brush colour for the background and a font colour for the text.
class TCanvas {
public:
    struct { QColor Color; } Brush;
    struct { QColor Color; } Font;
    QPainter* Painter = nullptr;
    void FillRect(const QRect& rect);
    // Text at x, y (top left), clipped to rect.
    void TextRect(const QRect& rect, int x, int y, const QString& text);
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool HasOption(TDBGridOption o) const { return m_options & GridOption(o); }

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

    bool DefaultDrawing = true;

    // The column collection.
    int ColumnCount() const { return int(m_columns.size()); }
    TColumn& Column(int index) { return m_columns[size_t(index)]; }
    const TColumn& Column(int index) const { return m_columns[size_t(index)]; }
    // Defines a column; the first one ends the default state.
    TColumn& AddColumn(const QString& fieldName, const QString& title = QString(), int width = -1);
    void ClearColumns();
    // Width and visibility changed through Column(i): shows them.
    void ApplyColumns();
    // Throws EFileError when the file cannot be written or read.
    void SaveColumnsToFile(const QString& fileName) const;
    void LoadColumnsFromFile(const QString& fileName);

    // Bookmarks of the records selected with dgMultiSelect.
    QList<TBookmark> SelectedRows() const { return m_selected; }

    TCanvas* Canvas() { return &m_canvas; }
    void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state);

    std::function<void(QObject* Sender, const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)>
        OnDrawColumnCell;
    std::function<void(QObject* Sender)> OnDblClick;
    std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(QObject* Sender, QChar& Key)> OnKeyPress;

    // The field shown in a column; null when the set is closed or lacks it.
    TField* FieldOf(int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class GridLink;
    friend class GridModel;
    friend class GridDelegate;
    void linkActiveChanged();
    void linkDataChanged();
    void linkScrolled();
    void linkRecordChanged();
    void syncCurrent();
    void buildDefaultColumns();
    void applyOptions();
    void deleteRecord();
    void toggleSelected(qint64 row, bool range);
    void openEditorIfWanted();

    class GridLink* m_link;
    class GridModel* m_model;
    TDBGridOptions m_options = kDefaultGridOptions;
    QColor m_color;
    std::vector<TColumn> m_columns;
    bool m_defaultColumns = true;
    QList<TBookmark> m_selected;
    qint64 m_anchor = -1;
    TCanvas m_canvas;
    bool m_syncing = false;
};

} // namespace platform
