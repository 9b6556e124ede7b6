/*
 * Reads the catalogues of PostgreSQL, MySQL, Firebird, InterBase, SQLite and ODBC sources and
 * returns lists of names or SQL text that recreates an object. tableName first splits a given name
 * into a schema and one or two spellings; the readers then run the driver's query for each
 * spelling and stop at the first that answers. Firebird queries that InterBase cannot take pass
 * through rdbQuery. Rows are read by column number, so the select lists and the code below them
 * have to change together. A driver a function does not handle gives an empty result.
 */
#include "dbobjects/core/CatalogueReader.h"

#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/SqlIdentifier.h"

#include <QLibrary>
#include <QVariantList>

#include <cstdint>
#include <optional>

namespace {

using plat::DriverKind;

// A name split for catalogue queries. The spellings are plain text without quotes, in the order
// they are to be tried, and the list is empty when no name was given.
struct TableName {
    QString schema; // empty: the default one
    QStringList spellings;
};

TableName tableName(const plat::SqlSyntax& syntax, const QString& table)
{
    // The last part is the object and the part before it the schema; parts further left are
    // ignored, so a.b.c gives schema b and name c.
    const QStringList parts = plat::splitQualifiedName(syntax, table.trimmed());
    TableName out;
    if (parts.isEmpty())
        return out;
    const QString last = parts.last();
    if (parts.size() > 1)
        out.schema = plat::unquoteIdentifier(syntax, parts.at(parts.size() - 2));
    // A quoted name is exact and has one spelling. An unquoted one is tried as typed and then in
    // the case the server folds to: in PostgreSQL, Orders is tried as Orders and then as orders.
    // Trying the typed form first lets a catalogue name passed in without its quotes still be
    // found.
    if (plat::isQuotedIdentifier(syntax, last)) {
        out.spellings << plat::unquoteIdentifier(syntax, last);
    } else {
        out.spellings << last;
        const QString folded = plat::foldIdentifierCase(syntax, last);
        if (folded != last)
            out.spellings << folded;
    }
    return out;
}

QStringList firstColumn(plat::Connection& c, const QString& sql, const QVariantList& params)
{
    QStringList out;
    // Values are trimmed because Firebird pads its catalogue names with blanks. A null first
    // column becomes an empty string and stays in the list, so a row that was found but holds null
    // still counts as an answer to callers that test for an empty list.
    for (const QVariantList& row : c.queryRows(sql, params))
        if (!row.isEmpty())
            out << row.at(0).toString().trimmed();
    return out;
}

// A query of Firebird's catalogue as InterBase's takes it: InterBase has no packages, no
// defaults or domain mechanisms of its own on parameters and no functions written in SQL
// (its functions are external).
QString rdbQuery(const plat::Connection& c, const QString& sql)
{
    // Other drivers get the text unchanged, so callers can pass a query through here without
    // asking which server it is.
    if (c.driver().kind != DriverKind::InterBase)
        return sql;
    static const std::pair<const char*, const char*> changes[] = {
        { " AND p.RDB$PACKAGE_NAME IS NULL", "" },
        { " AND RDB$PACKAGE_NAME IS NULL", "" },
        { "p.RDB$NULL_FLAG", "f.RDB$NULL_FLAG" },
        { "p.RDB$DEFAULT_SOURCE", "f.RDB$DEFAULT_SOURCE" },
        { "p.RDB$PARAMETER_MECHANISM", "0" },
        { "p.RDB$RELATION_NAME", "NULL" },
        { "p.RDB$FIELD_NAME", "NULL" },
        { "COALESCE(RDB$DETERMINISTIC_FLAG, 0)", "0" },
        { "COALESCE(RDB$LEGACY_FLAG, 0)", "1" },
        { "RDB$FUNCTION_SOURCE", "NULL" },
    };
    // The changes are plain, case-sensitive text replacements, so a query has to write these
    // fragments exactly as listed, with the alias p for parameters and f for fields. Dropped
    // columns are replaced by a constant or another column and never removed, which keeps the
    // column numbers valid. The package tests begin with AND and therefore need another condition
    // before them.
    QString out = sql;
    for (const auto& [from, to] : changes)
        out.replace(QLatin1String(from), QLatin1String(to));
    return out;
}

// The index names of a table of an ODBC source, as the driver's SQLStatistics lists them on
// the connection's own handle (Qt's ODBC driver offers no index list). The driver manager
// is the one the connection already has loaded; its functions are looked up in it.
// The few ODBC types and codes used, as the ODBC headers define them for this platform
// (they are not included: their macros would meet the rest of a unity batch).
namespace odbc {
using Handle = void*;
using Return = short;
using Len = std::intptr_t;
constexpr short kHandleStmt = 3; // SQL_HANDLE_STMT
constexpr unsigned short kIndexAll = 1; // SQL_INDEX_ALL
constexpr unsigned short kQuick = 0; // SQL_QUICK
constexpr short kCChar = 1; // SQL_C_CHAR
constexpr Len kNullData = -1; // SQL_NULL_DATA
// Clearing the lowest bit maps 0 and 1 to 0, which are the two successes. SQL_NO_DATA is 100 and
// stays 100, and an error of -1 becomes -2, so the end of the rows and a failure both stop a fetch
// loop.
constexpr bool succeeded(Return rc)
{
    return (rc & ~1) == 0; // SQL_SUCCESS or SQL_SUCCESS_WITH_INFO
}
} // namespace odbc

// Selects both the ODBC function that odbcList calls and the column it reads from the rows.
enum class OdbcList { Indexes, Key };

// A table's index names (SQLStatistics, sorted) or key fields (SQLPrimaryKeys, in key order),
// asked on the connection's own handle (Qt's ODBC driver offers no index list). The driver
// manager is the one the connection already has loaded; its functions are looked up in it.
QStringList odbcList(plat::Connection& c, const QString& table, OdbcList what)
{
    using SQLHANDLE = odbc::Handle;
    using SQLRETURN = odbc::Return;
    using SQLSMALLINT = short;
    using SQLUSMALLINT = unsigned short;
    using SQLCHAR = unsigned char;
    using SQLLEN = odbc::Len;
    // The variant stores the handle as a value, so constData() points at the stored handle, which
    // is read through that pointer. A driver without a handle ends here with an empty list.
    const QVariant handle = c.nativeHandle();
    if (!handle.isValid() || !handle.constData())
        return {};
    SQLHANDLE dbc = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!dbc)
        return {};
    // On Linux the name and version 2 resolve to libodbc.so.2. Using the same driver manager as
    // the connection is essential, since the handle means something only to the library that
    // created it. Destroying the QLibrary object does not unload the library.
    QLibrary lib(QStringLiteral("odbc"), 2);
    using Alloc = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    using Free = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE);
    using Statistics = SQLRETURN (*)(SQLHANDLE, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
        SQLCHAR*, SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT);
    using PrimaryKeys = SQLRETURN (*)(
        SQLHANDLE, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT);
    using Fetch = SQLRETURN (*)(SQLHANDLE);
    using GetData = SQLRETURN (*)(SQLHANDLE, SQLUSMALLINT, SQLSMALLINT, void*, SQLLEN, SQLLEN*);
    const auto alloc = reinterpret_cast<Alloc>(lib.resolve("SQLAllocHandle"));
    const auto release = reinterpret_cast<Free>(lib.resolve("SQLFreeHandle"));
    const auto statistics = reinterpret_cast<Statistics>(lib.resolve("SQLStatistics"));
    const auto primaryKeys = reinterpret_cast<PrimaryKeys>(lib.resolve("SQLPrimaryKeys"));
    const auto fetch = reinterpret_cast<Fetch>(lib.resolve("SQLFetch"));
    const auto getData = reinterpret_cast<GetData>(lib.resolve("SQLGetData"));
    // All six functions are required before the statement handle is allocated, so from this return
    // nothing has to be released.
    if (!alloc || !release || !statistics || !primaryKeys || !fetch || !getData)
        return {};
    SQLHANDLE stmt = nullptr;
    if (!odbc::succeeded(alloc(odbc::kHandleStmt, dbc, &stmt)))
        return {};
    // The bytes are kept in a local array because the ODBC call takes a pointer to writable
    // characters, which has to stay valid during the call. The length is passed beside it.
    // Catalogue and schema go in as null, so the search is by table name alone.
    QByteArray name = table.toUtf8();
    SQLCHAR* const bytes = reinterpret_cast<SQLCHAR*>(name.data());
    const SQLSMALLINT size = SQLSMALLINT(name.size());
    const bool key = what == OdbcList::Key;
    // INDEX_NAME is column 6 of SQLStatistics (null on the row of the table's own
    // statistics), COLUMN_NAME column 4 of SQLPrimaryKeys, whose rows come in key order.
    const SQLUSMALLINT column = key ? 4 : 6;
    QStringList out;
    if (odbc::succeeded(key ? primaryKeys(stmt, nullptr, 0, nullptr, 0, bytes, size)
                            : statistics(stmt, nullptr, 0, nullptr, 0, bytes, size, odbc::kIndexAll,
                                odbc::kQuick))) {
        // The loop ends at the first return code that is not a success, which includes the normal
        // end of the rows. A column that cannot be read skips its row only.
        while (odbc::succeeded(fetch(stmt))) {
            char text[512] = {};
            SQLLEN length = 0;
            if (odbc::succeeded(getData(stmt, column, odbc::kCChar, text, sizeof text, &length))
                && length != odbc::kNullData) {
                const QString item = QString::fromUtf8(text).trimmed();
                // SQLStatistics returns a row for each column of an index, so an index over three
                // columns appears three times and has to be reduced to one name. The search in the
                // list keeps the first position, which preserves the key order for primary keys.
                if (!item.isEmpty() && !out.contains(item))
                    out << item;
            }
        }
    }
    // Reached whether or not the catalogue call succeeded, so the statement is released on each
    // path after its allocation.
    release(odbc::kHandleStmt, stmt);
    // Index names are sorted by name, as the SQL queries of the other drivers do. Key fields must
    // stay in the order received, because their position is part of the key.
    if (!key)
        out.sort();
    return out;
}

} // namespace

