// Catalog reads of Connection: table, field, key and sequence names, and column types mapped
// onto FieldType. Qt's own metadata (tables/record/primaryIndex) knows neither schemas nor
// the database's type names, so each server is asked through its catalog: information_schema
// for PostgreSQL and MariaDB, the RDB$ tables for Firebird and InterBase, sqlite_master and
// pragma_table_info for SQLite. Names are always bound values; only a SQLite catalog (an
// attached database) is an identifier, and it is quoted. Qt's metadata serves the ODBC kinds.

#include "Connection.h"

#include "platform/db/NativeText.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <algorithm>
#include <climits>

namespace plat {

namespace {

using enum FieldType;

// An exact numeric: the fixed-point type while its digits fit 18 and its decimals 4, the
// arbitrary-precision one beyond (or when the catalog gives no precision).
FieldType exactNumeric(int precision, int scale)
{
    // NUMERIC(18,4) still gives ftBCD, while (19,2) for its digits and (10,6) for its decimals
    // give ftFMTBcd. The callers pass precision 0 for a size the catalog left null, so an unsized
    // numeric takes the wide type too.
    return precision > 0 && precision <= 18 && scale <= 4 ? ftBCD : ftFMTBcd;
}

// Integer-typed columns filled by the database: the auto-increment type for 32-bit ones.
void markAutoIncrement(ColumnInfo& c)
{
    // Only ftInteger is replaced: a 64-bit or unsigned column filled by the database keeps its
    // type and is recognised by the autoIncrement flag alone. Both members must be set before this
    // call, so the column mappers make it at their end.
    if (c.autoIncrement && c.dataType == ftInteger)
        c.dataType = ftAutoInc;
}

// Reads a size or scale from the catalog: null and negative values become 0, and values beyond
// INT_MAX stop there. The value is read as 64 bits first, so 4294967295 is cut to 2147483647
// instead of wrapping.
int toInt(const QVariant& v)
{
    return v.isNull() ? 0 : int(qBound<qlonglong>(0, v.toLongLong(), qlonglong(INT_MAX)));
}

// An SQL LIKE pattern ("%" any run, "_" one character) matched case-insensitively.
bool matchesLike(const QString& text, const QString& pattern)
{
    // An empty pattern means no filter, so callers may pass on an omitted argument as it is.
    if (pattern.isEmpty() || pattern == QLatin1String("%"))
        return true;
    QString rx;
    // Translating character by character lets everything but the two wildcards be escaped, so a
    // dollar or a dot in a name matches itself: "RDB$_%" becomes "RDB\$..*". A backslash is no
    // escape character here; it too is matched literally.
    for (const QChar c : pattern) {
        if (c == u'%')
            rx += QStringLiteral(".*");
        else if (c == u'_')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // LIKE compares the whole name, hence the anchoring: without it the pattern "ID" would also
    // accept "WIDTH".
    const QRegularExpression re(
        QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// The spellings under which the catalog may hold a name given by the caller: a quoted name
// exactly; an unquoted one as written, then in the database's folding case.
QStringList spellings(const SqlSyntax& s, const QString& name)
{
    if (isQuotedIdentifier(s, name))
        return { unquoteIdentifier(s, name) };
    // The order matters, because columns() and keys() try the spellings in turn and stop at the
    // first that yields rows: a table stored as written wins over one stored folded. For Firebird,
    // conn_t gives conn_t and then CONN_T. A name already in the folding case gives one entry,
    // which spares a repeated query.
    QStringList out { name };
    const QString f = foldIdentifierCase(s, name);
    if (f != name)
        out << f;
    return out;
}

// A LIKE pattern bound as given and in the folding case (an unquoted "conn_%" finds the
// Firebird table CONN_T).
QString foldedPattern(const SqlSyntax& s, const QString& pattern)
{
    // An empty LIKE pattern would match only an empty name, so it is widened to "%".
    return pattern.isEmpty() ? QStringLiteral("%") : foldIdentifierCase(s, pattern);
}

// A table name resolved by Meta::table() into what the catalog queries bind. columns() and keys()
// use the catalog for SQLite and the schema for PostgreSQL and MariaDB; the other servers are
// asked by name alone.
struct TableRef {
    QString catalog;
    QString schema;
    // Tried from first to last, so the order is one of preference.
    QStringList names; // candidate spellings
    // PostgreSQL: the schema is the session's current one, which the catalog query reads
    // itself (schema is then empty).
    bool currentSchema = false;

    // The schema as the PostgreSQL queries bind it: null for the current one.
    QVariant pgSchema() const { return currentSchema ? QVariant() : QVariant(schema); }
};

// The catalog's columns of PostgreSQL 12 and later, read from pg_catalog with the filters and
// the values of information_schema.columns (whose view costs a session several times more),
// with each column's place in the primary key as key_column_usage gives it, or null. The
// schema is the one bound, or the current one when null.
const char* const kPgColumns
    = "SELECT a.attname, COALESCE(bt.typname, t.typname), "
      "information_schema._pg_char_max_length(information_schema._pg_truetypid(a.*, t.*), "
      "information_schema._pg_truetypmod(a.*, t.*)), "
      "information_schema._pg_numeric_precision(information_schema._pg_truetypid(a.*, t.*), "
      "information_schema._pg_truetypmod(a.*, t.*)), "
      "information_schema._pg_numeric_scale(information_schema._pg_truetypid(a.*, t.*), "
      "information_schema._pg_truetypmod(a.*, t.*)), "
      "CASE WHEN a.attnotnull OR (t.typtype = 'd' AND t.typnotnull) THEN 'NO' ELSE 'YES' END, "
      "CASE WHEN a.attgenerated = '' THEN pg_get_expr(ad.adbin, ad.adrelid) END, "
      "CASE WHEN a.attidentity IN ('a', 'd') THEN 'YES' ELSE 'NO' END, a.attnum, "
      "CASE WHEN c.relkind IN ('r', 'p') AND (pg_has_role(c.relowner, 'USAGE') "
      "OR has_table_privilege(c.oid, 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') "
      "OR has_any_column_privilege(c.oid, 'INSERT, UPDATE, REFERENCES')) THEN "
      "(SELECT k.n FROM pg_constraint con CROSS JOIN LATERAL unnest(con.conkey) "
      "WITH ORDINALITY AS k(attnum, n) WHERE con.conrelid = c.oid AND con.contype = 'p' "
      "AND k.attnum = a.attnum) END "
      "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "JOIN pg_namespace nc ON nc.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid "
      "LEFT JOIN pg_type bt ON t.typtype = 'd' AND bt.oid = t.typbasetype "
      "LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum "
      "WHERE nc.nspname = COALESCE(?, current_schema()) AND c.relname = ? "
      "AND NOT pg_is_other_temp_schema(nc.oid) AND a.attnum > 0 AND NOT a.attisdropped "
      "AND c.relkind IN ('r', 'v', 'f', 'p') AND (pg_has_role(c.relowner, 'USAGE') "
      "OR has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
      "ORDER BY a.attnum";

} // namespace

namespace {

// What one catalog read needs: the connection, its driver and the identifier syntax that follows
// from the driver kind. It resolves the caller's names into a TableRef and picks the query for the
// server. The Connection methods below build one on the stack per call; it holds references, so it
// must not outlive the connection.
struct Meta {
    Connection& c;
    const DriverInfo& d;
    SqlSyntax syn;

    explicit Meta(Connection& conn)
        : c(conn)
        , d(conn.driver())
        , syn(sqlSyntaxOf(conn.driver().kind))
    {
        // Lets the catalog methods be called on a closed connection. It has to happen before
        // anything else here, since pgCatalog() reads the native handle and the other methods run
        // queries.
        if (!c.Connected())
            c.Open();
    }

    bool isPg() const { return d.kind == DriverKind::PostgreSQL; }
    bool isMy() const { return d.kind == DriverKind::MySQL; }
    bool isFb() const { return d.kind == DriverKind::Firebird || d.kind == DriverKind::InterBase; }
    bool isLite() const { return d.kind == DriverKind::SQLite; }
    // PostgreSQL 12 or later (generated columns, identities): its columns and keys are read
    // from pg_catalog in one query.
    bool pgCatalog() const
    {
        if (!isPg())
            return false;
        // The handle is looked up by the name of its pointer type, which may be spelled after the
        // struct or after its typedef, so both are tried.
        const PGconn* pg = native::handleOf<PGconn>(c, "pg_conn*");
        if (!pg)
            pg = native::handleOf<PGconn>(c, "PGconn*");
        // libpq gives the version as one number, 120000 for 12.0, and 0 for a bad connection.
        // Without a handle or a version the answer is false, and the information_schema queries
        // are used, which older servers understand as well.
        return pg && PQserverVersion(pg) >= 120000;
    }

    // The schema the names default to: PostgreSQL's current schema, MariaDB's current
    // database (which the catalog calls schema), none elsewhere.
    QString defaultSchema()
    {
        // A configured default comes before the server's own answer and saves a query. MariaDB
        // looks under MetaDefCatalog first and then MetaDefSchema, because its databases can be
        // named as either.
        QString set = c.paramValue(
            isMy() ? QStringLiteral("MetaDefCatalog") : QStringLiteral("MetaDefSchema"));
        if (!set.isEmpty())
            return set;
        if (isMy()) {
            QString s = c.paramValue(QStringLiteral("MetaDefSchema"));
            if (!s.isEmpty())
                return s;
        }
        // Costs a round trip on each call, as nothing is cached. The server answers null when no
        // schema is current, which becomes an empty string.
        if (isPg())
            return c.ExecSQLScalar(QStringLiteral("SELECT current_schema()")).toString();
        if (isMy())
            return c.ExecSQLScalar(QStringLiteral("SELECT DATABASE()")).toString();
        return {};
    }

    QString sqliteCatalog(const QString& catalog)
    {
        // The caller's catalog wins, then the configured one, then "main", SQLite's name for the
        // database the connection was opened on. The result is unquoted, so it can be bound as a
        // value or quoted again by sqliteMaster().
        const QString cat
            = !catalog.isEmpty() ? catalog : c.paramValue(QStringLiteral("MetaDefCatalog"));
        return cat.isEmpty() ? QStringLiteral("main") : unquoteIdentifier(syn, cat);
    }

    // For MariaDB the database may come as the catalog or as the schema.
    QString schemaOf(const QString& catalog, const QString& schema)
    {
        // The schema wins when both are given. For the other servers the catalog is ignored.
        QString s = isMy() && schema.isEmpty() ? catalog : schema;
        return s.isEmpty() ? defaultSchema() : unquoteIdentifier(syn, s);
    }

    // Resolves a possibly qualified and quoted table name. A qualifier inside the name overrides
    // the separate catalog and schema arguments, so "audit.log" with schema "public" is looked up
    // in audit.
    TableRef table(const QString& catalog, const QString& schema, const QString& table)
    {
        TableRef ref;
        // Parts are taken from the right, so "a.b.c" gives table c, schema b and catalog a, and a
        // plain name leaves both arguments as they came.
        QStringList parts = splitQualifiedName(syn, table.trimmed());
        const QString name = parts.takeLast();
        QString sch = schema;
        QString cat = catalog;
        if (!parts.isEmpty())
            sch = parts.takeLast();
        if (!parts.isEmpty())
            cat = parts.takeLast();
        // When a catalog was given as well, nothing is swapped and the catalog decides.
        if (isLite() && !sch.isEmpty() && cat.isEmpty()) // SQLite's "db.table" is a catalog
            std::swap(cat, sch);
        ref.catalog = isLite() ? sqliteCatalog(cat) : cat;
        // Leaving the schema empty saves the separate query that defaultSchema() would run:
        // pgSchema() then binds null, and COALESCE in the query falls back to current_schema().
        if (isPg()) {
            // The current schema is left to the catalog query, which reads it itself.
            ref.schema = !sch.isEmpty() ? unquoteIdentifier(syn, sch)
                                        : c.paramValue(QStringLiteral("MetaDefSchema"));
            ref.currentSchema = ref.schema.isEmpty();
        } else if (isMy()) {
            // MariaDB's queries compare with the bound schema directly, without such a fallback,
            // so the name has to be settled here, if need be by asking the server.
            ref.schema = schemaOf(cat, sch);
        }
        ref.names = spellings(syn, name);
        return ref;
    }

    // The table name is put into the SQL text, where a value cannot be bound, hence the quoting.
    // SQLite keeps the objects of its temp database in a catalog table with a name of its own.
    QString sqliteMaster(const QString& catalog) const
    {
        return catalog.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("sqlite_temp_master")
            : quoteIdentifier(syn, catalog) + QStringLiteral(".sqlite_master");
    }

    // keys is filled only when pgCatalog() holds; otherwise it is left untouched and the caller
    // has to use keys() itself. It must be empty on entry, because names are appended and its
    // emptiness is tested afterwards.
    std::vector<ColumnInfo> columns(const TableRef& ref, QStringList* keys = nullptr);
    QStringList keys(const TableRef& ref);
};

ColumnInfo sqliteColumn(const QVariantList& row)
{
    // cid, name, type, notnull, dflt_value, pk
    ColumnInfo col;
    // cid counts from 0, positions in ColumnInfo from 1.
    col.position = row.at(0).toInt() + 1;
    col.name = row.at(1).toString();
    col.typeName = row.at(2).toString().trimmed();
    col.nullable = row.at(3).toInt() == 0;
    const QString t = col.typeName.toUpper();
    // Splits an upper-cased declaration into name, size and optional scale: "DECIMAL(10, 2)" gives
    // DECIMAL, 10 and 2, and "VARCHAR(20)" gives VARCHAR and 20. Static, so the expression is
    // built once and not for every column.
    static const QRegularExpression sized(
        QStringLiteral("^([A-Z ]+?)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = sized.match(t);
    // A declaration that doesn't fit the form is compared whole, with size and scale 0.
    const QString base = m.hasMatch() ? m.captured(1).trimmed() : t;
    const int n1 = m.hasMatch() ? m.captured(2).toInt() : 0;
    const bool hasScale = m.hasMatch() && !m.captured(3).isEmpty();
    const int n2 = hasScale ? m.captured(3).toInt() : 0;
    const auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == QLatin1String(n))
                return true;
        return false;
    };
    // The exact names must come before the contains() tests at the end of the chain: SMALLINT also
    // contains INT and would otherwise become ftLargeint. Text and binary types without a size
    // become memo or blob types, as there is no length to give them.
    if (is({ "INTEGER", "INT", "MEDIUMINT" }))
        col.dataType = ftInteger;
    else if (is({ "BIGINT", "INT8", "INT64", "UNSIGNED BIG INT", "LARGEINT" }))
        col.dataType = ftLargeint;
    else if (is({ "SMALLINT", "INT2" }))
        col.dataType = ftSmallint;
    else if (is({ "TINYINT" }))
        col.dataType = ftShortint;
    else if (is({ "CHAR", "NCHAR", "CHARACTER", "NATIVE CHARACTER" }))
        col.dataType = n1 > 0 ? ftFixedWideChar : ftWideMemo;
    else if (is({ "VARCHAR", "NVARCHAR", "VARYING CHARACTER", "NATIONAL VARYING CHARACTER",
                 "VARCHAR2", "NVARCHAR2", "STRING" }))
        col.dataType = n1 > 0 ? ftWideString : ftWideMemo;
    else if (is({ "TEXT", "CLOB", "NTEXT", "MEMO", "LONGTEXT", "MEDIUMTEXT", "JSON", "XML" }))
        col.dataType = ftWideMemo;
    else if (is({ "BLOB", "IMAGE", "LONGBLOB", "MEDIUMBLOB", "GRAPHIC" }))
        col.dataType = ftBlob;
    else if (is({ "BINARY" }))
        col.dataType = n1 > 0 ? ftBytes : ftBlob;
    else if (is({ "VARBINARY" }))
        col.dataType = n1 > 0 ? ftVarBytes : ftBlob;
    else if (is({ "REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT" }))
        col.dataType = ftFloat;
    else if (is({ "SINGLE" }))
        col.dataType = ftSingle;
    else if (is({ "NUMERIC", "DECIMAL", "NUMBER" })) {
        // A plain DECIMAL arrives here with 0 and 0, which exactNumeric() turns into ftFMTBcd.
        col.precision = n1;
        col.scale = n2;
        col.dataType = exactNumeric(n1, n2);
    } else if (is({ "MONEY", "CURRENCY", "SMALLMONEY" }))
        col.dataType = ftCurrency;
    else if (is({ "BOOLEAN", "BOOL", "BIT", "LOGICAL", "YESNO" }))
        col.dataType = ftBoolean;
    else if (is({ "DATE" }))
        col.dataType = ftDate;
    else if (is({ "TIME" }))
        col.dataType = ftTime;
    else if (is({ "DATETIME", "SMALLDATETIME" }))
        col.dataType = ftDateTime;
    else if (is({ "TIMESTAMP" }))
        col.dataType = ftTimeStamp;
    else if (is({ "GUID", "UUID", "UNIQUEIDENTIFIER" }))
        col.dataType = ftGuid;
    else if (base.contains(QLatin1String("INT")))
        col.dataType = ftLargeint;
    else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("CLOB"))
        || base.contains(QLatin1String("TEXT")) || base.isEmpty())
        col.dataType = ftWideMemo;
    else if (base.contains(QLatin1String("BLOB")))
        col.dataType = ftBlob;
    else
        col.dataType = ftFloat; // SQLite's numeric affinity
    // The length is set after the type is known because it belongs only to sized types: the 11 of
    // "INT(11)" is a display width and is dropped.
    if (isSizedTextType(col.dataType) || col.dataType == ftBytes || col.dataType == ftVarBytes)
        col.length = n1;
    if (col.dataType == ftGuid)
        col.length = 38;
    return col;
}

// Maps one row of either PostgreSQL query. Both deliver the first nine values in the same order,
// and this order must stay the same in both; the tenth of kPgColumns, the place in the key, is
// read by columns(). For a domain the type name is that of its base type.
ColumnInfo pgColumn(const QVariantList& row)
{
    // column_name, udt_name, character_maximum_length, numeric_precision, numeric_scale,
    // is_nullable, column_default, is_identity, ordinal_position
    ColumnInfo col;
    col.name = row.at(0).toString();
    col.typeName = row.at(1).toString();
    const int maxLength = toInt(row.at(2));
    col.nullable = row.at(5).toString() == QLatin1String("YES");
    // Two ways to a generated number: a serial column has a default such as
    // nextval('t_id_seq'::regclass), an identity column has no default and is marked by
    // is_identity.
    col.autoIncrement = row.at(6).toString().startsWith(QLatin1String("nextval("))
        || row.at(7).toString() == QLatin1String("YES");
    col.position = row.at(8).toInt();
    const QString& t = col.typeName;
    if (t == QLatin1String("int2"))
        col.dataType = ftSmallint;
    else if (t == QLatin1String("int4"))
        col.dataType = ftInteger;
    else if (t == QLatin1String("int8"))
        col.dataType = ftLargeint;
    else if (t == QLatin1String("oid") || t == QLatin1String("xid") || t == QLatin1String("cid"))
        col.dataType = ftLongWord;
    else if (t == QLatin1String("float4"))
        col.dataType = ftSingle;
    else if (t == QLatin1String("float8"))
        col.dataType = ftFloat;
    else if (t == QLatin1String("numeric")) {
        // An unconstrained numeric has null for both values: precision becomes 0 and scale stays
        // unset, which tells it from a declared scale of 0. For the choice of type the unset scale
        // counts as 0, but precision 0 already leads to ftFMTBcd.
        col.precision = toInt(row.at(3));
        if (!row.at(4).isNull())
            col.scale = toInt(row.at(4));
        col.dataType = exactNumeric(col.precision, col.scale.value_or(0));
    } else if (t == QLatin1String("money"))
        col.dataType = ftCurrency;
    else if (t == QLatin1String("bool"))
        col.dataType = ftBoolean;
    else if (t == QLatin1String("varchar"))
        col.dataType = maxLength > 0 ? ftWideString : ftWideMemo;
    else if (t == QLatin1String("bpchar") || t == QLatin1String("char"))
        col.dataType = ftFixedWideChar;
    else if (t == QLatin1String("name"))
        col.dataType = ftWideString;
    else if (t == QLatin1String("bytea"))
        col.dataType = ftBlob;
    else if (t == QLatin1String("date"))
        col.dataType = ftDate;
    else if (t == QLatin1String("time") || t == QLatin1String("timetz"))
        col.dataType = ftTime;
    else if (t == QLatin1String("timestamp") || t == QLatin1String("timestamptz"))
        col.dataType = ftTimeStamp;
    else if (t == QLatin1String("interval"))
        col.dataType = ftOraInterval;
    else if (t == QLatin1String("uuid"))
        col.dataType = ftGuid;
    else if (t == QLatin1String("inet") || t == QLatin1String("cidr")
        || t == QLatin1String("macaddr") || t == QLatin1String("macaddr8"))
        col.dataType = ftWideString;
    else // text, json, jsonb, xml, arrays, enums and other types read as their text form
        col.dataType = ftWideMemo;
    // Sized types need a length even where the catalog has none. A name holds up to 63 bytes and
    // "char" a single one; 50 is left for bpchar without a length and for the network address
    // types. A varchar without a length never gets here, as it became a memo above.
    if (col.dataType == ftWideString || col.dataType == ftFixedWideChar)
        col.length = t == QLatin1String("name") ? 63
            : t == QLatin1String("char")        ? 1
            : maxLength > 0                     ? maxLength
                                                : 50;
    if (col.dataType == ftGuid)
        col.length = 38;
    // A serial int4 becomes ftAutoInc here; an int8 identity stays ftLargeint with its flag set.
    markAutoIncrement(col);
    return col;
}

// Maps one row of MariaDB's information_schema.COLUMNS. DATA_TYPE is the bare name that selects
// the branch; COLUMN_TYPE is the full declaration, such as "int(10) unsigned", and supplies what
// the bare name leaves out.
ColumnInfo mysqlColumn(const QVariantList& row)
{
    // COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION,
    // NUMERIC_SCALE, IS_NULLABLE, EXTRA, ORDINAL_POSITION
    ColumnInfo col;
    col.name = row.at(0).toString();
    const QString t = row.at(1).toString().toLower();
    const QString full = row.at(2).toString().toLower();
    col.typeName = t;
    const qlonglong maxLength = row.at(3).isNull() ? 0 : row.at(3).toLongLong();
    col.nullable = row.at(6).toString() == QLatin1String("YES");
    col.autoIncrement
        = row.at(7).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
    col.position = row.at(8).toInt();
    // Searched in the whole declaration, so an enum value could contain the word too; that does no
    // harm, since only the tinyint, smallint and int branches look at the flag.
    const bool isUnsigned = full.contains(QLatin1String("unsigned"));
    // Lengths can exceed an int, 4294967295 for a longtext for example, so they are read as 64
    // bits and cut to INT_MAX.
    const int length = int(qMin<qlonglong>(maxLength, INT_MAX));
    // tinyint(1) is what BOOL is stored as, so it is tested first and wins even when unsigned. Any
    // other tinyint is a number: ftByte when unsigned, ftShortint when signed.
    if (t == QLatin1String("tinyint"))
        col.dataType = full.startsWith(QLatin1String("tinyint(1)")) ? ftBoolean
            : isUnsigned                                            ? ftByte
                                                                    : ftShortint;
    else if (t == QLatin1String("smallint"))
        col.dataType = isUnsigned ? ftWord : ftSmallint;
    else if (t == QLatin1String("mediumint"))
        col.dataType = ftInteger;
    else if (t == QLatin1String("int") || t == QLatin1String("integer"))
        col.dataType = isUnsigned ? ftLongWord : ftInteger;
    else if (t == QLatin1String("bigint"))
        col.dataType = ftLargeint;
    else if (t == QLatin1String("float"))
        col.dataType = ftSingle;
    else if (t == QLatin1String("double") || t == QLatin1String("real"))
        col.dataType = ftFloat;
    else if (t == QLatin1String("decimal") || t == QLatin1String("numeric")) {
        // Both values are set for a decimal: decimal(10,2) gives 10 and 2 and so ftBCD,
        // decimal(30,10) gives ftFMTBcd.
        col.precision = toInt(row.at(4));
        col.scale = toInt(row.at(5));
        col.dataType = exactNumeric(col.precision, *col.scale);
    } else if (t == QLatin1String("bit"))
        col.dataType = full == QLatin1String("bit(1)") ? ftBoolean : ftLargeint;
    else if (t == QLatin1String("char"))
        col.dataType = ftFixedWideChar;
    else if (t == QLatin1String("varchar") || t == QLatin1String("enum")
        || t == QLatin1String("set"))
        col.dataType = ftWideString;
    else if (t == QLatin1String("binary"))
        col.dataType = ftBytes;
    else if (t == QLatin1String("varbinary"))
        col.dataType = ftVarBytes;
    else if (t.endsWith(QLatin1String("text")) || t == QLatin1String("json"))
        col.dataType = ftWideMemo;
    else if (t.endsWith(QLatin1String("blob")))
        col.dataType = ftBlob;
    else if (t == QLatin1String("date"))
        col.dataType = ftDate;
    else if (t == QLatin1String("time"))
        col.dataType = ftTime;
    else if (t == QLatin1String("datetime"))
        col.dataType = ftDateTime;
    else if (t == QLatin1String("timestamp"))
        col.dataType = ftTimeStamp;
    else if (t == QLatin1String("year"))
        col.dataType = ftSmallint;
    else // spatial types and anything newer arrive as bytes
        col.dataType = ftBlob;
    if (isSizedTextType(col.dataType) || col.dataType == ftBytes || col.dataType == ftVarBytes)
        col.length = length;
    // Applies to a signed int or a mediumint. An unsigned auto_increment int is ftLongWord by now
    // and keeps that type.
    markAutoIncrement(col);
    return col;
}

// Maps one row of the RDB$FIELDS join. Null numbers read as 0 through toInt(), and the branches
// rely on that: a null sub type is no sub type, a null character set is not the binary one.
ColumnInfo firebirdColumn(const QVariantList& row)
{
    // name, field type, sub type, byte length, char length, precision, scale, not null,
    // char set id, position, identity type
    ColumnInfo col;
    // System names are stored as blank-padded CHAR, so the padding has to go before names are
    // compared or shown.
    col.name = row.at(0).toString().trimmed();
    const int type = row.at(1).toInt();
    const int subType = row.at(2).toInt();
    const int byteLength = row.at(3).toInt();
    // For multi-byte character sets the two lengths differ: a VARCHAR(10) in UTF8 takes 40 bytes
    // but holds 10 characters. The byte length serves only where the catalog gives no character
    // length.
    const int charLength = row.at(4).isNull() ? byteLength : row.at(4).toInt();
    const int precision = row.at(5).toInt();
    // The catalog stores the scale as a negative power of ten, so -2 becomes two decimals.
    const int scale = -row.at(6).toInt();
    col.nullable = row.at(7).toInt() == 0;
    // Character set 1 is OCTETS, which marks a CHAR or VARCHAR as raw bytes; those become byte
    // types measured in bytes.
    const bool octets = row.at(8).toInt() == 1;
    col.position = row.at(9).toInt() + 1;
    col.autoIncrement = !row.at(10).isNull();
    // Firebird keeps exact numerics in integer fields and tells them apart by sub type or scale.
    // NUMERIC(9,2) is field type 8 with sub type 1 and scale -2, so this test must come before the
    // switch, which would report it as a plain INTEGER.
    const bool exact = (type == 7 || type == 8 || type == 16 || type == 26)
        && (subType == 1 || subType == 2 || scale > 0);
    if (exact) {
        col.typeName = subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
        // Without a stored precision, the number of digits the underlying integer is good for is
        // used: 4, 9, 18 or 38.
        col.precision = precision > 0 ? precision
            : type == 7               ? 4
            : type == 8               ? 9
            : type == 16              ? 18
                                      : 38;
        col.scale = scale;
        col.dataType = exactNumeric(col.precision, scale);
        // Returning without markAutoIncrement() changes nothing, as the type here is ftBCD or
        // ftFMTBcd; the autoIncrement flag is already set.
        return col;
    }
    switch (type) {
    case 7:
        col.typeName = QStringLiteral("SMALLINT");
        col.dataType = ftSmallint;
        break;
    case 8:
        col.typeName = QStringLiteral("INTEGER");
        col.dataType = ftInteger;
        break;
    case 16:
        col.typeName = QStringLiteral("BIGINT");
        col.dataType = ftLargeint;
        break;
    case 26:
        col.typeName = QStringLiteral("INT128");
        col.dataType = ftFMTBcd;
        col.precision = 38;
        col.scale = 0;
        break;
    case 10:
        col.typeName = QStringLiteral("FLOAT");
        col.dataType = ftSingle;
        break;
    case 27:
        col.typeName = QStringLiteral("DOUBLE PRECISION");
        col.dataType = ftFloat;
        break;
    case 24:
    case 25:
        col.typeName = QStringLiteral("DECFLOAT");
        col.dataType = ftFMTBcd;
        // Only the precision is set: a decimal floating-point number has no fixed scale, so that
        // member stays unset.
        col.precision = type == 24 ? 16 : 34;
        break;
    case 12:
        col.typeName = QStringLiteral("DATE");
        col.dataType = ftDate;
        break;
    case 13:
    case 28:
        col.typeName = QStringLiteral("TIME");
        col.dataType = ftTime;
        break;
    case 35:
    case 29:
        col.typeName = QStringLiteral("TIMESTAMP");
        col.dataType = ftTimeStamp;
        break;
    case 23:
        col.typeName = QStringLiteral("BOOLEAN");
        col.dataType = ftBoolean;
        break;
    case 14:
        col.typeName = QStringLiteral("CHAR");
        col.dataType = octets ? ftBytes : ftFixedWideChar;
        // The length counts bytes for OCTETS and characters for text, in line with the type chosen
        // above.
        col.length = octets ? byteLength : charLength;
        break;
    case 37:
    case 40:
        col.typeName = QStringLiteral("VARCHAR");
        col.dataType = octets ? ftVarBytes : ftWideString;
        col.length = octets ? byteLength : charLength;
        break;
    case 261:
        col.typeName = QStringLiteral("BLOB");
        // Sub type 1 is text; any other sub type is treated as binary.
        col.dataType = subType == 1 ? ftWideMemo : ftBlob;
        break;
    default:
        col.typeName = QStringLiteral("QUAD");
        col.dataType = ftLargeint;
        break;
    }
    markAutoIncrement(col);
    return col;
}

// ODBC SQL type codes (the driver manager's, which Qt reports as the field's type id).
ColumnInfo odbcColumn(const QSqlField& f, int position)
{
    // Maps a field as Qt's record describes it. The driver's type code decides first and Qt's
    // value type only when the code is unknown; sizes are applied at the end, since they depend on
    // the type chosen.
    ColumnInfo col;
    col.name = f.name();
    col.position = position;
    // An unknown status counts as nullable, so only a column reported as required is treated as
    // NOT NULL.
    col.nullable = f.requiredStatus() != QSqlField::Required;
    col.autoIncrement = f.isAutoValue();
    // Qt gives -1 for an unknown length or precision; 0 stands for that from here on.
    const int len = qMax(0, f.length());
    const int prec = qMax(0, f.precision());
    struct Map {
        int code;
        const char* name;
        FieldType type;
    };
    // Dates and times appear twice because ODBC 2 numbers them 9, 10 and 11 and ODBC 3 numbers
    // them 91, 92 and 93. NUMERIC and DECIMAL carry ftFMTBcd only provisionally; the size decides
    // further down.
    static const Map maps[] = { { 1, "CHAR", ftFixedWideChar }, { -8, "WCHAR", ftFixedWideChar },
        { 12, "VARCHAR", ftWideString }, { -9, "WVARCHAR", ftWideString },
        { -1, "LONGVARCHAR", ftWideMemo }, { -10, "WLONGVARCHAR", ftWideMemo },
        { 2, "NUMERIC", ftFMTBcd }, { 3, "DECIMAL", ftFMTBcd }, { 4, "INTEGER", ftInteger },
        { 5, "SMALLINT", ftSmallint }, { -6, "TINYINT", ftShortint }, { -5, "BIGINT", ftLargeint },
        { 6, "FLOAT", ftFloat }, { 7, "REAL", ftSingle }, { 8, "DOUBLE", ftFloat },
        { -7, "BIT", ftBoolean }, { 16, "BOOLEAN", ftBoolean }, { 9, "DATE", ftDate },
        { 91, "DATE", ftDate }, { 10, "TIME", ftTime }, { 92, "TIME", ftTime },
        { 11, "TIMESTAMP", ftTimeStamp }, { 93, "TIMESTAMP", ftTimeStamp },
        { -2, "BINARY", ftBytes }, { -3, "VARBINARY", ftVarBytes }, { -4, "LONGVARBINARY", ftBlob },
        { -11, "GUID", ftGuid } };
    for (const Map& m : maps) {
        if (m.code == f.typeID()) {
            col.typeName = QString::fromLatin1(m.name);
            col.dataType = m.type;
            break;
        }
    }
    // An empty name means that no code matched, so a table entry must always have one.
    if (col.typeName.isEmpty()) {
        switch (f.metaType().id()) {
        case QMetaType::Int:
            col.dataType = ftInteger;
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            col.dataType = ftLargeint;
            break;
        case QMetaType::Double:
            col.dataType = ftFloat;
            break;
        case QMetaType::Bool:
            col.dataType = ftBoolean;
            break;
        case QMetaType::QDate:
            col.dataType = ftDate;
            break;
        case QMetaType::QTime:
            col.dataType = ftTime;
            break;
        case QMetaType::QDateTime:
            col.dataType = ftDateTime;
            break;
        case QMetaType::QByteArray:
            col.dataType = ftBlob;
            break;
        default:
            // A length of 7999 still gives ftWideString; 0 (unknown) or 8000 and more gives a
            // memo.
            col.dataType = len > 0 && len < 8000 ? ftWideString : ftWideMemo;
            break;
        }
        col.typeName = QString::fromLatin1(f.metaType().name());
    }
    // For numerics Qt's length is the total number of digits and its precision the decimals, so
    // (10, 2) becomes precision 10, scale 2 and type ftBCD.
    if (col.dataType == ftFMTBcd) {
        col.precision = len;
        col.scale = prec;
        col.dataType = exactNumeric(len, prec);
    } else if (isSizedTextType(col.dataType) || col.dataType == ftBytes
        || col.dataType == ftVarBytes) {
        col.length = len;
        // A VARCHAR without a usable length, or with one so large that it means unlimited, is
        // better read as a memo. Fixed-width text is not changed this way.
        if (col.dataType == ftWideString && (len <= 0 || len >= 1000000))
            col.dataType = ftWideMemo;
    }
    markAutoIncrement(col);
    return col;
}

// Reads the columns of the first spelling that has any, in table order. An unknown table gives an
// empty result and no error of its own.
std::vector<ColumnInfo> Meta::columns(const TableRef& ref, QStringList* keys)
{
    std::vector<ColumnInfo> out;
    if (pgCatalog()) {
        // Stops at the first spelling with columns. Key names are collected only in that round, as
        // a spelling without rows has no key either.
        for (qsizetype i = 0; i < ref.names.size() && out.empty(); ++i) {
            std::vector<std::pair<qint64, QString>> keyed;
            for (const QVariantList& row :
                c.queryRows(QString::fromLatin1(kPgColumns), { ref.pgSchema(), ref.names[i] })) {
                out.push_back(pgColumn(row));
                if (!row.at(9).isNull())
                    keyed.emplace_back(row.at(9).toLongLong(), row.at(0).toString().trimmed());
            }
            // Without a key list to fill, the places collected above are simply dropped.
            if (!keys)
                continue;
            // Rows come in column order, but the key has its own. For columns a, b and PRIMARY KEY
            // (b, a) the pairs are (2, a) and (1, b), and sorting yields b, a.
            std::sort(keyed.begin(), keyed.end());
            for (const auto& k : keyed)
                *keys << k.second;
            // With no key here, a later spelling's table may have one, as keys() finds it.
            if (!out.empty() && keys->isEmpty() && i + 1 < ref.names.size())
                *keys = this->keys(ref);
        }
        return out;
    }
    for (const QString& name : ref.names) {
        if (isLite()) {
            const QList<QVariantList> rows
                = c.queryRows(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                             "FROM pragma_table_info(?, ?) ORDER BY cid"),
                    { name, ref.catalog });
            // pk is the 1-based place in the key, or 0 outside it, so this counts the key's
            // columns. In a composite key no column stands for the row id, which is why the number
            // must be known before the rows are mapped.
            const auto keyColumns = std::count_if(
                rows.begin(), rows.end(), [](const auto& r) { return r.at(5).toInt() > 0; });
            for (const QVariantList& row : rows) {
                ColumnInfo col = sqliteColumn(row);
                // A lone INTEGER key is the row id: the database fills it.
                if (keyColumns == 1 && row.at(5).toInt() > 0
                    && col.typeName.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
                    // sqliteColumn() has already mapped INTEGER to ftInteger, so the call below
                    // turns it into ftAutoInc. A key declared INT is no row id in SQLite and stays
                    // as it is.
                    col.autoIncrement = true;
                    markAutoIncrement(col);
                }
                out.push_back(col);
            }
        } else if (isPg()) {
            // For servers before version 12 and for connections without a native handle. The
            // select list must match the order pgColumn() reads.
            for (const QVariantList& row : c.queryRows(
                     QStringLiteral(
                         "SELECT column_name, udt_name, character_maximum_length, "
                         "numeric_precision, numeric_scale, is_nullable, column_default, "
                         "is_identity, ordinal_position FROM information_schema.columns "
                         "WHERE table_schema = COALESCE(?, current_schema()) AND table_name = ? "
                         "ORDER BY ordinal_position"),
                     { ref.pgSchema(), name }))
                out.push_back(pgColumn(row));
        } else if (isMy()) {
            for (const QVariantList& row : c.queryRows(
                     QStringLiteral(
                         "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, "
                         "NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, EXTRA, "
                         "ORDINAL_POSITION FROM information_schema.COLUMNS "
                         "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
                     { ref.schema, name }))
                out.push_back(mysqlColumn(row));
        } else if (isFb()) {
            // For InterBase a typed null takes the place of the identity column, so the row keeps
            // its eleven values and firebirdColumn() sees a column without identity. Only these
            // two fixed texts go into the SQL.
            const QString identity = d.kind == DriverKind::Firebird
                ? QStringLiteral("RF.RDB$IDENTITY_TYPE")
                : QStringLiteral("CAST(NULL AS INTEGER)");
            // A NOT NULL can be set on the column or on its domain, hence the COALESCE over both
            // flags.
            for (const QVariantList& row : c.queryRows(
                     QStringLiteral(
                         "SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                         "F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, "
                         "F.RDB$FIELD_SCALE, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                         "F.RDB$CHARACTER_SET_ID, RF.RDB$FIELD_POSITION, %1 "
                         "FROM RDB$RELATION_FIELDS RF "
                         "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                         "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION")
                         .arg(identity),
                     { name }))
                out.push_back(firebirdColumn(row));
        } else {
            // Qt's record has no positions, so they are numbered from 1 in the order of its
            // fields.
            const QSqlRecord rec = c.database().record(name);
            for (int i = 0; i < rec.count(); ++i)
                out.push_back(odbcColumn(rec.field(i), i + 1));
        }
        // Later spellings are only a fallback; going on would mix the columns of two tables that
        // differ in case.
        if (!out.empty())
            break;
    }
    return out;
}

// Returns the primary key's columns in key order, from the first spelling that has a key; a table
// without one gives an empty list.
QStringList Meta::keys(const TableRef& ref)
{
    QStringList out;
    // The name must be the first value of each row. Trimming is needed for Firebird's padded
    // names.
    const auto collect = [&](const QString& sql, const QVariantList& params) {
        for (const QVariantList& row : c.queryRows(sql, params))
            out << row.at(0).toString().trimmed();
    };
    // In PostgreSQL a constraint name is unique only within its table, so that query joins on the
    // table name as well. MariaDB names every primary key PRIMARY, which makes the name a
    // sufficient filter there.
    for (const QString& name : ref.names) {
        if (isLite())
            collect(QStringLiteral("SELECT name FROM pragma_table_info(?, ?) WHERE pk > 0 "
                                   "ORDER BY pk"),
                { name, ref.catalog });
        else if (isPg())
            collect(QStringLiteral(
                        "SELECT kcu.column_name FROM information_schema.table_constraints tc "
                        "JOIN information_schema.key_column_usage kcu "
                        "ON kcu.constraint_schema = tc.constraint_schema "
                        "AND kcu.constraint_name = tc.constraint_name "
                        "AND kcu.table_name = tc.table_name "
                        "WHERE tc.constraint_type = 'PRIMARY KEY' "
                        "AND tc.table_schema = COALESCE(?, current_schema()) "
                        "AND tc.table_name = ? ORDER BY kcu.ordinal_position"),
                { ref.pgSchema(), name });
        else if (isMy())
            collect(QStringLiteral(
                        "SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                        "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' "
                        "ORDER BY ORDINAL_POSITION"),
                { ref.schema, name });
        else if (isFb())
            collect(
                QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS RC "
                               "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                               "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                               "AND RC.RDB$RELATION_NAME = ? ORDER BY S.RDB$FIELD_POSITION"),
                { name });
        else {
            const QSqlIndex index = c.database().primaryIndex(name);
            for (int i = 0; i < index.count(); ++i)
                out << index.fieldName(i);
        }
        // A spelling without a key does not end the search. columns() follows the same rule when
        // it fills the keys itself, so both ways give the same answer.
        if (!out.isEmpty())
            break;
    }
    return out;
}

// Brings a finished list into display order and drops repeats.
void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // This compares case-sensitively and keeps the first of equal names, so the sorted order
    // survives, and two tables named "Conn" and "CONN" both stay.
    names.removeDuplicates();
}

} // namespace

// The case of a single listing; front() is valid because the result has one list per listing.
QStringList Connection::GetTableNames(const QString& catalog, const QString& schema,
    const QString& pattern, ObjectScopes scopes, TableKinds kinds, bool fullName)
{
    return GetTableNameLists(catalog, schema, pattern, { { scopes, kinds } }, fullName).front();
}

// Answers several listings from one pass over the catalog: result i belongs to listings[i], and an
// object may go into several lists. Each server's branch reduces its rows to a kind, a scope and a
// name, which wanted() and add() then match against the listings.
std::vector<QStringList> Connection::GetTableNameLists(const QString& catalog,
    const QString& schema, const QString& pattern, const std::vector<TableListing>& listings,
    bool fullName)
{
    Meta m(*this);
    std::vector<QStringList> outs(listings.size());
    // Both forms are bound in the servers' LIKE conditions, so a pattern finds names stored as
    // written and names stored in the folding case. A name that fits both is still one row.
    const QString like = pattern.isEmpty() ? QStringLiteral("%") : pattern;
    const QString likeFolded = foldedPattern(m.syn, pattern);
    // Whether any listing asks for an object of a kind and scope.
    const auto wanted = [&](TableKinds kind, ObjectScope scope) {
        return std::any_of(listings.begin(), listings.end(), [&](const TableListing& l) {
            return (l.kinds & kind) != 0 && (l.scopes & scope) != 0;
        });
    };
    // The name goes to each listing that asks for its kind and scope.
    const auto add = [&](TableKinds kind, ObjectScope scope, const QString& name) {
        for (size_t i = 0; i < listings.size(); ++i)
            if ((listings[i].kinds & kind) != 0 && (listings[i].scopes & scope) != 0)
                outs[i] << name;
    };
    // Without fullName the raw name is returned. With it the name is quoted where needed and
    // prefixed only outside the default schema: with default public, public.log gives log and
    // audit.log gives audit.log.
    const auto qualified = [&](const QString& sch, const QString& name, const QString& defaultSch) {
        if (!fullName)
            return name;
        const QString bare = quoteIdentifierIfNeeded(m.syn, name);
        return sch.isEmpty() || sch == defaultSch
            ? bare
            : quoteIdentifierIfNeeded(m.syn, sch) + u'.' + bare;
    };

    if (m.isLite()) {
        const QString cat = m.sqliteCatalog(catalog);
        const QString sql = QStringLiteral("SELECT name, type FROM %1 WHERE type IN "
                                           "('table', 'view') AND name LIKE ?")
                                .arg(m.sqliteMaster(cat));
        // One pattern is enough here, because SQLite's LIKE ignores the case of ASCII letters.
        QList<QVariantList> rows = queryRows(sql, { like });
        // The catalog table does not list itself, so it is added by hand, under the same pattern
        // test as the others.
        if (wanted(tkTable, osSystem) && matchesLike(QStringLiteral("sqlite_master"), like))
            rows << QVariantList { QStringLiteral("sqlite_master"), QStringLiteral("table") };
        for (const QVariantList& row : rows) {
            const QString name = row.at(0).toString();
            // SQLite reserves this prefix for its internal objects, so no user table can have it.
            const bool system = name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
            const TableKinds kind
                = row.at(1).toString() == QLatin1String("view") ? tkView : tkTable;
            // add() makes the same test; asking first avoids building a qualified name that no
            // listing wants. "main" is passed as an empty schema, so only tables of other
            // databases get a prefix.
            if (wanted(kind, system ? osSystem : osMy))
                add(kind, system ? osSystem : osMy,
                    qualified(cat.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0
                            ? QString()
                            : cat,
                        name, {}));
        }
    } else if (m.isPg() || m.isMy()) {
        const QString defaultSch = m.defaultSchema();
        // schemaOf() would put the default in place of an empty schema. Here empty has to stay
        // empty: it means all schemas, whose tables are then divided into osMy and osOther.
        QString sch = m.isMy() && schema.isEmpty() ? catalog : schema;
        sch = unquoteIdentifier(m.syn, sch);
        QString sql = m.isPg() ? QStringLiteral("SELECT table_schema, table_name, table_type "
                                                "FROM information_schema.tables "
                                                "WHERE (table_name LIKE ? OR table_name LIKE ?)")
                               : QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE "
                                                "FROM information_schema.TABLES "
                                                "WHERE (TABLE_NAME LIKE ? OR TABLE_NAME LIKE ?)");
        // The values must follow the order of the placeholders, so the schema is appended last,
        // just as its condition is. The parentheses around the two LIKE tests in the SQL make that
        // condition apply to both.
        QVariantList params { like, likeFolded };
        if (!sch.isEmpty()) {
            sql += m.isPg() ? QStringLiteral(" AND table_schema = ?")
                            : QStringLiteral(" AND TABLE_SCHEMA = ?");
            params << sch;
        }
        for (const QVariantList& row : queryRows(sql, params)) {
            const QString rowSchema = row.at(0).toString();
            const QString name = row.at(1).toString();
            const QString type = row.at(2).toString();
            // The schema alone decides what is a system object, and this takes precedence over the
            // other scopes, even when the caller named that schema.
            const bool system = m.isPg()
                ? (rowSchema == QLatin1String("pg_catalog")
                    || rowSchema == QLatin1String("information_schema")
                    || rowSchema.startsWith(QLatin1String("pg_toast")))
                : (rowSchema.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) == 0
                    || rowSchema == QLatin1String("mysql")
                    || rowSchema == QLatin1String("performance_schema")
                    || rowSchema == QLatin1String("sys"));
            // 0 means a type that is not listed as a table at all, such as MariaDB's SEQUENCE,
            // which GetGeneratorNames() reports; such rows are skipped below.
            TableKinds kind = 0;
            if (type == QLatin1String("BASE TABLE") || type == QLatin1String("FOREIGN")
                || type == QLatin1String("SYSTEM VERSIONED"))
                kind = tkTable;
            else if (type == QLatin1String("VIEW") || type == QLatin1String("SYSTEM VIEW"))
                kind = tkView;
            else if (type == QLatin1String("LOCAL TEMPORARY") || type == QLatin1String("TEMPORARY"))
                kind = tkTempTable;
            // With default public and no schema requested, public.t is osMy and audit.t is
            // osOther. If audit was requested, audit.t is osMy, since the filter has already
            // limited the rows to it.
            const ObjectScope scope = system                       ? osSystem
                : (sch.isEmpty() ? rowSchema == defaultSch : true) ? osMy
                                                                   : osOther;
            if (kind && wanted(kind, scope))
                add(kind, scope, qualified(rowSchema, name, defaultSch));
        }
    } else if (m.isFb()) {
        // The stored names are padded with blanks, which LIKE would count as characters: without
        // TRIM the pattern CONN_T would not find the table CONN_T.
        for (const QVariantList& row :
            queryRows(QStringLiteral(
                          "SELECT TRIM(RDB$RELATION_NAME), "
                          "CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END, "
                          "COALESCE(RDB$SYSTEM_FLAG, 0), COALESCE(RDB$RELATION_TYPE, 0) "
                          "FROM RDB$RELATIONS "
                          "WHERE TRIM(RDB$RELATION_NAME) LIKE ? OR TRIM(RDB$RELATION_NAME) LIKE ?"),
                { like, likeFolded })) {
            const QString name = row.at(0).toString();
            const int relationType = row.at(3).toInt();
            // The view test comes first, so the relation type only separates temporary tables from
            // permanent ones. A null relation type reads as 0 and gives a permanent table.
            const TableKinds kind = row.at(1).toInt()      ? tkView
                : (relationType == 4 || relationType == 5) ? tkTempTable
                                                           : tkTable;
            const ObjectScope scope = row.at(2).toInt() != 0 ? osSystem : osMy;
            // There are no schemas here, so qualified() only adds quotes where the name needs
            // them.
            if (wanted(kind, scope))
                add(kind, scope, qualified({}, name, {}));
        }
    } else {
        const QSqlDatabase db = database();
        // Qt's table list takes no pattern, so names are filtered here, regardless of case. The
        // list is fetched only for a kind and scope that some listing wants.
        const auto addOf = [&](QSql::TableType type, TableKinds kind, ObjectScope scope) {
            if (!wanted(kind, scope))
                return;
            for (const QString& name : db.tables(type))
                if (matchesLike(name, like))
                    add(kind, scope, name);
        };
        addOf(QSql::Tables, tkTable, osMy);
        addOf(QSql::Views, tkView, osMy);
        addOf(QSql::SystemTables, tkTable, osSystem);
    }
    // Sorting happens once at the end because the order of the rows differs between servers.
    for (QStringList& out : outs)
        sortNames(out);
    return outs;
}

