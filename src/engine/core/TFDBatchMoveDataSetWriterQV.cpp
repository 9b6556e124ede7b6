#include "engine/core/TFDBatchMoveDataSetWriterQV.h"

#include "engine/core/TypeConversion.h"

#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"

using plat::BatchCell;
using plat::BatchMoveMode;

namespace {

const QString kBlock = QStringLiteral("calpurna_batch_block");

} // namespace

int TFDBatchMoveDataSetWriterQV::DefaultCommitInterval = 1000;
qint64 TFDBatchMoveDataSetWriterQV::LastCommitsBehind = 0;

TFDBatchMoveDataSetWriterQV::TFDBatchMoveDataSetWriterQV(plat::DataSet& dataSet)
    : m_dataSet(dataSet)
{
}

TFDBatchMoveDataSetWriterQV::~TFDBatchMoveDataSetWriterQV() = default;

void TFDBatchMoveDataSetWriterQV::SetBulkTarget(
    std::unique_ptr<plat::BatchMoveWriter> target, const QStringList& columns)
{
    m_target = std::move(target);
    m_targetColumns = columns;
    m_buffer = std::make_unique<plat::MemTable>();
    m_buffer->CopyDataSet(m_dataSet, plat::coStructure);
}

plat::DataSet& TFDBatchMoveDataSetWriterQV::DataSet() const
{
    return m_buffer ? *m_buffer : m_dataSet;
}

QStringList TFDBatchMoveDataSetWriterQV::fieldNames()
{
    if (!m_dataSet.Active())
        m_dataSet.Open();
    return m_dataSet.GetFieldNames();
}

void TFDBatchMoveDataSetWriterQV::open(plat::BatchMoveJob& job)
{
    m_job = &job;
    LastCommitsBehind = 0;
    m_dataSet.CheckBrowseMode();
    if (m_target) {
        if (job.mode != BatchMoveMode::dmAlwaysInsert && job.mode != BatchMoveMode::dmAppend)
            throw plat::DataSetError(
                QStringLiteral("The bulk destination takes only the insert modes"));
        m_targetJob.fieldNames = m_targetColumns;
        m_targetJob.mode = BatchMoveMode::dmAppend;
        m_targetJob.commitCount = job.commitCount;
        m_targetJob.reportFailedRowsTo(job);
        m_targetFields.clear();
        for (const QString& name : m_targetColumns)
            m_targetFields.push_back(m_buffer->FieldByName(name));
        m_targetCells.assign(m_targetFields.size(), BatchCell());
        m_targetPtrs.clear();
        for (const BatchCell& c : m_targetCells)
            m_targetPtrs.push_back(&c);
        m_passIndex.assign(m_targetColumns.size(), -1);
        m_passLimit.assign(m_targetColumns.size(), 0);
        m_passScratch.assign(m_targetColumns.size(), QByteArray());
        m_passCells.assign(m_targetColumns.size(), BatchCell());
        for (size_t i = 0; i < m_targetFields.size(); ++i)
            if (plat::isSizedTextType(m_targetFields[i]->DataType()))
                m_passLimit[i] = qMax(0, m_targetFields[i]->Size());
        for (size_t i = 0; i < size_t(m_targetColumns.size()); ++i)
            for (int j = 0; j < job.fieldNames.size(); ++j)
                if (job.fieldNames[j].compare(m_targetColumns[qsizetype(i)], Qt::CaseInsensitive)
                    == 0)
                    m_passIndex[i] = j;
        m_passAsField.assign(m_targetColumns.size(), false);
        m_passTrims.assign(m_targetColumns.size(), false);
        m_passTyped.assign(m_targetColumns.size(), false);
        for (size_t i = 0; i < m_passIndex.size(); ++i) {
            const auto item = size_t(m_passIndex[i]);
            m_passAsField[i] = m_passIndex[i] >= 0 && item < CutAsField.size() && CutAsField[item];
            m_passTrims[i] = m_passIndex[i] >= 0 && item < CutTrims.size() && CutTrims[item];
            m_passTyped[i] = m_passIndex[i] >= 0 && item < TypedValues.size() && TypedValues[item]
                && OnTypedText;
        }
        // The table writer takes the blocks as savepoints of this writer's transaction.
        startTransaction();
        m_target->open(m_targetJob);
        auto* table = dynamic_cast<plat::BatchMoveSQLWriter*>(m_target.get());
        // The paths that stream rows (COPY, LOAD DATA) take the blocks of a second in one
        // statement; a refused one makes them go again one block at a time.
        m_hold = table
            && (table->pathName() == QLatin1String("copy")
                || table->pathName() == QLatin1String("load-data"));
    }
    m_fields.clear();
    for (const QString& name : job.fieldNames)
        m_fields.push_back(DataSet().FieldByName(name));
    m_keyText = job.keyFields.join(u';');
}

