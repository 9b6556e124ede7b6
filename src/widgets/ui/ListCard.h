#pragma once

#include <QPainter>
#include <QStyleOptionViewItem>

// The background of a card in the lists of recent files, favourites and templates: the
// highlight when selected, and a hatch over the card of a file that is no longer there.
// Returns the rectangle the card's contents are laid out in (inset under a hatch).
inline QRect paintListCard(QPainter* p, const QStyleOptionViewItem& option, bool exists)
{
    const QPalette& pal = option.palette;
    QRect r = option.rect;
    p->fillRect(r, option.state & QStyle::State_Selected ? pal.highlight() : pal.base());
    if (!exists) {
        r.adjust(4, 4, -4, -4);
        p->fillRect(r, QBrush(pal.color(QPalette::Mid), Qt::BDiagPattern));
    }
    return r;
}