namespace catalogue {

// Runs the driver's own query for each spelling and returns the first list that is not empty. An
// empty result does not tell a table without indexes from a table that was not found. The schema
// part is used for PostgreSQL, MySQL and SQLite; the Firebird, InterBase and ODBC branches search
// by table name alone.
QStringList indexNames(plat::Connection& c, const QString& table)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName name = tableName(syntax, table);
    for (const QString& spelling : name.spellings) {
        QStringList out;
        switch (kind) {
        case DriverKind::PostgreSQL:
            // NULLIF turns an empty schema into null and COALESCE then takes the current one, so a
            // single query serves both qualified and plain names. The other PostgreSQL and MySQL
            // queries here use the same device. Parameters are bound by position: here the table
            // comes first.
            out = firstColumn(c,
                QStringLiteral("SELECT i.relname FROM pg_index x "
                               "JOIN pg_class i ON i.oid = x.indexrelid "
                               "JOIN pg_class t ON t.oid = x.indrelid "
                               "JOIN pg_namespace n ON n.oid = t.relnamespace "
                               "WHERE t.relname = ? AND n.nspname = COALESCE(NULLIF(?, ''), "
                               "current_schema()) ORDER BY i.relname"),
                { spelling, name.schema });
            break;
        case DriverKind::MySQL:
            // STATISTICS has a row per indexed column, hence DISTINCT. The schema placeholder
            // comes first in this query, the reverse of the PostgreSQL one, and the parameter list
            // follows it.
            out = firstColumn(c,
                QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
                               "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                               "AND TABLE_NAME = ? ORDER BY INDEX_NAME"),
                { name.schema, spelling });
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            out = firstColumn(c,
                QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                               "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$INDEX_NAME"),
                { spelling });
            break;
        case DriverKind::SQLite:
            // The schema part names an attached database; SQLite's table-valued pragma takes
            // it as a bound argument.
            out = firstColumn(c,
                QStringLiteral("SELECT name FROM pragma_index_list(?, ?) ORDER BY name"),
                { spelling, name.schema.isEmpty() ? QStringLiteral("main") : name.schema });
            break;
        case DriverKind::ODBC:
            out = odbcList(c, spelling, OdbcList::Indexes);
            break;
        default:
            return {};
        }
        // Only a non-empty answer ends the search. With an empty one the loop goes on to the
        // folded spelling, if there is one.
        if (!out.isEmpty())
            return out;
    }
    return {};
}

QStringList keyFieldNames(plat::Connection& c, const QString& table)
{
    if (!c.Connected())
        c.Open();
    // ODBC sources are asked through SQLPrimaryKeys first. When no spelling gives a key, or the
    // driver manager cannot be used, control falls through to the connection's own method, which
    // receives the name as the caller wrote it. The other drivers go straight there.
    if (c.driver().kind == DriverKind::ODBC) {
        const TableName name = tableName(plat::sqlSyntaxOf(DriverKind::ODBC), table);
        for (const QString& spelling : name.spellings) {
            const QStringList out = odbcList(c, spelling, OdbcList::Key);
            if (!out.isEmpty())
                return out;
        }
    }
    return c.GetKeyFieldNames(QString(), QString(), table);
}

QStringList storedProcedureNames(plat::Connection& c)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    QStringList out;
    switch (kind) {
    case DriverKind::PostgreSQL: {
        // The current schema decides how a routine is listed. With current schema public, a
        // routine calc in it is listed as calc, and one in schema tools as tools.calc, with quotes
        // where a part needs them. Such a qualified entry can go back into routineSource, because
        // tableName splits it again.
        const QString current
            = c.ExecSQLScalar(QStringLiteral("SELECT current_schema()")).toString();
        // Routines of extensions belong to the extension, not to the user.
        for (const QVariantList& row : c.queryRows(
                 QStringLiteral("SELECT DISTINCT n.nspname, p.proname FROM pg_proc p "
                                "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                "AND n.nspname NOT LIKE 'pg\\_toast%' "
                                "AND n.nspname NOT LIKE 'pg\\_temp%' "
                                "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = "
                                "p.oid AND d.deptype = 'e') "
                                "ORDER BY 1, 2"))) {
            const QString schema = row.at(0).toString();
            const QString routine = row.at(1).toString();
            out << (schema == current ? routine
                                      : plat::quoteIdentifierIfNeeded(syntax, schema) + u'.'
                        + plat::quoteIdentifierIfNeeded(syntax, routine));
        }
        break;
    }
    case DriverKind::MySQL:
        // MySQL lets a function and a procedure share one name, and both rows come back from this
        // query. The removal of duplicates at the end leaves one entry; routinesNamed finds both
        // again.
        out = firstColumn(c,
            QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
                           "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_NAME"),
            {});
        break;
    case DriverKind::Firebird:
    case DriverKind::InterBase:
        // Procedures and functions outside packages.
        out = firstColumn(c,
            rdbQuery(c,
                QStringLiteral(
                    "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL "
                    "UNION SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL "
                    "ORDER BY 1")),
            {});
        break;
    default:
        // SQLite has no stored routines; the other drivers' catalogues are not read here.
        break;
    }
    out.removeDuplicates();
    return out;
}

} // namespace catalogue

