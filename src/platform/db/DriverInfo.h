#pragma once
// The table of database drivers a Connection can name. A driver identifier is the short code
// the rest of the system stores ("PG", "FB", "SQLite", "MSSQL", ...); the endpoints append
// their own component name to it ("FBImporterOrg"), so an identifier is resolved by exact
// name first and then by the longest known code it begins with.
//
// Every kind the system offers has an entry, also those whose client library does not exist
// on this platform (Oracle, DB2, ...): those entries carry no Qt driver, and opening a
// connection on them fails with a message that names what is missing.

#include <QString>
#include <QStringList>
#include <vector>

namespace plat {

enum class DriverKind : unsigned char {
    SQLite, PostgreSQL, MySQL, Firebird, InterBase, ODBC, MSSQL, MSAccess, Oracle, DB2,
    Informix, SQLAnywhere, Teradata, DataSnap, MongoDB, CData
};

struct DriverInfo {
    QString id;           // the canonical identifier, e.g. "PG"
    QStringList aliases;  // other identifiers of the same driver ("SQLLite" for "SQLite")
    DriverKind kind;
    QString caption;      // human name used in messages: "PostgreSQL"
    // The Qt Sql driver that serves the kind; empty when this system has no client for it.
    QString qtDriver;
    // What is missing when qtDriver is empty, or when the ODBC driver below is not installed.
    QString missingClient;
    // Kinds reached through unixODBC (MS SQL Server through FreeTDS, Access through MDB
    // Tools): the installed ODBC driver names that serve them, in order of preference. A
    // name matches an installed driver case-insensitively, as a prefix.
    QStringList odbcDrivers;
};

// All drivers, canonical identifiers in a stable order.
const std::vector<DriverInfo>& driverTable();

// The driver an identifier names: equal to an identifier or alias (case-insensitive), else
// the longest identifier or alias it begins with (case-sensitive, as the endpoints build
// theirs). nullptr when none matches.
const DriverInfo* findDriver(const QString& driverName);

} // namespace plat
