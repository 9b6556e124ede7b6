// Opening, structure, editing states and notifications of DataSet. The cursor, index and
// filter live in DataSet_Cursor.cpp, the search in DataSet_Search.cpp.

#include "DataSet.h"

#include "DataSetObserver.h"
#include "Field.h"
#include "FilterEvaluator.h"
#include "RecordStore.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <algorithm>

namespace plat {

// Opens and closes a dataset over a shared row store, builds its fields and carries the record
// through browse, edit and insert. Edit and Insert work on a pending row held apart from the
// current one; Post checks it and hands it to the store, while Cancel frees it. Natural row order
// lives in the store, and an active view adds this cursor's own list, so posting and deleting keep
// both in step before placing the cursor. Observers hear of changes through the notify methods,
// which fold them into one pending reset or cursor move while controls are disabled.
DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // No events from a dying object: only the observers hear that it goes (so that nothing
    // keeps a pointer to it), then it detaches from the shared storage.
    for (DataSetObserver* o : std::vector<DataSetObserver*>(m_observers))
        o->dataSetDestroyed(*this);
    m_observers.clear();
    if (m_store) {
        // The store may be shared and outlive this object, so an unposted row has to be given back
        // here.
        if (m_pendingRow != kNoRow)
            m_store->freeRow(m_pendingRow);
        // The store keeps raw pointers to its cursors; leaving this one in the list would let it
        // dangle.
        auto& cs = m_store->cursors();
        cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    }
}

void DataSet::checkActive() const
{
    if (m_state == dsInactive)
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void DataSet::Open()
{
    if (Active())
        return;
    // Fired outside the try: a handler that throws here stops the opening before anything has been
    // set up.
    fire(BeforeOpen, *this);
    try {
        // InternalOpen must leave m_store set, through createStorage or attachStorage, because
        // Close drops the store and the next line refuses to go on without one.
        InternalOpen();
        if (!m_store)
            throw DataSetError(QStringLiteral("The dataset has no storage to open"));
        createFields();
        fieldsCreated();
        m_store->cursors().push_back(this);
        // The state turns to dsBrowse before the index and filter are prepared, so code reached
        // from there that calls checkActive does not throw.
        m_state = dsBrowse;
        m_modified = false;
        m_pendingRow = kNoRow;
        m_index.clear();
        parseIndex(m_indexFieldNames, m_index);
        compileFilter();
        rebuildView();
    } catch (...) {
        // Undoes a partial opening: fields go, the cursor leaves the shared list and the store is
        // released, so the dataset is closed again when the caller gets the exception.
        destroyFields();
        if (m_store) {
            auto& cs = m_store->cursors();
            cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
        }
        m_store.reset();
        m_compiledFilter.reset();
        m_state = dsInactive;
        throw;
    }
    // The cursor starts on the first row with m_bof set. An empty view gives position -1 with
    // m_bof and m_eof both true.
    setPosition(viewSize() > 0 ? 0 : -1);
    m_bof = true;
    m_eof = viewSize() == 0;
    notifyReset();
    fire(AfterOpen, *this);
}

void DataSet::Close()
{
    if (!Active())
        return;
    // BeforeClose and closing() run while fields, rows and any pending edit still exist; a handler
    // can still read or post them.
    fire(BeforeClose, *this);
    closing();
    // A pending row still left is discarded without the Cancel events. The store may live on with
    // other cursors, so the row must be freed before the pointer is dropped.
    if (m_pendingRow != kNoRow)
        m_store->freeRow(m_pendingRow);
    m_pendingRow = kNoRow;
    // Field pointers obtained earlier from Fields or FindField are invalid from here on; the next
    // Open creates new objects.
    destroyFields();
    auto& cs = m_store->cursors();
    cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    m_store.reset();
    m_view.clear();
    m_view.shrink_to_fit();
    m_viewActive = false;
    m_viewDirty = false;
    m_syncNeeded = false;
    m_compiledFilter.reset();
    m_index.clear();
    // The state is already inactive when InternalClose, the observers and AfterClose run, so they
    // see a closed dataset.
    m_state = dsInactive;
    m_modified = false;
    m_pos = -1;
    m_curRow = kNoRow;
    m_bof = m_eof = true;
    m_recNoBase = 0;
    InternalClose();
    notifyReset();
    fire(AfterClose, *this);
}

void DataSet::createStorage(const plat::FieldDefs& defs)
{
    m_store = std::make_shared<RecordStore>(defs);
    m_fieldDefs = defs;
}

// Joins a store that other cursors may hold too. It must not be null, since its definitions are
// read at once.
void DataSet::attachStorage(std::shared_ptr<RecordStore> store)
{
    m_store = std::move(store);
    m_fieldDefs = m_store->defs();
}

// m_fields owns the objects, m_fieldPtrs gives their order and m_fieldIndex maps the case-folded
// name to a place in that order. Column and index both start as i; setFieldIndex later changes the
// index alone.
void DataSet::createFields()
{
    destroyFields();
    const plat::FieldDefs& defs = m_store->defs();
    m_fields.reserve(size_t(defs.Count()));
    for (int i = 0; i < defs.Count(); ++i) {
        const FieldDef& d = defs[i];
        m_fields.emplace_back(
            new Field(this, i, i, d.name, d.dataType, d.size, d.precision, d.required, d.readOnly));
        m_fieldPtrs.push_back(m_fields.back().get());
        m_fieldIndex.insert(d.name.toCaseFolded(), i);
    }
}

void DataSet::destroyFields()
{
    m_fieldPtrs.clear();
    m_fields.clear();
    m_fieldIndex.clear();
}

// For when the rows in the store have been replaced: old positions mean nothing then, so the view
// is rebuilt and the cursor goes back to the first row.
void DataSet::storageReloaded()
{
    checkActive();
    rebuildView();
    setPosition(viewSize() > 0 ? 0 : -1);
    m_bof = true;
    m_eof = viewSize() == 0;
    markStoreChanged();
    notifyReset();
}

// ---- Structure ----

Field* DataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw DataSetError(QStringLiteral("Field index out of range: %1").arg(index));
    return m_fieldPtrs[size_t(index)];
}

