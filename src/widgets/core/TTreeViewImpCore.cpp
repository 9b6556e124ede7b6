/*
 * Builds and serves a tree with an origin branch, a destination branch and an auxiliary list. Init
 * makes the fixed sections, fillSide loads a side from name lists gathered from its importer, and
 * readGroup reads the details of a group when Expand asks. A table's or saved query's caption is
 * also the name it is opened by, and m_nameOrg and m_nameDest hold the active ones for labels and
 * emphasis. Menus take two steps: MenuFor stores the clicked node, side and names in members, then
 * MenuProcess acts on them by tag.
 */
#include "widgets/core/TTreeViewImpCore.h"

#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/NodeTreeModelImpl.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TreeGroupRead.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TableViewer.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/SecretMask.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"

#include "endpoints/core/DataSourceLink.h"
#include "platform/ui/LangText.h"

#include <QFileInfo>
#include <QMimeData>
#include <QSet>

// The node type of this tree. The side travels down from the parent, so code that receives a node
// deep in the tree can pick the importer without walking up to the root.
struct TableTreeNode : TreeNodeBase<TableTreeNode, TreeRole> {
    TreeSide side = TreeSide::None;

    // A child belongs to its parent's side.
    void inheritFrom(const TableTreeNode& parentNode) { side = parentNode.side; }
};

// Instantiates the base's members here, from the definitions in NodeTreeModelImpl.h, for this node
// type, which is complete only in this file.
template class NodeTreeModel<TableTreeNode, TreeRole>;

