/*
 * Keeps the object tree of the main origin and of extra origins, and turns double clicks and menu
 * commands into calls on an origin's TImportInfo or on the query model. An origin is known by its
 * name, empty for the main one; nodes take it from their parent, and importerOf turns it back into
 * an endpoint. The main origin's tables, views and system tables are held in m_tables, m_views and
 * m_sysTables and laid out again through m_filter, while the groups read by readGroup are filled
 * from the database on demand. MenuFor has to run before MenuProcess, because it stores the node
 * and the names the command works on.
 */
#include "dbobjects/core/TListViewSQLCore.h"

#include "dbobjects/core/NodeTreeModelImpl.h"
#include "dbobjects/core/ObjectTreeQueryLink.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TreeGroupRead.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/SecretMask.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QMap>

struct ObjTreeNode : TreeNodeBase<ObjTreeNode, ObjRole> {
    QString origin; // the extra origin's name; empty for the main origin

    // A child belongs to its parent's origin.
    void inheritFrom(const ObjTreeNode& parentNode) { origin = parentNode.origin; }
    // The table, view or system table the node belongs to; null when none.
    const ObjTreeNode* tableNode() const
    {
        // The walk starts at the node itself, so a table gives itself, and a field goes up through
        // its fields group to the table above it.
        for (const ObjTreeNode* n = this; n; n = n->parent)
            if (n->role == ObjRole::Table || n->role == ObjRole::View
                || n->role == ObjRole::SysTable)
                return n;
        return nullptr;
    }
};

// Explicit instantiation: the template's members are generated here for this node type, so
// ObjTreeNode has to be complete above this line.
template class NodeTreeModel<ObjTreeNode, ObjRole>;

namespace {

using Node = TListViewSQLCore::Node;

const QString kPlaceholder = QStringLiteral("Blanck");
// Caption of the single child that resetLazy puts under a stored-procedure or generator group not
// read yet.
const QString kBlank = QStringLiteral("Blank");
// The mask has a fixed length, so it does not show how long the hidden value is.
const QString kStars = QString(31, u'*');

// The main root's groups in their order, with their icons.
struct GroupDef {
    ObjRole role;
    int image;
};
const GroupDef kMainGroups[] = {
    { ObjRole::KindGroup, 3 },
    { ObjRole::DatabaseGroup, 4 },
    { ObjRole::ParamsGroup, 7 },
    { ObjRole::TablesGroup, 2 },
    { ObjRole::QueriesGroup, 6 },
    { ObjRole::StoredGroup, 11 },
    { ObjRole::GeneratorGroup, 13 },
    { ObjRole::ViewsGroup, 14 },
    { ObjRole::SysTablesGroup, 15 },
};

// Keys the tree hides beyond every secret name: client and application identifiers, the
// refresh token, the driver and the database.
const char* const kHiddenKeys[]
    = { "Id=", "Secret=", "Key=", "RTK=", "Password=", "DriverID=", "Database=" };

// The field name of an inspector line "NAME [TYPE] ...", without the blank before the bracket.
QString fieldNameOf(const QString& line)
{
    // Cuts at the first bracket: "CODE [VARCHAR] [20]" gives "CODE". A line without a bracket is
    // taken whole, trimmed.
    const int bracket = line.indexOf(u'[');
    return (bracket >= 0 ? line.left(bracket) : line).trimmed();
}

// The kind chooser of an extra origin's endpoint: a child of the endpoint, so that it is freed
// after the endpoint has let go of it.
class KindsHolder : public QObject {
public:
    explicit KindsHolder(QObject* owner)
        : QObject(owner)
    {
    }
    ChoiceListModel kinds;
};

} // namespace

TListViewSQLCore::TListViewSQLCore(QObject* parent)
    : NodeTreeModel(parent)
{
}

TListViewSQLCore::~TListViewSQLCore() = default;

// ---- Captions ----

QString TListViewSQLCore::rootCaption(ObjRole role)
{
    // An empty result means the role has no fixed caption; ChangeLinguage relies on that to leave
    // such a node's text alone.
    switch (role) {
    case ObjRole::OriginRoot:
        return plat::txt("IDS_TW10", "Origine");
    case ObjRole::KindGroup:
        return plat::txt("IDS_TW11", "Driver");
    case ObjRole::DatabaseGroup:
        return plat::txt("IDS_TW12", "Database");
    case ObjRole::ParamsGroup:
        return plat::txt("TTreeViewImp_Params", "Params");
    case ObjRole::TablesGroup:
        return plat::txt("IDS_TW13", "Tabelle Origine");
    case ObjRole::QueriesGroup:
        return plat::txt("IDS_TW14", "Query Origine");
    case ObjRole::StoredGroup:
        return plat::txt("TTreeViewImp_Stored", "Stored Proc");
    case ObjRole::GeneratorGroup:
        return plat::txt("TTreeViewImp_Generator", "Generator");
    case ObjRole::ViewsGroup:
        return plat::txt("TTreeViewImp_View", "View");
    case ObjRole::SysTablesGroup:
        return plat::txt("TTreeViewImp_SysTable", "SysTable");
    default:
        return {};
    }
}

