#pragma once
// The writer of the batch run: the destination dataset, written as a dataset writer does
// (append, or in the key modes the record found by key edited or deleted), with two
// additions. Before an update is posted it asks OnCheckChange whether the record really
// changed, and cancels the update when the handler clears AsChange (an unchanged record is
// not counted as updated). And for inserts into a database table it can compose each record
// in a buffer of the destination's structure and send its values to the table in bulk
// through a table writer (SetBulkTarget), so the fast insert paths of the driver apply.
//
// prepareRow opens the destination record before the move computes the row's values, so the
// value events read and write that record (DataSet()): the buffer in bulk mode, otherwise the
// destination dataset. In the key modes the move's find event positions the destination
// (Locate on the key fields without one).
//
// Blocks: with BlockConnection set, every block of the move is all or nothing, what the move
// reports as written is committed when it ends (also when it fails or is stopped), and a
// commit, which waits for the disk, comes when CommitInterval milliseconds have passed since
// the last one rather than after every block:
//   - records posted through the dataset: each block is a savepoint of the writer's
//     transaction; a failed block is rolled back to it and the blocks before are committed;
//   - bulk mode, a table writer that reports a refused row as it gets it (SQLite, MariaDB,
//     ...): each block is a savepoint of the table writer, as above; one that writes on a
//     thread of its own (SQLite) commits there too (commitBehind), once the opening writes
//     below are final;
//   - bulk mode, a table writer that may report it only when its block ends (COPY on
//     PostgreSQL): the blocks since the last commit go to it as one block (one COPY), and
//     their rows are kept until the commit. When the database refuses a row, all of it is
//     rolled back and the kept blocks are written again one by one, each committed, up to
//     the block that fails again, which is the failed block (FailedBlockFirstRow);
//     CommittedRows tells what the writer committed.
// A refused record is cancelled and reported to the move (which aborts or skips it).
//
// Writes the run made before the move in BlockConnection's open transaction (the destination
// emptied) belong to the first block: with OpeningWrites set the writer takes that
// transaction as its own, so they are committed with the first block made final and rolled
// back with everything when no block is; after a rollback that took them back before they
// were final, OpeningWrites makes them again at the start of the next transaction.

#include "platform/db/BatchMove.h"

#include <QElapsedTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Connection;
class DataSet;
class Field;
class MemTable;
}

class TFDBatchMoveDataSetWriterQV : public plat::BatchMoveWriter {
public:
    explicit TFDBatchMoveDataSetWriterQV(plat::DataSet& dataSet);
    ~TFDBatchMoveDataSetWriterQV() override;

    // Inserted records go to target (a writer of the destination's table) with the values of
    // columns, the destination fields the table receives; the dataset is left as it is.
    void SetBulkTarget(std::unique_ptr<plat::BatchMoveWriter> target, const QStringList& columns);
    bool Bulk() const { return m_target != nullptr; }
    // Bulk mode with blocks held back until the commit (known once the move has opened it).
    bool HoldsBlocks() const { return m_target && (m_hold || m_target->committedRows() >= 0); }
    // In bulk mode: the row's values are those the record would hold, unchanged (every value
    // of the move is the plain value of one field of the destination's type), so they go to
    // the table as they are and no record is composed. A column that no field of the move
    // writes is null; of two fields of the same name the later one counts. A text longer than
    // its field is cut as the field copy cuts it.
    bool PassThrough = false;
    // In bulk mode, by item place: the item's value (the move's cell, with no value event or
    // the value its event gave) goes to its column as it is, cut as PassThrough cuts it, and
    // is not put into the composed record; the other columns come from the record. For items
    // whose values no other item reads from the record (plain copies).
    std::vector<bool> Passed;
    // By item place, among the Passed: a text longer than its field is cut as the field cuts
    // a text written into it (to its size, nothing told), not as the field copy cuts it.
    std::vector<bool> CutAsField;
    // By item place, among the Passed: a text longer than its field is cut as a copy that
    // trims cuts it (the text's head, trimmed).
    std::vector<bool> CutTrims;
    // A text cut to its field on its way to the table (PassThrough, Passed): the field's name
    // and the whole text.
    // and the whole text; rowNo is the move's row, the origin's record.
    std::function<void(qint64 rowNo, const QString& field, const QString& text)> OnCut;
    // PassThrough, by item place: the item's cell carries the value its conversion gives the
    // column (made where the origin is read), or, as a text cell, the text that conversion
    // did not take; OnTypedText then makes the cell of that text (value), or refuses the
    // record (false: the row is not written, after every column of it was seen), or throws,
    // which fails the move.
    std::vector<bool> TypedValues;
    std::function<bool(
        qint64 rowNo, size_t item, const plat::BatchCell& text, plat::BatchCell& value)>
        OnTypedText;

    // The record the value events read and write.
    plat::DataSet& DataSet() const;
    // The destination dataset.
    plat::DataSet& Destination() const { return m_dataSet; }