namespace {

// The question tableObjects is asked. The two Source values look up one object, so its name is
// bound as the last parameter and their SQL has to end with the placeholder for it. TriggerSource
// gets here for drivers that serverTriggerSource does not handle.
enum class Read { TriggerNames, ConstraintNames, TriggerSource, ConstraintSource };

// One catalogue question about a table, asked in each spelling of its name until one answers.
QStringList tableObjects(
    plat::Connection& c, const QString& table, Read what, const QString& object)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName name = tableName(syntax, table);
    for (const QString& spelling : name.spellings) {
        QString sql;
        QVariantList params;
        switch (kind) {
        case DriverKind::PostgreSQL: {
            // The join and the table test are shared by the three PostgreSQL queries; %1 is the
            // column that points at the table, tgrelid for triggers and conrelid for constraints.
            // The fragment contains the first two placeholders, so anything added after it binds
            // later parameters.
            const QString rel = QStringLiteral(
                "JOIN pg_class t ON t.oid = x.%1 JOIN pg_namespace n ON n.oid = t.relnamespace "
                "WHERE t.relname = ? AND n.nspname = COALESCE(NULLIF(?, ''), current_schema()) ");
            params = { spelling, name.schema };
            // Internal triggers are the ones PostgreSQL makes itself to enforce constraints; they
            // are left out because the user did not write them. The last branch is for constraint
            // text, which the server gives as a complete definition.
            if (what == Read::TriggerNames)
                sql = QStringLiteral("SELECT x.tgname FROM pg_trigger x ") + rel.arg(u"tgrelid")
                    + QStringLiteral("AND NOT x.tgisinternal ORDER BY 1");
            else if (what == Read::ConstraintNames)
                sql = QStringLiteral("SELECT x.conname FROM pg_constraint x ")
                    + rel.arg(u"conrelid") + QStringLiteral("ORDER BY 1");
            else
                sql = QStringLiteral(
                          "SELECT pg_get_constraintdef(x.oid, true) FROM pg_constraint x ")
                    + rel.arg(u"conrelid") + QStringLiteral("AND x.conname = ?");
            break;
        }
        case DriverKind::MySQL:
            params = { name.schema, spelling };
            // The constraint branch returns just the kind, such as PRIMARY KEY or CHECK, since
            // that is what this table holds. constraintSource uses the word to decide which
            // further query to run.
            if (what == Read::TriggerNames)
                sql = QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                     "EVENT_OBJECT_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                                     "AND EVENT_OBJECT_TABLE = ? ORDER BY 1");
            else if (what == Read::ConstraintNames)
                sql = QStringLiteral(
                    "SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                    "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                    "AND TABLE_NAME = ? ORDER BY 1");
            else
                sql = QStringLiteral(
                    "SELECT CONSTRAINT_TYPE FROM information_schema.TABLE_CONSTRAINTS "
                    "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                    "AND TABLE_NAME = ? AND CONSTRAINT_NAME = ?");
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            params = { spelling };
            // System triggers are filtered out by their flag, and the NOT NULL constraints are
            // left out of the list of names. As with MySQL, the source query answers with the kind
            // of the constraint and not its text.
            if (what == Read::TriggerNames)
                sql = QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                     "RDB$RELATION_NAME = ? AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                     "ORDER BY 1");
            else if (what == Read::ConstraintNames)
                sql = QStringLiteral(
                    "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                    "WHERE RDB$RELATION_NAME = ? AND RDB$CONSTRAINT_TYPE <> 'NOT NULL' "
                    "ORDER BY 1");
            else
                sql = QStringLiteral(
                    "SELECT TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
                    "WHERE RDB$RELATION_NAME = ? AND TRIM(RDB$CONSTRAINT_NAME) = ?");
            break;
        case DriverKind::SQLite:
            // SQLite names no constraints in its catalogue; its triggers are in sqlite_master.
            if (what == Read::ConstraintNames || what == Read::ConstraintSource)
                return {};
            // Only the table name is bound. The schema part is not used here, unlike in the index
            // and foreign key queries for SQLite.
            params = { spelling };
            sql = what == Read::TriggerNames
                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                 "tbl_name = ? ORDER BY name")
                : QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND "
                                 "tbl_name = ? AND name = ?");
            break;
        default:
            return {};
        }
        // Added after the switch because the object name is the last placeholder in each of the
        // source queries.
        if (what == Read::TriggerSource || what == Read::ConstraintSource)
            params << object;
        QStringList out = firstColumn(c, sql, params);
        if (!out.isEmpty())
            return out;
    }
    return {};
}

