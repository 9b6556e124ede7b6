/*
 * Feeds Qt views from a PagedTable, block by block. m_shown is the number of rows the views have
 * been told of; it starts at one block at most and grows through fetchMore or the showRows family,
 * always inside insert or reset brackets. Painting does not read from the server: a cell whose
 * block is not cached comes back empty and its block number is queued. A single-shot timer later
 * reads the queued blocks and emits dataChanged, which makes the views ask for those cells again.
 * Reads hold off while the table is busy.
 */
#include "platform/db/PagedTableModel.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/PagedTable.h"
#include "platform/rtl/Error.h"

#include <QTimer>

#include <algorithm>

namespace plat {

PagedTableModel::PagedTableModel(PagedTable* table, QObject* parent)
    : QAbstractTableModel(parent)
{
    setTable(table);
}

PagedTableModel::~PagedTableModel() = default;

void PagedTableModel::setTable(PagedTable* table)
{
    // The reset brackets enclose the change of table and of m_shown, so views drop their old
    // indexes before using the new rows.
    beginResetModel();
    m_table = table;
    m_shown = 0;
    // Rows still to be shown in steps belonged to the old order, filter or table.
    m_stepDone = nullptr;
    m_stepTarget = 0;
    if (m_stepTimer)
        m_stepTimer->stop();
    if (table && table->Active()) {
        try {
            // A table read again from its start (a new order or filter) shows its first block.
            if (table->knownRows() == 0 && table->moreRows())
                table->fetchNextBlock();
            // Shows one block even if more rows are known: with 250 known rows and blocks of 100,
            // m_shown is 100 and fetchMore reveals the rest.
            m_shown = std::min(table->knownRows(), table->blockRows());
        } catch (const Error& e) {
            // The reset is closed before the signal, so a slot that queries the model finds it
            // consistent, with no rows.
            endResetModel();
            emit editFailed(e.message());
            return;
        }
    }
    endResetModel();
}

void PagedTableModel::tableReset()
{
    // Setting the same table again drops any stepped showing and goes back to the first block.
    setTable(m_table);
}

void PagedTableModel::showRows(int rows)
{
    if (!m_table || !m_table->Active())
        return;
    const int target = std::min(rows, m_table->count());
    // The model only grows here. With 100 shown, 250 asked for and a count of 180, rows 100 to 179
    // are inserted; a smaller target would give beginInsertRows an inverted range.
    if (target <= m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, target - 1);
    m_shown = target;
    endInsertRows();
}

void PagedTableModel::showAll()
{
    if (m_table && m_table->Active())
        showRows(m_table->count());
}

// A new call replaces the target and callback of a run in progress, whose own callback is then
// never called. Without an active table, done is not called either. It must not be empty, since
// nextStep takes an empty m_stepDone to mean that no run is pending.
void PagedTableModel::showRowsInSteps(int rows, std::function<void()> done)
{
    if (!m_table || !m_table->Active())
        return;
    m_stepTarget = std::min(rows, m_table->count());
    m_stepDone = std::move(done);
    nextStep();
}

void PagedTableModel::nextStep()
{
    if (!m_stepDone)
        return;
    // With steps of 100, 100 rows shown and a target of 350, two passes show 200 and 300 rows; the
    // third adds the last 50 and calls done.
    if (m_stepTarget - m_shown > m_stepRows) {
        showRows(m_shown + m_stepRows);
        // The window paints and serves the user between two steps: the next one waits on a
        // timer, as the window's own timers do, not on a posted call, which would run before
        // them.
        if (!m_stepTimer) {
            m_stepTimer = new QTimer(this);
            m_stepTimer->setSingleShot(true);
            m_stepTimer->setInterval(0);
            connect(m_stepTimer, &QTimer::timeout, this, &PagedTableModel::nextStep);
        }
        m_stepTimer->start();
        return;
    }
    showRows(m_stepTarget);
    // The member is emptied before the call, so done may itself start another stepped run without
    // having it wiped out afterwards.
    const std::function<void()> done = std::move(m_stepDone);
    m_stepDone = nullptr;
    done();
}

int PagedTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_shown;
}

int PagedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table || !m_table->Active() ? 0 : m_table->fieldCount();
}

