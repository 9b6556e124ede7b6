#pragma once
// One name of a joined origin, resolved once against the run's datasets: a field of the
// destination record ("dest.(" name ")"), a field of the origin record, or a literal text
// (the separator between joined fields).

namespace plat {
class DataSet;
class Field;
} // namespace plat

#include <QString>

struct FormatSlot {
    enum Kind { Literal, OrgField, DestField };
    Kind kind = Literal;
    // The field read for OrgField and DestField; null for a destination reference to a field
    // the destination does not have (reading it then fails as FieldByName does).
    plat::Field* field = nullptr;
    // The literal, or the field name as the rule writes it.
    QString text;
};
