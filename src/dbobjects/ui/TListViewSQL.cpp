#include "dbobjects/ui/TListViewSQL.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReadableInk.h"
#include "widgets/ui/ListIcons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

constexpr int kFilterDelay = 300;

// Icons by the node's image index; views in the view colour unless selected.
class ObjectTreeDelegate : public QStyledItemDelegate {
public:
    explicit ObjectTreeDelegate(QTreeView* tree)
        : QStyledItemDelegate(tree)
    {
        for (int i = 0; i < 16; ++i)
            m_icons.push_back(listicons::treeIcon(i, *tree->style()));
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int image = index.data(ObjImageRole).toInt();
        if (image >= 0 && image < int(m_icons.size())) {
            option->icon = m_icons[size_t(image)];
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        if (index.data(ObjViewRole).toBool() && !(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text,
                plat::readableInk(TListViewSQL::ViewColor(), option->palette.base().color()));
    }

private:
    std::vector<QIcon> m_icons;
};

} // namespace

QColor TListViewSQL::ViewColor()
{
    return QColor(91, 173, 255);
}

template <typename F> void TListViewSQL::guarded(F&& f)
{
    try {
        f();
    } catch (const plat::Error& e) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        plat::Ui::instance().error(e.message());
    }
}

TListViewSQL::TListViewSQL(QWidget* parent)
    : QTreeView(parent)
    , m_core(new TListViewSQLCore(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ListViewSQL1"));
    setModel(m_core);
    setHeaderHidden(true);
    // A node's text is never cut: the column takes the widest node and the tree scrolls.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setItemDelegate(new ObjectTreeDelegate(this));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kFilterDelay);
    connect(m_timer, &QTimer::timeout, this, &TListViewSQL::ApplyPendingFilter);
    connect(this, &QTreeView::expanded, this, &TListViewSQL::nodeExpanded);
    // The column follows the widest node shown, also after the tree opened a group itself.
    connect(this, &QTreeView::expanded, this, [this] { resizeColumnToContents(0); });
    m_core->OnExpandNode = [this](const QModelIndex& index) {
        const bool was = m_noExpand;
        m_noExpand = true;
        expand(index);
        m_noExpand = was;
    };
    m_core->OnClearSearch = [this] {
        if (!m_search)
            return;
        m_settingText = true;
        m_search->clear();
        m_settingText = false;
    };
}

TListViewSQL::~TListViewSQL()
{
    delete m_menu;
}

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
    delete m_menu;
    m_menu = nullptr;
    m_core->ChangeLinguage();
}

bool TListViewSQL::FilterPending() const
{
    return m_timer->isActive();
}

void TListViewSQL::ApplyPendingFilter()
{
    m_timer->stop();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([&] { m_core->ApplyFilter(m_search ? m_search->text() : QString(), currentIndex()); });
    QGuiApplication::restoreOverrideCursor();
}

void TListViewSQL::nodeExpanded(const QModelIndex& index)
{
    if (m_noExpand)
        return;
    // Only the opened group is read, in one request.
    m_noExpand = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([&] { m_core->Expand(index); });
    QGuiApplication::restoreOverrideCursor();
    m_noExpand = false;
}

QMenu* TListViewSQL::BuildMenu()
{
    delete m_menu;
    m_menu = nullptr;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return nullptr;
    std::vector<ObjTreeMenuItem> items;
    guarded([&] { items = m_core->MenuFor(current); });
    if (items.empty())
        return nullptr;
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("ActionMenu"));
    for (const ObjTreeMenuItem& it : items) {
        QAction* a = m_menu->addAction(it.caption);
        a->setData(it.tag);
        const int tag = it.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            guarded([&] { m_core->MenuProcess(tag); });
            QGuiApplication::restoreOverrideCursor();
        });
    }
    return m_menu;
}

void TListViewSQL::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is that of the node under the pointer, which becomes the selected one.
    const QModelIndex at = indexAt(event->pos());
    if (at.isValid())
        setCurrentIndex(at);
    if (QMenu* menu = BuildMenu())
        menu->popup(event->globalPos());
    event->accept();
}

void TListViewSQL::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        guarded([&] { m_core->DeleteKey(currentIndex()); });
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TListViewSQL::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        setCurrentIndex(at);
    guarded([&] { m_core->DoubleClick(currentIndex()); });
    event->accept();
}

bool TListViewSQL::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The source of a constraint or trigger goes to the host (read once per node); the
        // tree shows no tooltip of its own.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = indexAt(help->pos());
        if (at.isValid())
            guarded([&] { m_core->Hint(at); });
        event->accept();
        return true;
    }
    return QTreeView::viewportEvent(event);
}
