#include "Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/InsertWriter.h"
#include "platform/db/NativeText.h"
#include "platform/db/RecordStore.h"
#include "platform/db/SqlCommandBuilder.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/StoreLoader.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace plat {

namespace {

enum class ValueClass { Number, Text, Temporal, Bytes, Other };

ValueClass classOf(FieldType t)
{
    switch (valueKindOf(t)) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
    case ValueKind::Float:
    case ValueKind::Currency:
        return ValueClass::Number;
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        return ValueClass::Temporal;
    case ValueKind::Text:
        return ValueClass::Text;
    case ValueKind::Bytes:
        return ValueClass::Bytes;
    case ValueKind::Variant:
        break;
    }
    return ValueClass::Other;
}

// Whether the catalog's type of a column can describe what the result delivers under the
// same name (an alias over an expression of another kind cannot). SQLite hands dates and
// untyped values over as text, MariaDB its times (which may pass 24 hours), and text blobs
// come as bytes on some drivers.
bool catalogFits(FieldType catalog, FieldType result, bool sqlite, bool mysql)
{
    const ValueClass a = classOf(catalog);
    const ValueClass b = classOf(result);
    if (a == b || b == ValueClass::Other)
        return true;
    if ((a == ValueClass::Text && b == ValueClass::Bytes)
        || (a == ValueClass::Bytes && b == ValueClass::Text))
        return true;
    if (mysql && a == ValueClass::Temporal && b == ValueClass::Text)
        return true;
    return sqlite && b == ValueClass::Text;
}

bool isFirebird(const Connection& c)
{
    const DriverKind k = c.driver().kind;
    return k == DriverKind::Firebird || k == DriverKind::InterBase;
}

// Rows a DML statement affected; Firebird's driver can count only for DML.
int affectedRows(const Connection& c, QSqlQuery& q, const QString& sql)
{
    if (isFirebird(c)) {
        static const QRegularExpression dml(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|MERGE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (!dml.match(sql).hasMatch())
            return -1;
    }
    return q.numRowsAffected();
}

// Tokens of SQL text at their parenthesis depth: words, quoted identifiers and single
// punctuation characters; literals and comments are left out.
struct Token {
    enum Kind { Word, Quoted, Punct } kind;
    QString text;
    int depth;
};

std::vector<Token> tokenize(const QString& sql, const SqlSyntax& syntax)
{
    std::vector<Token> out;
    for (const SqlToken& t : sqlTokens(sql, syntax)) {
        if (t.kind == SqlToken::Literal)
            continue;
        const Token::Kind kind = t.kind == SqlToken::Word ? Token::Word
            : t.kind == SqlToken::Quoted                  ? Token::Quoted
                                                          : Token::Punct;
        out.push_back({ kind, t.text(sql).toString(), t.depth });
    }
    return out;
}

bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QStringList namesOf(const std::vector<const Field*>& fields)
{
    QStringList out;
    for (const Field* f : fields)
        out << f->FieldName();
    return out;
}

bool comparable(const Field& f)
{
    return !isBlobType(f.DataType()) && !isMemoType(f.DataType())
        && f.DataType() != FieldType::ftSingle && f.DataType() != FieldType::ftVariant;
}

} // namespace

Query::Query() = default;

Query::Query(plat::Connection* connection)
    : m_connection(connection)
{
}

Query::~Query()
{
    // A query destroyed open sends what it holds, as a close does.
    closing();
    releaseHeld();
    m_inserts.reset();
}

void Query::setConnection(plat::Connection* connection)
{
    if (connection == m_connection)
        return;
    Close();
    Unprepare();
    releaseHeld();
    m_connection = connection;
    // The driver's lexical rules decide what is a parameter.
    m_params.assignNames(parse().names);
}

void Query::setSQL(const QString& sql)
{
    Close();
    Unprepare();
    m_sql = sql;
    m_params.assignNames(parse().names);
}

plat::Connection& Query::requireConnection()
{
    if (!m_connection)
        throw DataSetError(QStringLiteral("The query has no connection"));
    if (!m_connection->Connected())
        m_connection->Open();
    return *m_connection;
}

Query::Statement Query::parse() const
{
    const SqlSyntax syntax = m_connection ? sqlSyntaxOf(m_connection->DriverName()) : SqlSyntax();
    Statement st;
    st.sql = positionalSql(
        m_sql, syntax, [](const QString& name) { return name; }, st.names);
    return st;
}