// ---- Nodes ----

void TListViewSQLCore::expandNode(Node* node)
{
    if (!node || !OnExpandNode)
        return;
    // While m_filling is set, Expand returns at once, so opening a node from code does not start
    // another catalogue read. The former value is put back instead of false, so that a nested call
    // does not end the guard of the outer one.
    const bool was = m_filling;
    m_filling = true;
    OnExpandNode(indexOf(node));
    m_filling = was;
}

Node* TListViewSQLCore::rootNode(const QString& origin) const
{
    // The name is compared exactly, case included; the empty name finds the main root. The result
    // is null until that root has been added.
    for (const auto& r : m_root->children)
        if (r->role == ObjRole::OriginRoot && r->origin == origin)
            return r.get();
    return nullptr;
}

Node* TListViewSQLCore::groupNode(const QString& origin, ObjRole role) const
{
    Node* r = rootNode(origin);
    if (!r)
        return nullptr;
    // Only the direct children of the root are searched. An extra origin has just four groups, so
    // asking it for views, stored procedures or generators gives null, and callers must test for
    // it.
    for (const auto& g : r->children)
        if (g->role == role)
            return g.get();
    return nullptr;
}

QModelIndex TListViewSQLCore::originRoot(const QString& origin) const
{
    return indexOf(rootNode(origin));
}

QModelIndex TListViewSQLCore::group(const QString& origin, ObjRole role) const
{
    return indexOf(groupNode(origin, role));
}

QString TListViewSQLCore::originOf(const QModelIndex& index) const
{
    return nodeOf(index)->origin;
}

TImporter* TListViewSQLCore::importerOf(const QString& origin) const
{
    // The main endpoint is the one last given to SetLabelOrigine. Any other name is looked up in
    // the query model, so an extra origin has no endpoint here before it is inserted there or
    // after it is erased.
    if (origin.isEmpty())
        return m_main;
    return QueryManagerQV ? QueryManagerQV->ExternalOrigin(origin) : nullptr;
}

TImportInfo* TListViewSQLCore::infoOf(const QString& origin) const
{
    TImporter* imp = importerOf(origin);
    return imp ? imp->ImportInfo : nullptr;
}

// ---- Set-up ----

void TListViewSQLCore::Init()
{
    // Both SetLabelOrigine and FitTableOrigine call this, in whichever order the host uses them;
    // the first call builds the fixed nodes and later ones find the root and leave it.
    if (rootNode(QString()))
        return;
    Node* root = add(m_root.get(), ObjRole::OriginRoot, rootCaption(ObjRole::OriginRoot), 1);
    for (const GroupDef& g : kMainGroups)
        add(root, g.role, rootCaption(g.role), g.image);
}

QString TListViewSQLCore::MaskParamLine(const QString& line)
{
    const int eq = line.indexOf(u'=');
    // A line without "=", or one that starts with it, has no name to judge and goes straight to
    // the general masking below.
    if (eq > 0) {
        bool hidden = plat::isSecretName(line.left(eq).trimmed());
        // The key is searched in the whole line and with its case, so a longer name ending in it
        // is caught too: "Client_Id=77" contains "Id=" and becomes "Client_Id=" followed by the
        // stars.
        for (const char* key : kHiddenKeys)
            hidden = hidden || line.contains(QLatin1String(key));
        if (hidden)
            return line.left(eq + 1) + kStars;
    }
    return plat::maskSecretAssignments(line);
}

void TListViewSQLCore::SetLabelOrigine(TImporter* importer, const QStringList& params,
    const QString& kindCaption, const QString& location)
{
    Q_UNUSED(location);
    Init();
    m_main = importer;
    if (Node* g = groupNode(QString(), ObjRole::KindGroup)) {
        clearChildren(g);
        add(g, ObjRole::KindEntry, kindCaption, -1);
        expandNode(g);
    }
    if (Node* g = groupNode(QString(), ObjRole::DatabaseGroup)) {
        clearChildren(g);
        // Without an importer the entry is still added, with an empty caption.
        add(g, ObjRole::DatabaseEntry,
            importer ? plat::maskSecretAssignments(importer->GetDataBaseName(false)) : QString(),
            -1);
        expandNode(g);
    }
    if (Node* g = groupNode(QString(), ObjRole::ParamsGroup)) {
        clearChildren(g);
        // Sorted ignoring case, the first of equal lines kept; the caller's list stays as it
        // is (it may be the connection's own).
        QMap<QString, QString> sorted;
        // The lower-case text is the key and the line as written is the value, and QMap walks its
        // keys in order. "Server=A", "server=a", "Database=x" therefore show as "Database=x",
        // "Server=A".
        for (const QString& line : params)
            if (!sorted.contains(line.toLower()))
                sorted.insert(line.toLower(), line);
        // Masking comes after sorting and removing duplicates, so two lines that differ only in a
        // hidden value both stay, and look the same in the tree.
        for (const QString& line : std::as_const(sorted))
            if (!line.trimmed().isEmpty())
                add(g, ObjRole::ParamLine, MaskParamLine(line), 7);
    }
}