void TFDBatchMoveDataSetWriterQV::startTransaction()
{
    if (!BlockConnection)
        return;
    if (BlockConnection->InTransaction()) {
        // The run's writes before the move: their transaction becomes the first block's.
        if (OpeningWrites && !m_openingTaken && !m_ownTransaction) {
            m_openingTaken = true;
            m_openingPending = true;
            m_ownTransaction = true;
            m_blocksInTransaction = 0;
            m_sinceCommit.start();
        }
        return;
    }
    BlockConnection->StartTransaction();
    m_ownTransaction = true;
    m_blocksInTransaction = 0;
    m_sinceCommit.start();
    if (m_openingPending)
        OpeningWrites();
}

void TFDBatchMoveDataSetWriterQV::commitOwn()
{
    BlockConnection->Commit();
    m_ownTransaction = false;
    m_openingPending = false;
    m_blocksInTransaction = 0;
}

void TFDBatchMoveDataSetWriterQV::rollbackOwn() noexcept
{
    m_ownTransaction = false;
    m_blocksInTransaction = 0;
    try {
        if (BlockConnection && BlockConnection->InTransaction())
            BlockConnection->Rollback();
    } catch (...) {
    }
}

void TFDBatchMoveDataSetWriterQV::commitTransaction(bool withoutBlock) noexcept
{
    if (!m_ownTransaction)
        return;
    // A move that made no block final takes the opening writes back with it: a failure
    // before the first block leaves the table as it was.
    if (m_openingPending && m_blocksInTransaction == 0 && !withoutBlock) {
        rollbackOwn();
        return;
    }
    m_ownTransaction = false;
    try {
        if (BlockConnection->InTransaction())
            commitOwn();
    } catch (...) {
    }
}

void TFDBatchMoveDataSetWriterQV::beginBlock()
{
    startTransaction();
    if (m_blocksInTransaction == 0)
        m_transactionFirstRow = m_job->blockFirstRow;
    m_targetJob.blockFirstRow = m_job->blockFirstRow;
    if (m_target && !m_hold) {
        m_target->beginBlock();
    } else if (m_target) {
        if (!m_heldOpen) {
            m_target->beginBlock();
            m_heldOpen = true;
        }
        m_rowsInBlock = 0;
        m_blockFirstRow = 0;
    } else if (m_ownTransaction) {
        BlockConnection->ExecSQL(QStringLiteral("SAVEPOINT ") + kBlock);
    }
}

void TFDBatchMoveDataSetWriterQV::keep(const BatchCell* const* cells, qint64 rowNo)
{
    for (size_t i = 0; i < m_targetPtrs.size(); ++i) {
        const BatchCell& c = *cells[i];
        if (c.isNull()) {
            m_kept.push_back({ 0, kNullCell });
        } else if (c.kind == BatchCell::Text) {
            m_kept.push_back({ quint32(m_keptText.size()), qint32(c.size) });
            m_keptText.append(c.text, size_t(c.size));
        } else {
            m_kept.push_back({ quint32(m_keptValues.size()), kValueCell });
            m_keptValues.push_back(c.value);
        }
    }
    m_keptRowNos.push_back(rowNo);
}