// Firebird's trigger type of a table: odd codes fire before, even ones after; the events
// (1 insert, 2 update, 3 delete) sit in two bits each from bit 1 on, in the order written.
QString firebirdTriggerKind(qint64 code)
{
    // Codes outside 1 to 127 are not the table events decoded here; Firebird numbers its database
    // triggers from 8192 up, for example. They give an empty text.
    if (code < 1 || code > 127)
        return {};
    const bool before = (code & 1) != 0;
    // A before code is one less than the after code for the same events, so adding 1 gives both
    // the same event bits. Code 1 becomes 2, whose bits from position 1 hold 1: BEFORE INSERT.
    // Code 17 becomes 18, with 1 in the first pair and 2 in the second: BEFORE INSERT OR UPDATE.
    const qint64 v = before ? code + 1 : code;
    static const char* const events[] = { nullptr, "INSERT", "UPDATE", "DELETE" };
    QStringList said;
    // Three pairs of bits are read, at shifts 1, 3 and 5. Code 114 is even and gives 1, 2 and 3:
    // AFTER INSERT OR UPDATE OR DELETE. A pair of 0 is an unused place and is skipped.
    for (int shift = 1; shift <= 5; shift += 2) {
        const int e = int((v >> shift) & 3);
        if (e)
            said << QString::fromLatin1(events[e]);
    }
    if (said.isEmpty())
        return {};
    return (before ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER "))
        + said.join(QStringLiteral(" OR "));
}

// The name as a statement writes it, with the schema part when one was given.
QString statementName(const plat::SqlSyntax& syntax, const QString& schema, const QString& name)
{
    // The quoting helper is applied to each part separately, so that the dot between them stays
    // outside the quotes.
    const QString bare = plat::quoteIdentifierIfNeeded(syntax, name);
    return schema.isEmpty() ? bare : plat::quoteIdentifierIfNeeded(syntax, schema) + u'.' + bare;
}

// Rebuilds the statement that creates a trigger from the parts stored in the catalogue. The caller
// has to open the connection first. In each branch an empty result breaks out of the switch, which
// moves on to the next spelling of the table; a found trigger returns at once.
QString serverTriggerSource(plat::Connection& c, const QString& table, const QString& name)
{
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName t = tableName(syntax, table);
    for (const QString& spelling : t.spellings) {
        QList<QVariantList> rows;
        switch (kind) {
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            rows = c.queryRows(
                QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE, "
                               "RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_TYPE, "
                               "COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                               "WHERE RDB$RELATION_NAME = ? AND TRIM(RDB$TRIGGER_NAME) = ?"),
                { spelling, name.trimmed() });
            if (rows.isEmpty())
                break;
            {
                const QVariantList& r = rows.front();
                // The pieces follow the order of the select list: name, body, position, type,
                // inactive flag. An active trigger of type 1 at position 0 reads: CREATE OR ALTER
                // TRIGGER X FOR T, then ACTIVE BEFORE INSERT POSITION 0, then the stored body,
                // which already begins with its own AS.
                return QStringLiteral("CREATE OR ALTER TRIGGER ")
                    + plat::quoteIdentifierIfNeeded(syntax, r.value(0).toString())
                    + QStringLiteral(" FOR ") + plat::quoteIdentifierIfNeeded(syntax, spelling)
                    + QStringLiteral("\r\n")
                    + (r.value(4).toInt() != 0 ? QStringLiteral("INACTIVE ")
                                               : QStringLiteral("ACTIVE "))
                    + firebirdTriggerKind(r.value(3).toLongLong()) + QStringLiteral(" POSITION ")
                    + QString::number(r.value(2).toInt()) + QStringLiteral("\r\n")
                    + r.value(1).toString();
            }
        case DriverKind::MySQL:
            rows = c.queryRows(
                QStringLiteral(
                    "SELECT TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, "
                    "EVENT_OBJECT_TABLE, ACTION_STATEMENT FROM information_schema.TRIGGERS "
                    "WHERE EVENT_OBJECT_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                    "AND EVENT_OBJECT_TABLE = ? AND TRIGGER_NAME = ?"),
                { t.schema, spelling, name.trimmed() });
            if (rows.isEmpty())
                break;
            {
                const QVariantList& r = rows.front();
                // Timing and event are stored as words and go in as they are. The schema part is
                // written only when the caller gave one, on the trigger and on its table alike, so
                // a plain name gives a statement that works in whichever database is current.
                return QStringLiteral("CREATE TRIGGER ")
                    + statementName(syntax, t.schema, r.value(0).toString()) + u' '
                    + r.value(1).toString() + u' ' + r.value(2).toString() + QStringLiteral(" ON ")
                    + statementName(syntax, t.schema, r.value(3).toString())
                    + QStringLiteral(" FOR EACH ROW ") + r.value(4).toString();
            }
        case DriverKind::PostgreSQL:
            rows = c.queryRows(
                QStringLiteral("SELECT pg_get_triggerdef(x.oid, true), x.tgenabled::text "
                               "FROM pg_trigger x JOIN pg_class t ON t.oid = x.tgrelid "
                               "JOIN pg_namespace n ON n.oid = t.relnamespace "
                               "WHERE t.relname = ? AND n.nspname = COALESCE(NULLIF(?, ''), "
                               "current_schema()) AND x.tgname = ? AND NOT x.tgisinternal"),
                { spelling, t.schema, name.trimmed() });
            if (rows.isEmpty())
                break;
            {
                const QVariantList& r = rows.front();
                // The server writes the complete definition itself. It does not say whether the
                // trigger is enabled, which is why the state is read as a second column.
                QString text = r.value(0).toString();
                // A disabled trigger is made disabled again.
                if (r.value(1).toString() == QLatin1String("D"))
                    text += QStringLiteral(";\r\nALTER TABLE ")
                        + statementName(syntax, t.schema, spelling)
                        + QStringLiteral(" DISABLE TRIGGER ")
                        + plat::quoteIdentifierIfNeeded(syntax, name.trimmed());
                return text;
            }
        default:
            return {};
        }
    }
    return {};
}

} // namespace

namespace catalogue {

QStringList triggerNames(plat::Connection& c, const QString& table)
{
    return tableObjects(c, table, Read::TriggerNames, {});
}

QStringList constraintNames(plat::Connection& c, const QString& table)
{
    return tableObjects(c, table, Read::ConstraintNames, {});
}

QString triggerSource(plat::Connection& c, const QString& table, const QString& name)
{
    // serverTriggerSource runs its queries without opening the connection, so it has to be open
    // before the switch.
    if (!c.Connected())
        c.Open();
    switch (c.driver().kind) {
    case DriverKind::Firebird:
    case DriverKind::InterBase:
    case DriverKind::MySQL:
    case DriverKind::PostgreSQL:
        return serverTriggerSource(c, table, name);
    default:
        // SQLite keeps the statement itself.
        return tableObjects(c, table, Read::TriggerSource, name).value(0);
    }
}

// Gives a constraint as the clause a table definition would hold. PostgreSQL answers with the full
// text at the first query. MySQL, Firebird and InterBase give just the kind, and the rest of the
// function completes it from other catalogue tables. If those yield nothing, the bare kind is
// returned, so a result such as CHECK without a condition means the details were not found.
QString constraintSource(plat::Connection& c, const QString& table, const QString& name)
{
    const QString kind = tableObjects(c, table, Read::ConstraintSource, name).value(0);
    const DriverKind driver = c.driver().kind;
    // An empty kind means that no such constraint was found, or that the driver has no query for
    // it, as with SQLite and ODBC.
    if (kind.isEmpty()
        || (driver != DriverKind::MySQL && driver != DriverKind::Firebird
            && driver != DriverKind::InterBase))
        return kind;
    // MariaDB's and Firebird's catalogues state the kind apart from what it holds.
    const QString type = kind.trimmed().toUpper();
    const QString constraint = name.trimmed();
    if (type == QLatin1String("FOREIGN KEY")) {
        // foreignKeys already pairs the columns and normalises the rules, so the clause comes from
        // the same data as the list of keys. The names have to be equal, case included.
        for (const ForeignKey& fk : foreignKeys(c, table))
            if (fk.name == constraint)
                return foreignKeyClause(fk);
        return type;
    }
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(driver);
    const TableName t = tableName(syntax, table);
    const bool mysql = driver == DriverKind::MySQL;
    for (const QString& spelling : t.spellings) {
        // Both queries below share this list, so their placeholders must stay in the same order:
        // schema, table, constraint for MySQL, and table, constraint for the others.
        const QVariantList params = mysql ? QVariantList { t.schema, spelling, constraint }
                                          : QVariantList { spelling, constraint };
        if (type == QLatin1String("CHECK")) {
            // Firebird enforces one check with more than one trigger, so several rows can carry
            // the same condition. Ordering by trigger type and taking the first makes the choice
            // the same at each call.
            const QString condition = firstColumn(c,
                mysql ? QStringLiteral(
                    "SELECT CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
                    "WHERE CONSTRAINT_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                    "AND TABLE_NAME = ? AND CONSTRAINT_NAME = ?")
                      // Firebird keeps the condition as written, "CHECK" included, in the
                      // triggers that enforce it.
                      : QStringLiteral("SELECT t.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS k "
                                       "JOIN RDB$RELATION_CONSTRAINTS rc "
                                       "ON rc.RDB$CONSTRAINT_NAME = k.RDB$CONSTRAINT_NAME "
                                       "JOIN RDB$TRIGGERS t ON t.RDB$TRIGGER_NAME = "
                                       "k.RDB$TRIGGER_NAME WHERE rc.RDB$RELATION_NAME = ? "
                                       "AND TRIM(rc.RDB$CONSTRAINT_NAME) = ? "
                                       "AND t.RDB$TRIGGER_SOURCE IS NOT NULL "
                                       "ORDER BY t.RDB$TRIGGER_TYPE"),
                params)
                                          .value(0);
            if (condition.isEmpty())
                continue;
            // MySQL stores the bare condition, so a > 0 becomes CHECK (a > 0). The Firebird text
            // already contains the word and would have it twice if it were wrapped.
            return mysql ? QStringLiteral("CHECK (") + condition + u')' : condition;
        }
        QStringList columns;
        // What remains is a key, primary or unique, described by its columns. They are read in key
        // order, which matters for a key over several columns: a and b give PRIMARY KEY (a,b).
        for (const QString& col : firstColumn(c,
                 mysql
                     ? QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                      "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                                      "AND TABLE_NAME = ? AND CONSTRAINT_NAME = ? "
                                      "ORDER BY ORDINAL_POSITION")
                     : QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                      "rc JOIN RDB$INDEX_SEGMENTS s "
                                      "ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                                      "WHERE rc.RDB$RELATION_NAME = ? "
                                      "AND TRIM(rc.RDB$CONSTRAINT_NAME) = ? "
                                      "ORDER BY s.RDB$FIELD_POSITION"),
                 params))
            columns << plat::quoteIdentifierIfNeeded(syntax, col);
        if (!columns.isEmpty())
            return type + QStringLiteral(" (") + columns.join(u',') + u')';
    }
    return type;
}

} // namespace catalogue

