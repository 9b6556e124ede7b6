#include "platform/db/BatchMove.h"

#include "platform/rtl/Error.h"

#include <QElapsedTimer>
#include <exception>

namespace plat {

QString BatchCell::toString() const
{
    return toVariant().toString();
}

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
BatchMoveMappingItem::~BatchMoveMappingItem() = default;

QVariant BatchMoveMappingItem::constantValue() const
{
    const QString& e = SourceExpression;
    if (e.size() >= 2 && e.front() == u'\'' && e.back() == u'\'') {
        QString text = e.mid(1, e.size() - 2);
        text.replace(QStringLiteral("''"), QStringLiteral("'"));
        return text;
    }
    bool ok = false;
    const qlonglong n = e.toLongLong(&ok);
    if (ok)
        return n;
    const double d = e.toDouble(&ok);
    if (ok)
        return d;
    return e;
}
BatchMoveWriter::~BatchMoveWriter() = default;

void BatchMoveJob::rowFailed(qint64 rowNo, const QString& message)
{
    if (m_errors)
        ++*m_errors;
    if (m_onError && m_onError(rowNo, message))
        return;
    if (m_failedRow)
        *m_failedRow = rowNo;
    throw DatabaseError(QStringLiteral("Row %1: %2").arg(rowNo).arg(message));
}

void BatchMoveJob::blockRefusedLate(qint64 firstRow, qint64 insertedBefore)
{
    if (m_late)
        *m_late = { firstRow, insertedBefore };
}

BatchMove::BatchMove() = default;
BatchMove::~BatchMove() = default;

void BatchMove::setReader(std::unique_ptr<BatchMoveReader> reader)
{
    m_reader = std::move(reader);
}
void BatchMove::setWriter(std::unique_ptr<BatchMoveWriter> writer)
{
    m_writer = std::move(writer);
}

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
    } readerCloser { m_reader.get() };

    // Source column of each destination field written (-1: the item's constant).
    BatchMoveJob job;
    std::vector<int> sourceOf;
    std::vector<BatchCell> constants;
    mapFields(job, sourceOf, constants);
    prepareJob(job);
    // Where a writer tells of a block it found refused only after later ones were opened.
    BatchMoveJob::LateRefusal late;
    job.m_late = &late;

    m_writer->open(job);
    struct WriterCloser {
        BatchMoveWriter* w;
        ~WriterCloser() { w->close(); }
    } writerCloser { m_writer.get() };

    moveRows(job, sourceOf, constants);
    if (OnProgress)
        OnProgress(*this, m_counts);
    return m_counts.read;
}

void BatchMove::mapFields(
    BatchMoveJob& job, std::vector<int>& sourceOf, std::vector<BatchCell>& constants)
{
    const QStringList sourceNames = m_reader->fieldNames();
    QStringList destNames = m_writer->fieldNames();

    auto destinationName = [&](const QString& source, const QString& destination) {
        QString dest = destination.isEmpty() ? source : destination;
        if (!destNames.isEmpty()) {
            const int d = indexOfName(destNames, dest);
            if (d < 0)
                throw DataSetError(
                    QStringLiteral("Destination field '%1' not found").arg(dest), dest);
            dest = destNames[d];
        }
        return dest;
    };
    auto sourceIndex = [&](const QString& name) {
        const int s = indexOfName(sourceNames, name);
        if (s < 0)
            throw DataSetError(QStringLiteral("Source field '%1' not found").arg(name), name);
        return s;
    };
    if (!m_items.empty()) {
        constants.resize(m_items.size());
        for (size_t i = 0; i < m_items.size(); ++i) {
            const BatchMoveMappingItem& item = *m_items[i];
            if (!item.SourceExpression.isEmpty()) {
                constants[i].kind = BatchCell::Value;
                constants[i].value = item.constantValue();
                sourceOf.push_back(-1);
            } else {
                sourceOf.push_back(sourceIndex(item.SourceFieldName));
            }
            job.fieldNames << destinationName(item.SourceFieldName, item.DestinationFieldName);
        }
    } else if (m_mappings.empty()) {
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
            const int s = sourceIndex(m.sourceFieldName);
            job.fieldNames << destinationName(m.sourceFieldName, m.destinationFieldName);
            sourceOf.push_back(s);
        }
    }
    if (job.fieldNames.isEmpty())
        throw DataSetError(QStringLiteral("The batch move maps no field"));
    {
        std::vector<bool> used(size_t(sourceNames.size()), false);
        for (const int s : sourceOf)
            if (s >= 0 && size_t(s) < used.size())
                used[size_t(s)] = true;
        m_reader->useFields(used);
    }
}

