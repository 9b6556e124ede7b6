#pragma once
// Local SQL: a private in-memory SQLite database in which open datasets are tables by name
// (through DataSetVirtualTable), so that SQL joins, groups and updates them as if they were
// tables of a database. SELECT results come back as MemTables; INSERT, UPDATE and DELETE
// write through to the registered datasets (their Append / Edit / Post / Delete, events,
// required checks and change logs apply).
//
// Parameters: ":name" (also "@name", "$name") bound from a map by name (case-insensitive,
// without the prefix), "?" and "?NNN" from a list by position. Dates and times are bound as
// the ISO texts the tables show them in; booleans as 0 / 1.
//
// Result types: a column that is a plain column of a registered dataset takes that field's
// definition (type, size, precision); any other column takes its type from its values: all
// integers ftLargeint, numbers with a fraction ftFloat, texts ftWideString sized to the
// longest value (ftWideMemo beyond 8000 characters), blobs ftBlob, only nulls ftWideString.
//
// Lifetime: the caller unregisters a dataset before destroying it. As a guard, a dataset
// destroyed while registered is dropped from the database at once (it hears the dataset's
// destruction), so the next statement finds no such table instead of a dangling dataset.
// The LocalSql unregisters everything when it is destroyed.
//
// Errors: DatabaseError with SQLite's message (a dataset's refusal of a written row carries
// the dataset's message) and the statement.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace plat {

class DataSet;
class MemTable;

class LocalSql {
public:
    LocalSql();
    ~LocalSql();
    LocalSql(const LocalSql&) = delete;
    LocalSql& operator=(const LocalSql&) = delete;

    // Makes dataSet (open) the table name. readOnly refuses writes to it. Throws
    // DataSetError for a closed dataset, DatabaseError when the name is taken.
    void registerDataSet(const QString& name, DataSet& dataSet, bool readOnly = false);
    // Nothing when name is not registered.
    void unregisterDataSet(const QString& name);
    bool isRegistered(const QString& name) const;
    QStringList tableNames() const;

    // Runs one SELECT (or any statement that returns rows) and returns its rows.
    std::unique_ptr<MemTable> open(const QString& sql, const QVariantMap& params = {});
    std::unique_ptr<MemTable> open(const QString& sql, const QVariantList& params);
    // The same into target: it is closed, re-created with the result's structure and
    // filled; it ends open on its first record.
    void open(MemTable& target, const QString& sql, const QVariantMap& params = {});
    void open(MemTable& target, const QString& sql, const QVariantList& params);

    // Runs the statements of sql (";"-separated; parameters bind to each statement that
    // names them) and returns the rows they changed in all.
    int execSQL(const QString& sql, const QVariantMap& params = {});
    int execSQL(const QString& sql, const QVariantList& params);

    // The connection, for callers that add functions or attach databases.
    sqlite3* handle() const { return m_db; }

    // While a statement runs, keepGoing is called about every tenth of a second (the caller
    // lets its window paint there); when it answers false the statement ends with a
    // CancelledError and the engine stays usable. Empty: statements run to their end.
    void setProgress(std::function<bool()> keepGoing);

private:
    class Watch;
    struct Binding;

    void fill(MemTable& target, const QString& sql, const Binding& params);
    int exec(const QString& sql, const Binding& params);
    void forget(DataSet& dataSet);
    void dropDead();

    static int onProgress(void* self);
    [[noreturn]] void failed(const QString& sql);

    sqlite3* m_db = nullptr;
    std::vector<std::unique_ptr<Watch>> m_watches;
    std::function<bool()> m_keepGoing;
    qint64 m_lastTick = 0;
    bool m_cancelled = false;
};

} // namespace plat
