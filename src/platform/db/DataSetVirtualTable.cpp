#include "DataSetVirtualTable.h"

#include "Bookmark.h"
#include "DataSet.h"
#include "Field.h"
#include "RecordStore.h"
#include "SqliteCell.h"

#include "platform/rtl/Error.h"

#include <QHash>
#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace plat {

namespace {

struct TableEntry {
    QString name;
    DataSet* dataSet = nullptr; // null once unregistered
    DataSetVirtualTable::Options options;
    const std::vector<RowId>* scanRows = nullptr;
};

// The tables registered on one connection; the module's client data, freed by SQLite when
// the connection closes.
struct Registry {
    sqlite3* db = nullptr;
    QHash<QString, std::shared_ptr<TableEntry>> tables; // case-folded name -> entry
};

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<sqlite3*, Registry*>& registries()
{
    static std::unordered_map<sqlite3*, Registry*> map;
    return map;
}

void destroyRegistry(void* p)
{
    auto* reg = static_cast<Registry*>(p);
    {
        std::lock_guard lock(registryMutex());
        auto it = registries().find(reg->db);
        if (it != registries().end() && it->second == reg)
            registries().erase(it);
    }
    delete reg;
}

QString foldName(const QString& name)
{
    return name.toCaseFolded();
}

struct VTab : sqlite3_vtab {
    std::shared_ptr<TableEntry> entry;
    int columns = 0;
};

// The rows of one column by value, for "column = ?" (a join's inner table). Built on the
// first lookup of a cursor and kept for the cursor's statement, during which the rows do
// not change. Numbers are keyed by their value as a double, texts by their text; SQLite
// checks every row handed back against the constraint again, so a key only narrows.
struct ColumnIndex {
    int column = -1;
    bool numeric = false;
    std::unordered_map<double, std::vector<RowId>> numbers;
    QHash<QString, std::vector<RowId>> texts;
};

struct Cursor : sqlite3_vtab_cursor {
    bool single = false;
    bool eof = true;
    RowId row = kNoRow;
    qsizetype pos = 0;
    const std::vector<RowId>* rows = nullptr; // the scan's rows, null for the cursor order
    QByteArray scratch;
    std::unique_ptr<ColumnIndex> index;
    const std::vector<RowId>* hits = nullptr; // the rows of an index lookup
};

// Whether a column of this kind can be looked up by value.
bool indexableKind(ValueKind k)
{
    return k == ValueKind::Integer || k == ValueKind::Boolean || k == ValueKind::Float
        || k == ValueKind::Currency || k == ValueKind::Text;
}

void setError(sqlite3_vtab* tab, const QString& message)
{
    sqlite3_free(tab->zErrMsg);
    tab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

// The dataset behind tab, or null with the error set.
DataSet* liveDataSet(VTab* tab)
{
    const TableEntry& e = *tab->entry;
    if (!e.dataSet) {
        setError(tab, QStringLiteral("Table '%1' is no longer registered").arg(e.name));
        return nullptr;
    }
    if (!e.dataSet->Active()) {
        setError(tab, QStringLiteral("The dataset of table '%1' is closed").arg(e.name));
        return nullptr;
    }
    if (e.dataSet->FieldCount() != tab->columns) {
        setError(
            tab, QStringLiteral("The fields of the dataset of table '%1' changed").arg(e.name));
        return nullptr;
    }
    return e.dataSet;
}

int xConnect(
    sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err)
{
    auto* reg = static_cast<Registry*>(aux);
    const QString name = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    std::shared_ptr<TableEntry> entry = reg->tables.value(foldName(name));
    if (!entry || !entry->dataSet) {
        *err = sqlite3_mprintf("Table '%s' is not a registered dataset", name.toUtf8().constData());
        return SQLITE_ERROR;
    }
    DataSet& ds = *entry->dataSet;
    if (!ds.Active() || ds.FieldCount() == 0) {
        *err = sqlite3_mprintf("The dataset of table '%s' is closed", name.toUtf8().constData());
        return SQLITE_ERROR;
    }
    QString ddl = QStringLiteral("CREATE TABLE x(");
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const Field* f = ds.Fields()[size_t(i)];
        if (i > 0)
            ddl += QLatin1Char(',');
        ddl += DataSetVirtualTable::quoteIdentifier(f->FieldName());
        const QString type = DataSetVirtualTable::declaredType(f->DataType());
        if (!type.isEmpty())
            ddl += QLatin1Char(' ') + type;
    }
    ddl += QLatin1Char(')');
    const int rc = sqlite3_declare_vtab(db, ddl.toUtf8().constData());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* tab = new VTab();
    tab->entry = std::move(entry);
    tab->columns = ds.FieldCount();
    *out = tab;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* base)
{
    delete static_cast<VTab*>(base);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab* base, sqlite3_index_info* info)
{
    auto* tab = static_cast<VTab*>(base);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1.0;
            info->estimatedRows = 1;
            return SQLITE_OK;
        }
    }
    // The storage's row count, not the cursor's: asking the cursor could rebuild its view
    // while the dataset is in the middle of compiling its filter.
    double rows = 1000.0;
    const TableEntry& e = *tab->entry;
    if (e.scanRows)
        rows = double(e.scanRows->size());
    else if (e.dataSet && e.dataSet->Active() && e.dataSet->store())
        rows = double(e.dataSet->store()->order().size());
    // "column = value" of a number or text column (binary collation): looked up in an index
    // the cursor builds once, so that a join does not read the whole table for every row of
    // the other one.
    if (e.dataSet && e.dataSet->Active() && e.dataSet->FieldCount() == tab->columns) {
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.iColumn < 0 || c.iColumn >= tab->columns
                || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
                continue;
            const char* coll = sqlite3_vtab_collation(info, i);
            if (coll && sqlite3_stricmp(coll, "BINARY") != 0)
                continue;
            if (!indexableKind(e.dataSet->Fields()[size_t(c.iColumn)]->Kind()))
                continue;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 0;
            info->idxNum = 2 + c.iColumn;
            info->estimatedRows = 10;
            info->estimatedCost = 20.0;
            return SQLITE_OK;
        }
    }
    info->idxNum = 0;
    info->estimatedRows = sqlite3_int64(rows);
    info->estimatedCost = rows + 10.0;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = new Cursor();
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* base)
{
    delete static_cast<Cursor*>(base);
    return SQLITE_OK;
}

