/*
 * Writes the rows of a batch move into a database table, block by block, through a path object
 * chosen when the move opens. The writer owns the transaction or savepoint around a block, while
 * the path turns cells into statements and adds to the job's counts or reports refused rows. Calls
 * run open, then for each block beginBlock, writeRow and commitBlock or rollbackBlock, and finally
 * close. The paths defined here bind values through Qt Sql: one row per INSERT, many rows per
 * INSERT, or statements by key fields. The target copied into a path carries the settings both
 * sides rely on, including the callback that restarts a block.
 */
#include "platform/db/BatchMoveSQLWriter.h"

#include "platform/db/BatchMoveTablePaths.h"
#include "platform/db/Connection.h"
#include "platform/db/MariaDbLoad.h"
#include "platform/db/SqlCommandBuilder.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <map>

namespace plat {

namespace detail {

BatchTablePath::~BatchTablePath() = default;

// Builds the INSERT with positional placeholders, one group per row. For columns a and b and two
// rows of table t it gives INSERT INTO t (a,b) VALUES (?,?),(?,?). Table and column names are
// inserted as they stand, so they must already be quoted.
QString insertSql(const BatchTableTarget& t, int rows)
{
    QString one = QStringLiteral("(");
    for (qsizetype i = 0; i < t.columns.size(); ++i)
        one += i ? QStringLiteral(",?") : QStringLiteral("?");
    one += u')';
    QString sql = QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (")
        + t.columns.join(u',') + QStringLiteral(") VALUES ");
    // Each row takes its group plus one comma, so the loop below appends without growing the
    // string again.
    sql.reserve(sql.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += u',';
        sql += one;
    }
    return sql;
}

namespace {

// Prefers the database's own message; an error that carries none, or only blanks, falls back to
// Qt's combined text.
QString queryError(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text() : db;
}

// Passes the SQL text along with the error, so that the failure names the statement that could not
// be prepared.
void prepareOrFail(Connection& c, QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sql))
        c.fail(queryError(q), sql);
}

// A savepoint around one row's statements, where the target asks for them.
class RowSavepoint {
public:
    // Without row savepoints the connection pointer stays null and all three operations do
    // nothing, so callers need no test of their own. There is no destructor that ends the
    // savepoint: each outcome must call release or rollback itself.
    explicit RowSavepoint(const BatchTableTarget& t)
        : m_c(t.rowSavepoints ? t.connection : nullptr)
    {
        if (m_c)
            m_c->ExecSQL(QStringLiteral("SAVEPOINT calpurna_bm_row"));
    }
    void release()
    {
        if (m_c)
            m_c->ExecSQL(QStringLiteral("RELEASE SAVEPOINT calpurna_bm_row"));
    }
    void rollback()
    {
        if (m_c)
            m_c->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT calpurna_bm_row"));
    }

private:
    Connection* m_c;
};

// One prepared INSERT per row through Qt Sql.
class PreparedPath : public BatchTablePath {
public:
    // The statement is prepared here once and reused for the rows that follow, with new values
    // bound each time.
    explicit PreparedPath(const BatchTableTarget& t)
        : m_t(t)
        , m_query(t.connection->database())
    {
        prepareOrFail(*t.connection, m_query, insertSql(t, 1));
    }
    QString name() const override { return QStringLiteral("prepared"); }
    void beginBlock() override
    {
        if (m_t.prepareEachBlock)
            prepareOrFail(*m_t.connection, m_query, insertSql(m_t, 1));
    }
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        // Nulls in columns that refuse them are reported before anything is sent. nullRefusals
        // runs parallel to the columns, an empty text meaning that null is allowed; the list is
        // empty where the target has not filled it, hence the second bound of the loop.
        const int n = int(m_t.columns.size());
        for (int i = 0; i < n && size_t(i) < m_t.nullRefusals.size(); ++i)
            if (cells[i]->isNull() && !m_t.nullRefusals[size_t(i)].isEmpty()) {
                m_t.job->rowFailed(rowNo, m_t.nullRefusals[size_t(i)]);
                return;
            }
        for (int i = 0; i < n; ++i)
            m_query.bindValue(i, cells[i]->toVariant());
        RowSavepoint sp(m_t);
        if (m_query.exec()) {
            sp.release();
            ++m_t.job->blockInserted;
        } else {
            // The savepoint is undone before the row is reported, so the transaction is usable
            // again by the time the job hears of the refusal. The error text is still held by
            // m_query.
            sp.rollback();
            m_t.job->rowFailed(rowNo, queryError(m_query));
        }
    }

private:
    // A copy of the target, but its job and connection are pointers: both must outlive the path.
    BatchTableTarget m_t;
    QSqlQuery m_query;
};

// Several rows per INSERT statement; the values are bound. A statement holds at most
// rowsPerStatement rows and stays below the server's largest statement (its values' bytes
// are counted as they go). A refused statement is undone by the database as a whole, so its
// rows are sent again one by one to find the refused ones.
class MultiRowPath : public BatchTablePath {
public:
    explicit MultiRowPath(const BatchTableTarget& t)
        : m_t(t)
        , m_full(t.connection->database())
        , m_single(t.connection->database())
        , m_partial(t.connection->database())
    {
        // A statement carries at most 65535 placeholders. With 10 columns the cap is 6553 rows, so
        // a request for 500 stands; with 200 columns it is 327 and 500 is cut down to that. The
        // max with 1 avoids a division by zero for an empty column list.
        const int cols = std::max<int>(1, int(t.columns.size()));
        m_rows = std::clamp(t.rowsPerStatement, 1, 65535 / cols);
        // Room for the statement's own header, the types and the null marks of its values.
        if (t.maxStatementBytes > 0)
            m_limit = std::max<qint64>(1, t.maxStatementBytes - 1024);
        prepareOrFail(*t.connection, m_full, insertSql(t, m_rows));
        prepareOrFail(*t.connection, m_single, insertSql(t, 1));
    }
    QString name() const override { return QStringLiteral("multi-row"); }
    void beginBlock() override
    {
        if (!m_t.prepareEachBlock)
            return;
        prepareOrFail(*m_t.connection, m_full, insertSql(m_t, m_rows));
        prepareOrFail(*m_t.connection, m_single, insertSql(m_t, 1));
        // Forgets the partial statement too, so that flush prepares it again in this block even
        // for the same number of rows.
        m_partialRows = 0;
    }
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        const int n = int(m_t.columns.size());
        qint64 bytes = 0;
        if (m_limit > 0) {
            for (int i = 0; i < n; ++i)
                bytes += cellBytes(*cells[i]);
            // Sends the held rows before this one is added, so the new row starts the next
            // statement. With a limit of 1000 and 900 bytes held, a row of 150 triggers the flush
            // and then counts alone. A row larger than the limit is still accepted, as a statement
            // of its own.
            if (!m_rowNos.empty() && m_bytes + bytes > m_limit)
                flush();
        }
        for (int i = 0; i < n; ++i)
            m_values.push_back(cells[i]->toVariant());
        m_rowNos.push_back(rowNo);
        m_bytes += bytes;
        if (int(m_rowNos.size()) >= m_rows)
            send(m_full, m_rows);
    }
    void flush() override
    {
        if (m_rowNos.empty())
            return;
        const int rows = int(m_rowNos.size());
        if (rows == m_rows) {
            send(m_full, rows);
            return;
        }
        if (rows != m_partialRows) {
            // Cleared first, so that a preparation left by an exception does not leave the old
            // number standing for a statement that is no longer there.
            m_partialRows = 0;
            prepareOrFail(*m_t.connection, m_partial, insertSql(m_t, rows));
            m_partialRows = rows;
        }
        send(m_partial, rows);
    }
    // Empties the three buffers together, since the values, row numbers and byte count describe
    // the same waiting rows. It runs after a send and when a block is rolled back.
    void discard() noexcept override
    {
        m_values.clear();
        m_rowNos.clear();
        m_bytes = 0;
    }

private:
    // What a value adds to the statement sent: its bytes, its length and its type.
    static qint64 cellBytes(const BatchCell& c)
    {
        if (c.isNull())
            return 2;
        if (c.kind == BatchCell::Text)
            return c.size + 11;
        switch (c.value.typeId()) {
        case QMetaType::QString:
            // One UTF-16 unit takes at most three bytes in UTF-8, so this is an upper bound found
            // without converting: 5 units count as 15 + 11 = 26.
            return qint64(c.value.toString().size()) * 3 + 11;
        case QMetaType::QByteArray:
            return c.value.toByteArray().size() + 11;
        default:
            return 32;
        }
    }

