#include "platform/db/BatchMove.h"

#include "platform/rtl/Error.h"

#include <QElapsedTimer>

namespace plat {

QString BatchCell::toString() const { return toVariant().toString(); }

QVariant BatchCell::toVariant() const
{
    switch (kind) {
    case Null:
        return {};
    case Text:
        return QString::fromUtf8(text, size);
    case Value:
        return value;
    }
    return {};
}

BatchMoveReader::~BatchMoveReader() = default;
BatchMoveWriter::~BatchMoveWriter() = default;

void BatchMoveJob::rowFailed(qint64 rowNo, const QString& message)
{
    if (m_errors)
        ++*m_errors;
    if (m_onError && m_onError(rowNo, message))
        return;
    throw DatabaseError(QStringLiteral("Row %1: %2").arg(rowNo).arg(message));
}

BatchMove::BatchMove() = default;
BatchMove::~BatchMove() = default;

void BatchMove::setReader(std::unique_ptr<BatchMoveReader> reader) { m_reader = std::move(reader); }
void BatchMove::setWriter(std::unique_ptr<BatchMoveWriter> writer) { m_writer = std::move(writer); }

namespace {

int indexOfName(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

qint64 BatchMove::Execute()
{
    if (!m_reader || !m_writer)
        throw DataSetError(QStringLiteral("A batch move needs a reader and a writer"));
    m_counts = {};
    m_abort.store(false, std::memory_order_relaxed);
    m_aborted = false;

    m_reader->open();
    struct ReaderCloser {
        BatchMoveReader* r;
        ~ReaderCloser() { r->close(); }
    } readerCloser{m_reader.get()};

    const QStringList sourceNames = m_reader->fieldNames();
    QStringList destNames = m_writer->fieldNames();

    // Source column of each destination field written.
    BatchMoveJob job;
    std::vector<int> sourceOf;
    if (m_mappings.empty()) {
        if (destNames.isEmpty()) {
            job.fieldNames = sourceNames;
            for (int i = 0; i < sourceNames.size(); ++i)
                sourceOf.push_back(i);
        } else {
            for (const QString& d : destNames) {
                const int s = indexOfName(sourceNames, d);
                if (s >= 0) {
                    job.fieldNames << d;
                    sourceOf.push_back(s);
                }
            }
        }
    } else {
        for (const BatchMoveMapping& m : m_mappings) {
            const int s = indexOfName(sourceNames, m.sourceFieldName);
            if (s < 0)
                throw DataSetError(QStringLiteral("Source field '%1' not found")
                                       .arg(m.sourceFieldName),
                                   m.sourceFieldName);
            QString dest = m.destinationFieldName.isEmpty() ? m.sourceFieldName
                                                            : m.destinationFieldName;
            if (!destNames.isEmpty()) {
                const int d = indexOfName(destNames, dest);
                if (d < 0)
                    throw DataSetError(
                        QStringLiteral("Destination field '%1' not found").arg(dest), dest);
                dest = destNames[d];
            }
            job.fieldNames << dest;
            sourceOf.push_back(s);
        }
    }
    if (job.fieldNames.isEmpty())
        throw DataSetError(QStringLiteral("The batch move maps no field"));

    job.mode = Mode;
    job.commitCount = CommitCount;
    if (Mode == BatchMoveMode::dmUpdate || Mode == BatchMoveMode::dmAppendUpdate
        || Mode == BatchMoveMode::dmDelete) {
        job.keyFields = KeyFields.isEmpty() ? m_writer->defaultKeyFields()
                                            : KeyFields.split(u';', Qt::SkipEmptyParts);
        if (job.keyFields.isEmpty())
            throw DataSetError(QStringLiteral("The batch move needs key fields for this mode"));
        for (QString& k : job.keyFields) {
            k = k.trimmed();
            const int i = indexOfName(job.fieldNames, k);
            if (i < 0)
                throw DataSetError(QStringLiteral("Key field '%1' is not mapped").arg(k), k);
            k = job.fieldNames[i];
            job.keyIndexes.push_back(i);
        }
    }
    job.m_errors = &m_counts.errors;
    if (OnError)
        job.m_onError = [this](qint64 row, const QString& msg) { return OnError(*this, row, msg); };

    m_writer->open(job);
    struct WriterCloser {
        BatchMoveWriter* w;
        ~WriterCloser() { w->close(); }
    } writerCloser{m_writer.get()};

    QElapsedTimer clock;
    clock.start();
    qint64 lastProgress = 0;
    const int blockRows = CommitCount > 0 ? CommitCount : 0;
    std::vector<const BatchCell*> cells(sourceOf.size());
    BatchRow row;
    int inBlock = 0;
    bool blockOpen = false;

    auto commit = [&] {
        m_writer->commitBlock();
        blockOpen = false;
        inBlock = 0;
        m_counts.inserted += job.blockInserted;
        m_counts.updated += job.blockUpdated;
        m_counts.deleted += job.blockDeleted;
        job.blockInserted = job.blockUpdated = job.blockDeleted = 0;
    };

    try {
        while (m_reader->readRow(row)) {
            ++m_counts.read;
            if (!blockOpen) {
                m_writer->beginBlock();
                blockOpen = true;
            }
            for (size_t i = 0; i < sourceOf.size(); ++i) {
                const size_t s = size_t(sourceOf[i]);
                static const BatchCell nullCell;
                cells[i] = s < row.size() ? &row[s] : &nullCell;
            }
            m_writer->writeRow(cells.data(), m_counts.read);
            if (blockRows && ++inBlock >= blockRows)
                commit();
            if (OnProgress && (m_counts.read & 255) == 0
                && clock.elapsed() - lastProgress >= ProgressInterval) {
                lastProgress = clock.elapsed();
                OnProgress(*this, m_counts);
            }
            if (m_abort.load(std::memory_order_relaxed)) {
                m_aborted = true;
                break;
            }
        }
        if (blockOpen)
            commit();
    } catch (...) {
        if (blockOpen)
            m_writer->rollbackBlock();
        throw;
    }
    if (OnProgress)
        OnProgress(*this, m_counts);
    return m_counts.read;
}

} // namespace plat
