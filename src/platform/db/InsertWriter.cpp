/*
 * Writes rows of a record store or of ready text rows into one table, either one INSERT per row or
 * as a bulk block under a savepoint. insert() goes through a statement that prepare() keeps until
 * the fields or the connection's transaction serial change. In bulk, lines are buffered first,
 * startCopy opens the savepoint, putCopy passes on what is buffered, and endCopy releases the
 * savepoint or rolls back to it and reports the refused line. PostgreSQL gets COPY, the MySQL kind
 * LOAD DATA, and SQLite INSERTs of many rows. The last two run on a worker thread that shares the
 * connection's handle, so the caller must wait for that thread before it uses the connection or
 * reads the outcome.
 */
#include "InsertWriter.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/RecordStore.h"
#include "platform/db/SqlCommandBuilder.h"
#include "platform/db/SqliteRows.h"
#include "platform/db/StoreLoader.h"
#include "platform/db/TextRows.h"
#include "platform/rtl/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>

#include "platform/db/NativeText.h"

namespace plat {

namespace {

bool isAscii(const char* p, qsizetype n)
{
    return allAscii(p, n);
}

// A double as the Qt drivers send it: the shortest text that reads back as the same value.
QByteArray doubleText(double d)
{
    // NaN and the infinities are spelled out here because QString::number would give "nan" and
    // "inf"; negative infinity becomes "-Infinity".
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
}

// Compares the pointers in order. The same fields in another order count as different, which they
// must, since parameter positions follow the order of the list.
bool sameFields(const std::vector<const Field*>& a, const std::vector<const Field*>& b)
{
    return a == b;
}

// A thread that runs one job at a time for its owner: the owner fills what the job reads,
// hands it over under the lock (handOver), and waits for the thread to be idle before it
// touches that again (wait). Its owner's destructor must stop it before the job's data goes.
struct HandOffThread {
    std::mutex mutex;
    std::condition_variable changed;
    // True from handOver until the job has returned. Like quit, it is read and changed only under
    // the mutex.
    bool busy = false;
    bool quit = false;
    std::thread thread;

    // Ends and joins the thread. A job already handed over is still finished, because run() tests
    // busy before it gives up. Does nothing when no thread was started, so it may be called
    // repeatedly.
    void stop() noexcept
    {
        if (!thread.joinable())
            return;
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
        // The owner outlives a closed connection: once it is open again, the next job starts
        // a thread that must wait for jobs, not end after its first one.
        quit = false;
    }

    // Returns at once when no job was ever handed over, as busy is then still false.
    void wait() noexcept
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
    }

    // Starts the thread with job when it does not run, then gives it a job: take runs under
    // the lock (the job's data changes hands there).
    template <class Job, class Take> void handOver(Job job, Take take)
    {
        // The job is captured only when the thread starts; later calls reuse that first one and
        // ignore their own argument. A job must therefore find its data through its owner and not
        // through values captured per call.
        if (!thread.joinable())
            thread = std::thread([this, job] { run(job); });
        {
            // There is no test for a job still running: the caller must have waited before, or
            // take would exchange the data under the thread.
            const std::lock_guard lock(mutex);
            take();
            busy = true;
        }
        changed.notify_all();
    }

private:
    template <class Job> void run(Job job)
    {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                // Woken by a new job or by stop(). With both pending, busy wins and the job runs;
                // the thread ends on the next round, when busy is false and quit still set.
                changed.wait(lock, [this] { return busy || quit; });
                if (!busy)
                    return;
            }
            // Runs without the lock, so that the owner can enter wait() or stop() meanwhile. The
            // job must not throw: an exception that leaves a thread's function ends the program.
            job();
            {
                const std::lock_guard lock(mutex);
                busy = false;
            }
            changed.notify_all();
        }
    }
};

} // namespace

// SQLite has no COPY: the rows of one are written by a thread of its own through the prepared
// INSERT, a block at a time, while the posts go on and the next block is made. The thread has
// the connection to itself while it writes: every other use of the driver waits for it
// (waitForWrites), and the savepoint around the rows is set and ended between blocks.
struct InsertWriter::SqliteStream {
    struct Block {
        detail::SqliteHeldRows values;
        qint64 rows = 0;
        void clear()
        {
            values.clear();
            rows = 0;
        }
    };

    Block building; // the caller's
    Block sending; // the thread's while it is busy
    qint64 handed = 0; // rows handed to the thread since the COPY started

    // Belongs to the InsertWriter (its m_rows). It is set under the lock at each hand-over, so the
    // thread sees the one meant for its block.
    detail::SqliteRowWriter* writer = nullptr;
    qint64 firstLine = 0; // of the block being written: the rows handed before it
    // The first row the database refused since the COPY started (1-based), and its message.
    qint64 failedLine = 0;
    QString error;
    QString caption;
    HandOffThread worker;

    // The thread is joined before the members go, since it works on them and since destroying a
    // joinable std::thread ends the program.
    ~SqliteStream() { stop(); }
    void stop() noexcept { worker.stop(); }
    void wait() noexcept { worker.wait(); }

    // The block built so far goes to the thread once it has written the one before.
    void hand(detail::SqliteRowWriter* rows)
    {
        wait();
        worker.handOver(
            [this] {
                // After a refusal the rest is not written: the whole COPY is taken back anyway.
                if (failedLine == 0)
                    write();
            },
            [&] {
                // Swapping avoids copying the rows. With blocks of 500 and 300 rows, the first
                // gets firstLine 0 and leaves handed at 500; the second gets firstLine 500 and
                // leaves it at 800.
                std::swap(building, sending);
                writer = rows;
                firstLine = handed;
                handed += sending.rows;
            });
        // After the swap this is the block written before. The thread no longer looks at it, so it
        // is emptied without the lock and its place reused.
        building.clear();
    }

