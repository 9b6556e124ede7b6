/*
 * Paints rule icons and field marks straight onto the caller's painter, and builds QIcon objects
 * for the tree nodes. The two paint functions choose a shape by number and share three helpers
 * that change pen and font freely; the save and restore around each switch give the caller its
 * painter state back. treeIcon looks its number up in a table of the style's standard icons,
 * except for the key, which paintKey draws into a pixmap. A number with no picture draws nothing
 * or gives an empty icon.
 */
#include "widgets/ui/ListIcons.h"

#include "widgets/core/TListBoxField.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <iterator>

namespace listicons {

namespace {

// Draws a line across the middle of the rectangle with the head at the right end, or at the left
// when reversed. The head is 4 pixels long and reaches 4 up and down, whatever the rectangle. In a
// 15 by 12 rectangle at 0,0 the line runs from x 1 to 13 at y 5, and the head's strokes end at 9,1
// and 9,9.
void arrow(QPainter& p, const QRect& r, bool reversed, const QColor& c)
{
    p.setPen(QPen(c, 2));
    const int y = r.center().y();
    const int a = r.left() + 1;
    const int b = r.right() - 1;
    p.drawLine(a, y, b, y);
    const int tip = reversed ? a : b;
    const int back = reversed ? 4 : -4;
    p.drawLine(tip, y, tip + back, y - 4);
    p.drawLine(tip, y, tip + back, y + 4);
}

// The character's pixel size is the height of the rectangle, which must be above zero. Font and
// pen stay changed on return; the callers restore them.
void glyph(QPainter& p, const QRect& r, const QString& text, const QColor& c)
{
    QFont f = p.font();
    f.setBold(true);
    f.setItalic(false);
    f.setPixelSize(r.height());
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void tick(QPainter& p, const QRect& r, const QColor& c)
{
    p.setPen(QPen(c, 2));
    p.drawLine(r.left() + 2, r.center().y(), r.center().x() - 1, r.bottom() - 2);
    p.drawLine(r.center().x() - 1, r.bottom() - 2, r.right() - 1, r.top() + 2);
}

} // namespace

void paintRuleIcon(QPainter& p, int index, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x2a, 0x6f, 0xd6);
    const QColor green(0x2e, 0x9d, 0x4b);
    const QColor red(0xd0, 0x36, 0x2b);
    switch (index) {
    case 0:
    case 2:
        arrow(p, r, false, blue);
        break;
    case 1:
        arrow(p, r, false, QColor(0xe0, 0x7a, 0x1f));
        break;
    case 3:
        glyph(p, r, QStringLiteral("+"), green);
        break;
    case 4:
        glyph(p, r, QStringLiteral("f"), blue);
        break;
    case 5:
        glyph(p, r, QStringLiteral("\u2212"), red);
        break;
    case 6:
        // The frame needs its own thin pen first, as glyph sets a pen only for its character; the
        // plus then gets a rectangle 2 pixels smaller on each side.
        p.setPen(QPen(green, 1));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        glyph(p, r.adjusted(2, 2, -2, -2), QStringLiteral("+"), green);
        break;
    case 7:
        p.setPen(QPen(green, 1));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        tick(p, r.adjusted(2, 2, -2, -2), green);
        break;
    case 8: {
        QPainterPath up;
        up.moveTo(r.center().x(), r.top() + 2);
        up.lineTo(r.right() - 2, r.bottom() - 2);
        up.lineTo(r.left() + 2, r.bottom() - 2);
        up.closeSubpath();
        p.fillPath(up, green);
        break;
    }
    case 9: {
        QPainterPath down;
        down.moveTo(r.center().x(), r.bottom() - 2);
        down.lineTo(r.right() - 2, r.top() + 2);
        down.lineTo(r.left() + 2, r.top() + 2);
        down.closeSubpath();
        p.fillPath(down, red);
        break;
    }
    case 10:
        glyph(p, r, QStringLiteral("?"), QColor(0x8e, 0x44, 0xad));
        break;
    case 11:
        arrow(p, r, true, blue);
        break;
    default:
        break;
    }
    p.restore();
}

void paintFieldMark(QPainter& p, int mark, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (mark) {
    case TListBoxField::MarkLink:
        arrow(p, r, false, QColor(0x2a, 0x6f, 0xd6));
        break;
    case TListBoxField::MarkFisso:
        glyph(p, r, QStringLiteral("="), QColor(0x00, 0x80, 0x80));
        break;
    case TListBoxField::MarkAccetta:
        tick(p, r, QColor(0xd0, 0x36, 0x2b));
        break;
    case TListBoxField::MarkLookup:
        p.setPen(QPen(QColor(0x8e, 0x44, 0xad), 2));
        p.drawEllipse(r.adjusted(1, 1, -4, -4));
        p.drawLine(r.right() - 4, r.bottom() - 4, r.right(), r.bottom());
        break;
    case TListBoxField::MarkFormula:
        glyph(p, r, QStringLiteral("f"), QColor(0x2a, 0x6f, 0xd6));
        break;
    default:
        break;
    }
    p.restore();
}

QIcon treeIcon(int index, const QStyle& style)
{
    if (index == 8) {
        QPixmap pm(16, 16);
        // A new pixmap's content is undefined until it is filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paintKey(p, QRect(0, 0, 16, 16));
        return QIcon(pm);
    }
    // The position in this table is the icon's number. The entry at 8 is not reached, yet it must
    // stay: without it the constraints and all that follow would move down by one.
    static const QStyle::StandardPixmap kPixmaps[] = {
        QStyle::SP_DialogApplyButton, // select
        QStyle::SP_DriveHDIcon, // origin root, auxiliary tables
        QStyle::SP_FileDialogDetailedView, // table
        QStyle::SP_FileDialogInfoView, // kind
        QStyle::SP_DriveNetIcon, // database
        QStyle::SP_DriveFDIcon, // destination root
        QStyle::SP_FileDialogContentsView, // query
        QStyle::SP_FileDialogListView, // parameters
        QStyle::SP_DialogApplyButton, // key (drawn above)
        QStyle::SP_MessageBoxWarning, // constraints
        QStyle::SP_MediaPlay, // trigger
        QStyle::SP_CommandLink, // stored procedure
        QStyle::SP_ArrowDown, // indexes
        QStyle::SP_BrowserReload, // generator
        QStyle::SP_FileDialogNewFolder, // view
        QStyle::SP_ComputerIcon, // system table
    };
    // Checked before the table is read: -1 and 16 both give an empty icon.
    if (index < 0 || index >= int(std::size(kPixmaps)))
        return {};
    return style.standardIcon(kPixmaps[index]);
}

} // namespace listicons
