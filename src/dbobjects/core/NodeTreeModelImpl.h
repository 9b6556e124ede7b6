/*
 * Keeps a tree of heap nodes, each owned by its parent's children vector, and shows it to Qt as a
 * one-column item model whose indexes carry the node's address. Branches can be built detached
 * with makeChild and addChild, then handed to append or setChildren, which announce them to the
 * views. nodeOf and indexOf translate between indexes and nodes for the other methods.
 * clearChildren and removeNode first drop the menu node and the hints, since both refer to nodes
 * by raw pointer.
 */
#pragma once
// The definitions of NodeTreeModel; included by the source file of each tree, which
// instantiates the model for its node type ("template class NodeTreeModel<Node, Role>;").

#include "dbobjects/core/NodeTreeModel.h"
#include "platform/ui/LangText.h"

// Searches the siblings, so the cost grows with their number. A node that has its parent set but
// is not yet among the children gives 0, the same as a first child.
template <class Node, class Role> int TreeNodeBase<Node, Role>::row() const
{
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return 0;
}

template <class Node, class Role>
std::unique_ptr<Node> TreeNodeBase<Node, Role>::makeChild(
    Role childRole, const QString& childCaption, int childImage)
{
    auto n = std::make_unique<Node>();
    n->role = childRole;
    // Runs with the role already set but before caption, image and parent, so those three hold the
    // values given here whatever inheritFrom copies.
    n->inheritFrom(static_cast<const Node&>(*this));
    n->caption = childCaption;
    n->image = childImage;
    n->parent = static_cast<Node*>(this);
    return n;
}

template <class Node, class Role>
Node* TreeNodeBase<Node, Role>::addChild(
    Role childRole, const QString& childCaption, int childImage)
{
    // Tells no view, so it suits branches still outside the model. The returned pointer stays good
    // when the vector grows, because only the owning pointers move.
    children.push_back(makeChild(childRole, childCaption, childImage));
    return children.back().get();
}

// The caption of a table's group in the interface's language; empty for any other role.
template <class Role> QString tableGroupCaption(Role role)
{
    switch (role) {
    case Role::FieldsGroup:
        return plat::txt("TREE_Fields", "Fields");
    case Role::TriggerGroup:
        return plat::txt("TREE_Trigger", "Trigger");
    case Role::ConstraintsGroup:
        return plat::txt("TREE_Constraints", "Constraints");
    case Role::IndexesGroup:
        return plat::txt("TREE_Indexes", "Indexes");
    case Role::KeyGroup:
        return plat::txt("TREE_Key", "Key");
    default:
        return QString();
    }
}

// The groups of a table, each holding its placeholder until it is read: the fields always,
// the triggers, constraints, indexes and key where the driver reads them.
template <class Node>
void addTableGroups(
    Node* table, bool triggers, bool constraints, bool keys, const QString& placeholder)
{
    using Role = decltype(table->role);
    // addChild returns the new group, so the chained call puts the placeholder inside it. That
    // single Placeholder child is what Unread looks for.
    table->addChild(Role::FieldsGroup, tableGroupCaption(Role::FieldsGroup), 3)
        ->addChild(Role::Placeholder, placeholder, 3);
    if (triggers)
        table->addChild(Role::TriggerGroup, tableGroupCaption(Role::TriggerGroup), 10)
            ->addChild(Role::Placeholder, placeholder, 3);
    if (constraints)
        table->addChild(Role::ConstraintsGroup, tableGroupCaption(Role::ConstraintsGroup), 9)
            ->addChild(Role::Placeholder, placeholder, 3);
    if (keys) {
        table->addChild(Role::IndexesGroup, tableGroupCaption(Role::IndexesGroup), 12)
            ->addChild(Role::Placeholder, placeholder, 12);
        table->addChild(Role::KeyGroup, tableGroupCaption(Role::KeyGroup), 8)
            ->addChild(Role::Placeholder, placeholder, 3);
    }
}

// The tables' groups under node captioned again in the interface's language (the names of
// what a database holds are never touched); `changed` is told each node whose children
// changed.
template <class Node, class Changed> void recaptionTableGroups(Node* node, const Changed& changed)
{
    bool any = false;
    for (const auto& c : node->children) {
        // An empty caption marks a node that is not a table group, and the search goes on below
        // it. Groups themselves are not entered.
        const QString caption = tableGroupCaption(c->role);
        if (caption.isEmpty())
            recaptionTableGroups(c.get(), changed);
        else if (c->caption != caption) {
            c->caption = caption;
            any = true;
        }
    }
    if (any)
        changed(node);
}

template <class Node, class Role>
NodeTreeModel<Node, Role>::NodeTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
}

template <class Node, class Role> NodeTreeModel<Node, Role>::~NodeTreeModel() = default;

// ---- Nodes ----

template <class Node, class Role>
Node* NodeTreeModel<Node, Role>::nodeOf(const QModelIndex& index) const
{
    // The address is used unchecked, so an index must not be used after its node is gone.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

template <class Node, class Role>
QModelIndex NodeTreeModel<Node, Role>::indexOf(const Node* node) const
{
    // The root is never shown: it maps to the invalid index, Qt's parent of top-level rows.
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row(), 0, const_cast<Node*>(node));
}

template <class Node, class Role>
Node* NodeTreeModel<Node, Role>::menuTarget(const QModelIndex& index)
{
    m_menuNode = nullptr;
    Node* n = nodeOf(index);
    return n == m_root.get() ? nullptr : n;
}

