/*
 * Presents a database table as numbered rows, read from the server a block at a time into a cache
 * bounded by a window of rows. Reading a cell turns its row into a block number and a position,
 * and block() finds that block or reads it through readBlock and selectText. Sort, filter and
 * block size decide which record a row number means, so changing one calls reset, which empties
 * the cache and raises m_generation. Edits and fills are kept apart from the server's rows, laid
 * over them on reading and written by applyEdits. Open must come first: it finds the key, the
 * fields and block 0.
 */
#include "platform/db/PagedTable.h"

#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/NativeText.h"
#include "platform/db/PagedTableFill.h"
#include "platform/db/Query.h"
#include "platform/db/QueryParam.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/rtl/Error.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace plat {

namespace {

bool isTextual(FieldType t)
{
    switch (t) {
    case FieldType::ftString:
    case FieldType::ftWideString:
    case FieldType::ftFixedChar:
    case FieldType::ftFixedWideChar:
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
    case FieldType::ftFmtMemo:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

int setting(const QString& name, int fallback)
{
    const SettingsStore store;
    // A missing entry reads as 0, so it takes the fallback just as a stored zero or negative
    // number does.
    const int v = store.readInteger(QStringLiteral("Software\\Brenvale\\Tessiro"), name, 0);
    return v >= 1 ? v : fallback;
}

} // namespace

int PagedTable::settingBlockRows()
{
    return setting(QStringLiteral("GridBlockRows"), kDefaultBlockRows);
}

int PagedTable::settingWindowRows()
{
    return setting(QStringLiteral("GridWindowRows"), kDefaultWindowRows);
}

PagedTable::PagedTable(Connection& connection, const QString& table)
    : m_connection(connection)
    , m_table(table)
{
}

PagedTable::~PagedTable() = default;

void PagedTable::setBlockRows(int rows)
{
    // At least 1, because rows are divided by this number to find their block. The cached blocks
    // were cut at the old size, so their numbers no longer fit and reset drops them.
    m_blockRows = std::max(1, rows);
    reset();
}

void PagedTable::setWindowRows(int rows)
{
    m_windowRows = std::max(1, rows);
    evict();
}

QString PagedTable::quoted(const QString& name) const
{
    return quoteIdentifier(m_connection.DriverName(), name);
}

void PagedTable::Open()
{
    // Edits, fills, sort and key are forgotten, but m_where and its parameters are not: a filter
    // set earlier also applies to the reopened table.
    m_active = false;
    reset();
    m_edits.clear();
    m_fills.clear();
    m_display.reset();
    m_count.reset();
    m_sortKeys.clear();
    m_sort.clear();
    m_keyCols.clear();
    m_keyFields.clear();
    // The key first: it orders every block, the first one too.
    m_keyFields = m_connection.GetKeyFieldNames(QString(), QString(), m_table);
    // The first block gives the structure (types from the catalog), ordered by the key when
    // its fields are known; a key the block does not show is no key.
    m_active = true;
    std::unique_ptr<Query> first;
    try {
        m_keyCols.clear();
        // m_keyCols is still empty here, as columns are known only from the result, so the key's
        // names are passed for readBlock to order by.
        first = readBlock(0, QVariant(), m_keyFields);
    } catch (...) {
        m_active = false;
        throw;
    }
    for (const QString& k : std::as_const(m_keyFields)) {
        const Field* f = first->FindField(k);
        if (!f) {
            // Part of a key does not identify a row, so one missing field discards the whole key,
            // names included.
            m_keyCols.clear();
            break;
        }
        m_keyCols.push_back(f->Index());
    }
    if (m_keyCols.empty())
        m_keyFields.clear();
    m_defs = first->FieldDefs();
    // Fields of the table for display formats and types, apart from the cache.
    m_structure = std::make_unique<MemTable>();
    m_structure->FieldDefs() = m_defs;
    m_structure->CreateDataSet();
    Block b;
    // Counted before the query is moved into the block, which leaves first empty.
    const int n = first->RecordCount();
    b.rows = std::move(first);
    if (n < m_blockRows) {
        m_endSeen = true;
        m_endRows = n;
    }
    m_furthest = 0;
    b.used = ++m_clock;
    // The block that gave the structure is kept as block 0, so the first rows are not read a
    // second time.
    m_blocks.emplace(0, std::move(b));
}

Field* PagedTable::field(int col) const
{
    if (!m_structure || col < 0 || col >= m_structure->FieldCount())
        return nullptr;
    return m_structure->Fields(col);
}

int PagedTable::fieldIndex(const QString& name) const
{
    const Field* f = m_structure ? m_structure->FindField(name) : nullptr;
    return f ? f->Index() : -1;
}

void PagedTable::reset()
{
    // A block read under way compares this number when it returns and so learns that its rows
    // belong to an order or filter that is gone. m_count stays, since sort and block size do not
    // change how many rows there are; callers that may change it clear it themselves.
    ++m_generation;
    m_blocks.clear();
    m_furthest = -1;
    m_endSeen = false;
    m_endRows = 0;
}

QString PagedTable::sortKeyText(int col, bool descending) const
{
    const FieldDef& d = def(col);
    QString text = quoted(d.name);
    const DriverKind kind = m_connection.driver().kind;
    if (isTextual(d.dataType)) {
        // Texts by their characters' codes, as the memory sort compares them.
        switch (kind) {
        case DriverKind::SQLite:
            text += QStringLiteral(" COLLATE BINARY");
            break;
        case DriverKind::PostgreSQL:
            text += QStringLiteral(" COLLATE \"C\"");
            break;
        case DriverKind::MySQL:
            // The cast wraps the quoted name, so the text is replaced here rather than extended as
            // in the other cases.
            text = QStringLiteral("CAST(") + text + QStringLiteral(" AS BINARY)");
            break;
        default:
            break;
        }
    }
    text += descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // Nulls first ascending and last descending, as in memory; SQLite and MariaDB do so by
    // themselves, and MariaDB has no words for it.
    if (kind == DriverKind::PostgreSQL || kind == DriverKind::Firebird
        || kind == DriverKind::InterBase)
        text += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    return text;
}

QString PagedTable::orderText() const
{
    QStringList parts;
    std::vector<int> used;
    for (const SortKey& k : m_sortKeys) {
        parts << sortKeyText(k.col, k.descending);
        used.push_back(k.col);
    }
    // The key columns not already sorted by come last and break ties, so that the order is total
    // and blocks neither overlap nor skip rows. Sorting by column 3 with key column 0 orders by
    // column 3, then column 0. Without a key, m_rowNumbers takes that part.
    for (int c : m_keyCols)
        if (std::find(used.begin(), used.end(), c) == used.end())
            parts << quoted(def(c).name) + QStringLiteral(" ASC");
    if (m_keyCols.empty() && !m_rowNumbers.isEmpty())
        parts << m_rowNumbers + QStringLiteral(" ASC");
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(u", ");
}

QString PagedTable::selectText(int number, const QVariant& afterKey, QVariantMap& params) const
{
    params = m_whereParams;
    QStringList conditions;
    // The parentheses keep an OR in the filter from binding with the AND that joins the paging
    // condition after it.
    if (!m_where.trimmed().isEmpty())
        conditions << u'(' + m_where + u')';
    qint64 offset = qint64(number) * m_blockRows;
    // In the key's order, the block after a known block starts after its last key: the server
    // seeks there through the key's index instead of counting the rows before it.
    if (!afterKey.isNull()) {
        conditions << quoted(def(m_keyCols.front()).name)
                + QStringLiteral(" > :calpurna_after_key");
        params.insert(QStringLiteral("calpurna_after_key"), afterKey);
        // The condition already skips the earlier rows; an offset on top of it would skip them
        // twice.
        offset = 0;
    } else if (rowNumbered() && number >= 0) {
        conditions << m_rowNumbers + QStringLiteral(" > :calpurna_after_row");
        params.insert(QStringLiteral("calpurna_after_row"), offset);
        offset = 0;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + m_table;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += orderText();
    // A negative number asks for the whole table in the same order and filter, with no paging
    // clause; Walk reads this way.
    if (number < 0)
        return sql;
    switch (m_connection.driver().kind) {
    case DriverKind::Firebird:
    case DriverKind::InterBase:
        // ROWS counts from 1 and includes both ends: block 2 of 100 rows has offset 200 and
        // becomes ROWS 201 TO 300.
        sql += QStringLiteral(" ROWS %1 TO %2").arg(offset + 1).arg(offset + m_blockRows);
        break;
    case DriverKind::MSSQL:
        sql += QStringLiteral(" OFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY")
                   .arg(offset)
                   .arg(m_blockRows);
        break;
    default:
        sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(m_blockRows).arg(offset);
        break;
    }
    return sql;
}

std::unique_ptr<Query> PagedTable::readBlock(int number)
{
    QVariant after;
    // Seeking past the last key is right only when the rows are in the order of a single key
    // column and the block before is cached and full. With blocks of 100, block 5 then asks for
    // keys above the last one of block 4 instead of using offset 500. In all other cases after
    // stays null and selectText counts by offset.
    if (m_sortKeys.empty() && m_keyCols.size() == 1 && number > 0) {
        const auto prev = m_blocks.find(number - 1);
        if (prev != m_blocks.end() && prev->second.rows->RecordCount() == m_blockRows) {
            Query& rows = *prev->second.rows;
            after = rows.Fields(m_keyCols.front())->valueAt(rows.rowIdAt(rows.RecordCount() - 1));
        }
    }
    return readBlock(number, after);
}

std::unique_ptr<Query> PagedTable::readBlock(
    int number, const QVariant& afterKey, const QStringList& orderBy)
{
    QVariantMap params;
    QString sql = selectText(number, afterKey, params);
    if (!orderBy.isEmpty() && m_keyCols.empty()) {
        // Before the key's columns are known (the first block): ordered by the key's names.
        QStringList parts;
        for (const QString& k : orderBy)
            parts << quoted(k) + QStringLiteral(" ASC");
        qsizetype at = sql.lastIndexOf(QLatin1String(" LIMIT "));
        if (at < 0)
            at = sql.lastIndexOf(QLatin1String(" ROWS "));
        if (at < 0)
            at = sql.lastIndexOf(QLatin1String(" OFFSET "));
        const QString order = QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
        sql = at >= 0 ? sql.left(at) + order + sql.mid(at) : sql + order;
    }
    auto rows = std::make_unique<Query>(&m_connection);
    rows->setSQL(sql);
    // Parameters that the statement does not contain are passed over.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (QueryParam* p = rows->Params().FindParam(it.key()))
            p->setValue(it.value());
    // A block the server finds by seeking its key comes at once; one it must sort, search or
    // count its way to may take long: it is read on a worker while the window stays live,
    // with progress and Cancel (a cancel ends the statement on the server).
    const bool seeks = !afterKey.isNull() || rowNumbered()
        || (number == 0 && m_sortKeys.empty() && m_where.trimmed().isEmpty());
    // The statement runs on the calling thread when it is quick, when there is no application
    // object, or when the connection is already lent to a worker and cannot be lent again.
    if (seeks || !QCoreApplication::instance() || m_connection.lentToWorker()) {
        rows->Open();
    } else {
        std::unique_ptr<LongTask> task = LongTask::open(
            txt("PagedTable_Reading", "Lettura di %1").arg(m_title.isEmpty() ? m_table : m_title));
        // Declared after task, so it is destroyed first: its handler refers to task and must not
        // outlive it.
        QTimer poll;
        if (task) {
            poll.setInterval(50);
            QObject::connect(&poll, &QTimer::timeout, [&task, this] {
                if (task && !task->progress(0, 0))
                    m_connection.cancelStatement();
            });
            poll.start();
        }
        // Cleared before the read, so that an earlier cancel does not end this statement, and
        // again by clear's destructor, also when the read throws, so that a cancel of this one
        // does not reach the next.
        m_connection.clearCancel();
        struct Clear {
            Connection& c;
            ~Clear() { c.clearCancel(); }
        } clear { m_connection };
        Query* q = rows.get();
        m_connection.runOnWorker([q] { q->Open(); });
    }
    ++m_blocksRead;
    return rows;
}

PagedTable::Block& PagedTable::block(int number)
{
    auto it = m_blocks.find(number);
    if (it == m_blocks.end()) {
        Block b;
        // The window stays live while a block is read: a new order or filter meanwhile makes
        // this block one of the old rows.
        const quint64 generation = m_generation;
        // After a read: a read the window made meanwhile may have brought the block already.
        const auto readMeanwhile = [&]() -> Block* {
            if (generation != m_generation)
                throw DataSetError(
                    QStringLiteral("The table's order changed while its rows were read"));
            const auto found = m_blocks.find(number);
            if (found == m_blocks.end())
                return nullptr;
            found->second.used = ++m_clock;
            return &found->second;
        };
        // The block is built outside the cache, because other calls may change the cache while the
        // read runs; it goes in only after readMeanwhile has checked the generation and looked for
        // a copy already there.
        b.rows = readBlock(number);
        if (Block* there = readMeanwhile())
            return *there;
        const int n = b.rows->RecordCount();
        // A block that is not full marks the end: block 3 with 40 rows of 100 gives 340. A jump
        // far past the end reads an empty block and sets the end too high, so a later block may
        // lower it but not raise it.
        if (n < m_blockRows && (!m_endSeen || number * m_blockRows + n < m_endRows)) {
            m_endSeen = true;
            m_endRows = number * m_blockRows + n;
        }
        m_furthest = std::max(m_furthest, number);
        // The fills' rows of the block come with it, so that a paint finds them; the block is
        // in the cache once they are there.
        if (!m_fills.empty()) {
            const RowsPlace place = placeOfBlock(number);
            for (size_t i = 0; i < m_fills.size(); ++i)
                fillRows(b.fills, *b.rows, i, place);
            // Checked again because filling may take reads of its own, during which the table can
            // be reset or the same block arrive.
            if (Block* there = readMeanwhile())
                return *there;
        }
        it = m_blocks.emplace(number, std::move(b)).first;
    }
    // Stamped before evict, so this block is the newest and is not the one dropped. The reference
    // returned holds only until a later call evicts the block or reset clears the cache.
    it->second.used = ++m_clock;
    evict();
    return it->second;
}

void PagedTable::evict()
{
    // Drops the least recently used blocks until the rows fit, but keeps at least one. With a
    // window of 1000 and full blocks of 400, the third block makes 1200 rows and the oldest goes.
    // A window smaller than a block counts as one block.
    while (m_blocks.size() > 1 && cachedRows() > std::max(m_windowRows, m_blockRows)) {
        auto oldest = m_blocks.begin();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->second.used < oldest->second.used)
                oldest = it;
        m_blocks.erase(oldest);
    }
}

int PagedTable::cachedRows() const
{
    int n = 0;
    for (const auto& [number, b] : m_blocks)
        n += b.rows->RecordCount();
    return n;
}

bool PagedTable::busy() const
{
    return m_connection.lentToWorker();
}

bool PagedTable::cached(int row) const
{
    // Looks without reading or touching the block's age, so a caller can learn whether showing the
    // row would need the server.
    return row >= 0 && m_blocks.count(row / m_blockRows) > 0;
}

int PagedTable::count()
{
    // Counted once and kept until the filter changes, edits are applied or the table is reopened.
    // The pending edits do not enter into it.
    if (!m_count) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_table;
        if (!m_where.trimmed().isEmpty())
            sql += QStringLiteral(" WHERE (") + m_where + u')';
        // A count walks the table: on a worker while the window stays live.
        QVariant n;
        if (QCoreApplication::instance() && !m_connection.lentToWorker())
            m_connection.runOnWorker(
                [this, &n, &sql] { n = m_connection.ExecSQLScalar(sql, m_whereParams); });
        else
            n = m_connection.ExecSQLScalar(sql, m_whereParams);
        m_count = n.toInt();
    }
    return *m_count;
}

int PagedTable::knownRows() const
{
    // The exact count wins, then the end seen in a short block. Failing both, it is the reach of
    // the furthest block read, a figure that grows: m_furthest 2 with blocks of 100 gives 300, and
    // -1 after a reset gives 0.
    if (m_count)
        return *m_count;
    if (m_endSeen)
        return m_endRows;
    return (m_furthest + 1) * m_blockRows;
}

bool PagedTable::moreRows() const
{
    if (m_endSeen)
        return false;
    // Widened to 64 bits before multiplying, so that the product cannot overflow an int.
    if (m_count)
        return (m_furthest + 1) * qint64(m_blockRows) < *m_count;
    return true;
}

bool PagedTable::fetchNextBlock()
{
    if (!m_active || !moreRows())
        return false;
    // While the count is unknown, growth tells whether rows came: from 100 known rows, a block 1
    // of 40 rows gives 140 and true, an empty one leaves 100 and gives false.
    const int before = knownRows();
    block(m_furthest + 1);
    return knownRows() > before || (m_count && *m_count > before);
}

// Letters and signs of a value that keep apart two keys whose texts look alike.
QString PagedTable::keyText(const QVariant& v)
{
    // A null gets a mark of its own, so it does not share its text with an empty string.
    if (v.isNull())
        return QStringLiteral("\x01");
    return v.toString();
}

QString PagedTable::keyOf(const Query& rows, int pos) const
{
    QString text;
    const RowId id = rows.rowIdAt(pos);
    for (int c : m_keyCols) {
        text += keyText(rows.Fields(c)->valueAt(id));
        // The separator ends each part, so that the keys "a", "bc" and "ab", "c" give different
        // texts.
        text += u'\x1f';
    }
    return text;
}

QVariantList PagedTable::keyValues(const Query& rows, int pos) const
{
    QVariantList values;
    const RowId id = rows.rowIdAt(pos);
    for (int c : m_keyCols)
        values << rows.Fields(c)->valueAt(id);
    return values;
}

const PagedTable::Edit* PagedTable::editOf(int row)
{
    // Without edits there is nothing to look up, and the block is not read for it.
    if (m_edits.isEmpty() || row < 0)
        return nullptr;
    Block& b = block(row / m_blockRows);
    const int pos = row % m_blockRows;
    if (pos >= b.rows->RecordCount())
        return nullptr;
    const auto it = m_edits.constFind(keyOf(*b.rows, pos));
    return it == m_edits.constEnd() ? nullptr : &it.value();
}

QVariant PagedTable::value(int row, int col)
{
    if (!m_active || row < 0 || col < 0 || col >= fieldCount())
        return QVariant();
    // The known limits are tested first, so that a row past the end costs no read.
    if (m_count && row >= *m_count)
        return QVariant();
    if (m_endSeen && row >= m_endRows)
        return QVariant();
    Block& b = block(row / m_blockRows);
    const int pos = row % m_blockRows;
    // Tested again after the read, which may just have shown that the block is shorter than the
    // row asked for.
    if (pos >= b.rows->RecordCount())
        return QVariant();
    if (!m_edits.isEmpty() || !m_fills.empty())
        return layered(b.fills, *b.rows, pos, col, std::numeric_limits<quint64>::max(),
            placeOfBlock(row / m_blockRows));
    return b.rows->Fields(col)->valueAt(b.rows->rowIdAt(pos));
}

QString PagedTable::displayText(int row, int col)
{
    if (!m_active || row < 0 || col < 0 || col >= fieldCount())
        return QString();
    if ((m_count && row >= *m_count) || (m_endSeen && row >= m_endRows))
        return QString();
    Block& b = block(row / m_blockRows);
    const int pos = row % m_blockRows;
    if (pos >= b.rows->RecordCount())
        return QString();
    if (!m_edits.isEmpty() || !m_fills.empty()) {
        // layered reports through set whether the cell's value comes from an edit or a fill; only
        // then is it formatted here, otherwise the query's own field gives the text.
        bool set = false;
        const QVariant v = layered(b.fills, *b.rows, pos, col, std::numeric_limits<quint64>::max(),
            placeOfBlock(row / m_blockRows), &set);
        if (set)
            return displayOf(col, v);
    }
    return b.rows->Fields(col)->displayTextAt(b.rows->rowIdAt(pos));
}

bool PagedTable::isNull(int row, int col)
{
    // A cell outside the table counts as null too, since value returns an empty QVariant for it.
    return value(row, col).isNull();
}

void PagedTable::setValue(int row, int col, const QVariant& value)
{
    if (!editable())
        throw DataSetError(
            QStringLiteral("The table %1 has no primary key: it cannot be edited").arg(m_table));
    if (col < 0 || col >= fieldCount())
        throw DataSetError(QStringLiteral("No field %1").arg(col));
    // Key columns cannot be edited because the key finds both the edit in m_edits and the row in
    // the UPDATE.
    if (std::find(m_keyCols.begin(), m_keyCols.end(), col) != m_keyCols.end())
        throw DataSetError(
            QStringLiteral("Field '%1' is part of the key").arg(def(col).name), def(col).name);
    Block& b = block(row / m_blockRows);
    const int pos = row % m_blockRows;
    if (row < 0 || pos >= b.rows->RecordCount())
        throw DataSetError(QStringLiteral("Record not found"));
    // The value in the field's own kind when it reads as one (a typed number, a date).
    QVariant v = value;
    const QVariant original = b.rows->Fields(col)->valueAt(b.rows->rowIdAt(pos));
    if (!v.isNull() && !original.isNull() && v.metaType() != original.metaType()) {
        // A copy is converted because a failed convert clears the variant; the value as given is
        // then kept. Typed "12" over an integer becomes the number 12. Over a null there is no
        // type to go by, so the value stays as it is.
        QVariant converted = v;
        if (converted.convert(original.metaType()))
            v = converted;
    }
    const QString key = keyOf(*b.rows, pos);
    // Edits are filed under the row's key, not its number, so they survive eviction and still find
    // their row after a new sort or filter. A second edit of the row joins the first.
    Edit& e = m_edits[key];
    if (e.key.isEmpty())
        e.key = keyValues(*b.rows, pos);
    e.values[col] = v;
    // The rising stamp records in which order cells were set; a cell set again takes a new one.
    e.stamps[col] = ++m_stamp;
}

bool PagedTable::edited(int row, int col)
{
    // Tells only of cells set by setValue; a value that comes from a fill does not count.
    const Edit* e = editOf(row);
    return e && e->values.count(col) > 0;
}

void PagedTable::forEachEdit(
    const std::function<void(const QVariantList& key, const std::map<int, QVariant>& values)>&
        visit) const
{
    for (const Edit& e : m_edits)
        visit(e.key, e.values);
}

void PagedTable::cancelEdits()
{
    m_edits.clear();
    // Cached blocks carry rows computed for the fills and must go with them. Plain edits are laid
    // over on reading, so without fills the cache can stay.
    if (!m_fills.empty()) {
        m_fills.clear();
        reset();
    }
}

void PagedTable::applyEdits()
{
    m_rowsWritten = 0;
    if (m_edits.isEmpty() && m_fills.empty())
        return;
    // Inside a transaction the caller opened, nothing is committed or rolled back here: that
    // remains the caller's task.
    const bool own = !m_connection.InTransaction();
    if (own)
        m_connection.StartTransaction();
    try {
        if (!m_fills.empty())
            applyFills();
        else
            applyEditsOnly();
        if (own)
            m_connection.Commit();
    } catch (...) {
        if (own && m_connection.InTransaction())
            m_connection.Rollback();
        // The edits and fills are cleared only after success, so after an error they are still
        // pending and can be applied again or cancelled.
        throw;
    }
    if (m_fills.empty())
        m_rowsWritten = m_edits.size();
    m_edits.clear();
    m_fills.clear();
    // The server holds the new values now; the order may have changed with them.
    reset();
    // A written value can bring rows into the filter or take them out of it, so the count is taken
    // anew.
    m_count.reset();
}

void PagedTable::applyEditsOnly()
{
    for (const Edit& e : std::as_const(m_edits)) {
        QStringList sets;
        QVariantList params;
        // The placeholders are filled by position: the new values must come before the key values,
        // as SET comes before WHERE in the statement.
        for (const auto& [col, v] : e.values) {
            sets << quoted(def(col).name) + QStringLiteral(" = ?");
            params << v;
        }
        QStringList keys;
        for (size_t i = 0; i < m_keyCols.size(); ++i) {
            keys << quoted(def(m_keyCols[i]).name) + QStringLiteral(" = ?");
            params << e.key.at(qsizetype(i));
        }
        const QString sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ")
            + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
            + keys.join(QStringLiteral(" AND "));
        writeRow(sql, params, e.key);
    }
}

bool PagedTable::setSort(const QString& spec)
{
    // The keys are gathered apart and stored only at the end, so a refusal or an unknown field
    // leaves the present order untouched. A spec such as "NAME:D;CODE" sorts by NAME descending,
    // then CODE ascending. False means that the server cannot give this order the way the memory
    // sort does.
    std::vector<SortKey> keys;
    const DriverKind kind = m_connection.driver().kind;
    for (const QString& part : spec.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.section(u':', 0, 0).trimmed();
        const QString options = part.section(u':', 1).trimmed().toUpper();
        const int col = fieldIndex(name);
        if (col < 0)
            throw DataSetError(QStringLiteral("Field '%1' not found").arg(name), name);
        // The server's case folding is not the memory sort's.
        if (options.contains(u'N'))
            return false;
        const FieldType t = def(col).dataType;
        if (isTextual(t) && kind != DriverKind::SQLite && kind != DriverKind::PostgreSQL
            && kind != DriverKind::MySQL && kind != DriverKind::Firebird)
            return false;
        keys.push_back({ col, options.contains(u'D') });
    }
    // Without a key the server gives ties in any order, so blocks could overlap.
    if (!keys.empty() && m_keyCols.empty() && m_rowNumbers.isEmpty())
        return false;
    m_sortKeys = std::move(keys);
    m_sort = spec;
    reset();
    return true;
}

void PagedTable::setWhere(const QString& condition, const QVariantMap& params)
{
    m_where = condition;
    m_whereParams = params;
    reset();
    m_count.reset();
}

std::optional<int> PagedTable::find(int col, int from,
    const std::function<bool(const QString&)>& match,
    const std::function<bool(qint64, qint64)>& progress)
{
    if (!m_active || col < 0 || col >= fieldCount())
        return std::nullopt;
    const int total = count();
    // Goes through value, so pending edits and fills are searched too, and blocks are read and
    // evicted on the way.
    for (int row = std::max(0, from); row < total; ++row) {
        const QVariant v = value(row, col);
        if (match(v.isNull() ? QString() : v.toString()))
            return row;
        // Asked once per block, at its last row: with blocks of 100 after rows 99, 199 and so on.
        // A false answer ends the search as if nothing was found.
        if (progress && row % m_blockRows == m_blockRows - 1 && !progress(row + 1, total))
            return std::nullopt;
    }
    return std::nullopt;
}

PagedTable::Walk::Walk(PagedTable& table)
    : m_table(table)
{
}

PagedTable::Walk::~Walk() = default;

MemTable* PagedTable::Walk::next()
{
    // Each call gives the next block of rows, and null at the end. The table returned belongs to
    // the walk and is replaced by the next call, so it must not be kept.
    if (m_done || !m_table.m_active) {
        m_rows.reset();
        return nullptr;
    }
    Query* block = m_query.get();
    if (!block) {
        Connection* c = &m_table.m_connection;
        // Other drivers get a connection of their own, so the walk's open result stays apart from
        // the block reads of the table; SQLite shares the table's connection.
        if (c->driver().kind != DriverKind::SQLite) {
            m_connection = std::make_unique<Connection>();
            m_connection->setDriverName(c->DriverName());
            m_connection->setParams(c->Params());
            m_connection->Open();
            c = m_connection.get();
        }
        QVariantMap params;
        const QString sql = m_table.selectText(-1, QVariant(), params);
        m_query = std::make_unique<Query>(c);
        m_query->setSQL(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (QueryParam* p = m_query->Params().FindParam(it.key()))
                p->setValue(it.value());
        m_query->setFirstBlock(m_table.m_blockRows);
        m_query->Open();
        block = m_query.get();
    } else {
        if (!block->MoreRows()) {
            m_done = true;
            m_rows.reset();
            return nullptr;
        }
        block->FetchNextBlock(m_table.m_blockRows);
    }
    const int n = block->RecordCount();
    if (n == 0) {
        m_done = true;
        m_rows.reset();
        return nullptr;
    }
    m_rows = std::make_unique<MemTable>();
    // The edits are written into a copy, which leaves the query's rows as the server gave them;
    // keyOf below still reads the keys from there.
    m_rows->CopyDataSet(*block);
    if (!m_table.m_fills.empty()) {
        RowsPlace place;
        place.positional = m_table.m_sortKeys.empty();
        // The number of rows handed out before this block, which places its first row in the whole
        // table.
        place.first = m_walked;
        place.where = &m_table.m_where;
        place.whereParams = &m_table.m_whereParams;
        // Taken from the previous block's state before that is replaced below, so that the fills
        // continue where it ended.
        place.before = endsOf(m_fillRows);
        std::vector<FillRows> state;
        m_table.fillWalkBlock(*m_rows, *block, state, place);
        m_fillRows = std::move(state);
    } else if (!m_table.m_edits.isEmpty()) {
        for (int pos = 0; pos < n; ++pos) {
            const auto it = m_table.m_edits.constFind(m_table.keyOf(*block, pos));
            if (it == m_table.m_edits.constEnd())
                continue;
            // Record numbers count from 1, positions from 0.
            m_rows->setRecNo(pos + 1);
            m_rows->Edit();
            for (const auto& [col, v] : it.value().values)
                m_rows->Fields(col)->setValue(v);
            m_rows->Post();
        }
        m_rows->First();
    }
    m_walked += n;
    return m_rows.get();
}

// ---- For the grid's commands ----

DataSet* PagedTable::structure() const
{
    return m_structure.get();
}

bool PagedTable::useFilterFunctions()
{
    if (m_connection.driver().kind != DriverKind::SQLite)
        return false;
    // Null when the driver's handle is not of this type; the functions are then not installed and
    // the caller gets false.
    sqlite3* db = native::handleOf<sqlite3>(m_connection, "sqlite3*");
    if (!db)
        return false;
    SqliteFunctions::install(db);
    return true;
}

} // namespace plat
