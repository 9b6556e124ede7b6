/*
 * Writes DDL statements for several database servers, reads type maps from mapping files and asks
 * a server for a sequence's value. A Dialect chooses the wording and an SqlSyntax the quoting, so
 * a caller has to pass two that describe the same server. Names of existing objects keep their
 * case, while names typed for new ones are folded first. The scripts that create or restart a
 * sequence end with ";", the other statements do not. Nothing here executes the DDL: sequenceValue
 * is the one function that queries the connection, opening it when closed.
 */
#include "dbobjects/core/DdlStatements.h"

#include "endpoints/core/MappingSet.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"

#include <QFileInfo>

namespace dbobjects {

namespace {

// Splits the name at its qualifying dots and quotes each part by itself, so "s.t" becomes a schema
// and a table rather than one identifier holding a dot. A part already quoted passes unchanged and
// is never folded, because its quotes fix the case.
QString quotedParts(const plat::SqlSyntax& syntax, const QString& name, bool fold)
{
    QStringList parts;
    for (const QString& raw : plat::splitQualifiedName(syntax, name.trimmed())) {
        const QString part = raw.trimmed();
        if (plat::isQuotedIdentifier(syntax, part))
            parts << part;
        else
            parts << plat::quoteIdentifier(
                syntax, fold ? plat::foldIdentifierCase(syntax, part) : part);
    }
    return parts.join(u'.');
}

QString number(qint64 v)
{
    return QString::number(v);
}

} // namespace

// InterBase shares Firebird's dialect; a kind not listed becomes Other, for which hasSequences is
// false and the sequence scripts come out empty.
Dialect dialectOf(plat::DriverKind kind)
{
    switch (kind) {
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        return Dialect::Firebird;
    case plat::DriverKind::PostgreSQL:
        return Dialect::PostgreSQL;
    case plat::DriverKind::MySQL:
        return Dialect::MySQL;
    case plat::DriverKind::SQLite:
        return Dialect::SQLite;
    case plat::DriverKind::MSSQL:
        return Dialect::MSSQL;
    case plat::DriverKind::Oracle:
        return Dialect::Oracle;
    default:
        return Dialect::Other;
    }
}

// The kind is looked up by driver name; an importer without a connection, or with a driver the
// table does not know, counts as Other.
Dialect dialectOf(const TImporter& importer)
{
    const plat::Connection* c = importer.GetConnection();
    if (!c)
        return Dialect::Other;
    const plat::DriverInfo* d = plat::findDriver(c->DriverName());
    return d ? dialectOf(d->kind) : Dialect::Other;
}

plat::SqlSyntax syntaxOf(const TImporter& importer)
{
    const plat::Connection* c = importer.GetConnection();
    return plat::sqlSyntaxOf(c ? c->DriverName() : QString());
}

// For objects that exist: the case is kept as given, since quoting makes the server compare it
// exactly.
QString catalogName(const plat::SqlSyntax& syntax, const QString& name)
{
    return quotedParts(syntax, name, false);
}

// For names a user types for a new object: unquoted parts are folded as the server would fold
// them, so later unquoted SQL still finds the object.
QString typedName(const plat::SqlSyntax& syntax, const QString& name)
{
    return quotedParts(syntax, name, true);
}

bool hasSequences(Dialect d)
{
    return d != Dialect::SQLite && d != Dialect::Other;
}

// Firebird is left out because sequenceCreateScript writes nothing but the start value for it.
bool hasSequenceOptions(Dialect d)
{
    return d == Dialect::PostgreSQL || d == Dialect::MySQL || d == Dialect::MSSQL
        || d == Dialect::Oracle;
}

bool hasSequenceCycle(Dialect d)
{
    return hasSequenceOptions(d);
}

QString sequenceCreateScript(Dialect d, const plat::SqlSyntax& syntax, const SequenceOptions& o)
{
    if (!hasSequences(d) || o.name.trimmed().isEmpty())
        return {};
    const QString name = typedName(syntax, o.name);
    // Firebird gets two statements, the second setting the start value; increment, cache, limits
    // and cycle are ignored here.
    if (d == Dialect::Firebird)
        return QStringLiteral("CREATE SEQUENCE ") + name + QStringLiteral(";\nALTER SEQUENCE ")
            + name + QStringLiteral(" RESTART WITH ") + number(o.start) + u';';
    QString s = QStringLiteral("CREATE SEQUENCE ") + name + QStringLiteral(" START WITH ")
        + number(o.start) + QStringLiteral(" INCREMENT BY ") + number(o.increment);
    // The words for "none" differ: the standard's two words, Oracle's and MariaDB's one.
    const bool oneWord = d == Dialect::Oracle || d == Dialect::MySQL;
    // Gives "NO MINVALUE" for PostgreSQL and SQL Server, "NOMINVALUE" for Oracle and MariaDB.
    const auto none = [oneWord](const char* what) {
        return (oneWord ? QStringLiteral("NO") : QStringLiteral("NO ")) + QString::fromLatin1(what);
    };
    if (o.useCache)
        s += QStringLiteral(" CACHE ") + number(o.cache);
    else if (d != Dialect::PostgreSQL) // PostgreSQL has no "no cache"; its default is 1
        s += u' ' + none("CACHE");
    // A sequence that starts below 1 needs a minimum of its own: the servers' default
    // minimum of an ascending sequence is 1.
    qint64 minimum = o.minimum;
    // A minimum of 0 means "not set", so a flag of its own tells whether to write one. With start
    // -5, increment 1 and minimum 0 the script says MINVALUE -5; with start 0 it says MINVALUE 0,
    // which a test of the number alone would lose. SQL Server is exempt because its default
    // minimum is the lowest value of the type.
    const bool ownMinimum = minimum != 0 || (o.start < 1 && o.increment > 0 && d != Dialect::MSSQL);
    if (minimum == 0 && ownMinimum)
        minimum = o.start;
    s += ownMinimum ? QStringLiteral("  MINVALUE ") + number(minimum)
                    : QStringLiteral("  ") + none("MINVALUE");
    // A maximum of 0 also means "not set" and is written as no limit.
    s += o.maximum != 0 ? QStringLiteral("  MAXVALUE ") + number(o.maximum)
                        : QStringLiteral("  ") + none("MAXVALUE");
    s += o.cycle ? QStringLiteral(" CYCLE") : u' ' + none("CYCLE");
    return s + u';';
}

QString sequenceRestartScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& name, qint64 value)
{
    if (!hasSequences(d) || name.trimmed().isEmpty())
        return {};
    // The sequence exists already, so its name is quoted without folding.
    const QString n = catalogName(syntax, name);
    if (d == Dialect::Oracle)
        return QStringLiteral("ALTER SEQUENCE ") + n + QStringLiteral(" RESTART START WITH ")
            + number(value) + u';';
    return QStringLiteral("ALTER SEQUENCE ") + n + QStringLiteral(" RESTART WITH ") + number(value)
        + u';';
}