// Changes the order in which fields are presented. Values do not move, because the store is
// addressed by column(). A field that is not in the list is ignored.
void DataSet::setFieldIndex(Field& field, int index)
{
    const auto it = std::find(m_fieldPtrs.begin(), m_fieldPtrs.end(), &field);
    if (it == m_fieldPtrs.end())
        return;
    m_fieldPtrs.erase(it);
    // Clamped after the erase, so the limit is the shortened size: with fields A B C D, moving A
    // to 9 gives 3 and the order B C D A.
    index = std::clamp(index, 0, int(m_fieldPtrs.size()));
    m_fieldPtrs.insert(m_fieldPtrs.begin() + index, &field);
    // FindField looks up positions in m_fieldPtrs, so both the fields' own index and the name map
    // are renumbered after a move.
    for (int i = 0; i < int(m_fieldPtrs.size()); ++i) {
        m_fieldPtrs[size_t(i)]->m_index = i;
        m_fieldIndex.insert(m_fieldPtrs[size_t(i)]->FieldName().toCaseFolded(), i);
    }
}

// Returns null for an unknown name, where FieldByName throws. Case is ignored.
Field* DataSet::FindField(const QString& name) const
{
    // Rules find their fields by name once per value: an ASCII name (nearly every one) is
    // folded into a buffer of the thread's, not into a new string each time.
    thread_local QString folded;
    const qsizetype n = name.size();
    const QChar* from = name.constData();
    bool ascii = true;
    for (qsizetype k = 0; k < n && ascii; ++k)
        ascii = from[k].unicode() < 0x80;
    // Beyond ASCII, folding needs the full Unicode rules, the same ones used to build the map's
    // keys.
    if (!ascii) {
        const int i = m_fieldIndex.value(name.toCaseFolded(), -1);
        return i < 0 ? nullptr : m_fieldPtrs[size_t(i)];
    }
    folded.resize(n);
    QChar* to = folded.data();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = from[k].unicode();
        // For ASCII, adding 32 to A-Z equals full case folding ('C' 67 becomes 'c' 99), so the key
        // matches the one stored by createFields.
        to[k] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    const int i = m_fieldIndex.value(folded, -1);
    return i < 0 ? nullptr : m_fieldPtrs[size_t(i)];
}