namespace {

using Node = TTreeViewImpCore::Node;

// A fixed run of 31 stars, so the mask does not reveal the length of the hidden value.
const QString kStars = QString(31, u'*');
const QString kPlaceholder = QStringLiteral("Blanck");
const QString kBlank = QStringLiteral("Blank");

// The sections of each side in their order, with their icons.
struct SectionDef {
    TreeRole role;
    int image;
};
// The order here is the order on screen. Lookups go by role, so a section can move without
// breaking them. The destination has no queries and no layout section: sectionNode gives null for
// these two on that side.
const SectionDef kOrgSections[] = {
    { TreeRole::KindSection, 3 },
    { TreeRole::DatabaseSection, 4 },
    { TreeRole::ParamsSection, 7 },
    { TreeRole::TablesSection, 2 },
    { TreeRole::QueriesSection, 6 },
    { TreeRole::StoredSection, 11 },
    { TreeRole::GeneratorSection, 13 },
    { TreeRole::ViewsSection, 14 },
    { TreeRole::SysTablesSection, 15 },
    { TreeRole::LayoutSection, 7 },
};
const SectionDef kDestSections[] = {
    { TreeRole::KindSection, 3 },
    { TreeRole::DatabaseSection, 4 },
    { TreeRole::ParamsSection, 7 },
    { TreeRole::TablesSection, 2 },
    { TreeRole::StoredSection, 11 },
    { TreeRole::GeneratorSection, 13 },
    { TreeRole::ViewsSection, 14 },
    { TreeRole::SysTablesSection, 15 },
};

bool isTableLike(TreeRole r)
{
    return r == TreeRole::Table || r == TreeRole::View || r == TreeRole::SysTable;
}

// Names the tree hides beyond the secrets: identifiers of applications and clients, refresh
// tokens and the database path.
bool hiddenName(const QString& name)
{
    // The suffix test ignores case and needs no word boundary, so "ClientId" and "uid" are both
    // hidden. "rtk" and "database" have to match as whole names.
    return plat::isSecretName(name) || name.endsWith(QLatin1String("id"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("rtk"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("database"), Qt::CaseInsensitive) == 0;
}

// The field name inside a "n)  NAME [TYPE]" caption, blanks removed.
QString fieldNameOf(const QString& caption)
{
    // Example: "3)  CITY [VARCHAR(20)]" is cut at the bracket to "3)  CITY ", then after the
    // parenthesis, and trimmed to "CITY". Cutting at the bracket first keeps a parenthesis inside
    // the type from being taken for the one after the number when a caption has no number.
    QString s = caption;
    const int bracket = s.indexOf(u'[');
    if (bracket >= 0)
        s = s.left(bracket);
    const int paren = s.indexOf(u')');
    if (paren >= 0)
        s = s.mid(paren + 1);
    return s.trimmed();
}

} // namespace

TTreeViewImpCore::TTreeViewImpCore(QObject* parent)
    : NodeTreeModel(parent)
{
}

// Defined here because destroying the tree destroys its nodes, and their type is complete only in
// this file.
TTreeViewImpCore::~TTreeViewImpCore() = default;

// ---- Captions ----

QString TTreeViewImpCore::fixedCaption(TreeSide side, TreeRole role) const
{
    // A side other than Origin gets the destination's wording. Roles that hold content, such as a
    // table, fall to the default and give an empty text, since their captions come from the
    // database.
    const bool org = side == TreeSide::Origin;
    switch (role) {
    case TreeRole::Root:
        return org
            ? plat::txt("IDS_TW10", "Origine") + plat::txt("TTreeViewImp_ReadOnly", " [read only]")
            : plat::txt("IDS_TW20", "Destinazione");
    case TreeRole::AuxRoot:
        return plat::txt("TTreeViewImp_Ausiliari", "Ausiliari");
    case TreeRole::KindSection:
        return org ? plat::txt("IDS_TW11", "Driver") : plat::txt("IDS_TW21", "Driver");
    case TreeRole::DatabaseSection:
        return org ? plat::txt("IDS_TW12", "Database") : plat::txt("IDS_TW22", "Database");
    case TreeRole::ParamsSection:
        return plat::txt("TTreeViewImp_Params", "Params");
    case TreeRole::TablesSection:
        return org ? plat::txt("IDS_TW13", "Tabelle Origine")
                   : plat::txt("IDS_TW23", "Tabelle Destinazione");
    case TreeRole::QueriesSection:
        return plat::txt("IDS_TW14", "Query Origine");
    case TreeRole::StoredSection:
        return plat::txt("TTreeViewImp_Stored", "Stored Proc");
    case TreeRole::GeneratorSection:
        return plat::txt("TTreeViewImp_Generator", "Generator");
    case TreeRole::ViewsSection:
        return plat::txt("TTreeViewImp_View", "View");
    case TreeRole::SysTablesSection:
        return plat::txt("TTreeViewImp_SysTable", "SysTable");
    case TreeRole::LayoutSection:
        return plat::txt("IDS_TW15", "Tracciato");
    default:
        return {};
    }
}

// ---- Nodes ----

Node* TTreeViewImpCore::sectionNode(TreeSide side, TreeRole role) const
{
    // Looks two levels deep: the branches and their direct sections. The role Root answers the
    // branch itself. The result is null before Init has run or when the side has no such section,
    // so callers test it or pass it to helpers that accept null.
    for (const auto& r : m_root->children) {
        if (r->side != side)
            continue;
        if (role == TreeRole::Root)
            return r.get();
        for (const auto& s : r->children)
            if (s->role == role)
                return s.get();
    }
    return nullptr;
}

QModelIndex TTreeViewImpCore::section(TreeSide side, TreeRole role) const
{
    return indexOf(sectionNode(side, role));
}

QModelIndex TTreeViewImpCore::auxRoot() const
{
    for (const auto& r : m_root->children)
        if (r->role == TreeRole::AuxRoot)
            return indexOf(r.get());
    return {};
}

TreeSide TTreeViewImpCore::sideOf(const QModelIndex& index) const
{
    return nodeOf(index)->side;
}

// The model cannot expand anything itself; it asks the view through the handler. A null node or a
// missing handler makes this a no-op, which lets callers pass the result of sectionNode directly.
void TTreeViewImpCore::expandNode(Node* node, bool recursive)
{
    if (node && OnExpandNode)
        OnExpandNode(indexOf(node), recursive);
}

// ---- Structure ----

void TTreeViewImpCore::Init()
{
    // fillSide calls Init on each fill, so a second call has to leave the existing branches alone;
    // otherwise the tree would get a second set of them.
    if (!m_root->children.empty())
        return;
    auto addSide = [this](TreeSide side, const auto& sections, int image) {
        // The branch is added with an empty caption because its text depends on the side. The side
        // has to be set before the sections are added, as they take it over from their parent when
        // they are made.
        Node* root = add(m_root.get(), TreeRole::Root, QString(), image);
        root->side = side;
        root->caption = fixedCaption(side, TreeRole::Root);
        for (const SectionDef& d : sections)
            add(root, d.role, fixedCaption(side, d.role), d.image);
    };
    addSide(TreeSide::Origin, kOrgSections, 1);
    addSide(TreeSide::Destination, kDestSections, 5);
    add(m_root.get(), TreeRole::AuxRoot, fixedCaption(TreeSide::None, TreeRole::AuxRoot), 1);
}

void TTreeViewImpCore::ChangeLinguage()
{
    // Only the fixed nodes are recaptioned, found by their role: content keeps its names.
    for (const auto& r : m_root->children) {
        r->caption = fixedCaption(r->side, r->role);
        for (const auto& s : r->children)
            if (s->role != TreeRole::Table)
                s->caption = fixedCaption(r->side, s->role);
    }
    // The captions were changed directly in the nodes, so the view has to be told level by level:
    // first the branches, then the sections of each, and finally the groups below the tables.
    childrenChanged(m_root.get());
    for (const auto& r : m_root->children)
        childrenChanged(r.get());
    recaptionTableGroups(m_root.get(), [this](const Node* n) { childrenChanged(n); });
}

// ---- Parameters ----

QString TTreeViewImpCore::MaskParamLine(const QString& line)
{
    // "ClientId=abc" becomes "ClientId=" and the stars. The name is trimmed for the test but shown
    // as written. A line without "=", or one that starts with it, has no name to test and goes
    // through the general masking, as does a line whose name is not hidden.
    const int eq = line.indexOf(u'=');
    if (eq > 0 && hiddenName(line.left(eq).trimmed()))
        return line.left(eq + 1) + kStars;
    return plat::maskSecretAssignments(line);
}

void TTreeViewImpCore::RemoveDuplicates(QStringList& params)
{
    QSet<QString> seen;
    // Going backwards keeps the last of several equal lines, and removing one does not shift those
    // still to be visited. Whole lines are compared without regard to case: "a=1", "B=2", "A=1"
    // leaves "B=2", "A=1", while "a=1" and "a=2" both stay.
    for (int i = params.size() - 1; i >= 0; --i) {
        const QString key = params.at(i).toLower();
        if (seen.contains(key))
            params.removeAt(i);
        else
            seen.insert(key);
    }
}

void TTreeViewImpCore::UpdateParams(TreeSide side, const QStringList& params)
{
    Node* s = sectionNode(side, TreeRole::ParamsSection);
    if (!s)
        return;
    clearChildren(s);
    for (const QString& line : params) {
        // Masked before the node is made, so the caption, which can be copied from the menu, does
        // not hold the hidden value. Blank lines get no row.
        const QString shown = MaskParamLine(line);
        if (!shown.trimmed().isEmpty())
            add(s, TreeRole::ParamLine, shown, 7);
    }
}

// ---- Filling ----

TImporter* TTreeViewImpCore::importerOf(TreeSide side) const
{
    // The side None, which the auxiliary nodes have, gives null. A side without an importer does
    // too, so callers check the result before using it.
    return side == TreeSide::Origin ? m_org : side == TreeSide::Destination ? m_dest : nullptr;
}

TImportInfo* TTreeViewImpCore::infoOf(TreeSide side) const
{
    TImporter* imp = importerOf(side);
    return imp ? imp->ImportInfo : nullptr;
}

// The filter has to be in upper case already, because only the table name is converted for the
// comparison; an empty one lets every name through. With groups off, the tables are listed without
// the nodes for their details.
void TTreeViewImpCore::fillTables(TreeSide side, const QString& filter, bool groups)
{
    Node* s = sectionNode(side, TreeRole::TablesSection);
    if (!s)
        return;
    clearChildren(s);
    const QStringList& list = side == TreeSide::Origin ? m_tablesOrg : m_tablesDest;
    TImportInfo* info = infoOf(side);
    // What the database can read is asked once, not per table. Without an importer or its info
    // object the three stay false, and the tables still get the remaining groups.
    const bool triggers = groups && info && info->AsTriggerRead();
    const bool constraints = groups && info && info->AsConstraintsRead();
    const bool keys = groups && info && info->AsKeyRead();
    // The nodes are built apart and attached in one insertion: a database of thousands of
    // tables is one change for the view.
    std::vector<std::unique_ptr<Node>> kids;
    kids.reserve(size_t(list.size()));
    for (const QString& name : list) {
        // The flag can stop a long fill. The tables built so far are still attached below, and the
        // callers set it to true before they start, since a flag left off would end the next fill
        // at its first name.
        if (!FillEnabled)
            break;
        if (!filter.isEmpty() && !name.toUpper().contains(filter))
            continue;
        auto t = s->makeChild(TreeRole::Table, name, 2);
        if (groups)
            addTableGroups(t.get(), triggers, constraints, keys, kPlaceholder);
        kids.push_back(std::move(t));
    }
    setChildren(s, std::move(kids));
}

// Refills the views or the system tables. Unlike fillTables it applies no search text, and its
// rows are made without trigger, constraint and key groups.
void TTreeViewImpCore::fillList(
    TreeSide side, TreeRole sectionRole, TreeRole itemRole, const QStringList& list, int image)
{
    Node* s = sectionNode(side, sectionRole);
    if (!s)
        return;
    clearChildren(s);
    std::vector<std::unique_ptr<Node>> kids;
    for (const QString& name : list) {
        if (!FillEnabled)
            break;
        auto t = s->makeChild(itemRole, name, image);
        addTableGroups(t.get(), false, false, false, kPlaceholder);
        kids.push_back(std::move(t));
    }
    setChildren(s, std::move(kids));
}

bool TTreeViewImpCore::hiddenRun() const
{
    // True for a hidden import, except when the project is an analysis. Without a project manager
    // the answer is false and the tree is filled as usual.
    return m_pm && m_pm->Importazione_hide() && !m_pm->IsProjectAnalisi();
}

QString TTreeViewImpCore::dbName(TImporter* importer) const
{
    return importer ? plat::maskSecretAssignments(importer->GetDataBaseName(MaskIP)) : QString();
}

QString TTreeViewImpCore::dbCaption(TImporter* importer) const
{
    if (!importer)
        return {};
    // The optional parts follow in a fixed order, profile, catalogue, schema, each in its own
    // brackets and left out when empty: "shop [main] [dbo]" has a catalogue and a schema but no
    // profile.
    QString s = dbName(importer);
    if (!importer->GetProfiloRest().isEmpty())
        s += QStringLiteral(" [") + importer->GetProfiloRest() + u']';
    if (!importer->GetCatalogo().isEmpty())
        s += QStringLiteral(" [") + importer->GetCatalogo() + u']';
    if (!importer->GetSchema().isEmpty())
        s += QStringLiteral(" [") + importer->GetSchema() + u']';
    return s;
}

void TTreeViewImpCore::updateLabels()
{
    if (!OnLabels)
        return;
    // Each label is "table [database]", and the third joins both with " >> ". A side without an
    // importer shows empty brackets. Nothing is computed when nobody listens.
    const QString org = m_nameOrg + QStringLiteral(" [") + dbName(m_org) + u']';
    const QString dest = m_nameDest + QStringLiteral(" [") + dbName(m_dest) + u']';
    OnLabels(org, dest, org + QStringLiteral(" >> ") + dest);
}

void TTreeViewImpCore::openOrigin(const QString& name, int limit, bool link)
{
    // A single TAB stands for "no table", like the empty name.
    if (!m_org || name.isEmpty() || name == QLatin1String("\t"))
        return;
    m_nameOrg = name;
    plat::MemTable* queries = m_pm ? m_pm->tblQuery : nullptr;
    // A saved query wins over a table of the same name. Locate also places the dataset on the
    // query's row before OpenQuery gets it. limit and link matter for tables alone.
    if (queries && queries->Active()
        && queries->Locate(QStringLiteral("NAME"), name, plat::loCaseInsensitive))
        m_org->OpenQuery(queries, name, true);
    else
        m_org->OpenTable(name, nullptr, limit, link);
}

// Rebuilds one branch in a fixed order: kind, database, parameters, tables, views, system tables,
// layout, placeholders, saved queries. Opening the table comes after the lists, and the labels
// come last, so they show the final name. expand asks the view to open the upper sections; noOpen
// suppresses both opening the table and handling the layout file.
void TTreeViewImpCore::fillSide(TreeSide side, const QStringList& params,
    const QString& kindCaption, const QString& dbCaptionText, const QStringList& tables,
    const QStringList& views, const QStringList& sysTables, const QString& tableName, bool expand,
    bool noOpen)
{
    const bool org = side == TreeSide::Origin;
    TImporter* imp = importerOf(side);
    if (hiddenRun()) {
        // A run without a window opens the table and leaves the branch alone.
        if (org) {
            openOrigin(tableName, -1, true);
        } else if (!tableName.isEmpty() && imp) {
            m_nameDest = tableName;
            imp->OpenTable(tableName, nullptr, -1, true);
        }
        return;
    }
    // Has to come before the lookups below, which give null on a tree without branches.
    Init();
    if (Node* s = sectionNode(side, TreeRole::KindSection)) {
        clearChildren(s);
        // The stored kind keeps its old spelling, which projects and mapping files name; the
        // caption spells the database's name right.
        add(s, TreeRole::KindEntry,
            QString(kindCaption).replace(QLatin1String("SQLLite"), QLatin1String("SQLite")), -1);
        if (expand)
            expandNode(s, !org);
    }
    if (Node* s = sectionNode(side, TreeRole::DatabaseSection)) {
        clearChildren(s);
        // For this kind the caption is composed from the importer's own data instead of the text
        // passed in. The other kinds show the given text, masked, since it may be a connection
        // text with a password.
        const QString caption = kindCaption == QLatin1String("REST BRENVALE") && imp
            ? dbCaption(imp)
            : plat::maskSecretAssignments(dbCaptionText);
        add(s, TreeRole::DatabaseEntry, caption, -1);
        if (expand)
            expandNode(s, true);
    }
    // Emptied here because fillSavedQueries leaves the section alone when the project has no open
    // query dataset; old queries would otherwise stay visible.
    if (org)
        clearChildren(sectionNode(side, TreeRole::QueriesSection));
    QStringList shown = params;
    // Works on a copy, so the caller's list keeps its duplicates.
    RemoveDuplicates(shown);
    UpdateParams(side, shown);
    if (expand)
        expandNode(sectionNode(side, TreeRole::Root), false);

    // The search box and the stored filter are emptied together. refreshSide applies the stored
    // filter again, so a filter left behind would hide tables while the box is empty.
    if (OnSearchText)
        OnSearchText(side, QString());
    (org ? m_filterOrg : m_filterDest).clear();
    (org ? m_tablesOrg : m_tablesDest) = tables;
    (org ? m_viewsOrg : m_viewsDest) = views;
    (org ? m_sysOrg : m_sysDest) = sysTables;
    FillEnabled = true;
    fillTables(side, QString(), true);
    expandNode(sectionNode(side, TreeRole::TablesSection), false);
    // An empty name keeps the former active table. Callers that want none, such as updateSide,
    // clear the name before they call.
    if (!tableName.isEmpty())
        (org ? m_nameOrg : m_nameDest) = tableName;
    fillList(side, TreeRole::ViewsSection, TreeRole::View, views, 14);
    expandNode(sectionNode(side, TreeRole::ViewsSection), false);
    fillList(side, TreeRole::SysTablesSection, TreeRole::SysTable, sysTables, 15);

    // The origin may need a layout file that has been moved. If it is missing the user is asked
    // for it; cancelling keeps the old path, which is then shown as it is.
    if (org && !noOpen && imp && !imp->FileTracciato.isEmpty()) {
        Node* s = sectionNode(side, TreeRole::LayoutSection);
        if (!QFileInfo::exists(imp->FileTracciato)) {
            plat::Ui::FileRequest request;
            request.title = plat::txt("TTreeViewImp_ReindirizzamnetoAlFileTracciatoNonTr",
                "Reindirizzamneto al file tracciato non trovato");
            request.filter = QStringLiteral("*.TRC|*.trc");
            request.defaultExt = QStringLiteral("trc");
            const QString chosen = plat::Ui::instance().chooseFile(request);
            if (!chosen.isEmpty())
                imp->FileTracciato = chosen;
        }
        clearChildren(s);
        add(s, TreeRole::LayoutFile, imp->FileTracciato, 2);
        if (expand)
            expandNode(s, true);
    }
    // Stored procedures and generators are not read here. One placeholder row replaces whatever
    // was listed for the previous connection.
    for (TreeRole r : { TreeRole::StoredSection, TreeRole::GeneratorSection }) {
        Node* s = sectionNode(side, r);
        clearChildren(s);
        if (s)
            add(s, TreeRole::Placeholder, kBlank, -1);
    }
    if (org)
        fillSavedQueries();

    if (org) {
        if (!noOpen)
            openOrigin(tableName, -1, true);
    } else if (!tableName.isEmpty() && !noOpen && imp) {
        imp->OpenTable(tableName, nullptr, -1, true);
    }
    updateLabels();
    if (org && OnSetOrigine)
        OnSetOrigine();
}

void TTreeViewImpCore::fillSavedQueries()
{
    Node* s = sectionNode(TreeSide::Origin, TreeRole::QueriesSection);
    plat::MemTable* queries = m_pm ? m_pm->tblQuery : nullptr;
    // Without an open query dataset the handler gets an empty list and false, which lets it tell
    // "no queries available" from "an empty list of queries". The section's rows are left as they
    // are.
    if (!queries || !queries->Active()) {
        if (OnSavedQueries)
            OnSavedQueries({}, false);
        return;
    }
    if (s)
        clearChildren(s);
    QStringList plain;
    queries->First();
    while (!queries->Eof()) {
        if (plat::Field* f = queries->FieldByName(QStringLiteral("NAME"))) {
            if (s)
                add(s, TreeRole::SavedQuery, f->AsString(), 6);
            // The tree shows all named queries, but the list for the handler leaves out those
            // marked as a view. A missing VIEW field, or a null in it, counts as not marked. The
            // loop leaves the dataset at its end, so later users locate their row again.
            plat::Field* view = queries->FindField(QStringLiteral("VIEW"));
            if (!view || view->IsNull() || !view->AsBoolean())
                plain << f->AsString();
        }
        queries->Next();
    }
    if (OnSavedQueries)
        OnSavedQueries(plain, true);
}

void TTreeViewImpCore::SetOrigine(const QStringList& params, const QString& kindCaption,
    const QString& dbCaptionText, const QStringList& tables, const QStringList& views,
    const QStringList& sysTables, const QString& tableName, bool expand, bool noOpen)
{
    fillSide(TreeSide::Origin, params, kindCaption, dbCaptionText, tables, views, sysTables,
        tableName, expand, noOpen);
}

void TTreeViewImpCore::SetDestinazione(const QStringList& params, const QString& kindCaption,
    const QString& dbCaptionText, const QStringList& tables, const QStringList& views,
    const QStringList& sysTables, const QString& tableName, bool expand, bool noOpen)
{
    fillSide(TreeSide::Destination, params, kindCaption, dbCaptionText, tables, views, sysTables,
        tableName, expand, noOpen);
}

void TTreeViewImpCore::ApplyFilter(TreeSide side, const QString& text)
{
    FillEnabled = true;
    // Converted once for fillTables and stored in that form, so refreshSide can apply it again
    // without conversion. "ord" therefore finds "Orders" and "WORD".
    const QString filter = text.toUpper();
    (side == TreeSide::Origin ? m_filterOrg : m_filterDest) = filter;
    // The destination's filtered tables are listed bare, as a quick pick.
    fillTables(side, filter, side == TreeSide::Origin || filter.isEmpty());
    expandNode(sectionNode(side, TreeRole::TablesSection), false);
}

void TTreeViewImpCore::AddAusiliariTreeView(const QString& name)
{
    Node* aux = nodeOf(auxRoot());
    // A search that found no node arrives here as the hidden root. Without this test the table
    // would be added at the top level, beside the branches.
    if (aux == m_root.get())
        return;
    add(aux, TreeRole::AuxTable, name, 6);
    expandNode(aux, true);
}

void TTreeViewImpCore::ClearNodeAusiliary()
{
    Node* aux = nodeOf(auxRoot());
    if (aux != m_root.get())
        clearChildren(aux);
}

void TTreeViewImpCore::AddQueryTreeView(const QString& name)
{
    if (Node* s = sectionNode(TreeSide::Origin, TreeRole::QueriesSection)) {
        add(s, TreeRole::SavedQuery, name, 6);
        expandNode(s, true);
    }
}

void TTreeViewImpCore::AddTableTreeView(const QString& name, bool origin)
{
    const TreeSide side = origin ? TreeSide::Origin : TreeSide::Destination;
    if (Node* s = sectionNode(side, TreeRole::TablesSection)) {
        // The row is appended without groups and is not added to the cached table list. The next
        // fill rebuilds the section from that list, so the row survives it only if the importer
        // reports the table.
        add(s, TreeRole::Table, name, -1);
        expandNode(s, false);
    }
}

// Tables and saved queries go in both modes; all empties the remaining sections too. The section
// nodes themselves stay, and so do the cached name lists.
void TTreeViewImpCore::ClearNodeOrg(bool all)
{
    clearChildren(sectionNode(TreeSide::Origin, TreeRole::TablesSection));
    if (all)
        for (TreeRole r :
            { TreeRole::DatabaseSection, TreeRole::KindSection, TreeRole::ParamsSection,
                TreeRole::QueriesSection, TreeRole::StoredSection, TreeRole::GeneratorSection,
                TreeRole::ViewsSection, TreeRole::SysTablesSection, TreeRole::LayoutSection })
            clearChildren(sectionNode(TreeSide::Origin, r));
    clearChildren(sectionNode(TreeSide::Origin, TreeRole::QueriesSection));
}

void TTreeViewImpCore::ClearNodeDest(bool all)
{
    clearChildren(sectionNode(TreeSide::Destination, TreeRole::TablesSection));
    if (all)
        for (TreeRole r : { TreeRole::DatabaseSection, TreeRole::KindSection,
                 TreeRole::ParamsSection, TreeRole::StoredSection, TreeRole::GeneratorSection,
                 TreeRole::ViewsSection, TreeRole::SysTablesSection })
            clearChildren(sectionNode(TreeSide::Destination, r));
}

void TTreeViewImpCore::ClearTracciato()
{
    clearChildren(sectionNode(TreeSide::Origin, TreeRole::LayoutSection));
}

// ---- Choosing and changing sides ----

bool TTreeViewImpCore::connectSide(TreeSide side, bool clearTable, int kind)
{
    TImporter* imp = importerOf(side);
    // A failed connection returns before anything is cleared, so the branch goes on showing the
    // former state.
    if (!imp || !imp->Connect(clearTable, kind))
        return false;
    imp->GetTableNames();
    QStringList params;
    imp->GetParams(params);
    const QString keep = clearTable ? QString() : imp->GetTableName();
    // Cleared before fillSide, because that keeps the old name when it gets an empty one. The
    // empty name passed below makes it list the tables without opening one.
    if (clearTable)
        (side == TreeSide::Origin ? m_nameOrg : m_nameDest).clear();
    auto list = [](SortedStringList* l) { return l ? l->Strings() : QStringList(); };
    fillSide(side, params, imp->TipoDriver, dbCaption(imp), list(imp->GetListTable()),
        list(imp->GetListView()), list(imp->GetListSysTable()), QString(), false, false);
    (void)keep;
    return true;
}

bool TTreeViewImpCore::ImpostaOrigine(int kind)
{
    // Rules bind the project to the fields of its origin, so with even one rule the origin cannot
    // be replaced, and the user is just told so. ImpostaDest, in contrast, lets the user go on.
    if (m_pm && m_pm->ListBoxRegole() && m_pm->ListBoxRegole()->Count() > 0) {
        plat::Ui::instance().inform(plat::txt(
            "IDS_TW2", "Progetto con regole impostate\n Eliminare le regole per cambiare DB"));
        return false;
    }
    const bool ok = connectSide(TreeSide::Origin, true, kind);
    expandNode(sectionNode(TreeSide::Origin, TreeRole::Root), false);
    return ok;
}

bool TTreeViewImpCore::ImpostaDest()
{
    // Asked only when a destination exists and rules are set. Cancel is the default, and anything
    // but an explicit Yes leaves the destination as it is.
    if (m_dest && m_pm && m_pm->ListBoxRegole() && m_pm->ListBoxRegole()->Count() > 0
        && plat::Ui::instance().confirmCancel(
               plat::txt("IDS_TW2",
                   "Progetto con regole impostate\n Eliminare le regole per cambiare DB"),
               plat::Ui::Answer::Cancel,
               plat::txt("TTreeViewImp_KeepRules", "Continuare con le regole attive?"))
            != plat::Ui::Answer::Yes)
        return false;
    const bool ok = connectSide(TreeSide::Destination, true, -1);
    expandNode(sectionNode(TreeSide::Destination, TreeRole::Root), false);
    return ok;
}

bool TTreeViewImpCore::EditOrigine()
{
    return editSide(TreeSide::Origin);
}

bool TTreeViewImpCore::EditDestinazione()
{
    return editSide(TreeSide::Destination);
}

// Connects a side again while keeping its table: connect, fit the field list, refresh the other
// side, then open the remembered table again. It returns true once the connection stands, even if
// the table was not found and the user has to choose it anew.
bool TTreeViewImpCore::editSide(TreeSide side)
{
    const bool origin = side == TreeSide::Origin;
    TImporter* self = origin ? m_org : m_dest;
    TImporter* other = origin ? m_dest : m_org;
    if (!self)
        return false;
    // Remembered before connecting, as the connection may change what the importer reports as its
    // table.
    const QString keep = self->GetTableName();
    bool ok = false;
    if (connectSide(side, false, -1)) {
        if (self->ListFieldDB) {
            self->ListFieldDB->FitField(false, false);
            self->ListFieldDB->EndUpdate(true);
            self->ListFieldDB->FiltroNonCollegati(false);
        }
        if (other)
            other->Refresh();
        if (!keep.isEmpty()) {
            (origin ? m_nameOrg : m_nameDest) = keep;
            // Only the origin serves saved queries.
            plat::MemTable* queries = origin && m_pm ? m_pm->tblQuery : nullptr;
            SortedStringList* tables = self->GetListTable();
            // A saved query is tried first, as in openOrigin, and then the new table list, without
            // regard to case. A name found in neither is not opened blindly: the other database
            // may not have it, so the user is asked to select again.
            if (queries && queries->Active()
                && queries->Locate(QStringLiteral("NAME"), keep, plat::loCaseInsensitive))
                self->OpenQuery(queries, keep, true);
            else if (tables && tables->Strings().contains(keep, Qt::CaseInsensitive))
                self->OpenTable(keep, nullptr, -1, false);
            else
                plat::Ui::instance().inform(origin
                        ? plat::txt("TTreeViewImp_ReselectOrg", "Reselect org. table")
                        : plat::txt("TTreeViewImp_ReselectDest", "Reselect dest. table"));
        }
        updateLabels();
        ok = true;
    }
    expandNode(sectionNode(side, TreeRole::Root), false);
    return ok;
}

// Lists the side again over the connection it already has; connectSide does the same after
// connecting. The active name is cleared first, so the labels written by fillSide show no table.
void TTreeViewImpCore::updateSide(TreeSide side)
{
    TImporter* imp = importerOf(side);
    if (!imp)
        return;
    (side == TreeSide::Origin ? m_nameOrg : m_nameDest).clear();
    imp->GetTableNames();
    QStringList params;
    imp->GetParams(params);
    auto list = [](SortedStringList* l) { return l ? l->Strings() : QStringList(); };
    fillSide(side, params, imp->TipoDriver, dbCaption(imp), list(imp->GetListTable()),
        list(imp->GetListView()), list(imp->GetListSysTable()), QString(), false, false);
    expandNode(sectionNode(side, TreeRole::Root), false);
}

void TTreeViewImpCore::UpdateOrg()
{
    updateSide(TreeSide::Origin);
}

void TTreeViewImpCore::UpdateDest()
{
    updateSide(TreeSide::Destination);
}

// A lighter update than updateSide: tables and views are read again, while the active table, the
// search text and the kind, database, parameter and system-table rows stay. It follows drops and
// scripts, which change the objects but not the connection.
void TTreeViewImpCore::refreshSide(TreeSide side)
{
    TImporter* imp = importerOf(side);
    if (!imp)
        return;
    const bool org = side == TreeSide::Origin;
    // The server keeps the table a remote side last read open until it is told to close it.
    if (imp->FileKind() == endpoint::Kind::Remote)
        imp->CloseRest();
    imp->GetTableNames();
    auto list = [](SortedStringList* l) { return l ? l->Strings() : QStringList(); };
    // Taken as a copy and passed on in upper case, as ApplyFilter stored it. As there, a filtered
    // destination list is shown without groups.
    const QString filter = org ? m_filterOrg : m_filterDest;
    (org ? m_tablesOrg : m_tablesDest) = list(imp->GetListTable());
    (org ? m_viewsOrg : m_viewsDest) = list(imp->GetListView());
    FillEnabled = true;
    // The search text stays and goes on filtering the refilled list.
    fillTables(side, filter, org || filter.isEmpty());
    fillList(side, TreeRole::ViewsSection, TreeRole::View, org ? m_viewsOrg : m_viewsDest, 14);
    // Back to a single placeholder, because the procedures and generators read earlier may no
    // longer exist.
    for (TreeRole r : { TreeRole::StoredSection, TreeRole::GeneratorSection }) {
        Node* s = sectionNode(side, r);
        clearChildren(s);
        if (s)
            add(s, TreeRole::Placeholder, kBlank, -1);
    }
    expandNode(sectionNode(side, TreeRole::Root), false);
}

void TTreeViewImpCore::RefreshOrg()
{
    refreshSide(TreeSide::Origin);
}

void TTreeViewImpCore::RefreshDestinazione()
{
    refreshSide(TreeSide::Destination);
}

void TTreeViewImpCore::refreshDbSide(TreeSide side)
{
    TImporter* imp = importerOf(side);
    if (!imp)
        return;
    // A remote side has no local connection to restart: telling the server to close is all that is
    // done, and the rows stay.
    if (imp->FileKind() == endpoint::Kind::Remote) {
        imp->CloseRest();
        return;
    }
    plat::Connection* c = imp->GetConnection();
    // A connection that was closed stays closed, and a side without one is left alone. Closing and
    // opening come before the lists are read, so these come from the new session.
    if (c && c->Connected()) {
        c->Close();
        c->Open();
        refreshSide(side);
    }
}

void TTreeViewImpCore::RefreshDBOrg()
{
    refreshDbSide(TreeSide::Origin);
}

void TTreeViewImpCore::RefreshDBDest()
{
    refreshDbSide(TreeSide::Destination);
}

void TTreeViewImpCore::updatePath(TreeSide side, const QString& path)
{
    if (Node* s = sectionNode(side, TreeRole::DatabaseSection))
        if (!s->children.empty()) {
            // The caption is changed in place instead of rebuilding the section, so the view keeps
            // its selection and expansion; dataChanged makes it redraw that one row.
            s->children.front()->caption = plat::maskSecretAssignments(path);
            const QModelIndex i = indexOf(s->children.front().get());
            emit dataChanged(i, i);
        }
    updateLabels();
}

void TTreeViewImpCore::UpdateDBList(int refresh)
{
    // Zero means no refresh was wanted.
    if (refresh == 0 || !m_org)
        return;
    Node* database = sectionNode(TreeSide::Origin, TreeRole::DatabaseSection);
    if (!database)
        return;
    clearChildren(database);
    Node* tables = sectionNode(TreeSide::Origin, TreeRole::TablesSection);
    clearChildren(tables);
    m_tablesOrg.clear();
    m_org->GetTableNames();
    if (SortedStringList* list = m_org->GetListTable())
        m_tablesOrg = list->Strings();
    if (!tables)
        return;
    std::vector<std::unique_ptr<Node>> kids;
    kids.reserve(size_t(m_tablesOrg.size()));
    for (const QString& name : std::as_const(m_tablesOrg)) {
        // The names are listed without regard to the search text. Each table gets just the fields
        // and key groups, still empty, and Expand reads them when they are opened.
        auto t = tables->makeChild(TreeRole::Table, name, 2);
        t->addChild(TreeRole::FieldsGroup, tableGroupCaption(TreeRole::FieldsGroup), 3);
        t->addChild(TreeRole::KeyGroup, tableGroupCaption(TreeRole::KeyGroup), 8);
        kids.push_back(std::move(t));
    }
    setChildren(tables, std::move(kids));
}

void TTreeViewImpCore::UpdatePathOrigine(const QString& path)
{
    updatePath(TreeSide::Origin, path);
}

void TTreeViewImpCore::UpdatePathDestinazione(const QString& path)
{
    updatePath(TreeSide::Destination, path);
}

// ---- Active tables and opening ----

void TTreeViewImpCore::UpdateOrgTabella(const QString& name, bool open)
{
    m_nameOrg = name;
    updateLabels();
    if (open)
        openOrigin(name, -1, true);
    // No row was added or moved. The emphasis of the active table is computed from m_nameOrg, so
    // both the old and the new row have to be drawn again.
    emit layoutChanged();
}

void TTreeViewImpCore::UpdateDestTabella(const QString& name, bool open)
{
    m_nameDest = name;
    updateLabels();
    if (open && m_dest && !name.isEmpty())
        m_dest->OpenTable(name, nullptr, -1, true);
    emit layoutChanged();
}

// True when the project has at least one rule and both sides have a field list with rows. In that
// state a plain double click must not replace a side's table, which the rules refer to, so the
// callers show the clicked table in a separate viewer.
bool TTreeViewImpCore::Mapped() const
{
    return m_pm && m_pm->ListBoxRegole() && m_pm->ListBoxRegole()->Count() > 0 && m_org && m_dest
        && m_org->ListFieldDB && m_dest->ListFieldDB && m_org->ListFieldDB->rowCount() > 0
        && m_dest->ListFieldDB->rowCount() > 0;
}

namespace {

// A table shown in a viewer window of its own, which the user closes; the side's own table,
// the one a run reads, stays as it is.
void showInViewer(TImporter& imp, const QString& name, int limit)
{
    // A negative limit means the whole table. Zero or more reads that many rows into a memory
    // table below, zero giving the structure alone.
    if (limit < 0) {
        // The whole table: the viewer reads it itself, a database table a block at a time as
        // it shows it, so that a table of any size opens at once and only a window of its rows
        // is held. The viewer stays open beside the main window.
        plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
            { { QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(&imp)) },
                { QStringLiteral("table"), name },
                { QStringLiteral("caption"),
                    plat::txt("TTreeViewImp_TableCaption", "Table: ") + name } });
        return;
    }
    // Both objects live on the stack, and the dialog gets the table by address: it may use it
    // until runDialog returns and no longer.
    plat::MemTable table;
    TableViewer viewer;
    viewer.table = &table;
    if (!imp.OpenTable(name, &viewer, limit, true))
        return;
    plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
        { { QStringLiteral("dataSet"), QVariant::fromValue(static_cast<void*>(&table)) },
            { QStringLiteral("caption"),
                plat::txt("TTreeViewImp_TableCaption", "Table: ") + name } });
}

} // namespace

