/*
 * Shows the database object tree and passes what the user does in it to the core model. Expanding,
 * deleting, hints and double clicks go there through the functions given to bindModel, and the
 * core calls back through OnExpandNode and OnClearSearch. Typing in the search box starts a timer,
 * and ApplyPendingFilter hands the text to the core. The shared flag m_settingText tells a change
 * made by the code from one made by the user.
 */
#include "dbobjects/ui/TListViewSQL.h"

#include "platform/widgets/ReadableInk.h"
#include "widgets/ui/TreeIconDelegate.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// Icons by the node's image index; views in the view colour unless selected.
class ObjectTreeDelegate : public TreeIconDelegate {
public:
    explicit ObjectTreeDelegate(QTreeView* tree)
        : TreeIconDelegate(tree, ObjImageRole)
    {
    }

protected:
    // The base class runs first because it fills the option, including the state and palette read
    // here. Selected nodes keep the palette's own text colour.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TreeIconDelegate::initStyleOption(option, index);
        if (index.data(ObjViewRole).toBool() && !(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text,
                plat::readableInk(TListViewSQL::ViewColor(), option->palette.base().color()));
    }
};

} // namespace

QColor TListViewSQL::ViewColor()
{
    return QColor(91, 173, 255);
}

TListViewSQL::TListViewSQL(QWidget* parent)
    : ModelTreeView(parent, ErrorCursor::RestoreAll)
    , m_core(new TListViewSQLCore(this))
{
    setObjectName(QStringLiteral("ListViewSQL1"));
    bindModel(m_core,
        { [this](const QModelIndex& index) { m_core->Expand(index); },
            [this](const QModelIndex& index) { m_core->DeleteKey(index); },
            [this](const QModelIndex& index) { m_core->Hint(index); },
            [this](const QModelIndex& index, bool) { m_core->DoubleClick(index); } });
    setItemDelegate(new ObjectTreeDelegate(this));
    // The column follows the widest node shown, also after the tree opened a group itself.
    connect(this, &QTreeView::expanded, this, [this] { resizeColumnToContents(0); });
    m_core->OnExpandNode = [this](const QModelIndex& index) { expandQuietly(index, false); };
    m_core->OnClearSearch = [this] {
        if (!m_search)
            return;
        // Clearing the box emits textChanged at once, which would start the filter timer again.
        // The flag marks the change as the tree's own for just that moment.
        m_settingText = true;
        m_search->clear();
        m_settingText = false;
    };
}

TListViewSQL::~TListViewSQL() = default;

void TListViewSQL::SetSearchOrg(QLineEdit* box)
{
    m_search = box;
    if (box)
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!m_settingText)
                m_timer->start();
        });
}

void TListViewSQL::Init()
{
    m_core->Init();
}

void TListViewSQL::ChangeLinguage()
{
    // A menu built earlier still carries captions taken before the change, so it is dropped and
    // BuildMenu makes the next one.
    dropMenu();
    m_core->ChangeLinguage();
}

void TListViewSQL::ApplyPendingFilter()
{
    // Stopping the timer keeps a pause still running from applying the same filter a second time.
    // Without a search box the filter text is empty.
    m_timer->stop();
    busy([&] { m_core->ApplyFilter(m_search ? m_search->text() : QString(), currentIndex()); });
}

QMenu* TListViewSQL::BuildMenu()
{
    std::vector<ObjTreeMenuItem> items;
    // The callback fills items while startMenu decides whether there is a menu; an empty list
    // refuses it and BuildMenu returns null.
    if (!startMenu(QStringLiteral("ActionMenu"), [&](const QModelIndex& current) {
            items = m_core->MenuFor(current);
            return !items.empty();
        }))
        return nullptr;
    for (const ObjTreeMenuItem& it : items) {
        QAction* a = m_menu->addAction(it.caption);
        a->setData(it.tag);
        // The tag is copied into the handler because items ends with this function, while the
        // menu's actions can be triggered later.
        const int tag = it.tag;
        connect(
            a, &QAction::triggered, this, [this, tag] { busy([&] { m_core->MenuProcess(tag); }); });
    }
    return m_menu;
}

void TListViewSQL::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is that of the node under the pointer, which becomes the selected one.
    const QModelIndex at = indexAt(event->pos());
    // With the pointer off any node the selection stays, and the menu is that of the current node.
    if (at.isValid())
        setCurrentIndex(at);
    if (QMenu* menu = BuildMenu())
        menu->popup(event->globalPos());
    // The event is accepted even when no menu opens, so it doesn't pass on to the parent widget.
    event->accept();
}
