#pragma once
// The memory table: a dataset whose records live only in memory, created from its field
// definitions. Beyond DataSet it offers copies from any dataset, a change log of inserted,
// modified and deleted records with their original values, and cursors that share one
// storage (CloneCursor).

#include "platform/db/DataSet.h"

#include <vector>

class QIODevice;

namespace plat {

enum CopyOption : unsigned {
    coStructure = 0x1, // take the source's structure (field names, types, sizes); rows go
    coRestart = 0x2, // copy from the source's first record (else from its current one)
    coAppend = 0x4, // copy the source's records, appended
    coByPosition = 0x100 // match fields by position (else by name, case-insensitive)
};
using CopyOptions = unsigned;

// One entry of the change log.
struct PendingChange {
    UpdateStatus kind = UpdateStatus::usUnmodified;
    RowId row = kNoRow; // the record's values now (for usDeleted: as it was deleted)
    RowId original = kNoRow; // its original values (usModified, usDeleted); kNoRow for
                             // usInserted
};

class MemTable : public DataSet {
public:
    MemTable();
    ~MemTable() override;

    // Creates the fields from FieldDefs() and opens the table empty. DataSetError when there
    // are no field definitions. A table that is open is closed first (its rows are lost).
    void CreateDataSet();
    // Removes every record (no change-log entries) and stays open.
    void EmptyDataSet();

    // Copies source into this table (options above). With coStructure the table is
    // re-created with the source's structure. Fields match by name or by position
    // (coByPosition: the first min(count) fields); values convert to the target field's
    // type, a null source value leaves the target field null. A value that does not convert
    // throws ConvertError naming the target field and the source record; the rows posted
    // before stay. The source keeps its current record. Controls of this table are disabled
    // during the copy.
    void CopyDataSet(DataSet& source, CopyOptions options = coStructure | coRestart | coAppend);

    // Another cursor on source's storage: its own position, index and filter; edits through
    // either are seen by both. reset: no index and no filter; otherwise keepSettings keeps
    // this table's own index and filter settings, and without it source's are copied. The
    // clone starts on its first record.
    void CloneCursor(MemTable& source, bool reset = false, bool keepSettings = false);

    // ---- Bulk loading (text readers) ----
    // Appends n records with every field null, straight into the storage, and returns their
    // ids in order; the caller fills their cells through store() and then calls
    // EndBulkAppend. No event fires and nothing is logged as a change. The table must be
    // open and in browse state (DataSetError otherwise).
    std::vector<RowId> BulkAppend(size_t n);
    // After BulkAppend: re-applies index and filter, moves to the first record and tells
    // views and other cursors.
    void EndBulkAppend();

    // ---- Change log ----
    // When on, every insert, modification and deletion is logged with the record's original
    // values until CommitUpdates (MergeChangeLog) or CancelUpdates. Turning it off commits
    // the log. Off by default. CachedUpdates and LogChanges are the same switch.
    bool CachedUpdates() const;
    void setCachedUpdates(bool on);
    bool LogChanges() const { return CachedUpdates(); }
    void setLogChanges(bool on) { setCachedUpdates(on); }
    bool UpdatesPending() const { return ChangeCount() > 0; }
    int ChangeCount() const;
    // The log in the order the records were first changed.
    std::vector<PendingChange> PendingChanges() const;
    // Values of a logged record: OldValue null for usInserted, NewValue null for usDeleted.
    QVariant OldValue(const PendingChange& change, const Field& field) const;
    QVariant NewValue(const PendingChange& change, const Field& field) const;
    // Accepts every change: the log becomes empty, the records stay as they are.
    void CommitUpdates();
    void MergeChangeLog() { CommitUpdates(); }
    // Undoes every change: inserted records go, modified ones get their original values,
    // deleted ones come back.
    void CancelUpdates();
    // Undoes the change of the current record; false when it has none.
    bool RevertRecord();
    // Undoes the changes of the records rows (work that was cancelled takes back what it
    // wrote) and orders the records once; a record without a change is passed over.
    void RevertRecords(const std::vector<RowId>& rows);

    // ---- Files and streams (MemTable_Files.cpp; formats in docs/formats.md) ----
    // sfAuto: by the file's content when loading (binary magic, "<" XML, "{" JSON), by the
    // file name's extension when saving (.xml, .json; anything else binary).
    enum class StorageFormat { sfAuto, sfBinary, sfXML, sfJSON };
    // Writes structure and rows (filter and index order applied) of this table. The file is
    // written to a temporary name and renamed, so a failed save leaves the old file; a
    // private file (one that holds secrets) gets mode 0600 before any byte reaches it.
    void SaveToFile(const QString& fileName, StorageFormat format = StorageFormat::sfAuto,
        bool privateFile = false);
    // Replaces structure and rows with the file's. A damaged or foreign file throws
    // FileError naming it, and the table is left as it was.
    void LoadFromFile(const QString& fileName, StorageFormat format = StorageFormat::sfAuto);
    void SaveToStream(QIODevice& stream, StorageFormat format = StorageFormat::sfBinary);
    void LoadFromStream(QIODevice& stream, StorageFormat format = StorageFormat::sfBinary);

protected:
    void InternalOpen() override;

private:
    void copyRows(DataSet& source, CopyOptions options);
    void revertEntry(const PendingChange& change, RowId next);

    std::shared_ptr<RecordStore> m_cloneStore; // the storage the next open attaches to
    bool m_cachedUpdates = false;
};

} // namespace plat