    // Sends all waiting rows, which must number exactly the rows that q was prepared for. If the
    // statement is refused, the same values go again through m_single, so good rows are still
    // stored and counted and the refused ones are reported under their own row numbers.
    void send(QSqlQuery& q, int rows)
    {
        const int total = int(m_values.size());
        for (int i = 0; i < total; ++i)
            q.bindValue(i, m_values[size_t(i)]);
        RowSavepoint whole(m_t);
        if (q.exec()) {
            whole.release();
            m_t.job->blockInserted += rows;
        } else {
            whole.rollback();
            const int n = int(m_t.columns.size());
            for (int r = 0; r < rows; ++r) {
                // The values lie row after row in one flat list: with 3 columns, the second value
                // of the third row is at 2 * 3 + 1 = 7.
                for (int i = 0; i < n; ++i)
                    m_single.bindValue(i, m_values[size_t(r * n + i)]);
                RowSavepoint sp(m_t);
                if (m_single.exec()) {
                    sp.release();
                    ++m_t.job->blockInserted;
                } else {
                    sp.rollback();
                    m_t.job->rowFailed(m_rowNos[size_t(r)], queryError(m_single));
                }
            }
        }
        discard();
    }

    BatchTableTarget m_t;
    QSqlQuery m_full;
    QSqlQuery m_single;
    // The statement for the rows a block ends with, kept while their number repeats.
    QSqlQuery m_partial;
    // The number of rows m_partial is prepared for; 0 when it is not prepared.
    int m_partialRows = 0;
    int m_rows = 1;
    // The most value bytes one statement may hold; 0 switches the counting off. A server maximum
    // of 16777216 gives 16776192.
    qint64 m_limit = 0;
    qint64 m_bytes = 0;
    std::vector<QVariant> m_values;
    std::vector<qint64> m_rowNos;
};

