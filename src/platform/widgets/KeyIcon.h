#pragma once
// The key mark that every list of fields draws beside a key field, as a vector shape.

class QPainter;
class QRect;

namespace listicons {

void paintKey(QPainter& p, const QRect& r);

} // namespace listicons
