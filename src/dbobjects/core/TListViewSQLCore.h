#pragma once
// The database object tree's model and commands without a window: the main origin (an
// endpoint and its inspector, whose lists the host hands over) with its groups (kind,
// database, parameters, tables, saved queries, stored procedures, sequences, views, system
// tables), any number of extra origins (further databases added by name, each served by its
// own endpoint and inspector, owned by the host's query model through ObjectTreeQueryLink),
// and the groups of each table (fields, triggers, constraints, indexes, key) read only when
// opened.
//
// Every node carries its role and its origin as item data (ObjRoleRole, ObjOriginRole): what
// a node is never depends on its caption, so a table named like a group stays a table
// through a language switch, and no code finds a node by its text.
//
// Opening a group reads that one group again from its origin's database (one request); hints
// are read once per node and kept until the group is read again. Connection parameter lines
// are shown with every secret value hidden. The menu's commands act on the database of the
// node's own origin, through that origin's inspector; the drops ask first (the inspector
// does). Main thread only.

#include "dbobjects/core/NodeTreeModel.h"
#include "endpoints/core/ComponentEvents.h"

class ObjectTreeQueryLink;
class TImportInfo;
class TImporter;

namespace plat {
class DataSet;
}

enum class ObjRole : unsigned char {
    OriginRoot, // the main origin's root or an extra origin's
    KindGroup,
    DatabaseGroup,
    ParamsGroup, // the main origin's parameters; an extra origin's "*****"
    TablesGroup,
    QueriesGroup,
    StoredGroup,
    GeneratorGroup,
    ViewsGroup,
    SysTablesGroup,
    KindEntry,
    DatabaseEntry,
    ParamLine,
    Table,
    View,
    SysTable,
    SavedQuery,
    FieldsGroup,
    TriggerGroup,
    ConstraintsGroup,
    IndexesGroup,
    KeyGroup,
    Placeholder,
    Field,
    KeyField,
    Index,
    Constraint,
    Trigger,
    StoredProc,
    Generator,
};

constexpr int ObjRoleRole = NodeRoleRole;
constexpr int ObjOriginRole = Qt::UserRole + 2; // the extra origin's name; empty: the main one
constexpr int ObjImageRole = NodeImageRole; // index of the node's icon, -1 none
constexpr int ObjViewRole = Qt::UserRole + 4; // drawn in the view colour

// One item of the action menu: the command's tag and its caption.
struct ObjTreeMenuItem {
    QString caption;
    int tag = 0;
};

struct ObjTreeNode;

class TListViewSQLCore : public NodeTreeModel<ObjTreeNode, ObjRole> {
    Q_OBJECT

public:
    using Node = ObjTreeNode;

    explicit TListViewSQLCore(QObject* parent = nullptr);
    ~TListViewSQLCore() override;

    // ---- Set-up, in the order a host calls it ----
    QString OrgMasterDriver;
    QString OrgTipoFile;
    // When set the filter refresh does nothing.
    bool FilterDisabled = false;
    // The host's query model; not owned.
    ObjectTreeQueryLink* QueryManagerQV = nullptr;
    // Creates the main root and its nine groups (once).
    void Init();
    // Binds the main origin and fills its kind, database and parameter groups; the lines are
    // shown sorted, once each (ignoring case), secrets hidden. location is not shown.
    void SetLabelOrigine(TImporter* importer, const QStringList& params, const QString& kindCaption,
        const QString& location);
    TImporter* MainImporter() const { return m_main; }
    // Copies the lists (views and system tables only when given) and refills the groups.
    void FitTableOrigine(
        const QStringList& tables, const QStringList* views, const QStringList* sysTables);
    // The saved queries: the field "NAME" of every record.
    void FitQueryOrigine(plat::DataSet* queries);
    // Recaptions the fixed nodes in the current language; content keeps its names.
    void ChangeLinguage();
    const QStringList& GetTablesOrg() const { return m_tables; }
    const QStringList& ViewsOrg() const { return m_views; }

    // ---- Filter ----
    // Refills the tables (and, for the main origin, the views and system tables) whose
    // upper-cased names hold the upper-cased text: of the extra origin the selected node
    // belongs to, else of the main origin.
    void ApplyFilter(const QString& text, const QModelIndex& selected);
    QString FilterText() const { return m_filter; }

