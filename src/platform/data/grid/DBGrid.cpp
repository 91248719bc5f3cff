/*
 * Shows the records of a linked data set in a QTableView and keeps the two in step. GridLink
 * passes each data-link notification to the grid's link handlers, which resize GridModel to the
 * rows the set has loaded and move the view's current index to the set's current record. GridModel
 * reads values by row without moving the set. GridDelegate paints each cell by pointing the set's
 * display record at that row and drawing through the shared TCanvas, and it writes edits back
 * through Edit and SetText. The m_syncing flag keeps currentChanged from moving the set back while
 * syncCurrent moves the view.
 */
#include "platform/data/grid/DBGrid.h"
#include "platform/Exception.h"
#include "platform/Services.h"
#include "platform/forms/Application.h"
#include <QAbstractTableModel>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace platform {

namespace {

// Rows read in one go when the view scrolls to the end of what is loaded.
constexpr qint64 kFetchStep = 256;

// The backslash is doubled first, so the backslashes added for tab and line break are not doubled
// again; s is taken by value because replace changes it in place.
QString escaped(QString s)
{
    return s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

// Reverses escaped: a backslash takes the next character, t becomes a tab, n a line break and
// anything else (a second backslash too) itself; a backslash at the very end is kept. For example,
// backslash, backslash, t gives one backslash and a t, because the pair is used up before the t is
// seen.
QString unescaped(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s.at(++i);
            out += c == QLatin1Char('t') ? QLatin1Char('\t') : c == QLatin1Char('n') ? QLatin1Char('\n') : c;
        } else {
            out += s.at(i);
        }
    }
    return out;
}

// These types are right-aligned by DefaultDrawColumnCell.
bool isNumeric(TFieldType t)
{
    return t == TFieldType::ftInteger || t == TFieldType::ftLargeint || t == TFieldType::ftFloat;
}

} // namespace

void TCanvas::FillRect(const QRect& rect)
{
    // Painter is set only while the delegate paints a cell, so canvas calls made at any other time
    // do nothing.
    if (Painter)
        Painter->fillRect(rect, Brush.Color);
}

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text)
{
    if (!Painter)
        return;
    // save/restore keeps the clip and pen from reaching the column and row lines the delegate
    // draws afterwards.
    Painter->save();
    Painter->setClipRect(rect);
    Painter->setPen(Font.Color);
    const QFontMetrics fm = Painter->fontMetrics();
    // y is the top of the text, so the ascent is added to get the baseline drawText expects.
    Painter->drawText(QPoint(x, y + fm.ascent()), text);
    Painter->restore();
}

class GridLink : public TDataLink {
public:
    explicit GridLink(TDBGrid* grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid->linkActiveChanged(); }
    void EditingChanged() override { m_grid->linkDataChanged(); }
    void DataSetChanged() override { m_grid->linkDataChanged(); }
    void DataSetScrolled(int) override { m_grid->linkScrolled(); }
    // A layout change is handled like activation, so default columns are rebuilt from the fields.
    void LayoutChanged() override { m_grid->linkActiveChanged(); }
    void RecordChanged(TField*) override { m_grid->linkRecordChanged(); }

private:
    TDBGrid* m_grid;
};