    // The values bound as the native insert binds them, in statements of many rows; the
    // first refused row stops the rest.
    void write()
    {
        writer->write(
            sending.values, size_t(sending.rows), [](size_t) {},
            [this](size_t r, const QString& message) {
                error = caption + QStringLiteral(": Unable to fetch row: ") + message;
                // r counts from 0 within the block and failedLine from 1 within the COPY: with
                // firstLine 500 and r = 2 the refused row is 503. A value other than 0 also makes
                // the following jobs skip their rows.
                failedLine = firstLine + qint64(r) + 1;
                return false;
            });
    }
};

// MariaDB: each block's LOAD DATA runs on a thread of its own, on the client handle, with the
// savepoint around it, so that the server stores one block while the next is made. Every
// other use of the connection's driver waits for it first (waitForWrites); the caller reads
// the outcome, which the thread writes while it is busy, once it is idle.
struct InsertWriter::MariaDbStream {
    mariadb::LoadText sending; // the thread's while it is busy
    st_mysql* handle = nullptr;
    // A savepoint statement that failed on the thread, and its message.
    const char* failedSql = nullptr;
    QString failure;

    HandOffThread worker;

    // Joins before handle and the lines go, for the same reason as in SqliteStream.
    ~MariaDbStream() { stop(); }
    void stop() noexcept { worker.stop(); }
    void wait() noexcept { worker.wait(); }

    // The lines go to the thread (it is idle): load runs them.
    void hand(mariadb::LoadText& lines, InsertWriter* writer)
    {
        // The swap leaves the lines of the block before in the caller's buffer, which putCopy then
        // clears. The job captures only the writer, so the same job serves each later block.
        worker.handOver([writer] { writer->loadHanded(); }, [&] { std::swap(lines, sending); });
    }

    // A statement without rows on the handle; a failure is kept for the caller.
    bool exec(const char* sql) noexcept
    {
        // The first failure blocks further statements until failedSql is cleared by mariaDbLoaded,
        // startCopy or abortCopy. So the kept message is that of the original cause and not of a
        // statement that failed after it.
        if (failedSql)
            return false;
        QString error;
        if (mariadb::exec(handle, sql, error))
            return true;
        failedSql = sql;
        failure = error;
        return false;
    }
};

// sqlite3_threadsafe() is 0 for a library built without mutexes. Such a build must not be used
// from several threads, so rows cannot be streamed through a worker there.
bool InsertWriter::sqliteStreams()
{
    return sqlite3_threadsafe() != 0;
}

// Only waits. A refusal met by the thread stays stored and is reported by endCopy, not here. Costs
// next to nothing when no stream exists or its thread is idle.
void InsertWriter::waitForWrites() noexcept
{
    if (m_stream)
        m_stream->wait();
    if (m_mariaDb)
        m_mariaDb->wait();
}

bool InsertWriter::isSqlite() const
{
    return m_connection.driver().kind == DriverKind::SQLite;
}

void InsertWriter::sqliteExec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_sqlite, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before it is freed, and freed before fail is called, so no SQLite
        // memory is held when control leaves there. Without a message of its own the handle's last
        // error is used.
        const QString error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_sqlite));
        sqlite3_free(message);
        m_connection.fail(
            m_connection.driver().caption + QStringLiteral(": ") + error, QString::fromLatin1(sql));
    }
}