Field* DataSet::FieldByName(const QString& name) const
{
    Field* f = FindField(name);
    if (!f)
        throw DataSetError(
            plat::txt("DataSet_FieldNotFound", "Campo '%1' non trovato").arg(name), name);
    return f;
}

// Numbers count from 1 in the current field order, so 1 is Fields(0). Out of range gives null
// rather than an exception.
Field* DataSet::FieldByNumber(int fieldNo) const
{
    return fieldNo >= 1 && fieldNo <= FieldCount() ? m_fieldPtrs[size_t(fieldNo - 1)] : nullptr;
}

// While open the names follow the current field order; while closed they come from the definitions
// kept from the last storage.
QStringList DataSet::GetFieldNames() const
{
    QStringList names;
    if (Active()) {
        for (const Field* f : m_fieldPtrs)
            names << f->FieldName();
    } else {
        for (const FieldDef& d : m_fieldDefs)
            names << d.name;
    }
    return names;
}

QVariant DataSet::FieldValue(const QString& name) const
{
    return FieldByName(name)->AsVariant();
}

void DataSet::setFieldValue(const QString& name, const QVariant& value)
{
    FieldByName(name)->setAsVariant(value);
}

// ---- States ----

void DataSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notifyState();
}

// Settles a pending record before another operation: changed ones are posted, untouched ones
// cancelled. Post may throw, in which case the caller must not go on.
void DataSet::CheckBrowseMode()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void DataSet::Append()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeInsert, *this);
    beginInsert(true);
}

void DataSet::Insert()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeInsert, *this);
    beginInsert(false);
}

// Shared by Append and Insert, which have already settled any earlier pending record. The new row
// stays out of the order and the view until postInsert.
void DataSet::beginInsert(bool append)
{
    doBeforeScroll();
    syncCursor();
    m_pendingRow = m_store->allocRow();
    // With no visible row there is nothing to insert before, so Insert on an empty view acts as an
    // append.
    m_appending = append || viewSize() == 0;
    m_modified = false;
    setState(dsInsert);
    try {
        fire(OnNewRecord, *this);
        rowInserting();
    } catch (...) {
        // A failing OnNewRecord or rowInserting leaves no trace: the row is returned and the
        // dataset browses again.
        freePendingRow();
        setState(dsBrowse);
        throw;
    }
    // Values filled in by OnNewRecord do not count as changes, so leaving the record without
    // further input cancels it instead of posting it.
    m_modified = false;
    fire(AfterInsert, *this);
    doAfterScroll();
}

// Does nothing when already editing or inserting, and turns into Insert when there is no row to
// edit.
void DataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    syncCursor();
    if (viewSize() == 0) {
        Insert();
        return;
    }
    editStarting();
    fire(BeforeEdit, *this);
    // Edits go to a copy, so the current row keeps its values until Post and Cancel merely frees
    // the copy. It is allocated after BeforeEdit, so a handler that throws leaves no row behind.
    const RowId copy = m_store->allocRow();
    m_store->copyRow(m_curRow, copy);
    m_pendingRow = copy;
    m_modified = false;
    setState(dsEdit);
    fire(AfterEdit, *this);
}