void Query::bindParams(QSqlQuery& q, const Statement& st) const
{
    for (qsizetype i = 0; i < st.names.size(); ++i)
        q.bindValue(int(i), m_params.ParamByName(st.names[i]).boundValue());
}

void Query::Prepare()
{
    Connection& c = requireConnection();
    if (m_prepared && m_preparedSql == m_sql)
        return;
    Unprepare();
    if (m_sql.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("The query has no SQL text"));
    const Statement st = parse();
    auto q = std::make_unique<QSqlQuery>(c.database());
    q->setForwardOnly(true);
    if (!q->prepare(st.sql))
        c.fail(native::errorText(c, q->lastError()), m_sql);
    m_prepared = std::move(q);
    m_preparedSql = m_sql;
}

void Query::Unprepare()
{
    if (m_stream && m_stream == m_prepared.get())
        endStream();
    m_prepared.reset();
    m_preparedSql.clear();
}

QSqlQuery& Query::run(std::unique_ptr<QSqlQuery>& scratch)
{
    Connection& c = requireConnection();
    c.sendPendingWrites();
    if (m_sql.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("The query has no SQL text"));
    const Statement st = parse();
    for (const QString& name : st.names)
        m_params.ParamByName(name); // a parameter removed from the list by hand
    QSqlQuery* q = m_prepared.get();
    bool ok = false;
    if (q) {
        bindParams(*q, st);
        ok = q->exec();
    } else {
        scratch = std::make_unique<QSqlQuery>(c.database());
        q = scratch.get();
        q->setForwardOnly(true);
        if (st.names.isEmpty()) {
            // Unprepared, so that texts a driver cannot prepare go through as they are.
            ok = q->exec(st.sql);
        } else {
            ok = q->prepare(st.sql);
            if (ok) {
                bindParams(*q, st);
                ok = q->exec();
            }
        }
    }
    if (!ok)
        c.fail(native::errorText(c, q->lastError()), m_sql);
    return *q;
}

void Query::Open(const QString& sql)
{
    setSQL(sql);
    Open();
}

int Query::ExecSQL(const QString& sql)
{
    setSQL(sql);
    return ExecSQL();
}

int Query::ExecSQL()
{
    const Connection::StatementRun running(requireConnection());
    std::unique_ptr<QSqlQuery> scratch;
    QSqlQuery& q = run(scratch);
    m_rowsAffected = affectedRows(*m_connection, q, m_sql);
    q.finish();
    return m_rowsAffected;
}

QString Query::singleTableOf(const QString& sql, const QString& driverName)
{
    const SqlSyntax syntax = sqlSyntaxOf(driverName);
    std::vector<Token> all = tokenize(sql, syntax);
    std::vector<Token> top;
    for (const Token& t : all)
        if (t.depth == 0)
            top.push_back(t);
    if (top.empty() || !isWord(top[0], "SELECT"))
        return {};
    size_t from = 0;
    for (size_t i = 1; i < top.size(); ++i) {
        if (isWord(top[i], "FROM")) {
            from = i;
            break;
        }
    }
    if (from == 0 || from + 1 >= top.size())
        return {};
    size_t i = from + 1;
    if (top[i].kind == Token::Punct)
        return {}; // a subquery or something else than a table
    QString name = top[i].text;
    ++i;
    while (i + 1 < top.size() && top[i].kind == Token::Punct && top[i].text == u"."
        && top[i + 1].kind != Token::Punct) {
        name += u'.' + top[i + 1].text;
        i += 2;
    }
    static const char* const kMany[] = { "JOIN", "UNION", "INTERSECT", "EXCEPT", "MINUS" };
    // The ORDER BY list and MySQL's "LIMIT offset, count" have commas of their own.
    bool limit = false;
    for (; i < top.size(); ++i) {
        const Token& t = top[i];
        limit = limit || isWord(t, "LIMIT") || isWord(t, "ORDER");
        if (t.kind == Token::Punct && t.text == u"," && !limit)
            return {};
        for (const char* w : kMany)
            if (isWord(t, w))
                return {};
        if (t.kind == Token::Punct && t.text == u"(" && i > 0 && top[i - 1].kind != Token::Punct
            && i == from + 2)
            return {}; // FROM f(...): a table function
    }
    return name;
}

