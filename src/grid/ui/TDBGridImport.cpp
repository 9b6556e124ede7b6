/*
 * Shows rows in a Qt table view from one of two sources, an in-memory DataSet through DataSetModel
 * or a PagedTable through PagedTableModel, and turns title clicks, keys and menu entries into
 * sort, filter, export and dialog commands. The selected field name, the alert rules and the
 * filter column live in m_core, which the header and the cell delegate read at paint time; m_core
 * calls back into the view when its source is replaced, reset or asked to go to a row. The
 * dataset's cursor and the view's current cell follow each other, with m_syncing breaking the
 * circle. Commands that need the rows in memory go through readWholeFirst, which has a paged table
 * turned into a dataset, while the exports walk a paged table as it stands. User commands run
 * inside guarded, so a failure ends as a message on screen.
 */
#include "grid/ui/TDBGridImport.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "grid/core/GridExports.h"
#include "grid/ui/TAlertDlg.h"
#include "grid/ui/TAnalisiDuplicati_dg.h"
#include "grid/ui/TCSVParams.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TEditMemo.h"
#include "grid/ui/TExportToJSON.h"
#include "grid/ui/TFiltroGridDlg.h"
#include "grid/ui/TFiltroListaDlg.h"
#include "grid/ui/TModulGridDB.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/PagedTableModel.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Process.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/TImportManager.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Rows from which a paged export shows its progress and can be cancelled.
constexpr int kLiveExportRows = 50000;

// Room for a value of the field shown whole: a date, a time or a number by the width of its
// widest display text in this font, a text by its display width in average characters; the
// title always fits.
int holdWidth(const plat::Field* f, const QFontMetrics& fm)
{
    // Added to the wider of value and title at the end. A numeric field of display width 10 is
    // measured as 11 eights plus 24 pixels; a text field of width 20 at 7 pixels per average
    // character gives 140 + 24 = 164.
    constexpr int kPadding = 24;
    const QString title = f ? f->DisplayLabel() : QString();
    int chars = f ? f->DisplayWidth() : 10;
    QString sample;
    if (f) {
        // Two digits in day, month, hour, minute and second, so the formatted sample has its full
        // length whatever the locale's format drops from small numbers.
        const QDate date(2000, 12, 28);
        const QTime time(23, 58, 58);
        switch (TDBGridImportCore::GetTipoCampo(*f)) {
        case 1:
        case 5:
            // Digits are the widest characters of a number; one more for the sign.
            sample = QString(chars + 1, QLatin1Char('8'));
            break;
        case 2:
        case 8:
            if (f->DataType() == plat::FieldType::ftDate)
                sample = plat::DateToStr(date);
            else if (f->DataType() == plat::FieldType::ftTime)
                sample = plat::TimeToStr(time);
            else
                sample = plat::DateTimeToStr(QDateTime(date, time));
            break;
        default:
            break;
        }
    }
    // An empty sample means that the type was not one of those above, or that there is no field,
    // and the width comes from the character count.
    const int value
        = sample.isEmpty() ? chars * fm.averageCharWidth() : fm.horizontalAdvance(sample);
    return std::max(value, fm.horizontalAdvance(title)) + kPadding;
}

// Colours from the core and the host's callbacks are TColor values; they pass through here before
// Qt paints with them.
QColor qcolor(plat::TColor c)
{
    return QColor::fromRgba(plat::ColorToRgb(c));
}

// The 12 by 12 marker of a title: the column button (a downward triangle), or the sort
// direction of a sort column (a triangle with an arrow, up for descending).
void paintMarker(QPainter& p, const QRect& box, int kind, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // All points below are offsets from this corner, so the marker can be drawn anywhere without
    // translating the painter.
    const QPointF o = box.topLeft();
    // Kind 0 is the plain column button, 1 the ascending marker with its arrow down, and every
    // other value the descending one; paintSection passes 0, 1 or 2.
    if (kind == 0) {
        const QPointF tri[] = { o + QPointF(2, 4), o + QPointF(10, 4), o + QPointF(6, 9) };
        p.drawPolygon(tri, 3);
    } else if (kind == 1) {
        const QPointF tri[] = { o + QPointF(1, 2), o + QPointF(8, 2), o + QPointF(4.5, 7) };
        p.drawPolygon(tri, 3);
        // The triangle was filled with no pen. The arrow consists of lines, which would not appear
        // without setting one here.
        p.setPen(QPen(colour, 1.2));
        p.drawLine(o + QPointF(10, 2), o + QPointF(10, 10));
        p.drawLine(o + QPointF(8.5, 8.5), o + QPointF(10, 10.5));
        p.drawLine(o + QPointF(11.5, 8.5), o + QPointF(10, 10.5));
    } else {
        const QPointF tri[] = { o + QPointF(1, 9), o + QPointF(8, 9), o + QPointF(4.5, 4) };
        p.drawPolygon(tri, 3);
        p.setPen(QPen(colour, 1.2));
        p.drawLine(o + QPointF(10, 2), o + QPointF(10, 10));
        p.drawLine(o + QPointF(8.5, 3.5), o + QPointF(10, 1.5));
        p.drawLine(o + QPointF(11.5, 3.5), o + QPointF(10, 1.5));
    }
    p.restore();
}

} // namespace

