/*
 * Passes user input from the tree view to its core model and takes the core's answers back through
 * callbacks that the constructor stores in m_core. Typing in a search box is held back:
 * searchChanged notes the side in m_pending and starts the timer, and ApplyPendingFilter then runs
 * the filter. Text the core puts into a box takes the same signal path, so m_settingText marks it
 * as not typed. Search boxes, labels and the query window may be absent, and the code tests for
 * them before use.
 */
#include "widgets/ui/TTreeViewImp.h"

#include "endpoints/core/TImporter.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/TImportManager.h"
#include "widgets/ui/TreeIconDelegate.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>

namespace {

QColor colour(plat::TColor c)
{
    // The library's colours are blue, green, red bytes.
    const unsigned v = unsigned(c);
    // Red is the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The masks drop whatever
    // lies above the third byte.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Fonts and colours by the node's emphasis, icons by its image index.
class TreeDelegate : public TreeIconDelegate {
public:
    TreeDelegate(TTreeViewImp* tree)
        : TreeIconDelegate(tree, TreeImageRole)
        , m_tree(tree)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call must come first: it fills in the font, palette and icon that the lines
        // below adjust.
        TreeIconDelegate::initStyleOption(option, index);
        const auto emphasis = TreeEmphasis(index.data(TreeEmphasisRole).toInt());
        // Without an import manager the fixed colours in the switch stand in for the project's
        // own.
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
            // Leaves before the font and palette are touched, so the still invalid colour c is
            // never used.
            return;
        }
        option->font.setBold(bold);
        if (grow)
            option->font.setPointSize(option->font.pointSize() + grow);
        // A selected row keeps its palette unchanged. For the others the ink is worked out against
        // the Base colour, the background of the view.
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(
                QPalette::Text, plat::readableInk(c, option->palette.base().color()));
    }

private:
    TTreeViewImp* m_tree;
};

} // namespace

TTreeViewImp::TTreeViewImp(QWidget* parent)
    : ModelTreeView(parent, ErrorCursor::RestoreOne)
    , m_core(new TTreeViewImpCore(this))
{
    setObjectName(QStringLiteral("TreeViewImp1"));
    bindModel(m_core,
        { [this](const QModelIndex& index) { m_core->Expand(index); },
            [this](const QModelIndex& index) { m_core->DeleteKey(index); },
            [this](const QModelIndex& index) { m_core->Hint(index); },
            [this](const QModelIndex& index, bool ctrl) { m_core->DoubleClick(index, ctrl); } });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setItemDelegate(new TreeDelegate(this));

    // With no table the window is destroyed. Otherwise one window is made on first need and
    // refilled on later calls; an empty list still goes to fill, so old names do not linger, but
    // it does not bring the window up.
    m_core->OnSavedQueries = [this](const QStringList& names, bool hasTable) {
        if (!hasTable) {
            DeleteListQuery();
            return;
        }
        // The pointer is also null after someone else has freed the window, so a new one is made
        // here. The maker is tested because calling an empty std::function throws.
        if (!m_formQuery.window && queryListMaker())
            m_formQuery = queryListMaker()(this);
        if (!m_formQuery.window)
            return;
        m_formQuery.fill(names);
        if (!names.isEmpty() && ShowQueryListOnFill)
            m_formQuery.window->show();
    };
    m_core->OnExpandNode
        = [this](const QModelIndex& index, bool recursive) { expandQuietly(index, recursive); };
    m_core->OnSearchText = [this](TreeSide side, const QString& text) {
        QLineEdit* box = side == TreeSide::Origin ? m_searchOrg : m_searchDest;
        if (!box)
            return;
        // setText emits textChanged before it returns. Without the flag searchChanged would take
        // this for typing, stop the fill and start the timer.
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
    // The hooks are static and shared by all trees. These lambdas capture nothing and get the tree
    // as an argument, so a second tree may overwrite them with equal ones, and none refers to a
    // tree that is gone.
    TImporter::RefreshDestinazioneHook
        = [](TTreeViewImp& tree) { tree.guarded([&] { tree.core().RefreshDestinazione(); }); };
    TImporter::RefreshOrigineHook
        = [](TTreeViewImp& tree) { tree.guarded([&] { tree.core().RefreshOrg(); }); };
    TImporter::SetUpSideHook = [](TTreeViewImp& tree, TImporter& side) {
        // Stays false unless the body reaches its assignment, so a set-up cut short by an
        // exception is not reported as done.
        bool ok = false;
        tree.guarded([&] {
            ok = side.GetTipoLista() == tlOrigine ? tree.core().ImpostaOrigine(-1)
                                                  : tree.core().ImpostaDest();
        });
        return ok;
    };
}

TTreeViewImp::~TTreeViewImp()
{
    DeleteListQuery();
}

// One maker serves all trees, and the program sets it by assigning to the returned reference.
// Being local, the static is ready at the first call, whatever the start-up order of other
// globals.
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
    // QPointer does not own the window, hence the explicit delete; if the window is already gone
    // this deletes null, which does nothing.
    delete m_formQuery.window.data();
    // Drops fill and count too, so no callable made for the freed window stays behind.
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
    // With this as context the connection ends when either the box or the tree is destroyed.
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
    // Empties the boxes through the callback rather than directly, so that m_settingText is set
    // and no filter is started.
    if (m_core->OnSearchText) {
        m_core->OnSearchText(TreeSide::Destination, QString());
        m_core->OnSearchText(TreeSide::Origin, QString());
    }
}

void TTreeViewImp::ChangeLinguage()
{
    // A menu already built keeps the captions it was given, so it is dropped; BuildMenu makes the
    // next one afresh.
    dropMenu();
    m_core->ChangeLinguage();
}

void TTreeViewImp::searchChanged(TreeSide side)
{
    if (m_settingText)
        return;
    // A keystroke cuts a running fill short and the list is refilled after the pause; the
    // box typed in last wins the one timer.
    m_core->FillEnabled = false;
    // Starting a running timer restarts it. Type in the origin box and 200 ms later in the
    // destination box: the wait begins again, and only the destination filter is applied.
    m_pending = side;
    m_timer->start();
}

void TTreeViewImp::ApplyPendingFilter()
{
    // Stopping the timer and clearing m_pending before the filter runs keeps one keystroke from
    // being applied twice; a second call finds None and returns.
    m_timer->stop();
    const TreeSide side = m_pending;
    m_pending = TreeSide::None;
    QLineEdit* box = side == TreeSide::Origin ? m_searchOrg : m_searchDest;
    if (side == TreeSide::None || !box)
        return;
    busy([&] { m_core->ApplyFilter(side, box->text()); });
}

// The callback collects the items of the current node and refuses the menu when there are none,
// which gives the caller null. Otherwise m_menu is filled from the list, submenus included.
QMenu* TTreeViewImp::BuildMenu()
{
    std::vector<TreeMenuItem> items;
    if (!startMenu(QStringLiteral("MenuTree"), [&](const QModelIndex& current) {
            items = m_core->MenuFor(current);
            return !items.empty();
        }))
        return nullptr;
    // A lambda cannot name itself, so it receives itself as self in order to descend into
    // children.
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
                // The tag is copied because the items are local to this call, while the action
                // fires long after it has returned.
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