void TTreeViewImpCore::OpenTableNode(const QModelIndex& index, bool ctrl, int limit)
{
    Node* n = nodeOf(index);
    if (n == m_root.get())
        return;
    if (m_org) {
        // ctrl forces the assignment to the origin even in a mapped project. It is also passed on,
        // reversed, as the last argument of OpenTable.
        if (!ctrl && Mapped()) {
            showInViewer(*m_org, n->caption, limit);
            return;
        }
        m_nameOrg = n->caption;
        m_org->OpenTable(n->caption, nullptr, limit, !ctrl);
        markModified();
        updateLabels();
        emit layoutChanged();
    }
    // Not reached when the table went to the viewer, so the listener hears of a click only when
    // the origin was not protected by a mapping. It is told even when there is no origin importer.
    if (OnClickNode)
        OnClickNode(1, n->caption);
}

void TTreeViewImpCore::OpenTableDestNode(const QModelIndex& index, bool ctrl, int limit)
{
    Node* n = nodeOf(index);
    if (n == m_root.get() || !m_dest)
        return;
    // The same choice as in OpenTableNode, for the destination. The click handler is not called
    // here; DoubleClick does that for tables.
    if (!ctrl && Mapped()) {
        showInViewer(*m_dest, n->caption, limit);
        return;
    }
    m_nameDest = n->caption;
    m_dest->OpenTable(n->caption, nullptr, limit, !ctrl);
    markModified();
    updateLabels();
    emit layoutChanged();
}