// Update, append-update and delete by the key fields. A key cell that is null is matched by
// "IS NULL" (a "= ?" never matches a null), so the statements depend on which key cells of a
// row are null: each such pattern gets its own statements, prepared when first met.
class KeyedPath : public BatchTablePath {
public:
    // Splits the job's fields into keys and the rest. With fields id, name, qty and key index 0,
    // m_keyFields is id, m_setFields is name, qty and m_setIndexes is 1, 2, the positions of their
    // cells in a row.
    explicit KeyedPath(const BatchTableTarget& t)
        : m_t(t)
        , m_sql(t.connection->DriverName(), t.table)
        , m_insert(t.connection->database())
    {
        const BatchMoveJob& job = *t.job;
        for (int k : job.keyIndexes)
            m_keyFields << job.fieldNames[k];
        for (int i = 0; i < int(job.fieldNames.size()); ++i) {
            if (std::find(job.keyIndexes.begin(), job.keyIndexes.end(), i) != job.keyIndexes.end())
                continue;
            m_setFields << job.fieldNames[i];
            m_setIndexes.push_back(i);
        }
        prepareInsert();
    }
    QString name() const override { return QStringLiteral("keyed"); }
    void beginBlock() override
    {
        if (!m_t.prepareEachBlock)
            return;
        // The statements by key pattern are dropped here and prepared again when a row of this
        // block first needs them.
        m_byNulls.clear();
        prepareInsert();
    }