// The records as rows: the values come from the data set without moving it.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(TDBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    TDataSet* set() const
    {
        TDataSet* ds = m_grid->m_link ? m_grid->m_link->DataSet() : nullptr;
        // Null also when the set is closed, so every model method then answers empty.
        return ds && ds->Active() ? ds : nullptr;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // m_rows changes only in sync and reset, between the begin/end notifications, so the view
        // never sees the count change without a signal.
        return parent.isValid() ? 0 : int(m_rows);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_grid->ColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        TField* f = m_grid->FieldOf(index.column());
        TDataSet* ds = set();
        if (!f || !ds)
            return QVariant();
        // Reads by row through ValueAt, so the set's current record stays where it is.
        return f->TextOf(ds->ValueAt(index.row(), f->Index()));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        if (orientation == Qt::Horizontal)
            return section < m_grid->ColumnCount() ? m_grid->Column(section).Title : QString();
        TDataSet* ds = set();
        // Only the current record's row gets a mark in the indicator column.
        if (!ds || section != ds->CurrentIndex())
            return QString();
        switch (ds->State()) {
        case TDataSetState::dsEdit: return QStringLiteral("I");
        case TDataSetState::dsInsert: return QStringLiteral("*");
        default: return QStringLiteral("\u25B6");
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TDataSet* ds = set();
        TField* field = m_grid->FieldOf(index.column());
        // Must agree with the edit triggers set in applyOptions; blob fields are never editable.
        if (ds && field && ds->CanModify() && m_grid->HasOption(dgEditing) && !m_grid->HasOption(dgRowSelect)
            && field->DataType() != TFieldType::ftBlob)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool canFetchMore(const QModelIndex& parent) const override
    {
        TDataSet* ds = set();
        // Qt asks this when the view reaches the last loaded row; fetchMore then loads kFetchStep
        // more rows and sync announces them.
        return !parent.isValid() && ds && !ds->AllLoaded();
    }

    void fetchMore(const QModelIndex& parent) override
    {
        if (TDataSet* ds = set(); ds && !parent.isValid()) {
            ds->LoadMore(kFetchStep);
            sync();
        }
    }

    // Takes over the number of rows the set has loaded now.
    void sync()
    {
        TDataSet* ds = set();
        const qint64 rows = ds ? ds->LoadedCount() : 0;
        // For example, going from 256 to 512 loaded rows announces rows 256 to 511 as inserted.
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), int(m_rows), int(rows - 1));
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows(QModelIndex(), int(rows), int(m_rows - 1));
            m_rows = rows;
            endRemoveRows();
        }
        // Values can change while the count stays the same, so every cell is marked changed.
        if (m_rows > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows - 1), columnCount() - 1));
        // The vertical header is refreshed so the indicator mark follows the current record;
        // std::max keeps the last section at 0 when there are no rows.
        Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(0, int(m_rows) - 1));
    }

    // Used when the column set changes, since the column count changes with it.
    void reset()
    {
        beginResetModel();
        TDataSet* ds = set();
        m_rows = ds ? ds->LoadedCount() : 0;
        endResetModel();
    }

private:
    TDBGrid* m_grid;
    qint64 m_rows = 0;
};

// Paints every data cell through the grid's drawing (default drawing and
// OnDrawColumnCell) and edits cells through the fields.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TDataSet* ds = m_grid->m_model->set();
        const qint64 current = ds ? ds->CurrentIndex() : -1;
        const bool currentRow = index.row() == current;
        // The focused cell is the current cell of the current record; with dgRowSelect only the
        // whole row shows.
        const bool focused = currentRow && index.column() == m_grid->currentIndex().column()
                             && !m_grid->HasOption(dgRowSelect);
        bool selected = (currentRow && m_grid->HasOption(dgRowSelect))
                        || (m_grid->HasOption(dgMultiSelect) && ds
                            && m_grid->m_selected.contains(ds->BookmarkAt(index.row())));
        // Selection and focus are drawn only while the grid has the focus or dgAlwaysShowSelection
        // is set.
        const bool showSelection = m_grid->hasFocus() || m_grid->HasOption(dgAlwaysShowSelection);
        TGridDrawState state = 0;
        if (selected && showSelection)
            state |= gdSelected;
        if (focused && showSelection)
            state |= gdFocused;

        // The canvas is shared by all cells; its painter and colours are set for this cell, and
        // the painter is cleared again at the end.
        TCanvas* canvas = m_grid->Canvas();
        canvas->Painter = painter;
        const QPalette& pal = m_grid->palette();
        canvas->Brush.Color = state ? pal.color(QPalette::Active, QPalette::Highlight) : m_grid->Color();
        canvas->Font.Color = state ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                   : pal.color(QPalette::Active, QPalette::Text);
        painter->save();
        painter->setFont(option.font);
        TColumn* column = index.column() < m_grid->ColumnCount() ? &m_grid->Column(index.column()) : nullptr;
        // Points the set's fields at this row, so DisplayText in the drawing code reads the cell's
        // record; -1 afterwards returns them to the current record.
        if (ds)
            ds->SetDisplayRecord(index.row());
        if (m_grid->DefaultDrawing)
            m_grid->DefaultDrawColumnCell(option.rect, index.column(), column, state);
        if (m_grid->OnDrawColumnCell)
            m_grid->OnDrawColumnCell(m_grid, option.rect, index.column(), column, state);
        if (ds)
            ds->SetDisplayRecord(-1);
        // Lines by the options, drawn by us so that each kind can be off.
        painter->setPen(pal.color(QPalette::Mid));
        // The grid's own grid lines are turned off in the constructor, so these are the only
        // lines, each drawn only when its option is set.
        if (m_grid->HasOption(dgColLines))
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        if (m_grid->HasOption(dgRowLines))
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
        canvas->Painter = nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            TField* f = m_grid->FieldOf(index.column());
            // Shows the field's text for the set's current record, which currentChanged moves to
            // the row being edited.
            line->setText(f ? f->DisplayText() : QString());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        TField* f = m_grid->FieldOf(index.column());
        TDataSet* ds = m_grid->m_model->set();
        // An unchanged text returns here, so just leaving a cell does not put the set into dsEdit.
        if (!line || !f || !ds || line->text() == f->DisplayText())
            return;
        // Taken first: entering the edit state refreshes the open editor.
        const QString text = line->text();
        // A text the field cannot take is reported; the record keeps its value.
        try {
            // Edit comes before SetText so the set is in an editable state when the field takes
            // the text.
            ds->Edit();
            f->SetText(text);
        } catch (const Exception& e) {
            // The exception stops here, so the editor is still closed in the usual way.
            TApplication::ShowException(e.Message());
        }
    }