void TTreeViewImpCore::markModified()
{
    if (m_pm)
        m_pm->SetStato(spModified);
}

// ---- Lazy reading ----

void TTreeViewImpCore::Expand(const QModelIndex& index)
{
    Node* n = nodeOf(index);
    // Expanding a plain node or a section that is not read on demand needs no work.
    if (n == m_root.get() || !isTreeGroup(n->role))
        return;
    if (n->side == TreeSide::Destination) {
        const QString db = m_dest ? m_dest->GetDataBaseName(MaskIP) : QString();
        // A destination that has not been chosen gives an empty name or a single blank. There is
        // nothing to query then, so the placeholder stays.
        if (db.isEmpty() || db == QLatin1String(" "))
            return;
    }
    readGroup(n);
}

void TTreeViewImpCore::readGroup(Node* n)
{
    TImportInfo* info = infoOf(n->side);
    if (!info)
        return;
    // For a group below a table the parent's caption is the table name. For a section the parent
    // is the branch, whose caption names no table.
    const QString table = n->parent ? n->parent->caption : QString();
    // Removes the placeholder or the old rows before reading, so a failed or empty read leaves an
    // empty group, not outdated rows.
    clearChildren(n);
    TreeGroupRead<TreeRole> read;
    if (!readTreeGroup(*info, n->role, table, false, read) || !read.ok || read.list.isEmpty())
        return;
    const QStringList& list = read.list;
    std::vector<std::unique_ptr<Node>> kids;
    for (int i = 0; i < list.size(); ++i) {
        auto c = n->makeChild(read.childRole, QString(), read.image);
        if (n->role == TreeRole::FieldsGroup) {
            // The first field "ID [INTEGER]" is shown as "1)  ID [INTEGER]". Its bare name "ID" is
            // compared with the key fields without regard to case: a key field gets picture 8, any
            // other 3. fieldNameOf later takes the name out of this caption, so the two have to
            // agree on the form.
            c->caption = QString::number(i + 1) + QStringLiteral(")  ") + list.at(i);
            QString name = list.at(i);
            const int bracket = name.indexOf(u'[');
            if (bracket >= 0)
                name = name.left(bracket);
            c->image = read.keys.contains(name.trimmed(), Qt::CaseInsensitive) ? 8 : 3;
        } else {
            c->caption = list.at(i);
        }
        kids.push_back(std::move(c));
    }
    setChildren(n, std::move(kids));
}

