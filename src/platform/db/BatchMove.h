#pragma once
// The batch move: rows flow from one reader (a delimited text file, a dataset, a query) to one
// writer (a delimited text file, a dataset, a table on a connection) in a single pass, with
// field mappings, a mode (append, update, append-update, delete by the destination's key),
// a commit every CommitCount rows, per-row error handling, progress and abort.
//
// Blocks and errors. The writer works in blocks of CommitCount rows (a transaction on a
// database; CommitCount 0 or less puts the whole move into one block). A row the destination
// refuses goes to OnError with its 1-based row number and the driver's message: returning
// true skips the row and the move goes on, false (or no handler) aborts it. An aborted or
// failed move rolls the open block back and throws the error: the rows of earlier blocks stay
// committed, the counts tell only what was committed, and nothing of the failed block is
// reported as written. When the destination connection is already in a transaction when the
// move starts, the move writes inside it and neither commits nor rolls it back.
//
// AbortJob (from a progress handler or another thread) stops the move after the row in hand:
// the open block is committed and Execute returns normally with Aborted() true.
//
// Events of a row. Mapping items (MappingItems) may take a constant source expression in
// place of a source field. With OnWriteRecord set, each row read is first offered to it; an
// action of paSkip passes the row over (read, not written, outside any block count). The
// writer then prepares the row (a dataset writer opens the destination record here, finding
// it by key in the key modes, through OnFindDestRecord when set). With OnWriteValue set,
// the value of every item, in the order of the items, goes through it before the writer gets
// the row, so a handler may compute each destination value, and read the destination record
// that holds the values of the earlier items when the writer keeps one.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

// One value of a row in flight: null, UTF-8 text (from text readers; the bytes stay valid until
// the reader reads the next row) or a typed value (from dataset and query readers).
struct BatchCell {
    enum Kind : unsigned char { Null, Text, Value };
    Kind kind = Null;
    const char* text = nullptr;
    qsizetype size = 0;
    QVariant value;

    bool isNull() const { return kind == Null || (kind == Value && value.isNull()); }
    QString toString() const;
    // Text cells as QString, null cells as a null QVariant.
    QVariant toVariant() const;
};
using BatchRow = std::vector<BatchCell>;

enum class BatchMoveMode {
    dmAlwaysInsert, // insert every row, no key lookup
    dmAppend, // insert every row (the same as dmAlwaysInsert here)
    dmUpdate, // update the rows whose key exists, skip the others
    dmAppendUpdate, // update the rows whose key exists, insert the others
    dmDelete // delete the rows whose key exists, skip the others
};

struct BatchMoveCounts {
    qint64 read = 0;
    qint64 inserted = 0;
    qint64 updated = 0;
    qint64 deleted = 0;
    qint64 errors = 0;
    qint64 written() const { return inserted + updated + deleted; }
};

// A source field written into a destination field.
struct BatchMoveMapping {
    QString sourceFieldName;
    QString destinationFieldName;
};

// A mapping item of the items list: a source field, or a constant source expression (a
// quoted text 'it''s', or a number, or any other text taken as it stands), written into a
// destination field. Callers derive their own items to carry what their value events need.
class BatchMoveMappingItem {
public:
    BatchMoveMappingItem() = default;
    virtual ~BatchMoveMappingItem();
    BatchMoveMappingItem(const BatchMoveMappingItem&) = delete;
    BatchMoveMappingItem& operator=(const BatchMoveMappingItem&) = delete;

    QString SourceFieldName;
    // Non-empty: the item reads no source field; the constant is its source value.
    QString SourceExpression;
    QString DestinationFieldName;
    // False: the value event passes this item over and the writer gets its source value as
    // it was read.
    bool ValueEvent = true;
    // The constant of SourceExpression.
    QVariant constantValue() const;
};

// What the move does with a row: paDefault lets the mode decide, paSkip passes it over.
enum class BatchMoveAction { paDefault, paSkip };

class BatchMoveJob;

class BatchMoveReader {
public:
    virtual ~BatchMoveReader();
    // Opens the source; fieldNames() is known afterwards.
    virtual void open() = 0;
    virtual QStringList fieldNames() const = 0;
    // The fields the move reads, by place, told once before the first row: a reader may leave
    // the cells of the others null.
    virtual void useFields(const std::vector<bool>& used) { (void)used; }
    // The next row, one cell per field; false at the end.
    virtual bool readRow(BatchRow& row) = 0;
    virtual void close() { }
};

