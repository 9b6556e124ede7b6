/*
 * Rows live in a RecordStore that several cursors may share, and a table either builds its own
 * store on opening or attaches to another table's. The store holds the cells, the visible order
 * and the change log, so emptying, committing or reverting through one cursor affects them all. A
 * logged change keeps the old values in a second row, which a commit frees and a revert swaps
 * back. Methods that alter rows or order end by telling the cursors, except BulkAppend, which
 * leaves that to EndBulkAppend.
 */
#include "MemTable.h"

#include "Field.h"
#include "RecordStore.h"

#include "platform/rtl/Error.h"

namespace plat {

MemTable::MemTable() = default;

MemTable::~MemTable() = default;

void MemTable::InternalOpen()
{
    if (m_cloneStore) {
        // Moving the pointer out makes the attachment good for one open; a later open builds fresh
        // storage from the field definitions.
        std::shared_ptr<RecordStore> store = std::move(m_cloneStore);
        m_cloneStore.reset();
        attachStorage(std::move(store));
        return;
    }
    if (FieldDefs().isEmpty())
        throw DataSetError(QStringLiteral("The table has no field definitions"));
    createStorage(FieldDefs());
    // An attached store returned above, so it keeps the logging state it already has, whatever
    // m_cachedUpdates says here.
    sharedStore()->setLogging(m_cachedUpdates);
}

void MemTable::CreateDataSet()
{
    // Closing comes before the check, so an open table loses its rows even when the missing
    // definitions throw.
    Close();
    if (FieldDefs().isEmpty())
        throw DataSetError(QStringLiteral("The table has no field definitions"));
    Open();
}

void MemTable::EmptyDataSet()
{
    checkActive();
    Cancel();
    RecordStore& s = *store();
    bool othersPending = false;
    // Another cursor in the middle of an insert or edit still writes to its pending row, which a
    // plain clear() would take from under it.
    for (DataSet* c : s.cursors())
        othersPending = othersPending || (c != this && c->State() >= dsEdit);
    if (!othersPending) {
        s.clear();
    } else {
        // Keep the records other cursors are inserting or editing.
        for (RowId r = 0; r < s.capacity(); ++r)
            if (s.rowState(r) != RecordStore::rsPending)
                s.freeRow(r);
        // The order and the log go whole, since their entries name rows just freed.
        s.order().clear();
        s.clearLog();
    }
    storageChanged(kNoRow);
}

void MemTable::CloneCursor(MemTable& source, bool reset, bool keepSettings)
{
    if (!source.Active())
        throw DataSetError(QStringLiteral("Cannot clone a closed dataset"));
    if (&source == this)
        return;
    std::shared_ptr<RecordStore> store = source.sharedStore();
    Close();
    // A true reset wins over keepSettings.
    if (reset) {
        setIndexFieldNames(QString());
        setFiltered(false);
        setFilter(QString());
    } else if (!keepSettings) {
        copyCursorSettings(source);
    }
    // Open() reaches InternalOpen, which attaches to this store instead of creating one.
    m_cloneStore = std::move(store);
    Open();
}

// ---- Bulk loading ----

std::vector<RowId> MemTable::BulkAppend(size_t n)
{
    checkActive();
    if (State() != dsBrowse)
        throw DataSetError(QStringLiteral("A bulk append needs the table in browse state"));
    RecordStore& s = *store();
    std::vector<RowId> rows;
    rows.reserve(n);
    s.order().reserve(s.order().size() + n);
    if (!s.hasFreeRows()) {
        // New ids at the end, every column grown once.
        const RowId first = s.appendRows(n);
        for (size_t i = 0; i < n; ++i) {
            s.order().push_back(first + RowId(i));
            rows.push_back(first + RowId(i));
        }
        return rows;
    }
    // Freed ids are reused here, so the returned ids need not be consecutive; callers must go by
    // the list, not count up from its first entry.
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const RowId row = s.allocRow();
        s.setRowState(row, RecordStore::rsLive);
        s.order().push_back(row);
        rows.push_back(row);
    }
    return rows;
}

void MemTable::EndBulkAppend()
{
    storageReloaded();
}

// ---- Change log ----

bool MemTable::CachedUpdates() const
{
    // While open, the shared store's flag decides, so a switch made through another cursor shows
    // here too; the member serves the closed state and the next open.
    return Active() ? store()->logging() : m_cachedUpdates;
}

void MemTable::setCachedUpdates(bool on)
{
    m_cachedUpdates = on;
    if (!Active())
        return;
    // The log is committed while it still exists, which frees the rows holding old values.
    if (!on)
        CommitUpdates();
    store()->setLogging(on);
}

