#pragma once
// The table tree of the main window: the origin, the destination and the auxiliary tables
// in one tree, over the tree's core model (TTreeViewImpCore). The window holds only the
// bindings: the two search boxes (filtering 300 ms after the last keystroke, one timer for
// both), the three labels, the icons and fonts of each node role, the context menu of the
// selected node, the double click, the Delete key on a saved query and the lazy reading of a
// group when it is opened. What any of these does is the core's.

#include <QPointer>

#include <functional>

#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/ModelTreeView.h"

class QLabel;
class QLineEdit;
class TImporter;
class TImportManager;

class TTreeViewImp : public ModelTreeView {
    Q_OBJECT

public:
    explicit TTreeViewImp(QWidget* parent = nullptr);
    ~TTreeViewImp() override;

    TTreeViewImpCore& core() { return *m_core; }

    // Binds an endpoint: the core reads it, and the endpoint knows its tree.
    void SetImporterOrg(TImporter* importer);
    void SetImporterDest(TImporter* importer);
    void SetImportManager(TImportManager* pm);
    void SetSearchOrg(QLineEdit* box);
    void SetSearchDest(QLineEdit* box);
    void SetLabels(QLabel* org, QLabel* dest, QLabel* main);

    // Creates the fixed nodes and empties the search boxes.
    void Init();
    void ChangeLinguage();

    // The context menu of the selected node, built afresh (null when the node has none); the
    // window shows it at the mouse.
    QMenu* BuildMenu();
    QMenu* Menu() const { return m_menu; }
    // The saved-query list window (TQueryList): made by the program through this maker (its
    // class stands in a later layer), filled whenever the origin's saved queries are listed
    // and shown when it holds a name and ShowQueryListOnFill allows it; freed with the tree.
    struct QueryListWindow {
        QPointer<QWidget> window; // its owner may free it first
        std::function<void(const QStringList& names)> fill;
        std::function<int()> count;
    };
    static std::function<QueryListWindow(TTreeViewImp* tree)>& queryListMaker();
    static inline bool ShowQueryListOnFill = true;
    QWidget* GetFormQuery() const { return m_formQuery.window; }
    // "Lista query": shows the window when there is one.
    void ShowFormQuery();
    void DeleteListQuery();
    // The filter of the search box typed in last, now instead of after the pause.
    void ApplyPendingFilter() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TTreeViewImpCore* m_core;
    QueryListWindow m_formQuery;
    QLineEdit* m_searchOrg = nullptr;
    QLineEdit* m_searchDest = nullptr;
    QLabel* m_labelOrg = nullptr;
    QLabel* m_labelDest = nullptr;
    QLabel* m_labelMain = nullptr;
    TreeSide m_pending = TreeSide::None;

    void searchChanged(TreeSide side);
};