// What the number means depends on the server: Firebird and SQL Server report the current value,
// while MariaDB and Oracle report one that may lie ahead by the cached numbers. A dialect without
// a query here leaves the variant empty, which reads as 0.
qint64 sequenceValue(plat::Connection& c, const QString& name)
{
    if (!c.Connected())
        c.Open();
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.DriverName());
    const QString n = catalogName(syntax, name);
    QVariant v;
    switch (dialectOf(c.driver().kind)) {
    case Dialect::Firebird:
        // A step of 0 makes GEN_ID return the generator's value without advancing it; RDB$DATABASE
        // serves as the table with exactly one row.
        v = c.ExecSQLScalar(
            QStringLiteral("SELECT GEN_ID(") + n + QStringLiteral(", 0) FROM RDB$DATABASE"));
        break;
    case Dialect::PostgreSQL:
        v = c.ExecSQLScalar(QStringLiteral("SELECT last_value FROM ") + n);
        break;
    case Dialect::MySQL:
        v = c.ExecSQLScalar(QStringLiteral("SELECT next_not_cached_value FROM ") + n);
        break;
    case Dialect::MSSQL:
        // Here and for Oracle the name is compared with catalogue text, so it is bound as given
        // instead of quoted and must be spelt as the catalogue holds it, without schema.
        v = c.ExecSQLScalar(
            QStringLiteral("SELECT current_value FROM sys.sequences WHERE name = ?"), { name });
        break;
    case Dialect::Oracle:
        v = c.ExecSQLScalar(
            QStringLiteral("SELECT last_number FROM user_sequences WHERE sequence_name = ?"),
            { name });
        break;
    default:
        break;
    }
    return v.toLongLong();
}

// Splits at the first "=", so the type itself may contain more of them. Lines without "=",
// starting with it or with nothing after it are skipped; order and duplicates are kept.
std::vector<TypeMapEntry> typeMapEntries(const QStringList& lines)
{
    std::vector<TypeMapEntry> out;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString type = line.mid(eq + 1).trimmed();
        if (!type.isEmpty())
            out.push_back({ line.left(eq).trimmed(), type });
    }
    return out;
}

