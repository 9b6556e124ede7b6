#pragma once
// What a drag between the field lists, the lookup list, the rule list and the recycle bin,
// or between the field lists of a query diagram's table windows, carries: the role of the
// list it started on and that list's model. A drop target decides
// by the role, never by the class of the widget the drag came from.

#include <QString>

class QMimeData;
class QObject;

namespace listdrag {

enum class Role { None, Origin, Destination, Lookup, Rule, TableField };

// The drag's payload; the caller owns it (QDrag takes it).
QMimeData* make(Role role, QObject* model);
// The role and the model of a drag; Role::None for anything else.
Role read(const QMimeData* mime, QObject** model = nullptr);

} // namespace listdrag
