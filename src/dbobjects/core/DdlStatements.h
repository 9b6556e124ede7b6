#pragma once
// The statements of the sequence editor and of the field and index dialogs, per dialect.
// Every name is quoted by the driver's rules: a name the catalogue gave (a table, a field, a
// sequence of the tree) as it stands, a name the user types for a new object as the server
// would hold it unquoted (folded to its case), so that "g1" on Firebird names G1. What the
// user then edits in a dialog's preview runs as typed.

#include "platform/db/SqlIdentifier.h"

#include <QString>
#include <QStringList>
#include <vector>

class TImporter;

namespace plat {
class Connection;
}

namespace dbobjects {

enum class Dialect { Firebird, PostgreSQL, MySQL, SQLite, MSSQL, Oracle, Other };

// The dialect of a driver kind (InterBase writes Firebird's forms).
Dialect dialectOf(plat::DriverKind kind);
// The dialect of an endpoint's connection; Other without one.
Dialect dialectOf(const TImporter& importer);
// The quoting rules of an endpoint's connection.
plat::SqlSyntax syntaxOf(const TImporter& importer);

// A name as the catalogue holds it, quoted (each part of a qualified name).
QString catalogName(const plat::SqlSyntax& syntax, const QString& name);
// A name the user typed: unquoted parts in the server's folding case, then quoted.
QString typedName(const plat::SqlSyntax& syntax, const QString& name);

// ---- Sequences ----
struct SequenceOptions {
    QString name;
    qint64 start = 0;
    qint64 increment = 1;
    bool useCache = false;
    qint64 cache = 10;
    qint64 minimum = 0; // 0: none of its own
    qint64 maximum = 0; // 0: none of its own
    bool cycle = false;
};

bool hasSequences(Dialect d);
// Cache, minimum, maximum and cycle have a clause in the dialect.
bool hasSequenceOptions(Dialect d);
bool hasSequenceCycle(Dialect d);

// The statements that create the sequence, each ended by ";" on a line of its own; empty
// where the dialect has no sequences.
QString sequenceCreateScript(Dialect d, const plat::SqlSyntax& syntax, const SequenceOptions& o);
// The statement that makes value the sequence's next start; empty where there are none.
QString sequenceRestartScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& name, qint64 value);
// The sequence's current value as the server reports it (0 when it cannot tell).
qint64 sequenceValue(plat::Connection& connection, const QString& name);

// ---- Field types from a type map ----
struct TypeMapEntry {
    QString name; // "ftString"
    QString type; // "VARCHAR(<SIZE>)"
};
// The lines "name=type" whose type is not empty, in file order.
std::vector<TypeMapEntry> typeMapEntries(const QStringList& lines);

// The type map of a mapping name from the mapping folder ("FB" -> FB.txt); found false, and
// nothing, when the file is not there.
std::vector<TypeMapEntry> loadTypeMap(
    const QString& mappingName, bool& found, const QString& folder = {});

struct FieldTypeText {
    QString text;
    bool usesSize = false;
    bool usesPrecision = false;
};
// The mapped type with its first "<SIZE>" and "<PRECISION>" filled in; with cutAtDefault the
// text stops before its first "DEFAULT" (a new type carries no default clause).
FieldTypeText fieldTypeText(
    const QString& mapped, const QString& size, const QString& precision, bool cutAtDefault);

// The head that changes a field's type, the type text following it; empty where the dialect
// cannot change a column's type (SQLite).
QString modifyFieldHead(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& field);
// The statement that adds the field: its head, then the type text.
QString newFieldScript(Dialect d, const plat::SqlSyntax& syntax, const QString& table,
    const QString& name, const QString& type);
// "CREATE [UNIQUE ]INDEX name ON table(f1,f2)".
QString indexScript(const plat::SqlSyntax& syntax, const QString& name, const QString& table,
    const QStringList& fields, bool unique);

// ---- Drops of catalogue objects (every name as the catalogue holds it) ----
QString dropTableScript(const plat::SqlSyntax& syntax, const QString& table);
QString dropViewScript(const plat::SqlSyntax& syntax, const QString& view);
// Firebird and SQLite say "DROP field", the others "DROP COLUMN field".
QString dropFieldScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& field);
// MariaDB and SQL Server name the table of the index; PostgreSQL finds an index of another
// schema only by the schema of its table.
QString dropIndexScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& index);
// MariaDB drops each kind of constraint by a form of its own; type is the catalogue's
// ("FOREIGN KEY", "PRIMARY KEY", "UNIQUE", "CHECK", its definition may follow), the others
// need none.
QString dropConstraintScript(Dialect d, const plat::SqlSyntax& syntax, const QString& table,
    const QString& constraint, const QString& type = QStringLiteral("FOREIGN KEY"));
QString dropSequenceScript(Dialect d, const plat::SqlSyntax& syntax, const QString& name);
// PostgreSQL names the trigger's table; MariaDB finds a trigger of another schema by it.
QString dropTriggerScript(
    Dialect d, const plat::SqlSyntax& syntax, const QString& table, const QString& trigger);

// The first "CREATE" of a creation statement (case-sensitive) as "REPLACE" (mode 1) or
// "ALTER" (any other mode); a text without it unchanged.
QString replaceWithAlter(const QString& text, int mode);

} // namespace dbobjects
