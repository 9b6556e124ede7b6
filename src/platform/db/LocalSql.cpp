/*
 * Carries SQL text through one in-memory SQLite connection. The open and execSQL overloads wrap
 * their parameters in a Binding and pass it to fill or exec, which first drop the tables of
 * destroyed datasets, then prepare, bind and step. fill collects all result cells, derives the
 * field definitions from the source datasets or from the values, and only then rebuilds the target
 * table. A Watch per registered dataset clears its pointer when the dataset dies, which marks the
 * table for removal by forget at once or by dropDead before the next statement. While a statement
 * steps, onProgress may set m_cancelled, which failed reads to tell a cancellation from an SQLite
 * error.
 */
#include "LocalSql.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetObserver.h"
#include "platform/db/DataSetVirtualTable.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/RecordStore.h"
#include "platform/db/SqliteCell.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/StoreLoader.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace plat {

// Hears the destruction of one registered dataset.
class LocalSql::Watch : public DataSetObserver {
public:
    Watch(LocalSql& owner, QString name, DataSet& dataSet)
        : m_owner(owner)
        , name(std::move(name))
        , dataSet(&dataSet)
    {
        dataSet.addObserver(this);
    }
    ~Watch() override
    {
        // Null once the dataset has announced its own destruction; only a living one is asked to
        // forget this observer.
        if (dataSet)
            dataSet->removeObserver(this);
    }
    void dataSetDestroyed(DataSet& ds) override
    {
        // Cleared before forget runs, because forget and dropDead take a null pointer as the mark
        // of a dead dataset. It also keeps the destructor above from calling into the dead object.
        dataSet = nullptr;
        m_owner.forget(ds);
    }
    bool readsData() const override { return false; }

    LocalSql& m_owner;
    QString name;
    DataSet* dataSet;
};

// Points at the caller's own container for the length of one call. Each overload sets one of the
// two pointers, so a statement that mixes named and "?" parameters fails in bindAll on the kind
// left null.
struct LocalSql::Binding {
    const QVariantMap* byName = nullptr;
    const QVariantList* byPosition = nullptr;
};