void BatchMove::prepareJob(BatchMoveJob& job)
{
    job.mode = Mode;
    job.commitCount = CommitCount;
    if (Mode == BatchMoveMode::dmUpdate || Mode == BatchMoveMode::dmAppendUpdate
        || Mode == BatchMoveMode::dmDelete) {
        // With OnFindDestRecord the caller finds the records: key fields are optional.
        job.keyFields = KeyFields.isEmpty() && !OnFindDestRecord
            ? m_writer->defaultKeyFields()
            : KeyFields.split(u';', Qt::SkipEmptyParts);
        if (job.keyFields.isEmpty() && !OnFindDestRecord)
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
    m_failedRow = 0;
    job.m_failedRow = &m_failedRow;
    if (OnFindDestRecord)
        job.findDestRecord = [this] {
            bool found = false;
            OnFindDestRecord(*this, found);
            return found;
        };
    if (OnError)
        job.m_onError = [this](qint64 row, const QString& msg) { return OnError(*this, row, msg); };
}

void BatchMove::moveRows(
    BatchMoveJob& job, const std::vector<int>& sourceOf, const std::vector<BatchCell>& constants)
{
    const BatchMoveJob::LateRefusal& late = *job.m_late;
    QElapsedTimer clock;
    clock.start();
    qint64 lastProgress = 0;
    const int blockRows = CommitCount > 0 ? CommitCount : 0;
    const bool valueEvents = OnWriteValue && !m_items.empty();
    std::vector<const BatchCell*> sources(sourceOf.size());
    m_sources = &sources;
    struct SourcesReset {
        const std::vector<const BatchCell*>*& sources;
        ~SourcesReset() { sources = nullptr; }
    } sourcesReset { m_sources };
    std::vector<const BatchCell*> computedCells(sourceOf.size());
    std::vector<BatchCell> computed(valueEvents ? sourceOf.size() : 0);
    for (size_t i = 0; i < computed.size(); ++i)
        computedCells[i] = &computed[i];
    BatchRow row;
    int inBlock = 0;
    bool blockOpen = false;
    m_blockFirstRow = 0;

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
            for (size_t i = 0; i < sourceOf.size(); ++i) {
                static const BatchCell nullCell;
                const int s = sourceOf[i];
                sources[i] = s < 0           ? &constants[i]
                    : size_t(s) < row.size() ? &row[size_t(s)]
                                             : &nullCell;
            }
            BatchMoveAction action = BatchMoveAction::paDefault;
            if (OnWriteRecord)
                OnWriteRecord(*this, action);
            if (action != BatchMoveAction::paSkip) {
                if (!blockOpen) {
                    job.blockFirstRow = m_counts.read;
                    m_writer->beginBlock();
                    blockOpen = true;
                    m_blockFirstRow = m_counts.read;
                }
                if (m_writer->prepareRow(sources.data(), m_counts.read)) {
                    if (valueEvents) {
                        for (size_t i = 0; i < sources.size(); ++i) {
                            if (!m_items[i]->ValueEvent) {
                                computedCells[i] = sources[i];
                                continue;
                            }
                            computedCells[i] = &computed[i];
                            QVariant v = sources[i]->toVariant();
                            OnWriteValue(*this, *m_items[i], v);
                            BatchCell& c = computed[i];
                            c.kind = v.isValid() ? BatchCell::Value : BatchCell::Null;
                            c.value = std::move(v);
                        }
                        m_writer->writeRow(computedCells.data(), m_counts.read);
                    } else {
                        m_writer->writeRow(sources.data(), m_counts.read);
                    }
                }
                if (blockRows && ++inBlock >= blockRows)
                    commit();
            }
            if (OnProgress) {
                const bool statistics
                    = StatisticsInterval > 0 && m_counts.read % StatisticsInterval == 0;
                if (statistics
                    || (StatisticsInterval <= 0 && (m_counts.read & 255) == 0
                        && clock.elapsed() - lastProgress >= ProgressInterval)) {
                    lastProgress = clock.elapsed();
                    OnProgress(*this, m_counts);
                }
            }
            if (m_abort.load(std::memory_order_relaxed)) {
                m_aborted = true;
                break;
            }
        }
        if (blockOpen)
            commit();
        m_writer->settle();
        m_writer->finishMove();
    } catch (...) {
        // The rows the writer has yet to write go first: a refusal among them came before
        // the failure in hand.
        std::exception_ptr failure = std::current_exception();
        try {
            m_writer->settle();
        } catch (...) {
            failure = std::current_exception();
        }
        // A block refused late is still open in the database, whatever the move opened since.
        if (blockOpen || late.firstRow > 0)
            m_writer->rollbackBlock();
        if (late.firstRow > 0) {
            m_blockFirstRow = late.firstRow;
            m_counts.inserted = late.insertedBefore;
        }
        std::rethrow_exception(failure);
    }
}

} // namespace plat
