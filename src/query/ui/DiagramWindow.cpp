/*
 * Builds the window where a diagram's tables are laid out on a canvas, beside a tree of tables and
 * above a list of rules. One model is shared by all parts: m_host loads, saves and moves its
 * tables, the canvas shows them, the list mirrors its rules and m_link lets the tree add to it.
 * The constructor only wires the parts together. The data comes at the first show, through
 * FormShow, so DbImporter and OriginSide must be set before then. Closing passes through done,
 * where the host can refuse.
 */
#include "query/ui/DiagramWindow.h"

#include "dbobjects/ui/QueryModelTreeLink.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "query/core/DiagramHost.h"
#include "query/core/RuleLineList.h"
#include "query/core/RuleLines.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TTableFieldsDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

// The rule lines under the canvas, one per rule of the model's map, in its order.
class DiagramWindow::RuleLines : public RuleLineList {
public:
    // The view is borrowed and must be alive for each call. setModel takes no ownership, so the
    // lines stay a member of this object.
    explicit RuleLines(QListView* view)
        : m_view(view)
    {
        m_view->setModel(&m_lines);
    }
    void UpdateRules(TQueryManagerQV& manager) override
    {
        // Replacing the list resets the Qt model, so the current row is lost and ItemIndex gives
        // -1 until a row is chosen again.
        m_lines.setStringList(rulelines::Lines(manager.Rules));
    }
    void Clear() override { m_lines.setStringList({}); }
    int ItemIndex() const override
    {
        const QModelIndex i = m_view->currentIndex();
        return i.isValid() ? i.row() : -1;
    }
    // A row out of range, -1 included, makes an invalid index, which leaves no row current.
    void SetItemIndex(int index) override { m_view->setCurrentIndex(m_lines.index(index, 0)); }

private:
    QListView* m_view;
    QStringListModel m_lines;
};

namespace {

// Zero, in the middle, means no offset. The slots hand the host the slider's position, from -1000
// to 1000, and not the step since the last signal.
QSlider* offsetBar(QWidget* parent)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(-1000, 1000);
    bar->setValue(0);
    return bar;
}

} // namespace

