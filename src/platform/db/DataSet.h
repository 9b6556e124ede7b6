#pragma once
// The dataset of the data-access library: fields, a cursor over records, editing with the
// library's states and rules, search, filters, index order, bookmarks and control
// notifications. Every dataset keeps its records in a shared RecordStore (compact typed
// columns); subclasses only say how it opens (MemTable from its field definitions, a query
// from its result). Several cursors may share one store (MemTable::CloneCursor).
//
// The library's rules kept here:
// - Edit, Append, Insert, Delete and navigation on a closed dataset throw DataSetError.
// - Navigation, Append, Insert, Locate and bookmark moves first leave edit or insert state
//   (CheckBrowseMode): a modified record is posted, an unmodified one cancelled.
// - Post and field writes outside edit or insert state throw DataSetError ("not in edit or
//   insert mode"). Cancel outside them does nothing.
// - Edit on an empty dataset starts an Insert, as the library does.
// - Delete on an empty dataset throws; Delete in insert state cancels the new record;
//   after a Delete the cursor is on the following record (Eof when it was the last).
// - Post checks Required fields ("Field 'X' must have a value") after BeforePost.
// - A Before* handler that throws (Abort for a silent cancel) stops the operation, the
//   dataset staying as it was.
//
// Events are plain std::function members: unassigned ones cost one test each.

#include "platform/db/Bookmark.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/RowId.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

class Field;
class RecordStore;
class DataSetObserver;
class FilterEvaluator;
class CompiledFilter;

enum DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };

enum LocateOption : unsigned { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
using LocateOptions = unsigned;

// The change-log status of a record.
enum class UpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

class DataSet {
public:
    using NotifyEvent = std::function<void(DataSet&)>;
    // Return false to hide the current record; fields read the record being decided.
    using FilterRecordEvent = std::function<bool(DataSet&)>;
    using FieldNotifyEvent = std::function<void(Field&)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // ---- Opening ----
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool active);
    // BeforeOpen, InternalOpen, fields created, cursor on the first record, AfterOpen.
    void Open();
    // Leaves edit/insert state by cancelling, BeforeClose, fields destroyed, AfterClose.
    void Close();
    DataSetState State() const { return m_state; }
    // True in edit or insert state once a field was written.
    bool Modified() const { return m_modified; }
    // Whether its integer fields hold any 64-bit value, whatever width their types name, as
    // every SQLite column of integer affinity does (set by the query that reads one, and kept
    // by a copy of its structure).
    bool WideIntegers() const { return m_wideIntegers; }
    void setWideIntegers(bool wide) { m_wideIntegers = wide; }

    // ---- Structure ----
    // The definitions the dataset opens with (MemTable) or reports once open.
    plat::FieldDefs& FieldDefs() { return m_fieldDefs; }
    const plat::FieldDefs& FieldDefs() const { return m_fieldDefs; }
    int FieldCount() const { return int(m_fieldPtrs.size()); }
    const std::vector<Field*>& Fields() const { return m_fieldPtrs; }
    // The field at 0-based index; DataSetError when out of range.
    Field* Fields(int index) const;
    // Case-insensitive; throws DataSetError "Field 'X' not found" naming the field.
    Field* FieldByName(const QString& name) const;
    // Case-insensitive; null when there is no such field.
    Field* FindField(const QString& name) const;
    // Moves the field to position index (0-based, clamped) among Fields(); the others keep
    // their order. Only the order the fields are listed and numbered in changes (what
    // Fields(), FieldNo and positional values follow), not the stored columns.
    void setFieldIndex(Field& field, int index);
    // 1-based; null when out of range.
    Field* FieldByNumber(int fieldNo) const;
    QStringList GetFieldNames() const;
    QVariant FieldValue(const QString& name) const;
    void setFieldValue(const QString& name, const QVariant& value);

    // ---- Navigation ----
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by distance records; returns the number of records actually moved (signed).
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    // 1-based number of the current record in cursor order; 0 when empty, -1 in insert
    // state (the new record has no number yet) and when inactive.
    int RecNo() const;
    // Moves to record number recNo (1-based); DataSetError when out of range.
    void setRecNo(int recNo);
    // Records the cursor shows (filter applied); DataSetError when closed.
    int RecordCount() const;
    // A dataset that holds one block of a longer sequence of records (an origin read a block
    // at a time) numbers its records after the base records that came before the block:
    // RecNo and setRecNo count from base + 1. 0 until set; Close sets it back to 0.
    void setRecNoBase(int base) { m_recNoBase = base; }
    int RecNoBase() const { return m_recNoBase; }
    // True when closed or without records.
    bool IsEmpty() const { return !Active() || RecordCount() == 0; }

