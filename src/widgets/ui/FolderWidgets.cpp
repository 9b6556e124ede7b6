/*
 * Makes the drive box and the folder tree, each owned by the parent given; the caller connects
 * their signals and keeps the model alive as long as the tree.
 */
#include "widgets/ui/FolderWidgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>
#include <QTreeView>

namespace folderwidgets {

QComboBox* driveCombo(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && !v.isReadOnly())
            box->addItem(v.rootPath());
    // A root mounted read-only is skipped by the loop above, so it is put back here and the box is
    // never empty.
    if (box->findText(QDir::rootPath()) < 0)
        box->insertItem(0, QDir::rootPath());
    return box;
}

QTreeView* folderTree(QWidget* parent, QFileSystemModel* model)
{
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QDir::rootPath());
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QStringLiteral("DirectoryListBox1"));
    tree->setModel(model);
    // Column 0 is the name; the file model's other columns are hidden.
    for (int c = 1; c < model->columnCount(); ++c)
        tree->hideColumn(c);
    tree->header()->hide();
    return tree;
}

} // namespace folderwidgets
