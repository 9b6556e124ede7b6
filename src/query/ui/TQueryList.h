#pragma once
// TQueryList ("Query"): a small stay-on-top tool window beside the table tree listing the
// project's saved queries that are not views; a click opens the query in the query editor
// through the tree (TTreeViewImpCore::EditQuery). The tree owns and fills it.

#include <QWidget>

class QListView;
class QStringListModel;
class TTreeViewImp;

class TQueryList : public QWidget {
    Q_OBJECT

public:
    TQueryList(QWidget* owner, TTreeViewImp* tree);

    TTreeViewImp* Tree = nullptr; // not owned
    QListView* LQuery = nullptr;
    void SetNames(const QStringList& names);
    QStringList Names() const;
    // A click on a row: that query in the editor; nothing off the rows.
    void LQueryClick(const QModelIndex& index);

private:
    QStringListModel* m_names = nullptr;
};
