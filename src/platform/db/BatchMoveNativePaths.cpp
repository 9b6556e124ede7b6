// The table writer's paths on native handles: a prepared INSERT on sqlite3, COPY on libpq.

#include "platform/db/BatchMoveTablePaths.h"
#include "platform/db/Connection.h"
#include "platform/db/DateCell.h"
#include "platform/db/Field.h"
#include "platform/db/NativeText.h"
#include "platform/db/SqliteRows.h"
#include "platform/rtl/Error.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace plat::detail {

namespace {

// typeName is the handle's type as the Qt driver declares it ("sqlite3*"; QPSQL names the
// libpq struct, "pg_conn*").
template <class Handle> Handle* handleOf(Connection& c, const char* typeName)
{
    // A missing handle ends in fail, which the code relies on not to return, since the callers use
    // the pointer without testing it.
    Handle* h = native::handleOf<Handle>(c, typeName);
    if (!h)
        c.fail(
            QStringLiteral("The connection offers no %1 handle").arg(QLatin1StringView(typeName)));
    return h;
}

// A double with 17 significant digits and '.', which reads back as the same double.
void appendDouble(std::string& out, double v)
{
    // The longest result has 24 characters, a sign, 17 digits, a point and an exponent such as
    // e-308, so 32 leave room. 0.1 becomes "0.10000000000000001", while 0.5 stays "0.5".
    char digits[32];
    const auto end
        = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 17).ptr;
    out.append(digits, end);
}

// The shortest text that reads back as the same double (PostgreSQL's reading rounds
// correctly): "6868.01", not "6868.0100000000002", so the server has fewer digits to read.
void appendShortestDouble(std::string& out, double v)
{
    // Without a format or precision, to_chars picks the fixed or the scientific form, whichever is
    // shorter, so 1e21 gives "1e+21". The result still fits 32 characters.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

void appendIsoDate(std::string& out, QDate date)
{
    // yyyy-MM-dd fills the ten bytes exactly and leaves no terminator, hence the explicit length
    // in the append. When isoDateBytes returns false, Qt's own text is used, which is empty for an
    // invalid date.
    char iso[10];
    if (detail::isoDateBytes(date, iso))
        out.append(iso, sizeof iso);
    else
        out += date.toString(Qt::ISODate).toStdString();
}

// The text a typed value has in a database: ISO dates, '.' decimals, doubles that read back
// as the same double.
QByteArray valueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Reached from COPY alone, because holdSqliteCell stores a bool as 1 or 0 before it would
        // come here.
        return v.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case QMetaType::Double:
    case QMetaType::Float: {
        std::string out;
        appendDouble(out, v.toDouble());
        return QByteArray(out.data(), qsizetype(out.size()));
    }
    case QMetaType::QDate: {
        std::string out;
        appendIsoDate(out, v.toDate());
        return QByteArray(out.data(), qsizetype(out.size()));
    }
    case QMetaType::QTime:
        // The milliseconds have three digits even when they are zero: five past nine is
        // "09:05:00.000".
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        // No zone or offset is written, and a blank parts date and time. SQLite cells don't get
        // this form, as holdSqliteCell formats a QDateTime itself.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    default:
        return v.toString().toUtf8();
    }
}

// ---------------------------------------------------------------- SQLite

void holdText(SqliteHeldRows& held, const QByteArray& s)
{
    // The callers pass temporaries that are gone once the call returns, so the bytes must not be
    // needed through this pointer afterwards.
    held.text(s.constData(), size_t(s.size()));
}

} // namespace

