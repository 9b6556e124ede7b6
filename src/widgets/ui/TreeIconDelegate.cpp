/*
 * Puts an icon on rows whose image role holds an index from 0 to 15, taken from a set built once
 * with the tree's style.
 */
#include "widgets/ui/TreeIconDelegate.h"

#include "widgets/ui/ListIcons.h"

#include <QIcon>
#include <QTreeView>

TreeIconDelegate::TreeIconDelegate(QTreeView* tree, int imageRole)
    : QStyledItemDelegate(tree)
    , m_imageRole(imageRole)
{
    for (int i = 0; i < 16; ++i)
        m_icons.push_back(listicons::treeIcon(i, *tree->style()));
}

void TreeIconDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Missing role data reads as 0, the first icon; -1 or 16 adds none.
    const int image = index.data(m_imageRole).toInt();
    if (image >= 0 && image < int(m_icons.size())) {
        option->icon = m_icons[size_t(image)];
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
}
