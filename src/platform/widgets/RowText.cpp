/*
 * Each call returns the x where the next text can start, so a row is painted by passing one result
 * on as the following x.
 */
#include "platform/widgets/RowText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace rowtext {

int draw(QPainter& p, const QFont& font, int x, int baseline, int right, const QString& text)
{
    // After a cut text x equals right, so later calls draw nothing.
    if (x >= right)
        return right;
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(text);
    p.setFont(font);
    if (x + width <= right) {
        p.drawText(QPoint(x, baseline), text);
        return x + width;
    }
    p.drawText(QPoint(x, baseline), fm.elidedText(text, Qt::ElideRight, right - x));
    return right;
}

} // namespace rowtext