class BatchMoveWriter {
public:
    virtual ~BatchMoveWriter();
    // The destination's fields before the move starts; empty when the writer takes the source's
    // names (the text writer).
    virtual QStringList fieldNames() = 0;
    // The destination's key fields when the caller gave none (the table's primary key).
    virtual QStringList defaultKeyFields() { return {}; }
    // Starts writing the job's destination fields.
    virtual void open(BatchMoveJob& job) = 0;
    virtual void beginBlock() { }
    // Before the values of a row are computed (sourceCells: the row's source values in the
    // order of the job's fields): a writer that keeps a destination record opens it here.
    // False: the writer has done with the row (skipped, or deleted in dmDelete); writeRow
    // is not called for it.
    virtual bool prepareRow(const BatchCell* const* sourceCells, qint64 rowNo)
    {
        (void)sourceCells;
        (void)rowNo;
        return true;
    }
    // One row: cells[i] is the value of job.fieldNames()[i]. A refused row goes to
    // job.rowFailed (which throws when the move aborts).
    virtual void writeRow(const BatchCell* const* cells, qint64 rowNo) = 0;
    // Makes the block's rows final (a bulk writer sends them here and reports refused rows).
    virtual void commitBlock() { }
    // A writer whose rows reach the database after it has taken them (on a thread of its own)
    // writes every row it has passed on so far and reports a refused one (as rowFailed does):
    // the move asks before its last commit is final and after a failure of its own, so that
    // a refusal that came first is the one reported.
    virtual void settle() { }
    // Such a writer may also commit there, in order with its rows, so that the move does not
    // wait for the disk: true when it took the commit (the rows written so far become final
    // and a new transaction opens after them, while the caller's transaction, as the
    // connection sees it, goes on); false: the caller commits itself.
    virtual bool commitBehind() { return false; }
    // Undoes the open block after an error; must not throw.
    virtual void rollbackBlock() noexcept { }
    // Once, after the last block was committed (also after an abort), while the move can
    // still fail: a writer that holds committed blocks back makes them final here.
    virtual void finishMove() { }
    virtual void close() { }
    // A writer that commits the blocks it has taken later, elsewhere (several sessions): the
    // rows committed so far, and after a failure the first row of the block the database
    // refused (0: none). -1 from a writer that commits each block as it ends.
    virtual qint64 committedRows() const { return -1; }
    virtual qint64 failedBlockFirstRow() const { return 0; }
};

// What a writer needs to know of the running move.
class BatchMoveJob {
public:
    QStringList fieldNames; // destination fields, in the order of the cells of writeRow
    QStringList keyFields; // destination key fields (for update and delete modes)
    std::vector<int> keyIndexes; // their positions in fieldNames
    BatchMoveMode mode = BatchMoveMode::dmAppend;
    int commitCount = 200;
    // The number (1-based, of the rows read) of the row that opens the block, set before
    // beginBlock.
    qint64 blockFirstRow = 0;

    // Counts of the open block; they reach the move's counts when the block commits.
    qint64 blockInserted = 0, blockUpdated = 0, blockDeleted = 0;

    // Reports a refused row: returns when the row is skipped, throws DatabaseError (with the
    // message) when the move aborts.
    void rowFailed(qint64 rowNo, const QString& message);
    // A writer that finds a block refused after the move has gone past it (the move has
    // opened later blocks) tells, before reporting the refusal, the block's first row and the
    // rows it inserted before that block: those are what the failed move has written.
    void blockRefusedLate(qint64 firstRow, qint64 insertedBefore);
    // The first row of the block told by blockRefusedLate; 0 when none was.
    qint64 lateRefusedBlock() const { return m_late ? m_late->firstRow : 0; }
    // The move's OnFindDestRecord: set when the caller finds the destination records itself.
    // It positions the writer's destination and tells whether the record exists.
    std::function<bool()> findDestRecord;
    // True when an error handler may skip rows (bulk writers then keep a block's rows to
    // resend them one by one).
    bool hasErrorHandler() const { return bool(m_onError); }
    // A writer that writes through a job of its own (a bulk target) reports the rows that job
    // refuses as the refused rows of outer's move.
    void reportFailedRowsTo(const BatchMoveJob& outer)
    {
        m_failedRow = outer.m_failedRow;
        m_late = outer.m_late;
    }
    // The same into row (a job of a writer's own thread, whose refused row its owner reports).
    void reportFailedRowsTo(qint64* row) { m_failedRow = row; }

private:
    friend class BatchMove;
    struct LateRefusal {
        qint64 firstRow = 0;
        qint64 insertedBefore = 0;
    };
    std::function<bool(qint64, const QString&)> m_onError;
    qint64* m_errors = nullptr;
    qint64* m_failedRow = nullptr;
    LateRefusal* m_late = nullptr;
};

