#pragma once
// The drawing the database trees share: each node's icon by the index its model gives under
// the image role (the trees' sixteen icons, ListIcons.h); the trees add their colours.

#include <QStyledItemDelegate>

#include <vector>

class QTreeView;

class TreeIconDelegate : public QStyledItemDelegate {
public:
    TreeIconDelegate(QTreeView* tree, int imageRole);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_imageRole;
    std::vector<QIcon> m_icons;
};