void TListViewSQLCore::FitTableOrigine(
    const QStringList& tables, const QStringList* views, const QStringList* sysTables)
{
    Init();
    m_tables = tables;
    // A null pointer means "not given" and keeps the names of an earlier call; an empty list
    // clears them.
    if (views)
        m_views = *views;
    if (sysTables)
        m_sysTables = *sysTables;
    // The invalid index selects the main origin, and the filter in force is applied again to the
    // new names. With FilterDisabled set the lists are stored but the tree is not filled from
    // them.
    ApplyFilter(m_filter, QModelIndex());
}

void TListViewSQLCore::FitQueryOrigine(plat::DataSet* queries)
{
    Node* g = groupNode(QString(), ObjRole::QueriesGroup);
    // Without the group or an open dataset the saved queries already shown are left as they are.
    if (!g || !queries || !queries->Active())
        return;
    clearChildren(g);
    // The dataset is read from its first row to its end and its cursor stays there; a caller that
    // needs its position has to keep it.
    queries->First();
    while (!queries->Eof()) {
        if (plat::Field* f = queries->FieldByName(QStringLiteral("NAME")))
            add(g, ObjRole::SavedQuery, f->AsString(), 6);
        queries->Next();
    }
    expandNode(g);
}

void TListViewSQLCore::ChangeLinguage()
{
    // Only the fixed nodes are recaptioned, found by their role: content keeps its names.
    for (const auto& r : m_root->children) {
        // The root of an extra origin shows the origin's own name, which is not translated.
        if (r->origin.isEmpty())
            r->caption = rootCaption(ObjRole::OriginRoot);
        for (const auto& g : r->children) {
            // The parameters group of an extra origin carries the fixed "*****" given by
            // addOriginNodes, so it is skipped here.
            if (g->role == ObjRole::ParamsGroup && !r->origin.isEmpty())
                continue;
            const QString c = rootCaption(g->role);
            if (!c.isEmpty())
                g->caption = c;
        }
        childrenChanged(r.get());
    }
    childrenChanged(m_root.get());
    // The groups below the tables lie deeper than the two levels walked above and are recaptioned
    // separately.
    recaptionTableGroups(m_root.get(), [this](const Node* n) { childrenChanged(n); });
}

// ---- Filling ----

void TListViewSQLCore::fillTables(Node* group, const QString& filter)
{
    const QString origin = group->origin;
    TImporter* imp = importerOf(origin);
    // The main origin shows m_tables; an extra one shows its endpoint's own list. When that
    // endpoint or its list is missing, the group ends up empty and does not borrow the main
    // origin's names.
    const QStringList* list = &m_tables;
    QStringList own;
    if (!origin.isEmpty()) {
        if (imp && imp->GetListTable())
            own = imp->GetListTable()->Strings();
        list = &own;
    }
    TImportInfo* info = imp ? imp->ImportInfo : nullptr;
    // Each origin's own driver says which groups its tables have.
    const bool triggers = info && info->AsTriggerRead();
    const bool constraints = info && info->AsConstraintsRead();
    const bool keys = info && info->AsKeyRead();
    clearChildren(group);
    // The nodes are built apart and attached in one insertion: a database of thousands of
    // tables is one change for the view.
    std::vector<std::unique_ptr<Node>> kids;
    for (const QString& name : *list) {
        // The filter must arrive in upper case, because only the name is converted here: "ORD"
        // matches "orders" and "Old_Orders". An empty filter lets each name through.
        if (!filter.isEmpty() && !name.toUpper().contains(filter))
            continue;
        auto t = group->makeChild(ObjRole::Table, name, 2);
        addTableGroups(t.get(), triggers, constraints, keys, kPlaceholder);
        kids.push_back(std::move(t));
    }
    setChildren(group, std::move(kids));
    expandNode(group);
}

void TListViewSQLCore::fillNames(
    Node* group, ObjRole role, const QStringList& names, const QString& filter, int image)
{
    // The group is not opened here, unlike in fillTables: the callers open the views and leave the
    // system tables as they are.
    clearChildren(group);
    std::vector<std::unique_ptr<Node>> kids;
    for (const QString& name : names) {
        if (!filter.isEmpty() && !name.toUpper().contains(filter))
            continue;
        auto t = group->makeChild(role, name, image);
        // The three switches are off, so a view or system table gets no group for triggers,
        // constraints or keys, whatever the driver can list.
        addTableGroups(t.get(), false, false, false, kPlaceholder);
        kids.push_back(std::move(t));
    }
    setChildren(group, std::move(kids));
}