void Query::resolveUpdateTable()
{
    const QString given = m_updateTableName.trimmed();
    const QString name = given.isEmpty() ? singleTableOf(m_sql, m_connection->DriverName()) : given;
    m_updateTable = name.isEmpty()
        ? QString()
        : catalogTableName(sqlSyntaxOf(m_connection->DriverName()), name);
}

void Query::InternalOpen()
{
    m_applyErrors.clear();
    forgetPosted();
    m_postedLeft = false;
    const bool cached = CachedUpdates();
    Connection& c = requireConnection();
    // The statement and the fetch of its rows: a cancel may end either.
    const Connection::StatementRun running(c);

    // The catalog is read first: some drivers (PostgreSQL's single-row mode) lose a result
    // that is still being fetched when the connection runs another statement.
    resolveUpdateTable();
    std::vector<ColumnInfo> catalog;
    m_primaryKey.clear();
    if (!m_updateTable.isEmpty()) {
        try {
            catalog = c.fieldsAndKeys(m_updateTable, m_primaryKey);
        } catch (const CancelledError&) {
            throw;
        } catch (const DatabaseError&) {
            // Not a table the catalog knows (a view of another schema, a synonym): the query
            // stays readable, but not updatable.
            catalog.clear();
        }
        if (catalog.empty())
            m_updateTable.clear();
    }

    std::unique_ptr<QSqlQuery> scratch;
    QSqlQuery& q = run(scratch);
    if (!q.isSelect()) {
        q.finish();
        throw DataSetError(plat::txt(
            "Query_NoResultSet", "L'istruzione non restituisce un insieme di risultati: %1")
                               .arg(m_sql));
    }
    const QSqlRecord rec = q.record();

    const bool sqlite = c.driver().kind == DriverKind::SQLite;
    const bool mysql = c.driver().kind == DriverKind::MySQL;
    plat::FieldDefs defs;
    m_columnRoles.assign(size_t(rec.count()), 0);
    QSet<QString> used;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        QString name = f.name();
        if (name.isEmpty())
            name = QStringLiteral("COLUMN%1").arg(i + 1);
        FieldDef def = StoreLoader::defFromMetaType(name, f.metaType(), f.length());
        for (const ColumnInfo& col : catalog) {
            if (col.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const FieldDef fromCatalog = col.fieldDef();
            if (catalogFits(fromCatalog.dataType, def.dataType, sqlite, mysql)) {
                def = fromCatalog;
                def.name = name;
                // A column the database fills is a plain integer here: left null, the
                // database gives it its value; set, the value is written as it is.
                if (def.dataType == FieldType::ftAutoInc)
                    def.dataType = FieldType::ftInteger;
                m_columnRoles[size_t(i)] = crTable | (col.autoIncrement ? crAutoInc : 0);
            }
            break;
        }
        def.required = false;
        if (used.contains(def.name.toCaseFolded())) {
            int k = 1;
            while (used.contains((name + QStringLiteral("_%1").arg(k)).toCaseFolded()))
                ++k;
            def.name = name + QStringLiteral("_%1").arg(k);
        }
        used.insert(def.name.toCaseFolded());
        defs.Add(def);
    }
    if (defs.isEmpty()) {
        q.finish();
        throw DataSetError(QStringLiteral("The statement returns no columns: %1").arg(m_sql));
    }
    m_updateColumns = std::move(catalog);
    setWideIntegers(sqlite);

    createStorage(defs);
    store()->setLogging(cached);
    m_fetchedTotal = 0;
    const int limit = m_fetchOptions.RecsMax;
    int first = limit;
    if (m_firstBlock > 0 && (limit < 0 || limit > m_firstBlock))
        first = m_firstBlock;
    fetchRows(q, first);
    if (first >= 0 && m_fetchedTotal >= first && (limit < 0 || m_fetchedTotal < limit)) {
        // More may come: the result stays open for FetchNextBlock.
        m_stream = &q;
        m_streamOwned = std::move(scratch);
    }
    m_rowsAffected = m_fetchedTotal;
    m_builder = m_updateTable.isEmpty()
        ? nullptr
        : std::make_unique<SqlCommandBuilder>(c.DriverName(), m_updateTable);
}

