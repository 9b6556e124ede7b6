#pragma once
// The small pictures of the field lists, the rule list and the database trees: the rule
// list's twelve icons by index, the field lists' marks and the trees' node icons.

#include "platform/widgets/KeyIcon.h"

class QIcon;
class QPainter;
class QRect;
class QStyle;

namespace listicons {

// The rule list's icons: 0 and 2 link, 1 link to the destination, 3 plus, 4 formula,
// 5 minus, 6 new record, 7 accept destination, 8 first, 9 last, 10 query parameter,
// 11 reversed link.
void paintRuleIcon(QPainter& p, int index, const QRect& r);

// The field lists' marks (TListBoxField::Mark); the key mark is paintKey (KeyIcon.h).
void paintFieldMark(QPainter& p, int mark, const QRect& r);

// The sixteen icons of the database trees by index: 0 select, 1 origin root, 2 table,
// 3 kind and fields, 4 database, 5 destination root, 6 query, 7 parameters, 8 key,
// 9 constraints, 10 trigger, 11 stored procedure, 12 indexes, 13 generator, 14 view,
// 15 system table. Empty outside that range.
QIcon treeIcon(int index, const QStyle& style);

} // namespace listicons