// The titles: the host's colours, the marker, the column button and the sort clicks.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(TDBGridImport* grid)
        : QHeaderView(Qt::Horizontal, grid)
        , m_grid(grid)
    {
        // A QHeaderView made by hand is not clickable by default, and without this sectionClicked
        // would not be emitted and no title could sort.
        setSectionsClickable(true);
        setHighlightSections(false);
        // The Alt key is read when the click is reported, as the signal carries no modifiers;
        // TitleClick hands it on to the core with the field's name.
        connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
            m_grid->TitleClick(
                logical, QApplication::keyboardModifiers().testFlag(Qt::AltModifier));
        });
    }

    // The press lies on the column button of section logical.
    bool onButton(int logical, int x) const
    {
        // Measured from the section's right edge. For a section at 100 that is 80 wide, right is
        // 180: a press at 165 gives 15 and hits the button, one at 178 gives 2 and does not, which
        // leaves the edge to the base class for resizing.
        const int right = sectionViewportPosition(logical) + sectionSize(logical);
        const int d = right - x;
        return d >= 4 && d <= 20;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        // With a host callback the whole title is painted here, background, frame and text;
        // without one the base class paints it. The marker is added on top in both cases.
        if (m_grid->OnGetTitleCellColor) {
            // The palette's colours go in as the starting values, so a callback that changes
            // nothing leaves a title in the normal colours.
            plat::TColor font = plat::RgbToColor(palette().color(QPalette::WindowText).rgba());
            plat::TColor back = plat::RgbToColor(palette().color(QPalette::Button).rgba());
            int column = logical;
            m_grid->OnGetTitleCellColor(m_grid, font, back, column);
            painter->save();
            painter->fillRect(rect, qcolor(back));
            painter->setPen(palette().color(QPalette::Mid));
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
            // A title in a rule's colour marks a field the rules use; a pale one must still
            // read against the title's background.
            painter->setPen(plat::readableInk(qcolor(font), qcolor(back)));
            // The text follows column as it stands after the callback, while the marker below
            // follows logical. A column without a field gets an empty title.
            const plat::Field* f = m_grid->fieldAt(column);
            // The 16 pixels kept free on the right hold the 12 pixel marker, so a long name is cut
            // before it.
            painter->drawText(rect.adjusted(3, 1, -16, 0), Qt::AlignLeft | Qt::AlignTop,
                f ? f->FieldName() : QString());
            painter->restore();
        } else {
            QHeaderView::paintSection(painter, rect, logical);
        }
        // QRect::right() is the last pixel inside, hence the + 1: a title covering 100 to 179 gets
        // its marker at 168 to 179. It is centred vertically, 6 pixels down in a title 24 high.
        const QRect box(rect.right() + 1 - 12, rect.top() + (rect.height() - 12) / 2, 12, 12);
        int kind = 0;
        // Descending is one flag for the whole sort, so all sort columns show the same direction.
        if (m_grid->IsIndexCol(logical))
            kind = m_grid->core().Descending ? 2 : 1;
        painter->save();
        paintMarker(*painter, box, kind, palette().color(QPalette::WindowText));
        painter->restore();
    }

    // The column button is tested first and takes a press of any mouse button. Neither it nor a
    // right press reaches the base class, so opening a menu does not also count as a title click
    // and re-sort the rows. logicalIndexAt gives -1 beyond the last title, where the button test
    // is skipped.
    void mousePressEvent(QMouseEvent* event) override
    {
        const int x = int(event->position().x());
        const int logical = logicalIndexAt(x);
        if (logical >= 0 && onButton(logical, x)) {
            m_grid->ColumnButton(logical, event->globalPosition().toPoint());
            return;
        }
        if (event->button() == Qt::RightButton) {
            m_grid->ShowPopupMenu(event->globalPosition().toPoint());
            return;
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    TDBGridImport* m_grid;
};

// The cells: the colours of the holding alert entries.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TDBGridImport* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class must fill the option first; the alert colours then replace just the parts
        // that a rule sets.
        QStyledItemDelegate::initStyleOption(option, index);
        const TDBGridImportCore& core = m_grid->core();
        // Runs for each painted cell, so a grid without rules leaves before looking up fields and
        // rows.
        if (core.MapRegole.empty())
            return;
        plat::TColor font = 0;
        plat::TColor back = 0;
        bool hasFont = false;
        bool hasBack = false;
        const bool selected = option->state.testFlag(QStyle::State_Selected);
        if (plat::PagedTable* t = m_grid->pagedTable()) {
            // The row's values as the paint has them: a row not in memory yet paints plain.
            const plat::Field* f = t->field(index.column());
            if (!f || !t->Active() || !t->cached(index.row()))
                return;
            // The value comes from the model's edit role and is judged by itself, because the
            // field object of a paged table is not placed on the row being painted.
            if (!core.AlertColoursOf(
                    *f, index.data(Qt::EditRole), selected, font, hasFont, back, hasBack))
                return;
        } else {
            plat::DataSet* ds = core.dataSet();
            const plat::Field* f = m_grid->fieldAt(index.column());
            // The model may still ask for a row that the dataset has just lost, so the row is
            // checked against the current count before its id is fetched.
            if (!ds || !f || !ds->Active() || index.row() >= ds->RecordCount())
                return;
            // The current row while in edit state is judged through activeRow(), the other rows by
            // their position.
            const plat::RowId row = index.row() == ds->currentPos() && ds->State() == plat::dsEdit
                ? ds->activeRow()
                : ds->rowIdAt(index.row());
            if (!core.AlertColours(*f, row, selected, font, hasFont, back, hasBack))
                return;
        }
        // Font and background are set independently: a rule that gives one of them leaves the
        // other as the base class chose it.
        if (hasFont)
            option->palette.setColor(QPalette::Text, qcolor(font));
        if (hasBack)
            option->backgroundBrush = qcolor(back);
    }

private:
    TDBGridImport* m_grid;
};

