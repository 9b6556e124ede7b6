#include "engine/core/TFDBatchMoveDataSetWriterQV.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

using plat::BatchCell;
using plat::BatchMoveMode;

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
    m_dataSet.CheckBrowseMode();
    if (m_target) {
        if (job.mode != BatchMoveMode::dmAlwaysInsert && job.mode != BatchMoveMode::dmAppend)
            throw plat::DataSetError(
                QStringLiteral("The bulk destination takes only the insert modes"));
        m_targetJob.fieldNames = m_targetColumns;
        m_targetJob.mode = BatchMoveMode::dmAppend;
        m_targetJob.commitCount = job.commitCount;
        m_targetFields.clear();
        for (const QString& name : m_targetColumns)
            m_targetFields.push_back(m_buffer->FieldByName(name));
        m_targetCells.assign(m_targetFields.size(), BatchCell());
        m_targetPtrs.clear();
        for (const BatchCell& c : m_targetCells)
            m_targetPtrs.push_back(&c);
        m_passIndex.assign(m_targetColumns.size(), -1);
        for (size_t i = 0; i < size_t(m_targetColumns.size()); ++i)
            for (int j = 0; j < job.fieldNames.size(); ++j)
                if (job.fieldNames[j].compare(m_targetColumns[qsizetype(i)], Qt::CaseInsensitive)
                    == 0)
                    m_passIndex[i] = j;
        m_target->open(m_targetJob);
    }
    m_fields.clear();
    for (const QString& name : job.fieldNames)
        m_fields.push_back(DataSet().FieldByName(name));
    m_keyText = job.keyFields.join(u';');
}

void TFDBatchMoveDataSetWriterQV::beginBlock()
{
    if (m_target)
        m_target->beginBlock();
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
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i < Composed.size() && Composed[i])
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

void TFDBatchMoveDataSetWriterQV::writeRow(const BatchCell* const* cells, qint64 rowNo)
{
    if (SkipRecord) {
        SkipRecord = false;
        cancelRecord();
        return;
    }
    if (PassThrough && m_target && m_op == Op::Insert) {
        static const BatchCell nullCell;
        for (size_t i = 0; i < m_passIndex.size(); ++i)
            m_targetPtrs[i] = m_passIndex[i] < 0 ? &nullCell : cells[m_passIndex[i]];
        m_op = Op::None;
        m_target->writeRow(m_targetPtrs.data(), rowNo);
        return;
    }
    plat::BatchMoveJob& job = *m_job;
    plat::DataSet& ds = DataSet();
    try {
        assign(cells);
        if (m_op == Op::Insert && m_target) {
            for (size_t i = 0; i < m_targetFields.size(); ++i) {
                const plat::Field* f = m_targetFields[i];
                BatchCell& c = m_targetCells[i];
                if (f->IsNull()) {
                    c.kind = BatchCell::Null;
                    c.value = QVariant();
                } else {
                    c.kind = BatchCell::Value;
                    c.value = f->Value();
                }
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
        m_target->writeRow(m_targetPtrs.data(), rowNo);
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
    if (m_target) {
        m_target->commitBlock();
        m_job->blockInserted += m_targetJob.blockInserted;
        m_targetJob.blockInserted = 0;
        return;
    }
    if (BlockConnection && BlockConnection->InTransaction())
        BlockConnection->Commit();
}

void TFDBatchMoveDataSetWriterQV::rollbackBlock() noexcept
{
    cancelRecord();
    if (m_target) {
        m_target->rollbackBlock();
        m_targetJob.blockInserted = 0;
        return;
    }
    try {
        if (BlockConnection && BlockConnection->InTransaction())
            BlockConnection->Rollback();
    } catch (...) {
    }
}

void TFDBatchMoveDataSetWriterQV::close()
{
    cancelRecord();
    if (m_target)
        m_target->close();
}