void DataSet::freePendingRow()
{
    if (m_pendingRow != kNoRow)
        m_store->freeRow(m_pendingRow);
    m_pendingRow = kNoRow;
}

void DataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    fire(BeforeCancel, *this);
    const bool wasEdit = m_state == dsEdit;
    freePendingRow();
    m_modified = false;
    setState(dsBrowse);
    // A cancelled edit makes the row show its old values again. A cancelled insert never had a row
    // in the view, so just the cursor is announced.
    if (wasEdit)
        notifyChanged(m_pos);
    else
        notifyCursor();
    fire(AfterCancel, *this);
}

// Tests the pending row and throws at the first required field that is null, passing its name
// along. Read-only and auto-increment fields are exempt.
void DataSet::checkRequired()
{
    for (Field* f : m_fieldPtrs) {
        if (f->Required() && !f->ReadOnly() && f->DataType() != FieldType::ftAutoInc
            && m_store->isNull(f->column(), m_pendingRow))
            throw DataSetError(
                plat::txt("DataSet_FieldRequired", "Il campo '%1' deve avere un valore")
                    .arg(f->FieldName()),
                f->FieldName());
    }
}

void DataSet::Post()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    // Fired before the checks, so a handler can still fill in required values.
    fire(BeforePost, *this);
    if (m_state == dsInsert) {
        for (Field* f : m_fieldPtrs) {
            if (f->DataType() != FieldType::ftAutoInc)
                continue;
            // The number is written into the pending row, so if a later check throws and Post is
            // repeated, the field is no longer null and keeps its number.
            if (m_store->isNull(f->column(), m_pendingRow))
                m_store->setInt64(f->column(), m_pendingRow, m_store->nextAutoInc(f->column()));
            else
                m_store->noteAutoInc(f->column(), m_store->int64At(f->column(), m_pendingRow));
        }
    }
    checkRequired();
    // Up to here an exception leaves the pending row and the state as they were, so the user can
    // correct the record and post again. An insert has no previous row and passes kNoRow.
    postingRow(m_pendingRow, m_state == dsInsert ? kNoRow : m_curRow);
    const bool inserted = m_state == dsInsert;
    if (inserted)
        postInsert();
    else
        postEdit();
    m_modified = false;
    setState(dsBrowse);
    rowPosted(m_curRow, inserted);
    fire(AfterPost, *this);
}

// Places the pending row in the store's natural order first, then in the view if one is active.
// With order 4 7 9 and the cursor on 7, inserting 12 gives 4 12 7 9 at position 1; appending gives
// 4 7 9 12 at position 3.
void DataSet::postInsert()
{
    const RowId row = m_pendingRow;
    std::vector<RowId>& order = m_store->order();
    size_t naturalPos = order.size();
    if (!m_appending && m_curRow != kNoRow) {
        // Without a view, positions equal natural order, so m_pos can spare the search; it is
        // checked because the shared order may have shifted. If the search finds nothing, the
        // result is the end and the row is appended.
        if (!m_viewActive && m_pos >= 0 && size_t(m_pos) < order.size()
            && order[size_t(m_pos)] == m_curRow)
            naturalPos = size_t(m_pos);
        else {
            auto it = std::find(order.begin(), order.end(), m_curRow);
            naturalPos = size_t(it - order.begin());
        }
    }
    if (naturalPos >= order.size())
        order.push_back(row);
    else
        order.insert(order.begin() + std::ptrdiff_t(naturalPos), row);
    m_store->setRowState(row, RecordStore::rsLive);
    m_pendingRow = kNoRow;
    m_store->recordInserted(row);

    int pos;
    if (!m_viewActive) {
        pos = int(naturalPos);
    } else if (rowPassesFilter(row)) {
        if (!m_index.empty())
            pos = insertPositionInView(row);
        else
            pos = m_appending || m_pos < 0 ? int(m_view.size()) : m_pos;
        m_view.insert(m_view.begin() + pos, row);
    } else {
        // The filter rejects the new row: it is stored but not shown, and the cursor goes back to
        // the row it was on, or to the first if that one has left the view.
        pos = -1;
    }
    if (pos >= 0) {
        setPosition(pos);
        m_bof = m_eof = false;
        notifyInserted(pos);
    } else {
        const int keep = positionOf(m_curRow);
        setPosition(keep >= 0 ? keep : (viewSize() > 0 ? 0 : -1));
        notifyCursor();
    }
    markStoreChanged();
}