// Builds the view on an empty DataSetModel; the paged model is made later, in setPagedTable, for
// grids that need it. The model has to be set before the connection to selectionModel(), since
// setModel creates that object.
TDBGridImport::TDBGridImport(QWidget* parent)
    : QTableView(parent)
{
    m_core.Owner = this;
    m_model = new plat::DataSetModel(nullptr, this);
    setModel(m_model);
    setHorizontalHeader(new GridHeader(this));
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out of the triggers because mouseDoubleClickEvent uses it to open the
    // memo editor or the record form.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Qt's own sorting stays off: title clicks go through GridHeader to the core, which sorts the
    // source itself.
    setSortingEnabled(false);
    setWordWrap(false);
    // A fixed height for all rows, on which VisibleRowCount relies.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(30);
    m_core.OnDataSetChanged = [this](plat::DataSet* ds) { dataSetChanged(ds); };
    connect(m_model, &plat::DataSetModel::currentRowChanged, this, &TDBGridImport::followCursor);
    // An endpoint that replaces its dataset deletes the old one: the grid forgets it too.
    connect(
        m_model, &plat::DataSetModel::dataSetGone, this, [this] { m_core.setDataSet(nullptr); });
    connect(m_model, &plat::DataSetModel::editFailed, this,
        [](const QString& message) { plat::Ui::instance().error(message); });
    // Connected after setModel, so the view and its header have handled the reset by the time the
    // widths are set. Optimize comes after the plain widths because it starts from the current
    // column width, and the cursor comes last because a reset leaves the view without a current
    // cell.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Widths are held between 40 and 400 pixels: a text needing 550 gets 400, a short code
        // needing 35 gets 40.
        for (int c = 0; c < m_model->columnCount(); ++c)
            setColumnWidth(c, std::clamp(holdWidth(m_model->fieldAt(c), fontMetrics()), 40, 400));
        if (m_core.Optimized)
            Optimize();
        if (plat::DataSet* ds = m_core.dataSet(); ds && ds->Active())
            followCursor(ds->currentPos());
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { currentCellChanged(current); });
    m_core.OnPagedReset = [this] { pagedReset(); };
    m_core.OnPagedGoTo = [this](int row) { showPagedRow(row); };
}

// Switches the view to a paged table, or back to the dataset model when table is null. The paged
// model is created at the first table and then kept, so its connections are made once.
void TDBGridImport::setPagedTable(plat::PagedTable* table)
{
    if (table && !m_pagedModel) {
        m_pagedModel = new plat::PagedTableModel(nullptr, this);
        connect(m_pagedModel, &plat::PagedTableModel::editFailed, this,
            [](const QString& message) { plat::Ui::instance().error(message); });
        connect(m_pagedModel, &QAbstractItemModel::modelReset, this, [this] {
            for (int c = 0; c < m_pagedModel->columnCount(); ++c)
                setColumnWidth(c, std::clamp(holdWidth(fieldAt(c), fontMetrics()), 40, 400));
            if (m_core.Optimized)
                Optimize();
        });
    }
    // Done for a real table alone. dataSetChanged calls this method with null when a new dataset
    // arrives, and clearing the dataset then would throw away the one just given. The null set
    // here does not lead back, as dataSetChanged acts on a paged table for a non-null dataset
    // only.
    if (table)
        m_core.setDataSet(nullptr);
    // The core must know the table before the model gets it: setTable can cause a reset, whose
    // handler asks fieldAt and Optimize, and both look at the core's table.
    m_core.setPagedTable(table);
    QAbstractItemModel* wanted = table ? static_cast<QAbstractItemModel*>(m_pagedModel) : m_model;
    if (m_pagedModel)
        m_pagedModel->setTable(table);
    if (model() != wanted) {
        // setModel installs a new selection model and does not delete the previous one, so it is
        // deleted here. The connection to currentChanged went with it and has to be made again.
        QItemSelectionModel* old = selectionModel();
        setModel(wanted);
        delete old;
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { currentCellChanged(current); });
    }
    // Starts on the first row, in the column of the field selected before; a name the table does
    // not have gives a negative index, which max turns into column 0.
    if (table && table->Active() && m_pagedModel->rowCount() > 0)
        setCurrentIndex(
            m_pagedModel->index(0, std::max(0, table->fieldIndex(m_core.SelectedFieldName))));
}

void TDBGridImport::pagedReset()
{
    if (!m_pagedModel || !pagedTable())
        return;
    // The rows again from the first, in the column the user stands in.
    const int selected = pagedTable()->fieldIndex(m_core.SelectedFieldName);
    // Worked out before tableReset, which takes the current cell away. The remembered field name
    // wins over the column position, so the user stays in the same field even if the columns have
    // moved.
    const int column = std::max(0, selected >= 0 ? selected : currentIndex().column());
    m_pagedModel->tableReset();
    // The new table may have fewer columns: column 7 of a table that now has 5 becomes 4, the last
    // one.
    if (m_pagedModel->rowCount() > 0)
        setCurrentIndex(m_pagedModel->index(0, std::min(column, m_pagedModel->columnCount() - 1)));
    // The titles are painted from the core's sort state, so the markers need a repaint of their
    // own.
    horizontalHeader()->viewport()->update();
}

plat::PagedTable* TDBGridImport::pagedTable() const
{
    return m_core.pagedTable();
}

// Row is zero-based and the model is asked for a number of rows, hence + 1: row 99999 needs 100000
// rows shown. The cell is made current in the callback, once the model has them, so the caller
// must not expect the move to be finished on return.
void TDBGridImport::showPagedRow(int row, int column)
{
    if (!m_pagedModel || !pagedTable())
        return;
    m_pagedModel->showRowsInSteps(row + 1, [this, row, column] { goToPagedRow(row, column); });
}