namespace {

// Owns a prepared statement.
struct Stmt {
    sqlite3_stmt* p = nullptr;
    // Finalizes on every way out, exceptions included, so a failed or cancelled statement does not
    // stay running on a dataset's table. sqlite3_finalize does nothing on null, which covers a
    // failed prepare and an empty statement.
    ~Stmt() { sqlite3_finalize(p); }
};

// The message is copied out of the connection while the exception is built, before unwinding
// finalizes the caller's statement.
[[noreturn]] void fail(sqlite3* db, const QString& sql)
{
    throw DatabaseError(
        plat::txt("LocalSql_Prefix", "SQL locale: ") + QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

void bindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v, const QString& sql)
{
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy: b, like the UTF-8 text further
            // down, is gone before the statement is stepped.
            rc = sqlite3_bind_blob64(
                stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QString text;
            if (v.metaType().id() == QMetaType::QDate)
                text = SqliteCell::isoDate(v.toDate());
            else if (v.metaType().id() == QMetaType::QTime)
                text = SqliteCell::isoTime(v.toTime());
            else if (v.metaType().id() == QMetaType::QDateTime)
                text = SqliteCell::isoDateTime(v.toDateTime());
            else
                text = v.toString();
            const QByteArray u = text.toUtf8();
            rc = sqlite3_bind_text64(stmt, index, u.constData(), sqlite3_uint64(u.size()),
                SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(db, sql);
}

// Binds every parameter of stmt: named ones from the map, "?" ones from the list.
void bindAll(sqlite3* db, sqlite3_stmt* stmt, const QVariantMap* byName,
    const QVariantList* byPosition, const QString& sql)
{
    // This is the highest parameter index, not the number of parameters written: a statement whose
    // only parameter is "?3" gives 3, and the list must then hold three values. Values beyond n
    // are ignored.
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        // SQLite returns no name for a plain "?" and the text "?3" for a numbered one, so both go
        // to the list; the other names carry a one-character prefix that is cut off below.
        if (!name.isEmpty() && name.at(0) != u'?') {
            const QString bare = name.mid(1);
            bool found = false;
            if (byName) {
                // Walked entry by entry because the map's own lookup is case-sensitive. If two
                // keys differ only in case, the first in map order is used.
                for (auto it = byName->cbegin(); it != byName->cend(); ++it) {
                    if (it.key().compare(bare, Qt::CaseInsensitive) == 0) {
                        bindValue(db, stmt, i, it.value(), sql);
                        found = true;
                        break;
                    }
                }
            }
            if (!found)
                throw DatabaseError(plat::txt("LocalSql_ParamNoValue",
                                        "SQL locale: il parametro '%1' non ha valore")
                                        .arg(bare),
                    sql);
        } else {
            if (!byPosition || i > byPosition->size())
                throw DatabaseError(
                    plat::txt("LocalSql_ParamNoValueN", "SQL locale: il parametro %1 non ha valore")
                        .arg(i),
                    sql);
            // SQLite counts parameters from 1 and the list from 0, so parameter 1 takes element 0.
            bindValue(db, stmt, i, byPosition->at(i - 1), sql);
        }
    }
}

// Only these exact words count, after trimming and upper-casing. Anything else, such as
// "VARCHAR(20)", gives ftUnknown and leaves the choice to the values.
FieldType typeOfDeclared(const QString& declared)
{
    const QString d = declared.trimmed().toUpper();
    if (d == u"INTEGER")
        return FieldType::ftLargeint;
    if (d == u"BOOLEAN")
        return FieldType::ftBoolean;
    if (d == u"REAL")
        return FieldType::ftFloat;
    if (d == u"DECIMAL")
        return FieldType::ftBCD;
    if (d == u"DATE")
        return FieldType::ftDate;
    if (d == u"TIME")
        return FieldType::ftTime;
    if (d == u"DATETIME")
        return FieldType::ftDateTime;
    if (d == u"BLOB")
        return FieldType::ftBlob;
    if (d == u"TEXT")
        return FieldType::ftWideString;
    return FieldType::ftUnknown;
}

// The definition of a column from its values (see the header).
FieldDef defFromValues(const QString& name, FieldType declared, const std::vector<QVariant>& cells,
    int column, int columns)
{
    FieldDef def;
    def.name = name;
    bool anyInt = false, anyReal = false, anyText = false, anyBlob = false;
    qsizetype longest = 0;
    // cells holds the rows one after another, so a column is read by stepping over whole rows:
    // column 1 of 3 is found at 1, 4, 7 and so on.
    for (size_t k = size_t(column); k < cells.size(); k += size_t(columns)) {
        const QVariant& v = cells[k];
        if (v.isNull())
            continue;
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
            anyInt = true;
            break;
        case QMetaType::Double:
            anyReal = true;
            break;
        case QMetaType::QByteArray:
            anyBlob = true;
            break;
        default:
            anyText = true;
            break;
        }
        // Numbers are measured too, since one text among them turns the whole column into text:
        // 1234 and "ab" give ftWideString of size 4.
        if (v.metaType().id() != QMetaType::QByteArray)
            longest = std::max(longest, v.toString().size());
    }
    // A declared type other than text wins over what the values look like; declared text is
    // settled below, where it stays text even if all its values are numbers.
    if (declared != FieldType::ftUnknown && declared != FieldType::ftWideString) {
        def.dataType = declared;
        if (declared == FieldType::ftBCD)
            def.size = 4;
        return def;
    }
    // Blob needs a column of blobs alone; a text, or a blob mixed with anything else, makes it
    // text. Of the numbers, 12 and 3.5 give ftFloat, 12 and 7 ftLargeint. A column with no values
    // at all falls to text of size 1.
    if (anyBlob && !anyText && !anyInt && !anyReal)
        def.dataType = FieldType::ftBlob;
    else if (anyText || anyBlob || declared == FieldType::ftWideString || (!anyInt && !anyReal))
        def.dataType = FieldType::ftWideString;
    else if (anyReal)
        def.dataType = FieldType::ftFloat;
    else
        def.dataType = FieldType::ftLargeint;
    if (def.dataType == FieldType::ftWideString) {
        if (longest > 8000)
            def.dataType = FieldType::ftWideMemo;
        else
            def.size = int(std::max<qsizetype>(longest, 1));
    }
    return def;
}

} // namespace

LocalSql::LocalSql()
{
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails. The message belongs to that
        // connection, so it is copied before the close; with no connection at all there is nothing
        // to ask.
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(
            plat::txt("LocalSql_CannotOpen", "SQL locale: impossibile aprire il database: ")
            + message);
    }
    try {
        SqliteFunctions::install(m_db);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

LocalSql::~LocalSql()
{
    for (const auto& w : m_watches) {
        try {
            DataSetVirtualTable::unregisterDataSet(m_db, w->name);
        } catch (const Error&) {
            // Closing the database below drops the table anyway.
        }
    }
    // Removes the observers from the datasets still alive, which would otherwise call back into a
    // destroyed LocalSql.
    m_watches.clear();
    sqlite3_close(m_db);
}

void LocalSql::registerDataSet(const QString& name, DataSet& dataSet, bool readOnly)
{
    // Dead entries go first: one left under the same name would make a later dropDead remove the
    // table registered now.
    dropDead();
    DataSetVirtualTable::Options options;
    options.readOnly = readOnly;
    options.rowAccess = DataSetVirtualTable::RowAccess::CursorRows;
    DataSetVirtualTable::registerDataSet(m_db, name, dataSet, options);
    // Added only after the registration has succeeded, so a refused name or a closed dataset
    // leaves no watch behind.
    m_watches.push_back(std::make_unique<Watch>(*this, name, dataSet));
}

void LocalSql::unregisterDataSet(const QString& name)
{
    // Comes before the watch is erased: if the table can't be dropped and this throws, the dataset
    // is still watched.
    DataSetVirtualTable::unregisterDataSet(m_db, name);
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        if ((*it)->name.compare(name, Qt::CaseInsensitive) == 0) {
            m_watches.erase(it);
            break;
        }
    }
}

bool LocalSql::isRegistered(const QString& name) const
{
    return DataSetVirtualTable::isRegistered(m_db, name);
}

QStringList LocalSql::tableNames() const
{
    return DataSetVirtualTable::registeredTables(m_db);
}

void LocalSql::forget(DataSet& dataSet)
{
    // Called from the dataset's destructor: drop its tables now, so that no statement can
    // reach the dead object. A drop that fails (a statement is still running on the
    // table) is retried before the next statement.
    for (const auto& w : m_watches) {
        // Takes only watches already marked dead whose table still leads to this dataset; the
        // address is compared, not used. A dataset registered under two names has two watches, and
        // each drops its own table when it is notified. The watch itself stays in the list,
        // because its dataSetDestroyed is still on the call stack; dropDead erases it later.
        if (w->dataSet || DataSetVirtualTable::dataSetOf(m_db, w->name) != &dataSet)
            continue;
        try {
            DataSetVirtualTable::unregisterDataSet(m_db, w->name);
        } catch (const Error&) {
            // Left for dropDead.
        }
    }
}

void LocalSql::dropDead()
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if ((*it)->dataSet) {
            ++it;
            continue;
        }
        // If this throws, the entry stays for another try and the statement about to run is not
        // started.
        DataSetVirtualTable::unregisterDataSet(m_db, (*it)->name);
        it = m_watches.erase(it);
    }
}