namespace {

// A key's rule as the catalogue states it, NO ACTION as empty. MariaDB and Firebird store
// RESTRICT for a key that names no rule and act on both alike: theirs reads as NO ACTION.
QString keyRule(DriverKind kind, const QString& stated)
{
    // The result is in upper case without outer blanks, so callers can compare it directly with
    // CASCADE. RESTRICT survives for PostgreSQL and SQLite, where it differs from NO ACTION
    // because it cannot be deferred. An empty text, which the PostgreSQL query gives for NO
    // ACTION, stays empty.
    const QString rule = stated.trimmed().toUpper();
    if (rule == QLatin1String("NO ACTION"))
        return {};
    if (rule == QLatin1String("RESTRICT")
        && (kind == DriverKind::MySQL || kind == DriverKind::Firebird
            || kind == DriverKind::InterBase))
        return {};
    return rule;
}

} // namespace

namespace catalogue {

// Writes the key as a clause of a table definition. A rule appears only when it is not empty, and
// keyRule empties the ones that equal the default: columns a and b to x and y of T with a
// cascading delete give FOREIGN KEY (a,b) REFERENCES T(x,y) ON DELETE CASCADE, with no word about
// updates.
QString foreignKeyClause(const ForeignKey& fk)
{
    QString clause = QStringLiteral("FOREIGN KEY (") + fk.fields.join(u',')
        + QStringLiteral(") REFERENCES ") + fk.refTable + u'(' + fk.refFields.join(u',') + u')';
    if (!fk.deleteRule.isEmpty())
        clause += QStringLiteral(" ON DELETE ") + fk.deleteRule;
    if (!fk.updateRule.isEmpty())
        clause += QStringLiteral(" ON UPDATE ") + fk.updateRule;
    return clause;
}

std::vector<ForeignKey> foreignKeys(plat::Connection& c, const QString& table)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName name = tableName(syntax, table);
    // Each query gives one row per column pair: name, column, referenced table, referenced
    // column, delete rule, update rule, ordered by name and position in the key.
    for (const QString& spelling : name.spellings) {
        QString sql;
        QVariantList params;
        switch (kind) {
        case DriverKind::PostgreSQL:
            // The two arrays of column numbers are unnested side by side, so position 1 of the key
            // meets position 1 of the referenced key, and the ordinal keeps that order for the
            // sort. The rules are stored as single letters; the one for NO ACTION falls into ELSE
            // and gives an empty text.
            sql = QStringLiteral(
                "SELECT x.conname, a.attname, ft.relname, fa.attname, "
                "CASE x.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' "
                "WHEN 'd' THEN 'SET DEFAULT' WHEN 'r' THEN 'RESTRICT' ELSE '' END, "
                "CASE x.confupdtype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' "
                "WHEN 'd' THEN 'SET DEFAULT' WHEN 'r' THEN 'RESTRICT' ELSE '' END "
                "FROM pg_constraint x JOIN pg_class t ON t.oid = x.conrelid "
                "JOIN pg_namespace n ON n.oid = t.relnamespace "
                "JOIN pg_class ft ON ft.oid = x.confrelid "
                "CROSS JOIN LATERAL unnest(x.conkey, x.confkey) WITH ORDINALITY AS k(col, fcol, "
                "ord) "
                "JOIN pg_attribute a ON a.attrelid = x.conrelid AND a.attnum = k.col "
                "JOIN pg_attribute fa ON fa.attrelid = x.confrelid AND fa.attnum = k.fcol "
                "WHERE x.contype = 'f' AND t.relname = ? "
                "AND n.nspname = COALESCE(NULLIF(?, ''), current_schema()) "
                "ORDER BY x.conname, k.ord");
            params = { spelling, name.schema };
            break;
        case DriverKind::MySQL:
            // The join on the table name as well as the constraint name is needed because MariaDB
            // allows the same key name on different tables. The null test drops primary and unique
            // keys, which are in the same table but refer to nothing.
            sql = QStringLiteral(
                "SELECT k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, "
                "k.REFERENCED_COLUMN_NAME, r.DELETE_RULE, r.UPDATE_RULE "
                "FROM information_schema.KEY_COLUMN_USAGE k "
                "JOIN information_schema.REFERENTIAL_CONSTRAINTS r "
                "ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA "
                "AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = k.TABLE_NAME "
                "WHERE k.TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND k.TABLE_NAME = ? "
                "AND k.REFERENCED_TABLE_NAME IS NOT NULL "
                "ORDER BY k.CONSTRAINT_NAME, k.ORDINAL_POSITION");
            params = { name.schema, spelling };
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            // A key leads to the constraint it refers to, and the index segments of both sides
            // supply the columns. Matching the segments on field position pairs them; without it a
            // key of two columns would give four rows instead of two.
            sql = QStringLiteral(
                "SELECT TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(s.RDB$FIELD_NAME), "
                "TRIM(pk.RDB$RELATION_NAME), TRIM(ps.RDB$FIELD_NAME), "
                "TRIM(ref.RDB$DELETE_RULE), TRIM(ref.RDB$UPDATE_RULE) "
                "FROM RDB$RELATION_CONSTRAINTS rc "
                "JOIN RDB$REF_CONSTRAINTS ref ON ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
                "JOIN RDB$RELATION_CONSTRAINTS pk "
                "ON pk.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
                "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                "JOIN RDB$INDEX_SEGMENTS ps ON ps.RDB$INDEX_NAME = pk.RDB$INDEX_NAME "
                "AND ps.RDB$FIELD_POSITION = s.RDB$FIELD_POSITION "
                "WHERE rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND rc.RDB$RELATION_NAME = ? "
                "ORDER BY rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION");
            params = { spelling };
            break;
        case DriverKind::SQLite:
            // An empty text stands in for the name so that the columns keep their numbers. The
            // key's id is added as a seventh column, which the loop below reads at index 6.
            // Sorting by id and then seq keeps the rows of one key together and in order.
            sql = QStringLiteral("SELECT '', \"from\", \"table\", \"to\", on_delete, on_update, id "
                                 "FROM pragma_foreign_key_list(?, ?) ORDER BY id, seq");
            params = { spelling, name.schema.isEmpty() ? QStringLiteral("main") : name.schema };
            break;
        default:
            return {};
        }
        std::vector<ForeignKey> out;
        QString lastKey;
        for (const QVariantList& row : c.queryRows(sql, params)) {
            // SQLite's keys are told apart by their number, the others by their name.
            const QString key
                = kind == DriverKind::SQLite ? row.value(6).toString() : row.value(0).toString();
            // Rows of one key are adjacent thanks to the sort, so a change of key starts a new
            // entry. A key over two columns gives one entry with two fields. The test for an empty
            // list makes sure there is an entry before out.back() is used, whatever the first key
            // looks like.
            if (out.empty() || key != lastKey) {
                ForeignKey fk;
                fk.name = row.value(0).toString().trimmed();
                fk.refTable = row.value(2).toString().trimmed();
                fk.deleteRule = keyRule(kind, row.value(4).toString());
                fk.updateRule = keyRule(kind, row.value(5).toString());
                // The two flags are derived from the normalised rules, so they always agree with
                // the texts stored beside them.
                fk.deleteCascade = fk.deleteRule == QLatin1String("CASCADE");
                fk.updateCascade = fk.updateRule == QLatin1String("CASCADE");
                out.push_back(fk);
                lastKey = key;
            }
            // Both lists grow by one for each row, so the field at an index refers to the
            // referenced field at the same index.
            out.back().fields << row.value(1).toString().trimmed();
            out.back().refFields << row.value(3).toString().trimmed();
        }
        if (!out.empty())
            return out;
    }
    return {};
}

} // namespace catalogue

