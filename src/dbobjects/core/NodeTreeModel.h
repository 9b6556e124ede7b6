#pragma once
// The item-model half the database trees share: a tree of owned nodes (caption, icon index,
// role, children) shown as one column, the lookups by index, the insertions and removals told
// to the views, the node a menu was built for and the hints read once per node.
//
// A tree's node type derives from TreeNodeBase<Node, Role> and says what else a node carries
// (inheritFrom copies what a child takes over from its parent); Role is the tree's role enum,
// which names a Placeholder (the child of a group not read yet). The member definitions are in
// NodeTreeModelImpl.h: the one source file of each tree includes it and instantiates the
// model for its node type, so this header stays light.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The item data every node gives beside its caption (Qt::DisplayRole): its role as a number
// and the index of its icon (-1 none). A tree adds its own under further roles (nodeData).
constexpr int NodeRoleRole = Qt::UserRole + 1;
constexpr int NodeImageRole = Qt::UserRole + 3;

template <class Node, class Role> struct TreeNodeBase {
    Role role {};
    QString caption;
    int image = -1; // index of the node's icon, -1 none
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    int row() const;
    // A child built apart from any view (the model announces a finished branch at once); it
    // takes over what the node passes on (Node::inheritFrom).
    std::unique_ptr<Node> makeChild(Role childRole, const QString& childCaption, int childImage);
    // The same, appended to the children at once.
    Node* addChild(Role childRole, const QString& childCaption, int childImage);
};

template <class Node, class Role> class NodeTreeModel : public QAbstractItemModel {
public:
    explicit NodeTreeModel(QObject* parent = nullptr);
    ~NodeTreeModel() override;

    // ---- Lookups ----
    Role roleOf(const QModelIndex& index) const;
    QString captionOf(const QModelIndex& index) const;
    // The children's captions of a node, in order.
    QStringList childCaptions(const QModelIndex& index) const;
    // The first child of parent with that caption; invalid when none.
    QModelIndex child(const QModelIndex& parent, const QString& caption) const;
    // Whether the node's children are still only its placeholder.
    bool Unread(const QModelIndex& index) const;

    // The group ("Trigger" or "Constraints") and source of a hint, once per node read.
    std::function<void(const QString& group, const QString& text)> OnHintElement;

    // ---- Item model ----
    QModelIndex index(
        int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // The tree's own item data of a node, under the roles the model does not answer itself.
    virtual QVariant nodeData(const Node* node, int role) const = 0;

    std::unique_ptr<Node> m_root;
    // What the last menu was built for; forgotten when its branch goes.
    Node* m_menuNode = nullptr;
    QHash<const Node*, QString> m_hints;

    // The node of an index; the invisible root for an invalid one.
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    // The node a menu is built for, the last menu's node forgotten; null for the root.
    Node* menuTarget(const QModelIndex& index);
    // A child made by parent->makeChild, appended and told to the views.
    Node* add(Node* parent, Role role, const QString& caption, int image);
    Node* append(Node* parent, std::unique_ptr<Node> node);
    // The children of a node that has none yet, told to the views in one insertion.
    void setChildren(Node* parent, std::vector<std::unique_ptr<Node>> kids);
    // Every child of a node goes, with the hints and the menu node within.
    void clearChildren(Node* node);
    // The node and its branch go, with the hints and the menu node within.
    void removeNode(Node* node);
    // The node leaves its parent, told to the views; nothing else is forgotten.
    void detach(Node* node);
    // The views redraw the children of a node.
    void childrenChanged(const Node* node);
    // The kept hint of a node, else read (and kept) and told to OnHintElement.
    QString cachedHint(const Node* node, bool trigger, const std::function<QString()>& read);
};