void TFDBatchMoveDataSetWriterQV::clearKept()
{
    m_kept.clear();
    m_keptValues.clear();
    m_keptRowNos.clear();
    m_keptText.clear();
    m_keptBlockEnds.clear();
    m_keptBlockFirst.clear();
}

// Sends one row to the table writer; a refused row makes the held blocks go again one by one.
void TFDBatchMoveDataSetWriterQV::sendHeld()
{
    try {
        m_target->writeRow(m_targetPtrs.data(), m_keptRowNos.back());
    } catch (const plat::Error&) {
        replay(true);
    }
}

void TFDBatchMoveDataSetWriterQV::makeFinal()
{
    if (!m_heldOpen)
        return;
    try {
        m_target->commitBlock();
        m_heldOpen = false;
        m_targetJob.blockInserted = 0;
        if (m_ownTransaction)
            commitOwn();
        CommittedRows += qint64(m_keptRowNos.size());
        clearKept();
    } catch (const plat::Error&) {
        replay(false);
    }
}

void TFDBatchMoveDataSetWriterQV::replay(bool withOpenBlock)
{
    m_target->rollbackBlock();
    m_heldOpen = false;
    m_targetJob.blockInserted = 0;
    rollbackOwn();

    std::vector<size_t> ends = m_keptBlockEnds;
    std::vector<qint64> firsts = m_keptBlockFirst;
    if (withOpenBlock && (ends.empty() || ends.back() < m_keptRowNos.size())) {
        ends.push_back(m_keptRowNos.size());
        firsts.push_back(m_blockFirstRow);
    }
    const size_t columns = m_targetPtrs.size();
    std::vector<BatchCell> cells(columns);
    std::vector<const BatchCell*> ptrs(columns);
    for (size_t i = 0; i < columns; ++i)
        ptrs[i] = &cells[i];
    size_t row = 0;
    for (size_t b = 0; b < ends.size(); ++b) {
        startTransaction();
        m_target->beginBlock();
        const size_t from = row;
        try {
            for (; row < ends[b]; ++row) {
                for (size_t i = 0; i < columns; ++i) {
                    const KeptCell& k = m_kept[row * columns + i];
                    BatchCell& c = cells[i];
                    c.text = nullptr;
                    c.size = 0;
                    c.value = QVariant();
                    if (k.size == kNullCell) {
                        c.kind = BatchCell::Null;
                    } else if (k.size == kValueCell) {
                        c.kind = BatchCell::Value;
                        c.value = m_keptValues[k.offset];
                    } else {
                        c.kind = BatchCell::Text;
                        c.text = m_keptText.data() + k.offset;
                        c.size = k.size;
                    }
                }
                m_target->writeRow(ptrs.data(), m_keptRowNos[row]);
            }
            m_target->commitBlock();
            m_targetJob.blockInserted = 0;
            commitOwn();
            CommittedRows += qint64(row - from);
        } catch (const plat::Error&) {
            m_target->rollbackBlock();
            rollbackOwn();
            FailedBlockFirstRow = firsts[b];
            m_failed = true;
            clearKept();
            throw;
        }
    }
    // Everything went in the second time: the move goes on with a new held block.
    clearKept();
    startTransaction();
    m_target->beginBlock();
    m_heldOpen = true;
}