int Query::fetchRows(QSqlQuery& q, int max)
{
    Connection& c = requireConnection();
    RecordStore& s = *store();
    const plat::FieldDefs& defs = FieldDefs();
    const int n = defs.Count();
    const int limit = m_fetchOptions.RecsMax;
    int fetched = 0;
    std::vector<RowId>& order = s.order();
    bool more = true;
    while ((max < 0 || fetched < max) && (limit < 0 || m_fetchedTotal < limit)) {
        if (!q.next()) {
            more = false;
            break;
        }
        const RowId row = s.allocRow();
        for (int col = 0; col < n; ++col)
            StoreLoader::write(s, col, row, defs[col], q.value(col));
        s.setRowState(row, RecordStore::rsLive);
        order.push_back(row);
        for (int col = 0; col < n; ++col)
            if (defs[col].dataType == FieldType::ftAutoInc && !s.isNull(col, row))
                s.noteAutoInc(col, s.int64At(col, row));
        ++fetched;
        ++m_fetchedTotal;
    }
    // A fetch that ends on an error (the user's cancel, a lost connection, a value the driver
    // cannot read) ends early: its rows are not the result, and must not pass for it.
    if (!more && q.lastError().type() != QSqlError::NoError) {
        const QString message = native::errorText(c, q.lastError());
        q.finish();
        c.fail(message, m_sql);
    }
    if (!more || (limit >= 0 && m_fetchedTotal >= limit))
        q.finish();
    return fetched;
}

int Query::FetchNextBlock(int rows)
{
    checkActive();
    if (!m_stream)
        return 0;
    CheckBrowseMode();
    Connection& c = requireConnection();
    const Connection::StatementRun running(c);
    store()->clear();
    int read = 0;
    try {
        read = fetchRows(*m_stream, rows);
    } catch (...) {
        endStream();
        storageReloaded();
        throw;
    }
    const int limit = m_fetchOptions.RecsMax;
    if (read < rows || (limit >= 0 && m_fetchedTotal >= limit))
        endStream();
    m_rowsAffected = m_fetchedTotal;
    storageReloaded();
    return read;
}

int Query::FetchMoreRows(int rows)
{
    checkActive();
    if (!m_stream)
        return 0;
    CheckBrowseMode();
    Connection& c = requireConnection();
    const Connection::StatementRun running(c);
    const RowId keep = activeRow();
    store()->reserve(size_t(std::max(rows, 0)));
    int read = 0;
    try {
        read = fetchRows(*m_stream, rows);
    } catch (...) {
        endStream();
        storageChanged(keep);
        throw;
    }
    const int limit = m_fetchOptions.RecsMax;
    if (read < rows || (limit >= 0 && m_fetchedTotal >= limit))
        endStream();
    m_rowsAffected = m_fetchedTotal;
    storageChanged(keep);
    return read;
}

void Query::endStream() noexcept
{
    if (m_stream)
        m_stream->finish();
    m_stream = nullptr;
    m_streamOwned.reset();
}

// Rows that cannot be sent must not be committed without anybody knowing: the transaction is
// marked incomplete, so that its commit fails.
void Query::closing()
{
    if (HeldInserts() == 0)
        return;
    try {
        sendPending();
    } catch (const Error& e) {
        if (m_connection)
            m_connection->markTransactionIncomplete(e.message());
    }
    releaseHeld();
}

void Query::InternalClose()
{
    endStream();
    releaseHeld();
    forgetPosted();
    m_inserts.reset();
    m_copyFields.clear();
    m_copyAutoInc.clear();
    m_copyPlain = -1;
    m_copyTexts = false;
    m_builder.reset();
    m_columnRoles.clear();
    m_updateColumns.clear();
    MemTable::InternalClose();
}

void Query::fieldsCreated()
{
    for (Field* f : Fields()) {
        const size_t i = size_t(f->Index());
        const unsigned char role = i < m_columnRoles.size() ? m_columnRoles[i] : 0;
        if (!(role & crTable)) {
            f->setProviderFlags(0);
            continue;
        }
        ProviderFlags flags = pfInUpdate;
        if (comparable(*f))
            flags |= pfInWhere;
        if (m_primaryKey.contains(f->FieldName(), Qt::CaseInsensitive))
            flags |= pfInKey;
        f->setProviderFlags(flags);
    }
}

void Query::checkUpdatable() const
{
    if (!m_builder)
        throw DataSetError(plat::txt("Query_NotUpdatable",
            "La query non è aggiornabile: non legge una sola tabella e non ha UpdateTableName"));
}

