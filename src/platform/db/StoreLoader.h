#pragma once
// Filling a dataset's storage in bulk from values a database hands over (Qt Sql results,
// SQLite columns): the value goes straight into the typed cell of its column, without a
// field, an event or a cursor move. Shared by the query and local SQL loaders.

#include "platform/db/FieldDef.h"
#include "platform/db/FieldType.h"
#include "platform/db/RowId.h"

#include <QMetaType>
#include <QVariant>

namespace plat {

class RecordStore;

class StoreLoader {
public:
    // Writes value into the cell (col, row), which must be null (a freshly allocated row).
    // A null value leaves it null. Numbers, booleans, dates and times also come as texts
    // (SQLite keeps dates as ISO text; exact numerics arrive as decimal text): texts are
    // read as the C locale and ISO 8601 write them. A value that does not fit the column's
    // type throws ConvertError naming the field.
    static void write(RecordStore& store, int col, RowId row, const FieldDef& def,
                      const QVariant& value);

    // The field type for a column a driver describes only by the Qt type of its values;
    // length is the driver's text length (<= 0 unknown: a memo).
    static FieldDef defFromMetaType(const QString& name, QMetaType type, int length);
};

} // namespace plat