    // The counts are gathered in locals and added to the job once the row has succeeded, so a
    // refused row leaves them untouched. One savepoint covers the lookup and the change that
    // follows it.
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override
    {
        RowSavepoint sp(m_t);
        QString error;
        int inserted = 0, updated = 0, deleted = 0;
        if (!apply(cells, error, inserted, updated, deleted)) {
            sp.rollback();
            m_t.job->rowFailed(rowNo, error);
            return;
        }
        sp.release();
        m_t.job->blockInserted += inserted;
        m_t.job->blockUpdated += updated;
        m_t.job->blockDeleted += deleted;
    }

private:
    // The statements for one pattern of null key cells.
    struct KeyStatements {
        explicit KeyStatements(const QSqlDatabase& db)
            : exists(db)
            , update(db)
            , remove(db)
        {
        }
        QSqlQuery exists, update, remove;
    };

    bool appends() const { return m_t.job->mode == BatchMoveMode::dmAppendUpdate; }

    void prepareInsert()
    {
        if (appends())
            prepareOrFail(*m_t.connection, m_insert, m_sql.insertSql(m_t.job->fieldNames));
    }

    // Finds or prepares the statements for one pattern of null keys. Two key fields with the
    // second null give the pattern false, true, which shares nothing with false, false. The entry
    // joins the map after its preparation, so a failure leaves no half-made one behind.
    KeyStatements& statementsFor(const QList<bool>& nulls)
    {
        auto it = m_byNulls.find(nulls);
        if (it != m_byNulls.end())
            return *it->second;
        Connection& c = *m_t.connection;
        auto st = std::make_unique<KeyStatements>(c.database());
        if (m_t.job->mode == BatchMoveMode::dmDelete) {
            prepareOrFail(c, st->remove, m_sql.deleteSql(m_keyFields, nulls));
        } else {
            // The lookup selects just the first key field, as only the existence of a row matters;
            // the key list must therefore not be empty.
            prepareOrFail(
                c, st->exists, m_sql.selectByKeySql(m_keyFields, { m_keyFields.front() }, nulls));
            if (!m_setFields.isEmpty())
                prepareOrFail(c, st->update, m_sql.updateSql(m_setFields, m_keyFields, nulls));
        }
        return *m_byNulls.emplace(nulls, std::move(st)).first->second;
    }

    // Carries out one row: a delete by key, or a lookup followed by an update or an insert. It
    // returns false with the error text when a statement is refused and leaves undoing and
    // reporting to writeRow.
    bool apply(
        const BatchCell* const* cells, QString& error, int& inserted, int& updated, int& deleted)
    {
        const BatchMoveJob& job = *m_t.job;
        QVariantList keys;
        QList<bool> nulls;
        for (int k : job.keyIndexes) {
            keys << cells[k]->toVariant();
            nulls << cells[k]->isNull();
        }
        KeyStatements& st = statementsFor(nulls);
        if (job.mode == BatchMoveMode::dmDelete) {
            m_sql.bindWhereList(st.remove, keys, nulls);
            if (!st.remove.exec()) {
                error = queryError(st.remove);
                return false;
            }
            // Qt gives -1 when the number of affected rows is unknown, which counts as 0 here. One
            // source row may delete several records if the key is not unique.
            deleted = std::max(0, st.remove.numRowsAffected());
            return true;
        }
        m_sql.bindWhereList(st.exists, keys, nulls);
        if (!st.exists.exec()) {
            error = queryError(st.exists);
            return false;
        }
        const bool found = st.exists.next();
        // Ends the lookup's result before the next statement runs on the same connection; the
        // answer is already kept in found.
        st.exists.finish();
        if (found) {
            // When every field is a key there is nothing to set and no update statement was
            // prepared; the row found still counts as updated.
            if (!m_setIndexes.empty()) {
                QVariantList values;
                for (int i : m_setIndexes)
                    values << cells[i]->toVariant();
                m_sql.bindValueList(st.update, values);
                m_sql.bindWhereList(st.update, keys, nulls);
                if (!st.update.exec()) {
                    error = queryError(st.update);
                    return false;
                }
            }
            updated = 1;
            return true;
        }
        // In update mode a row without a match is no error: nothing is written and no count
        // changes.
        if (!appends())
            return true;
        QVariantList values;
        for (int i = 0; i < int(job.fieldNames.size()); ++i)
            values << cells[i]->toVariant();
        m_sql.bindValueList(m_insert, values);
        if (!m_insert.exec()) {
            error = queryError(m_insert);
            return false;
        }
        inserted = 1;
        return true;
    }

