#pragma once
// The drive list and the folder tree that the file browsers of the tool windows share: the
// writable mounted volumes (the root first when it is none of them), and a tree of folders
// only, names alone.

class QComboBox;
class QFileSystemModel;
class QTreeView;
class QWidget;

namespace folderwidgets {

QComboBox* driveCombo(QWidget* parent);
// The tree over model, which is set to folders from the root.
QTreeView* folderTree(QWidget* parent, QFileSystemModel* model);

} // namespace folderwidgets