    // ---- Editing ----
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Append (or Insert), then each value in field order (a null or missing value leaves the
    // field null), then Post.
    void AppendRecord(const QVariantList& values);
    void InsertRecord(const QVariantList& values);
    // Posts a modified record, cancels an unmodified one; nothing in browse state.
    void CheckBrowseMode();
    // Change-log status of the current record (usUnmodified when changes are not logged).
    UpdateStatus updateStatus() const;

    // ---- Search ----
    // Moves to the first record in cursor order whose keyFields ("A;B") equal keyValues (a
    // single value, or a QVariantList with one value per field). Text fields compare with
    // the options (loCaseInsensitive, loPartialKey: the field starts with the value); other
    // fields take the value converted to their type. A null value matches a null field.
    // Returns false and leaves the cursor where it was when nothing matches. Uses the
    // current index when its leading fields are the key fields.
    bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = 0);
    // The value of resultFields ("A;B" gives a QVariantList) of the first record matching
    // exactly as Locate without options; a null QVariant when none matches. The cursor does
    // not move.
    QVariant Lookup(
        const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // ---- Filter ----
    QString Filter() const { return m_filterText; }
    void setFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    // Turning the filter on or off, or changing it while on, moves to the first record.
    // With Filtered on, rows must pass the filter text (through the evaluator) and
    // OnFilterRecord. A bad filter text throws DataSetError and leaves the filter off.
    void setFiltered(bool filtered);
    const FilterRecordEvent& OnFilterRecord() const { return m_onFilterRecord; }
    void setOnFilterRecord(FilterRecordEvent handler);
    // Evaluator for this dataset's filter texts; null uses defaultFilterEvaluator().
    void setFilterEvaluator(std::shared_ptr<FilterEvaluator> evaluator);
    // Re-applies filter and index to all rows (after the data a filter handler reads has
    // changed elsewhere).
    void Refresh();

    // ---- Index ----
    // "A;B:D;C:N": fields in order, each optionally followed by ":" and options: A ascending
    // (the default), D descending, N case-insensitive (combinable, "B:DN"). The cursor is
    // ordered by them (stable: ties keep the natural order; nulls first when ascending, last
    // when descending) and stays on its record. Empty: the natural order. An unknown field
    // throws DataSetError.
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString& names);

    // ---- Bookmarks ----
    Bookmark GetBookmark() const;
    // Moves to the bookmarked record; DataSetError "Record not found" when it is gone or
    // hidden by the filter.
    void GotoBookmark(const Bookmark& bookmark);
    bool BookmarkValid(const Bookmark& bookmark) const;
    // -1, 0, 1 by cursor position; a null bookmark comes first.
    int CompareBookmarks(const Bookmark& a, const Bookmark& b) const;

    // ---- Controls ----
    // Nestable: observers hear nothing until the matching EnableControls, which sends one
    // notification for everything that happened (DataSetObserver).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // While controls are disabled: tells the observers now what they have not heard yet (as
    // EnableControls would) and keeps the controls disabled, so that a long fill shows its
    // first rows before it goes on. Nothing when controls are enabled.
    void ShowPending();
    // Nothing but its owner reads the dataset or its storage: no observer that reads it, no event
    // handler, no filter handler, no other dataset on the same storage.
    bool Unwatched() const;
    void addObserver(DataSetObserver* observer);
    void removeObserver(DataSetObserver* observer);

    // ---- Cursor-free access (views, virtual tables, streams) ----
    // The row at 0-based position pos of the cursor order (pos < RecordCount()).
    RowId rowIdAt(int pos) const;
    // The row the fields read now: the current record, the record being inserted, or the
    // edit copy of the record being edited; kNoRow when the dataset is empty.
    RowId activeRow() const;
    // 0-based position of the current record; -1 when empty or inserting.
    int currentPos() const;
    // The shared storage (null when inactive).
    RecordStore* store() const { return m_store.get(); }

    // ---- Events ----
    NotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    NotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    NotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    NotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    // After Append/Insert created the new record, before AfterInsert.
    NotifyEvent OnNewRecord;
    // After any field of the current record was written.
    FieldNotifyEvent OnFieldChange;

protected:
    // Makes the storage: createStorage(defs) or attachStorage(store). Called by Open.
    virtual void InternalOpen() = 0;
    // After the fields are gone; the storage is released right after.
    virtual void InternalClose() { }
    // At the start of Close, after BeforeClose, while fields and storage are still there
    // (a subclass sends what it holds). Throwing leaves the dataset open.
    virtual void closing() { }