std::vector<const Field*> Query::writableFields() const
{
    std::vector<const Field*> out;
    for (const Field* f : Fields())
        if (f->hasProviderFlag(pfInUpdate))
            out.push_back(f);
    return out;
}

std::vector<const Field*> Query::keyFields() const
{
    std::vector<const Field*> out;
    for (const Field* f : Fields())
        if (f->hasProviderFlag(pfInKey))
            out.push_back(f);
    return out;
}

std::vector<const Field*> Query::whereFields(RowId newValues, RowId oldValues) const
{
    std::vector<const Field*> out;
    switch (m_updateMode) {
    case upWhereKeyOnly:
        out = keyFields();
        if (out.empty())
            throw DataSetError(plat::txt("Query_NoKey",
                "Impossibile scrivere nella tabella %1: non ha campi chiave (impostare pfInKey o "
                "scegliere un'altra modalità di aggiornamento)")
                                   .arg(m_updateTable));
        return out;
    case upWhereChanged: {
        out = keyFields();
        const RecordStore& s = *store();
        for (const Field* f : Fields()) {
            if (f->hasProviderFlag(pfInKey) || !f->hasProviderFlag(pfInWhere))
                continue;
            if (newValues != oldValues && s.compare(f->column(), newValues, oldValues, false) != 0)
                out.push_back(f);
        }
        if (!out.empty())
            return out;
        break;
    }
    case upWhereAll:
        break;
    }
    for (const Field* f : Fields())
        if (f->hasProviderFlag(pfInWhere) || f->hasProviderFlag(pfInKey))
            out.push_back(f);
    if (out.empty())
        throw DataSetError(plat::txt("Query_NoIdentity",
            "Impossibile scrivere nella tabella %1: nessun campo identifica il record")
                               .arg(m_updateTable));
    return out;
}

int Query::execWrite(QSqlQuery& q, const QString& sql)
{
    if (!q.exec())
        m_connection->fail(native::errorText(*m_connection, q.lastError()), sql);
    return affectedRows(*m_connection, q, sql);
}

InsertWriter& Query::inserts()
{
    if (!m_inserts)
        m_inserts = std::make_unique<InsertWriter>(requireConnection(), *m_builder);
    return *m_inserts;
}

void Query::writeInsert(RowId row)
{
    std::vector<const Field*> values;
    std::vector<const Field*> generated;
    for (const Field* f : Fields()) {
        if (!f->hasProviderFlag(pfInUpdate))
            continue;
        const size_t i = size_t(f->Index());
        const bool autoInc = i < m_columnRoles.size() && (m_columnRoles[i] & crAutoInc);
        if (autoInc && f->isNullAt(row))
            generated.push_back(f);
        else
            values.push_back(f);
    }
    inserts().insert(*store(), row, values, generated);
}

void Query::writeUpdate(RowId newValues, RowId oldValues, QSqlQuery& q)
{
    Connection& c = requireConnection();
    const RecordStore& s = *store();
    std::vector<const Field*> sets;
    for (const Field* f : writableFields())
        if (s.compare(f->column(), newValues, oldValues, false) != 0)
            sets.push_back(f);
    if (sets.empty())
        return;
    const std::vector<const Field*> where = whereFields(newValues, oldValues);
    const QList<bool> nulls = SqlCommandBuilder::nullFlags(where, oldValues);
    const QString sql = m_builder->updateSql(namesOf(sets), namesOf(where), nulls);
    if (!q.prepare(sql))
        c.fail(native::errorText(c, q.lastError()), sql);
    m_builder->bindValues(q, sets, newValues);
    m_builder->bindWhere(q, where, oldValues, nulls);
    if (execWrite(q, sql) == 0 && !unchangedRowExists(where, oldValues, nulls))
        c.fail(QStringLiteral("The record was changed or deleted by another user (table %1)")
                   .arg(m_updateTable),
            sql);
}