// Removes rows in bulk, without delete events or recordDeleted. The current row and rows that are
// not live are skipped, and observers get one reset at the end.
void DataSet::dropRows(const std::vector<RowId>& rows)
{
    if (rows.empty())
        return;
    CheckBrowseMode();
    // Read after CheckBrowseMode, since posting can move the cursor.
    const RowId cur = m_curRow;
    // One mark per row id lets the order and the view be cleaned in a single pass each, instead of
    // a search per row.
    std::vector<char> gone(size_t(m_store->capacity()), 0);
    bool any = false;
    for (RowId r : rows)
        if (r != cur && m_store->isLive(r)) {
            gone[r] = 1;
            any = true;
        }
    if (!any)
        return;
    const auto leaves = [&](RowId r) { return r < gone.size() && gone[r]; };
    std::vector<RowId>& order = m_store->order();
    order.erase(std::remove_if(order.begin(), order.end(), leaves), order.end());
    if (m_viewActive)
        m_view.erase(std::remove_if(m_view.begin(), m_view.end(), leaves), m_view.end());
    for (RowId r : rows)
        if (leaves(r)) {
            m_store->freeRow(r);
            // Clearing the mark keeps a row listed twice from being freed twice.
            gone[r] = 0;
        }
    const int pos = positionOf(cur);
    const int n = viewSize();
    setPosition(pos >= 0 ? pos : (n > 0 ? 0 : -1));
    if (n == 0)
        m_bof = m_eof = true;
    markStoreChanged();
    notifyReset();
}

void DataSet::postEdit()
{
    const RowId row = m_curRow;
    // Another cursor on the same store may have deleted the row during the edit. The copy is then
    // freed and the error raised, as there is nothing left to write to.
    if (!m_store->isLive(row)) {
        freePendingRow();
        throw DataSetError(
            plat::txt("DataSet_RecordDeleted", "Il record è stato cancellato da un altro cursore"));
    }
    m_store->recordModified(row, m_pendingRow);
    m_pendingRow = kNoRow;
    if (!m_viewActive) {
        notifyChanged(m_pos);
    } else {
        int oldPos = (m_pos >= 0 && size_t(m_pos) < m_view.size() && m_view[size_t(m_pos)] == row)
            ? m_pos
            : int(std::find(m_view.begin(), m_view.end(), row) - m_view.begin());
        // The row is taken out before its new place is computed, so the insert position counts the
        // other rows alone. View 3 5 8 with 5 now sorting last becomes 3 8, then 3 8 5: removed at
        // 1, inserted at 2.
        if (oldPos < int(m_view.size()))
            m_view.erase(m_view.begin() + oldPos);
        if (rowPassesFilter(row)) {
            const int newPos = m_index.empty() ? oldPos : insertPositionInView(row);
            m_view.insert(m_view.begin() + newPos, row);
            setPosition(newPos);
            if (newPos == oldPos) {
                notifyChanged(newPos);
            } else {
                notifyRemoved(oldPos);
                notifyInserted(newPos);
            }
        } else {
            notifyRemoved(oldPos);
            const int n = viewSize();
            // The edited row no longer passes the filter. The cursor stays at the same position,
            // now the following row, or falls back to the last one with m_eof set: position 2 of 3
            // becomes 1.
            setPosition(n == 0 ? -1 : std::min(oldPos, n - 1));
            m_eof = n == 0 || oldPos >= n;
            m_bof = n == 0;
        }
    }
    markStoreChanged();
}

