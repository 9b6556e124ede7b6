#include "StoredRows.h"

#include "DataSet.h"
#include "Field.h"
#include "RecordStore.h"

#include "platform/rtl/Error.h"

namespace plat {

StoredRows StoredRows::of(const DataSet& dataSet)
{
    if (!dataSet.Active())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (dataSet.FieldCount() == 0)
        throw DataSetError(QStringLiteral("The dataset has no fields"));
    StoredRows rows;
    rows.m_store = dataSet.store();
    rows.m_dataSet = &dataSet;
    for (const Field* f : dataSet.Fields()) {
        FieldDef def;
        def.name = f->FieldName();
        def.dataType = f->DataType();
        def.size = f->Size();
        def.precision = f->Precision();
        def.required = f->Required();
        def.readOnly = f->ReadOnly();
        rows.m_defs.push_back(def);
        rows.m_columns.push_back(f->column());
    }
    return rows;
}

StoredRows StoredRows::of(const RecordStore& store)
{
    StoredRows rows;
    rows.m_store = &store;
    rows.m_defs = store.defs().items();
    for (int c = 0; c < int(rows.m_defs.size()); ++c)
        rows.m_columns.push_back(c);
    return rows;
}

int StoredRows::rowCount() const
{
    return m_dataSet ? m_dataSet->RecordCount() : int(m_store->order().size());
}

RowId StoredRows::rowAt(int pos) const
{
    return m_dataSet ? m_dataSet->rowIdAt(pos) : m_store->order()[size_t(pos)];
}

} // namespace plat
