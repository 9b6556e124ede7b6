/*
 * Supplies a batch move with its rows, one BatchRow for each readRow call until it returns false,
 * from delimited text, a dataset or an SQL query. A reader is opened first, which settles its
 * column names, then read, then closed. Text cells may point into the reader's own buffers instead
 * of owning their bytes, so a row has to be used before the next read. The read-ahead reader wraps
 * another one and runs it on a thread of its own, copying the texts into batches that circulate
 * between the two threads under one mutex. That thread has to be stopped before the inner reader
 * is reopened, closed or destroyed.
 */
#include "platform/db/BatchMoveReaders.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace plat {

// ---------------------------------------------------------------- text

BatchMoveTextReader::BatchMoveTextReader(QString fileName)
    : m_fileName(std::move(fileName))
{
}

BatchMoveTextReader::~BatchMoveTextReader() = default;

void BatchMoveTextReader::open()
{
    // A second open starts afresh: the old scanner and its bytes go before the problems and names
    // are built again.
    close();
    m_problems.clear();
    m_bytes.open(m_fileName, Legacy, &m_problems);
    m_scan = std::make_unique<DelimitedTextScanner>(
        QByteArray(1, Separator), Quote ? QByteArray(1, Quote) : QByteArray());
    // The scanner works on m_bytes in place and its plain cells point there, so the bytes must
    // stay open as long as rows are read.
    m_scan->setText(m_bytes.data(), m_bytes.size());

    m_names.clear();
    m_pending = false;
    if (!nextRecord())
        return;
    const std::vector<DelimitedCell>& cells = m_scan->cells();
    if (FirstRowNames) {
        for (size_t i = 0; i < cells.size(); ++i) {
            const QByteArrayView v = m_scan->value(cells[i], m_value);
            QString name = QString::fromUtf8(v).trimmed();
            if (name.isEmpty())
                name = QStringLiteral("Field%1").arg(i + 1);
            m_names << name;
        }
    } else {
        for (size_t i = 0; i < cells.size(); ++i)
            m_names << QStringLiteral("Field%1").arg(i + 1);
        // The record scanned for its cell count is already data. The flag makes readRow deliver it
        // without scanning on; otherwise the first row would be lost.
        m_pending = true;
    }
}

void BatchMoveTextReader::close()
{
    // The scanner goes first, as it points into the bytes that are closed next.
    m_scan.reset();
    m_bytes.close();
}

bool BatchMoveTextReader::nextRecord()
{
    while (m_scan && m_scan->next()) {
        // Problems are collected before the test for an empty line, so those found on skipped
        // lines are kept too.
        m_scan->reportProblems(m_problems);
        if (m_scan->recordSize() > 0) // empty lines carry no row
            return true;
    }
    return false;
}

bool BatchMoveTextReader::readRow(BatchRow& row)
{
    if (m_pending)
        m_pending = false;
    else if (!nextRecord())
        return false;
    const std::vector<DelimitedCell>& cells = m_scan->cells();
    // A short record is filled up with nulls and a long one keeps its extra cells: with 5 names, 3
    // cells give 5 with the last two null, and 7 cells give 7.
    const size_t n = std::max(cells.size(), size_t(m_names.size()));
    if (row.size() != n)
        row.resize(n);
    // A value built apart is never longer than the record's text: with that much room the
    // scratch text does not move while the row is built.
    m_scratch.clear();
    m_scratch.reserve(size_t(m_scan->recordSize()));
    for (size_t i = 0; i < cells.size(); ++i) {
        const DelimitedCell& c = cells[i];
        BatchCell& out = row[i];
        // Quotes tell an empty text from no value: in a,,"" the second cell is null and the third
        // is a text of length 0.
        out.kind = c.quoted || c.size > 0 ? BatchCell::Text : BatchCell::Null;
        // The cell's text stands in the file as it is, so the row points there and nothing is
        // copied.
        if (c.plain()) {
            out.text = c.data;
            out.size = c.size;
            continue;
        }
        const QByteArrayView v = m_scan->value(c, m_value);
        out.text = m_scratch.data() + m_scratch.size();
        out.size = v.size();
        m_scratch.append(v.data(), size_t(v.size()));
    }
    for (size_t i = cells.size(); i < n; ++i)
        row[i].kind = BatchCell::Null;
    return true;
}

// ---------------------------------------------------------------- dataset

void BatchMoveDataSetReader::open()
{
    if (!m_dataSet.Active())
        m_dataSet.Open();
    m_dataSet.CheckBrowseMode();
    // Without Rewind the reading starts at the record the dataset is on.
    if (Rewind)
        m_dataSet.First();
    m_started = false;
    m_rows = 0;
}