std::vector<TypeMapEntry> loadTypeMap(
    const QString& mappingName, bool& found, const QString& folder)
{
    const QString path = MappingSet::filePath(mappingName + QStringLiteral(".txt"), folder);
    // The flag tells a missing map from one that exists but has no entries. An empty mapping name
    // would otherwise look for a file called ".txt".
    found = !mappingName.isEmpty() && QFileInfo::exists(path);
    return found ? typeMapEntries(MappingSet::readLines(path)) : std::vector<TypeMapEntry> {};
}

// Puts size and precision into the first mark of each sort and reports which marks the type had.
// "VARCHAR(<SIZE>) DEFAULT 'x'" with size 20 and cutAtDefault gives "VARCHAR(20)" and usesSize
// true.
FieldTypeText fieldTypeText(
    const QString& mapped, const QString& size, const QString& precision, bool cutAtDefault)
{
    FieldTypeText out;
    out.text = mapped;
    const QString sizeMark = QStringLiteral("<SIZE>");
    const QString precisionMark = QStringLiteral("<PRECISION>");
    if (const qsizetype at = out.text.indexOf(sizeMark); at >= 0) {
        out.usesSize = true;
        out.text.replace(at, sizeMark.size(), size);
    }
    if (const qsizetype at = out.text.indexOf(precisionMark); at >= 0) {
        out.usesPrecision = true;
        out.text.replace(at, precisionMark.size(), precision);
    }
    // The cut follows the replacements, so a mark behind DEFAULT still sets its flag. The search
    // is case-sensitive.
    if (cutAtDefault) {
        const qsizetype at = out.text.indexOf(QLatin1String("DEFAULT"));
        if (at >= 0)
            out.text = out.text.left(at).trimmed();
    }
    return out;
}

// Returns the statement up to and including the space before the type, which the caller appends.
// SQLite cannot change a column's type, so its empty result means there is no statement to
// complete.
QString modifyFieldHead(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& field)
{
    const QString head = QStringLiteral("ALTER TABLE ") + catalogName(syntax, table);
    const QString f = catalogName(syntax, field);
    switch (d) {
    case Dialect::Firebird:
    case Dialect::PostgreSQL:
        return head + QStringLiteral(" ALTER COLUMN ") + f + QStringLiteral(" TYPE ");
    case Dialect::MySQL:
        return head + QStringLiteral(" MODIFY COLUMN ") + f + u' ';
    case Dialect::Oracle:
        return head + QStringLiteral(" MODIFY ") + f + u' ';
    case Dialect::SQLite:
        return {};
    case Dialect::MSSQL:
    case Dialect::Other:
        break;
    }
    return head + QStringLiteral(" ALTER COLUMN ") + f + u' ';
}

QString newFieldScript(Dialect d, const plat::SqlSyntax& syntax, const QString& table,
    const QString& name, const QString& type)
{
    // Oracle and SQL Server reject the word COLUMN after ADD, and Firebird's syntax has none
    // either.
    const bool column = d == Dialect::PostgreSQL || d == Dialect::MySQL || d == Dialect::SQLite;
    return QStringLiteral("ALTER TABLE ") + catalogName(syntax, table)
        + (column ? QStringLiteral(" ADD COLUMN ") : QStringLiteral(" ADD "))
        + typedName(syntax, name) + u' ' + type;
}

// Table and fields exist and keep their case; the index name is new and is folded. The field list
// must not be empty, or the statement ends in "()".
QString indexScript(const plat::SqlSyntax& syntax, const QString& name, const QString& table,
    const QStringList& fields, bool unique)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << catalogName(syntax, f);
    return QStringLiteral("CREATE") + (unique ? QStringLiteral(" UNIQUE") : QString())
        + QStringLiteral(" INDEX ") + typedName(syntax, name) + QStringLiteral(" ON ")
        + catalogName(syntax, table) + u'(' + quoted.join(u',') + u')';
}

namespace {

// The schema part of a qualified name with its dot ("s."), empty for a bare name.
QString schemaPrefix(const plat::SqlSyntax& syntax, const QString& name)
{
    const QStringList parts = plat::splitQualifiedName(syntax, name.trimmed());
    if (parts.size() < 2)
        return {};
    // The leading parts are joined again and go through catalogName, which quotes each one
    // separately.
    return catalogName(syntax, parts.mid(0, parts.size() - 1).join(u'.')) + u'.';
}

} // namespace