// Reached from showPagedRow, which has checked that the paged model exists. ensureRow comes before
// the index is built and used, and a negative column keeps the one the user stands in.
void TDBGridImport::goToPagedRow(int row, int column)
{
    m_pagedModel->ensureRow(row);
    const int col = column >= 0 ? column : std::max(0, currentIndex().column());
    const QModelIndex index = m_pagedModel->index(row, col);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// The members are destroyed after this body, and m_model, a child object, later still in the base
// destructor. Both links are cut here while everything exists, so the core cannot call into a
// half-destroyed view and the model lets go of the dataset.
TDBGridImport::~TDBGridImport()
{
    m_core.OnDataSetChanged = {};
    m_model->setDataSet(nullptr);
}

void TDBGridImport::dataSetChanged(plat::DataSet* dataSet)
{
    // A dataset given to the grid takes the place of a paged table.
    if (dataSet && pagedTable())
        setPagedTable(nullptr);
    // While the grid is detached the core keeps the dataset but the model shows none;
    // setAttached(true) hands it over later.
    m_model->setDataSet(m_attached ? dataSet : nullptr);
}

void TDBGridImport::setAttached(bool attached)
{
    m_attached = attached;
    m_model->setDataSet(attached ? m_core.dataSet() : nullptr);
}

// Resolves a view column against whichever source is shown, so header, delegate and commands need
// not know which one it is. The result can be null and is tested by the callers.
plat::Field* TDBGridImport::fieldAt(int column) const
{
    if (plat::PagedTable* t = pagedTable())
        return t->field(column);
    return m_model->fieldAt(column);
}

plat::Field* TDBGridImport::SelectedField() const
{
    return m_core.SelectedField();
}

// The way from the dataset's cursor to the view: makes the cell in the given row current.
// m_syncing is set meanwhile, so that currentCellChanged does not answer by moving the dataset
// again.
void TDBGridImport::followCursor(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_syncing = true;
    // After a reset the view has no current cell: the selected column stays where it was.
    int column = currentIndex().column();
    if (column < 0)
        column = m_model->columnOf(m_core.SelectedField());
    column = std::max(0, column);
    setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

// The way from the view to the dataset's cursor. The field name is stored first, even during a
// sync, because it has to outlive resets and changes of source; with a paged table there is no
// dataset to move and the method ends there.
void TDBGridImport::currentCellChanged(const QModelIndex& current)
{
    if (const plat::Field* f = fieldAt(current.column()))
        m_core.SelectedFieldName = f->FieldName();
    plat::DataSet* ds = m_core.dataSet();
    if (m_syncing || !current.isValid() || !ds || !ds->Active()
        || current.row() == ds->currentPos())
        return;
    // RecNo counts from 1 and view rows from 0, so row 4 is record 5. The move may fail, and the
    // reason is then shown instead of leaving a Qt slot as an exception.
    guarded([&] { ds->setRecNo(current.row() + 1); });
}

// Runs a command and shows a plat::Error or a standard exception as a message, since exceptions
// must not travel through Qt's event handling. plat::Error comes first for its ready QString;
// other exception types pass through.
void TDBGridImport::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
    }
}

// Fits the column widths to their fields. The Optimized flag stays set, so the modelReset handlers
// run it again when rows are loaded anew; with no open source nothing happens and the flag is left
// alone.
void TDBGridImport::Optimize()
{
    const plat::PagedTable* paged = pagedTable();
    if (!m_core.isOpen() && !(paged && paged->Active()))
        return;
    m_core.Optimized = true;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (const plat::Field* f = fieldAt(c))
            setColumnWidth(c,
                TDBGridImportCore::OptimizedWidth(TDBGridImportCore::GetTipoCampo(*f),
                    columnWidth(c), holdWidth(f, fontMetrics())));
}

void TDBGridImport::SetRulesAlert(const QStringList& lines)
{
    m_core.SetRulesAlert(lines);
    // GridDelegate looks the rules up while painting, so new rules show after a repaint with no
    // change to the model.
    viewport()->update();
}

bool TDBGridImport::IsIndexCol(int column) const
{
    const plat::Field* f = fieldAt(column);
    return f && m_core.IsIndexCol(f->FieldName());
}

int TDBGridImport::TopRow() const
{
    // rowAt gives -1 when there is no row at the top, as in an empty grid; callers get 0 then.
    return std::max(0, rowAt(0));
}

void TDBGridImport::setTopRow(int row)
{
    // The scroll bar's value is a row number as long as the view scrolls by item; with scrolling
    // by pixel the same value would mean pixels.
    verticalScrollBar()->setValue(row);
}

int TDBGridImport::VisibleRowCount() const
{
    const int h = verticalHeader()->defaultSectionSize();
    // Whole rows only: a viewport 250 high with rows of 24 gives 10, and the 10 pixels left over
    // are dropped.
    return h > 0 ? viewport()->height() / h : 0;
}

// Passes the sort on by field name rather than by position, then repaints the titles, whose
// markers depend on the new sort.
void TDBGridImport::TitleClick(int column, bool alt)
{
    const plat::Field* f = fieldAt(column);
    if (!f)
        return;
    m_core.TitleClick(f->FieldName(), alt);
    horizontalHeader()->viewport()->update();
}

void TDBGridImport::ColumnButton(int column, const QPoint& globalPos)
{
    if (!fieldAt(column))
        return;
    // Moves to the pressed column but stays in the current row; with no current cell, row 0 is
    // tried.
    const int row = std::max(0, currentIndex().row());
    setCurrentIndex(model()->index(row, column));
    // Set directly as well, because in a grid without rows the index above is invalid and
    // currentCellChanged would not report the new column.
    if (const plat::Field* f = fieldAt(column))
        m_core.SelectedFieldName = f->FieldName();
    // Must be set before the menu is built: the field command in MenuProcess1 works on ColFiltro.
    m_core.ColFiltro = column;
    ShowPopupMenuFiltro(globalPos);
}

// The menu built by the last ShowPopupMenu. The next call deletes it, so the pointer must not be
// kept across calls.
QMenu* TDBGridImport::CommandMenu() const
{
    return m_commandMenu;
}