template <class Node, class Role>
Node* NodeTreeModel<Node, Role>::add(Node* parent, Role role, const QString& caption, int image)
{
    return append(parent, parent->makeChild(role, caption, image));
}

template <class Node, class Role>
Node* NodeTreeModel<Node, Role>::append(Node* parent, std::unique_ptr<Node> node)
{
    Node* out = node.get();
    // Set again here so that a branch built under another parent, or none, is linked correctly.
    out->parent = parent;
    const int row = int(parent->children.size());
    beginInsertRows(indexOf(parent), row, row);
    parent->children.push_back(std::move(node));
    endInsertRows();
    return out;
}

template <class Node, class Role>
void NodeTreeModel<Node, Role>::setChildren(Node* parent, std::vector<std::unique_ptr<Node>> kids)
{
    // An empty list would announce rows 0 to -1, a range Qt does not allow.
    if (kids.empty())
        return;
    beginInsertRows(indexOf(parent), 0, int(kids.size()) - 1);
    // The kids' parent pointers are not set here, so they must come from parent->makeChild.
    // Children already present would be destroyed without a removal being announced.
    parent->children = std::move(kids);
    endInsertRows();
}

template <class Node, class Role> void NodeTreeModel<Node, Role>::clearChildren(Node* node)
{
    if (!node || node->children.empty())
        return;
    // Climbs from the menu node to see whether it lies below node. With a menu on a field in a
    // table's group, clearing the table matches at the group, whose parent is the table. A menu on
    // node itself is kept.
    for (Node* p = m_menuNode; p; p = p->parent)
        if (p->parent == node) {
            m_menuNode = nullptr;
            break;
        }
    // The keys are addresses, which a later node could reuse and so find a stale hint. Hints of
    // other branches go too and are read again on demand.
    m_hints.clear();
    beginRemoveRows(indexOf(node), 0, int(node->children.size()) - 1);
    node->children.clear();
    endRemoveRows();
}

template <class Node, class Role> void NodeTreeModel<Node, Role>::removeNode(Node* node)
{
    // Compares p itself, not its parent, so a menu on the removed node is forgotten as well.
    for (Node* p = m_menuNode; p; p = p->parent)
        if (p == node) {
            m_menuNode = nullptr;
            break;
        }
    m_hints.clear();
    detach(node);
}

// The node must be among its parent's children and not be the root. Parent and row are taken first
// because the erase destroys the node.
template <class Node, class Role> void NodeTreeModel<Node, Role>::detach(Node* node)
{
    Node* parent = node->parent;
    const int row = node->row();
    beginRemoveRows(indexOf(parent), row, row);
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
}

template <class Node, class Role> void NodeTreeModel<Node, Role>::childrenChanged(const Node* node)
{
    // One signal spans first to last child, which share a parent as dataChanged requires; deeper
    // levels are not covered.
    if (!node->children.empty())
        emit dataChanged(
            indexOf(node->children.front().get()), indexOf(node->children.back().get()));
}

template <class Node, class Role>
QString NodeTreeModel<Node, Role>::cachedHint(
    const Node* node, bool trigger, const std::function<QString()>& read)
{
    auto it = m_hints.constFind(node);
    // An empty text is a kept hint too, so it is not read again. If read throws, nothing is stored
    // and the next call tries again.
    if (it != m_hints.constEnd())
        return *it;
    QString text = read();
    m_hints.insert(node, text);
    if (OnHintElement)
        OnHintElement(trigger ? QStringLiteral("Trigger") : QStringLiteral("Constraints"), text);
    return text;
}

// ---- Lookups ----

template <class Node, class Role>
Role NodeTreeModel<Node, Role>::roleOf(const QModelIndex& index) const
{
    return nodeOf(index)->role;
}

template <class Node, class Role>
QString NodeTreeModel<Node, Role>::captionOf(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->caption : QString();
}

template <class Node, class Role>
QStringList NodeTreeModel<Node, Role>::childCaptions(const QModelIndex& index) const
{
    QStringList out;
    for (const auto& c : nodeOf(index)->children)
        out << c->caption;
    return out;
}

template <class Node, class Role>
QModelIndex NodeTreeModel<Node, Role>::child(
    const QModelIndex& parent, const QString& caption) const
{
    for (const auto& c : nodeOf(parent)->children)
        if (c->caption == caption)
            return indexOf(c.get());
    return {};
}

template <class Node, class Role>
bool NodeTreeModel<Node, Role>::Unread(const QModelIndex& index) const
{
    const Node* n = nodeOf(index);
    // A group read and found empty has no children, so it does not count as unread.
    return n->children.size() == 1 && n->children.front()->role == Role::Placeholder;
}

// ---- Item model ----

template <class Node, class Role>
QModelIndex NodeTreeModel<Node, Role>::index(int row, int column, const QModelIndex& parent) const
{
    const Node* p = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    // The row is already known, which spares the sibling search indexOf would make.
    return createIndex(row, 0, p->children[size_t(row)].get());
}

template <class Node, class Role>
QModelIndex NodeTreeModel<Node, Role>::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->parent);
}

template <class Node, class Role>
int NodeTreeModel<Node, Role>::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

template <class Node, class Role>
int NodeTreeModel<Node, Role>::columnCount(const QModelIndex&) const
{
    return 1;
}

template <class Node, class Role>
QVariant NodeTreeModel<Node, Role>::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* n = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return n->caption;
    case NodeRoleRole:
        return int(n->role);
    case NodeImageRole:
        return n->image;
    default:
        return nodeData(n, role);
    }
}

template <class Node, class Role>
Qt::ItemFlags NodeTreeModel<Node, Role>::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