std::unique_ptr<MemTable> LocalSql::open(const QString& sql, const QVariantMap& params)
{
    auto t = std::make_unique<MemTable>();
    open(*t, sql, params);
    return t;
}

std::unique_ptr<MemTable> LocalSql::open(const QString& sql, const QVariantList& params)
{
    auto t = std::make_unique<MemTable>();
    open(*t, sql, params);
    return t;
}

void LocalSql::open(MemTable& target, const QString& sql, const QVariantMap& params)
{
    Binding b;
    b.byName = &params;
    fill(target, sql, b);
}

void LocalSql::open(MemTable& target, const QString& sql, const QVariantList& params)
{
    Binding b;
    b.byPosition = &params;
    fill(target, sql, b);
}

int LocalSql::execSQL(const QString& sql, const QVariantMap& params)
{
    Binding b;
    b.byName = &params;
    return exec(sql, b);
}

int LocalSql::execSQL(const QString& sql, const QVariantList& params)
{
    Binding b;
    b.byPosition = &params;
    return exec(sql, b);
}

void LocalSql::fill(MemTable& target, const QString& sql, const Binding& params)
{
    dropDead();
    const QByteArray text = sql.toUtf8();
    Stmt st;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st.p, &tail) != SQLITE_OK)
        fail(m_db, sql);
    if (!st.p)
        throw DatabaseError(plat::txt("LocalSql_Empty", "SQL locale: l'istruzione è vuota"), sql);
    // SQLite stops after the first statement and tail points at the rest. "SELECT 1;;" leaves ";"
    // and passes, while a second statement is refused before anything runs.
    if (tail && QByteArray(tail).trimmed() != QByteArray() && QByteArray(tail).trimmed() != ";")
        throw DatabaseError(
            plat::txt("LocalSql_OneStatement", "SQL locale: l'apertura esegue una sola istruzione"),
            sql);
    const int columns = sqlite3_column_count(st.p);
    // Also guards the division by columns further down.
    if (columns == 0)
        throw DatabaseError(
            plat::txt("LocalSql_NoRows", "SQL locale: l'istruzione non restituisce righe"), sql);
    bindAll(m_db, st.p, params.byName, params.byPosition, sql);

    std::vector<QVariant> cells;
    int rc;
    // Reset so that failed judges this statement alone.
    m_cancelled = false;
    // All rows are read before target is closed, so a statement that fails or is cancelled doesn't
    // cost target its structure and rows.
    while ((rc = sqlite3_step(st.p)) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            cells.push_back(SqliteCell::columnValue(st.p, c));
    if (rc != SQLITE_DONE)
        failed(sql);

    plat::FieldDefs defs;
    for (int c = 0; c < columns; ++c) {
        QString name = QString::fromUtf8(sqlite3_column_name(st.p, c));
        if (name.isEmpty())
            name = QStringLiteral("COLUMN%1").arg(c + 1);
        // Field names must differ within the result: three columns named ID become ID, ID_1 and
        // ID_2, the number rising until the name is free.
        if (defs.IndexOf(name) >= 0) {
            int k = 1;
            while (defs.IndexOf(name + QStringLiteral("_%1").arg(k)) >= 0)
                ++k;
            name += QStringLiteral("_%1").arg(k);
        }
        FieldDef def;
        // SQLite names a table and an origin column only for a result column that is a plain
        // column reference. An expression has neither, so at stays -1 and the values decide the
        // type.
        const char* table = sqlite3_column_table_name(st.p, c);
        const char* origin = sqlite3_column_origin_name(st.p, c);
        const DataSet* source
            = table ? DataSetVirtualTable::dataSetOf(m_db, QString::fromUtf8(table)) : nullptr;
        const int at
            = source && origin ? source->FieldDefs().IndexOf(QString::fromUtf8(origin)) : -1;
        if (at >= 0) {
            def = source->FieldDefs()[at];
            def.name = name;
            // The result is a copy, not the source table: an outer join can put nulls in a
            // required column, and a join can repeat an auto-increment value, so these traits are
            // not carried over.
            def.required = false;
            def.readOnly = false;
            if (def.dataType == FieldType::ftAutoInc)
                def.dataType = FieldType::ftInteger;
        } else {
            const char* declared = sqlite3_column_decltype(st.p, c);
            def = defFromValues(name,
                declared ? typeOfDeclared(QString::fromUtf8(declared)) : FieldType::ftUnknown,
                cells, c, columns);
        }
        defs.Add(def);
    }

    target.Close();
    target.FieldDefs() = defs;
    target.CreateDataSet();
    // Rows go straight into the store, without Append and Post, so each must be marked live and
    // added to the order here; Refresh and First then bring the dataset in line with the filled
    // store.
    RecordStore& s = *target.store();
    const size_t rows = cells.size() / size_t(columns);
    s.reserve(rows);
    std::vector<RowId>& order = s.order();
    for (size_t r = 0; r < rows; ++r) {
        const RowId row = s.allocRow();
        for (int c = 0; c < columns; ++c) {
            const int col = target.Fields(c)->column();
            // Row 2, column 1 of a three-column result is cell 2 * 3 + 1 = 7. The store column
            // comes from the field rather than from c.
            StoreLoader::write(s, col, row, defs[c], cells[r * size_t(columns) + size_t(c)]);
        }
        s.setRowState(row, RecordStore::rsLive);
        order.push_back(row);
    }
    target.Refresh();
    target.First();
}