QMenu* TDBGridImport::ColumnMenu() const
{
    return m_columnMenu;
}

void TDBGridImport::ShowPopupMenu(const QPoint& pos)
{
    // The menu is rebuilt at each call, so its texts and enabled states are those the core gives
    // at that moment. It is a member because popup() returns at once and the menu has to live on
    // after this method.
    delete m_commandMenu;
    m_commandMenu = new QMenu(this);
    m_commandMenu->setToolTipsVisible(true);
    for (const GridMenuItem& item : m_core.CommandMenuItems()) {
        QAction* a = item.text == QLatin1String("-") ? m_commandMenu->addSeparator()
                                                     : m_commandMenu->addAction(item.text);
        a->setData(item.tag);
        a->setEnabled(item.enabled);
        a->setVisible(item.visible);
        a->setToolTip(item.tip);
        // Copied because item refers to an element of a list that is gone by the time the action
        // is triggered.
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, tag] { MenuProcess(tag); });
    }
    if (!m_core.CustomItemMenu.isEmpty() && CustomItemMenuClick) {
        QAction* a = m_commandMenu->addAction(m_core.CustomItemMenu);
        // Tag 0 is also the tag of Optimize; what tells the custom item apart is its own handler,
        // which does not go through MenuProcess.
        a->setData(0);
        connect(a, &QAction::triggered, this,
            [this] { guarded([this] { CustomItemMenuClick(this); }); });
    }
    // Called when the menu is complete but not yet shown, so the host can still change it. The
    // last argument is false for this menu and true for the column menu.
    if (OnBeforePopUp)
        OnBeforePopUp(this, m_commandMenu, false);
    m_commandMenu->popup(pos);
}

// The menu of one column, built like the command menu but with tags handled by MenuProcess1, whose
// numbers mean other commands. ColFiltro has to be set beforehand, as ColumnButton does.
void TDBGridImport::ShowPopupMenuFiltro(const QPoint& pos)
{
    delete m_columnMenu;
    m_columnMenu = new QMenu(this);
    m_columnMenu->setToolTipsVisible(true);
    for (const GridMenuItem& item : m_core.ColumnMenuItems()) {
        QAction* a = m_columnMenu->addAction(item.text);
        a->setData(item.tag);
        a->setEnabled(item.enabled);
        a->setToolTip(item.tip);
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, tag] { MenuProcess1(tag); });
    }
    if (!m_core.CustomItemMenu.isEmpty() && CustomItemMenuClick) {
        QAction* a = m_columnMenu->addAction(m_core.CustomItemMenu);
        a->setData(0);
        // The custom item is active in this menu only while a filter is on. isOpen is asked first
        // because dataSet() is dereferenced right after.
        a->setEnabled(m_core.isOpen() && m_core.dataSet()->Filtered());
        connect(a, &QAction::triggered, this,
            [this] { guarded([this] { CustomItemMenuClick(this); }); });
    }
    if (OnBeforePopUp)
        OnBeforePopUp(this, m_columnMenu, true);
    m_columnMenu->popup(pos);
}

// Carries out an entry of the command menu. The numbers must match the tags of CommandMenuItems
// and are separate from those of MenuProcess1: 1 is AnalisiDuplicati here and FiltroVal there. A
// tag without a case is ignored.
void TDBGridImport::MenuProcess(int tag)
{
    guarded([&] {
        switch (tag) {
        case 0:
            Optimize();
            break;
        case 1:
            AnalisiDuplicati();
            break;
        case 2:
            ExportCSV();
            break;
        case 3:
            ExportJSON();
            break;
        case 4:
            ExportClientDataSet();
            break;
        case 5:
            ExportBinary();
            break;
        case 6:
            m_core.InfoRecordCount();
            break;
        case 7:
            if (m_core.Importer && readWholeFirst()) {
                // The columns are fitted whether AddColonne succeeds or fails, since it may have
                // changed them before failing. The exception is then thrown on for guarded to
                // show.
                try {
                    m_core.Importer->AddColonne(this);
                } catch (...) {
                    Optimize();
                    throw;
                }
                Optimize();
            }
            break;
        case 8:
            m_core.GoToRecord();
            break;
        case 9:
            FiltroVal();
            break;
        case 10:
            Filtro();
            break;
        case 11:
            FiltroLista();
            break;
        case 12:
            m_core.CancelFilter();
            viewport()->update();
            break;
        case 13:
            Completa();
            break;
        case 14:
            Trigger();
            break;
        case 16:
            Modulo();
            break;
        case 17:
            Analisi();
            break;
        case 18:
            Script();
            break;
        default:
            break;
        }
    });
}

void TDBGridImport::MenuProcess1(int tag)
{
    guarded([&] {
        switch (tag) {
        case 0:
            Optimize();
            break;
        case 1:
            FiltroVal();
            break;
        case 2: {
            // The host can name another field to filter by in place of the column's, such as the
            // one a calculated column is made from. If that name is not found, f becomes null and
            // Filtro opens without a preset field.
            plat::Field* f = fieldAt(m_core.ColFiltro);
            if (f && m_core.OnOrgFieldCalc) {
                QString name = f->FieldName();
                bool handled = false;
                m_core.OnOrgFieldCalc(this, name, handled);
                if (handled && m_core.fieldsDataSet())
                    f = m_core.fieldsDataSet()->FindField(name);
            }
            Filtro(f);
            break;
        }
        case 3:
            m_core.CancelFilter();
            viewport()->update();
            break;
        case 4:
            Trigger();
            break;
        case 5:
            Analisi();
            break;
        default:
            break;
        }
    });
}