// Whether row may be read through "rowid = ?".
bool rowReachable(const TableEntry& e, DataSet& ds, RowId row)
{
    const RecordStore& s = *ds.store();
    if (row >= s.capacity())
        return false;
    if (e.options.rowAccess == DataSetVirtualTable::RowAccess::AnyStoredRow) {
        const auto st = s.rowState(row);
        return st == RecordStore::rsLive || st == RecordStore::rsPending;
    }
    if (!s.isLive(row))
        return false;
    // Without a filter every live row of the storage is in the cursor (an index only
    // orders them); with one, ask the cursor.
    return !ds.Filtered() || ds.BookmarkValid(Bookmark { row, s.generation(row) });
}

void loadScanRow(Cursor* cur, DataSet& ds)
{
    const qsizetype n = cur->rows ? qsizetype(cur->rows->size()) : qsizetype(ds.RecordCount());
    if (cur->pos >= n) {
        cur->eof = true;
        return;
    }
    cur->row = cur->rows ? (*cur->rows)[size_t(cur->pos)] : ds.rowIdAt(int(cur->pos));
}

void buildIndex(Cursor* cur, const TableEntry& e, DataSet& ds, int column)
{
    auto index = std::make_unique<ColumnIndex>();
    index->column = column;
    const Field& f = *ds.Fields()[size_t(column)];
    index->numeric = f.Kind() != ValueKind::Text;
    const qsizetype n = e.scanRows ? qsizetype(e.scanRows->size()) : qsizetype(ds.RecordCount());
    for (qsizetype p = 0; p < n; ++p) {
        const RowId row = e.scanRows ? (*e.scanRows)[size_t(p)] : ds.rowIdAt(int(p));
        if (f.isNullAt(row))
            continue;
        if (index->numeric) {
            const double d = f.Kind() == ValueKind::Float || f.Kind() == ValueKind::Currency
                ? f.asFloatAt(row)
                : double(f.asLargeIntAt(row));
            index->numbers[d == 0 ? 0.0 : d].push_back(row);
        } else {
            index->texts[f.asStringAt(row)].push_back(row);
        }
    }
    cur->index = std::move(index);
}

