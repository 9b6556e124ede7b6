#pragma once
// The definition of one field: what a dataset creates its Field from. Kept by value in a
// FieldDefs list and in the shared storage (so that cursors on one storage agree).

#include "platform/db/FieldType.h"

#include <QString>

namespace plat {

struct FieldDef {
    QString name;
    FieldType dataType = FieldType::ftUnknown;
    // Text types: the length limit in characters (0 = none). ftBCD/ftFMTBcd: the number of
    // decimals. ftBytes/ftVarBytes: the length limit in bytes. Otherwise 0.
    int size = 0;
    // ftBCD/ftFMTBcd: the total number of digits (0 = not stated).
    int precision = 0;
    bool required = false;
    bool readOnly = false;
};

} // namespace plat