// The text of a field in the current row, empty when there is no row. For a paged table the field
// is looked up again by name, because the object passed in may belong to fieldsDataSet and not to
// the table.
QString TDBGridImport::fieldText(const plat::Field* field) const
{
    if (plat::PagedTable* t = pagedTable()) {
        // The text of the field in the row the user stands on.
        const int row = currentIndex().row();
        if (!field || !t->Active() || row < 0)
            return QString();
        return t->displayText(row, t->fieldIndex(field->FieldName()));
    }
    plat::DataSet* ds = dataSet();
    if (!field || !ds || !ds->Active() || ds->IsEmpty())
        return QString();
    return field->AsString();
}

// True means that dataSet() is open and may be dereferenced, on which Modulo and AnalisiDuplicati
// rely. The grid may change its source in here, so a dataset or table pointer fetched earlier must
// be fetched again. False covers a closed dataset, a failed or cancelled read and a host without
// OnPagedReadWhole.
bool TDBGridImport::readWholeFirst()
{
    if (!pagedTable())
        return m_core.isOpen();
    // This command needs every row in memory: the table is read whole first (with progress
    // and Cancel) and shown from memory from then on.
    return m_core.OnPagedReadWhole && m_core.OnPagedReadWhole() && m_core.isOpen();
}

// Asks the dataset that holds the fields, not the one that holds the rows, so the filter dialogs
// also open over a paged table.
bool TDBGridImport::filterOpen() const
{
    const plat::DataSet* fields = m_core.fieldsDataSet();
    return fields && fields->Active();
}

void TDBGridImport::runFilterDialog(TFiltroGridDlg& dlg)
{
    if (!pagedTable()) {
        dlg.exec();
        return;
    }
    // A paged table: the dialog writes the filter of its fields, which then goes to the
    // server or to the table read whole; a read the user cancels leaves the filter as it was.
    plat::DataSet* fields = m_core.fieldsDataSet();
    // Rules, text and state are copied before the dialog opens, because it writes straight into
    // them.
    const std::map<int, tRegola> rules = m_core.MapRegole;
    const QString text = fields->Filter();
    const bool on = fields->Filtered();
    // Two ways out in one test: a rejected dialog, for which ApplyPagedFilter is not called, and a
    // filter that was applied. What follows handles an accepted filter that could not be applied.
    if (dlg.exec() != QDialog::Accepted || m_core.ApplyPagedFilter())
        return;
    if (!m_core.OnPagedReadWhole)
        // Not a cancel: the rows cannot be read whole here, so say why nothing changed.
        plat::Ui::instance().inform(plat::txt("TDBGridImport_FilterNeedsWholeRows",
            "Questo filtro si può eseguire solo sulle righe in memoria, e questa griglia ne "
            "tiene solo una parte"));
    m_core.MapRegole = rules;
    // The filter is switched off while its text changes and then put back as it was. If A=1 was on
    // and the user accepted B=2 but cancelled the read, the fields end with A=1 on again.
    fields->setFiltered(false);
    fields->setFilter(text);
    fields->setFiltered(on);
}

// Opens the filter dialog, with field preset when one is given; null leaves the dialog's own
// choice. The repaint follows whatever the outcome.
void TDBGridImport::Filtro(plat::Field* field)
{
    if (!filterOpen())
        return;
    TFiltroGridDlg dlg(this, QApplication::activeWindow());
    if (field)
        dlg.core().CurrentField = field;
    runFilterDialog(dlg);
    viewport()->update();
}

void TDBGridImport::FiltroVal()
{
    if (!filterOpen())
        return;
    // The dialog works on the fields of fieldsDataSet, so the field is looked up there by name. If
    // it is not found, the dialog keeps its own field and the initial value is taken from the
    // selected one.
    plat::Field* f = m_core.fieldsDataSet()->FindField(m_core.ValueFilterFieldName());
    TFiltroGridDlg dlg(this, QApplication::activeWindow());
    if (f)
        dlg.core().CurrentField = f;
    dlg.core().InitialValue = fieldText(f ? f : SelectedField());
    runFilterDialog(dlg);
    viewport()->update();
}

void TDBGridImport::FiltroLista()
{
    // The list filter is the endpoint's, over its own dataset: a paged table's rows need not
    // be read for it, only its fields offered.
    if (!filterOpen())
        return;
    TFiltroListaDlg dlg(QApplication::activeWindow());
    dlg.ListDataSet = m_core.fieldsDataSet();
    if (dlg.exec() != QDialog::Accepted || !m_core.Importer)
        return;
    // What goes wrong (a list file that cannot be read) leaves the rows as they were and is
    // told to the user.
    guarded([&] {
        m_core.Importer->FiltroLista(dlg.ListFile, dlg.ListField, dlg.acceptIfPresent(), true);
    });
}

void TDBGridImport::Trigger()
{
    TAlertDlg dlg(this, QApplication::activeWindow());
    dlg.core().CurrentValue = fieldText(SelectedField());
    if (plat::PagedTable* t = pagedTable(); t && t->Active() && t->cached(currentIndex().row()))
        dlg.core().CurrentValue = t->displayText(currentIndex().row(), currentIndex().column());
    // The host hears of new alert colours only when the dialog is accepted, while the cells are
    // repainted in either case.
    if (dlg.exec() == QDialog::Accepted && m_core.OnAfterAlertColor)
        m_core.OnAfterAlertColor(this);
    viewport()->update();
}

void TDBGridImport::Completa()
{
    plat::DataSet* ds = dataSet();
    // One dialog is created at the first use and then reused. It is not modal, so the user can go
    // on moving in the grid, and Setup gives it the current dataset, field and record again at
    // each call.
    if (!m_completa)
        m_completa = new TCompleta_DLG(this);
    // With a paged table or no data ds is null or closed, and the record number passed is 0.
    m_completa->Setup(ds, m_core.SelectedFieldName, this, ds && ds->Active() ? ds->RecNo() : 0);
    m_completa->SetImporter(m_core.Importer);
    m_completa->show();
    m_completa->raise();
}