namespace {

// A Firebird parameter's type as a declaration writes it. The columns from `at`: field
// source, mechanism, relation, field, field type, sub type, character length, precision,
// scale, character set, segment length.
QString firebirdTypeText(
    const plat::SqlSyntax& syntax, const QVariantList& r, int at, const QString& dbCharset)
{
    // The order of the tests is the order of precedence: a reference to a table column wins, then
    // a named domain, and only a field the server generated for itself is spelled out as a basic
    // type. Writing the basic type for a domain would lose the link to it in the rebuilt
    // statement.
    const QString source = r.value(at).toString().trimmed();
    const bool typeOf = r.value(at + 1).toInt() == 1;
    const QString relation = r.value(at + 2).toString().trimmed();
    const QString field = r.value(at + 3).toString().trimmed();
    if (!relation.isEmpty() && !field.isEmpty())
        return QStringLiteral("TYPE OF COLUMN ") + plat::quoteIdentifierIfNeeded(syntax, relation)
            + u'.' + plat::quoteIdentifierIfNeeded(syntax, field);
    // A parameter declared by a domain names it; the server's own fields start with RDB$.
    if (!source.startsWith(QLatin1String("RDB$")))
        return (typeOf ? QStringLiteral("TYPE OF ") : QString())
            + plat::quoteIdentifierIfNeeded(syntax, source);
    const int type = r.value(at + 4).toInt();
    const int sub = r.value(at + 5).toInt();
    const int length = r.value(at + 6).toInt();
    const int precision = r.value(at + 7).toInt();
    // Firebird stores decimals as a negative scale, so -2 becomes 2 here, and a positive value
    // means digits after the point.
    const int scale = -r.value(at + 8).toInt();
    const QString charset = r.value(at + 9).toString().trimmed();
    // The character set is named only when it differs from the database's default, compared
    // without regard to case, so the common case reads as it would be typed. The text is taken by
    // value because the lambda extends its own copy.
    const auto withCharset = [&](QString text) {
        if (!charset.isEmpty() && charset.compare(dbCharset, Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" CHARACTER SET ") + charset;
        return text;
    };
    // Exact numbers are stored as integers with a scale. Sub type 1 is NUMERIC and 2 is DECIMAL; a
    // scale above 0 without a sub type is written as NUMERIC too. An integer of sub type 2 with
    // precision 9 and scale 2 gives DECIMAL(9,2). A missing precision takes the default for the
    // storage size, and with no sub type and no scale the plain integer name is used.
    const auto exact = [&](const char* integer, int defaultPrecision) {
        if (sub == 1 || sub == 2 || scale > 0)
            return (sub == 2 ? QStringLiteral("DECIMAL(") : QStringLiteral("NUMERIC("))
                + QString::number(precision > 0 ? precision : defaultPrecision) + u','
                + QString::number(scale) + u')';
        return QString::fromLatin1(integer);
    };
    // The numbers are the codes of RDB$FIELD_TYPE. A code that is not listed gives an empty text,
    // so a declaration built from it has a name without a type.
    switch (type) {
    case 7:
        return exact("SMALLINT", 4);
    case 8:
        return exact("INTEGER", 9);
    case 16:
        return exact("BIGINT", 18);
    case 26:
        return exact("INT128", 38);
    case 10:
        return QStringLiteral("FLOAT");
    case 11:
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 28:
        return QStringLiteral("TIME WITH TIME ZONE");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 29:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case 23:
        return QStringLiteral("BOOLEAN");
    case 24:
        return QStringLiteral("DECFLOAT(16)");
    case 25:
        return QStringLiteral("DECFLOAT(34)");
    case 14:
        return withCharset(QStringLiteral("CHAR(") + QString::number(length) + u')');
    case 37:
        return withCharset(QStringLiteral("VARCHAR(") + QString::number(length) + u')');
    case 40:
        return QStringLiteral("CSTRING(") + QString::number(length) + u')';
    // Sub types 0 and 1 have words, others are written as numbers. The segment size is left out
    // when it is 80, the server's default. It has to come before the character set, which only
    // text blobs have: a text blob in UTF8 inside a WIN1252 database gives BLOB SUB_TYPE TEXT
    // CHARACTER SET UTF8.
    case 261: {
        QString text = QStringLiteral("BLOB SUB_TYPE ")
            + (sub == 1        ? QStringLiteral("TEXT")
                    : sub == 0 ? QStringLiteral("BINARY")
                               : QString::number(sub));
        const int segment = r.value(at + 10).toInt();
        if (segment > 0 && segment != 80)
            text += QStringLiteral(" SEGMENT SIZE ") + QString::number(segment);
        return sub == 1 ? withCharset(text) : text;
    }
    default:
        return {};
    }
}

// The columns firebirdTypeText reads, of the parameter table p joined with RDB$FIELDS f.
const char* const kFirebirdTypeColumns
    = "p.RDB$FIELD_SOURCE, p.%1_MECHANISM, p.RDB$RELATION_NAME, p.RDB$FIELD_NAME, "
      "f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_PRECISION, "
      "f.RDB$FIELD_SCALE, cs.RDB$CHARACTER_SET_NAME, f.RDB$SEGMENT_LENGTH";

// One parameter's declaration: name, type, NOT NULL, default. The name and the null and
// default columns come first in the row, the type's columns from column 3.
QString firebirdParameter(
    const plat::SqlSyntax& syntax, const QVariantList& r, const QString& dbCharset)
{
    // Expects the row layout both parameter queries share: name, null flag and default in columns
    // 0 to 2, then the eleven type columns from 3 to 13. A default is stored with its leading
    // keyword or equals sign, so it is appended as it stands.
    QString text = plat::quoteIdentifierIfNeeded(syntax, r.value(0).toString().trimmed()) + u' '
        + firebirdTypeText(syntax, r, 3, dbCharset);
    if (r.value(1).toInt() == 1)
        text += QStringLiteral(" NOT NULL");
    const QString def = r.value(2).toString().trimmed();
    if (!def.isEmpty())
        text += u' ' + def;
    return text;
}

// A procedure's parameter list, its returned columns and the "AS" that opens its body.
QString GetArgumentProc(plat::Connection& c, const QString& name, const QString& dbCharset)
{
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.driver().kind);
    QStringList in, out;
    // The eleven type columns start at 3, so the parameter type that follows them is column 14: 0
    // is an input, anything else a returned column. The prefix is put into the column list before
    // rdbQuery runs, because that looks for the finished name p.RDB$PARAMETER_MECHANISM. The left
    // join keeps parameters whose type has no character set.
    for (const QVariantList& r :
        c.queryRows(rdbQuery(c,
                        QStringLiteral("SELECT TRIM(p.RDB$PARAMETER_NAME), p.RDB$NULL_FLAG, "
                                       "p.RDB$DEFAULT_SOURCE, ")
                            + QString::fromLatin1(kFirebirdTypeColumns).arg(u"RDB$PARAMETER")
                            + QStringLiteral(
                                ", p.RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS p "
                                "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                                "LEFT JOIN RDB$CHARACTER_SETS cs "
                                "ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                                "WHERE p.RDB$PROCEDURE_NAME = ? AND p.RDB$PACKAGE_NAME IS NULL "
                                "ORDER BY p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER")),
            { name }))
        (r.value(14).toInt() == 0 ? in : out) << firebirdParameter(syntax, r, dbCharset);
    // Both lists are optional. One input a and one output b give " (a INTEGER)", then "RETURNS (b
    // DATE)", then "AS" on lines of their own; a procedure without parameters has just the last of
    // these.
    QString text;
    if (!in.isEmpty())
        text += QStringLiteral(" (") + in.join(QStringLiteral(", ")) + u')';
    if (!out.isEmpty())
        text += QStringLiteral("\r\nRETURNS (") + out.join(QStringLiteral(", ")) + u')';
    return text + QStringLiteral("\r\nAS\r\n");
}

// A function's argument list and its return clause (with DETERMINISTIC when it is so), then
// the "AS" that opens its body. returnArgument is the position of the returned value.
QString GetArgumentFunc(plat::Connection& c, const QString& name, int returnArgument,
    bool deterministic, const QString& dbCharset)
{
    // This query is not passed through rdbQuery. It runs only after GetFuncSource has found a
    // body, which cannot happen on InterBase, where the adapted query marks each function as
    // external.
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.driver().kind);
    QStringList args;
    QString returns;
    for (const QVariantList& r :
        c.queryRows(QStringLiteral("SELECT TRIM(p.RDB$ARGUMENT_NAME), p.RDB$NULL_FLAG, "
                                   "p.RDB$DEFAULT_SOURCE, ")
                + QString::fromLatin1(kFirebirdTypeColumns).arg(u"RDB$ARGUMENT")
                + QStringLiteral(", p.RDB$ARGUMENT_POSITION FROM RDB$FUNCTION_ARGUMENTS p "
                                 "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                                 "LEFT JOIN RDB$CHARACTER_SETS cs "
                                 "ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                                 "WHERE p.RDB$FUNCTION_NAME = ? AND p.RDB$PACKAGE_NAME IS NULL "
                                 "ORDER BY p.RDB$ARGUMENT_POSITION"),
            { name })) {
        // The returned value is stored among the arguments and is recognised by its position,
        // column 14. It gives a type without a name, with NOT NULL if flagged; the others become
        // normal declarations in order of position. Unlike a procedure, a function keeps its
        // parentheses when it has no arguments.
        if (r.value(14).toInt() == returnArgument) {
            returns = firebirdTypeText(syntax, r, 3, dbCharset);
            if (r.value(1).toInt() == 1)
                returns += QStringLiteral(" NOT NULL");
        } else {
            args << firebirdParameter(syntax, r, dbCharset);
        }
    }
    return QStringLiteral(" (") + args.join(QStringLiteral(", ")) + QStringLiteral(")\r\nRETURNS ")
        + returns + (deterministic ? QStringLiteral(" DETERMINISTIC") : QString())
        + QStringLiteral("\r\nAS\r\n");
}