void TListViewSQLCore::resetLazy(const QString& origin)
{
    for (ObjRole r : { ObjRole::StoredGroup, ObjRole::GeneratorGroup })
        if (Node* g = groupNode(origin, r)) {
            // Drops what an earlier expansion read, so that the next one asks the database again.
            // The one placeholder child is needed because a Qt view offers no branch to open on a
            // node without children. Origins without these groups are passed over.
            clearChildren(g);
            add(g, ObjRole::Placeholder, kBlank, -1);
        }
}

void TListViewSQLCore::ApplyFilter(const QString& text, const QModelIndex& selected)
{
    if (FilterDisabled)
        return;
    // Kept in upper case, as fillTables and fillNames expect, and used again when FitTableOrigine
    // brings new lists.
    m_filter = text.toUpper();
    // The origin of the selected node; the main origin when none is selected.
    QString origin;
    if (selected.isValid()) {
        origin = nodeOf(selected)->origin;
        // A node may name an origin that no longer has an endpoint; the filter then works on the
        // main origin.
        if (!origin.isEmpty() && !importerOf(origin))
            origin.clear();
    }
    if (Node* g = groupNode(origin, ObjRole::TablesGroup)) {
        fillTables(g, m_filter);
        resetLazy(origin);
    }
    // Views and system tables are groups of the main root only, filled from lists that belong to
    // the main origin.
    if (origin.isEmpty()) {
        if (Node* g = groupNode(origin, ObjRole::ViewsGroup)) {
            fillNames(g, ObjRole::View, m_views, m_filter, 14);
            expandNode(g);
        }
        if (Node* g = groupNode(origin, ObjRole::SysTablesGroup))
            fillNames(g, ObjRole::SysTable, m_sysTables, m_filter, 15);
    }
    // The test is needed since front() on an empty vector is undefined, and the tree has no root
    // before Init.
    if (!m_root->children.empty())
        expandNode(m_root->children.front().get());
}

// ---- Lazy loading ----

void TListViewSQLCore::Expand(const QModelIndex& index)
{
    // An expansion made by expandNode arrives with m_filling set and must not read. One made by
    // the user reads the group afresh each time, not just the first.
    if (m_filling || !index.isValid())
        return;
    Node* n = nodeOf(index);
    if (!isTreeGroup(n->role))
        return;
    readGroup(n);
}

void TListViewSQLCore::UpdateListNode(const QModelIndex& index)
{
    // Reads even while m_filling is set, which is the difference from Expand; readGroup itself
    // turns away nodes that are not groups.
    if (index.isValid())
        readGroup(nodeOf(index));
}

void TListViewSQLCore::readGroup(Node* n)
{
    if (!n || !isTreeGroup(n->role))
        return;
    TImportInfo* info = infoOf(n->origin);
    if (!info)
        return;
    const Node* tableNode = n->tableNode();
    const QString table = tableNode ? tableNode->caption : QString();
    // Stored procedures and generators belong to the whole database; the other groups need a table
    // name and are not read without one.
    if (n->role != ObjRole::StoredGroup && n->role != ObjRole::GeneratorGroup && !tableNode)
        return;
    TreeGroupRead<ObjRole> read;
    // The read comes before the clearing, so a false result or an exception leaves the old
    // children in place. A read that returns true but with ok unset or an empty list does clear
    // the group.
    if (!readTreeGroup(*info, n->role, table, true, read))
        return;
    clearChildren(n);
    if (read.ok && !read.list.isEmpty()) {
        std::vector<std::unique_ptr<Node>> kids;
        for (const QString& s : read.list) {
            auto c = n->makeChild(read.childRole, s, read.image);
            // In the fields group the icon depends on the key and not on read.image: the line "ID
            // [INTEGER]" is cut to "ID" and looked up ignoring case, so a key listed as "id" still
            // gives icon 8, and other fields get 3.
            if (n->role == ObjRole::FieldsGroup)
                c->image = read.keys.contains(fieldNameOf(s), Qt::CaseInsensitive) ? 8 : 3;
            kids.push_back(std::move(c));
        }
        setChildren(n, std::move(kids));
    }
    expandNode(n);
}

// ---- Origins ----

QString TListViewSQLCore::originDatabaseText(TImporter* importer) const
{
    QString s = plat::maskSecretAssignments(importer->GetDataBaseName(false));
    if (m_main && !m_main->GetCatalogo().isEmpty())
        s += QStringLiteral(" [") + importer->GetCatalogo() + u']';
    if (m_main && !m_main->GetSchema().isEmpty())
        s += QStringLiteral(" [") + importer->GetSchema() + u']';
    return s;
}