protected:
    // Enter in the editor: the text goes into the field at once, then the
    // grid's key-down event hears the key (so a handler can post what was
    // typed), then the editor closes.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // commitData runs setModelData first, so the field already holds the typed text
                // when OnKeyDown is called.
                Q_EMIT commitData(editor);
                if (m_grid->OnKeyDown) {
                    // k is a copy: a handler that sets it to 0 does not stop the editor from
                    // closing.
                    int k = key->key();
                    m_grid->OnKeyDown(m_grid, k, key->modifiers());
                }
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                // Returning true keeps the editor and the view from handling the same Enter again.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TDBGrid* m_grid;
};

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), m_link(new GridLink(this)), m_model(new GridModel(this))
{
    m_color = palette().color(QPalette::Base);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    // Lines are drawn by the delegate per dgColLines and dgRowLines instead.
    setShowGrid(false);
    // The selection is the current row and m_selected, drawn by the delegate, not Qt's selection
    // model.
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // A narrow fixed strip that only holds the indicator mark.
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Widths the user drags are written back into the columns, so SaveColumnsToFile stores them.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < ColumnCount())
            m_columns[size_t(section)].Width = size;
    });
    // Applies the default options to the headers and edit triggers.
    applyOptions();
}

TDBGrid::~TDBGrid()
{
    // The model and delegate are QObject children of the grid; m_link is nulled so FieldOf answers
    // null if it is called later.
    delete m_link;
    m_link = nullptr;
}

TDataSource* TDBGrid::DataSource() const
{
    return m_link->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    m_link->SetDataSource(source);
    // Called directly so columns and the current row follow the new source at once.
    linkActiveChanged();
}

TField* TDBGrid::FieldOf(int column) const
{
    TDataSet* ds = m_link ? m_link->DataSet() : nullptr;
    if (!ds || !ds->Active() || column < 0 || column >= ColumnCount())
        return nullptr;
    // Looked up by name on each call, so a column whose field is missing shows blank cells.
    return ds->FindField(m_columns[size_t(column)].FieldName);
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    if (options == m_options)
        return;
    m_options = options;
    applyOptions();
}