// Adds exactly one value to held on each path, null included. That keeps the held values in step
// with the columns: with 3 columns, the value at index 7 is row 2, column 1, counted from 0.
void holdSqliteCell(SqliteHeldRows& held, const BatchCell& c)
{
    if (c.isNull()) {
        held.null();
        return;
    }
    // A text cell carries its bytes as pointer and size, so its QVariant is not looked at; this
    // test has to come before the switch on the value's type.
    if (c.kind == BatchCell::Text) {
        held.text(c.text, size_t(c.size));
        return;
    }
    const QVariant& v = c.value;
    switch (v.typeId()) {
    case QMetaType::Bool:
        held.integer(v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        // The integer types share SQLite's one integer form, a signed 64-bit number.
        held.integer(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        held.real(v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        held.blob(b.constData(), size_t(b.size()));
        return;
    }
    case QMetaType::QDateTime:
        // The text the record-by-record path stores through the Qt driver, so that a table
        // filled either way holds the same date-times.
        holdText(held, v.toDateTime().toString(Qt::ISODateWithMs).toLatin1());
        return;
    default:
        // Strings, dates and times end here as text; 5 March 2024 is held as "2024-03-05".
        holdText(held, valueText(v));
        return;
    }
}

// Returns a statement the caller has to finalize or hand on. A refused one is finalized here, and
// fail is relied on not to return, as stmt would then be a dead pointer.
sqlite3_stmt* prepareSqlite(sqlite3* db, const BatchTableTarget& t, const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        // The message is copied first: its text belongs to the database handle and a later call on
        // that handle may replace it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        t.connection->fail(message, QString::fromUtf8(sql));
    }
    return stmt;
}

namespace {

// The rows go in statements of many rows each (see SqliteRows.h); a statement the database
// refuses is undone whole and its rows go again one at a time, so that the refused row is the
// one reported.
class SqlitePath : public BatchTablePath {
public:
    explicit SqlitePath(const BatchTableTarget& t)
        : m_t(t)
        , m_columns(int(t.columns.size()))
    {
        m_db = handleOf<sqlite3>(*t.connection, "sqlite3*");
        // The one-row statement is prepared first and in any case, so an error in the table or
        // column names shows up here, before a row is taken.
        sqlite3_stmt* one = prepare(1);
        const int rowsPer = sqliteRowsPerStatement(m_db, m_columns);
        sqlite3_stmt* many = nullptr;
        if (rowsPer > 1) {
            // The first statement is still a bare pointer and the destructor does not run for a
            // constructor that throws, so it has to be finalized by hand.
            try {
                many = prepare(rowsPer);
            } catch (...) {
                sqlite3_finalize(one);
                throw;
            }
        }
        m_writer.set(m_db, m_columns, one, true, many, rowsPer);
        // Room for one full statement: 100 rows of 8 columns make 800 held values. writeRow sends
        // at that size, so neither buffer has to grow beyond it.
        m_held.reserve(size_t(m_writer.rowsPer()) * size_t(m_columns));
        m_rowNos.reserve(size_t(m_writer.rowsPer()));
    }
    QString name() const override { return QStringLiteral("sqlite3"); }

    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        // cells must have one entry for each target column, in the order of the INSERT's column
        // list.
        for (int i = 0; i < m_columns; ++i)
            holdSqliteCell(m_held, *cells[i]);
        m_rowNos.push_back(rowNo);
        // With 100 rows to a statement, 250 rows cause two sends here and leave 50 for flush.
        if (int(m_rowNos.size()) >= m_writer.rowsPer())
            send();
    }
    void flush() override { send(); }
    void discard() noexcept override { clear(); }

private:
    sqlite3_stmt* prepare(int rows)
    {
        return prepareSqlite(m_db, m_t, insertSql(m_t, rows).toUtf8());
    }

    void send()
    {
        const size_t rows = m_rowNos.size();
        // Nothing is buffered when flush follows a row that has just filled a statement.
        if (rows == 0)
            return;
        // The buffer is let go even when a refused row aborts the move.
        struct Cleared {
            SqlitePath& path;
            ~Cleared() { path.clear(); }
        } cleared { *this };
        // The writer reports inserted rows by count and a refused row by its place in the buffer,
        // which m_rowNos turns into the origin's number: with 41, 42, 43 buffered, place 1 is row
        // 42. If rowFailed throws to abort the move, true is not returned and Cleared still
        // empties the buffer.
        m_writer.write(
            m_held, rows, [this](size_t n) { m_t.job->blockInserted += qint64(n); },
            [this](size_t r, const QString& message) {
                m_t.job->rowFailed(m_rowNos[r], message);
                return true;
            });
    }

    void clear() noexcept
    {
        // The two buffers are emptied together, as m_rowNos[r] must belong to the r-th row of
        // m_held.
        m_held.clear();
        m_rowNos.clear();
    }

    BatchTableTarget m_t;
    int m_columns = 0;
    sqlite3* m_db = nullptr;
    SqliteRowWriter m_writer;
    SqliteHeldRows m_held;
    std::vector<qint64> m_rowNos;
};

// ---------------------------------------------------------------- PostgreSQL COPY

class PgCopyPath : public BatchTablePath {
public:
    explicit PgCopyPath(const BatchTableTarget& t)
        : m_t(t)
    {
        m_pg = handleOf<PGconn>(*t.connection, "pg_conn*");
        // COPY's default text format is meant, with tabs between cells and \N for null, which is
        // what appendCopyLine writes. Table and column names go in as they stand, so they need
        // their SQL quoting beforehand.
        m_copySql = (QStringLiteral("COPY ") + t.table + QStringLiteral(" (") + t.columns.join(u',')
            + QStringLiteral(") FROM STDIN"))
                        .toUtf8();
    }
    // A COPY left open would keep the connection from taking other commands, so one that was not
    // flushed is ended here as failed.
    ~PgCopyPath() override { discard(); }
    QString name() const override { return QStringLiteral("copy"); }

    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        // The COPY opens with the block's first row; a block without rows sends the server
        // nothing.
        if (!m_copying)
            startCopy();
        // Marks where this row's line begins, so that the same bytes can also be kept in m_lines.
        // m_buffer is emptied at each send, m_lines only with the block.
        const size_t start = m_buffer.size();
        appendCopyLine(m_buffer, cells, m_t.columns.size());
        ++m_rows;
        if (keepLines()) {
            m_lines.append(m_buffer.data() + start, m_buffer.size() - start);
            // The end offset closes one line and opens the next: lines of 10 and 12 bytes give 10
            // and 22.
            m_lineEnds.push_back(m_lines.size());
            m_rowNos.push_back(rowNo);
        } else if (m_rows == 1) {
            // Without kept lines the first number is enough, since flush counts on from it to the
            // refused row.
            m_firstRowNo = rowNo;
        }
        // Lines gather to 256 KiB before they go to libpq, which saves a call for each row.
        if (m_buffer.size() >= (1u << 18))
            send();
    }

    void flush() override
    {
        if (!m_copying)
            return;
        // The lines still buffered belong to this COPY and must go before its end is sent.
        send();
        QString error, context;
        const bool ok = endCopy(nullptr, error, context);
        const qint64 rows = m_rows;
        if (ok) {
            // COPY takes the whole block or nothing, so its rows count as inserted only after the
            // server has accepted the end.
            m_t.job->blockInserted += rows;
            clearBlock();
            return;
        }
        if (!keepLines()) {
            // Abort on the first refused row: COPY's context names its line in the block.
            const qint64 first = m_firstRowNo;
            // Emptied before rowFailed, which may abort the move; the next block must not start
            // with this one's rows.
            clearBlock();
            qint64 line = 0;
            const qsizetype at = context.indexOf(QStringLiteral("line "));
            if (at >= 0)
                line = context.mid(at + 5)
                           .section(QRegularExpression(QStringLiteral("\\D")), 0, 0)
                           .toLongLong();
            m_t.job->rowFailed(line > 0 ? first + line - 1 : first, error);
            return;
        }
        retryRowByRow();
    }

    // Takes finished lines in appendCopyLine's format, rows of them, into the current block. False
    // means that nothing was taken and the caller has to give the same rows to writeRow.
    bool writeCopyLines(const char* lines, size_t size, qint64 rows, qint64 firstRowNo) override
    {
        // The lines must be kept for a resend row by row: they go through writeRow.
        if (keepLines())
            return false;
        if (!m_copying)
            startCopy();
        if (m_rows == 0)
            m_firstRowNo = firstRowNo;
        // Rows buffered by writeRow go first, so the server's line numbers still follow the row
        // numbers.
        send();
        // In pieces PQputCopyData's int length takes.
        for (size_t at = 0; at < size;) {
            // A piece is at most 64 MiB, so 150 MiB go as 64, 64 and 22. A cut inside a line does
            // no harm, because the server reads the pieces as one stream.
            const size_t n = std::min(size - at, size_t(1) << 26);
            if (PQputCopyData(m_pg, lines + at, int(n)) != 1)
                m_t.connection->fail(QString::fromUtf8(PQerrorMessage(m_pg)).trimmed(),
                    QString::fromUtf8(m_copySql));
            at += n;
        }
        m_rows += rows;
        return true;
    }

    void discard() noexcept override
    {
        if (m_copying) {
            // An error text instead of null makes the server fail the COPY, so none of its rows
            // stay. The results are then read to the end to free the connection for the next
            // command.
            PQputCopyEnd(m_pg, "batch move rolled back");
            drainResults();
            m_copying = false;
        }
        clearBlock();
    }

private:
    // Lines are kept for a resend only when an error handler may skip rows.
    bool keepLines() const { return m_t.job->hasErrorHandler(); }

    void clearBlock()
    {
        // m_firstRowNo is left as it is: with m_rows back at 0, the next block's first row
        // overwrites it.
        m_buffer.clear();
        m_lines.clear();
        m_lineEnds.clear();
        m_rowNos.clear();
        m_rows = 0;
    }

    void drainResults() noexcept
    {
        // PQgetResult returns null once the command is finished; each result before that is the
        // caller's to clear.
        while (PGresult* r = PQgetResult(m_pg))
            PQclear(r);
    }

    void startCopy()
    {
        PGresult* r = PQexec(m_pg, m_copySql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        // Copied before PQclear, which frees the text together with the result.
        const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok) {
            drainResults();
            m_t.connection->fail(error, QString::fromUtf8(m_copySql));
        }
        // Set only when the server is in COPY mode, so discard does not try to end a COPY that was
        // refused at its start.
        m_copying = true;
    }

    void send()
    {
        if (m_buffer.empty())
            return;
        // 1 means that libpq has taken the bytes, not that the rows are good; the server's verdict
        // comes in endCopy.
        if (PQputCopyData(m_pg, m_buffer.data(), int(m_buffer.size())) != 1)
            m_t.connection->fail(
                QString::fromUtf8(PQerrorMessage(m_pg)).trimmed(), QString::fromUtf8(m_copySql));
        m_buffer.clear();
    }

    // Ends the COPY; false with the server's message and context when it refused the data.
    bool endCopy(const char* errorText, QString& error, QString& context)
    {
        // Cleared before the end is sent, so that a later discard does not end the same COPY
        // twice, even if this end fails.
        m_copying = false;
        if (PQputCopyEnd(m_pg, errorText) != 1) {
            error = QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
            drainResults();
            return false;
        }
        bool ok = true;
        while (PGresult* r = PQgetResult(m_pg)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                ok = false;
                // Only the primary message is reported. The context is kept apart, because flush
                // looks for the line number in it; a field the server did not send gives an empty
                // string.
                error = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
                context = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONTEXT));
            }
            PQclear(r);
        }
        return ok;
    }

    void exec(const char* sql)
    {
        PGresult* r = PQexec(m_pg, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok)
            m_t.connection->fail(error, QString::fromLatin1(sql));
    }

    // The block failed and its transaction is spoilt: open the block again and send each row
    // in a COPY of its own under a savepoint, reporting the refused ones.
    void retryRowByRow()
    {
        // The kept block moves into locals, so the members are already empty for the next block if
        // a row aborts the move halfway.
        std::string lines;
        lines.swap(m_lines);
        std::vector<size_t> ends;
        ends.swap(m_lineEnds);
        std::vector<qint64> rowNos;
        rowNos.swap(m_rowNos);
        clearBlock();
        m_t.restartBlock();
        size_t from = 0;
        for (size_t i = 0; i < ends.size(); ++i) {
            exec("SAVEPOINT calpurna_bm_row");
            startCopy();
            // Sends the bytes between two line ends: with ends 10, 22 and 30, the second row is
            // bytes 10 to 21.
            if (PQputCopyData(m_pg, lines.data() + from, int(ends[i] - from)) != 1)
                m_t.connection->fail(QString::fromUtf8(PQerrorMessage(m_pg)).trimmed());
            from = ends[i];
            QString error, context;
            if (endCopy(nullptr, error, context)) {
                exec("RELEASE SAVEPOINT calpurna_bm_row");
                ++m_t.job->blockInserted;
            } else {
                // The rollback comes before rowFailed, so the transaction takes commands again by
                // the time the refusal is reported.
                exec("ROLLBACK TO SAVEPOINT calpurna_bm_row");
                m_t.job->rowFailed(rowNos[i], error);
            }
        }
    }

    BatchTableTarget m_t;
    PGconn* m_pg = nullptr;
    QByteArray m_copySql;
    // True from a started COPY until endCopy or discard; while it is set, the connection is busy
    // with the rows.
    bool m_copying = false;
    // Lines not yet handed to libpq, while m_lines, m_lineEnds and m_rowNos cover the whole block
    // and are filled only when keepLines() holds.
    std::string m_buffer;
    std::string m_lines;
    std::vector<size_t> m_lineEnds;
    std::vector<qint64> m_rowNos;
    // Rows in the current block, those already sent included.
    qint64 m_rows = 0;
    qint64 m_firstRowNo = 0;
};

} // namespace

