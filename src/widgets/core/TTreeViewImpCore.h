#pragma once
// The table tree's model and commands without a window: three roots (the origin, the
// destination and "Ausiliari"), the sections of each side (kind, database, parameters, tables,
// saved queries, stored procedures, generators, views, system tables, record layout), the
// tables with their groups (fields, triggers, constraints, indexes, key) and what the groups
// hold once read.
//
// Every node carries its role and side as item data (TreeRoleRole, TreeSideRole): what a
// node is never depends on its caption, so a user table named like a section stays a table
// through a language switch. Group nodes hold a placeholder until they are opened; each
// opening reads that one group again from the database (one request) and nothing else.
//
// Connection parameter lines are shown with the value of every secret parameter hidden (the
// system's one test of a secret name), and database captions are masked the same way.
// Commands that drop or delete objects ask first and quote every name by the driver's rules.
// Main thread only.

#include "dbobjects/core/NodeTreeModel.h"

class TImporter;
class TImportManager;
class TImportInfo;

enum class TreeSide : unsigned char { None, Origin, Destination };

enum class TreeRole : unsigned char {
    // Fixed nodes.
    Root, // origin or destination root
    AuxRoot, // "Ausiliari"
    KindSection,
    DatabaseSection,
    ParamsSection,
    TablesSection,
    QueriesSection,
    StoredSection,
    GeneratorSection,
    ViewsSection,
    SysTablesSection,
    LayoutSection,
    // Content.
    KindEntry,
    DatabaseEntry,
    ParamLine,
    Table,
    View,
    SysTable,
    SavedQuery,
    LayoutFile,
    AuxTable,
    FieldsGroup,
    TriggerGroup,
    ConstraintsGroup,
    IndexesGroup,
    KeyGroup,
    Placeholder,
    Field,
    Trigger,
    Constraint,
    Index,
    KeyField,
    StoredProc,
    Generator,
    // The names the object tree gives these sections, which the shared group reading uses.
    StoredGroup = StoredSection,
    GeneratorGroup = GeneratorSection,
};

// How a node is drawn (TreeEmphasisRole): the window maps these to fonts and colours.
enum class TreeEmphasis : unsigned char {
    Normal,
    ActiveTable, // bold, one point larger, the active-table colour
    ViewTable, // light blue
    RootNode, // bold, one point larger, the base-node colour
    OriginTables, // bold, the origin colour
    DestinationTables, // bold, the destination colour
};

constexpr int TreeRoleRole = NodeRoleRole;
constexpr int TreeSideRole = Qt::UserRole + 2;
constexpr int TreeImageRole = NodeImageRole; // index of the node's icon, -1 none
constexpr int TreeEmphasisRole = Qt::UserRole + 4;

// One item of a context menu: a command Tag, a separator (tag -1, empty caption) or a submenu
// head (tag -1 with children).
struct TreeMenuItem {
    QString caption;
    int tag = -1;
    bool enabled = true;
    std::vector<TreeMenuItem> children;
    bool separator() const { return tag < 0 && caption == QLatin1String("-"); }
};

struct TableTreeNode;

class TTreeViewImpCore : public NodeTreeModel<TableTreeNode, TreeRole> {
    Q_OBJECT

public:
    using Node = TableTreeNode;

    explicit TTreeViewImpCore(QObject* parent = nullptr);
    ~TTreeViewImpCore() override;

    // ---- Binding ----
    void SetImporterOrg(TImporter* importer) { m_org = importer; }
    void SetImporterDest(TImporter* importer) { m_dest = importer; }
    TImporter* ImporterOrg() const { return m_org; }
    TImporter* ImporterDest() const { return m_dest; }
    void SetImportManager(TImportManager* pm) { m_pm = pm; }
    TImportManager* ImportManager() const { return m_pm; }
    bool MaskIP = false;

    // ---- Structure ----
    // Creates the 21 fixed nodes (once; a second call changes nothing).
    void Init();
    // Recaptions the fixed nodes in the current language; content keeps its captions.
    void ChangeLinguage();
    QModelIndex section(TreeSide side, TreeRole role) const;
    QModelIndex auxRoot() const;
    // roleOf, captionOf, childCaptions and child come with the model.
    TreeSide sideOf(const QModelIndex& index) const;