// A function's stored body, with where its returned value is and whether it is
// deterministic; nullopt for a name that is no function, or an external one (no text of its
// own to rebuild).
struct FunctionBody {
    QString source;
    // Compared with the argument positions in GetArgumentFunc. A null in the catalogue is read as
    // 0.
    int returnArgument = 0;
    bool deterministic = false;
};
std::optional<FunctionBody> GetFuncSource(plat::Connection& c, const QString& name)
{
    // On InterBase the source column becomes NULL and the legacy flag 1, so the test below rejects
    // the row and no body is returned.
    const QList<QVariantList> functions = c.queryRows(
        rdbQuery(c,
            QStringLiteral(
                "SELECT RDB$FUNCTION_SOURCE, COALESCE(RDB$RETURN_ARGUMENT, 0), "
                "COALESCE(RDB$DETERMINISTIC_FLAG, 0), COALESCE(RDB$LEGACY_FLAG, 0) "
                "FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = ? AND RDB$PACKAGE_NAME IS NULL")),
        { name });
    if (functions.isEmpty() || functions.front().value(3).toInt() != 0
        || functions.front().value(0).isNull())
        return std::nullopt;
    const QVariantList& f = functions.front();
    return FunctionBody { f.value(0).toString(), f.value(1).toInt(), f.value(2).toInt() != 0 };
}

// Rebuilds a procedure or, failing that, a function. The name has to be spelled exactly as in the
// catalogue, because the queries compare it as it is; routineSource passes the name that
// routinesNamed has read.
QString firebirdRoutineSource(plat::Connection& c, const QString& name)
{
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.driver().kind);
    // Read once and passed down, so that the parameter texts can leave out a character set equal
    // to the default.
    const QString dbCharset
        = c.ExecSQLScalar(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"))
              .toString();
    const QString quoted = plat::quoteIdentifierIfNeeded(syntax, name);
    const QVariant body = c.ExecSQLScalar(
        rdbQuery(c,
            QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                           "WHERE RDB$PROCEDURE_NAME = ? AND RDB$PACKAGE_NAME IS NULL")),
        { name });
    // A null means there is no procedure of this name or no stored text for it, and the search
    // goes on among the functions. Header and body can simply be joined, because the argument text
    // ends with AS and a line break.
    if (!body.isNull())
        return QStringLiteral("CREATE OR ALTER PROCEDURE ") + quoted
            + GetArgumentProc(c, name, dbCharset) + body.toString();
    const std::optional<FunctionBody> f = GetFuncSource(c, name);
    if (!f)
        return {};
    return QStringLiteral("CREATE OR ALTER FUNCTION ") + quoted
        + GetArgumentFunc(c, name, f->returnArgument, f->deterministic, dbCharset) + f->source;
}

} // namespace

