#pragma once
// The rows a dataset file writes, read straight from the storage: the field definitions in
// order, the storage column of each, and the rows in cursor order (filter and index applied)
// for an open dataset or in natural order for a bare storage (a nested dataset being
// converted between file forms).

#include "platform/db/FieldDef.h"
#include "platform/db/RowId.h"

#include <vector>

namespace plat {

class DataSet;
class RecordStore;

class StoredRows {
public:
    // DataSetError when the dataset is closed or has no fields.
    static StoredRows of(const DataSet& dataSet);
    static StoredRows of(const RecordStore& store);

    const RecordStore& store() const { return *m_store; }
    const std::vector<FieldDef>& defs() const { return m_defs; }
    int fieldCount() const { return int(m_defs.size()); }
    int column(int field) const { return m_columns[size_t(field)]; }
    int rowCount() const;
    RowId rowAt(int pos) const;

private:
    StoredRows() = default;

    const RecordStore* m_store = nullptr;
    const DataSet* m_dataSet = nullptr;
    std::vector<FieldDef> m_defs;
    std::vector<int> m_columns;
};

} // namespace plat