bool TFDBatchMoveDataSetWriterQV::prepareRow(const BatchCell* const* sourceCells, qint64 rowNo)
{
    plat::BatchMoveJob& job = *m_job;
    plat::DataSet& ds = DataSet();
    m_op = Op::None;
    SkipRecord = false;
    try {
        if (job.mode == BatchMoveMode::dmAlwaysInsert) {
            if (PassThrough && m_target) {
                m_op = Op::Insert;
                return true;
            }
            ds.Append();
            m_op = Op::Insert;
            return true;
        }
        bool found = false;
        if (job.findDestRecord) {
            found = job.findDestRecord();
        } else if (!job.keyIndexes.empty()) {
            QVariantList key;
            for (int k : job.keyIndexes)
                key << sourceCells[size_t(k)]->toVariant();
            found = ds.Locate(m_keyText, key.size() == 1 ? key.front() : QVariant(key));
        }
        switch (job.mode) {
        case BatchMoveMode::dmAlwaysInsert:
            break;
        case BatchMoveMode::dmAppend:
            // A record that exists is left as it is.
            if (found)
                return false;
            ds.Append();
            m_op = Op::Insert;
            return true;
        case BatchMoveMode::dmUpdate:
        case BatchMoveMode::dmAppendUpdate:
            if (found) {
                ds.Edit();
                m_op = Op::Update;
                return true;
            }
            if (job.mode == BatchMoveMode::dmUpdate)
                return false;
            ds.Append();
            m_op = Op::Insert;
            return true;
        case BatchMoveMode::dmDelete:
            if (found) {
                ds.Delete();
                ++job.blockDeleted;
            }
            return false;
        }
    } catch (const plat::Error& e) {
        cancelRecord();
        fail(rowNo, e.message());
        return false;
    }
    return false;
}

void TFDBatchMoveDataSetWriterQV::assign(const BatchCell* const* cells)
{
    const bool insert = m_target && m_op == Op::Insert;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i < Composed.size() && Composed[i])
            continue;
        // Its value goes to the table from the move's cell, not from the record.
        if (insert && passed(int(i)))
            continue;
        const BatchCell& c = *cells[i];
        plat::Field* f = m_fields[i];
        if (c.isNull()) {
            if (!f->IsNull())
                f->Clear();
        } else if (c.kind == BatchCell::Text) {
            f->setAsString(QString::fromUtf8(c.text, c.size));
        } else {
            f->setAsVariant(c.value);
        }
    }
}

// The cell of a column that takes a value of the move as it is: a text longer than its field
// is cut as the field copy cuts it (and told, as the copy tells it).
const BatchCell* TFDBatchMoveDataSetWriterQV::passCell(
    size_t column, const BatchCell* c, qint64 rowNo)
{
    const int limit = m_passLimit[column];
    // A text of no more bytes than the limit has no more characters either.
    if (limit <= 0 || c->isNull() || (c->kind == BatchCell::Text && c->size <= limit))
        return c;
    const QString text
        = c->kind == BatchCell::Text ? QString::fromUtf8(c->text, c->size) : c->value.toString();
    if (text.size() <= limit)
        return c;
    // A number's or a date's text is cut as the field would cut it, and told as a text is:
    // the stored value is no longer the origin's.
    if (OnCut)
        OnCut(rowNo, m_targetFields[column]->FieldName(), text);
    if (m_passAsField[column])
        m_passScratch[column] = QStringView(text).left(limit).toUtf8();
    else
        m_passScratch[column] = TypeConversion::Cut(text, limit, m_passTrims[column]).toUtf8();
    BatchCell& cut = m_passCells[column];
    cut.kind = BatchCell::Text;
    cut.text = m_passScratch[column].constData();
    cut.size = m_passScratch[column].size();
    return &cut;
}

bool TFDBatchMoveDataSetWriterQV::passed(int item) const
{
    return item >= 0 && size_t(item) < Passed.size() && Passed[size_t(item)];
}