// ---- Commands ----

void TTreeViewImpCore::DoubleClick(const QModelIndex& index, bool ctrl)
{
    Node* n = nodeOf(index);
    if (n == m_root.get())
        return;
    const TreeRole parentRole = n->parent ? n->parent->role : TreeRole::Root;
    // Only a real branch may start choosing a database, so the role is checked together with the
    // position directly below the hidden root.
    const bool topLevel = n->parent == m_root.get();
    if (topLevel && n->role == TreeRole::Root && n->side == TreeSide::Origin) {
        ImpostaOrigine(-1);
        markModified();
        if (OnClickNode)
            OnClickNode(0, n->caption);
    } else if (topLevel && n->role == TreeRole::Root) {
        ImpostaDest();
        markModified();
        if (OnClickNode)
            OnClickNode(2, n->caption);
    } else if (n->role == TreeRole::AuxTable) {
        markModified();
        if (OnClickNode)
            OnClickNode(10, n->caption);
    } else if (isTableLike(n->role) && n->side == TreeSide::Origin) {
        OpenTableNode(index, ctrl, -1);
    } else if ((n->role == TreeRole::View || n->role == TreeRole::SysTable)
        && n->side == TreeSide::Destination) {
        OpenTableDestNode(index, ctrl, -1);
    } else if (n->role == TreeRole::TablesSection && n->side == TreeSide::Origin) {
        // A double click on the origin's tables section starts a new query, and the current search
        // text goes with it.
        if (m_org)
            m_org->NewQuery(m_filterOrg);
        markModified();
    } else if (n->role == TreeRole::LayoutFile) {
        if (m_org)
            m_org->EditTracciato(n->caption);
    } else if (n->role == TreeRole::SavedQuery) {
        plat::MemTable* queries = m_pm ? m_pm->tblQuery : nullptr;
        // Locate does more than test: it places the dataset on the query's row before PreviewQuery
        // or OpenQuery receives that dataset.
        if (!m_org || !queries || !queries->Active()
            || !queries->Locate(QStringLiteral("NAME"), n->caption, plat::loCaseInsensitive))
            return;
        if (!ctrl && Mapped()) {
            // A mapped project keeps its sides: the query is previewed in a window of its own.
            plat::MemTable table;
            TableViewer viewer;
            viewer.table = &table;
            if (m_org->PreviewQuery(queries, n->caption, viewer))
                plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
                    { { QStringLiteral("dataSet"),
                          QVariant::fromValue(static_cast<void*>(&table)) },
                        { QStringLiteral("caption"),
                            plat::txt("TTreeViewImp_TableCaption", "Table: ") + n->caption } });
            return;
        }
        m_nameOrg = n->caption;
        m_org->OpenQuery(queries, n->caption, true);
        updateLabels();
        emit layoutChanged();
    } else if (n->role == TreeRole::Table && n->side == TreeSide::Destination) {
        if (m_dest) {
            // Worked out before the call, because assigning the table can change the field lists
            // that Mapped looks at. When the viewer was used, the destination did not change and
            // no click is reported.
            const bool viewer = !ctrl && Mapped();
            OpenTableDestNode(index, ctrl, -1);
            if (viewer)
                return;
        }
        if (OnClickNode)
            OnClickNode(3, n->caption);
    } else if (n->role == TreeRole::DatabaseEntry) {
        // The database cannot be exchanged while rules refer to its fields, so the user is told
        // and the entry is not opened.
        if (m_pm && m_pm->ListBoxRegole() && m_pm->ListBoxRegole()->Count() > 0) {
            plat::Ui::instance().inform(plat::txt(
                "IDS_TW2", "Progetto con regole impostate\n Eliminare le regole per cambiare DB"));
            return;
        }
        // A spreadsheet or Access file: the window that hands it to its own program and
        // connects it again afterwards. The database caption is one text on both sides, so
        // the tree is always read again.
        const QString upper = n->caption.toUpper();
        if (m_org
            && (upper.contains(QLatin1String(".XLS")) || upper.contains(QLatin1String(".MDB")))) {
            const plat::Ui::DialogResult r
                = plat::Ui::instance().runDialog(QStringLiteral("TSceltaDB_DLG"),
                    { { QStringLiteral("importer"), QVariant::fromValue<QObject*>(m_org) },
                        { QStringLiteral("DBFileName"), n->caption },
                        { QStringLiteral("RefreshTree"), true } });
            // The tables are read again only if the dialog reports that it connected again; until
            // then the rows shown still describe the current state.
            if (r.outputs.value(QStringLiteral("Reconnected")).toBool())
                UpdateDBList(1);
        }
        markModified();
    } else if (n->role == TreeRole::StoredProc) {
        if (TImportInfo* info = infoOf(n->side))
            info->ExecuteProcedure(n->caption);
    }
    (void)parentRole;
}

void TTreeViewImpCore::DeleteKey(const QModelIndex& index)
{
    Node* n = nodeOf(index);
    if (n == m_root.get() || n->role != TreeRole::SavedQuery)
        return;
    // Starts as false, so without a handler, or with one that does not agree, the query stays.
    bool autorize = false;
    if (OnDeleteQuery)
        OnDeleteQuery(autorize, n->caption);
    if (!autorize)
        return;
    // The pending menu must not keep a pointer to a node that is about to leave the tree.
    if (m_menuNode == n)
        m_menuNode = nullptr;
    detach(n);
}