QStringList BatchMoveDataSetReader::fieldNames() const
{
    // Made cells follow the dataset's fields, the same order in which readRow lays out the row.
    QStringList names = m_dataSet.GetFieldNames();
    for (const MadeCell& m : MadeCells)
        names << m.name;
    return names;
}

bool BatchMoveDataSetReader::readRow(BatchRow& row)
{
    // With StayOnRow the dataset remains on the delivered record until the next call, so the step
    // forward is made here and not at the end of the previous read. The first call makes no step,
    // or it would skip a record.
    if (StayOnRow && m_started)
        m_dataSet.Next();
    m_started = true;
    // A loop, because the next block may turn out empty as well; the rows end when there is no
    // NextBlock or it returns false.
    while (m_dataSet.Eof())
        if (!NextBlock || !NextBlock())
            return false;
    const std::vector<Field*>& fields = m_dataSet.Fields();
    row.resize(fields.size() + MadeCells.size());
    ++m_rows;
    // Made while the dataset is still on this record. m_rows has already been raised, so the first
    // row is given the number 1.
    for (size_t k = 0; k < MadeCells.size(); ++k)
        MadeCells[k].make(m_dataSet, m_rows, row[fields.size() + k]);
    if (TextCells) {
        m_scratch.clear();
        // Offsets into m_scratch, with -1 for cells that don't use it. A pointer taken now could
        // go stale when a later field makes the buffer grow.
        m_scratchAt.assign(fields.size(), -1);
    }
    // The record's row in the storage, found once for all its fields.
    const RecordStore* store = m_dataSet.store();
    const RowId at = store ? m_dataSet.activeRow() : kNoRow;
    // Without a storage row every field counts as null. The test of at comes first, so a missing
    // store is not dereferenced.
    auto isNull = [&](const Field& f) { return at == kNoRow || store->isNull(f.column(), at); };
    for (size_t i = 0; i < fields.size(); ++i) {
        BatchCell& c = row[i];
        // Fields beyond the end of m_used are read, so an empty list means that all are wanted.
        if (i < m_used.size() && !m_used[i]) {
            // No one reads it: no value is made. (Only a value cell holds a value.)
            if (c.kind == BatchCell::Value)
                c.value = QVariant();
            c.kind = BatchCell::Null;
            continue;
        }
        const Field& f = *fields[i];
        // The forms are tried from here down: the field's own value form, a part of its text, a
        // text form, the stored text, and last a QVariant. A value form that returns false passes
        // the field on to the next; a null field skips them and ends at the bottom.
        if (TextCells && i < ValueForms.size() && ValueForms[i] && !isNull(f)
            && ValueForms[i](f, c))
            continue;
        if (TextCells && i < TextParts.size() && TextParts[i].bounds && f.Kind() == ValueKind::Text
            && !isNull(f)) {
            // Cuts a piece out of the stored text without copying: bounds of 2 and 6 give the 4
            // bytes from offset 2. When bounds returns false the cell is null, and a text that is
            // not UTF-8 goes on to the forms below.
            const TextRef text = store->textRef(f.column(), at);
            if (text.isUtf8()) {
                if (c.kind == BatchCell::Value)
                    c.value = QVariant();
                qsizetype begin = 0;
                qsizetype end = 0;
                if (!TextParts[i].bounds(
                        text.bytes(), text.length, TextParts[i].limit, begin, end)) {
                    c.kind = BatchCell::Null;
                    continue;
                }
                c.kind = BatchCell::Text;
                c.text = text.bytes() + begin;
                c.size = end - begin;
                continue;
            }
        }
        if (TextCells && i < TextForms.size() && TextForms[i] && !isNull(f)) {
            if (c.kind == BatchCell::Value)
                c.value = QVariant();
            const size_t from = m_scratch.size();
            if (!TextForms[i](f, m_scratch)) {
                // Takes back what the form had appended before it gave up. The cell's offset stays
                // -1, so the last loop leaves this null cell alone.
                m_scratch.resize(from);
                c.kind = BatchCell::Null;
                continue;
            }
            c.kind = BatchCell::Text;
            // Only the place and size are noted here; the pointer is set after the last field.
            m_scratchAt[i] = qsizetype(from);
            c.size = qsizetype(m_scratch.size() - from);
            continue;
        }
        if (TextCells && f.Kind() == ValueKind::Text && !isNull(f)) {
            const TextRef text = store->textRef(f.column(), at);
            if (c.kind == BatchCell::Value)
                c.value = QVariant();
            c.kind = BatchCell::Text;
            if (text.isUtf8()) {
                // UTF-8 cells, and Latin-1 that is ASCII, go as they stand.
                c.text = text.bytes();
                c.size = text.length;
                continue;
            }
            const size_t from = m_scratch.size();
            text.appendUtf8(m_scratch);
            m_scratchAt[i] = qsizetype(from);
            c.size = qsizetype(m_scratch.size() - from);
            continue;
        }
        if (isNull(f)) {
            c.kind = BatchCell::Null;
            c.value = QVariant();
        } else {
            c.kind = BatchCell::Value;
            c.value = f.Value();
        }
    }
    // The scratch buffer has stopped growing: the converted texts point into it now.
    if (TextCells)
        for (size_t i = 0; i < m_scratchAt.size(); ++i)
            if (m_scratchAt[i] >= 0)
                row[i].text = m_scratch.data() + m_scratchAt[i];
    if (!StayOnRow)
        m_dataSet.Next();
    return true;
}

