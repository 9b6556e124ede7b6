#pragma once
// The private SQLite connection under one compiled filter or expression: an in-memory
// database where the dataset is the read-only table "t" (any stored row reachable by rowid,
// so the record being inserted or edited can be asked about), the engine's functions are
// installed and an authorizer lets statements only read. Each compiled text owns one, so
// texts of datasets on different threads never share a connection.

#include "platform/db/RowId.h"

#include <QString>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class DataSet;

class DataSetEvalConnection {
public:
    // Throws DatabaseError when SQLite cannot open or register the table.
    explicit DataSetEvalConnection(DataSet& dataSet);
    ~DataSetEvalConnection();
    DataSetEvalConnection(const DataSetEvalConnection&) = delete;
    DataSetEvalConnection& operator=(const DataSetEvalConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    DataSet& dataSet() const { return m_dataSet; }
    // The name under which the table's rowid is reached: "rowid", unless a field has that
    // name ("_rowid_", then "oid").
    const QString& rowidName() const { return m_rowidName; }

    // Prepares exactly one statement; anything after it (a second statement) is refused.
    // Errors throw DataSetError "<SQLite's message> in '<text>'", text being the user's.
    sqlite3_stmt* prepare(const QString& sql, const QString& text) const;
    // Throws DataSetError for the last failed step of a statement on text.
    [[noreturn]] void throwError(const QString& text) const;

    // While set, scans of "t" walk rows instead of the dataset's cursor order.
    void setScanRows(const std::vector<RowId>* rows);

    static constexpr const char* kTable = "t";

private:
    DataSet& m_dataSet;
    sqlite3* m_db = nullptr;
    QString m_rowidName;
};

} // namespace plat