// Members are built in the order of their declaration, so QueryManagerQV1 must stand before m_host
// and m_link in the class: both are made from it. The flag picks which of the two stored diagrams
// the host works on.
DiagramWindow::DiagramWindow(bool integrity, QWidget* parent)
    : QDialog(parent)
    , QueryManagerQV1(std::make_unique<TQueryManagerQV>())
    , m_host(std::make_unique<DiagramHost>(*QueryManagerQV1,
          integrity ? diagramstore::Diagram::Integrity : diagramstore::Diagram::Documentation))
    , m_link(std::make_unique<QueryModelTreeLink>(*QueryManagerQV1))
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1085, 785);
    auto* outer = new QHBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split);

    // The tree side.
    Panel3 = new QWidget(split);
    auto* left = new QVBoxLayout(Panel3);
    left->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(Panel3);
    Panel2Layout = new QVBoxLayout(Panel2);
    Panel2Layout->setContentsMargins(0, 0, 0, 0);
    cboPrint = new QCheckBox(plat::txt("DiagramWindow_cboPrint", "Stampa sfondo bianco"), Panel2);
    cboPrint->setChecked(true);
    TrackBar3 = offsetBar(Panel2);
    TrackBar4 = offsetBar(Panel2);
    TrackBar3->setToolTip(plat::txt("DiagramWindow_TrackBar3", "Sposta la tabella attiva (X)"));
    TrackBar4->setToolTip(plat::txt("DiagramWindow_TrackBar4", "Sposta la tabella attiva (Y)"));
    Panel2Layout->addWidget(cboPrint);
    Panel2Layout->addWidget(TrackBar3);
    Panel2Layout->addWidget(TrackBar4);
    Label2 = new QLabel(plat::txt("DiagramWindow_Label2", "Ricerca table"), Panel3);
    SearchOrg = new QLineEdit(Panel3);
    SearchOrg->setPlaceholderText(plat::txt("DiagramWindow_SearchOrg", "Filtro tabelle"));
    ListViewSQL1 = new TListViewSQL(Panel3);
    ListViewSQL1->SetSearchOrg(SearchOrg);
    left->addWidget(Panel2);
    left->addWidget(Label2);
    left->addWidget(SearchOrg);
    left->addWidget(ListViewSQL1, 1);

    // The diagram side.
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(right);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton10 = new QAction(QStringLiteral("+"), this);
    ToolButton11 = new QAction(QStringLiteral("-"), this);
    ToolButton1 = new QAction(plat::txt("DiagramWindow_ToolButton1", "Ad alla table"), this);
    ToolButton3 = new QAction(plat::txt("DiagramWindow_ToolButton3", "Salva"), this);
    ToolButton4 = new QAction(plat::txt("DiagramWindow_ToolButton4", "Load"), this);
    ToolButton5 = new QAction(plat::txt("DiagramWindow_ToolButton5", "Stampa"), this);
    ToolButton6 = new QAction(plat::txt("DiagramWindow_ToolButton6", "Close"), this);
    LabelInfo = new QLabel(right);
    LabelInfo->setWordWrap(true);
    LabelInfo->hide();
    PageControl1 = new QTabWidget(right);
    // Made without a parent, because addTab below takes it over.
    auto* page = new QSplitter(Qt::Vertical);
    ScrollBox1 = new TScrollBoxSQL(page);
    ListBox1 = new QListView(page);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page->addWidget(ScrollBox1);
    page->addWidget(ListBox1);
    // Extra height is shared five to one between the canvas and the rule list.
    page->setStretchFactor(0, 5);
    page->setStretchFactor(1, 1);
    PageControl1->addTab(page, plat::txt("DiagramWindow_TabSheet1", "Schema "));
    auto* Panel4 = new QWidget(right);
    auto* bottom = new QHBoxLayout(Panel4);
    bottom->setContentsMargins(4, 0, 4, 0);
    Label1 = new QLabel(plat::txt("DiagramWindow_Label1", "Delta Y (All)"), Panel4);
    TrackBar1 = offsetBar(Panel4);
    Label3 = new QLabel(plat::txt("DiagramWindow_Label3", "Delta X (all)"), Panel4);
    TrackBar2 = offsetBar(Panel4);
    Button1 = new QPushButton(plat::txt("DiagramWindow_Button1", "unfreeze active"), Panel4);
    CheckBox1 = new QCheckBox(plat::txt("DiagramWindow_CheckBox1", "Mostra info campi"), Panel4);
    for (QWidget* w : std::initializer_list<QWidget*> {
             Label1, TrackBar1, Label3, TrackBar2, Button1, CheckBox1 })
        bottom->addWidget(w);
    rightLayout->addWidget(ToolBar1);
    rightLayout->addWidget(LabelInfo);
    rightLayout->addWidget(PageControl1, 1);
    rightLayout->addWidget(Panel4);
    split->addWidget(Panel3);
    split->addWidget(right);
    // The two widths add up to the 1085 given to resize. As only the second pane has a stretch
    // factor, a wider window gives the space to the diagram and the tree keeps its width.
    split->setSizes({ 251, 834 });
    split->setStretchFactor(1, 1);

    // The model on its canvas and its rule lines; the tree adds to it.
    m_rules = std::make_unique<RuleLines>(ListBox1);
    // The model keeps a plain pointer to the rule list, which this window owns; the destructor
    // takes it back before the list goes.
    QueryManagerQV1->SetListRuleSQL(m_rules.get());
    ScrollBox1->setManager(QueryManagerQV1.get());
    ListViewSQL1->core().QueryManagerQV = m_link.get();
    // Connected before the first show loads a schema, so a zoom reported during that load reaches
    // the canvas.
    m_host->OnZoomSteps = [this](int steps) { ScrollBox1->SetZoom(steps); };

    connect(ToolButton10, &QAction::triggered, this, [this] { ScrollBox1->Zoom(true); });
    connect(ToolButton11, &QAction::triggered, this, [this] { ScrollBox1->Zoom(false); });
    connect(ToolButton1, &QAction::triggered, this, [this] { addAll(); });
    connect(ToolButton3, &QAction::triggered, this, [this] { m_host->SaveSchema(); });
    connect(ToolButton4, &QAction::triggered, this, [this] { m_host->LoadSchema(); });
    connect(ToolButton5, &QAction::triggered, this,
        [this] { m_printed = ScrollBox1->PrintJPEG(cboPrint->isChecked()); });
    connect(ToolButton6, &QAction::triggered, this, &QDialog::reject);
    // The first argument of MoveAll and MoveActive picks the axis: true is vertical, false
    // horizontal. The bars are not paired alike: TrackBar1 moves all tables along Y and TrackBar2
    // along X, but TrackBar3 moves the active one along X and TrackBar4 along Y.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) {
        m_host->MoveAll(true, v);
        moved();
    });
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int v) {
        m_host->MoveAll(false, v);
        moved();
    });
    // The canvas is repainted only when MoveActive returns true.
    connect(TrackBar3, &QSlider::valueChanged, this, [this](int v) {
        if (m_host->MoveActive(false, v))
            moved();
    });
    connect(TrackBar4, &QSlider::valueChanged, this, [this](int v) {
        if (m_host->MoveActive(true, v))
            moved();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { UnfreezeActive(); });
    connect(
        CheckBox1, &QCheckBox::toggled, this, [this](bool on) { ScrollBox1->MostraInfoCampi(on); });
}