void TListViewSQLCore::addOriginNodes(const QString& name, TImporter* importer)
{
    const QString database = originDatabaseText(importer);
    auto r = m_root->makeChild(ObjRole::OriginRoot, name, 1);
    // Has to be set before any child is added: children copy their parent's origin, and makeChild
    // has just given this node the empty one of the invisible root.
    r->origin = name;
    Node* root = append(m_root.get(), std::move(r));
    add(add(root, ObjRole::KindGroup, rootCaption(ObjRole::KindGroup), 3), ObjRole::KindEntry,
        importer->TipoDriver, -1);
    add(add(root, ObjRole::DatabaseGroup, rootCaption(ObjRole::DatabaseGroup), 4),
        ObjRole::DatabaseEntry, database, -1);
    // The connection's parameters are not listed for an extra origin; its masked database text
    // stands in their place.
    add(add(root, ObjRole::ParamsGroup, QStringLiteral("*****"), 7), ObjRole::ParamLine, database,
        -1);
    Node* tables = add(root, ObjRole::TablesGroup, rootCaption(ObjRole::TablesGroup), 2);
    // fillTables finds the endpoint by the origin's name, so it must already be in the query model
    // and have its table names loaded, otherwise the group stays empty. The empty filter shows
    // each table, whatever is typed for the main origin.
    fillTables(tables, QString());
    expandNode(root);
}

bool TListViewSQLCore::AddNewOrigine()
{
    plat::Ui& ui = plat::Ui::instance();
    const std::optional<QString> typed
        = ui.inputText(plat::txt("TListViewSQL_NewOriginName", "Nome:"),
            plat::txt("TListViewSQL_NewOriginDefault", "Nuova Origine"),
            plat::txt("TListViewSQL_NewOriginCaption", "Nome nuova origine"));
    // A cancelled prompt adds nothing.
    if (!typed || typed->trimmed().isEmpty())
        return false;
    const QString name = typed->trimmed();
    // The main root's caption is compared exactly, the names of the other origins ignoring case:
    // with "Sales" present, "SALES" is refused.
    bool used = name == rootCaption(ObjRole::OriginRoot);
    if (QueryManagerQV)
        for (const QString& other : QueryManagerQV->ExternalOriginNames())
            used = used || other.compare(name, Qt::CaseInsensitive) == 0;
    if (used) {
        ui.warn(plat::txt(
            "TListViewSQL_NameInUse", "Nome nuova origine già utilizzato\nCambiare nome!"));
        return false;
    }
    if (!QueryManagerQV)
        return false;
    // The endpoint, its kind chooser and its inspector are one object tree: whatever happens
    // before it joins the query model, it is freed whole here.
    auto origin = std::make_unique<TImporter>();
    origin->SetName(QStringLiteral("OrigineEsterna"));
    origin->SetTipoLista(tlOrigine);
    origin->SetOrgDriver(&(new KindsHolder(origin.get()))->kinds);
    // The new endpoint starts with the main one's kind, driver and mapping, which have to be in
    // place before Connect is called.
    if (m_main) {
        origin->ImportManager = m_main->ImportManager;
        origin->bDES = m_main->bDES;
        origin->NetHTTPRequest = m_main->NetHTTPRequest;
        origin->TipoFile = m_main->TipoFile;
        origin->SetMasterDriver(m_main->GetMasterDriver());
        origin->SetMappingName(m_main->GetMappingName());
    }
    // The inspector is a child of the endpoint, which therefore frees it; SetImportInfo binds the
    // two.
    origin->SetImportInfo(new TImportInfo(origin.get()));
    // On failure the unique_ptr destroys the endpoint with its children, and neither the tree nor
    // the query model has been touched.
    if (!origin->Connect(true, -1))
        return false;
    // Loads the names that addOriginNodes reads through GetListTable, so it must come first.
    origin->GetTableNames();
    // The plain pointer is taken before the move, since origin is null afterwards.
    TImporter* imp = origin.get();
    QueryManagerQV->InsertExternalOrigin(name, std::move(origin));
    addOriginNodes(name, imp);
    return true;
}

bool TListViewSQLCore::AddNewOrigine(const QString& name, TImporter* importer)
{
    // A name that already has a root is refused, which includes the empty name once Init has run.
    if (!importer || rootNode(name))
        return false;
    addOriginNodes(name, importer);
    return true;
}

void TListViewSQLCore::RefreshOrg(const QString& origin)
{
    TImporter* imp = importerOf(origin);
    if (!imp)
        return;
    imp->GetTableNames();
    if (!origin.isEmpty()) {
        if (Node* g = groupNode(origin, ObjRole::TablesGroup))
            fillTables(g, QString());
        return;
    }
    // The host's search text and m_filter are cleared together, because the groups below are
    // filled without a filter; a filter left behind would hide names again at the next
    // FitTableOrigine.
    if (OnClearSearch)
        OnClearSearch();
    m_filter.clear();
    if (Node* g = groupNode(origin, ObjRole::TablesGroup)) {
        m_tables = imp->GetListTable() ? imp->GetListTable()->Strings() : QStringList();
        fillTables(g, QString());
    }
    if (Node* g = groupNode(origin, ObjRole::ViewsGroup)) {
        m_views = imp->GetListView() ? imp->GetListView()->Strings() : QStringList();
        fillNames(g, ObjRole::View, m_views, QString(), 14);
        expandNode(rootNode(origin));
    }
    resetLazy(origin);
}