// ---------------------------------------------------------------- read ahead

namespace {

constexpr size_t kAheadRows = 1024; // rows per batch
// Together at most 32 * 1024 = 32768 rows are held, which bounds the memory when the origin is
// faster than the target.
constexpr size_t kAheadBatches = 32; // batches in flight

} // namespace

// Rows with their texts copied into one buffer (the inner reader's texts last only until its
// next read).
struct BatchMoveReadAhead::Batch {
    // May be longer than count: clear() leaves the rows here, so their cells' memory is used again
    // by the next filling.
    std::vector<BatchRow> rows;
    size_t count = 0;
    std::string texts;
    std::vector<size_t> offsets; // of each text cell, in order

    // The row's cells move in (row gets a row of the batch's to fill again: a reader sets
    // every cell of the row it reads); their texts are copied.
    void add(BatchRow& row)
    {
        if (rows.size() <= count)
            rows.emplace_back();
        BatchRow& to = rows[count++];
        to.swap(row);
        for (const BatchCell& c : to)
            if (c.kind == BatchCell::Text) {
                // An offset and not a pointer, because texts may move while it grows; until seal()
                // the cells still point into the inner reader's buffers.
                offsets.push_back(texts.size());
                texts.append(c.text, size_t(c.size));
            }
    }
    // The texts have stopped growing: the cells point into them now.
    void seal()
    {
        // Walks the cells in the order add() met them, so the k-th offset belongs to the k-th text
        // cell: "ab", "cde" and "f" have offsets 0, 2 and 5.
        size_t k = 0;
        for (size_t r = 0; r < count; ++r)
            for (BatchCell& c : rows[r])
                if (c.kind == BatchCell::Text)
                    c.text = texts.data() + offsets[k++];
    }
    void clear()
    {
        count = 0;
        texts.clear();
        offsets.clear();
    }
};

// What the two threads share. The mutex guards both lists, the two flags and the error, and
// changed wakes either side. A batch outside the lists belongs to the one thread that took it,
// which works on it without the lock.
struct BatchMoveReadAhead::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    // Taken from the front and filled at the back, which keeps the origin's row order.
    std::deque<std::unique_ptr<Batch>> full;
    std::vector<std::unique_ptr<Batch>> spare;
    bool done = false; // the producer has given its last batch
    bool stop = false; // the move wants no more rows
    std::exception_ptr error;
    std::thread thread;
};

BatchMoveReadAhead::BatchMoveReadAhead(std::unique_ptr<BatchMoveReader> inner)
    : m_inner(std::move(inner))
{
}

BatchMoveReadAhead::~BatchMoveReadAhead()
{
    stop();
}

void BatchMoveReadAhead::open()
{
    // A thread from an earlier run may still be reading from the inner reader, so it is joined
    // before that is opened again.
    stop();
    m_inner->open();
}

QStringList BatchMoveReadAhead::fieldNames() const
{
    return m_inner->fieldNames();
}

void BatchMoveReadAhead::useFields(const std::vector<bool>& used)
{
    // Has to be called before the first readRow, since from then on the inner reader is in use by
    // the other thread.
    m_inner->useFields(used);
}

void BatchMoveReadAhead::produce()
{
    Shared& s = *m_shared;
    BatchRow row;
    std::unique_ptr<Batch> batch;
    try {
        for (;;) {
            {
                std::unique_lock lock(s.mutex);
                // Waits for a batch the move has finished with; this is what holds the reading
                // back when the move is slower.
                s.changed.wait(lock, [&] { return s.stop || !s.spare.empty(); });
                if (s.stop)
                    return;
                batch = std::move(s.spare.back());
                s.spare.pop_back();
            }
            batch->clear();
            bool more = true;
            // The count is tested first, so a full batch reads no row it could not keep, and more
            // stays true. 2500 rows make batches of 1024, 1024 and 452; 2048 rows make two full
            // ones and a last empty one, which readRow passes over.
            while (batch->count < kAheadRows && (more = m_inner->readRow(row)))
                batch->add(row);
            batch->seal();
            std::lock_guard lock(s.mutex);
            s.full.push_back(std::move(batch));
            // Set under the same lock as the push, so the move cannot see the end without the last
            // batch.
            s.done = !more;
            s.changed.notify_all();
            if (!more)
                return;
        }
    } catch (...) {
        std::lock_guard lock(s.mutex);
        // The rows read before the failure come first.
        if (batch && batch->count > 0) {
            batch->seal();
            s.full.push_back(std::move(batch));
        }
        // An exception must not leave the thread's function, as that would end the program. It is
        // kept for readRow, which throws it on the move's thread once the full batches are used
        // up.
        s.error = std::current_exception();
        s.done = true;
        s.changed.notify_all();
    }
}