namespace catalogue {

// Returns a statement that creates the view, using for each spelling the query of the driver in
// use. A null text means no view was found under that spelling and leads to the next one. Names
// are written in the spelling that matched and not as typed, so the statement refers to the view
// that was read.
QString viewSource(plat::Connection& c, const QString& view)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName v = tableName(syntax, view);
    for (const QString& spelling : v.spellings) {
        const QString named = statementName(syntax, v.schema, spelling);
        QVariant text;
        switch (kind) {
        case DriverKind::Firebird:
        case DriverKind::InterBase: {
            // Tables and views share RDB$RELATIONS; only views have a compiled definition, so
            // testing it keeps a table name from being taken for a view.
            text = c.ExecSQLScalar(QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS "
                                                  "WHERE RDB$RELATION_NAME = ? AND "
                                                  "RDB$VIEW_BLR IS NOT NULL"),
                { spelling });
            if (text.isNull())
                break;
            // The column list keeps names the select list does not give.
            QStringList columns;
            // Columns are listed in field position order because the list is matched by position
            // with the select that follows.
            for (const QString& col : firstColumn(c,
                     QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                    "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                     { spelling }))
                columns << plat::quoteIdentifierIfNeeded(syntax, col);
            return QStringLiteral("CREATE OR ALTER VIEW ") + named
                + (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns.join(u',') + u')')
                + QStringLiteral(" AS ") + text.toString();
        }
        case DriverKind::PostgreSQL:
            // Kind v is an ordinary view. Materialized views have another kind and are not found
            // here, which fits the CREATE OR REPLACE VIEW put in front, a form they do not have.
            text = c.ExecSQLScalar(
                QStringLiteral("SELECT pg_get_viewdef(x.oid, true) FROM pg_class x "
                               "JOIN pg_namespace n ON n.oid = x.relnamespace "
                               "WHERE x.relkind = 'v' AND x.relname = ? "
                               "AND n.nspname = COALESCE(NULLIF(?, ''), current_schema())"),
                { spelling, v.schema });
            if (!text.isNull())
                return QStringLiteral("CREATE OR REPLACE VIEW ") + named + QStringLiteral(" AS\n")
                    + text.toString();
            break;
        case DriverKind::MySQL:
            text = c.ExecSQLScalar(
                QStringLiteral("SELECT VIEW_DEFINITION FROM information_schema.VIEWS "
                               "WHERE TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                               "AND TABLE_NAME = ?"),
                { v.schema, spelling });
            if (!text.isNull())
                return QStringLiteral("CREATE OR REPLACE VIEW ") + named + QStringLiteral(" AS ")
                    + text.toString();
            break;
        case DriverKind::SQLite:
            // sqlite_master holds the whole CREATE VIEW statement as it was entered, so nothing is
            // put in front of it.
            text = c.ExecSQLScalar(QStringLiteral("SELECT sql FROM sqlite_master "
                                                  "WHERE type = 'view' AND name = ?"),
                { spelling });
            if (!text.isNull())
                return text.toString();
            break;
        default:
            return {};
        }
    }
    return {};
}

// Finds the routines that bear a name, as the basis for routineSource and for statements that drop
// them. The result can have more than one entry: overloads in PostgreSQL, or a function and a
// procedure of the same name in MySQL. As elsewhere, the first spelling that finds something wins
// and the later one is not tried.
std::vector<Routine> routinesNamed(plat::Connection& c, const QString& name)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    const TableName r = tableName(syntax, name);
    for (const QString& spelling : r.spellings) {
        std::vector<Routine> out;
        switch (kind) {
        case DriverKind::PostgreSQL:
            // The kinds f and p are functions and procedures; aggregates and window functions are
            // left out. The identity arguments are the ones PostgreSQL needs to tell overloads
            // apart, and dropRoutineStatement puts them in its parentheses. The order by oid gives
            // overloads a fixed order.
            for (const QVariantList& row : c.queryRows(
                     QStringLiteral("SELECT n.nspname, p.proname, p.prokind::text, "
                                    "pg_get_function_identity_arguments(p.oid) FROM pg_proc p "
                                    "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                    "WHERE p.proname = ? AND n.nspname = COALESCE(NULLIF(?, ''), "
                                    "current_schema()) AND p.prokind IN ('f', 'p') ORDER BY p.oid"),
                     { spelling, r.schema }))
                out.push_back({ row.value(0).toString(), row.value(1).toString(),
                    row.value(2).toString() == QLatin1String("f"), false,
                    row.value(3).toString() });
            break;
        case DriverKind::MySQL:
            // The schema is filled in only if the caller named one, although the row always has
            // it. Statements built from the entry are then qualified just when the name was.
            for (const QVariantList& row : c.queryRows(
                     QStringLiteral("SELECT ROUTINE_SCHEMA, ROUTINE_NAME, ROUTINE_TYPE "
                                    "FROM information_schema.ROUTINES "
                                    "WHERE ROUTINE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                                    "AND ROUTINE_NAME = ?"),
                     { r.schema, spelling }))
                out.push_back({ r.schema.isEmpty() ? QString() : row.value(0).toString(),
                    row.value(1).toString(), row.value(2).toString() == QLatin1String("FUNCTION"),
                    false, {} });
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase:
            // Procedures are looked up first and functions only if none was found, the same order
            // firebirdRoutineSource uses, so both agree on which object a name means.
            for (const QString& p : firstColumn(c,
                     rdbQuery(c,
                         QStringLiteral(
                             "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                             "WHERE RDB$PROCEDURE_NAME = ? AND RDB$PACKAGE_NAME IS NULL")),
                     { spelling }))
                out.push_back({ {}, p, false, false, {} });
            // The legacy flag marks external functions. On InterBase rdbQuery replaces it with 1,
            // so its functions are all reported as external and dropped with the statement for
            // those.
            if (out.empty())
                for (const QVariantList& row : c.queryRows(
                         rdbQuery(c,
                             QStringLiteral(
                                 "SELECT TRIM(RDB$FUNCTION_NAME), "
                                 "COALESCE(RDB$LEGACY_FLAG, 0) FROM RDB$FUNCTIONS "
                                 "WHERE RDB$FUNCTION_NAME = ? AND RDB$PACKAGE_NAME IS NULL")),
                         { spelling }))
                    out.push_back(
                        { {}, row.value(0).toString(), true, row.value(1).toInt() != 0, {} });
            break;
        default:
            return {};
        }
        if (!out.empty())
            return out;
    }
    return {};
}

// Builds the statement and does not run it. The entry should come from routinesNamed, because the
// names are quoted as they are and so must have the exact case of the catalogue.
QString dropRoutineStatement(plat::Connection& c, const Routine& r)
{
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    QString name = plat::quoteIdentifier(syntax, r.name);
    if (!r.schema.isEmpty())
        name = plat::quoteIdentifier(syntax, r.schema) + u'.' + name;
    // PostgreSQL needs the argument types to choose among overloads; a routine without arguments
    // gets empty parentheses.
    if (kind == DriverKind::PostgreSQL)
        name += u'(' + r.arguments + u')';
    // Tested before the kind because external functions also have the function flag set, and would
    // otherwise get the plain DROP FUNCTION.
    if (r.external)
        return QStringLiteral("DROP EXTERNAL FUNCTION ") + name;
    return (r.function ? QStringLiteral("DROP FUNCTION ") : QStringLiteral("DROP PROCEDURE "))
        + name;
}

QString routineSource(plat::Connection& c, const QString& name)
{
    if (!c.Connected())
        c.Open();
    const DriverKind kind = c.driver().kind;
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(kind);
    // Looking the routine up first gives the catalogue's own spelling, schema and kind, so the
    // queries below no longer have to try spellings. With no match the function ends here.
    const std::vector<Routine> found = routinesNamed(c, name);
    if (found.empty())
        return {};
    switch (kind) {
    case DriverKind::Firebird:
    case DriverKind::InterBase:
        return firebirdRoutineSource(c, found.front().name);
    case DriverKind::PostgreSQL: {
        QStringList texts;
        // All overloads of the name are returned, not just the first. Each text is trimmed and
        // closed with a semicolon, and a blank line separates them, so the result can be run as
        // one script. The schema bound here came from the catalogue row and is never empty, so it
        // needs no fallback to the current one.
        for (const QVariantList& row :
            c.queryRows(QStringLiteral("SELECT pg_get_functiondef(p.oid) FROM pg_proc p "
                                       "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                       "WHERE p.proname = ? AND n.nspname = ? "
                                       "AND p.prokind IN ('f', 'p') ORDER BY p.oid"),
                { found.front().name, found.front().schema }))
            texts << row.value(0).toString().trimmed() + u';';
        return texts.join(QStringLiteral("\n\n"));
    }
    case DriverKind::MySQL: {
        // SHOW CREATE takes no bound name: the name the catalogue gave, quoted.
        const Routine& r = found.front();
        QString named = plat::quoteIdentifier(syntax, r.name);
        if (!r.schema.isEmpty())
            named = plat::quoteIdentifier(syntax, r.schema) + u'.' + named;
        const QList<QVariantList> rows
            = c.queryRows((r.function ? QStringLiteral("SHOW CREATE FUNCTION ")
                                      : QStringLiteral("SHOW CREATE PROCEDURE "))
                + named);
        // SHOW CREATE returns the name, the SQL mode and then the statement, so the text is the
        // third column. MySQL leaves it null when the user lacks the right to see the body, and
        // that gives an empty text.
        return rows.isEmpty() ? QString() : rows.front().value(2).toString();
    }
    default:
        return {};
    }
}

} // namespace catalogue