// Puts the cursor on the rows whose column equals v, through the cursor's index; false when
// v is of a type the index cannot answer for (the caller scans the whole table then).
bool lookUp(Cursor* cur, VTab* tab, DataSet& ds, int column, sqlite3_value* v)
{
    if (!cur->index || cur->index->column != column)
        buildIndex(cur, *tab->entry, ds, column);
    const ColumnIndex& index = *cur->index;
    static const std::vector<RowId> none;
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        cur->hits = &none;
    } else if (index.numeric) {
        const int numeric = sqlite3_value_numeric_type(v);
        if (numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT)
            return false;
        const double d
            = numeric == SQLITE_INTEGER ? double(sqlite3_value_int64(v)) : sqlite3_value_double(v);
        const auto it = index.numbers.find(d == 0 ? 0.0 : d);
        cur->hits = it == index.numbers.end() ? &none : &it->second;
    } else {
        if (type != SQLITE_TEXT)
            return false;
        const QString key = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        const auto it = index.texts.constFind(key);
        cur->hits = it == index.texts.constEnd() ? &none : &it.value();
    }
    cur->pos = 0;
    cur->eof = cur->hits->empty();
    if (!cur->eof)
        cur->row = cur->hits->front();
    return true;
}

int xFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cur = static_cast<Cursor*>(base);
    auto* tab = static_cast<VTab*>(base->pVtab);
    DataSet* ds = liveDataSet(tab);
    if (!ds)
        return SQLITE_ERROR;
    cur->eof = true;
    cur->row = kNoRow;
    cur->hits = nullptr;
    try {
        if (idxNum == 1 && argc == 1) {
            cur->single = true;
            sqlite3_value* v = argv[0];
            sqlite3_int64 id = -1;
            const int type = sqlite3_value_numeric_type(v);
            if (type == SQLITE_INTEGER) {
                id = sqlite3_value_int64(v);
            } else if (type == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(v);
                if (d >= 0 && d < 4294967296.0 && double(sqlite3_int64(d)) == d)
                    id = sqlite3_int64(d);
            }
            if (id >= 0 && id < sqlite3_int64(kNoRow)
                && rowReachable(*tab->entry, *ds, RowId(id))) {
                cur->row = RowId(id);
                cur->eof = false;
            }
            return SQLITE_OK;
        }
        cur->single = false;
        cur->hits = nullptr;
        if (idxNum >= 2 && argc == 1 && lookUp(cur, tab, *ds, idxNum - 2, argv[0]))
            return SQLITE_OK;
        cur->rows = tab->entry->scanRows;
        cur->pos = 0;
        cur->eof = false;
        loadScanRow(cur, *ds);
    } catch (const Error& e) {
        setError(tab, e.message());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base)
{
    auto* cur = static_cast<Cursor*>(base);
    if (cur->single) {
        cur->eof = true;
        return SQLITE_OK;
    }
    if (cur->hits) {
        ++cur->pos;
        cur->eof = cur->pos >= qsizetype(cur->hits->size());
        if (!cur->eof)
            cur->row = (*cur->hits)[size_t(cur->pos)];
        return SQLITE_OK;
    }
    auto* tab = static_cast<VTab*>(base->pVtab);
    DataSet* ds = liveDataSet(tab);
    if (!ds)
        return SQLITE_ERROR;
    ++cur->pos;
    try {
        loadScanRow(cur, *ds);
    } catch (const Error& e) {
        setError(tab, e.message());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base)
{
    return static_cast<Cursor*>(base)->eof ? 1 : 0;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int i)
{
    // An UPDATE asks for the columns it does not set only to pass them back unchanged.
    if (sqlite3_vtab_nochange(ctx))
        return SQLITE_OK;
    auto* cur = static_cast<Cursor*>(base);
    auto* tab = static_cast<VTab*>(base->pVtab);
    DataSet* ds = liveDataSet(tab);
    if (!ds)
        return SQLITE_ERROR;
    SqliteCell::result(ctx, *ds->Fields()[size_t(i)], cur->row, cur->scratch);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* out)
{
    *out = static_cast<Cursor*>(base)->row;
    return SQLITE_OK;
}

// Puts the cursor on row, cheaply when it is the current record or the next one (the
// order in which SQLite hands over the rows of one statement).
void moveTo(DataSet& ds, RowId row)
{
    const int cur = ds.currentPos();
    if (cur >= 0) {
        if (ds.rowIdAt(cur) == row)
            return;
        if (cur + 1 < ds.RecordCount() && ds.rowIdAt(cur + 1) == row) {
            ds.Next();
            return;
        }
    }
    ds.GotoBookmark(Bookmark { row, ds.store()->generation(row) });
}

RowId rowArgument(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        throw DataSetError(QStringLiteral("Record not found"));
    const sqlite3_int64 id = sqlite3_value_int64(v);
    if (id < 0 || id >= sqlite3_int64(kNoRow))
        throw DataSetError(QStringLiteral("Record not found"));
    return RowId(id);
}

int xUpdate(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64* rowidOut)
{
    auto* tab = static_cast<VTab*>(base);
    DataSet* ds = liveDataSet(tab);
    if (!ds)
        return SQLITE_ERROR;
    if (tab->entry->options.readOnly) {
        setError(tab, QStringLiteral("Table '%1' is read-only").arg(tab->entry->name));
        return SQLITE_READONLY;
    }
    QString message;
    try {
        if (argc == 1) {
            moveTo(*ds, rowArgument(argv[0]));
            ds->Delete();
            return SQLITE_OK;
        }
        const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        if (insert) {
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
                throw DataSetError(QStringLiteral("The rowid of a record is given by the dataset"));
            ds->Append();
        } else {
            const RowId row = rowArgument(argv[0]);
            if (sqlite3_value_type(argv[1]) != SQLITE_INTEGER
                || sqlite3_value_int64(argv[1]) != sqlite3_value_int64(argv[0]))
                throw DataSetError(QStringLiteral("The rowid of a record cannot be changed"));
            moveTo(*ds, row);
            ds->Edit();
        }
        for (int i = 0; i < tab->columns && i + 2 < argc; ++i) {
            sqlite3_value* v = argv[i + 2];
            if (sqlite3_value_nochange(v))
                continue;
            // A new record keeps what OnNewRecord gave the columns the statement leaves out.
            if (insert && sqlite3_value_type(v) == SQLITE_NULL)
                continue;
            SqliteCell::assign(*ds->Fields()[size_t(i)], v);
        }
        const RowId written = ds->activeRow();
        ds->Post();
        if (insert)
            *rowidOut = written;
        return SQLITE_OK;
    } catch (const Error& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error writing table '%1'").arg(tab->entry->name);
    }
    try {
        ds->Cancel();
    } catch (...) {
        // The write already failed; its message is the one that matters.
    }
    setError(tab, message);
    return SQLITE_ERROR;
}

const sqlite3_module kModule = {
    /* iVersion */ 1,
    /* xCreate */ xConnect,
    /* xConnect */ xConnect,
    /* xBestIndex */ xBestIndex,
    /* xDisconnect */ xDisconnect,
    /* xDestroy */ xDisconnect,
    /* xOpen */ xOpen,
    /* xClose */ xClose,
    /* xFilter */ xFilter,
    /* xNext */ xNext,
    /* xEof */ xEof,
    /* xColumn */ xColumn,
    /* xRowid */ xRowid,
    /* xUpdate */ xUpdate,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

Registry* findRegistry(sqlite3* db)
{
    std::lock_guard lock(registryMutex());
    auto it = registries().find(db);
    return it == registries().end() ? nullptr : it->second;
}

Registry* registryFor(sqlite3* db)
{
    if (Registry* reg = findRegistry(db))
        return reg;
    auto* reg = new Registry();
    reg->db = db;
    // On failure SQLite calls destroyRegistry itself, which frees reg.
    const int rc = sqlite3_create_module_v2(
        db, DataSetVirtualTable::kModuleName, &kModule, reg, destroyRegistry);
    if (rc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Cannot register the dataset module: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    std::lock_guard lock(registryMutex());
    registries()[db] = reg;
    return reg;
}

void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DatabaseError(msg, sql);
    }
}

std::shared_ptr<TableEntry> findEntry(sqlite3* db, const QString& tableName)
{
    Registry* reg = findRegistry(db);
    return reg ? reg->tables.value(foldName(tableName)) : nullptr;
}

} // namespace