void TFDBatchMoveDataSetWriterQV::writeRow(const BatchCell* const* cells, qint64 rowNo)
{
    if (SkipRecord) {
        SkipRecord = false;
        cancelRecord();
        return;
    }
    if (PassThrough && m_target && m_op == Op::Insert) {
        static const BatchCell nullCell;
        bool refused = false;
        for (size_t i = 0; i < m_passIndex.size(); ++i) {
            const BatchCell* c = m_passIndex[i] < 0 ? &nullCell : cells[m_passIndex[i]];
            // A text the conversion made where the origin is read did not take.
            if (m_passTyped[i] && c->kind == BatchCell::Text) {
                BatchCell& value = m_passCells[i];
                if (!OnTypedText(rowNo, size_t(m_passIndex[i]), *c, value))
                    refused = true;
                c = &value;
            }
            m_targetPtrs[i] = passCell(i, c, rowNo);
        }
        m_op = Op::None;
        if (!refused)
            send(rowNo);
        return;
    }
    plat::BatchMoveJob& job = *m_job;
    plat::DataSet& ds = DataSet();
    try {
        assign(cells);
        if (m_op == Op::Insert && m_target) {
            // Texts go on as UTF-8 bytes (the table writers send a text value as its UTF-8
            // anyway), copied out of the record, which the cancel below lets go.
            m_composedText.clear();
            plat::TextRef text;
            for (size_t i = 0; i < m_targetFields.size(); ++i) {
                const plat::Field* f = m_targetFields[i];
                BatchCell& c = m_targetCells[i];
                if (passed(m_passIndex[i])) {
                    m_targetPtrs[i] = passCell(i, cells[m_passIndex[i]], rowNo);
                    continue;
                }
                m_targetPtrs[i] = &c;
                if (f->currentText(text)) {
                    c.kind = BatchCell::Text;
                    if (c.value.isValid())
                        c.value = QVariant();
                    c.text = nullptr;
                    c.size = qsizetype(m_composedText.size());
                    text.appendUtf8(m_composedText);
                    c.size = qsizetype(m_composedText.size()) - c.size;
                } else if (f->IsNull()) {
                    c.kind = BatchCell::Null;
                    c.value = QVariant();
                } else {
                    c.kind = BatchCell::Value;
                    c.value = f->Value();
                }
            }
            // The text has stopped growing: the cells point into it now.
            size_t at = 0;
            for (size_t i = 0; i < m_targetCells.size(); ++i)
                if (BatchCell& c = m_targetCells[i];
                    m_targetPtrs[i] == &c && c.kind == BatchCell::Text) {
                    c.text = m_composedText.data() + at;
                    at += size_t(c.size);
                }
            ds.Cancel();
            m_op = Op::None;
        } else if (m_op == Op::Insert) {
            ds.Post();
            ++job.blockInserted;
            m_op = Op::None;
            return;
        }
        if (m_op == Op::Update) {
            AsChange = true;
            if (OnCheckChange)
                OnCheckChange(*this);
            if (AsChange) {
                ds.Post();
                ++job.blockUpdated;
            } else {
                ds.Cancel();
            }
        }
        m_op = Op::None;
    } catch (const plat::Error& e) {
        cancelRecord();
        fail(rowNo, e.message());
        return;
    }
    // The table writer reports a refused row to the move itself.
    if (m_target)
        send(rowNo);
}

void TFDBatchMoveDataSetWriterQV::send(qint64 rowNo)
{
    if (!m_hold) {
        m_target->writeRow(m_targetPtrs.data(), rowNo);
        return;
    }
    if (!m_rowsInBlock++)
        m_blockFirstRow = rowNo;
    keep(m_targetPtrs.data(), rowNo);
    sendHeld();
}

void TFDBatchMoveDataSetWriterQV::fail(qint64 rowNo, const QString& message)
{
    m_job->rowFailed(rowNo, message);
}

void TFDBatchMoveDataSetWriterQV::cancelRecord() noexcept
{
    m_op = Op::None;
    try {
        plat::DataSet& ds = DataSet();
        if (ds.State() == plat::dsInsert || ds.State() == plat::dsEdit)
            ds.Cancel();
    } catch (...) {
    }
}