bool TListViewSQLCore::DeleteKey(const QModelIndex& index)
{
    Node* n = nodeOf(index);
    // Only the root of an extra origin known to the query model can be removed; the main root and
    // the nodes below any root are refused.
    if (n == m_root.get() || n->role != ObjRole::OriginRoot || n->origin.isEmpty()
        || !QueryManagerQV || !QueryManagerQV->ExternalOrigin(n->origin))
        return false;
    // Copied because the node, and its origin with it, is gone after removeNode. The nodes go
    // before the endpoint, so that none is left naming an erased origin.
    const QString name = n->origin;
    removeNode(n);
    QueryManagerQV->EraseExternalOrigin(name);
    return true;
}

// ---- Actions ----

void TListViewSQLCore::addToQuery(const QString& name)
{
    if (!QueryManagerQV)
        return;
    QueryManagerQV->AddTable(OrgMasterDriver, OrgTipoFile, name);
    QueryManagerQV->EditSchema(true);
}

void TListViewSQLCore::DoubleClick(const QModelIndex& index)
{
    Node* n = nodeOf(index);
    if (n == m_root.get())
        return;
    const bool main = n->origin.isEmpty();
    const Node* table = n->tableNode();
    switch (n->role) {
    case ObjRole::Table:
    case ObjRole::View:
        CurrentObject = n->caption;
        // A table of an extra origin can only go to the host's handler, together with its endpoint
        // and origin name; without a handler nothing happens, since addToQuery passes no origin.
        if (!main) {
            if (n->role == ObjRole::Table && OnCustomAddTable)
                OnCustomAddTable(CurrentObject, importerOf(n->origin), n->origin);
            return;
        }
        // An assigned handler replaces the standard way entirely: OnBeforeAddTable is not called
        // and the query model is not touched.
        if (OnCustomAddTable) {
            OnCustomAddTable(CurrentObject, m_main, QString());
            return;
        }
        if (OnBeforeAddTable)
            OnBeforeAddTable();
        addToQuery(CurrentObject);
        return;
    case ObjRole::StoredProc:
        if (main && infoOf(QString()))
            infoOf(QString())->ExecuteProcedure(n->caption);
        return;
    case ObjRole::Trigger:
        // The trigger's table is needed as well as its name, and it is taken from the nodes above.
        if (main && table && table->role == ObjRole::Table && infoOf(QString()))
            infoOf(QString())->EditTrigger(n->caption, table->caption);
        return;
    case ObjRole::Generator:
        if (main && infoOf(QString()))
            infoOf(QString())->EditGenerator(n->caption);
        return;
    case ObjRole::SavedQuery:
        if (OnCustomAddQuery)
            OnCustomAddQuery(n->caption, m_main, QString());
        return;
    default:
        return;
    }
}

void TListViewSQLCore::AddTable(const QModelIndex& selected)
{
    Node* n = nodeOf(selected);
    if (n == m_root.get() || !groupNode(QString(), ObjRole::TablesGroup))
        return;
    if (OnCustomAddTable) {
        OnCustomAddTable(n->caption, m_main, QString());
        return;
    }
    if (OnBeforeAddTable)
        OnBeforeAddTable();
    if (n->role == ObjRole::Table && n->origin.isEmpty())
        addToQuery(n->caption);
}