    // ---- Lookups ----
    // The origin's root (empty name: the main origin); invalid when none.
    QModelIndex originRoot(const QString& origin = {}) const;
    // A group of an origin's root; invalid when the origin has none.
    QModelIndex group(const QString& origin, ObjRole role) const;
    // child, childCaptions, roleOf and captionOf come with the model.
    QString originOf(const QModelIndex& index) const;
    // The caption of a fixed group in the current language.
    static QString rootCaption(ObjRole role);

    // ---- Lazy loading ----
    // Reads the group of the node again from its origin (one request); nothing for other
    // nodes or while the tree fills itself.
    void Expand(const QModelIndex& index);
    // The same, for a group whose content a command changed.
    void UpdateListNode(const QModelIndex& index);

    // ---- Origins ----
    // Asks a name ("Nome nuova origine") and lets the user choose and open the database of a
    // new extra origin. False, with nothing added and nothing left behind, when the prompt is
    // cancelled, the name is in use (told), no query model holds origins, or the connection
    // is not made.
    bool AddNewOrigine();
    // The nodes of an origin the query model already holds under name.
    bool AddNewOrigine(const QString& name, TImporter* importer);
    // Reads the origin's lists from its database again and refills its groups.
    void RefreshOrg(const QString& origin = {});
    // The Delete key: an extra origin's root is removed from the tree and from the query
    // model, which frees it. True when it was.
    bool DeleteKey(const QModelIndex& index);
    TImporter* importerOf(const QString& origin) const;
    TImportInfo* infoOf(const QString& origin) const;

    // ---- Actions ----
    void DoubleClick(const QModelIndex& index);
    // The selected main-origin table added to the query model.
    void AddTable(const QModelIndex& selected);
    // The menu of a node; empty when it has none. Remembers the node for MenuProcess.
    std::vector<ObjTreeMenuItem> MenuFor(const QModelIndex& index);
    // Runs the command of a tag on the node the last MenuFor was built for.
    void MenuProcess(int tag);
    // The source of a constraint or trigger of a table (read once per node; OnHintElement
    // is told); empty for other nodes.
    QString Hint(const QModelIndex& index);
    // The parameter line as shown: the value of a secret parameter hidden.
    static QString MaskParamLine(const QString& line);

    // What the last menu or double click chose.
    QString SelectedText, CurrentObject, CurrentTable, CurrentElement, CurrentStoredProc,
        CurrentTrigger;

    // ---- Events ----
    std::function<void(TImporter* importer, const QString& table)> OnShowTable;
    std::function<void()> OnBeforeAddTable;
    std::function<void(const QString& name, const QString& source)> OnEditStored;
    TOnClickField OnEditTrigger; // lent to the inspector while a trigger is edited
    // OnHintElement comes with the model.
    std::function<void(const QString& table, TImporter* importer, const QString& origin)>
        OnCustomAddTable;
    std::function<void(const QString& query, TImporter* importer, const QString& origin)>
        OnCustomAddQuery;
    std::function<void()> OnShowSourceQueryView;
    // The window expands a node without reading it (the tree filled it itself).
    std::function<void(const QModelIndex& index)> OnExpandNode;
    // The window empties its search box without starting a filter.
    std::function<void()> OnClearSearch;

private:
    // The origin and the view colour of a node.
    QVariant nodeData(const Node* node, int role) const override;

    TImporter* m_main = nullptr;
    QStringList m_tables, m_views, m_sysTables;
    QString m_filter;
    bool m_filling = false;

    Node* rootNode(const QString& origin) const;
    Node* groupNode(const QString& origin, ObjRole role) const;
    void expandNode(Node* node);
    void fillTables(Node* group, const QString& filter);
    void fillNames(
        Node* group, ObjRole role, const QStringList& names, const QString& filter, int image);
    void resetLazy(const QString& origin);
    void readGroup(Node* node);
    void addOriginNodes(const QString& name, TImporter* importer);
    QString originDatabaseText(TImporter* importer) const;
    Node* groupOf(Node* node) const;
    void refreshGroup(Node* node);
    void addToQuery(const QString& name);
};