// The variant for cleaning up: a failure is only a false result, as abortCopy is noexcept and has
// nobody to report to. Without a handle it returns false.
bool InsertWriter::sqliteTry(const char* sql) noexcept
{
    return m_sqlite && sqlite3_exec(m_sqlite, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

InsertWriter::InsertWriter(Connection& connection, const SqlCommandBuilder& builder)
    : m_connection(connection)
    , m_builder(builder)
{
}

InsertWriter::~InsertWriter()
{
    // m_owning means that the connection knows this writer and is still there; connectionClosing
    // clears it. abortCopy must come before reset, because on SQLite it needs the m_sqlite handle
    // that reset sets to null.
    if (m_owning) {
        abortCopy();
        reset();
        m_connection.removeStatementOwner(this);
    }
    if (m_stream)
        m_stream->stop();
    if (m_mariaDb)
        m_mariaDb->stop();
}

void InsertWriter::connectionClosing() noexcept
{
    // The connection goes: nothing of it may be touched after this.
    m_owning = false;
    // The threads are joined first, since they use the handle and the statements that reset
    // releases. No savepoint is ended here: m_copying is just cleared, so a later endCopy or
    // abortCopy sends nothing.
    if (m_stream)
        m_stream->stop();
    if (m_mariaDb)
        m_mariaDb->stop();
    clearCopy();
    m_copying = false;
    m_pg = nullptr;
    reset();
}

// Tells whether the switches on Kind() further down can handle each of the fields. One field of
// another kind sends the whole SQLite insert through QSqlQuery. An empty list counts as plain.
bool InsertWriter::plainKinds(const std::vector<const Field*>& fields)
{
    for (const Field* f : fields) {
        switch (f->Kind()) {
        case ValueKind::Text:
        case ValueKind::Integer:
        case ValueKind::Float:
        case ValueKind::Boolean:
            break;
        default:
            return false;
        }
    }
    return true;
}

void InsertWriter::reset()
{
    // The worker may still be stepping the statements released below.
    waitForWrites();
    // prepareRows gave m_stmt to this object as well, so it lets go before the statement is
    // finalized.
    if (m_rows)
        m_rows->reset();
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_query.reset();
    m_sqlite = nullptr;
    m_prepared = false;
    m_values.clear();
    m_generated.clear();
}

void InsertWriter::prepare(
    const std::vector<const Field*>& values, const std::vector<const Field*>& generated)
{
    Connection& c = m_connection;
    // The kept statement serves only the same fields in the same order within the same transaction
    // serial. Otherwise everything is prepared anew.
    if (m_prepared && m_serial == c.transactionSerial() && sameFields(values, m_values)
        && sameFields(generated, m_generated))
        return;
    reset();
    const DriverKind kind = c.driver().kind;
    QString sql;
    // Without values the row consists of the columns' defaults. MySQL has no DEFAULT VALUES clause
    // and takes empty lists instead.
    if (!values.empty()) {
        QStringList names;
        for (const Field* f : values)
            names << f->FieldName();
        sql = m_builder.insertSql(names);
    } else if (kind == DriverKind::MySQL) {
        sql = QStringLiteral("INSERT INTO %1 () VALUES ()").arg(m_builder.quotedTable());
    } else {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_builder.quotedTable());
    }
    // Only these two kinds get the generated values back from the statement itself. For the others
    // the insert functions ask for the last inserted id, which can fill only the first generated
    // field.
    m_returning
        = !generated.empty() && (kind == DriverKind::PostgreSQL || kind == DriverKind::Firebird);
    if (m_returning) {
        QStringList names;
        for (const Field* f : generated)
            names << m_builder.quote(f->FieldName());
        sql += QStringLiteral(" RETURNING ") + names.join(QStringLiteral(", "));
    }
    // For other kinds of fields m_sqlite stays null, and the branch below prepares a QSqlQuery on
    // SQLite too.
    if (kind == DriverKind::SQLite && plainKinds(values))
        m_sqlite = native::handleOf<sqlite3>(c, "sqlite3*");
    if (m_sqlite) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_sqlite, text.constData(), int(text.size()), &m_stmt, nullptr)
            != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
            m_stmt = nullptr;
            m_sqlite = nullptr;
            c.fail(c.driver().caption + QStringLiteral(": ") + message, sql);
        }
        // One string per parameter. It keeps converted text alive until the statement has run,
        // because insertNative binds without letting SQLite copy.
        m_scratch.assign(values.size(), std::string());
    } else if (kind != DriverKind::Firebird && kind != DriverKind::InterBase) {
        auto q = std::make_unique<QSqlQuery>(c.database());
        if (!q->prepare(sql))
            c.fail(native::errorText(c, q->lastError()), sql);
        m_query = std::move(q);
    }
    // Registered once, so that the connection can announce its closing through connectionClosing
    // before the statement's handle is gone.
    if (!m_owning) {
        c.addStatementOwner(this);
        m_owning = true;
    }
    m_sql = sql;
    m_values = values;
    m_generated = generated;
    m_serial = c.transactionSerial();
    // Set last: after a failure above, the flag is still false from reset() and the next insert
    // prepares again.
    m_prepared = true;
}

void InsertWriter::insert(RecordStore& store, RowId row, const std::vector<const Field*>& values,
    const std::vector<const Field*>& generated)
{
    prepare(values, generated);
    // m_stmt exists only for SQLite with plain fields; insertBound does the rest through Qt.
    if (m_stmt)
        insertNative(store, row, values, generated);
    else
        insertBound(store, row, values, generated);
}

void InsertWriter::insertBound(RecordStore& store, RowId row,
    const std::vector<const Field*>& values, const std::vector<const Field*>& generated)
{
    Connection& c = m_connection;
    // Firebird keeps a table in use by a prepared statement (another attachment's DROP or
    // ALTER waits for it) and its driver ends the own transaction of a result-returning
    // statement only when the statement is freed: there an insert gets a statement per row.
    std::unique_ptr<QSqlQuery> once;
    // m_query is empty here only for Firebird and InterBase, where prepare() makes just the SQL
    // text.
    if (!m_query) {
        once = std::make_unique<QSqlQuery>(c.database());
        if (!once->prepare(m_sql))
            c.fail(native::errorText(c, once->lastError()), m_sql);
    }
    QSqlQuery& q = once ? *once : *m_query;
    const DriverKind kind = c.driver().kind;
    if (kind == DriverKind::Firebird || kind == DriverKind::InterBase) {
        if (!m_nullRefusalsRead) {
            // Set before the columns are read, so a failed read is not tried again for each row.
            // The checks below then cover only the columns collected so far, and the server
            // decides about the others.
            m_nullRefusalsRead = true;
            try {
                for (const ColumnInfo& col : c.fields(m_builder.quotedTable()))
                    if (!col.nullable)
                        m_nullRefusals.emplace_back(col.name.toUpper(),
                            SqlCommandBuilder::nullRefusal(
                                m_builder.quotedTable(), m_builder.quote(col.name)));
            } catch (const DatabaseError&) {
            }
        }
        // A null in a column that takes none is refused here with the prepared message, before the
        // statement is executed. Names are compared in upper case on both sides.
        for (const Field* f : values) {
            if (!f->isNullAt(row))
                continue;
            const QString name = f->FieldName().toUpper();
            for (const auto& [column, refusal] : m_nullRefusals)
                if (column == name)
                    c.fail(refusal, m_sql);
        }
    }
    m_builder.bindValues(q, values, row);
    if (!q.exec())
        c.fail(native::errorText(c, q.lastError()), m_sql);
    for (size_t k = 0; k < generated.size(); ++k) {
        const Field* f = generated[k];
        store.setNull(f->column(), row);
        QVariant v;
        if (m_returning) {
            if (k == 0 && !q.isActive())
                break;
            if (k == 0 && !q.next())
                break;
            // The result's columns stand in the order of generated, since prepare() built the
            // RETURNING list from it: generated[1] is column 1.
            v = q.value(int(k));
        } else if (k == 0) {
            // The id belongs to the first generated field. Further ones get an empty QVariant.
            v = q.lastInsertId();
        }
        StoreLoader::write(store, f->column(), row, store.defs()[f->column()], v);
    }
    // The kept statement gives up its result set so that it can be executed for the next row. A
    // statement made for one row ends with this function instead.
    if (m_returning && !once)
        q.finish();
}

