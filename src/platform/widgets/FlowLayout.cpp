/*
 * Places items from left to right and starts a new row when the next one would pass the right
 * edge. One routine, arrange(), both measures and places, so the height reported for a width
 * agrees with the rows really laid out. setGeometry() remembers the height those rows took, and
 * minimumSize() then asks the window for it.
 */
#include "platform/widgets/FlowLayout.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace plat {

FlowLayout::FlowLayout(QWidget* parent)
    : QLayout(parent)
{
}

FlowLayout::~FlowLayout()
{
    // Deletes the layout items only; the widgets belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    // Gives the widget the layout's parent, which a hand-made QWidgetItem does not do.
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    // The item leaves the list and the caller then owns it.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its row; the rows the last width took.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    // Both heights already include the margins, so the larger is taken and they are not added.
    size.setHeight(std::max(size.height(), m_height > 0 ? m_height : oneRowHeight()));
    return size;
}

int FlowLayout::oneRowHeight() const
{
    int height = 0;
    // Uses the same size as arrange(), hint or minimum, whichever is larger.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            height = std::max(height, item->sizeHint().expandedTo(item->minimumSize()).height());
    const QMargins m = contentsMargins();
    return height + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    // Every item on one row.
    const int gap = std::max(0, spacing());
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? gap : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// Places the items first, then asks for a new layout pass only if the rows' total height changed.
// The pass that follows finds the same height and returns early, which ends the cycle.
void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int height = arrange(rect, true);
    if (rect.width() == m_width && height == m_height)
        return;
    m_width = rect.width();
    if (height == m_height)
        return;
    m_height = height;
    // The window lays itself out again with the new least height, after this pass.
    if (QWidget* window = parentWidget())
        QTimer::singleShot(0, window, [this] { invalidate(); });
}

// With no margins, width 100, gap 5 and three items of 40 by 20, x runs 0, 45, 90; the third would
// end at 130, so it goes to x 0, y 25, and the height is 45.
int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        // An item wider than the area is cut to it, but never below one pixel.
        const int width = std::min(hint.width(), std::max(1, area.width()));
        // The first item of a row never wraps, or an empty row would be left above it.
        if (x > area.x() && x + width > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width + gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    // y began below the top margin, so that margin is already counted.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace plat