void TDBGrid::applyOptions()
{
    horizontalHeader()->setVisible(HasOption(dgTitles));
    verticalHeader()->setVisible(HasOption(dgIndicator));
    // Interactive lets the user drag section borders; Fixed stops it.
    horizontalHeader()->setSectionResizeMode(HasOption(dgColumnResize) ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
    setTabKeyNavigation(HasOption(dgTabs));
    setEditTriggers(HasOption(dgEditing) && !HasOption(dgRowSelect)
                        ? QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked
                                                          | QAbstractItemView::EditKeyPressed
                                                          | QAbstractItemView::AnyKeyPressed)
                        : QAbstractItemView::NoEditTriggers);
    // Turning dgMultiSelect off drops the records selected so far.
    if (!HasOption(dgMultiSelect))
        m_selected.clear();
    viewport()->update();
    // Turning dgAlwaysShowEditor on can open the editor at once.
    openEditorIfWanted();
}

void TDBGrid::SetColor(const QColor& color)
{
    m_color = color;
    viewport()->update();
}

TColumn& TDBGrid::AddColumn(const QString& fieldName, const QString& title, int width)
{
    // The first defined column drops the columns built from the fields.
    if (m_defaultColumns) {
        m_columns.clear();
        m_defaultColumns = false;
    }
    TColumn c;
    c.FieldName = fieldName;
    c.Title = title.isEmpty() ? fieldName : title;
    // With no width given: the title width plus 16, at least 64; a 30 px title gives 64, a 100 px
    // title gives 116.
    c.Width = width >= 0 ? width : std::max(64, fontMetrics().horizontalAdvance(c.Title) + 16);
    m_columns.push_back(c);
    // The model is reset first so the header has the new section before ApplyColumns resizes it.
    m_model->reset();
    ApplyColumns();
    // The reference stays valid only until the vector grows again, as with any std::vector.
    return m_columns.back();
}

void TDBGrid::ClearColumns()
{
    m_columns.clear();
    m_defaultColumns = true;
    // Returns to one column per field and rebuilds them at once if the set is open.
    buildDefaultColumns();
}

void TDBGrid::ApplyColumns()
{
    for (int i = 0; i < ColumnCount(); ++i) {
        horizontalHeader()->resizeSection(i, m_columns[size_t(i)].Width);
        setColumnHidden(i, !m_columns[size_t(i)].Visible);
    }
}

void TDBGrid::buildDefaultColumns()
{
    // Columns the user defined are kept; only the model and header are refreshed.
    if (m_defaultColumns) {
        m_columns.clear();
        if (TDataSet* ds = m_link->DataSet(); ds && ds->Active()) {
            const QFontMetrics fm = fontMetrics();
            for (int f = 0; f < ds->FieldCount(); ++f) {
                TField* field = ds->Field(f);
                // Wide enough for the title and the first records, within reason.
                int width = fm.horizontalAdvance(field->FieldName());
                for (qint64 r = 0; r < std::min<qint64>(ds->LoadedCount(), 50); ++r)
                    width = std::max(width, fm.horizontalAdvance(field->TextOf(ds->ValueAt(r, f))));
                // Width is the widest of the title and up to 50 loaded rows, plus 12, kept within
                // 40 to 300: 20 px gives 40, 500 px gives 300.
                m_columns.push_back({field->FieldName(), field->FieldName(), std::clamp(width + 12, 40, 300), true});
            }
        }
    }
    m_model->reset();
    ApplyColumns();
}

void TDBGrid::SaveColumnsToFile(const QString& fileName) const
{
    QString text = QStringLiteral("ornDBGridColumns 1\n");
    for (const TColumn& c : m_columns)
        text += escaped(c.FieldName) + QLatin1Char('\t') + escaped(c.Title) + QLatin1Char('\t')
                + QString::number(c.Width) + QLatin1Char('\t') + (c.Visible ? QLatin1Char('1') : QLatin1Char('0'))
                + QLatin1Char('\n');
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file as
    // it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw EFileError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(fileName, file.errorString()));
}