void DataSetVirtualTable::registerDataSet(
    sqlite3* db, const QString& tableName, DataSet& dataSet, const Options& options)
{
    if (!dataSet.Active())
        throw DataSetError(
            QStringLiteral("Cannot register table '%1': the dataset is closed").arg(tableName));
    if (dataSet.FieldCount() == 0)
        throw DataSetError(
            QStringLiteral("Cannot register table '%1': the dataset has no fields").arg(tableName));
    Registry* reg = registryFor(db);
    const QString key = foldName(tableName);
    if (reg->tables.contains(key))
        throw DatabaseError(QStringLiteral("Table '%1' is already registered").arg(tableName));
    auto entry = std::make_shared<TableEntry>();
    entry->name = tableName;
    entry->dataSet = &dataSet;
    entry->options = options;
    reg->tables.insert(key, entry);
    try {
        exec(db,
            QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING %2")
                .arg(quoteIdentifier(tableName), QLatin1String(kModuleName)));
    } catch (...) {
        entry->dataSet = nullptr;
        reg->tables.remove(key);
        throw;
    }
}

void DataSetVirtualTable::unregisterDataSet(sqlite3* db, const QString& tableName)
{
    Registry* reg = findRegistry(db);
    if (!reg)
        return;
    const QString key = foldName(tableName);
    std::shared_ptr<TableEntry> entry = reg->tables.value(key);
    if (!entry)
        return;
    exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdentifier(entry->name)));
    entry->dataSet = nullptr;
    reg->tables.remove(key);
}