TCompleta_DLG* TDBGridImport::CompletaDlg() const
{
    return m_completa;
}

void TDBGridImport::Modulo()
{
    if (!readWholeFirst())
        return;
    TModulGridDB form(*dataSet(), QApplication::activeWindow());
    form.exec();
}

void TDBGridImport::Analisi()
{
    // Unlike Modulo, a grid without a paged table goes straight on to the dialog, open dataset or
    // not; the whole read is asked for a paged table alone.
    if (pagedTable() && !readWholeFirst())
        return;
    plat::Ui::instance().runDialog(QStringLiteral("TAnalisiDBGriglia"),
        { { QStringLiteral("grid"), QVariant::fromValue<QObject*>(this) } });
}

void TDBGridImport::AnalisiDuplicati()
{
    if (!readWholeFirst())
        return;
    TAnalisiDuplicati_dg dlg(QApplication::activeWindow(), m_core.Importer, *dataSet());
    dlg.exec();
    viewport()->update();
}

void TDBGridImport::Script()
{
    if (pagedTable() && !readWholeFirst())
        return;
    plat::Ui::instance().runDialog(QStringLiteral("TScriptGen"),
        { { QStringLiteral("grid"), QVariant::fromValue<QObject*>(this) } });
}

// Chooses the source and leaves file name, options and error handling to exportCsv, which gets the
// matching writer as a function. A paged table is exported as it is, without being turned into a
// dataset first. The captured pointers are used before exportCsv returns.
void TDBGridImport::ExportCSV(const QString& fileName)
{
    if (plat::PagedTable* t = pagedTable()) {
        if (!t->Active())
            return;
        QStringList names;
        for (const plat::FieldDef& d : t->fieldDefs())
            names << d.name;
        exportCsv(names, fileName, [t](const QString& file, const CsvExportOptions& options) {
            GridExports::ExportCSV(*t, file, options);
        });
        return;
    }
    plat::DataSet* ds = dataSet();
    if (!ds || !ds->Active())
        return;
    exportCsv(
        ds->GetFieldNames(), fileName, [ds](const QString& file, const CsvExportOptions& options) {
            GridExports::ExportCSV(*ds, file, options);
        });
}

// Asks for the file if no name was given, then for the options, and calls write once both are
// settled. The written file is opened at the end, which a cancelled export must not reach.
// Failures other than a cancel go on to the caller.
void TDBGridImport::exportCsv(const QStringList& fieldNames, const QString& fileName,
    const std::function<void(const QString&, const CsvExportOptions&)>& write)
{
    QString file = fileName;
    if (file.isEmpty()) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Save;
        request.filter = QStringLiteral("CSV files (*.csv)|*.CSV");
        request.defaultExt = QStringLiteral("CSV");
        file = plat::Ui::instance().chooseFile(request);
        if (file.isEmpty())
            return;
    }
    TCSVParams params(fieldNames, QApplication::activeWindow());
    // Cancelled options write nothing: the file of that name stays as it was.
    if (params.exec() != QDialog::Accepted)
        return;
    try {
        write(file, params.options());
    } catch (const plat::Abort&) {
        // Cancelled in the progress window: nothing was written, nothing to say.
        return;
    }
    plat::Ui::openWrittenFile(file);
}

namespace {

// The file an export writes, asked of the user; empty when none was chosen.
QString chooseExportFile(const QString& filter, const QString& defaultExt)
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = filter;
    request.defaultExt = defaultExt;
    return plat::Ui::instance().chooseFile(request);
}

} // namespace

