#include "widgets/ui/TTreeViewImp.h"

#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/TImportManager.h"
#include "widgets/ui/ListIcons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <iterator>

namespace {

constexpr int kFilterDelay = 300;

QColor colour(plat::TColor c)
{
    // The library's colours are blue, green, red bytes.
    const unsigned v = unsigned(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Fonts and colours by the node's emphasis, icons by its image index.
class TreeDelegate : public QStyledItemDelegate {
public:
    TreeDelegate(TTreeViewImp* tree)
        : QStyledItemDelegate(tree)
        , m_tree(tree)
    {
        for (int i = 0; i < 16; ++i)
            m_icons.push_back(listicons::treeIcon(i, *tree->style()));
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int image = index.data(TreeImageRole).toInt();
        if (image >= 0 && image < int(m_icons.size())) {
            option->icon = m_icons[size_t(image)];
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        const auto emphasis = TreeEmphasis(index.data(TreeEmphasisRole).toInt());
        const TImportManager* pm = m_tree->core().ImportManager();
        QColor c;
        bool bold = false;
        int grow = 0;
        switch (emphasis) {
        case TreeEmphasis::ActiveTable:
            bold = true;
            grow = 1;
            c = pm ? colour(pm->ActiveTable) : QColor(0, 128, 0);
            break;
        case TreeEmphasis::ViewTable:
            c = QColor(91, 173, 255);
            break;
        case TreeEmphasis::RootNode:
            bold = true;
            grow = 1;
            c = pm ? colour(pm->ColorFontBaseNode) : QColor(Qt::red);
            break;
        case TreeEmphasis::OriginTables:
            bold = true;
            c = pm ? colour(pm->ColorFontNodeOrigine) : QColor(Qt::blue);
            break;
        case TreeEmphasis::DestinationTables:
            bold = true;
            c = pm ? colour(pm->ColorFontDestinazione) : QColor(Qt::blue);
            break;
        case TreeEmphasis::Normal:
            return;
        }
        option->font.setBold(bold);
        if (grow)
            option->font.setPointSize(option->font.pointSize() + grow);
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(
                QPalette::Text, plat::readableInk(c, option->palette.base().color()));
    }

private:
    TTreeViewImp* m_tree;
    std::vector<QIcon> m_icons;
};

} // namespace

template <typename F> void TTreeViewImp::guarded(F&& f)
{
    try {
        f();
    } catch (const plat::Error& e) {
        QApplication::restoreOverrideCursor();
        plat::Ui::instance().error(e.message());
    }
}

TTreeViewImp::TTreeViewImp(QWidget* parent)
    : QTreeView(parent)
    , m_core(new TTreeViewImpCore(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TreeViewImp1"));
    setModel(m_core);
    setHeaderHidden(true);
    // A node's text is never cut: its column takes the width of the widest node and the tree
    // scrolls sideways when the panel is narrower.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setExpandsOnDoubleClick(false);
    setItemDelegate(new TreeDelegate(this));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kFilterDelay);
    connect(m_timer, &QTimer::timeout, this, &TTreeViewImp::ApplyPendingFilter);
    connect(this, &QTreeView::expanded, this, &TTreeViewImp::nodeExpanded);

    m_core->OnSavedQueries = [this](const QStringList& names, bool hasTable) {
        if (!hasTable) {
            DeleteListQuery();
            return;
        }
        if (!m_formQuery.window && queryListMaker())
            m_formQuery = queryListMaker()(this);
        if (!m_formQuery.window)
            return;
        m_formQuery.fill(names);
        if (!names.isEmpty() && ShowQueryListOnFill)
            m_formQuery.window->show();
    };
    m_core->OnExpandNode = [this](const QModelIndex& index, bool recursive) {
        const bool was = m_noExpand;
        m_noExpand = true;
        if (recursive)
            expandRecursively(index);
        else
            expand(index);
        m_noExpand = was;
    };
    m_core->OnSearchText = [this](TreeSide side, const QString& text) {
        QLineEdit* box = side == TreeSide::Origin ? m_searchOrg : m_searchDest;
        if (!box)
            return;
        // A text set by the tree itself is no keystroke: it starts no filter.
        m_settingText = true;
        box->setText(text);
        m_settingText = false;
    };
    m_core->OnLabels = [this](const QString& org, const QString& dest, const QString& main) {
        if (m_labelOrg)
            m_labelOrg->setText(org);
        if (m_labelDest)
            m_labelDest->setText(dest);
        if (m_labelMain && m_labelOrg && m_labelDest)
            m_labelMain->setText(main);
    };
    TImporter::RefreshDestinazioneHook
        = [](TTreeViewImp& tree) { tree.guarded([&] { tree.core().RefreshDestinazione(); }); };
    TImporter::RefreshOrigineHook
        = [](TTreeViewImp& tree) { tree.guarded([&] { tree.core().RefreshOrg(); }); };
}

TTreeViewImp::~TTreeViewImp()
{
    delete m_menu;
    DeleteListQuery();
}

std::function<TTreeViewImp::QueryListWindow(TTreeViewImp*)>& TTreeViewImp::queryListMaker()
{
    static std::function<QueryListWindow(TTreeViewImp*)> maker;
    return maker;
}

void TTreeViewImp::ShowFormQuery()
{
    if (m_formQuery.window) {
        m_formQuery.window->show();
        m_formQuery.window->raise();
    }
}

void TTreeViewImp::DeleteListQuery()
{
    delete m_formQuery.window.data();
    m_formQuery = {};
}

void TTreeViewImp::SetImporterOrg(TImporter* importer)
{
    m_core->SetImporterOrg(importer);
    if (importer)
        importer->TreeViewImp = this;
}

void TTreeViewImp::SetImporterDest(TImporter* importer)
{
    m_core->SetImporterDest(importer);
    if (importer)
        importer->TreeViewImp = this;
}

void TTreeViewImp::SetImportManager(TImportManager* pm)
{
    m_core->SetImportManager(pm);
}

void TTreeViewImp::SetSearchOrg(QLineEdit* box)
{
    m_searchOrg = box;
    if (box)
        connect(box, &QLineEdit::textChanged, this, [this] { searchChanged(TreeSide::Origin); });
}

void TTreeViewImp::SetSearchDest(QLineEdit* box)
{
    m_searchDest = box;
    if (box)
        connect(
            box, &QLineEdit::textChanged, this, [this] { searchChanged(TreeSide::Destination); });
}

void TTreeViewImp::SetLabels(QLabel* org, QLabel* dest, QLabel* main)
{
    m_labelOrg = org;
    m_labelDest = dest;
    m_labelMain = main;
}

void TTreeViewImp::Init()
{
    m_core->Init();
    if (m_core->OnSearchText) {
        m_core->OnSearchText(TreeSide::Destination, QString());
        m_core->OnSearchText(TreeSide::Origin, QString());
    }
}

void TTreeViewImp::ChangeLinguage()
{
    delete m_menu;
    m_menu = nullptr;
    m_core->ChangeLinguage();
}

void TTreeViewImp::searchChanged(TreeSide side)
{
    if (m_settingText)
        return;
    // A keystroke cuts a running fill short and the list is refilled after the pause; the
    // box typed in last wins the one timer.
    m_core->FillEnabled = false;
    m_pending = side;
    m_timer->start();
}

bool TTreeViewImp::FilterPending() const
{
    return m_timer->isActive();
}

void TTreeViewImp::ApplyPendingFilter()
{
    m_timer->stop();
    const TreeSide side = m_pending;
    m_pending = TreeSide::None;
    QLineEdit* box = side == TreeSide::Origin ? m_searchOrg : m_searchDest;
    if (side == TreeSide::None || !box)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([&] { m_core->ApplyFilter(side, box->text()); });
    QGuiApplication::restoreOverrideCursor();
}

void TTreeViewImp::nodeExpanded(const QModelIndex& index)
{
    if (m_noExpand)
        return;
    // Only the opened group is read, in one request; the rest of the tree stays as it is.
    m_noExpand = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([&] { m_core->Expand(index); });
    QGuiApplication::restoreOverrideCursor();
    m_noExpand = false;
}

QMenu* TTreeViewImp::BuildMenu()
{
    delete m_menu;
    m_menu = nullptr;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return nullptr;
    std::vector<TreeMenuItem> items;
    guarded([&] { items = m_core->MenuFor(current); });
    if (items.empty())
        return nullptr;
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("MenuTree"));
    auto fill = [this](QMenu* menu, const std::vector<TreeMenuItem>& list, auto& self) -> void {
        for (const TreeMenuItem& it : list) {
            if (it.separator()) {
                menu->addSeparator();
            } else if (!it.children.empty()) {
                QMenu* sub = menu->addMenu(it.caption);
                sub->setEnabled(it.enabled);
                self(sub, it.children, self);
            } else {
                QAction* a = menu->addAction(it.caption);
                a->setEnabled(it.enabled);
                a->setData(it.tag);
                const int tag = it.tag;
                connect(a, &QAction::triggered, this,
                    [this, tag] { guarded([&] { m_core->MenuProcess(tag); }); });
            }
        }
    };
    fill(m_menu, items, fill);
    return m_menu;
}

void TTreeViewImp::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is the selected node's, wherever the click falls.
    if (QMenu* menu = BuildMenu())
        menu->popup(event->globalPos());
    event->accept();
}

void TTreeViewImp::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        guarded([&] { m_core->DeleteKey(currentIndex()); });
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TTreeViewImp::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        setCurrentIndex(at);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    guarded([&] { m_core->DoubleClick(currentIndex(), ctrl); });
    event->accept();
}

bool TTreeViewImp::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The hint of a trigger or constraint goes to the main window (read once per node);
        // the tree shows no tooltip of its own.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = indexAt(help->pos());
        if (at.isValid())
            guarded([&] { m_core->Hint(at); });
        event->accept();
        return true;
    }
    return QTreeView::viewportEvent(event);
}