// sqlite3_threadsafe() returns 0 for a library built without its mutexes; the rows are then
// written on the calling thread, as they are when one of the other conditions fails.
std::unique_ptr<BatchTablePath> makeSqlitePath(const BatchTableTarget& t)
{
    // A refusal can be told late only where it aborts the move, and the blocks are savepoints
    // the writing thread can set itself.
    if (t.writerThread && t.blockSavepoints && !t.job->hasErrorHandler()
        && sqlite3_threadsafe() != 0)
        return makeSqliteThreadPath(t);
    return std::make_unique<SqlitePath>(t);
}

// Appends one line in COPY's text format: the double 2.5, a null and the byte AB give 2.5, \N and
// \\xab with tabs between them and a newline at the end.
void appendCopyLine(std::string& out, const BatchCell* const* cells, qsizetype columns)
{
    for (qsizetype i = 0; i < columns; ++i) {
        if (i)
            out.push_back('\t');
        const BatchCell& c = *cells[i];
        if (c.isNull()) {
            // Written directly, because escaping would double the backslash and turn the null mark
            // into plain text.
            out.append("\\N");
        } else if (c.kind == BatchCell::Text) {
            native::appendCopyText(out, c.text, size_t(c.size));
        } else if (c.value.typeId() == QMetaType::Double || c.value.typeId() == QMetaType::Float) {
            appendShortestDouble(out, c.value.toDouble());
        } else if (c.value.typeId() == QMetaType::QByteArray) {
            // The literal puts two backslashes and an x in the line. COPY reads the pair as one
            // backslash, which leaves \x and the hex digits, the form bytea accepts.
            out.append("\\\\x");
            out.append(c.value.toByteArray().toHex().constData());
        } else {
            const QByteArray s = valueText(c.value);
            native::appendCopyText(out, s.constData(), size_t(s.size()));
        }
    }
    out.push_back('\n');
}