void InsertWriter::insertNative(RecordStore& store, RowId row,
    const std::vector<const Field*>& values, const std::vector<const Field*>& generated)
{
    // The values as QSQLITE binds them: text as text, whole numbers and booleans as
    // integers, floats as doubles.
    for (size_t i = 0; i < values.size(); ++i) {
        const Field& f = *values[i];
        // SQLite numbers parameters from 1, so values[0] is bound as parameter 1.
        const int p = int(i) + 1;
        const int col = f.column();
        if (store.isNull(col, row)) {
            sqlite3_bind_null(m_stmt, p);
            continue;
        }
        switch (f.Kind()) {
        case ValueKind::Text: {
            const TextRef t = store.textRef(col, row);
            const char* data = static_cast<const char*>(t.data);
            if (t.utf16()) {
                // The size is wanted in bytes: 5 UTF-16 units are 10 bytes. SQLITE_STATIC makes
                // SQLite read the store's own memory, which must stay unchanged until the step
                // below.
                sqlite3_bind_text16(m_stmt, p, t.data, int(t.length * 2), SQLITE_STATIC);
            } else if (t.utf8() || isAscii(data, t.length)) {
                // A null pointer would be bound as NULL, so empty text passes "" to remain an
                // empty string. ASCII bytes are the same in Latin-1 and UTF-8 and need no
                // conversion.
                sqlite3_bind_text(m_stmt, p, t.length ? data : "", int(t.length), SQLITE_STATIC);
            } else {
                // Latin-1 with bytes above 127 has to become UTF-8: the single byte E9 turns into
                // C3 A9. The result is stored in m_scratch because a temporary would be gone
                // before the step.
                m_scratch[i] = QString::fromLatin1(data, t.length).toStdString();
                sqlite3_bind_text(
                    m_stmt, p, m_scratch[i].c_str(), int(m_scratch[i].size()), SQLITE_STATIC);
            }
            break;
        }
        case ValueKind::Boolean:
            sqlite3_bind_int(m_stmt, p, store.int64At(col, row) != 0 ? 1 : 0);
            break;
        case ValueKind::Integer:
            sqlite3_bind_int64(m_stmt, p, sqlite3_int64(store.int64At(col, row)));
            break;
        case ValueKind::Float:
            sqlite3_bind_double(m_stmt, p, store.doubleAt(col, row));
            break;
        default:
            sqlite3_bind_null(m_stmt, p);
            break; // not reached: plain kinds only
        }
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The message is fetched before the calls below, as later calls on the handle may replace
        // it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_connection.fail(
            m_connection.driver().caption + QStringLiteral(": Unable to fetch row: ") + message,
            m_sql);
    }
    sqlite3_reset(m_stmt);
    // A reset alone keeps the bindings, which point into the store and m_scratch. Clearing them
    // leaves no pointer to memory that may change before the next row.
    sqlite3_clear_bindings(m_stmt);
    for (size_t k = 0; k < generated.size(); ++k) {
        const Field* f = generated[k];
        store.setNull(f->column(), row);
        const QVariant v
            = k == 0 ? QVariant(qlonglong(sqlite3_last_insert_rowid(m_sqlite))) : QVariant();
        StoreLoader::write(store, f->column(), row, store.defs()[f->column()], v);
    }
}

void InsertWriter::addCopyLine(
    const RecordStore& store, const std::vector<const Field*>& values, RowId row)
{
    if (m_connection.driver().kind == DriverKind::MySQL) {
        addLoadLine(store, values, row);
        return;
    }
    if (isSqlite()) {
        addStreamLine(store, values, row);
        return;
    }
    // Builds one line of COPY's text format, with tabs between the columns: the values 7, null and
    // "a" give 7, tab, \N, tab, a, newline.
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            m_copy.push_back('\t');
        const Field& f = *values[i];
        const int col = f.column();
        if (store.isNull(col, row)) {
            // The null marker is appended directly and not through appendCopyText, which is for
            // the data.
            m_copy.append("\\N");
            continue;
        }
        switch (f.Kind()) {
        case ValueKind::Text: {
            const TextRef t = store.textRef(col, row);
            const char* data = static_cast<const char*>(t.data);
            // latin1() is asked before isAscii because UTF-16 must not be scanned as single bytes.
            // UTF-16 and Latin-1 with other characters are converted to UTF-8 through a QString.
            if (t.utf8() || (t.latin1() && isAscii(data, t.length))) {
                native::appendCopyText(m_copy, data, size_t(t.length));
            } else {
                const QByteArray utf8 = t.toString().toUtf8();
                native::appendCopyText(m_copy, utf8.constData(), size_t(utf8.size()));
            }
            break;
        }
        case ValueKind::Boolean:
            m_copy.append(store.int64At(col, row) != 0 ? "true" : "false");
            break;
        case ValueKind::Integer:
            m_copy.append(std::to_string(store.int64At(col, row)));
            break;
        case ValueKind::Float:
            m_copy.append(doubleText(store.doubleAt(col, row)).constData());
            break;
        default:
            m_copy.append("\\N");
            break; // not reached: plain kinds only
        }
    }
    m_copy.push_back('\n');
    ++m_copyLines;
}

