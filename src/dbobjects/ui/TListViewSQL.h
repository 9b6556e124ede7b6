#pragma once
// The database object tree, a component that a window places and links to its query model:
// the main origin's objects and those of the extra origins, over the tree's core model
// (TListViewSQLCore). The widget holds only the bindings: the search box (filtering 300 ms
// after the last keystroke), the icons and the view colour of the nodes, the action menu of
// the node under the pointer, the double click, the Delete key on an extra origin and the
// lazy reading of a group when it is opened. What any of these does is the core's.

#include "dbobjects/core/TListViewSQLCore.h"
#include "widgets/ui/ModelTreeView.h"

class QLineEdit;

class TListViewSQL : public ModelTreeView {
    Q_OBJECT

public:
    // The colour views are drawn in (red 91, green 173, blue 255).
    static QColor ViewColor();

    explicit TListViewSQL(QWidget* parent = nullptr);
    ~TListViewSQL() override;

    TListViewSQLCore& core() { return *m_core; }
    void SetSearchOrg(QLineEdit* box);
    void Init();
    void ChangeLinguage();

    // The action menu of the current node, built afresh (null when it has none).
    QMenu* BuildMenu();
    QMenu* ActionMenu() const { return m_menu; }
    // The filter of the search box now instead of after the pause.
    void ApplyPendingFilter() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TListViewSQLCore* m_core;
    QLineEdit* m_search = nullptr;
};