QString TTreeViewImpCore::Hint(const QModelIndex& index)
{
    Node* n = nodeOf(index);
    if (n == m_root.get() || (n->role != TreeRole::Trigger && n->role != TreeRole::Constraint))
        return {};
    // The text is read inside the function given to cachedHint, which decides when it is needed. A
    // trigger or constraint lies two levels below its table, hence the parent's parent for the
    // name.
    return cachedHint(n, n->role == TreeRole::Trigger, [this, n]() -> QString {
        const QString table
            = n->parent && n->parent->parent ? n->parent->parent->caption : QString();
        TImportInfo* info = infoOf(n->side);
        if (!info)
            return {};
        return n->role == TreeRole::Trigger ? info->GetTriggerSource(table, n->caption)
                                            : info->GetConstraint(table, n->caption);
    });
}

void TTreeViewImpCore::EditQuery(const QString& name)
{
    plat::MemTable* queries = m_pm ? m_pm->tblQuery : nullptr;
    if (!m_org || !queries || !queries->Active()
        || !queries->Locate(QStringLiteral("NAME"), name, plat::loCaseInsensitive))
        return;
    // Tells the editor to open the query again afterwards if the origin has an active table; the
    // TAB name again counts as none.
    const bool reopen = !m_nameOrg.isEmpty() && m_nameOrg != QStringLiteral("\t");
    m_org->EditQuery(queries, name, reopen);
}

// ---- Menus ----

std::vector<TreeMenuItem> TTreeViewImpCore::MenuFor(const QModelIndex& index)
{
    std::vector<TreeMenuItem> m;
    Node* n = menuTarget(index);
    if (!n)
        return m;
    m_menuNode = n;
    m_menuSide = n->side;
    m_copyText = n->caption;
    const bool org = n->side == TreeSide::Origin;
    TImporter* imp = importerOf(n->side);
    TImportInfo* info = infoOf(n->side);
    // One script command for both sides, told apart by its tag; tableMenu gets the same value.
    const int script = org ? 998 : 999;
    auto item = [&m](const QString& caption, int tag, bool enabled = true) {
        m.push_back({ caption, tag, enabled, {} });
    };
    const QString copy = plat::txt("TTreeViewImp_Copy", "Copy ") + m_copyText;
    // The script runner and the field, index and sequence dialogs work on a connection.
    const bool onDb
        = imp && imp->DriverKind() == endpoint::Driver::Connection && imp->GetConnection();

    switch (n->role) {
    case TreeRole::SavedQuery:
        // No menu: a right click opens the saved query in the query editor.
        m_menuNode = nullptr;
        if (org)
            EditQuery(n->caption);
        return m;
    case TreeRole::QueriesSection:
        // No menu: a right click on the section starts a new visual query.
        m_menuNode = nullptr;
        if (org && m_org)
            m_org->CreateQueryTable(m_filterOrg, QString(), false, QString());
        return m;
    case TreeRole::Table:
    case TreeRole::View:
    case TreeRole::SysTable:
        tableMenu(m, n, imp, info, copy, script, onDb);
        break;
    case TreeRole::LayoutFile:
        if (m_org && endpoint::kindOf(m_org->TipoFile.toUpper()) == endpoint::Kind::Track) {
            item(plat::txt("IDS_LW3", "Modifica Tracciato"), 50);
            item(copy, 9999);
        }
        break;
    case TreeRole::TablesSection:
        // Without a database there is nothing to refresh or create, so the menu stays empty. A
        // side that has one but no connection still shows the script entry, disabled.
        if (imp && !dbName(imp).isEmpty()) {
            item(plat::txt("IDS_LW4", "Refresh lista"), org ? 101 : 100);
            item(plat::txt("TTreeViewImp_NewTable", "New Table"), org ? 996 : 997);
            item(plat::txt("TTreeViewImp_Script", "Script.."), script, onDb);
        }
        break;
    case TreeRole::TriggerGroup:
    case TreeRole::Trigger:
    case TreeRole::StoredSection:
    case TreeRole::StoredProc:
    case TreeRole::FieldsGroup:
    case TreeRole::Field:
    case TreeRole::GeneratorSection:
    case TreeRole::Generator:
    case TreeRole::ConstraintsGroup:
    case TreeRole::IndexesGroup:
    case TreeRole::Index:
    case TreeRole::Constraint:
        objectMenu(m, n, imp, copy, onDb);
        break;
    case TreeRole::Root:
        if (!org && m_dest
            && endpoint::kindOf(m_dest->TipoFile.toUpper()) == endpoint::Kind::Firebase) {
            item(plat::txt("IDS_TreeFB", "Parametri Firebase.."), 300);
            item(copy, 9999);
        }
        break;
    case TreeRole::AuxRoot:
        break;
    case TreeRole::AuxTable:
        item(plat::txt("TTreeViewImp_ExportTable", "Export table ") + n->caption, 4501);
        break;
    case TreeRole::DatabaseEntry:
        if (imp && !dbName(imp).isEmpty()) {
            item(plat::txt("TTreeViewImp_Script", "Script.."), script, onDb);
            item(plat::txt("TTreeViewImp_IntegritaReferenziale", "Integrità referenziale.."),
                org ? 1001 : 1003, onDb);
            item(
                plat::txt("TTreeViewImp_DisegnaDatabase", "Disegna database.."), org ? 1002 : 1004);
            item(plat::txt("TTreeViewImp_Refresh", "Refresh.."), org ? 102 : 103);
        }
        break;
    default:
        // The branches themselves offer no copy command, and neither does a node without a
        // caption.
        if (n->parent != m_root.get() && !n->caption.isEmpty())
            item(copy, 9999);
        break;
    }
    // An empty menu is not shown, so no command can follow and the target is dropped.
    if (m.empty())
        m_menuNode = nullptr;
    return m;
}

// The menu of a schema object under a table or of the database (triggers, stored
// procedures, fields, generators, constraints, indexes): the commands that make, change or
// drop it, on the side of the node.
void TTreeViewImpCore::objectMenu(
    std::vector<TreeMenuItem>& m, Node* n, TImporter* imp, const QString& copy, bool onDb)
{
    const bool org = n->side == TreeSide::Origin;
    auto item = [&m](const QString& caption, int tag, bool enabled = true) {
        m.push_back({ caption, tag, enabled, {} });
    };
    // Each case also stores what its commands act on. A group takes the table from its parent, an
    // object inside it from the parent's parent. These depths rest on the shape table, group,
    // object; another level in the tree would need them changed.
    switch (n->role) {
    case TreeRole::TriggerGroup:
        m_elementTable = n->parent->caption;
        item(plat::txt("TTreeViewImp_NewTrigger", "New Trigger.."), org ? 600 : 620, onDb);
        break;
    case TreeRole::Trigger:
        m_elementTable = n->parent->parent->caption;
        m_elementName = n->caption;
        item(plat::txt("TTreeViewImp_NewTrigger", "New Trigger.."), org ? 600 : 620, onDb);
        item(plat::txt("TTreeViewImp_EditShowTrigger", "Edit/Show Trigger.."), org ? 601 : 621,
            onDb);
        item(plat::txt("TTreeViewImp_DeleteTrigger", "Delete trigger.."), org ? 602 : 622);
        item(copy, 9999);
        break;
    case TreeRole::StoredSection:
        item(plat::txt("TTreeViewImp_NewStoredProc", "New Stored proc.."), org ? 700 : 750, onDb);
        break;
    case TreeRole::StoredProc:
        m_elementName = n->caption;
        item(plat::txt("TTreeViewImp_NewStoredProc", "New Stored proc.."), org ? 700 : 750, onDb);
        item(plat::txt("TTreeViewImp_ShowCodeStoredProc", "Show code Stored proc.."),
            org ? 701 : 751, onDb);
        item(plat::txt("TTreeViewImp_DeleteStoredProc", "Delete Stored proc.."), org ? 702 : 752,
            onDb);
        item(copy, 9999);
        break;
    case TreeRole::FieldsGroup:
        m_elementTable = n->parent->caption;
        item(plat::txt("TTreeViewImp_NewField", "New Field:"), org ? 885 : 886, onDb);
        break;
    case TreeRole::Field:
        m_elementTable = n->parent->parent->caption;
        // The caption carries a number and a type; the database needs the bare name.
        m_elementName = fieldNameOf(n->caption);
        item(plat::txt("TTreeViewImp_DropField", "Drop Field:  ") + m_elementName, org ? 875 : 880);
        item(plat::txt("TTreeViewImp_ChangeFieldType", "Change Field Type:  ") + m_elementName,
            org ? 876 : 881, onDb);
        item(plat::txt("TTreeViewImp_NewField", "New Field:"), org ? 885 : 886, onDb);
        item(copy, 9999);
        break;
    case TreeRole::GeneratorSection:
    case TreeRole::Generator: {
        // The entries stay visible on a database without sequences but cannot be chosen. Deleting
        // needs the sequence support alone, creating and editing also an open connection.
        const bool seq = imp && dbobjects::hasSequences(dbobjects::dialectOf(*imp));
        m_elementName = n->caption;
        item(plat::txt("TTreeViewImp_NewGeneratorSequence", "New Generator/Sequence.."),
            org ? 800 : 801, seq && onDb);
        if (n->role == TreeRole::Generator) {
            item(plat::txt("TTreeViewImp_EditGeneratorSequence", "Edit Generator/Sequence.."),
                org ? 802 : 803, seq && onDb);
            item(plat::txt("TTreeViewImp_DeleteGeneratorSequence", "Delete Generator/Sequence.."),
                org ? 804 : 805, seq);
        }
        item(copy, 9999);
        break;
    }
    case TreeRole::ConstraintsGroup:
        m_elementTable = n->parent->caption;
        item(plat::txt("TTreeViewImp_NewConstraints", "New Constraints"), org ? 850 : 851, onDb);
        break;
    case TreeRole::IndexesGroup:
        m_elementTable = n->parent->caption;
        item(plat::txt("TTreeViewImp_NewIndex", "New index"), org ? 892 : 893, onDb);
        break;
    case TreeRole::Index:
        m_elementTable = n->parent->parent->caption;
        m_elementName = n->caption;
        item(plat::txt("TTreeViewImp_DropIndex", "Drop index: [") + m_elementName + u']',
            org ? 890 : 891);
        break;
    case TreeRole::Constraint:
        m_elementTable = n->parent->parent->caption;
        m_elementName = n->caption;
        item(
            plat::txt("TTreeViewImp_DropConstraints", "Drop Constraints: [") + m_elementName + u']',
            org ? 855 : 856);
        break;
    default:
        break;
    }
}