void TDBGrid::LoadColumnsFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(fileName, file.errorString()));
    // Lines are split on line breaks only; tabs and line breaks inside names were escaped when
    // written.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // trimmed() also accepts a header line ending in a carriage return; a wrong header throws
    // before the columns change.
    if (lines.value(0).trimmed() != QLatin1String("ornDBGridColumns 1"))
        throw EFileError(QStringLiteral("Die Datei %1 enthält keine Spalten eines Datengitters.").arg(fileName));
    std::vector<TColumn> columns;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(QLatin1Char('\t'));
        // Lines with fewer than four fields are skipped, such as the empty line after the final
        // line break.
        if (parts.size() < 4)
            continue;
        // A width that is not a number reads as 0; any visibility value except 0 means visible.
        columns.push_back({unescaped(parts.at(0)), unescaped(parts.at(1)), parts.at(2).toInt(),
                           parts.at(3).trimmed() != QLatin1String("0")});
    }
    m_columns = std::move(columns);
    m_defaultColumns = false;
    m_model->reset();
    ApplyColumns();
    // The model reset drops the current index, so it is placed again on the set's current record.
    syncCurrent();
}

void TDBGrid::DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    Q_UNUSED(state);
    Q_UNUSED(column);
    // The background is filled even when there is no field to draw.
    m_canvas.FillRect(rect);
    TField* f = FieldOf(dataCol);
    TDataSet* ds = m_model->set();
    if (!f || !ds || !m_canvas.Painter)
        return;
    const QString text = f->DisplayText();
    const QFontMetrics fm = m_canvas.Painter->fontMetrics();
    const int y = rect.top() + (rect.height() - fm.height()) / 2;
    // Numbers are right-aligned 2 px in: for a cell from x 100 to 199 and a 40 px text, x is 199 -
    // 2 - 40 = 157.
    const int x = isNumeric(f->DataType()) ? rect.right() - 2 - fm.horizontalAdvance(text) : rect.left() + 2;
    // The clip is narrowed by 1 px each side so the text stays clear of the column lines.
    m_canvas.TextRect(rect.adjusted(1, 0, -1, 0), x, y, text);
}

void TDBGrid::linkActiveChanged()
{
    // Bookmarks and the range anchor belong to the previous state of the set, so they are dropped.
    m_selected.clear();
    m_anchor = -1;
    buildDefaultColumns();
    syncCurrent();
}

void TDBGrid::linkDataChanged()
{
    // Bookmarks of records that are gone are dropped.
    if (TDataSet* ds = m_model->set())
        m_selected.erase(std::remove_if(m_selected.begin(), m_selected.end(),
                                        [ds](TBookmark b) { return !ds->BookmarkValid(b); }),
                         m_selected.end());
    // Rows may have been added or removed, so the row count is taken over before the current index
    // is moved.
    m_model->sync();
    syncCurrent();
    viewport()->update();
}

void TDBGrid::linkScrolled()
{
    // Takes over any rows loaded while the set moved before placing the current index on the new
    // record.
    m_model->sync();
    syncCurrent();
    viewport()->update();
}

void TDBGrid::linkRecordChanged()
{
    viewport()->update();
    // Repaints only; the header viewport is included so the indicator mark follows dsEdit or
    // dsInsert.
    verticalHeader()->viewport()->update();
}

void TDBGrid::syncCurrent()
{
    TDataSet* ds = m_model->set();
    const qint64 row = ds ? ds->CurrentIndex() : -1;
    // While set, currentChanged does not move the set back; without it each sync would call
    // SetRecNo.
    m_syncing = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        // The current column is kept; with no current index (-1) the first column is used.
        const int column = std::max(0, currentIndex().column());
        const QModelIndex target = m_model->index(int(row), column);
        // A record beyond the loaded rows gives an invalid target, and the view is left as it is.
        if (target.isValid() && target != currentIndex())
            setCurrentIndex(target);
        if (target.isValid())
            scrollTo(target);
    }
    m_syncing = false;
    verticalHeader()->viewport()->update();
    openEditorIfWanted();
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    if (m_syncing || !current.isValid())
        return;
    TDataSet* ds = m_model->set();
    // Rows count from 0 and SetRecNo from 1: clicking row 4 sets record number 5.
    if (ds && current.row() != ds->CurrentIndex())
        ds->SetRecNo(current.row() + 1);
}