// Cell i belongs to values[i], and a cell without data is null. The cells go on as text whatever
// the field's kind, while the overload for a record store gives SQLite integers and floats as
// numbers.
void InsertWriter::addCopyLine(
    const TextRows& rows, quint64 serial, const std::vector<const Field*>& values)
{
    const DriverKind kind = m_connection.driver().kind;
    if (kind == DriverKind::MySQL) {
        for (size_t i = 0; i < values.size(); ++i) {
            const TextRows::Cell c = rows.cell(serial, i);
            if (c.data)
                m_load.text(c.data, size_t(c.size));
            else
                m_load.null();
        }
        m_load.endLine();
        ++m_copyLines;
        return;
    }
    if (isSqlite()) {
        if (!m_stream)
            m_stream = std::make_unique<SqliteStream>();
        SqliteStream::Block& b = m_stream->building;
        for (size_t i = 0; i < values.size(); ++i) {
            const TextRows::Cell c = rows.cell(serial, i);
            if (c.data)
                b.values.text(c.data, size_t(c.size));
            else
                b.values.null();
        }
        ++b.rows;
        ++m_copyLines;
        return;
    }
    formatCopyLine(m_copy, rows, serial, values.size());
    ++m_copyLines;
}

bool InsertWriter::copiesText() const
{
    return m_connection.driver().kind == DriverKind::PostgreSQL;
}

// Works on its arguments alone, so lines can be made in a separate buffer and joined later through
// addCopyText, which takes their count.
void InsertWriter::formatCopyLine(
    std::string& out, const TextRows& rows, quint64 serial, size_t cells)
{
    for (size_t i = 0; i < cells; ++i) {
        if (i)
            out.push_back('\t');
        const TextRows::Cell c = rows.cell(serial, i);
        if (c.data)
            native::appendCopyText(out, c.data, size_t(c.size));
        else
            out.append("\\N");
    }
    out.push_back('\n');
}

void InsertWriter::addCopyText(std::string& lines, qsizetype count)
{
    // With nothing buffered the strings trade places and no text is copied. The caller's string is
    // left empty either way and can be filled again.
    if (m_copy.empty())
        m_copy.swap(lines);
    else
        m_copy.append(lines);
    lines.clear();
    // The count is taken on trust from the caller. It matters because sendCopy takes 0 lines for
    // nothing to do.
    m_copyLines += count;
}

bool InsertWriter::loadsText() const
{
    return m_connection.driver().kind == DriverKind::MySQL;
}

// Collects lines apart from m_load. They are neither counted nor sent until takeAheadLines, and
// clearCopy leaves them alone, so the next block can be made while the current one is being
// finished.
void InsertWriter::addAheadLine(const TextRows& rows, quint64 serial, size_t cells)
{
    for (size_t i = 0; i < cells; ++i) {
        const TextRows::Cell c = rows.cell(serial, i);
        if (c.data)
            m_loadAhead.text(c.data, size_t(c.size));
        else
            m_loadAhead.null();
    }
    m_loadAhead.endLine();
}

void InsertWriter::takeAheadLines(qsizetype count)
{
    // As in addCopyText, an empty m_load is swapped and not appended to. The clear below then
    // empties whichever buffer is now the one for lines ahead.
    if (m_load.empty())
        std::swap(m_load, m_loadAhead);
    else
        m_load.append(m_loadAhead);
    m_loadAhead.clear();
    m_copyLines += count;
}

// The LOAD DATA counterpart of addCopyLine, with the same handling of text. Booleans are sent as 1
// and 0, not as the words that COPY gets.
void InsertWriter::addLoadLine(
    const RecordStore& store, const std::vector<const Field*>& values, RowId row)
{
    for (const Field* f : values) {
        const int col = f->column();
        if (store.isNull(col, row)) {
            m_load.null();
            continue;
        }
        switch (f->Kind()) {
        case ValueKind::Text: {
            const TextRef t = store.textRef(col, row);
            const char* data = static_cast<const char*>(t.data);
            if (t.utf8() || (t.latin1() && isAscii(data, t.length))) {
                m_load.text(data, size_t(t.length));
            } else {
                const QByteArray utf8 = t.toString().toUtf8();
                m_load.text(utf8.constData(), size_t(utf8.size()));
            }
            break;
        }
        case ValueKind::Boolean:
            m_load.text(store.int64At(col, row) != 0 ? "1" : "0", 1);
            break;
        case ValueKind::Integer: {
            const std::string n = std::to_string(store.int64At(col, row));
            m_load.text(n.data(), n.size());
            break;
        }
        case ValueKind::Float: {
            const QByteArray d = doubleText(store.doubleAt(col, row));
            m_load.text(d.constData(), size_t(d.size()));
            break;
        }
        default:
            m_load.null();
            break; // not reached: plain kinds only
        }
    }
    m_load.endLine();
    ++m_copyLines;
}

