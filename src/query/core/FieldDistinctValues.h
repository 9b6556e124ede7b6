#pragma once
// The distinct values of one field of a table source, read with a query of their own: the
// source's own query and rows are left as they are, so a table window keeps showing what it
// showed.

#include <memory>

class QString;
class TGeneric;

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

// One column (the field) with one row per distinct value, in the order the engine sorts
// them. On the source's database connection when it has one that is connected and localSql
// is off (the source then holds its table's structure only): "SELECT DISTINCT" the field
// "FROM" the table, both quoted by the connection driver's identifier rules (a qualified
// table part by part). Otherwise over the rows the source holds, through local SQL. A source
// without a dataset gives an empty result without columns. Errors pass to the caller.
std::unique_ptr<plat::MemTable> FieldDistinctValues(
    const TGeneric& source, const QString& field, bool localSql);
// The same over the rows of an open dataset, through local SQL (the field quoted by SQLite's
// rules); the dataset's rows are left as they are.
std::unique_ptr<plat::MemTable> FieldDistinctValues(plat::DataSet& rows, const QString& field);