// On a record being inserted this is just a Cancel. Otherwise the cursor ends on the row that
// followed, or on the new last one with m_eof set.
void DataSet::Delete()
{
    checkActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    syncCursor();
    if (viewSize() == 0)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    fire(BeforeDelete, *this);
    deletingRow(m_curRow);
    doBeforeScroll();
    // An edit in progress is thrown away only after BeforeDelete and deletingRow have let the
    // deletion pass; if they throw, the edit survives.
    if (m_state == dsEdit) {
        freePendingRow();
        m_modified = false;
        setState(dsBrowse);
    }
    const RowId row = m_curRow;
    const int pos = m_pos;
    std::vector<RowId>& order = m_store->order();
    size_t naturalPos;
    if (!m_viewActive && order[size_t(pos)] == row)
        naturalPos = size_t(pos);
    else
        naturalPos = size_t(std::find(order.begin(), order.end(), row) - order.begin());
    RowId next = kNoRow;
    if (naturalPos < order.size()) {
        // The natural successor must be read before the erase. In 4 7 9, deleting 7 hands 9 to
        // recordDeleted; deleting 9 hands over kNoRow.
        if (naturalPos + 1 < order.size())
            next = order[naturalPos + 1];
        order.erase(order.begin() + std::ptrdiff_t(naturalPos));
    }
    if (m_viewActive)
        m_view.erase(m_view.begin() + pos);
    m_store->recordDeleted(row, next);
    const int n = viewSize();
    if (n == 0) {
        setPosition(-1);
        m_bof = m_eof = true;
    } else if (pos >= n) {
        setPosition(n - 1);
        m_eof = true;
        m_bof = false;
    } else {
        setPosition(pos);
        m_eof = m_bof = false;
    }
    notifyRemoved(pos);
    markStoreChanged();
    fire(AfterDelete, *this);
    doAfterScroll();
}

// Values are matched to fields by position and surplus ones ignored. Nulls are skipped, so what
// OnNewRecord filled in stays.
void DataSet::AppendRecord(const QVariantList& values)
{
    Append();
    for (int i = 0; i < values.size() && i < FieldCount(); ++i)
        if (!values[i].isNull())
            m_fieldPtrs[size_t(i)]->setAsVariant(values[i]);
    Post();
}

void DataSet::InsertRecord(const QVariantList& values)
{
    Insert();
    for (int i = 0; i < values.size() && i < FieldCount(); ++i)
        if (!values[i].isNull())
            m_fieldPtrs[size_t(i)]->setAsVariant(values[i]);
    Post();
}

// An unposted insert already counts as inserted, whereas an edit in progress still reports what
// the store's log says of the current row.
UpdateStatus DataSet::updateStatus() const
{
    if (!Active())
        return UpdateStatus::usUnmodified;
    if (m_state == dsInsert)
        return UpdateStatus::usInserted;
    syncCursor();
    if (m_curRow == kNoRow)
        return UpdateStatus::usUnmodified;
    const int idx = m_store->logIndexOf(m_curRow);
    return idx < 0 ? UpdateStatus::usUnmodified : m_store->log()[size_t(idx)].kind;
}

// m_modified is set before the handlers run, so one that ends up in CheckBrowseMode posts the
// value instead of cancelling it. The field's own handler precedes the dataset's.
void DataSet::fieldWritten(Field& field)
{
    m_modified = true;
    if (field.OnChange)
        field.OnChange(field);
    if (OnFieldChange)
        OnFieldChange(field);
    // A row being inserted has no place in the view yet, so observers are told of the change
    // during an edit alone.
    if (m_state == dsEdit)
        notifyChanged(m_pos);
}

void DataSet::doBeforeScroll()
{
    fire(BeforeScroll, *this);
}

void DataSet::doAfterScroll()
{
    scrolled();
}

// ---- Controls and notifications ----