// Names come in table order, not sorted. The pattern is applied after all columns are read, so it
// ignores case on every server.
QStringList Connection::GetFieldNames(
    const QString& catalog, const QString& schema, const QString& table, const QString& pattern)
{
    QStringList out;
    for (const ColumnInfo& c : fields(table, catalog, schema))
        if (matchesLike(c.name, pattern))
            out << c.name;
    return out;
}

// The names keep their order in the key, so a caller can pair them with key values by position. A
// pattern may leave out parts of a composite key.
QStringList Connection::GetKeyFieldNames(
    const QString& catalog, const QString& schema, const QString& table, const QString& pattern)
{
    Meta m(*this);
    QStringList out;
    for (const QString& k : m.keys(m.table(catalog, schema, table)))
        if (matchesLike(k, pattern))
            out << k;
    return out;
}

// Lists sequences, or generators as Firebird calls them. Kinds of server without a branch here
// give an empty list. scopes is considered only for Firebird and InterBase; elsewhere the schema
// decides.
QStringList Connection::GetGeneratorNames(
    const QString& catalog, const QString& schema, const QString& pattern, ObjectScopes scopes)
{
    Meta m(*this);
    QStringList out;
    const QString like = pattern.isEmpty() ? QStringLiteral("%") : pattern;
    const QString likeFolded = foldedPattern(m.syn, pattern);
    if (m.isPg()) {
        // The default is needed even when a schema is given, to decide whether the names must be
        // qualified.
        const QString defaultSch = m.defaultSchema();
        const QString sch = schema.isEmpty() ? defaultSch : unquoteIdentifier(m.syn, schema);
        // Sequences of the default schema are returned as bare, unquoted names; those of another
        // schema as schema.name, each part quoted where needed.
        for (const QVariantList& row :
            queryRows(QStringLiteral("SELECT sequence_name FROM information_schema.sequences "
                                     "WHERE sequence_schema = ? AND (sequence_name LIKE ? "
                                     "OR sequence_name LIKE ?)"),
                { sch, like, likeFolded }))
            out << (sch == defaultSch ? row.at(0).toString()
                                      : quoteIdentifierIfNeeded(m.syn, sch) + u'.'
                        + quoteIdentifierIfNeeded(m.syn, row.at(0).toString()));
    } else if (m.isMy()) {
        // MariaDB lists sequences among its tables, under a table type of their own.
        for (const QVariantList& row :
            queryRows(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                     "WHERE TABLE_TYPE = 'SEQUENCE' AND TABLE_SCHEMA = ? "
                                     "AND TABLE_NAME LIKE ?"),
                { m.schemaOf(catalog, schema), like }))
            out << row.at(0).toString();
    } else if (m.isFb()) {
        // The system flag of each generator selects which of the two is consulted below, so with
        // neither scope requested nothing is listed.
        const bool system = (scopes & osSystem) != 0;
        const bool mine = (scopes & osMy) != 0;
        for (const QVariantList& row : queryRows(
                 QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME), COALESCE(RDB$SYSTEM_FLAG, 0) "
                                "FROM RDB$GENERATORS WHERE TRIM(RDB$GENERATOR_NAME) LIKE ? "
                                "OR TRIM(RDB$GENERATOR_NAME) LIKE ?"),
                 { like, likeFolded }))
            if (row.at(1).toInt() != 0 ? system : mine)
                out << row.at(0).toString();
    }
    sortNames(out);
    return out;
}

// Resolves the name and reads the columns, opening the connection if necessary. An unknown table
// gives an empty vector.
std::vector<ColumnInfo> Connection::fields(
    const QString& table, const QString& catalog, const QString& schema)
{
    Meta m(*this);
    return m.columns(m.table(catalog, schema, table));
}

// Returns the columns and sets keys to the primary key in key order, with a single query where
// pg_catalog is used. The table name may be qualified, as there are no separate catalog and schema
// arguments.
std::vector<ColumnInfo> Connection::fieldsAndKeys(const QString& table, QStringList& keys)
{
    Meta m(*this);
    const TableRef ref = m.table({}, {}, table);
    // columns() appends to the list and takes a non-empty one as a key already found, so names
    // left from an earlier call would spoil the result.
    keys.clear();
    // The test is needed because columns() fills the list only on this path; elsewhere the keys
    // take the second query below.
    if (m.pgCatalog())
        return m.columns(ref, &keys);
    std::vector<ColumnInfo> out = m.columns(ref);
    keys = m.keys(ref);
    return out;
}

} // namespace plat