DiagramWindow::~DiagramWindow()
{
    // The windows on the canvas and the tree's link are views of the model: they go first.
    QueryManagerQV1->ClearAll(true);
    QueryManagerQV1->SetListRuleSQL(nullptr);
    // Child widgets would otherwise be deleted by the base class, after the members and so after
    // the model they refer to. Deleting a child takes it off its parent, so it is not deleted
    // twice.
    delete ScrollBox1;
    delete ListViewSQL1;
}

void DiagramWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events also come when a minimised or hidden window returns. Loading again then would
    // replace a layout not yet saved.
    if (m_shown)
        return;
    // Set before FormShow, so a show event arriving while that runs does not start a second load.
    m_shown = true;
    FormShow();
}

// Bind goes first because LoadSchema takes no arguments and relies on the importer and side given
// to the host there.
void DiagramWindow::FormShow()
{
    m_host->Bind(DbImporter, OriginSide);
    ListViewSQL1->core().OnShowTable = QueryManagerQV1->OnShowTable;
    fillTree();
    m_host->LoadSchema();
}

void DiagramWindow::fillTree()
{
    TImporter* imp = DbImporter;
    // Without an importer the tree is left unfilled, but FormShow still goes on to LoadSchema.
    if (!imp)
        return;
    TListViewSQLCore& tree = ListViewSQL1->core();
    // Driver and file type go into the core before Init, so that Init already finds them there.
    tree.OrgMasterDriver = imp->GetMasterDriver();
    tree.OrgTipoFile = imp->TipoFile;
    ListViewSQL1->Init();
    QStringList params;
    imp->GetParams(params);
    tree.SetLabelOrigine(imp, params, imp->TipoDriver, imp->PathDatabase);
    // A list the importer does not have counts as an empty one.
    const auto strings
        = [](const SortedStringList* list) { return list ? list->Strings() : QStringList(); };
    const QStringList views = strings(imp->GetListView());
    const QStringList system = strings(imp->GetListSysTable());
    // Views and system tables are passed by address, so they need named variables that live
    // through the call.
    tree.FitTableOrigine(strings(imp->GetListTable()), &views, &system);
    ListViewSQL1->ChangeLinguage();
}

void DiagramWindow::addAll()
{
    // While disabled, the canvas takes no mouse or key input, so the user cannot act on a
    // half-filled diagram. The area is fitted last, once all the new windows are there.
    ScrollBox1->setEnabled(false);
    m_host->AddAllTables(m_host->Tables(), AddAllHeight());
    ScrollBox1->setEnabled(true);
    ScrollBox1->fitArea();
}

void DiagramWindow::moved()
{
    // The tables lie on the inner widget, so that is the one to repaint, not the scroll area
    // around it. update only schedules the painting, so quick slider signals can merge into one.
    ScrollBox1->widget()->update();
}

// Nudges the active table's window and puts it back, so that it gets real move events yet ends
// where it began: from (100, 40) it goes to (105, 40), back, to (100, 35) and back. Nothing
// happens without an active table or when it has no window on the canvas.
void DiagramWindow::UnfreezeActive()
{
    TTableFieldsDlgCore* active = QueryManagerQV1->GetActiveWin();
    TTableFieldsDlg* view = active ? ScrollBox1->windowOf(*active) : nullptr;
    if (!view)
        return;
    // Noted before the moves, which may scroll the canvas, and set again afterwards. A bar that
    // stood at 0 is not touched.
    const int v = ScrollBox1->verticalScrollBar()->value();
    const int h = ScrollBox1->horizontalScrollBar()->value();
    const QPoint at = view->pos();
    view->move(at + QPoint(5, 0));
    view->move(at);
    view->move(at + QPoint(0, -5));
    view->move(at);
    if (v > 0)
        ScrollBox1->verticalScrollBar()->setValue(v);
    if (h > 0)
        ScrollBox1->horizontalScrollBar()->setValue(h);
}

void DiagramWindow::done(int result)
{
    // Closing by any road (Close, the title bar, Escape) asks first; Cancel keeps the window.
    if (!m_host->QueryClose())
        return;
    // Reached only when the host agrees. A refusal returns earlier, with no result set and exec
    // still running, which is what keeps the window open.
    QDialog::done(result);
}