void DataSet::DisableControls()
{
    ++m_disableCount;
}

// Calls nest: after two DisableControls the first call here lowers the count to 1 and sends
// nothing, the second reaches 0 and sends what piled up. A surplus call is ignored.
void DataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    sendPending();
}

// Brings the views up to date in the middle of long work; controls stay disabled and the count is
// unchanged.
void DataSet::ShowPending()
{
    if (m_disableCount > 0)
        sendPending();
}

void DataSet::sendPending()
{
    const unsigned pending = m_pending;
    // Cleared before the observers are called, so whatever they trigger is recorded anew and not
    // wiped afterwards.
    m_pending = 0;
    // A reset makes a cursor message redundant, so at most one of the two goes out. The cursor
    // position is read now, not when the move happened.
    if (pending & pnReset) {
        for (DataSetObserver* o : std::vector<DataSetObserver*>(m_observers))
            o->dataSetReset(*this);
    } else if (pending & pnCursor) {
        const int pos = currentPos();
        for (DataSetObserver* o : std::vector<DataSetObserver*>(m_observers))
            o->cursorMoved(*this, pos);
    }
}

// True when nobody could notice intermediate steps: no handlers, no observer that reads data, and
// no one else holding the store. A newly added event must join this list, or its handler would go
// unnoticed here.
bool DataSet::Unwatched() const
{
    const NotifyEvent* events[]
        = { &BeforeOpen, &AfterOpen, &BeforeClose, &AfterClose, &BeforeInsert, &AfterInsert,
              &BeforeEdit, &AfterEdit, &BeforePost, &AfterPost, &BeforeCancel, &AfterCancel,
              &BeforeDelete, &AfterDelete, &BeforeScroll, &AfterScroll, &OnNewRecord };
    for (const NotifyEvent* e : events)
        if (*e)
            return false;
    for (const DataSetObserver* o : m_observers)
        if (o->readsData())
            return false;
    return !OnFieldChange && !m_onFilterRecord && (!m_store || m_store.use_count() == 1);
}

// Null is ignored and a second registration has no effect, so an observer is called once per
// notification.
void DataSet::addObserver(DataSetObserver* observer)
{
    if (observer
        && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void DataSet::removeObserver(DataSetObserver* observer)
{
    m_observers.erase(
        std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// Returns from the enclosing method, so nothing placed after it would run while controls are
// disabled. Without observers nothing is recorded either. The loop runs over a copy because an
// observer may add or remove observers during the call.
#define PLAT_NOTIFY(flag, call)                                                                    \
    if (m_observers.empty())                                                                       \
        return;                                                                                    \
    if (m_disableCount > 0) {                                                                      \
        m_pending |= flag;                                                                         \
        return;                                                                                    \
    }                                                                                              \
    for (DataSetObserver * o : std::vector<DataSetObserver*>(m_observers))                         \
        o->call;

void DataSet::notifyReset()
{
    PLAT_NOTIFY(pnReset, dataSetReset(*this))
}
void DataSet::notifyInserted(int pos)
{
    PLAT_NOTIFY(pnReset, rowInserted(*this, pos))
}
// The position is the one the row had before it went; the view no longer contains it when
// observers are called.
void DataSet::notifyRemoved(int pos)
{
    PLAT_NOTIFY(pnReset, rowRemoved(*this, pos))
}
void DataSet::notifyChanged(int pos)
{
    if (pos < 0)
        return;
    PLAT_NOTIFY(pnReset, rowChanged(*this, pos))
}
void DataSet::notifyCursor()
{
    PLAT_NOTIFY(pnCursor, cursorMoved(*this, currentPos()))
}
// While controls are disabled a state change is kept as a cursor move, so observers then get
// cursorMoved instead of stateChanged.
void DataSet::notifyState()
{
    PLAT_NOTIFY(pnCursor, stateChanged(*this))
}

#undef PLAT_NOTIFY

} // namespace plat