bool Query::unchangedRowExists(
    const std::vector<const Field*>& where, RowId oldValues, const QList<bool>& nulls)
{
    // MariaDB counts the rows an UPDATE changed, not the rows it found: a value that the
    // column stores as it already was (a float rounded to the column's precision) changes
    // nothing, yet the record is there.
    Connection& c = *m_connection;
    if (c.driver().kind != DriverKind::MySQL)
        return false;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_builder->quotedTable()
        + m_builder->whereClause(namesOf(where), nulls);
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        c.fail(native::errorText(c, q.lastError()), sql);
    m_builder->bindWhere(q, where, oldValues, nulls);
    if (!q.exec())
        c.fail(native::errorText(c, q.lastError()), sql);
    return q.next() && q.value(0).toLongLong() > 0;
}

void Query::writeDelete(RowId oldValues, QSqlQuery& q)
{
    Connection& c = requireConnection();
    const std::vector<const Field*> where = whereFields(oldValues, oldValues);
    const QList<bool> nulls = SqlCommandBuilder::nullFlags(where, oldValues);
    const QString sql = m_builder->deleteSql(namesOf(where), nulls);
    if (!q.prepare(sql))
        c.fail(native::errorText(c, q.lastError()), sql);
    m_builder->bindWhere(q, where, oldValues, nulls);
    if (execWrite(q, sql) == 0)
        c.fail(QStringLiteral("The record was changed or deleted by another user (table %1)")
                   .arg(m_updateTable),
            sql);
}

void Query::postingRow(RowId newValues, RowId oldValues)
{
    if (CachedUpdates())
        return;
    checkUpdatable();
    if (holdsPost(newValues, oldValues)) {
        // A full block streams into the open COPY first, so that a failure leaves this
        // record in insert state.
        // Records that leave once answered for are answered for a block at a time: the block
        // before this one, while this one goes out, so that the database stores one block
        // while the posts make the next.
        if (qsizetype(m_held.size()) >= kInsertBlock) {
            if (m_keepPosted)
                streamHeld();
            else
                answerThenStream();
        }
        if (HeldInserts() == 0) {
            m_connection->setPendingWrites(this);
            m_registered = true;
        }
        m_held.push_back(newValues);
        m_heldTags.push_back(m_insertTag);
        return;
    }
    sendPending();
    if (oldValues == kNoRow) {
        writeInsert(newValues);
        return;
    }
    QSqlQuery q(requireConnection().database());
    writeUpdate(newValues, oldValues, q);
}

void Query::setKeepPosted(bool keep)
{
    m_keepPosted = keep;
    if (keep) {
        forgetPosted();
    }
}

void Query::rowPosted(RowId row, bool inserted)
{
    if (m_keepPosted || !inserted || CachedUpdates())
        return;
    m_posted.emplace_back(row, store()->generation(row));
    if (m_posted.size() >= m_releaseAt)
        releasePosted();
}

void Query::forgetPosted()
{
    m_posted.clear();
    m_releaseAt = kPostedRelease;
}

void Query::releasePosted()
{
    // The records not answered for yet are the last ones posted: held ones in post order,
    // and a record written at once sends those held before it first. Were it otherwise
    // (the rows of a refused block), those are looked up one by one.
    const RecordStore& s = *store();
    std::vector<RowId> pending(m_streamed);
    pending.insert(pending.end(), m_held.begin(), m_held.end());
    size_t keep = std::min(pending.size(), m_posted.size());
    bool suffix = true;
    for (size_t i = 0; i < keep && suffix; ++i)
        suffix = m_posted[m_posted.size() - keep + i].first == pending[pending.size() - keep + i];
    std::vector<RowId> gone;
    std::vector<std::pair<RowId, quint32>> kept;
    // A row freed or reused meanwhile is not this query's posted record any more.
    const RowId current = activeRow();
    const auto leave = [&](const std::pair<RowId, quint32>& p) {
        if (!s.isLive(p.first) || s.generation(p.first) != p.second)
            return;
        if (p.first == current)
            kept.push_back(p);
        else
            gone.push_back(p.first);
    };
    if (suffix) {
        for (size_t i = 0; i + keep < m_posted.size(); ++i)
            leave(m_posted[i]);
        kept.insert(kept.end(), m_posted.end() - std::ptrdiff_t(keep), m_posted.end());
    } else {
        std::sort(pending.begin(), pending.end());
        for (const auto& p : m_posted) {
            if (std::binary_search(pending.begin(), pending.end(), p.first))
                kept.push_back(p);
            else
                leave(p);
        }
    }
    m_posted.swap(kept);
    // The records still held are looked at again only once as many more were posted.
    m_releaseAt = m_posted.size() + kPostedRelease;
    if (gone.empty())
        return;
    dropRows(gone);
    m_postedLeft = true;
}

