#include "platform/db/BatchMoveWriters.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <cstring>

namespace plat {

// ---------------------------------------------------------------- text

BatchMoveTextWriter::BatchMoveTextWriter(QString fileName)
    : m_fileName(std::move(fileName))
{
}

BatchMoveTextWriter::~BatchMoveTextWriter() = default;

void BatchMoveTextWriter::open(BatchMoveJob& job)
{
    if (job.mode != BatchMoveMode::dmAppend && job.mode != BatchMoveMode::dmAlwaysInsert)
        throw DataSetError(QStringLiteral("A text file can only be appended to"));
    m_file.setFileName(m_fileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(m_fileName,
            plat::txt("BatchMove_CannotCreate", "Impossibile creare il file %1: %2")
                .arg(m_fileName, m_file.errorString()));
    m_columns = size_t(job.fieldNames.size());
    m_buffer.clear();
    if (WriteBom)
        m_buffer.append("\xEF\xBB\xBF");
    if (FirstRowNames) {
        for (size_t i = 0; i < m_columns; ++i) {
            if (i)
                m_buffer.push_back(Separator);
            const QByteArray name = job.fieldNames[qsizetype(i)].toUtf8();
            appendValue(name.constData(), name.size());
        }
        m_buffer.append(LineEnd.constData(), size_t(LineEnd.size()));
    }
}

void BatchMoveTextWriter::appendValue(const char* data, qsizetype size)
{
    bool quote = size == 0;
    for (qsizetype i = 0; i < size && !quote; ++i) {
        const char c = data[i];
        quote = c == Separator || c == '\n' || c == '\r' || (Quote && c == Quote);
    }
    if (!quote || !Quote) {
        m_buffer.append(data, size_t(size));
        return;
    }
    m_buffer.push_back(Quote);
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        const char* q = static_cast<const char*>(std::memchr(p, Quote, size_t(end - p)));
        if (!q) {
            m_buffer.append(p, size_t(end - p));
            break;
        }
        m_buffer.append(p, size_t(q + 1 - p));
        m_buffer.push_back(Quote);
        p = q + 1;
    }
    m_buffer.push_back(Quote);
}

void BatchMoveTextWriter::writeRow(const BatchCell* const* cells, qint64)
{
    for (size_t i = 0; i < m_columns; ++i) {
        if (i)
            m_buffer.push_back(Separator);
        const BatchCell& c = *cells[i];
        if (c.isNull())
            continue;
        if (c.kind == BatchCell::Text) {
            appendValue(c.text, c.size);
        } else {
            const QByteArray bytes = c.value.typeId() == QMetaType::QByteArray
                ? c.value.toByteArray()
                : c.value.toString().toUtf8();
            appendValue(bytes.constData(), bytes.size());
        }
    }
    m_buffer.append(LineEnd.constData(), size_t(LineEnd.size()));
    if (m_buffer.size() >= (1u << 20))
        commitBlock();
}

void BatchMoveTextWriter::commitBlock()
{
    if (m_buffer.empty())
        return;
    if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
        throw FileError(m_fileName,
            plat::txt("BatchMove_CannotWrite", "Impossibile scrivere il file %1: %2")
                .arg(m_fileName, m_file.errorString()));
    m_buffer.clear();
}

void BatchMoveTextWriter::close()
{
    if (!m_file.isOpen())
        return;
    try {
        commitBlock();
    } catch (const Error&) {
        // close() runs while unwinding too; a write failure was already thrown by the commit
        // of the move's last block.
    }
    m_file.close();
}

// ---------------------------------------------------------------- dataset

QStringList BatchMoveDataSetWriter::fieldNames()
{
    if (!m_dataSet.Active())
        m_dataSet.Open();
    return m_dataSet.GetFieldNames();
}

void BatchMoveDataSetWriter::open(BatchMoveJob& job)
{
    m_job = &job;
    m_fields.clear();
    for (const QString& name : job.fieldNames)
        m_fields.push_back(m_dataSet.FieldByName(name));
    m_keyText = job.keyFields.join(u';');
    m_dataSet.CheckBrowseMode();
}

void BatchMoveDataSetWriter::assign(const BatchCell* const* cells)
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const BatchCell& c = *cells[i];
        Field* f = m_fields[i];
        if (c.isNull())
            f->Clear();
        else if (c.kind == BatchCell::Text)
            f->setAsString(QString::fromUtf8(c.text, c.size));
        else
            f->setAsVariant(c.value);
    }
}

void BatchMoveDataSetWriter::writeRow(const BatchCell* const* cells, qint64 rowNo)
{
    BatchMoveJob& job = *m_job;
    try {
        bool found = false;
        if (job.mode != BatchMoveMode::dmAppend && job.mode != BatchMoveMode::dmAlwaysInsert) {
            QVariantList key;
            for (int k : job.keyIndexes)
                key << cells[size_t(k)]->toVariant();
            found = m_dataSet.Locate(m_keyText, key.size() == 1 ? key.front() : QVariant(key));
        }
        switch (job.mode) {
        case BatchMoveMode::dmAlwaysInsert:
        case BatchMoveMode::dmAppend:
            m_dataSet.Append();
            assign(cells);
            m_dataSet.Post();
            ++job.blockInserted;
            break;
        case BatchMoveMode::dmUpdate:
        case BatchMoveMode::dmAppendUpdate:
            if (found) {
                m_dataSet.Edit();
                assign(cells);
                m_dataSet.Post();
                ++job.blockUpdated;
            } else if (job.mode == BatchMoveMode::dmAppendUpdate) {
                m_dataSet.Append();
                assign(cells);
                m_dataSet.Post();
                ++job.blockInserted;
            }
            break;
        case BatchMoveMode::dmDelete:
            if (found) {
                m_dataSet.Delete();
                ++job.blockDeleted;
            }
            break;
        }
    } catch (const Error& e) {
        m_dataSet.Cancel();
        job.rowFailed(rowNo, e.message());
    }
}

} // namespace plat