// The row's values as insertNative binds them, copied: the thread writes them while the
// record store goes on changing.
void InsertWriter::addStreamLine(
    const RecordStore& store, const std::vector<const Field*>& values, RowId row)
{
    // Created on first use, as rows may be buffered before startCopy has run.
    if (!m_stream)
        m_stream = std::make_unique<SqliteStream>();
    SqliteStream::Block& b = m_stream->building;
    detail::SqliteHeldRows& held = b.values;
    for (const Field* f : values) {
        const int col = f->column();
        if (store.isNull(col, row)) {
            held.null();
            continue;
        }
        switch (f->Kind()) {
        case ValueKind::Text: {
            const TextRef t = store.textRef(col, row);
            const char* data = static_cast<const char*>(t.data);
            if (t.utf16()) {
                // The length counts UTF-16 units, and the held rows take bytes, hence the factor
                // 2.
                held.text16(data, size_t(t.length) * 2);
            } else if (t.utf8() || isAscii(data, t.length)) {
                held.text(data, size_t(t.length));
            } else {
                const std::string utf8 = QString::fromLatin1(data, t.length).toStdString();
                held.text(utf8.data(), utf8.size());
            }
            break;
        }
        case ValueKind::Boolean:
            held.integer(store.int64At(col, row) != 0 ? 1 : 0);
            break;
        case ValueKind::Integer:
            held.integer(sqlite3_int64(store.int64At(col, row)));
            break;
        case ValueKind::Float:
            held.real(store.doubleAt(col, row));
            break;
        default:
            held.null();
            break; // not reached: plain kinds only
        }
    }
    ++b.rows;
    ++m_copyLines;
}

void InsertWriter::clearCopy()
{
    m_copy.clear();
    m_load.clear();
    // Only the caller's block is emptied. The sending block may be in use by the thread, and this
    // function does not wait.
    if (m_stream)
        m_stream->building.clear();
    m_copyLines = 0;
}

qint64 InsertWriter::refusedLine(qint64 from, qint64 to)
{
    // Halves [from, to), which the database refuses after the lines before from: the first
    // half stays loaded when it is taken (until endCopy takes everything back).
    MariaDbStream& s = *m_mariaDb;
    // Of 8 lines with index 5 refused: 0 to 3 load, so from = 4; 4 and 5 fail, so to = 6; 4 loads,
    // so from = 5. One line is left and 5 is returned. A failed savepoint statement ends the
    // search early, and mariaDbLoaded raises that failure.
    while (to - from > 1) {
        const qint64 mid = from + (to - from) / 2;
        if (!s.exec("SAVEPOINT calpurna_insert_probe"))
            break;
        if (mariadb::load(s.handle, m_loadSql, s.sending, from, mid).kind
            == mariadb::LoadOutcome::Loaded) {
            // Releasing the probe keeps its lines loaded, so the next half meets the same table
            // contents. A line refused for duplicating a key earlier in the block is found only
            // that way.
            if (!s.exec("RELEASE SAVEPOINT calpurna_insert_probe"))
                break;
            from = mid;
        } else {
            // Rolling back to a savepoint leaves the savepoint itself in place, so it is released
            // as well before the name is used again.
            if (!s.exec("ROLLBACK TO SAVEPOINT calpurna_insert_probe")
                || !s.exec("RELEASE SAVEPOINT calpurna_insert_probe"))
                break;
            to = mid;
        }
    }
    return from;
}

// The worker's job for one block. Its own savepoint allows a refused load to be undone without
// losing the blocks before, so that the bad line can be searched for. The results go to members
// that the caller reads only after waiting.
void InsertWriter::loadHanded() noexcept
{
    MariaDbStream& s = *m_mariaDb;
    if (!s.exec("SAVEPOINT calpurna_insert_load"))
        return;
    const mariadb::LoadOutcome out = mariadb::load(s.handle, m_loadSql, s.sending);
    if (out.kind == mariadb::LoadOutcome::Loaded) {
        // Counted only once the savepoint is released, as the line numbers of later blocks build
        // on this sum.
        if (s.exec("RELEASE SAVEPOINT calpurna_insert_load"))
            m_loadedLines += s.sending.lines();
        return;
    }
    if (!s.exec("ROLLBACK TO SAVEPOINT calpurna_insert_load")
        || !s.exec("RELEASE SAVEPOINT calpurna_insert_load"))
        return;
    // From here on putCopy hands over no further block of this COPY.
    m_loadFailed = true;
    m_loadRefused = out.kind == mariadb::LoadOutcome::NoLocalFiles;
    m_loadError = out.message;
    if (!m_loadRefused)
        m_loadLine
            = m_loadedLines + (out.line > 0 ? out.line : refusedLine(0, s.sending.lines()) + 1);
}

void InsertWriter::mariaDbLoaded()
{
    if (!m_mariaDb)
        return;
    m_mariaDb->wait();
    // The thread cannot raise an error to the caller, so a failed savepoint statement is raised
    // here, and the exchange makes sure only once. A refused load is not raised; it waits in
    // m_loadFailed for endCopy.
    if (const char* sql = std::exchange(m_mariaDb->failedSql, nullptr))
        m_connection.fail(m_mariaDb->failure, QString::fromLatin1(sql));
}

void InsertWriter::mysqlExec(const char* sql)
{
    QString error;
    if (!mariadb::exec(m_connection, sql, error))
        m_connection.fail(error, QString::fromLatin1(sql));
}

bool InsertWriter::mysqlTry(const char* sql) noexcept
{
    QString error;
    return mariadb::exec(m_connection, sql, error);
}

void InsertWriter::pgExec(const char* sql)
{
    PGresult* r = PQexec(m_pg, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // Copied before PQclear, since the message lives inside the result.
    const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok)
        m_connection.fail(
            m_connection.driver().caption + QStringLiteral(": ") + error, QString::fromLatin1(sql));
}