QVariant PagedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_table || index.row() >= m_shown)
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // A paint never waits for the server: a row whose block is not in the cache
            // shows empty until the block, asked for here, has come.
            if (!m_table->cached(index.row())) {
                request(index.row());
                return QVariant();
            }
            return role == Qt::DisplayRole
                ? QVariant(m_table->displayText(index.row(), index.column()))
                : m_table->value(index.row(), index.column());
        case Qt::TextAlignmentRole:
            // Alignment depends on the field definition alone, so it needs no cached block.
            if (isNumericType(m_table->fieldDefs()[index.column()].dataType))
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant();
        default:
            return QVariant();
        }
    } catch (const Error&) {
        // A block the server could not give shows empty cells rather than breaking the paint.
        return QVariant();
    }
}

QVariant PagedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    const Field* f = m_table ? m_table->field(section) : nullptr;
    return f ? QVariant(f->DisplayLabel()) : QVariant();
}

Qt::ItemFlags PagedTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (!m_table || !index.isValid() || !m_table->editable())
        return fl;
    const int col = index.column();
    const QStringList& keys = m_table->keyFields();
    const QString name = m_table->fieldDefs()[col].name;
    // Key fields stay read-only, matched by name without regard to case, and so do fields holding
    // bytes.
    const bool key = std::any_of(keys.begin(), keys.end(),
        [&](const QString& k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
    if (!key && valueKindOf(m_table->fieldDefs()[col].dataType) != ValueKind::Bytes)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool PagedTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_table || !index.isValid())
        return false;
    try {
        m_table->setValue(index.row(), index.column(), value);
    } catch (const Error& e) {
        emit editFailed(e.message());
        return false;
    }
    // Both roles are announced, since the displayed text is derived from the edited value.
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}

void PagedTableModel::request(int row) const
{
    // Queues block numbers rather than rows: with blocks of 100, rows 200 to 299 all give 2, and
    // the set keeps it once however many cells ask.
    m_wanted.insert(row / m_table->blockRows());
    if (m_scheduled)
        return;
    m_scheduled = true;
    // While another read runs on a worker, the blocks wait for it to end.
    QTimer::singleShot(
        m_table->busy() ? 50 : 0, const_cast<PagedTableModel*>(this), &PagedTableModel::readWanted);
}

void PagedTableModel::readWanted()
{
    // Cleared first, so a request made during the reads below can schedule a pass of its own.
    m_scheduled = false;
    if (!m_table || !m_table->Active()) {
        m_wanted.clear();
        return;
    }
    // A read may have begun since the timer was set. The queue is kept, and requests made in the
    // meantime join it.
    if (m_table->busy()) {
        m_scheduled = true;
        QTimer::singleShot(50, this, &PagedTableModel::readWanted);
        return;
    }
    // Works on a local set because dataChanged can lead views back into data() and request(),
    // which would change m_wanted during the loop.
    const std::set<int> wanted = std::move(m_wanted);
    m_wanted.clear();
    const int block = m_table->blockRows();
    for (int number : wanted) {
        const int first = number * block;
        // A reset may have lowered m_shown since the request. Otherwise the range is cut to the
        // shown rows: block 2 of 100 rows with 250 shown covers 200 to 249.
        if (first >= m_shown)
            continue;
        const int last = std::min(m_shown, first + block) - 1;
        if (!ensureRow(first))
            continue;
        emit dataChanged(index(first, 0), index(last, std::max(0, columnCount() - 1)));
    }
}

bool PagedTableModel::ensureRow(int row)
{
    if (!m_table || !m_table->Active() || m_table->busy())
        return false;
    try {
        // Called for its effect of loading the row's block; the value itself is dropped.
        m_table->value(row, 0);
        return m_table->cached(row);
    } catch (const Error&) {
        // The server could not give it now (busy with another read, cancelled): the next
        // paint asks again.
        return false;
    }
}

bool PagedTableModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_table || !m_table->Active() || m_table->busy())
        return false;
    return m_shown < m_table->knownRows() || m_table->moreRows();
}

void PagedTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_table || !m_table->Active() || m_table->busy())
        return;
    try {
        // The server is asked only once all known rows are shown. With 100 shown, 250 known and
        // blocks of 100, two calls reveal 200 and then 250 rows without a fetch.
        if (m_shown >= m_table->knownRows())
            m_table->fetchNextBlock();
    } catch (const Error& e) {
        emit editFailed(e.message());
        return;
    }
    const int target = std::min(m_table->knownRows(), m_shown + m_table->blockRows());
    // A fetch that brought no new rows ends here, without an empty insertion.
    if (target <= m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, target - 1);
    m_shown = target;
    endInsertRows();
}

} // namespace plat