void TDBGrid::openEditorIfWanted()
{
    // The EditingState check keeps an open editor from being opened again; hasFocus keeps it from
    // taking the focus from elsewhere.
    if (HasOption(dgEditing) && HasOption(dgAlwaysShowEditor) && !HasOption(dgRowSelect) && currentIndex().isValid()
        && (m_model->flags(currentIndex()) & Qt::ItemIsEditable) && state() != QAbstractItemView::EditingState
        && hasFocus())
        QTableView::edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    return QTableView::edit(index, trigger, event);
}

void TDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
    openEditorIfWanted();
}

void TDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
    // Focus that moves into the grid's own editor does not count as leaving.
    if (HasOption(dgCancelOnExit) && !isAncestorOf(QApplication::focusWidget())) {
        TDataSet* ds = m_model->set();
        // Only an inserted record with no changes is cancelled; an edited record stays.
        if (ds && ds->State() == TDataSetState::dsInsert && !ds->Modified())
            ds->Cancel();
    }
}

void TDBGrid::deleteRecord()
{
    TDataSet* ds = m_model->set();
    // Does nothing on an empty set or one that cannot be modified.
    if (!ds || !ds->CanModify() || ds->IsEmpty())
        return;
    if (HasOption(dgConfirmDelete)) {
        MessageRequest request;
        request.text = QStringLiteral("Datensatz löschen?");
        request.type = MsgDlgType::Confirmation;
        request.buttons = mbOK | mbCancel;
        request.defaultResult = mrOk;
        // Only Cancel stops the delete; any other answer deletes.
        if (services().message->messageDialog(request) == mrCancel)
            return;
    }
    ds->Delete();
}

void TDBGrid::toggleSelected(qint64 row, bool range)
{
    TDataSet* ds = m_model->set();
    if (!ds)
        return;
    if (range && m_anchor >= 0) {
        m_selected.clear();
        // A range replaces the selection and keeps the anchor: anchor 3 and row 7 select rows 3 to
        // 7, five bookmarks.
        for (qint64 r = std::min(m_anchor, row); r <= std::max(m_anchor, row); ++r)
            m_selected << ds->BookmarkAt(r);
    } else {
        const TBookmark b = ds->BookmarkAt(row);
        // A record already selected is removed; otherwise it is added; either way it becomes the
        // new anchor.
        if (!m_selected.removeOne(b))
            m_selected << b;
        m_anchor = row;
    }
    viewport()->update();
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    if (OnKeyDown) {
        OnKeyDown(this, key, event->modifiers());
        // A handler may change key; 0 swallows the key, and any other value is what the checks
        // below compare.
        if (key == 0)
            return;
    }
    if (OnKeyPress && !event->text().isEmpty()) {
        QChar c = event->text().at(0);
        OnKeyPress(this, c);
        // A null character swallows the key; any other change to c has no further effect.
        if (c.isNull())
            return;
    }
    TDataSet* ds = m_model->set();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ds && ctrl && key == Qt::Key_End) {
        ds->Last();
        return;
    }
    if (ds && ctrl && key == Qt::Key_Home) {
        ds->First();
        return;
    }
    if (ds && ctrl && key == Qt::Key_Delete) {
        deleteRecord();
        return;
    }
    if (ds && key == Qt::Key_Escape && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)) {
        ds->Cancel();
        return;
    }
    if (ds && key == Qt::Key_Insert && HasOption(dgEditing) && ds->CanModify()) {
        ds->Insert();
        return;
    }
    if (ds && HasOption(dgMultiSelect) && key == Qt::Key_Space && ctrl) {
        toggleSelected(ds->CurrentIndex(), false);
        return;
    }
    // Down at the last record that is loaded reads the next ones first.
    if (ds && key == Qt::Key_Down && currentIndex().row() == m_model->rowCount() - 1 && !ds->AllLoaded()) {
        ds->LoadMore(kFetchStep);
        // The next rows are read before QTableView moves, so the row below exists.
        m_model->sync();
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the clicked row is already current when the selection
    // changes.
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && HasOption(dgMultiSelect)) {
        // Shift+click without an anchor falls to a single toggle in toggleSelected.
        if (event->modifiers() & Qt::ShiftModifier)
            toggleSelected(index.row(), true);
        else if (event->modifiers() & Qt::ControlModifier)
            toggleSelected(index.row(), false);
    }
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

} // namespace platform