QString dropTableScript(const plat::SqlSyntax& syntax, const QString& table)
{
    return QStringLiteral("DROP TABLE ") + catalogName(syntax, table);
}

QString dropViewScript(const plat::SqlSyntax& syntax, const QString& view)
{
    return QStringLiteral("DROP VIEW ") + catalogName(syntax, view);
}

QString dropFieldScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& field)
{
    const bool bare = d == Dialect::Firebird || d == Dialect::SQLite;
    // The field is unquoted and quoted again as a whole, not split as catalogName would do, so a
    // column named "a.b" stays one identifier. The index, constraint and trigger names below are
    // treated alike.
    return QStringLiteral("ALTER TABLE ") + catalogName(syntax, table)
        + (bare ? QStringLiteral(" DROP ") : QStringLiteral(" DROP COLUMN "))
        + plat::quoteIdentifier(syntax, plat::unquoteIdentifier(syntax, field.trimmed()));
}

QString dropIndexScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& index)
{
    const QString name
        = plat::quoteIdentifier(syntax, plat::unquoteIdentifier(syntax, index.trimmed()));
    // These servers keep index names per table, so the statement has to name the table.
    if (d == Dialect::MySQL || d == Dialect::MSSQL)
        return QStringLiteral("DROP INDEX ") + name + QStringLiteral(" ON ")
            + catalogName(syntax, table);
    // An index lives in its table's schema here: for table "s.t" and index "i" the statement names
    // "i" within "s", and without the prefix the server would search its default schemas.
    if (d == Dialect::PostgreSQL || d == Dialect::SQLite)
        return QStringLiteral("DROP INDEX ") + schemaPrefix(syntax, table) + name;
    return QStringLiteral("DROP INDEX ") + name;
}

QString dropConstraintScript(Dialect d, const plat::SqlSyntax& syntax, const QString& table,
    const QString& constraint, const QString& type)
{
    const QString head = QStringLiteral("ALTER TABLE ") + catalogName(syntax, table);
    const QString name
        = plat::quoteIdentifier(syntax, plat::unquoteIdentifier(syntax, constraint.trimmed()));
    // MariaDB words the drop by kind: a primary key goes without its name, and a unique constraint
    // is dropped as the index that carries it. Other kinds, such as CHECK, fall through to DROP
    // CONSTRAINT; the other dialects ignore the type.
    if (d == Dialect::MySQL) {
        // The kind may come with its definition after it ("UNIQUE (a)").
        const QString t = type.trimmed().toUpper();
        if (t.startsWith(QLatin1String("FOREIGN KEY")))
            return head + QStringLiteral(" DROP FOREIGN KEY ") + name;
        if (t.startsWith(QLatin1String("PRIMARY KEY")))
            return head + QStringLiteral(" DROP PRIMARY KEY");
        if (t.startsWith(QLatin1String("UNIQUE")))
            return head + QStringLiteral(" DROP INDEX ") + name;
    }
    return head + QStringLiteral(" DROP CONSTRAINT ") + name;
}

QString dropSequenceScript(Dialect d, const plat::SqlSyntax& syntax, const QString& name)
{
    // InterBase knows only the older word, which Firebird still takes.
    return (d == Dialect::Firebird ? QStringLiteral("DROP GENERATOR ")
                                   : QStringLiteral("DROP SEQUENCE "))
        + catalogName(syntax, name);
}

QString dropTriggerScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& trigger)
{
    const QString name
        = plat::quoteIdentifier(syntax, plat::unquoteIdentifier(syntax, trigger.trimmed()));
    // PostgreSQL trigger names are unique only within a table, so ON is required; MariaDB and
    // SQLite find the trigger through the table's schema instead.
    if (d == Dialect::PostgreSQL)
        return QStringLiteral("DROP TRIGGER ") + name + QStringLiteral(" ON ")
            + catalogName(syntax, table);
    if (d == Dialect::MySQL || d == Dialect::SQLite)
        return QStringLiteral("DROP TRIGGER ") + schemaPrefix(syntax, table) + name;
    return QStringLiteral("DROP TRIGGER ") + name;
}

// Swaps the first upper-case "CREATE" for "REPLACE" in mode 1 and for "ALTER" in any other mode:
// "CREATE VIEW v" becomes "ALTER VIEW v" with mode 0. Text without that word comes back unchanged.
QString replaceWithAlter(const QString& text, int mode)
{
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("CREATE"));
    if (at >= 0)
        out.replace(at, 6, mode == 1 ? QStringLiteral("REPLACE") : QStringLiteral("ALTER"));
    return out;
}

} // namespace dbobjects
