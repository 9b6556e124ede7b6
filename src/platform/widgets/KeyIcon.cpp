/*
 * Draws a gold ring, shaft and single tooth at fixed offsets from the rectangle's top left; only
 * the shaft's length follows the width.
 */
#include "platform/widgets/KeyIcon.h"

#include <QPainter>

namespace listicons {

void paintKey(QPainter& p, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor gold(0xc8, 0x96, 0x00);
    p.setPen(QPen(gold, 2));
    p.drawEllipse(QRect(r.left() + 1, r.top() + 2, 5, 5));
    p.drawLine(r.left() + 6, r.top() + 5, r.right() - 1, r.top() + 5);
    p.drawLine(r.right() - 2, r.top() + 5, r.right() - 2, r.top() + 8);
    p.restore();
}

} // namespace listicons
