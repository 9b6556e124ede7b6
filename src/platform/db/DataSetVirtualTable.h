#pragma once
// An SQLite virtual-table module through which an open DataSet is a table of an sqlite3
// connection: local SQL joins datasets by name, and the filter and expression engine
// evaluates dataset texts on it.
//
// Columns are the dataset's fields, in order, under their field names. Values are presented
// in one fixed mapping (declaredType() names the column types):
//   integer types            INTEGER
//   ftBoolean                BOOLEAN, values 0 / 1
//   float types              REAL
//   ftBCD                    DECIMAL, values REAL (the four-decimal fixed point as a double)
//   ftDate                   DATE, text "YYYY-MM-DD"
//   ftTime                   TIME, text "HH:MM:SS.SSS"
//   ftDateTime, time stamps  DATETIME, text "YYYY-MM-DD HH:MM:SS.SSS"
//   text types               TEXT
//   byte and blob types      BLOB
//   anything else            no declared type, the value's own kind
// Date and time texts have a fixed width so that text order is time order, and SQLite's
// date functions read them. rowid is the row's RowId in the dataset's storage.
//
// Scans walk the dataset's cursor order (index and filter applied) without moving the
// cursor; "rowid = ?" reads one row directly. Writes (INSERT, UPDATE, DELETE) go through
// the dataset's Append / Edit / Post / Delete, so its events, required-field checks and
// change log apply; they leave the cursor on the last record written. A DataSetError (or
// any Error) becomes the SQLite error of the statement, with its message. Rows written
// before a failing row of the same statement stay written (the dataset has no rollback).
//
// The tables are created in the connection's temp schema, so a file database never keeps
// them. A registered dataset must stay alive (it may close and reopen with the same fields)
// until it is unregistered or the connection is closed; SQL on a closed dataset, or on one
// whose field count changed, fails with an error naming the table.

#include "platform/db/FieldType.h"
#include "platform/db/RowId.h"

#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace plat {

class DataSet;

class DataSetVirtualTable {
public:
    // Which rows "rowid = ?" finds.
    enum class RowAccess {
        // Only the rows the cursor shows (local SQL).
        CursorRows,
        // Any row the storage holds, also the record being inserted and the edit copy of
        // the record being edited (the evaluators ask about rows before the cursor has them).
        AnyStoredRow
    };

    struct Options {
        // INSERT, UPDATE and DELETE fail with "Table 'X' is read-only".
        bool readOnly = false;
        RowAccess rowAccess = RowAccess::CursorRows;
    };

    static constexpr const char* kModuleName = "calpurna_dataset";

    // Makes dataSet (open) the table tableName of db (temp schema). Throws DataSetError when
    // the dataset is closed or has no fields, DatabaseError when SQLite refuses the table
    // (the name is taken).
    static void registerDataSet(
        sqlite3* db, const QString& tableName, DataSet& dataSet, const Options& options);
    static void registerDataSet(sqlite3* db, const QString& tableName, DataSet& dataSet)
    {
        registerDataSet(db, tableName, dataSet, Options());
    }
    // Drops the table; nothing when tableName is not registered. Statements still prepared
    // on the table must be finalized first.
    static void unregisterDataSet(sqlite3* db, const QString& tableName);
    // Names compare case-insensitively, as SQLite's do.
    static bool isRegistered(sqlite3* db, const QString& tableName);
    static QStringList registeredTables(sqlite3* db);
    static DataSet* dataSetOf(sqlite3* db, const QString& tableName);

    // While rows is set, full scans of tableName walk these rows, in order, instead of the
    // cursor order (the filter engine decides about candidate rows while the dataset builds
    // its view). rows must stay valid while set; nullptr goes back to the cursor order.
    static void setScanRows(sqlite3* db, const QString& tableName, const std::vector<RowId>* rows);

    // The column type above for a field type.
    static QString declaredType(FieldType type);
    // name as an SQL identifier: in double quotes, inner double quotes doubled.
    static QString quoteIdentifier(const QString& name);
};

} // namespace plat