// The menu of a table or a view: a new query on it, the speed queries, the opening and
// copying commands of its side, its drop and its script.
void TTreeViewImpCore::tableMenu(std::vector<TreeMenuItem>& m, Node* n, TImporter* imp,
    TImportInfo* info, const QString& copy, int script, bool onDb)
{
    const bool org = n->side == TreeSide::Origin;
    auto item = [&m](const QString& caption, int tag, bool enabled = true) {
        m.push_back({ caption, tag, enabled, {} });
    };
    auto sep = [&m] { m.push_back({ QStringLiteral("-"), -1, true, {} }); };
    m_elementTable = n->caption;
    const QStringList& views = org ? m_viewsOrg : m_viewsDest;
    // A view can also appear in the table list, where its node has the role Table. Looking in the
    // view list as well makes the menu offer to drop a view and not a table.
    const bool isView = n->role == TreeRole::View || views.contains(n->caption);
    const bool speed = info && info->AsSpeedQuery();
    TreeMenuItem speedMenu { QStringLiteral("Speed Query"), -1, true, {} };
    // The six entries take consecutive tags from the base: DELETE, at position 3, is 10003 for the
    // origin and 10053 for the destination. MenuProcess subtracts the base again, so the order of
    // the captions must match its cases.
    const int base = org ? 10000 : 10050;
    const char* const speedCaps[] = { "UPDATE", "ALTER", "CREATE", "DELETE", "INSERT", "SQL.." };
    for (int i = 0; i < 6; ++i)
        speedMenu.children.push_back({ QString::fromLatin1(speedCaps[i]), base + i, speed, {} });
    item(plat::txt("IDS_LW1", "Crea nuova query con tabella attiva"), org ? 0 : 500);
    m.push_back(speedMenu);
    // The kind code in any case names the kind here.
    const endpoint::Kind tipo = endpoint::kindOf(imp ? imp->TipoFile.toUpper() : QString());
    if (org) {
        item(copy, 9999);
        sep();
        QString clause;
        // The commands for the first 20 or 100 rows need a database that can limit a query.
        // AsLimit is asked with 20 as a sample, and its clause is not used here.
        const bool limits = m_org && m_org->AsLimit(clause, 20) > 0;
        item(plat::txt("IDS_TreeM1", "Forza assegnazione tabella.."), 350);
        item(plat::txt("IDS_TreeM2", "Apri senza record.."), 351);
        item(plat::txt("IDS_TreeM4", "Apri solo le prime 20 righe.."), 352, limits);
        item(plat::txt("IDS_TreeM3", "Apri solo le prime 100 righe.."), 353, limits);
        item(plat::txt("TTreeViewImp_Refresh", "Refresh.."), 401);
        if (tipo == endpoint::Kind::Csv || tipo == endpoint::Kind::Txt) {
            // The structure file lies beside the data file and has its base name: "dir/orders.csv"
            // looks for "dir/orders.STC". The entry is disabled when there is none. A CSV or text
            // kind implies an importer, as a missing one gives no such kind.
            QFileInfo f(imp->PathDatabase + u'/' + m_elementTable);
            const QString stc = f.path() + u'/' + f.completeBaseName() + QStringLiteral(".STC");
            item(plat::txt("IDS_TreeM6", "Modifica struttura file"), 888, QFileInfo::exists(stc));
            item(plat::txt("IDS_TreeM5", "Controlla errori nel file"), 889);
        }
        item(plat::txt("TTreeViewImp_CreaMemoryTableConStrutturaTabella",
                 "Crea memory table con struttura tabella"),
            707);
        item(plat::txt("TTreeViewImp_CreaSQLTableConStrutturaTabella",
                 "Crea SQL table con struttura tabella"),
            710, sqlTarget(n->side) != nullptr);
    } else {
        item(plat::txt("TTreeViewImp_RefreshTable", "Refresh table.."), 402);
        item(copy, 9999);
        item(plat::txt("TTreeViewImp_CreaMemoryTableConStrutturaTabella",
                 "Crea memory table con struttura tabella"),
            708);
        item(plat::txt("TTreeViewImp_CreaSQLTableConStrutturaTabella",
                 "Crea SQL table con struttura tabella"),
            711, sqlTarget(n->side) != nullptr);
    }
    sep();
    if (isView) {
        item(plat::txt("TTreeViewImp_DropView", "Drop view: [") + m_elementTable + u']',
            org ? 337 : 338);
        item(plat::txt("TTreeViewImp_EditSQLView", "Edit SQL View: [") + m_elementTable + u']',
            org ? 650 : 655, onDb);
    } else {
        item(plat::txt("TTreeViewImp_DropTable", "Drop table: [") + m_elementTable + u']',
            org ? 335 : 336);
    }
    item(plat::txt("TTreeViewImp_Script", "Script.."), script, onDb);
}

void TTreeViewImpCore::dropCommand(int tag)
{
    const TreeSide side = m_menuSide;
    TImportInfo* info = infoOf(side);
    if (!info)
        return;
    // Taken before the drop. For an object inside a group this is the node whose list has to be
    // read again.
    Node* group = m_menuNode ? m_menuNode->parent : nullptr;
    // Whether a whole table or view goes (the side is read again) or an object of one (its
    // group is read again).
    bool done = false;
    bool wholeTable = false;
    // The two tags of a pair run the same call, since the side was already settled through
    // m_menuSide. An unknown tag ends the method without a change.
    switch (tag) {
    case 335:
    case 336:
        done = info->DropTable(m_elementTable);
        wholeTable = true;
        break;
    case 337:
    case 338:
        done = info->DropView(m_elementTable);
        wholeTable = true;
        break;
    case 875:
    case 880:
        done = info->DropFields(m_elementTable, m_elementName);
        break;
    case 890:
    case 891:
        done = info->DropIndex(m_elementTable, m_elementName);
        break;
    case 855:
    case 856:
        done = info->DeleteConstraint(m_elementTable, m_elementName);
        break;
    case 602:
    case 622:
        done = info->DeleteTrigger(m_elementName, m_elementTable);
        break;
    case 804:
    case 805:
        done = info->DeleteGenerator(m_elementName);
        break;
    case 702:
    case 752:
        done = info->DeleteStored(m_elementName);
        break;
    default:
        return;
    }
    if (!done)
        return;
    // A dropped table or view changes the lists of the side, so all of it is refreshed. For a
    // smaller object it is enough to read its group, which leaves the rest of the tree open as it
    // was.
    if (wholeTable)
        refreshSide(side);
    else if (group)
        readGroup(group);
}

// Runs the commands that create or change an object. Those that create or alter one report whether
// something changed, and its group is then read again. The editors return at once, as the names
// listed in the tree are not read again after them.
void TTreeViewImpCore::objectCommand(int tag)
{
    TImportInfo* info = infoOf(m_menuSide);
    Node* n = m_menuNode;
    if (!info)
        return;
    bool done = false;
    switch (tag) {
    case 800:
    case 801:
        done = info->NewGen();
        break;
    case 802:
    case 803:
        info->EditGenerator(m_elementName);
        return;
    case 876:
    case 881:
        done = info->ModifyField(m_elementTable, m_elementName);
        break;
    case 885:
    case 886:
        done = info->NewField(m_elementTable);
        break;
    case 600:
    case 620:
        done = info->NewTrigger(m_elementTable);
        break;
    case 601:
    case 621:
        info->EditTrigger(m_elementName, m_elementTable);
        return;
    case 650:
    case 655:
        info->EditView(m_elementTable);
        return;
    case 700:
    case 750:
        done = info->NewStored();
        break;
    case 701:
    case 751:
        info->EditStored(m_elementName);
        return;
    // The index tags 892 and 893 arrive here.
    default:
        done = info->NewIndex(m_elementTable);
        break;
    }
    // The group the new or changed object belongs to is read again: the node itself when it
    // is one, else its parent.
    if (done && n)
        for (Node* g : { n, n->parent })
            if (g && isTreeGroup(g->role)) {
                readGroup(g);
                break;
            }
}

// Finds where an SQL table can be created: the side's own connection if it has one, otherwise that
// of the other side, otherwise null. A text file on the origin can thus give its structure to a
// table in the destination's database.
TImporter* TTreeViewImpCore::sqlTarget(TreeSide side) const
{
    auto onDb = [](TImporter* imp) {
        return imp && imp->DriverKind() == endpoint::Driver::Connection && imp->GetConnection()
            ? imp
            : nullptr;
    };
    TImporter* own = onDb(importerOf(side));
    if (own)
        return own;
    return onDb(importerOf(side == TreeSide::Origin ? TreeSide::Destination : TreeSide::Origin));
}

void TTreeViewImpCore::structureCommand(TImporter* imp, TImporter* target, bool sqlMode)
{
    if (!imp || (sqlMode && !target))
        return;
    // The new table starts from the selected table's fields, read without touching the
    // endpoint's own datasets.
    plat::MemTable table;
    TableViewer viewer;
    viewer.table = &table;
    plat::DataSet* source = &table;
    if (!imp->OpenTable(m_elementTable, &viewer, -1, true) || !table.Active()) {
        // A kind the viewer does not read (a JSON origin): the endpoint's open dataset of
        // the same table gives the fields.
        bool isMemory = false;
        plat::DataSet* open = imp->GetDB(isMemory);
        // The open dataset is used only if it belongs to the selected table; otherwise the new
        // table would silently get the fields of another one. When it does not match, the user is
        // asked to open the table first.
        if (!open || !open->Active()
            || imp->GetTableName().compare(m_elementTable, Qt::CaseInsensitive) != 0) {
            plat::Ui::instance().inform(plat::txt("TTreeViewImp_OpenFirst",
                "I campi di %1 si leggono dalla tabella aperta: sceglierla prima come "
                "tabella dell'origine")
                                            .arg(m_elementTable));
            return;
        }
        source = open;
    }
    QVariantMap inputs;
    // In SQL mode the new table goes to the target, which may be the other side; otherwise it
    // stays with the importer whose fields were read.
    TImporter* to = sqlMode ? target : imp;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(to)));
    inputs.insert(QStringLiteral("dataSet"), QVariant::fromValue(static_cast<void*>(source)));
    // The table's key is read from its own database only.
    if (to == imp)
        inputs.insert(QStringLiteral("table"), m_elementTable);
    inputs.insert(QStringLiteral("sqlMode"), sqlMode);
    // The dataset goes to the dialog as a plain address and may be the local memory table, so it
    // is valid until this call returns.
    plat::Ui::instance().runDialog(QStringLiteral("TNewTable_dlg"), inputs);
}