int LocalSql::exec(const QString& sql, const Binding& params)
{
    dropDead();
    const QByteArray text = sql.toUtf8();
    const char* at = text.constData();
    const char* end = at + text.size();
    qint64 changed = 0;
    // Each statement is prepared only after the one before it has run, so it can use a table that
    // one created. Nothing here undoes the earlier statements when a later one fails.
    while (at < end) {
        Stmt st;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, at, int(end - at), &st.p, &tail) != SQLITE_OK)
            fail(m_db, sql);
        at = tail ? tail : end;
        if (!st.p)
            continue; // only blanks or comments
        // Every statement binds from the start of the same parameters: in two statements with one
        // "?" each, both take the first value of the list.
        bindAll(m_db, st.p, params.byName, params.byPosition, sql);
        int rc;
        m_cancelled = false;
        // Rows returned here are stepped over and discarded, as the statement has to reach its end
        // to take full effect.
        while ((rc = sqlite3_step(st.p)) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE)
            failed(sql);
        // sqlite3_changes64 keeps the count of the last writing statement, so without this test a
        // SELECT after an UPDATE of 3 rows would add the 3 again.
        if (!sqlite3_stmt_readonly(st.p))
            changed += sqlite3_changes64(m_db);
    }
    return int(changed);
}

void LocalSql::setProgress(std::function<bool()> keepGoing)
{
    m_keepGoing = std::move(keepGoing);
    // Zero makes the first tick call keepGoing at once instead of waiting out the interval.
    m_lastTick = 0;
    // Every few thousand steps of the engine: cheap beside the work, often enough to paint.
    if (m_keepGoing)
        sqlite3_progress_handler(m_db, 4000, &LocalSql::onProgress, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

// Called by SQLite from inside sqlite3_step, so keepGoing must not use this connection. A
// statement too short to reach the step count ends without a call.
int LocalSql::onProgress(void* self)
{
    auto& sql = *static_cast<LocalSql*>(self);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With the last call at 1000 ms, a tick at 1060 returns at once and one at 1110 calls
    // keepGoing.
    if (now - sql.m_lastTick < 100)
        return 0;
    sql.m_lastTick = now;
    if (sql.m_keepGoing && !sql.m_keepGoing()) {
        sql.m_cancelled = true;
        // A nonzero answer makes SQLite end the running statement with SQLITE_INTERRUPT, which
        // brings fill or exec to failed.
        return 1;
    }
    return 0;
}

void LocalSql::failed(const QString& sql)
{
    // Both conditions are needed: an interrupt raised through handle() by other code, or another
    // error after the flag was set, is reported as an ordinary DatabaseError.
    if (m_cancelled && sqlite3_errcode(m_db) == SQLITE_INTERRUPT) {
        m_cancelled = false;
        throw CancelledError(
            plat::txt("LocalSql_Cancelled", "SQL locale: istruzione annullata dall'utente"), sql);
    }
    fail(m_db, sql);
}

} // namespace plat