void TFDBatchMoveDataSetWriterQV::commitBlock()
{
    if (m_target && !m_hold) {
        m_target->commitBlock();
        m_job->blockInserted += m_targetJob.blockInserted;
        m_targetJob.blockInserted = 0;
        ++m_blocksInTransaction;
        // A table writer with a thread of its own commits there, after the rows it has yet to
        // write, and the move goes on meanwhile. Not while the opening writes wait for their
        // first block: that commit is the one that makes them final, and the move must know
        // whether it did.
        if (m_ownTransaction && m_sinceCommit.elapsed() >= CommitInterval) {
            if (!m_openingPending && m_target->commitBehind()) {
                m_sinceCommit.start();
                ++LastCommitsBehind;
            } else
                commitOwn();
        }
        return;
    }
    if (m_target) {
        m_keptBlockEnds.push_back(m_keptRowNos.size());
        m_keptBlockFirst.push_back(m_blockFirstRow);
        m_job->blockInserted += m_rowsInBlock;
        m_rowsInBlock = 0;
        // A second's rows, or rows that hold much text, are made final: what is kept stays
        // a small part of the run's memory, whatever the rows per second.
        const size_t held = m_keptText.size() + m_kept.size() * sizeof(KeptCell)
            + m_keptValues.size() * sizeof(QVariant);
        if (m_sinceCommit.elapsed() >= CommitInterval || held > KeptBytes)
            makeFinal();
        return;
    }
    if (m_ownTransaction)
        BlockConnection->ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + kBlock);
    ++m_blocksInTransaction;
    if (m_ownTransaction && m_sinceCommit.elapsed() >= CommitInterval)
        commitOwn();
}

void TFDBatchMoveDataSetWriterQV::settle()
{
    if (m_target && !m_hold)
        m_target->settle();
}

void TFDBatchMoveDataSetWriterQV::rollbackBlock() noexcept
{
    cancelRecord();
    if (m_target && !m_hold) {
        m_target->rollbackBlock();
        m_targetJob.blockInserted = 0;
        takeTargetCounts();
        // A table writer that heard late of a refused block: the blocks of this transaction
        // from that one on were never made final.
        if (const qint64 refused = m_targetJob.lateRefusedBlock();
            refused > 0 && refused <= m_transactionFirstRow)
            m_blocksInTransaction = 0;
        commitTransaction();
        return;
    }
    if (m_target) {
        if (m_failed)
            return;
        // The move failed on its own (not the database): the held blocks before the open
        // one are written, the open one is not.
        try {
            replay(false);
            // No block before the open one: the opening writes go back with it.
            if (m_openingPending) {
                m_target->rollbackBlock();
                m_heldOpen = false;
                rollbackOwn();
            } else {
                makeFinal();
            }
        } catch (...) {
        }
        return;
    }
    if (m_ownTransaction) {
        try {
            BlockConnection->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kBlock);
            BlockConnection->ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + kBlock);
        } catch (...) {
            // Without the savepoint nothing of the transaction can be trusted.
            rollbackOwn();
            return;
        }
    }
    // The blocks before the failed one stay written.
    commitTransaction();
}

void TFDBatchMoveDataSetWriterQV::takeTargetCounts() noexcept
{
    if (m_target && m_target->committedRows() >= 0) {
        CommittedRows = m_target->committedRows();
        FailedBlockFirstRow = m_target->failedBlockFirstRow();
    }
}

void TFDBatchMoveDataSetWriterQV::finishMove()
{
    if (m_target && !m_hold)
        m_target->finishMove();
    if (HoldsBlocks())
        makeFinal();
    // The move went to its end: the opening writes are final even when it wrote no block.
    commitTransaction(true);
}

void TFDBatchMoveDataSetWriterQV::close()
{
    cancelRecord();
    if (m_target)
        m_target->close();
    takeTargetCounts();
    commitTransaction();
}