std::unique_ptr<BatchTablePath> makePgCopyPath(const BatchTableTarget& t)
{
    return std::make_unique<PgCopyPath>(t);
}

} // namespace plat::detail

namespace plat {

// These kinds have texts of digits, signs, points and a few letters, with no tab, newline or
// backslash, so they need no escaping. A kind added here needs its own case in
// appendCopyValueText, whose default treats the value as a date.
bool hasCopyValueText(const Field& field)
{
    switch (field.Kind()) {
    case ValueKind::Integer:
    case ValueKind::Float:
    case ValueKind::Date:
        return true;
    default:
        return false;
    }
}

bool appendCopyValueText(std::string& out, const Field& field)
{
    // False leaves out untouched, so the caller can still write the null mark or take another way
    // for this field.
    if (field.IsNull() || !hasCopyValueText(field))
        return false;
    switch (field.Kind()) {
    case ValueKind::Integer: {
        // The longest 64-bit number, -9223372036854775808, has 20 characters.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, field.AsLargeInt()).ptr;
        out.append(digits, end);
        return true;
    }
    case ValueKind::Float:
        detail::appendShortestDouble(out, field.AsFloat());
        return true;
    default:
        detail::appendIsoDate(out, field.AsDate());
        return true;
    }
}

} // namespace plat