    // A new empty storage with the columns of defs (FieldDefs() becomes defs).
    void createStorage(const plat::FieldDefs& defs);
    // Shares store with other cursors; FieldDefs() becomes its columns.
    void attachStorage(std::shared_ptr<RecordStore> store);
    std::shared_ptr<RecordStore> sharedStore() const { return m_store; }
    // After rows were written into the store directly (bulk loaders): re-applies index and
    // filter, moves to the first record and resets the views.
    void storageReloaded();
    // After rows were added, removed or restored in the store by a subclass (change-log
    // reverts): re-applies index and filter, stays on keepRow when it is still shown (else
    // at the same position), tells the other cursors and resets the views.
    void storageChanged(RowId keepRow);
    // Called by Open right after the fields were created from the storage's columns, before
    // the cursor moves to the first record (settings of fields a subclass knows about:
    // provider flags, read-only columns). Throwing makes the Open fail.
    virtual void fieldsCreated() { }
    // Called by Post after BeforePost and the required-field check, before the record is
    // committed to the store: newValues is the record being posted (the new record, or the
    // edit copy), oldValues the stored record being edited (kNoRow when inserting). An
    // override may write cells of newValues (values the database generated). Throwing
    // leaves the dataset in edit or insert state with the record unchanged.
    virtual void postingRow(RowId /*newValues*/, RowId /*oldValues*/) { }
    // Called by Delete after BeforeDelete, before anything changes; row is the stored record.
    // Throwing leaves the dataset as it was (the record stays, in the state it was in).
    virtual void deletingRow(RowId /*row*/) { }
    // Called by Edit before BeforeEdit, while the current record is still the stored one.
    // Throwing leaves the dataset in browse state.
    virtual void editStarting() { }
    // Called by Append/Insert after OnNewRecord, before AfterInsert; the new record is
    // current. Throwing drops the new record and leaves the dataset in browse state.
    virtual void rowInserting() { }
    // Called by Post once the record is stored and the dataset is back in browse state,
    // before AfterPost; row is the stored record, inserted whether it is a new one.
    virtual void rowPosted(RowId /*row*/, bool /*inserted*/) { }
    // After the cursor moved (navigation, Append/Insert): raises AfterScroll. An override
    // that still wants the event calls this one.
    virtual void scrolled() { fire(AfterScroll, *this); }
    // At the end of Refresh, after the view was rebuilt.
    virtual void refreshed() { }
    // Takes rows out of the records without writing anything anywhere (their owner has them
    // elsewhere): the current record and the others stay where they are. Browse state only.
    void dropRows(const std::vector<RowId>& rows);
    // Throws DataSetError unless active.
    void checkActive() const;
    // Settings copied by a clone that keeps them.
    void copyCursorSettings(const DataSet& other);

private:
    friend class Field;
    friend class RecordStore;

    struct IndexKey {
        int column;
        bool descending;
        bool caseInsensitive;
    };
    enum PendingNotice : unsigned { pnCursor = 0x1, pnReset = 0x2 };

    // Cursor and view.
    bool usesView() const { return m_viewActive; }
    const std::vector<RowId>& orderVector() const;
    int viewSize() const;
    void rebuildView();
    // Orders rows by keys on workers with progress and Cancel (LongTask); the dataset is not
    // touched. Throws Abort when cancelled, rows unchanged.
    void sortRowsLive(std::vector<RowId>& rows, const std::vector<IndexKey>& keys) const;
    static constexpr size_t kLiveSortRows = 50000;
    void setPosition(int pos);
    int positionOf(RowId row) const;
    int insertPositionInView(RowId row) const;
    bool rowPassesFilter(RowId row);
    bool callFilterHandler(RowId row);
    int compareRowsByIndex(RowId a, RowId b) const;
    void syncCursor() const;
    void markStoreChanged();
    void sharedStoreChanged();
    void parseIndex(const QString& names, std::vector<IndexKey>& keys) const;
    void compileFilter();

    // Editing.
    void beginInsert(bool append);
    void postInsert();
    void postEdit();
    void freePendingRow();
    void checkRequired();
    void fieldWritten(Field& field);
    void createFields();
    void destroyFields();
    void setState(DataSetState state);
    void doBeforeScroll();
    void doAfterScroll();
    static void fire(const NotifyEvent& ev, DataSet& ds)
    {
        if (ev)
            ev(ds);
    }

    // Search.
    bool findFirst(
        const QString& keyFields, const QVariant& keyValues, LocateOptions options, int& pos);

    // Notifications.
    void sendPending();
    void notifyReset();
    void notifyInserted(int pos);
    void notifyRemoved(int pos);
    void notifyChanged(int pos);
    void notifyCursor();
    void notifyState();

    std::shared_ptr<RecordStore> m_store;
    plat::FieldDefs m_fieldDefs;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Field*> m_fieldPtrs;
    QHash<QString, int> m_fieldIndex; // case-folded name -> index

    DataSetState m_state = dsInactive;
    bool m_modified = false;
    bool m_wideIntegers = false;
    bool m_bof = true;
    bool m_eof = true;
    mutable int m_pos = -1; // position in cursor order
    mutable RowId m_curRow = kNoRow; // row at m_pos
    mutable bool m_syncNeeded = false;
    RowId m_pendingRow = kNoRow; // the new record (insert) or the edit copy (edit)
    RowId m_filterRow = kNoRow; // the row OnFilterRecord decides
    bool m_appending = false;

    bool m_viewActive = false;
    mutable bool m_viewDirty = false;
    mutable std::vector<RowId> m_view;
    QString m_indexFieldNames;
    std::vector<IndexKey> m_index;
    QString m_filterText;
    bool m_filtered = false;
    FilterRecordEvent m_onFilterRecord;
    std::shared_ptr<FilterEvaluator> m_evaluator;
    std::unique_ptr<CompiledFilter> m_compiledFilter;

    int m_recNoBase = 0;
    int m_disableCount = 0;
    unsigned m_pending = 0;
    std::vector<DataSetObserver*> m_observers;
};

} // namespace plat