void Query::deletingRow(RowId row)
{
    if (CachedUpdates())
        return;
    checkUpdatable();
    sendPending();
    QSqlQuery q(requireConnection().database());
    writeDelete(row, q);
}

void Query::mergeApplied(UpdateStatus kind, RowId row, RowId original)
{
    RecordStore& s = *store();
    const int index = s.logIndexOf(row);
    if (index >= 0)
        s.removeLogEntry(index);
    if (kind == UpdateStatus::usModified) {
        s.freeRow(original);
    } else if (kind == UpdateStatus::usDeleted) {
        if (original != row)
            s.freeRow(original);
        s.freeRow(row);
    }
}

int Query::ApplyUpdates(int maxErrors)
{
    checkActive();
    CheckBrowseMode();
    m_applyErrors.clear();
    if (ChangeCount() == 0)
        return 0;
    checkUpdatable();
    Connection& c = requireConnection();
    sendPending();
    const bool own = !c.InTransaction();
    // In PostgreSQL a failed statement spoils the rest of its transaction: each change
    // runs under a savepoint so that the others can still be written. Runs of new records
    // go out in one COPY under one savepoint; a run that is refused is written again change
    // by change.
    const bool savepoints = c.driver().kind == DriverKind::PostgreSQL;
    const QString savepoint = QStringLiteral("calpurna_apply");
    if (own)
        c.StartTransaction();
    const std::vector<RecordStore::LogEntry> log = store()->log();
    std::vector<RecordStore::LogEntry> done;
    // false when the error count went past maxErrors (the work is rolled back then).
    const auto applyOne = [&](const RecordStore::LogEntry& e) {
        if (savepoints)
            c.ExecSQL(QStringLiteral("SAVEPOINT ") + savepoint);
        // Outlives the rollback to the savepoint: a statement freed inside a spoilt
        // transaction would stay allocated on the server.
        QSqlQuery q(c.database());
        try {
            switch (e.kind) {
            case UpdateStatus::usInserted:
                writeInsert(e.row);
                break;
            case UpdateStatus::usModified:
                writeUpdate(e.row, e.original, q);
                break;
            case UpdateStatus::usDeleted:
                writeDelete(e.original, q);
                break;
            case UpdateStatus::usUnmodified:
                break;
            }
            if (savepoints)
                c.ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            done.push_back(e);
        } catch (const Error& err) {
            if (savepoints)
                c.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
            m_applyErrors.push_back({ e.kind, e.row, err.message() });
            if (maxErrors >= 0 && int(m_applyErrors.size()) > maxErrors) {
                if (own)
                    c.Rollback();
                return false;
            }
        }
        return true;
    };
    const auto copyableInsert = [&](const RecordStore::LogEntry& e) {
        return savepoints && e.kind == UpdateStatus::usInserted && copyable(e.row);
    };
    try {
        for (size_t i = 0; i < log.size();) {
            const RecordStore::LogEntry& e = log[i];
            if (e.kind == UpdateStatus::usUnmodified) {
                ++i;
                continue;
            }
            if (copyableInsert(e)) {
                size_t end = i;
                while (end < log.size() && qsizetype(end - i) < kInsertBlock
                    && copyableInsert(log[end]))
                    ++end;
                if (end - i > 1) {
                    InsertWriter& w = inserts();
                    for (size_t k = i; k < end; ++k)
                        w.addCopyLine(*store(), copyFields(), log[k].row);
                    QString error;
                    if (w.sendCopy(copyFields(), error)) {
                        done.insert(done.end(), log.begin() + std::ptrdiff_t(i),
                            log.begin() + std::ptrdiff_t(end));
                        i = end;
                        continue;
                    }
                    for (; i < end; ++i)
                        if (!applyOne(log[i]))
                            return int(m_applyErrors.size());
                    continue;
                }
            }
            if (!applyOne(e))
                return int(m_applyErrors.size());
            ++i;
        }
        if (own)
            c.Commit();
    } catch (...) {
        if (own && c.InTransaction())
            c.Rollback();
        throw;
    }
    for (const RecordStore::LogEntry& e : done)
        mergeApplied(e.kind, e.row, e.original);
    storageChanged(activeRow());
    return int(m_applyErrors.size());
}

} // namespace plat