    // ---- Filling a side ----
    // The branch of a side from what the endpoint offers. The parameters are shown without
    // their repeated lines (the last of equal lines, ignoring case, stays); the caller's list
    // is left as it is, since it may be the connection's own. In a hidden run (the project says so
    // and is not an analysis) the branch is left alone and only tableName is opened. Otherwise the
    // sections are refilled and, unless noOpen, tableName is opened (a saved query of that
    // name first, on the origin) and the labels updated.
    void SetOrigine(const QStringList& params, const QString& kindCaption, const QString& dbCaption,
        const QStringList& tables, const QStringList& views, const QStringList& sysTables,
        const QString& tableName, bool expand, bool noOpen);
    void SetDestinazione(const QStringList& params, const QString& kindCaption,
        const QString& dbCaption, const QStringList& tables, const QStringList& views,
        const QStringList& sysTables, const QString& tableName, bool expand, bool noOpen);
    void UpdateParams(TreeSide side, const QStringList& params);
    // The table list of a side again, filtered by text (ignoring case). While FillEnabled is
    // false every fill stops adding nodes. The destination's filtered tables carry no groups.
    void ApplyFilter(TreeSide side, const QString& text);
    bool FillEnabled = true;
    QString Filter(TreeSide side) const
    {
        return side == TreeSide::Origin ? m_filterOrg : m_filterDest;
    }
    void AddAusiliariTreeView(const QString& name);
    void ClearNodeAusiliary();
    void AddQueryTreeView(const QString& name);
    void AddTableTreeView(const QString& name, bool origin);
    void ClearNodeOrg(bool all);
    void ClearNodeDest(bool all);
    void ClearTracciato();

    // ---- Choosing and changing sides ----
    // The selection dialog of the side, then the branch refilled; false when refused (rules
    // on the origin, a No on the destination's question) or cancelled.
    bool ImpostaOrigine(int kind);
    bool ImpostaDest();
    // Reconnects the side keeping its table: reopened when the new database still has it,
    // else "Reselect org. table" / "Reselect dest. table".
    bool EditOrigine();
    bool EditDestinazione();
    void UpdateOrg();
    void UpdateDest();
    // The table and view lists of the side read again; the search text stays.
    void RefreshOrg();
    void RefreshDestinazione();
    // Reconnects the side's database, then RefreshOrg / RefreshDestinazione.
    void RefreshDBOrg();
    void RefreshDBDest();
    // The origin's table list read again into the origin tables section (refresh 0: nothing),
    // each table with its "Fields" and "Key" groups, empty; the database section is emptied.
    void UpdateDBList(int refresh);
    void UpdatePathOrigine(const QString& path);
    void UpdatePathDestinazione(const QString& path);

    // ---- Active tables and opening ----
    QString NameTableOrg() const { return m_nameOrg; }
    QString NameTableDest() const { return m_nameDest; }
    void UpdateOrgTabella(const QString& name, bool open);
    void UpdateDestTabella(const QString& name, bool open);
    // Opens the table of the node with a row limit (-1 all, 0 structure only, n the first n
    // rows). Without ctrl a mapped project shows it in a viewer instead, keeping the sides.
    void OpenTableNode(const QModelIndex& index, bool ctrl, int limit);
    void OpenTableDestNode(const QModelIndex& index, bool ctrl, int limit);
    // True when the project has rules and both field lists hold fields.
    bool Mapped() const;

    // ---- Lazy reading ----
    // Reads the group of the node again (one request); nothing for other nodes.
    void Expand(const QModelIndex& index);
    // Unread comes with the model.

    // ---- Commands ----
    // The double click: true when the node called for the node to be opened without reading.
    void DoubleClick(const QModelIndex& index, bool ctrl);
    // The menu of a node; empty when it has none. A saved query and the saved-query section
    // have none: the right click opens the query in the editor (EditQuery), or a new one.
    std::vector<TreeMenuItem> MenuFor(const QModelIndex& index);
    // The saved query of that name (ignoring case) in the query editor, reopened afterwards
    // when an origin table or query is active.
    void EditQuery(const QString& name);
    // The origin's saved queries were listed: the names of those that are not views, and
    // whether the project has a saved-query table at all (false: the list window goes).
    std::function<void(const QStringList& plainQueries, bool hasTable)> OnSavedQueries;
    // Runs the command of a Tag on the node the last MenuFor was built for.
    void MenuProcess(int tag);
    // The Delete key: a saved query, removed when OnDeleteQuery authorises it.
    void DeleteKey(const QModelIndex& index);
    // The hint of a trigger or constraint node: read once per node and kept until the group is
    // read again, so hovering does not query the database on every move.
    QString Hint(const QModelIndex& index);