std::vector<ObjTreeMenuItem> TListViewSQLCore::MenuFor(const QModelIndex& index)
{
    std::vector<ObjTreeMenuItem> m;
    Node* n = menuTarget(index);
    if (!n)
        return m;
    // This and the Current... members are what MenuProcess later reads: the command gets only a
    // tag, so each case must store the names its tags need.
    SelectedText = n->caption;
    const bool main = n->origin.isEmpty();
    const Node* table = n->tableNode();
    auto item = [&m](const QString& caption, int tag) { m.push_back({ caption, tag }); };
    const QString copy = plat::txt("TTreeViewImp_Copy", "Copy ") + SelectedText;
    switch (n->role) {
    case ObjRole::Table:
        // A table of an extra origin leaves the switch with an empty menu and so gets just the
        // copy item added at the end.
        if (!main)
            break;
        CurrentObject = n->caption;
        item(plat::txt("TListViewSQL_AddTable", "Add Table to schema SQL"), 0);
        item(plat::txt("TListViewSQL_ShowTable", "Show table [") + n->caption + u']', 1);
        // The main origin may list a view among its tables; such an entry also gets the command
        // that shows its source.
        if (m_views.contains(n->caption, Qt::CaseInsensitive))
            item(plat::txt("TListViewSQL_EditView", "Edit SQL View [") + n->caption + u']', 202);
        if (!SelectedText.isEmpty())
            item(copy, 9999);
        m_menuNode = n;
        return m;
    case ObjRole::View:
        CurrentObject = n->caption;
        item(plat::txt("TListViewSQL_AddView", "Add View to schema SQL"), 200);
        item(plat::txt("TListViewSQL_ShowView", "Show View [") + n->caption + u']', 201);
        item(plat::txt("TListViewSQL_EditView", "Edit SQL View [") + n->caption + u']', 202);
        m_menuNode = n;
        return m;
    case ObjRole::StoredGroup:
        item(plat::txt("TTreeViewImp_NewStoredProc", "New Stored proc.."), 700);
        break;
    case ObjRole::StoredProc:
        CurrentStoredProc = n->caption;
        item(plat::txt("TTreeViewImp_NewStoredProc", "New Stored proc.."), 700);
        item(plat::txt("TTreeViewImp_ShowCodeStoredProc", "Show code Stored proc.."), 701);
        item(plat::txt("TTreeViewImp_DeleteStoredProc", "Delete Stored proc.."), 702);
        item(copy, 9999);
        break;
    case ObjRole::TriggerGroup:
        // The table is not tested for null here or in the cases below: these groups are only built
        // under a table, view or system table node, and a new place for them would need a test.
        CurrentTable = table->caption;
        item(plat::txt("TTreeViewImp_NewTrigger", "New Trigger.."), 600);
        break;
    case ObjRole::Trigger:
        CurrentTable = table->caption;
        CurrentTrigger = n->caption;
        item(plat::txt("TTreeViewImp_NewTrigger", "New Trigger.."), 600);
        item(plat::txt("TListViewSQL_EditTrigger", "Edit/Show Trigger [") + n->caption + u']', 601);
        item(plat::txt("TListViewSQL_DeleteTrigger", "Delete trigger [") + n->caption + u']', 602);
        item(copy, 9999);
        break;
    case ObjRole::ConstraintsGroup:
        CurrentTable = table->caption;
        item(plat::txt("TListViewSQL_NewConstraint", "New Constraints"), 850);
        break;
    case ObjRole::Constraint:
        CurrentTable = table->caption;
        CurrentElement = n->caption;
        item(plat::txt("TListViewSQL_DropConstraint", "Drop Constraints: [") + n->caption + u']',
            855);
        break;
    case ObjRole::IndexesGroup:
        CurrentTable = table->caption;
        item(plat::txt("TListViewSQL_NewIndex", "New index"), 892);
        break;
    case ObjRole::Index:
        CurrentTable = table->caption;
        CurrentElement = n->caption;
        item(plat::txt("TListViewSQL_DropIndex", "Drop index: [") + n->caption + u']', 890);
        break;
    case ObjRole::FieldsGroup:
        CurrentTable = table->caption;
        item(plat::txt("TTreeViewImp_NewField", "New Field:"), 885);
        break;
    case ObjRole::Field:
        CurrentTable = table->caption;
        // The commands need the bare column name, "QTY" from "QTY [INTEGER]", while the copy item
        // takes the whole caption from SelectedText.
        CurrentElement = fieldNameOf(n->caption);
        item(plat::txt("TListViewSQL_DropField", "Drop Field: [") + CurrentElement + u']', 875);
        item(plat::txt("TListViewSQL_ChangeFieldType", "Change Field Type: [") + CurrentElement
                + u']',
            876);
        item(plat::txt("TTreeViewImp_NewField", "New Field:"), 885);
        item(copy, 9999);
        break;
    case ObjRole::TablesGroup:
        item(plat::txt("IDS_LW4", "Refresh lista"), 101);
        item(plat::txt("TTreeViewImp_NewTable", "New Table"), 996);
        break;
    default:
        break;
    }
    // Nodes without commands of their own can at least be copied; the roots, direct children of
    // the invisible one, get no menu.
    if (m.empty() && n->parent != m_root.get())
        item(copy, 9999);
    if (!m.empty())
        m_menuNode = n;
    return m;
}

Node* TListViewSQLCore::groupOf(Node* node) const
{
    if (!node)
        return nullptr;
    // A group gives itself and an entry its parent group, so New index on the group and Drop index
    // on an entry both refresh the same indexes group. Null when neither is a group that can be
    // read.
    if (isTreeGroup(node->role))
        return node;
    return node->parent && isTreeGroup(node->parent->role) ? node->parent : nullptr;
}

void TListViewSQLCore::refreshGroup(Node* node)
{
    if (Node* g = groupOf(node))
        readGroup(g);
}