bool BatchMoveReadAhead::readRow(BatchRow& row)
{
    // The thread starts with the first row, not in open, so that fieldNames and useFields can
    // still reach the inner reader undisturbed.
    if (!m_started) {
        m_started = true;
        m_shared = std::make_unique<Shared>();
        for (size_t i = 0; i < kAheadBatches; ++i)
            m_shared->spare.push_back(std::make_unique<Batch>());
        m_shared->thread = std::thread([this] { produce(); });
    }
    Shared& s = *m_shared;
    while (!m_current || m_next >= m_current->count) {
        std::unique_lock lock(s.mutex);
        // The used batch goes back to be filled again, which overwrites its texts; the row
        // delivered last is therefore no longer valid after this call.
        if (m_current)
            s.spare.push_back(std::move(m_current));
        m_next = 0;
        s.changed.notify_all();
        s.changed.wait(lock, [&] { return !s.full.empty() || s.done; });
        // Reached only with done set. The exchange empties the error, so it is thrown once and
        // later calls return false.
        if (s.full.empty()) {
            if (s.error)
                std::rethrow_exception(std::exchange(s.error, nullptr));
            return false;
        }
        m_current = std::move(s.full.front());
        s.full.pop_front();
    }
    // The batch's row moves out; the caller's old row takes its place, to be filled again.
    row.swap(m_current->rows[m_next++]);
    return true;
}

void BatchMoveReadAhead::stop() noexcept
{
    if (!m_shared)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        // Set under the lock, so the change cannot fall between the producer's test and its wait,
        // where the wake-up would be missed.
        m_shared->stop = true;
        m_shared->changed.notify_all();
    }
    // The producer looks at stop only between batches, so this may wait until it has read up to
    // 1024 more rows.
    if (m_shared->thread.joinable())
        m_shared->thread.join();
    m_shared.reset();
    m_current.reset();
    m_next = 0;
    m_started = false;
}

void BatchMoveReadAhead::close()
{
    // The thread must be gone before the inner reader closes what it reads from.
    stop();
    m_inner->close();
}

// ---------------------------------------------------------------- query

BatchMoveSQLReader::BatchMoveSQLReader(Connection& connection, QString sql, QVariantList params)
    : m_connection(connection)
    , m_sql(std::move(sql))
    , m_params(std::move(params))
{
}

// Defined here, where QSqlQuery is a complete type, which unique_ptr needs to delete it.
BatchMoveSQLReader::~BatchMoveSQLReader() = default;

void BatchMoveSQLReader::open()
{
    if (!m_connection.Connected())
        m_connection.Open();
    m_query = std::make_unique<QSqlQuery>(m_connection.database());
    // Rows are read once from first to last, so the driver need not keep those already passed.
    m_query->setForwardOnly(true);
    // Prepared before the values are bound, which then fill the placeholders by position in the
    // order of m_params.
    bool ok = m_query->prepare(m_sql);
    if (ok) {
        for (const QVariant& v : m_params)
            m_query->addBindValue(v);
        ok = m_query->exec();
    }
    if (!ok) {
        // The text is copied before the query is dropped. fail is relied on not to return, as
        // m_query is used again below.
        const QString message = m_query->lastError().text();
        m_query.reset();
        m_connection.fail(message, m_sql);
    }
    m_names.clear();
    const QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i)
        m_names << rec.fieldName(i);
}

bool BatchMoveSQLReader::readRow(BatchRow& row)
{
    // No query means that open has not run, or that the reader was closed or dropped its query
    // after an error.
    if (!m_query)
        return false;
    if (!m_query->next()) {
        // A fetch that stops on an error is no end of the origin: the rows after it would be
        // missing from a move that looked complete.
        if (m_query->lastError().type() != QSqlError::NoError) {
            const QString message = m_query->lastError().text();
            m_query.reset();
            m_connection.fail(message, m_sql);
        }
        return false;
    }
    const int n = int(m_names.size());
    row.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        BatchCell& c = row[size_t(i)];
        c.value = m_query->value(i);
        // The value is stored in both cases, but a null is marked by its kind, which is what the
        // writers test.
        c.kind = c.value.isNull() ? BatchCell::Null : BatchCell::Value;
    }
    return true;
}

void BatchMoveSQLReader::close()
{
    // Ends the result set; the connection stays open, even if open() was what connected it.
    m_query.reset();
}

} // namespace plat