    // ---- Events ----
    std::function<void(int code, const QString& text)> OnClickNode;
    std::function<void()> OnSetOrigine;
    std::function<void(bool& autorize, const QString& name)> OnDeleteQuery;
    // OnHintElement comes with the model.
    std::function<void(int side)> OnDrawDB;
    std::function<void(const QString& path)> OnEditCSVStructure;
    std::function<void(const QString& path)> OnCheckCSVErrror;
    // The labels the window shows: origin, destination and both side by side.
    std::function<void(const QString& org, const QString& dest, const QString& main)> OnLabels;
    // The window expands (recursive or not) or sets the search text of a side without
    // raising its filter.
    std::function<void(const QModelIndex& index, bool recursive)> OnExpandNode;
    std::function<void(TreeSide side, const QString& text)> OnSearchText;

    // ---- Item model (the rest comes with the model) ----
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;

    // The display of a parameter line: the value of a secret parameter hidden.
    static QString MaskParamLine(const QString& line);
    // Drops repeated lines (ignoring case); the last of equal lines stays in its place.
    static void RemoveDuplicates(QStringList& params);

private:
    // The side and the emphasis of a node.
    QVariant nodeData(const Node* node, int role) const override;

    TImporter* m_org = nullptr;
    TImporter* m_dest = nullptr;
    TImportManager* m_pm = nullptr;
    QString m_nameOrg, m_nameDest, m_filterOrg, m_filterDest;
    QStringList m_tablesOrg, m_viewsOrg, m_sysOrg, m_tablesDest, m_viewsDest, m_sysDest;
    // What the last menu was built for, beside m_menuNode.
    QString m_copyText, m_elementTable, m_elementName;
    TreeSide m_menuSide = TreeSide::None;

    Node* sectionNode(TreeSide side, TreeRole role) const;
    void fillTables(TreeSide side, const QString& filter, bool groups);
    void fillList(
        TreeSide side, TreeRole sectionRole, TreeRole itemRole, const QStringList& list, int image);
    void fillSide(TreeSide side, const QStringList& params, const QString& kindCaption,
        const QString& dbCaption, const QStringList& tables, const QStringList& views,
        const QStringList& sysTables, const QString& tableName, bool expand, bool noOpen);
    void fillSavedQueries();
    bool hiddenRun() const;
    void openOrigin(const QString& name, int limit, bool link);
    void updateLabels();
    QString dbName(TImporter* importer) const;
    QString dbCaption(TImporter* importer) const;
    TImporter* importerOf(TreeSide side) const;
    TImportInfo* infoOf(TreeSide side) const;
    // The menu of a table or a view (MenuFor).
    void tableMenu(std::vector<TreeMenuItem>& m, Node* n, TImporter* imp, TImportInfo* info,
        const QString& copy, int script, bool onDb);
    // The menu of a trigger, stored procedure, field, generator, constraint or index, or of
    // the group that holds them (MenuFor).
    void objectMenu(
        std::vector<TreeMenuItem>& m, Node* n, TImporter* imp, const QString& copy, bool onDb);
    void refreshSide(TreeSide side);
    void updateSide(TreeSide side);
    void refreshDbSide(TreeSide side);
    void updatePath(TreeSide side, const QString& path);
    bool connectSide(TreeSide side, bool clearTable, int kind);
    // Connects a side again, keeping the table it had open (EditOrigine, EditDestinazione).
    bool editSide(TreeSide side);
    void readGroup(Node* node);
    // The sequence, field, index, trigger, view and routine editors of the menu, through the
    // inspector.
    void objectCommand(int tag);
    // The new-table dialog on the fields of the selected table (707, 708, 710, 711); the SQL
    // table is made on target (see sqlTarget), the fields are read through imp.
    void structureCommand(TImporter* imp, TImporter* target, bool sqlMode);
    // Where the SQL table made from a table of side goes: that side's database, or else the
    // other side's (a file origin's table becomes a table of the destination database); null
    // when neither side is a database.
    TImporter* sqlTarget(TreeSide side) const;
    void expandNode(Node* node, bool recursive);
    void dropCommand(int tag);
    void markModified();
    QString fixedCaption(TreeSide side, TreeRole role) const;
};
