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
// Blocks: in bulk mode they are the table writer's; otherwise, with BlockConnection set, each
// block's writes are committed on it at the end of the block and rolled back when the block
// fails. A refused record is cancelled and reported to the move (which aborts or skips it).

#include "platform/db/BatchMove.h"

#include <functional>
#include <memory>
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
    // In bulk mode: the row's values are those the record would hold, unchanged (every value
    // of the move is the plain value of one field of the destination's type), so they go to
    // the table as they are and no record is composed. A column that no field of the move
    // writes is null; of two fields of the same name the later one counts.
    bool PassThrough = false;

    // The record the value events read and write.
    plat::DataSet& DataSet() const;
    // The destination dataset.
    plat::DataSet& Destination() const { return m_dataSet; }

    plat::Connection* BlockConnection = nullptr;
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
    void rollbackBlock() noexcept override;
    void close() override;

private:
    enum class Op { None, Insert, Update };
    void assign(const plat::BatchCell* const* cells);
    void cancelRecord() noexcept;
    void fail(qint64 rowNo, const QString& message);

    plat::DataSet& m_dataSet;
    plat::BatchMoveJob* m_job = nullptr;
    std::vector<plat::Field*> m_fields;
    QString m_keyText;
    Op m_op = Op::None;

    std::unique_ptr<plat::BatchMoveWriter> m_target;
    QStringList m_targetColumns;
    std::unique_ptr<plat::MemTable> m_buffer;
    plat::BatchMoveJob m_targetJob;
    std::vector<plat::Field*> m_targetFields;
    // PassThrough: the move's field of each column, -1 for none.
    std::vector<int> m_passIndex;
    std::vector<plat::BatchCell> m_targetCells;
    std::vector<const plat::BatchCell*> m_targetPtrs;
};