void TDBGridImport::ExportJSON()
{
    plat::PagedTable* paged = pagedTable();
    plat::DataSet* ds = dataSet();
    // The conditional binds last: a paged table is tested for Active alone, and without one the
    // dataset must exist and be open.
    if (paged ? !paged->Active() : !ds || !ds->Active())
        return;
    const QString file
        = chooseExportFile(QStringLiteral("JSON files (*.json)|*.JSON"), QStringLiteral("JSON"));
    if (file.isEmpty())
        return;
    QStringList names;
    if (paged)
        for (const plat::FieldDef& d : paged->fieldDefs())
            names << d.name;
    else
        names = ds->GetFieldNames();
    TExportToJSON dlg(names, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The JSON is written by the project's import manager, reached through the importer; the cast
    // gives null for a manager of another type.
    auto* project
        = m_core.Importer ? dynamic_cast<TImportManager*>(m_core.Importer->ImportManager) : nullptr;
    if (!project)
        return;
    const std::vector<bool> checked = dlg.checked();
    ChoiceListModel label;
    ChoiceListModel value;
    for (ChoiceListModel* c : { &label, &value }) {
        // Item 0 is empty and stands for no field, so names[0] is found at index 1. The indexes
        // taken from the dialog are set on lists built in this order.
        c->addItem(QString());
        for (const QString& n : names)
            c->addItem(n);
    }
    label.setCurrentIndex(dlg.labelIndex());
    value.setCurrentIndex(dlg.valueIndex());
    if (!paged) {
        project->ExportTableToJSONArray(ds, file, dlg.indented(), &checked, &label, &value);
        return;
    }
    // Every row of the table, a block at a time apart from the view's rows; a long export
    // shows its progress between the blocks and may be cancelled.
    const int total = paged->count();
    // With 49999 rows task stays null and no progress is shown; from 50000 on the window opens.
    // The code below tests task before using it.
    std::unique_ptr<plat::LongTask> task = total >= kLiveExportRows
        ? plat::LongTask::open(plat::txt("GridExports_Writing", "Esportazione in %1").arg(file))
        : nullptr;
    plat::PagedTable::Walk walk(*paged);
    qint64 done = 0;
    try {
        // The writer calls this function for one block after another until it returns null.
        // Progress is reported before a block is read: after a first block of 500 rows the second
        // call reports 500 of total.
        project->ExportBlocksToJSONArray(
            [&]() -> plat::DataSet* {
                if (task && !task->progress(done, total))
                    throw plat::Abort();
                plat::MemTable* rows = walk.next();
                if (rows)
                    done += rows->RecordCount();
                else
                    task.reset(); // the rows are read: the file's writing shows its own
                return rows;
            },
            total, file, dlg.indented(), &checked, &label, &value);
    } catch (const plat::Abort&) {
        // Cancelled: the file of that name stays as it was.
    }
}

void TDBGridImport::ExportClientDataSet()
{
    plat::PagedTable* t = pagedTable();
    plat::DataSet* ds = dataSet();
    if (t ? !t->Active() : !ds || !ds->Active())
        return;
    const QString file
        = chooseExportFile(QStringLiteral("CDC files (*.cdc)|*.CDC|BIRCH file|*.BRC|"
                                          "ALDER file|*.ALDER|ELM file|*.ELX|CEDAR file|*.CDQ|"
                                          "DOGWOOD file|*.DGX"),
            QStringLiteral("CDC"));
    if (file.isEmpty())
        return;
    // Just the cancel is caught here. Other failures go on to the caller, where the guarded call
    // in MenuProcess shows them.
    try {
        if (t)
            GridExports::ExportClientDataSet(*t, file);
        else
            GridExports::ExportClientDataSet(*ds, file);
    } catch (const plat::Abort&) {
        // Cancelled while the rows were read: nothing was written.
    }
}

void TDBGridImport::ExportBinary()
{
    plat::PagedTable* t = pagedTable();
    plat::DataSet* ds = dataSet();
    if (t ? !t->Active() : !ds || !ds->Active())
        return;
    const QString file
        = chooseExportFile(QStringLiteral("BIN files (*.bin)|*.BIN|FDMemTable files (*.fds)|*.FDS|"
                                          "XML files (*.xml)|*.XML|JSON files (*.json)|*.JSON"),
            QStringLiteral("BIN"));
    if (file.isEmpty())
        return;
    // Follows ExportClientDataSet: the overload is picked by the source, and an Abort ends the
    // export quietly while other errors pass on.
    try {
        if (t)
            GridExports::ExportBinary(*t, file);
        else
            GridExports::ExportBinary(*ds, file);
    } catch (const plat::Abort&) {
        // Cancelled while the rows were read: nothing was written.
    }
}

void TDBGridImport::DuplicateRecord()
{
    // Guarded here, so that F9 and other callers need no handling of their own.
    guarded([this] { m_core.DuplicateRecord(); });
}

// Lets the user edit a memo field and stores the record when the dialog is accepted. The field
// must belong to a dataset. The state is checked because an accepted dialog may leave the dataset
// out of edit and insert, and then there is nothing to post.
void TDBGridImport::editMemo(plat::Field& field)
{
    plat::DataSet* ds = field.DataSet();
    TEditMemo memo(field, QApplication::activeWindow());
    if (memo.exec() == QDialog::Accepted
        && (ds->State() == plat::dsEdit || ds->State() == plat::dsInsert))
        ds->Post();
}

// These keys are taken before the base class sees them, since AnyKeyPressed is among the edit
// triggers and a key passed on could start editing the cell.
void TDBGridImport::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        guarded([this] { FiltroVal(); });
        return;
    case Qt::Key_F9:
        DuplicateRecord();
        return;
    case Qt::Key_F10:
        guarded([this] { Filtro(); });
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

// Prepares Ctrl+End: both models may show only part of their rows, and the base class would stop
// at the last one shown. Other moves, plain End among them, stay within the rows at hand.
QModelIndex TDBGridImport::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveEnd && (modifiers & Qt::ControlModifier)) {
        if (m_pagedModel && pagedTable()) {
            // Stays -1 if counting fails; guarded has shown the reason by then, and the cursor is
            // left where it is.
            int rows = -1;
            guarded([&] { rows = pagedTable()->count(); });
            if (rows < 0)
                return currentIndex();
            // Millions of rows still to show: shown in steps, the last cell made current
            // once they are.
            if (rows - m_pagedModel->rowCount() > m_pagedModel->stepRows()) {
                showPagedRow(rows - 1, m_pagedModel->columnCount() - 1);
                return currentIndex();
            }
            guarded([this] {
                m_pagedModel->showAll();
                m_pagedModel->ensureRow(m_pagedModel->rowCount() - 1);
            });
        } else {
            m_model->fetchAll();
        }
    }
    return QTableView::moveCursor(action, modifiers);
}

// A right press does not reach the base class, so it leaves the current cell alone and the menu's
// commands act on the cell the user was in.
void TDBGridImport::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        ShowPopupMenu(event->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(event);
}

void TDBGridImport::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_core.DisableCustomDClick && m_core.isOpen()) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A double click beside the cells counts for the current column.
        if (plat::Field* f = fieldAt(index.isValid() ? index.column() : currentIndex().column())) {
            guarded([&] {
                // The dataset is brought to the clicked row first, because the memo editor and the
                // form work on its current record. View row 4 is RecNo 5.
                if (index.isValid() && index.row() != dataSet()->currentPos())
                    dataSet()->setRecNo(index.row() + 1);
                // Memo fields open in the text editor. ftOraClob is excepted and, like the other
                // types, opens the record form.
                if (plat::isMemoType(f->DataType()) && f->DataType() != plat::FieldType::ftOraClob)
                    editMemo(*f);
                else
                    Modulo();
            });
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}