int MemTable::ChangeCount() const
{
    return Active() ? store()->liveLogCount() : 0;
}

std::vector<PendingChange> MemTable::PendingChanges() const
{
    std::vector<PendingChange> out;
    if (!Active())
        return out;
    for (const RecordStore::LogEntry& e : store()->log())
        if (e.kind != UpdateStatus::usUnmodified)
            out.push_back({ e.kind, e.row, e.original });
    return out;
}

QVariant MemTable::OldValue(const PendingChange& change, const Field& field) const
{
    if (change.kind == UpdateStatus::usInserted || change.original == kNoRow)
        return QVariant();
    return field.valueAt(change.original);
}

QVariant MemTable::NewValue(const PendingChange& change, const Field& field) const
{
    if (change.kind == UpdateStatus::usDeleted)
        return QVariant();
    return field.valueAt(change.row);
}

void MemTable::CommitUpdates()
{
    if (!Active())
        return;
    RecordStore& s = *store();
    // Walking a copy keeps the loop independent of whatever freeing rows does to the log.
    for (const RecordStore::LogEntry& e : std::vector<RecordStore::LogEntry>(s.log())) {
        if (e.kind == UpdateStatus::usModified) {
            s.freeRow(e.original);
        } else if (e.kind == UpdateStatus::usDeleted) {
            // A record deleted without a separate copy of its old values has original equal to
            // row, and must be freed once, not twice.
            if (e.original != e.row)
                s.freeRow(e.original);
            s.freeRow(e.row);
        }
    }
    s.clearLog();
}

// Undoes one change in storage; callers take the entry out of the log first and announce the
// change afterwards.
void MemTable::revertEntry(const PendingChange& e, RowId next)
{
    RecordStore& s = *store();
    std::vector<RowId>& order = s.order();
    switch (e.kind) {
    case UpdateStatus::usInserted: {
        auto it = std::find(order.begin(), order.end(), e.row);
        if (it != order.end())
            order.erase(it);
        s.freeRow(e.row);
        break;
    }
    case UpdateStatus::usModified:
        // Swapping contents rather than ids keeps the record under its own id and place in the
        // order; the changed values end up in e.original and are freed.
        s.swapRows(e.row, e.original);
        s.freeRow(e.original);
        break;
    case UpdateStatus::usDeleted: {
        if (e.original != e.row) {
            s.swapRows(e.row, e.original);
            s.freeRow(e.original);
        }
        s.setRowState(e.row, RecordStore::rsLive);
        // The record returns in front of next, or at the end when next is no longer live: with
        // order 4, 9 and next 9, row 7 gives 4, 7, 9.
        auto it = s.isLive(next) ? std::find(order.begin(), order.end(), next) : order.end();
        order.insert(it, e.row);
        break;
    }
    case UpdateStatus::usUnmodified:
        break;
    }
}

void MemTable::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    RecordStore& s = *store();
    const RowId keep = activeRow();
    const std::vector<RecordStore::LogEntry> log = s.log();
    s.clearLog();
    // Newest first, so that a neighbour deleted later is back before it is needed. From 1, 2, 3, 4
    // with 2 deleted (next 3) and then 3 (next 4), undoing 3 first lets 2 find its place; oldest
    // first would put 2 at the end.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        revertEntry({ it->kind, it->row, it->original }, it->next);
    storageChanged(keep);
}

bool MemTable::RevertRecord()
{
    checkActive();
    Cancel();
    RecordStore& s = *store();
    const RowId row = activeRow();
    const int idx = row == kNoRow ? -1 : s.logIndexOf(row);
    if (idx < 0)
        return false;
    // Copied, because removing the entry from the log would leave a reference dangling.
    const RecordStore::LogEntry e = s.log()[size_t(idx)];
    s.removeLogEntry(idx);
    revertEntry({ e.kind, e.row, e.original }, e.next);
    storageChanged(row);
    return true;
}

void MemTable::RevertRecords(const std::vector<RowId>& rows)
{
    checkActive();
    Cancel();
    RecordStore& s = *store();
    const RowId current = activeRow();
    for (RowId row : rows) {
        // Looked up anew for each row, since removing an entry can shift the indexes of the
        // others.
        const int idx = s.logIndexOf(row);
        if (idx < 0)
            continue;
        const RecordStore::LogEntry e = s.log()[size_t(idx)];
        s.removeLogEntry(idx);
        revertEntry({ e.kind, e.row, e.original }, e.next);
    }
    storageChanged(current);
}

} // namespace plat