bool InsertWriter::pgTry(const char* sql) noexcept
{
    PGresult* r = PQexec(m_pg, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// Needs m_sqlite and m_stmt from prepare() for the same fields. Once ready, the row writer is kept
// as it is.
void InsertWriter::prepareRows(const std::vector<const Field*>& values)
{
    if (!m_rows)
        m_rows = std::make_unique<detail::SqliteRowWriter>();
    if (m_rows->ready())
        return;
    // The statement of many rows next to the prepared one of one row, for the same columns.
    const int columns = int(values.size());
    // With room for just one row per statement, many stays null and the prepared statement of one
    // row does all the work.
    const int rowsPer = detail::sqliteRowsPerStatement(m_sqlite, columns);
    sqlite3_stmt* many = nullptr;
    if (rowsPer > 1) {
        QStringList names;
        for (const Field* f : values)
            names << m_builder.quote(f->FieldName());
        // For 2 columns and 3 rows per statement the text ends in VALUES (?,?),(?,?),(?,?).
        QString one = QStringLiteral("(");
        for (int i = 0; i < columns; ++i)
            one += i ? QStringLiteral(",?") : QStringLiteral("?");
        one += u')';
        QString sql = QStringLiteral("INSERT INTO ") + m_builder.quotedTable()
            + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
        for (int r = 0; r < rowsPer; ++r)
            sql += (r ? QStringLiteral(",") : QString()) + one;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_sqlite, text.constData(), int(text.size()), &many, nullptr)
            != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
            sqlite3_finalize(many);
            m_connection.fail(m_connection.driver().caption + QStringLiteral(": ") + message, sql);
        }
    }
    m_rows->set(m_sqlite, columns, m_stmt, false, many, rowsPer);
}

// Opens the bulk insert and its savepoint; while one is open the call does nothing. Lines buffered
// beforehand are kept and leave with the next putCopy.
void InsertWriter::startCopy(const std::vector<const Field*>& values)
{
    if (m_copying)
        return;
    Connection& c = m_connection;
    if (!m_owning) {
        c.addStatementOwner(this);
        m_owning = true;
    }
    if (isSqlite()) {
        prepare(values, {});
        // prepare() makes the native statement only for plain fields and with a handle at hand;
        // without it there is nothing to stream through.
        if (!m_stmt)
            c.fail(QStringLiteral("The connection offers no sqlite3 handle"));
        prepareRows(values);
        sqliteExec("SAVEPOINT calpurna_insert_block");
        if (!m_stream)
            m_stream = std::make_unique<SqliteStream>();
        // Line numbers count from the start of this COPY, so the counters and the last refusal are
        // cleared. The thread is idle here: prepare() returned early or waited, and no block has
        // been handed over since the last COPY ended.
        m_stream->handed = 0;
        m_stream->failedLine = 0;
        m_stream->error.clear();
        m_stream->caption = c.driver().caption;
        m_copying = true;
        return;
    }
    QStringList names;
    for (const Field* f : values)
        names << m_builder.quote(f->FieldName());
    if (c.driver().kind == DriverKind::MySQL) {
        // Nothing is open on the server between the loads: each putCopy runs one.
        m_loadSql = mariadb::loadDataSql(m_builder.quotedTable(), names);
        mysqlExec("SAVEPOINT calpurna_insert_block");
        if (!m_mariaDb)
            m_mariaDb = std::make_unique<MariaDbStream>();
        m_mariaDb->handle = mariadb::handleOf(c);
        // A failure left from an earlier COPY would make each statement on the thread refuse to
        // run.
        m_mariaDb->failedSql = nullptr;
        m_loadedLines = 0;
        m_loadFailed = false;
        m_loadError.clear();
        m_loadLine = 0;
        m_copying = true;
        return;
    }
    m_pg = native::handleOf<pg_conn>(c, "pg_conn*");
    if (!m_pg)
        c.fail(QStringLiteral("The connection offers no libpq handle"));
    const QByteArray copySql = (QStringLiteral("COPY ") + m_builder.quotedTable()
        + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"))
                                   .toUtf8();
    pgExec("SAVEPOINT calpurna_insert_block");
    // After PGRES_COPY_IN the connection is in copy mode and accepts only row data until the COPY
    // is ended. That is why the savepoint has to be set before it.
    PGresult* r = PQexec(m_pg, copySql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok) {
        // libpq takes a new command only after the results of the last one are read to the end.
        // The rollback is then needed because a failed statement blocks the rest of the
        // transaction.
        while (PGresult* res = PQgetResult(m_pg))
            PQclear(res);
        pgTry("ROLLBACK TO SAVEPOINT calpurna_insert_block");
        pgTry("RELEASE SAVEPOINT calpurna_insert_block");
        c.fail(c.driver().caption + QStringLiteral(": ") + error, QString::fromUtf8(copySql));
    }
    m_copying = true;
}

// Passes the buffered lines on and empties the buffer; without an open COPY or without lines it
// does nothing. On SQLite and MySQL a refusal by the database is not reported here but by endCopy.
void InsertWriter::putCopy()
{
    if (m_connection.driver().kind == DriverKind::MySQL) {
        if (!m_copying || m_load.empty())
            return;
        // The lines go to the thread once it has loaded those before; after a refusal the
        // rest is not loaded: the whole block is taken back anyway.
        mariaDbLoaded();
        if (!m_loadFailed && m_mariaDb->handle)
            m_mariaDb->hand(m_load, this);
        else if (!m_loadFailed) {
            // A missing client handle is treated like a server that takes no local files: the COPY
            // fails as a whole, without a line number.
            m_loadFailed = m_loadRefused = true;
            m_loadError = QStringLiteral("The connection offers no MariaDB client handle");
        }
        clearCopy();
        return;
    }
    if (isSqlite()) {
        if (!m_copying || !m_stream || m_stream->building.rows == 0)
            return;
        // hand() waits for the block before, so at most one block is being written while another
        // is built. It also empties the building block.
        m_stream->hand(m_rows.get());
        m_copyLines = 0;
        return;
    }
    if (!m_copying || m_copy.empty())
        return;
    if (PQputCopyData(m_pg, m_copy.data(), int(m_copy.size())) != 1) {
        // Read before abortCopy, whose own commands replace the connection's error message.
        const QString error = QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
        abortCopy();
        m_connection.fail(m_connection.driver().caption + QStringLiteral(": ") + error);
    }
    clearCopy();
}

// Sends what is left and closes the savepoint. Returns false with the message when rows were
// refused; none of the rows then stays. line counts from 1 since startCopy and is 0 when no single
// line is known. Without an open COPY it returns true.
bool InsertWriter::endCopy(QString& error, qint64& line)
{
    line = 0;
    if (!m_copying)
        return true;
    // Must run while m_copying is still true, or the last lines would not be sent. The flag falls
    // before the savepoint statements, so that a failure among them does not lead abortCopy to end
    // the COPY a second time.
    putCopy();
    m_copying = false;
    if (m_connection.driver().kind == DriverKind::MySQL) {
        // The last block may still be loading; its outcome counts only after this wait.
        mariaDbLoaded();
        if (!m_loadFailed) {
            mysqlExec("RELEASE SAVEPOINT calpurna_insert_block");
            return true;
        }
        error = m_loadError;
        line = m_loadLine;
        // Takes back the rows of each block, including those loaded before the refusal. The
        // release then removes the savepoint, and the surrounding transaction goes on.
        mysqlExec("ROLLBACK TO SAVEPOINT calpurna_insert_block");
        mysqlExec("RELEASE SAVEPOINT calpurna_insert_block");
        return false;
    }
    if (isSqlite()) {
        m_stream->wait();
        if (m_stream->failedLine == 0) {
            sqliteExec("RELEASE SAVEPOINT calpurna_insert_block");
            return true;
        }
        error = m_stream->error;
        line = m_stream->failedLine;
        sqliteExec("ROLLBACK TO SAVEPOINT calpurna_insert_block");
        sqliteExec("RELEASE SAVEPOINT calpurna_insert_block");
        return false;
    }
    bool ok = true;
    if (PQputCopyEnd(m_pg, nullptr) != 1) {
        ok = false;
        error = QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
    }
    // Results are read until null, as libpq demands before the next command. Only the first error
    // is kept, because ok is false from then on.
    while (PGresult* res = PQgetResult(m_pg)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && ok) {
            ok = false;
            error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
            // "COPY t, line 3, column c: ..." names the refused row.
            const QString context = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_CONTEXT));
            // In the example "line " starts at 8, so the digits start at 13 and end before 14,
            // giving 3. When the context names no line, line keeps its 0.
            const qsizetype at = context.indexOf(QStringLiteral("line "));
            if (at >= 0) {
                qsizetype end = at + 5;
                while (end < context.size() && context.at(end).isDigit())
                    ++end;
                line = context.mid(at + 5, end - at - 5).toLongLong();
            }
        }
        PQclear(res);
    }
    clearCopy();
    if (ok) {
        pgExec("RELEASE SAVEPOINT calpurna_insert_block");
        return true;
    }
    pgExec("ROLLBACK TO SAVEPOINT calpurna_insert_block");
    pgExec("RELEASE SAVEPOINT calpurna_insert_block");
    return false;
}