void TListViewSQLCore::MenuProcess(int tag)
{
    Node* n = m_menuNode;
    if (!n)
        return;
    // A copy, not a reference: RefreshOrg rebuilds the groups while it still uses this name.
    const QString origin = n->origin;
    TImporter* imp = importerOf(origin);
    TImportInfo* info = infoOf(origin);
    // Every command acts on the node's own origin; a refresh follows only what ran.
    auto refreshed = [this, n](bool ran) {
        // The refresh must be the last use of n: when n is an entry, reading its group again
        // clears the group's children, n among them.
        if (ran)
            refreshGroup(n);
    };
    // The commands of this first switch can do without an inspector or test for it themselves;
    // those of the second rely on the null test between the two.
    switch (tag) {
    case 0:
    case 200:
        if (OnCustomAddTable)
            OnCustomAddTable(CurrentObject, m_main, QString());
        else
            addToQuery(CurrentObject);
        return;
    case 1:
    case 201:
        if (OnShowTable)
            OnShowTable(m_main, CurrentObject);
        else if (m_main)
            m_main->ShowTable(CurrentObject, QString());
        return;
    case 101:
        RefreshOrg(origin);
        return;
    case 202:
        if (QueryManagerQV && info) {
            QueryManagerQV->SetSqlText(info->GetViewSource(CurrentObject));
            if (OnShowSourceQueryView)
                OnShowSourceQueryView();
        }
        return;
    case 9999:
        plat::Ui::instance().setClipboardText(SelectedText);
        return;
    default:
        break;
    }
    if (!info)
        return;
    switch (tag) {
    case 600:
        refreshed(info->NewTrigger(CurrentTable));
        return;
    case 601: {
        // The host's editor sees the trigger for the one edit, also when it fails.
        struct Lend {
            TImportInfo* info;
            ~Lend() { info->OnEditTrigger = nullptr; }
        } lend { info };
        // When the host has assigned no editor, this passes on an empty handler and EditTrigger
        // opens its own window.
        info->OnEditTrigger = OnEditTrigger;
        info->EditTrigger(CurrentTrigger, CurrentTable);
        return;
    }
    case 602:
        refreshed(info->DeleteTrigger(CurrentTrigger, CurrentTable));
        return;
    case 700:
        refreshed(info->NewStored());
        return;
    case 701:
        // With a handler the routine's text is read here and handed over; otherwise the inspector
        // reads it and opens its own window.
        if (OnEditStored)
            OnEditStored(CurrentStoredProc, info->GetStored(CurrentStoredProc));
        else
            info->EditStored(CurrentStoredProc);
        return;
    case 702:
        refreshed(info->DeleteStored(CurrentStoredProc));
        return;
    case 850: {
        // The foreign-key dialog of the table, asked for by name.
        QVariantMap inputs;
        // The endpoint is not null here, because infoOf gives an inspector only for an origin that
        // has one.
        inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(imp)));
        inputs.insert(QStringLiteral("table"), CurrentTable);
        // The whole list is passed, not the filtered one shown in the tree; the filter travels as
        // an input of its own.
        inputs.insert(QStringLiteral("tables"),
            origin.isEmpty() || !imp->GetListTable() ? m_tables : imp->GetListTable()->Strings());
        inputs.insert(QStringLiteral("filter"), m_filter);
        plat::Ui::instance().runDialog(QStringLiteral("TTCFireign"), inputs);
        // Done whatever the dialog returned, unlike the commands that go through refreshed.
        refreshGroup(n);
        return;
    }
    case 855:
        refreshed(info->DeleteConstraint(CurrentTable, CurrentElement));
        return;
    case 875:
        refreshed(info->DropFields(CurrentTable, CurrentElement));
        return;
    case 876:
        refreshed(info->ModifyField(CurrentTable, CurrentElement));
        return;
    case 885:
        refreshed(info->NewField(CurrentTable));
        return;
    case 890:
        refreshed(info->DropIndex(CurrentTable, CurrentElement));
        return;
    case 892:
        refreshed(info->NewIndex(CurrentTable));
        return;
    case 996:
        // A new table changes the origin's table list and not one group below a table, so the
        // names are loaded again; for the main origin this also clears the search.
        if (info->NewTable())
            RefreshOrg(origin);
        return;
    default:
        return;
    }
}

QString TListViewSQLCore::Hint(const QModelIndex& index)
{
    Node* n = nodeOf(index);
    // Other nodes have no hint, and no catalogue is asked for them.
    if (n == m_root.get() || (n->role != ObjRole::Trigger && n->role != ObjRole::Constraint))
        return {};
    // The text comes from the node's own origin: a trigger gives the statement that creates it, a
    // constraint its clause without the name. It stays empty without an inspector or a table above
    // the node.
    return cachedHint(n, n->role == ObjRole::Trigger, [this, n]() -> QString {
        const Node* table = n->tableNode();
        TImportInfo* info = infoOf(n->origin);
        if (!info || !table)
            return {};
        CurrentTable = table->caption;
        CurrentElement = n->caption;
        return n->role == ObjRole::Trigger ? info->GetTriggerSource(table->caption, n->caption)
                                           : info->GetConstraint(table->caption, n->caption);
    });
}

// ---- Item model ----

QVariant TListViewSQLCore::nodeData(const Node* n, int role) const
{
    switch (role) {
    case ObjOriginRole:
        return n->origin;
    case ObjViewRole:
        // A view stands out, also where the main origin lists it among its tables.
        return n->role == ObjRole::View
            || (n->role == ObjRole::Table && n->origin.isEmpty() && m_views.contains(n->caption));
    default:
        // An invalid QVariant, which in Qt means there is no data for the role.
        return {};
    }
}