bool DataSetVirtualTable::isRegistered(sqlite3* db, const QString& tableName)
{
    return findEntry(db, tableName) != nullptr;
}

QStringList DataSetVirtualTable::registeredTables(sqlite3* db)
{
    QStringList names;
    if (Registry* reg = findRegistry(db))
        for (const auto& e : std::as_const(reg->tables))
            names << e->name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

DataSet* DataSetVirtualTable::dataSetOf(sqlite3* db, const QString& tableName)
{
    std::shared_ptr<TableEntry> e = findEntry(db, tableName);
    return e ? e->dataSet : nullptr;
}

void DataSetVirtualTable::setScanRows(
    sqlite3* db, const QString& tableName, const std::vector<RowId>* rows)
{
    std::shared_ptr<TableEntry> e = findEntry(db, tableName);
    if (!e)
        throw DatabaseError(QStringLiteral("Table '%1' is not registered").arg(tableName));
    e->scanRows = rows;
}

QString DataSetVirtualTable::declaredType(FieldType type)
{
    switch (valueKindOf(type)) {
    case ValueKind::Integer:
        return QStringLiteral("INTEGER");
    case ValueKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case ValueKind::Float:
        return QStringLiteral("REAL");
    case ValueKind::Currency:
        return QStringLiteral("DECIMAL");
    case ValueKind::Date:
        return QStringLiteral("DATE");
    case ValueKind::Time:
        return QStringLiteral("TIME");
    case ValueKind::DateTime:
        return QStringLiteral("DATETIME");
    case ValueKind::Text:
        return QStringLiteral("TEXT");
    case ValueKind::Bytes:
        return QStringLiteral("BLOB");
    case ValueKind::Variant:
        return QString();
    }
    return QString();
}

QString DataSetVirtualTable::quoteIdentifier(const QString& name)
{
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : name) {
        if (c == u'"')
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace plat
