#pragma once
// Moving single values between dataset cells and SQLite, in the mapping that
// DataSetVirtualTable documents (dates and times as fixed-width ISO texts, booleans 0/1,
// ftBCD as REAL). Shared by the virtual table, the filter and expression engine and local
// SQL, so that every path agrees on how a value looks in SQL.

#include "platform/db/RowId.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

struct sqlite3_context;
struct sqlite3_value;
struct sqlite3_stmt;

namespace plat {

class Field;

class SqliteCell {
public:
    // "YYYY-MM-DD", "HH:MM:SS.SSS", "YYYY-MM-DD HH:MM:SS.SSS".
    static QString isoDate(QDate date);
    static QString isoTime(QTime time);
    static QString isoDateTime(const QDateTime& value);
    // Reads the texts above, also with "T" between date and time and without seconds or
    // milliseconds; false for anything else. A date alone gives midnight.
    static bool parseIsoDateTime(QStringView text, QDateTime& out);
    static bool parseIsoTime(QStringView text, QTime& out);

    // Sets the result of ctx to the cell of field at row (null for a null cell). scratch is
    // a buffer the caller keeps between calls to spare allocations.
    static void result(sqlite3_context* ctx, const Field& field, RowId row, QByteArray& scratch);

    // Writes value into field (of the current record, in edit or insert state) by the
    // field's setters: NULL clears; texts go to date and time fields through the ISO forms
    // first, then as the field reads text; others by their SQLite type.
    static void assign(Field& field, sqlite3_value* value);

    // The value as a QVariant: INTEGER qlonglong, REAL double, TEXT QString, BLOB
    // QByteArray, NULL an invalid QVariant.
    static QVariant toVariant(sqlite3_value* value);
    static QVariant columnValue(sqlite3_stmt* stmt, int column);
};

} // namespace plat
