#pragma once
// The small pictures of the field lists and the rule list, drawn as vector shapes: the rule
// list's twelve icons by index and the field lists' marks.

#include "platform/widgets/KeyIcon.h"

class QPainter;
class QRect;

namespace listicons {

// The rule list's icons: 0 and 2 link, 1 link to the destination, 3 plus, 4 formula,
// 5 minus, 6 new record, 7 accept destination, 8 first, 9 last, 10 query parameter,
// 11 reversed link.
void paintRuleIcon(QPainter& p, int index, const QRect& r);

// The field lists' marks (TListBoxField::Mark); the key mark is paintKey (KeyIcon.h).
void paintFieldMark(QPainter& p, int mark, const QRect& r);

} // namespace listicons
