#pragma once
// The catalogue reads the inspector needs beyond the connection's own metadata: the index
// names of a table and the stored routines of a database, each server asked its own
// catalogue (pg_catalog, information_schema of MariaDB, the RDB$ tables of Firebird and
// InterBase, SQLite's pragmas). Names are bound as values, never written into the text.
// An ODBC source's index names and key come from its driver's SQLStatistics and
// SQLPrimaryKeys; its other objects, and everything of the kinds without a client here,
// give an empty list. The connection is opened when closed.

#include <QString>
#include <QStringList>
#include <vector>

namespace plat {
class Connection;
}

namespace catalogue {

// The table may be quoted or qualified ("schema.table"); an unquoted name the catalogue
// does not hold as written is looked up in the database's folding case too.
QStringList indexNames(plat::Connection& connection, const QString& table);
// The primary key's fields in key order: an ODBC source's from its driver's SQLPrimaryKeys,
// the others' from the connection's metadata.
QStringList keyFieldNames(plat::Connection& connection, const QString& table);
// Procedures and functions of the user's own schemas, sorted; a routine outside the default
// schema is qualified ("schema.name", quoted where needed).
QStringList storedProcedureNames(plat::Connection& connection);
// The user's triggers on a table, and the named constraints of a table (its key, unique,
// foreign-key and check constraints), sorted.
QStringList triggerNames(plat::Connection& connection, const QString& table);
QStringList constraintNames(plat::Connection& connection, const QString& table);
// The statement that creates a trigger of the table as the catalogue holds it, its active
// state included (Firebird's ACTIVE or INACTIVE, PostgreSQL's DISABLE TRIGGER after it);
// empty when the catalogue does not hold it.
QString triggerSource(plat::Connection& connection, const QString& table, const QString& name);
// The definition of a constraint of the table as the catalogue states it, its kind first:
// "PRIMARY KEY (a,b)", "UNIQUE (a)", "CHECK (condition)", a foreign key as foreignKeyClause
// writes it (PostgreSQL's own text of each); SQLite's kind alone.
QString constraintSource(plat::Connection& connection, const QString& table, const QString& name);
// The statement that makes the view again: Firebird's CREATE OR ALTER VIEW with its column
// list, PostgreSQL's and MariaDB's CREATE OR REPLACE VIEW, SQLite's own text; empty when
// there is no such view.
QString viewSource(plat::Connection& connection, const QString& view);

// A stored routine found by name; PostgreSQL may hold several of one name (their argument
// lists tell them apart).
struct Routine {
    QString schema; // empty: the default one
    QString name;
    bool function = false;
    bool external = false; // a Firebird function of an external library
    QString arguments; // PostgreSQL's identity arguments
};
// The user's routines of that name (it may be qualified, as the procedure list gives it).
std::vector<Routine> routinesNamed(plat::Connection& connection, const QString& name);
// The statement that drops the routine.
QString dropRoutineStatement(plat::Connection& connection, const Routine& routine);
// The statement that makes the routine again as the catalogue holds it: Firebird's CREATE OR
// ALTER PROCEDURE or FUNCTION with input and output parameters apart, each type with its
// length, precision, scale, character set, NOT NULL and default; PostgreSQL's own
// definition (every routine of the name, each ended by ";"); MariaDB's SHOW CREATE text.
// Empty where the catalogue does not hold it (SQLite, an external Firebird function).
QString routineSource(plat::Connection& connection, const QString& name);

// One foreign key of a table: its column pairs in key order and what deleting or updating a
// referenced row does. SQLite names no foreign keys: its names are empty.
struct ForeignKey {
    QString name;
    QStringList fields;
    QString refTable;
    QStringList refFields;
    // "CASCADE", "SET NULL", "SET DEFAULT" or "RESTRICT"; empty for NO ACTION, the rule of a
    // key that states none (MariaDB and Firebird store RESTRICT for it and tell the two
    // apart in nothing they do, so their RESTRICT reads as empty too).
    QString deleteRule;
    QString updateRule;
    bool deleteCascade = false;
    bool updateCascade = false;
};
// The foreign keys of a table, ordered by name; empty for drivers whose catalogue is not read.
std::vector<ForeignKey> foreignKeys(plat::Connection& connection, const QString& table);
// The key's clause after its name: "FOREIGN KEY (" + fields + ") REFERENCES " + table + "(" +
// fields + ")", every column pair in key order, then " ON DELETE " and " ON UPDATE " with
// the key's rules where it has one.
QString foreignKeyClause(const ForeignKey& fk);

} // namespace catalogue