class BatchMove {
public:
    // Return true to skip the row, false to abort the move.
    using ErrorEvent = std::function<bool(BatchMove&, qint64 rowNo, const QString& message)>;
    using ProgressEvent = std::function<void(BatchMove&, const BatchMoveCounts&)>;
    using WriteValueEvent
        = std::function<void(BatchMove&, BatchMoveMappingItem& item, QVariant& value)>;
    using WriteRecordEvent = std::function<void(BatchMove&, BatchMoveAction& action)>;
    using FindDestRecordEvent = std::function<void(BatchMove&, bool& found)>;

    BatchMove();
    ~BatchMove();
    BatchMove(const BatchMove&) = delete;
    BatchMove& operator=(const BatchMove&) = delete;

    // The move owns reader and writer.
    void setReader(std::unique_ptr<BatchMoveReader> reader);
    void setWriter(std::unique_ptr<BatchMoveWriter> writer);
    BatchMoveReader* Reader() const { return m_reader.get(); }
    BatchMoveWriter* Writer() const { return m_writer.get(); }

    // Empty: every source field goes to the destination field of the same name (compared
    // case-insensitively); fields without a partner on the other side are skipped. Given
    // mappings name fields that must exist on both sides (DataSetError otherwise).
    std::vector<BatchMoveMapping>& Mappings() { return m_mappings; }
    // Items in place of Mappings (used when not empty; the move owns them). A source field
    // must exist in the source, a destination field in the destination.
    std::vector<std::unique_ptr<BatchMoveMappingItem>>& MappingItems() { return m_items; }

    BatchMoveMode Mode = BatchMoveMode::dmAppend;
    // Rows per block (transaction); 0 or less: one block for the whole move.
    int CommitCount = 200;
    // "A;B": the destination's key fields; empty takes the writer's default (the table's
    // primary key). Needed by dmUpdate, dmAppendUpdate and dmDelete.
    QString KeyFields;

    ErrorEvent OnError;
    // Called at most every ProgressInterval milliseconds while rows move, and once at the end;
    // with StatisticsInterval above 0, also after every StatisticsInterval rows read.
    ProgressEvent OnProgress;
    int ProgressInterval = 100;
    int StatisticsInterval = 0;
    WriteValueEvent OnWriteValue;
    WriteRecordEvent OnWriteRecord;
    FindDestRecordEvent OnFindDestRecord;

    // Runs the move; returns the number of rows read. Throws what aborted it (see above).
    qint64 Execute();
    void AbortJob() { m_abort.store(true, std::memory_order_relaxed); }
    bool Aborted() const { return m_aborted; }

    const BatchMoveCounts& Counts() const { return m_counts; }
    qint64 ReadCount() const { return m_counts.read; }
    qint64 InsertCount() const { return m_counts.inserted; }
    qint64 UpdateCount() const { return m_counts.updated; }
    qint64 DeleteCount() const { return m_counts.deleted; }
    qint64 ErrorCount() const { return m_counts.errors; }
    // The number (1-based, of the rows read) of the first row of the block in hand, or of
    // the block that failed once Execute has thrown; 0 before any block.
    qint64 BlockFirstRow() const { return m_blockFirstRow; }
    // The number (1-based, of the rows read) of the row whose refusal aborted the move; 0
    // when no refused row did.
    qint64 FailedRow() const { return m_failedRow; }
    // While the value events of a row run: the cell the row read for the item at place (the
    // value the item starts from, before any event changed it); null outside them.
    const BatchCell* SourceCell(size_t place) const
    {
        return m_sources && place < m_sources->size() ? (*m_sources)[place] : nullptr;
    }

private:
    // The steps of Execute, in its order. The job's destination fields, and for each the
    // source column it reads (-1: the item's constant, in constants at its place).
    void mapFields(
        BatchMoveJob& job, std::vector<int>& sourceOf, std::vector<BatchCell>& constants);
    // The mode, the key fields and the events the writer reaches through the job.
    void prepareJob(BatchMoveJob& job);
    // The rows read, offered to the events, written and committed block by block; the open
    // block rolled back when the move fails.
    void moveRows(BatchMoveJob& job, const std::vector<int>& sourceOf,
        const std::vector<BatchCell>& constants);

    std::unique_ptr<BatchMoveReader> m_reader;
    std::unique_ptr<BatchMoveWriter> m_writer;
    std::vector<BatchMoveMapping> m_mappings;
    std::vector<std::unique_ptr<BatchMoveMappingItem>> m_items;
    BatchMoveCounts m_counts;
    qint64 m_failedRow = 0;
    qint64 m_blockFirstRow = 0;
    const std::vector<const BatchCell*>* m_sources = nullptr;
    std::atomic<bool> m_abort { false };
    bool m_aborted = false;
};

} // namespace plat