// Carries out a menu command with the node, side and names that MenuFor stored. Tags that differ
// merely by side share a case, and anything not listed goes to dropCommand, which ignores what it
// does not know.
void TTreeViewImpCore::MenuProcess(int tag)
{
    Node* n = m_menuNode;
    const QModelIndex idx = indexOf(n);
    const bool org = m_menuSide == TreeSide::Origin;
    TImporter* imp = importerOf(m_menuSide);
    switch (tag) {
    case 0:
    case 500:
        if (imp)
            imp->CreateQueryTable(
                org ? m_filterOrg : m_filterDest, m_elementTable, false, QString());
        break;
    case 350:
        // The second argument forces the assignment, the third is the row limit: -1 for all rows,
        // 0 for none, 20 or 100 for the first ones. Without the force, a mapped project shows the
        // rows in the viewer instead.
        if (n)
            OpenTableNode(idx, true, -1);
        break;
    case 351:
        if (n)
            OpenTableNode(idx, false, 0);
        break;
    case 352:
        if (n)
            OpenTableNode(idx, false, 20);
        break;
    case 353:
        if (n)
            OpenTableNode(idx, false, 100);
        break;
    case 401:
    case 402:
        if (imp)
            imp->Refresh();
        break;
    case 888:
    case 889:
        if (m_org) {
            const auto& handler = tag == 888 ? OnEditCSVStructure : OnCheckCSVErrror;
            if (handler)
                handler(m_org->PathDatabase + u'/' + m_elementTable);
            // Opened again after the handler, so that the origin reflects a structure or file that
            // was changed there. The assignment is forced because the viewer alone would leave the
            // origin's old fields in place.
            if (n)
                OpenTableNode(idx, true, -1);
        }
        break;
    case 50:
        // The layout row is rebuilt only if the importer reports a change.
        if (m_org && m_org->ChangeTracciato()) {
            Node* s = sectionNode(TreeSide::Origin, TreeRole::LayoutSection);
            clearChildren(s);
            if (s) {
                add(s, TreeRole::LayoutFile, m_org->FileTracciato, 2);
                expandNode(s, true);
            }
        }
        break;
    case 9999:
        plat::Ui::instance().setClipboardText(m_copyText);
        break;
    case 10000:
    case 10050:
    case 10001:
    case 10051:
    case 10002:
    case 10052:
    case 10003:
    case 10053:
    case 10004:
    case 10054: {
        if (!imp)
            break;
        // Brings both sides to one number: 10001 and 10051 both give 1, the ALTER text. The
        // statements are templates to be completed in the query editor; nothing runs here.
        const int which = tag >= 10050 ? tag - 10050 : tag - 10000;
        const QString t = m_elementTable;
        QString sql;
        switch (which) {
        case 0:
            sql = QStringLiteral("UPDATE ") + t
                + QStringLiteral("\nSET column1 = value1, column2 = value2, .. \nWHERE  condition");
            break;
        case 1:
            sql = QStringLiteral("ALTER TABLE ") + t + QStringLiteral("\nADD column datatype");
            break;
        case 2:
            sql = QStringLiteral("CREATE TABLE tableName (\n ID INT NOT NULL,\nFieldName "
                                 "VARCHAR(255),\nPRIMARY KEY (ID))");
            break;
        case 3:
            sql = QStringLiteral("DELETE FROM ") + t + QStringLiteral("\nWHERE condition");
            break;
        // Only 4, the INSERT, gets here, as 10005 and 10055 have their own case. Without an info
        // object the field and value lists stay empty.
        default: {
            TImportInfo* info = infoOf(m_menuSide);
            sql = QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (")
                + (info ? info->GetStringFields(t) : QString()) + QStringLiteral(") \nVALUES \n(")
                + (info ? info->GetStringValues(t) : QString()) + u')';
            break;
        }
        }
        imp->CreateQueryTable(org ? m_filterOrg : m_filterDest, t, true, sql);
        break;
    }
    case 10005:
    case 10055:
        // The statements are made only while the side's dataset is open. A menu node whose caption
        // is no longer the stored table is refused too, and the user is asked to open the table.
        if (imp && imp->DataSource && imp->DataSource->dataSet()
            && imp->DataSource->dataSet()->Active() && (!n || n->caption == m_elementTable)) {
            if (TImportInfo* info = infoOf(m_menuSide))
                info->ShowSQL(m_elementTable);
        } else {
            plat::Ui::instance().inform(plat::txt("TTreeViewImp_OpenTheTable", "Open the table"));
        }
        break;
    case 850:
    case 851:
        // The foreign-key dialog of the table, asked for by name; the constraints are read
        // again whatever it answered (it may have run a statement and then been closed).
        if (imp && n && n->role == TreeRole::ConstraintsGroup) {
            plat::Ui::instance().runDialog(QStringLiteral("TTCFireign"),
                { { QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(imp)) },
                    { QStringLiteral("table"), m_elementTable },
                    { QStringLiteral("tables"), org ? m_tablesOrg : m_tablesDest } });
            readGroup(n);
        }
        break;
    case 101:
        RefreshOrg();
        break;
    case 100:
        RefreshDestinazione();
        break;
    case 102:
        RefreshDBOrg();
        break;
    case 103:
        RefreshDBDest();
        break;
    case 1001:
    case 1003:
        // The foreign-key designer of the entry's side, over its own fields of the project.
        if (TImportInfo* info = infoOf(m_menuSide))
            info->Integrita(org);
        break;
    case 1002:
    case 1004:
        if (OnDrawDB)
            OnDrawDB(tag == 1002 ? 0 : 1);
        break;
    case 300:
        if (m_dest)
            plat::Ui::instance().runDialog(QStringLiteral("TFirebaseP_Dlg"),
                { { QStringLiteral("importer"),
                    QVariant::fromValue(static_cast<QObject*>(m_dest)) } });
        break;
    case 4501:
        if (m_pm && n)
            m_pm->SaveAusiliariToFile(n->caption);
        break;
    case 998:
    case 999:
        // The tree is refreshed only if the script reports true; the same holds for a new table
        // below.
        if (TImportInfo* info = infoOf(m_menuSide); info && info->Script())
            org ? RefreshOrg() : RefreshDestinazione();
        break;
    case 996:
    case 997:
        if (TImportInfo* info = infoOf(m_menuSide); info && info->NewTable())
            org ? RefreshOrg() : RefreshDestinazione();
        break;
    case 707:
    case 708:
    case 710:
    case 711:
        structureCommand(imp, sqlTarget(m_menuSide), tag == 710 || tag == 711);
        break;
    case 800:
    case 801:
    case 802:
    case 803:
    case 876:
    case 881:
    case 885:
    case 886:
    case 892:
    case 893:
    case 600:
    case 620:
    case 601:
    case 621:
    case 650:
    case 655:
    case 700:
    case 750:
    case 701:
    case 751:
        objectCommand(tag);
        break;
    default:
        // The drop and delete tags end here.
        dropCommand(tag);
        break;
    }
}

// ---- Item model ----

QVariant TTreeViewImpCore::nodeData(const Node* n, int role) const
{
    switch (role) {
    case TreeSideRole:
        return int(n->side);
    case TreeEmphasisRole: {
        const TreeRole parent = n->parent ? n->parent->role : TreeRole::Root;
        const bool org = n->side == TreeSide::Origin;
        const QString& active = org ? m_nameOrg : m_nameDest;
        // The order of the tests is the order of precedence: an active table that is also a view
        // is marked as active. The caption has to equal the active name exactly, letter case
        // included.
        if ((n->role == TreeRole::Table || n->role == TreeRole::SavedQuery) && !active.isEmpty()
            && n->caption == active)
            return int(TreeEmphasis::ActiveTable);
        if (n->role == TreeRole::View
            || (n->role == TreeRole::Table && parent == TreeRole::TablesSection
                && (org ? m_viewsOrg : m_viewsDest).contains(n->caption)))
            return int(TreeEmphasis::ViewTable);
        if (n->role == TreeRole::Root)
            return int(TreeEmphasis::RootNode);
        if (n->role == TreeRole::TablesSection)
            return int(org ? TreeEmphasis::OriginTables : TreeEmphasis::DestinationTables);
        return int(TreeEmphasis::Normal);
    }
    default:
        return {};
    }
}

Qt::ItemFlags TTreeViewImpCore::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = NodeTreeModel::flags(index);
    // Saved queries are the only rows that can be dragged; the base decides the other flags.
    if (index.isValid() && nodeOf(index)->role == TreeRole::SavedQuery)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TTreeViewImpCore::mimeTypes() const
{
    // A drop target has to look for exactly this type. The data under it is the query's name in
    // UTF-8, not its SQL.
    return { QStringLiteral("application/x-calpurna-saved-query") };
}

QMimeData* TTreeViewImpCore::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    // Only the first index counts, even if several rows are selected. Qt's drag code takes
    // ownership of the returned object.
    mime->setData(mimeTypes().front(), nodeOf(indexes.front())->caption.toUtf8());
    return mime;
}
