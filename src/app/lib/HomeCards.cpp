/*
 * Draws a project card's picture: a blue rounded tile, on it a white page with a folded corner and
 * three text lines. The page is computed from the square's size, so it scales with the card, and
 * the painter's state is saved and restored around the drawing.
 */
#include "app/lib/HomeCards.h"

#include <QPolygonF>

void paintProjectPicture(QPainter* p, const QRect& square)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x3d, 0x6f, 0xb6));
    p->drawRoundedRect(square.adjusted(1, 1, -1, -1), 8, 8);
    // For a 48 pixel square the sheet is 24 wide and 31.68 high, and the fold 7.2.
    const QRectF sheet = QRectF(square).adjusted(square.width() * 0.25, square.height() * 0.17,
        -square.width() * 0.25, -square.height() * 0.17);
    const qreal fold = sheet.width() * 0.3;
    QPolygonF page;
    page << sheet.topLeft() << QPointF(sheet.right() - fold, sheet.top())
         << QPointF(sheet.right(), sheet.top() + fold) << sheet.bottomRight() << sheet.bottomLeft();
    p->setBrush(Qt::white);
    p->drawPolygon(page);
    p->setBrush(QColor(0xc8, 0xd6, 0xec));
    p->drawPolygon(QPolygonF() << QPointF(sheet.right() - fold, sheet.top())
                               << QPointF(sheet.right() - fold, sheet.top() + fold)
                               << QPointF(sheet.right(), sheet.top() + fold));
    // The line is 2 wide at 48 pixels and never thinner than 1.
    p->setPen(QPen(QColor(0x3d, 0x6f, 0xb6), std::max(1.0, square.height() / 24.0)));
    for (int i = 0; i < 3; ++i) {
        // The space under the fold is cut into four, leaving a gap below the third line.
        const qreal y = sheet.top() + fold + (i + 1) * (sheet.height() - fold) / 4;
        p->drawLine(QPointF(sheet.left() + sheet.width() * 0.15, y),
            QPointF(sheet.right() - sheet.width() * 0.15, y));
    }
    p->restore();
}