    BatchTableTarget m_t;
    SqlCommandBuilder m_sql;
    QStringList m_keyFields, m_setFields;
    std::vector<int> m_setIndexes;
    QSqlQuery m_insert;
    std::map<QList<bool>, std::unique_ptr<KeyStatements>> m_byNulls;
};

} // namespace

std::unique_ptr<BatchTablePath> makePreparedPath(const BatchTableTarget& t)
{
    return std::make_unique<PreparedPath>(t);
}

std::unique_ptr<BatchTablePath> makeMultiRowPath(const BatchTableTarget& t)
{
    return std::make_unique<MultiRowPath>(t);
}

std::unique_ptr<BatchTablePath> makeKeyedPath(const BatchTableTarget& t)
{
    return std::make_unique<KeyedPath>(t);
}

} // namespace detail

// Shared by all writers and read in open, so a change takes effect from the next open on.
bool BatchMoveSQLWriter::SqliteThread = true;

BatchMoveSQLWriter::BatchMoveSQLWriter(Connection& connection, QString tableName)
    : m_connection(connection)
    , m_table(std::move(tableName))
{
}

// Defined here because the header only declares BatchTablePath, and the unique_ptr needs the
// complete type to delete it.
BatchMoveSQLWriter::~BatchMoveSQLWriter() = default;

QStringList BatchMoveSQLWriter::fieldNames()
{
    if (!m_connection.Connected())
        m_connection.Open();
    QStringList names;
    for (const ColumnInfo& c : m_connection.fields(m_table))
        names << c.name;
    // An empty column list is treated as a missing table, so the caller gets an error instead of a
    // move without fields.
    if (names.isEmpty())
        m_connection.fail(QStringLiteral("Table %1 not found or without columns").arg(m_table));
    return names;
}

QStringList BatchMoveSQLWriter::defaultKeyFields()
{
    return m_connection.GetKeyFieldNames({}, {}, m_table);
}

// Gathers the target's settings and then makes the path, which takes its own copy: a setting must
// be in place before the path is made. The job is kept by address and must live until close.
void BatchMoveSQLWriter::open(BatchMoveJob& job)
{
    if (!m_connection.Connected())
        m_connection.Open();
    detail::BatchTableTarget t;
    t.connection = &m_connection;
    t.table = catalogTableName(sqlSyntaxOf(m_connection.DriverName()), m_table);
    for (const QString& f : job.fieldNames)
        t.columns << quoteIdentifier(m_connection.DriverName(), f);
    t.job = &job;
    t.rowsPerStatement = RowsPerStatement;
    // Decided once for the whole move: if the caller already has a transaction open, blocks become
    // savepoints inside it and the final commit stays with the caller.
    m_ownTransaction = !m_connection.InTransaction();
    // Undoes what the open block has written and leaves a block open for writing again. In the
    // caller's transaction no new savepoint is needed, since ROLLBACK TO keeps the one it returns
    // to.
    t.restartBlock = [this] {
        if (m_ownTransaction) {
            m_connection.Rollback();
            m_connection.StartTransaction();
        } else {
            m_connection.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT calpurna_bm_block"));
        }
    };

    const DriverKind kind = m_connection.driver().kind;
    t.blockSavepoints = !m_ownTransaction;
    t.writerThread = SqliteThread;
    // After an error PostgreSQL refuses further statements in the transaction until it is rolled
    // back, at least to a savepoint. With an error handler the move may go on past a refused row,
    // so each row needs one.
    t.rowSavepoints = kind == DriverKind::PostgreSQL && job.hasErrorHandler();
    t.prepareEachBlock = kind == DriverKind::Firebird || kind == DriverKind::InterBase;
    if (t.prepareEachBlock) {
        std::vector<ColumnInfo> catalog;
        // A catalog that cannot be read is tolerated: the refusals then stay empty and the
        // database itself judges the nulls.
        try {
            catalog = m_connection.fields(m_table);
        } catch (const DatabaseError&) {
        }
        // One entry per field in the job's order, empty for a nullable or unknown column, so that
        // the index of a cell also finds its refusal.
        for (const QString& f : job.fieldNames) {
            QString refusal;
            for (const ColumnInfo& col : catalog)
                if (!col.nullable && col.name.compare(f, Qt::CaseInsensitive) == 0)
                    refusal = SqlCommandBuilder::nullRefusal(
                        t.table, quoteIdentifier(m_connection.DriverName(), col.name));
            t.nullRefusals.push_back(refusal);
        }
    }
    // The key modes are tested before the driver, so they take the keyed path even where a fast
    // path exists.
    const bool keyed = job.mode == BatchMoveMode::dmUpdate
        || job.mode == BatchMoveMode::dmAppendUpdate || job.mode == BatchMoveMode::dmDelete;
    if (keyed)
        m_path = detail::makeKeyedPath(t);
    else if (UseFastPath && kind == DriverKind::SQLite)
        m_path = detail::makeSqlitePath(t);
    else if (UseFastPath && kind == DriverKind::PostgreSQL)
        m_path = detail::makePgCopyPath(t);
    else if (UseFastPath && kind == DriverKind::MySQL) {
        t.maxStatementBytes = mariadb::maxAllowedPacket(m_connection);
        m_path = detail::makeLoadDataPath(t);
    } else
        m_path = detail::makePreparedPath(t);
    m_pathName = m_path->name();
}