    plat::Connection* BlockConnection = nullptr;
    int CommitInterval = DefaultCommitInterval;
    static int DefaultCommitInterval; // 1000; tests make it shorter
    // The commits the last move left to its table writer's thread (commitBehind).
    static qint64 LastCommitsBehind;
    // The most the rows kept for a commit (bulk mode, a table writer that reports a refused
    // row only when its block ends) may take before they are made final.
    size_t KeptBytes = size_t(16) << 20;
    // Makes again, in a new transaction, the writes found in the open transaction when the
    // move started (see above); unset when they need no taking over.
    std::function<void()> OpeningWrites;
    // Set before each update; OnCheckChange clears it to cancel the update.
    bool AsChange = true;
    std::function<void(TFDBatchMoveDataSetWriterQV&)> OnCheckChange;
    // By item place: the item's writer has already put its value into the record, which
    // keeps what the rules left in that field (a later rule may have changed it in place).
    std::vector<bool> Composed;
    // Set by a value event: the record in hand is dropped (cancelled, not counted); cleared
    // once the row is done.
    bool SkipRecord = false;

    QStringList fieldNames() override;
    void open(plat::BatchMoveJob& job) override;
    void beginBlock() override;
    bool prepareRow(const plat::BatchCell* const* sourceCells, qint64 rowNo) override;
    void writeRow(const plat::BatchCell* const* cells, qint64 rowNo) override;
    void commitBlock() override;
    void settle() override;
    void rollbackBlock() noexcept override;
    void finishMove() override;
    void close() override;

    // Bulk mode, after a failed move: the first row of the block the database refused (0 when
    // the database refused none), and the rows committed.
    qint64 FailedBlockFirstRow = 0;
    qint64 CommittedRows = 0;

private:
    enum class Op { None, Insert, Update };
    void assign(const plat::BatchCell* const* cells);
    const plat::BatchCell* passCell(size_t column, const plat::BatchCell* c, qint64 rowNo);
    bool passed(int item) const;
    void cancelRecord() noexcept;
    void fail(qint64 rowNo, const QString& message);
    void startTransaction();
    // Commits the writer's transaction; the opening writes alone (no block made final with
    // them) are rolled back instead unless withoutBlock.
    void commitTransaction(bool withoutBlock = false) noexcept;
    void commitOwn();
    void rollbackOwn() noexcept;
    // Bulk mode.
    void send(qint64 rowNo);
    void keep(const plat::BatchCell* const* cells, qint64 rowNo);
    void sendHeld();
    void makeFinal();
    void replay(bool withOpenBlock);
    void clearKept();
    // A table writer that commits the blocks it took later (several sessions): its counts.
    void takeTargetCounts() noexcept;

    plat::DataSet& m_dataSet;
    plat::BatchMoveJob* m_job = nullptr;
    std::vector<plat::Field*> m_fields;
    QString m_keyText;
    Op m_op = Op::None;
    bool m_ownTransaction = false;
    QElapsedTimer m_sinceCommit;
    // The opening writes taken over are not final yet; blocks done in the transaction.
    bool m_openingPending = false;
    bool m_openingTaken = false;
    int m_blocksInTransaction = 0;
    // The first row of the transaction's first block.
    qint64 m_transactionFirstRow = 0;

    std::unique_ptr<plat::BatchMoveWriter> m_target;
    QStringList m_targetColumns;
    std::unique_ptr<plat::MemTable> m_buffer;
    plat::BatchMoveJob m_targetJob;
    std::vector<plat::Field*> m_targetFields;
    // PassThrough: the move's field of each column, -1 for none; the length a text of the
    // column is cut to (0: none), and the cut text.
    std::vector<int> m_passIndex;
    std::vector<int> m_passLimit;
    std::vector<bool> m_passAsField;
    std::vector<bool> m_passTrims;
    std::vector<bool> m_passTyped;
    std::vector<QByteArray> m_passScratch;
    std::vector<plat::BatchCell> m_passCells;

    // Bulk mode: whether the table writer's block is open, the rows of the current block of
    // the move, and the rows since the last commit (cells by row, texts in one arena), with
    // the end and first row of each complete block.
    bool m_hold = false;
    bool m_heldOpen = false;
    bool m_failed = false;
    qint64 m_rowsInBlock = 0;
    qint64 m_blockFirstRow = 0;
    // A kept cell: a text at offset of its size in the arena, or (size kNullCell) null, or
    // (size kValueCell) the value at offset in m_keptValues.
    struct KeptCell {
        quint32 offset;
        qint32 size;
    };
    static constexpr qint32 kNullCell = -1;
    static constexpr qint32 kValueCell = -2;
    std::vector<KeptCell> m_kept;
    std::vector<QVariant> m_keptValues;
    std::vector<qint64> m_keptRowNos;
    std::string m_keptText;
    std::vector<size_t> m_keptBlockEnds;
    std::vector<qint64> m_keptBlockFirst;
    std::vector<plat::BatchCell> m_targetCells;
    // The texts of the record composed for the table, as UTF-8, one after the other.
    std::string m_composedText;
    std::vector<const plat::BatchCell*> m_targetPtrs;
};