// Takes back an open COPY and swallows errors, for the destructor and after a failed send.
// Buffered lines are dropped even when no COPY is open.
void InsertWriter::abortCopy() noexcept
{
    clearCopy();
    if (!m_copying)
        return;
    m_copying = false;
    bool mysql = false;
    try {
        mysql = m_connection.driver().kind == DriverKind::MySQL;
    } catch (...) {
        // No driver: nothing of the connection can be reached.
    }
    if (mysql) {
        if (m_mariaDb) {
            m_mariaDb->wait();
            // The rollback below covers whatever failed on the thread, so the stored failure is
            // dropped and not raised by the next COPY.
            m_mariaDb->failedSql = nullptr;
        }
        mysqlTry("ROLLBACK TO SAVEPOINT calpurna_insert_block");
        mysqlTry("RELEASE SAVEPOINT calpurna_insert_block");
        return;
    }
    if (m_stream && m_sqlite) {
        // The thread must have finished its block before the savepoint is rolled back, or rows
        // could be written after the rollback.
        m_stream->wait();
        sqliteTry("ROLLBACK TO SAVEPOINT calpurna_insert_block");
        sqliteTry("RELEASE SAVEPOINT calpurna_insert_block");
        return;
    }
    // A message in place of null tells the server to fail the COPY. The error result that follows
    // is expected and merely read away, so that the rollback can be sent.
    PQputCopyEnd(m_pg, "the rows were taken back");
    while (PGresult* res = PQgetResult(m_pg))
        PQclear(res);
    pgTry("ROLLBACK TO SAVEPOINT calpurna_insert_block");
    pgTry("RELEASE SAVEPOINT calpurna_insert_block");
}

// Sends the buffered lines as one COPY from start to end. With none buffered it succeeds without
// touching the connection. The number of the refused line is not passed on, only the message.
bool InsertWriter::sendCopy(const std::vector<const Field*>& values, QString& error)
{
    if (m_copyLines == 0)
        return true;
    // A COPY that cannot be started becomes a false result, and its lines are dropped. Errors
    // raised by endCopy are outside the try and reach the caller as exceptions.
    try {
        startCopy(values);
    } catch (const Error& e) {
        clearCopy();
        error = e.message();
        return false;
    }
    qint64 line = 0;
    return endCopy(error, line);
}

} // namespace plat