// The transaction or savepoint is opened before the path starts its block, so statements the path
// prepares there already run inside it. A path that writes blocks itself handles the savepoints in
// the caller's transaction.
void BatchMoveSQLWriter::beginBlock()
{
    if (m_ownTransaction)
        m_connection.StartTransaction();
    else if (!m_path->writesBlocks())
        m_connection.ExecSQL(QStringLiteral("SAVEPOINT calpurna_bm_block"));
    m_path->beginBlock();
}

void BatchMoveSQLWriter::writeRow(const BatchCell* const* cells, qint64 rowNo)
{
    m_path->writeRow(cells, rowNo);
}

void BatchMoveSQLWriter::commitBlock()
{
    // Rows still waiting in the path must go out before the commit, or they would fall outside the
    // block. Refusals also surface here, while the block can still be rolled back.
    m_path->flush();
    if (m_ownTransaction)
        m_connection.Commit();
    else if (!m_path->writesBlocks())
        m_connection.ExecSQL(QStringLiteral("RELEASE SAVEPOINT calpurna_bm_block"));
}

bool BatchMoveSQLWriter::writeCopyLines(
    const char* lines, size_t size, qint64 rows, qint64 firstRowNo)
{
    return m_path->writeCopyLines(lines, size, rows, firstRowNo);
}

void BatchMoveSQLWriter::sendBlock()
{
    m_path->flush();
}

void BatchMoveSQLWriter::settle()
{
    if (m_path)
        m_path->settle();
}

bool BatchMoveSQLWriter::commitBehind()
{
    // Only in the caller's transaction, whose blocks are the path's savepoints.
    return m_path && !m_ownTransaction && m_path->commitBehind();
}

void BatchMoveSQLWriter::rollbackBlock() noexcept
{
    // Drops the waiting rows first; otherwise they would be sent with the next block.
    if (m_path)
        m_path->discard();
    if (m_path && !m_ownTransaction && m_path->writesBlocks())
        return;
    try {
        if (m_ownTransaction) {
            m_connection.Rollback();
        } else {
            m_connection.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT calpurna_bm_block"));
            // ROLLBACK TO undoes the work but keeps the savepoint, so it is released as well
            // before the next block sets one of the same name.
            m_connection.ExecSQL(QStringLiteral("RELEASE SAVEPOINT calpurna_bm_block"));
        }
    } catch (const Error&) {
        // The connection may be gone; the block was not committed either way.
    }
}

void BatchMoveSQLWriter::close()
{
    // The name is read again because a path may have changed its way of writing during the move;
    // pathName answers with this copy once the path is gone.
    if (m_path)
        m_pathName = m_path->name();
    m_path.reset();
}

QString BatchMoveSQLWriter::pathName() const
{
    return m_path ? m_path->name() : m_pathName;
}

} // namespace plat
