/*
 * Runs the query editor window, where a query exists both as a diagram in m_model and as text in
 * Memo1. DisableSchema says which one leads: while it is off the text is regenerated from the
 * diagram, and typing turns it on. A window is filled by Open or SetQuery, and its first show
 * starts m_timer3, which calls StartUp. m_settingText marks changes made by the code, so that the
 * signal handlers do not take them for the user's. The model reaches the widgets through callbacks
 * that bindModel sets.
 */
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TListRuleSQL.h"

#include "dbobjects/ui/QueryModelTreeLink.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/ResultSpill.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/ToolBarRows.h"
#include "project/core/QueryVariables.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TScrollBoxSQL.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

TQueryEdiitor_dlg::TQueryEdiitor_dlg(QWidget* owner)
    : QMainWindow(owner, Qt::Window)
    , m_model(std::make_unique<TQueryManagerQV>())
    , m_presenter(std::make_unique<QueryEditorPresenter>(*m_model))
    , m_treeLink(std::make_unique<QueryModelTreeLink>(*m_model))
{
    setObjectName(QStringLiteral("QueryEdiitor_dlg"));
    setWindowTitle(plat::txt("QE_Caption", "Query Manager"));
    m_model->RootManager = m_model.get();
    // The order counts: buildMenus puts its actions on ToolBar1, and bindModel hooks up the
    // canvas, the grid, the memo and the tree, all of them made by buildLayout.
    buildLayout();
    buildMenus();
    bindModel();
    buildRuns(); // Runs
    buildSaving(); // Saving
    buildTools(); // Tools
    buildPanel(); // Side panel
    // The editor opens whole inside the screen it is shown on, in the middle of it: on a
    // screen smaller than its default size it takes the room there is, its panes then
    // narrower than they would like (what they hold scrolls) rather than the window
    // reaching below the screen.
    resize(1200, 800);
    if (QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        // Room for the window's frame and title bar, which the size does not count.
        const QRect area = s->availableGeometry().adjusted(0, 0, -16, -48);
        // The layout would otherwise impose its own minimum size, and the resize below could stop
        // short of what a small screen needs.
        if (layout())
            layout()->setSizeConstraint(QLayout::SetNoConstraint);
        setMinimumSize(0, 0);
        // The size can shrink here but not grow: with 1280 by 720 available the area is 1264 by
        // 672, and the window becomes 1200 by 672.
        resize(std::min(width(), area.width()), std::min(height(), area.height()));
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    m_timer3 = new QTimer(this);
    // showEvent starts this timer, so the window is on the screen before StartUp begins to read
    // tables.
    m_timer3->setSingleShot(true);
    m_timer3->setInterval(150);
    connect(m_timer3, &QTimer::timeout, this, &TQueryEdiitor_dlg::StartUp);
    PageControl1->setCurrentIndex(0);
    buildView(); // View
    // Two further rows over which fit spreads the commands of ToolBar1. They copy its look, and
    // the break before each puts it on a line of its own.
    for (QToolBar** row : { &ToolBar2, &ToolBar3 }) {
        *row = new QToolBar(ToolBar1->windowTitle(), this);
        (*row)->setObjectName(
            row == &ToolBar2 ? QStringLiteral("ToolBar2") : QStringLiteral("ToolBar3"));
        (*row)->setToolButtonStyle(ToolBar1->toolButtonStyle());
        (*row)->setMovable(ToolBar1->isMovable());
        addToolBarBreak();
        addToolBar(*row);
    }
    // The rows are spread again when a command shows or hides, after the event that did it.
    // A text-only editor keeps its tool bars hidden.
    const auto fit = [this] {
        if (!ToolBar1->isHidden())
            plat::fitToolBars({ ToolBar1, ToolBar2, ToolBar3 }, 1200 - 16);
    };
    // Connected before the first fit, while the actions still sit on ToolBar1; afterwards its list
    // might no longer hold them all.
    for (QAction* a : ToolBar1->actions())
        connect(a, &QAction::visibleChanged, this, fit, Qt::QueuedConnection);
    fit();
    StateChange();
}

TQueryEdiitor_dlg::~TQueryEdiitor_dlg()
{
    // From here on StateChange returns at once, should anything below still call it while the
    // window is being taken apart.
    m_destroying = true;
    // Tag 0 is the "Close all" of the windows menu, run while the model and the grid still stand.
    FinestreClick(0);
    delete m_recordView;
    m_recordView = nullptr;
    if (ImportManager)
        ImportManager->RemoveForm(this);
    // The grid is a child widget and goes with the base class, after m_model has been destroyed.
    // The ties between grid, model and data are therefore cut by hand.
    GridOrg->setPagedTable(nullptr);
    GridOrg->core().setDataSet(nullptr);
    m_model->DataSource = nullptr;
    // These callbacks capture this window and touch its widgets, so they are removed before the
    // model is destroyed.
    m_model->ShowPaged = nullptr;
    m_model->OnStateChange = nullptr;
    m_model->OnForceUpdateQuery = nullptr;
    m_model->OnForceUpdateTextQuery = nullptr;
    m_model->OnForceShowSchema = nullptr;
    m_model->OnEnableSchema = nullptr;
    closeStoredForm(); // Tools
    // A docked parameter form goes before the model it runs on.
    for (const QPointer<QObject>& form : m_model->FormDock)
        delete form.data();
    m_model->FormDock.clear();
    m_model->DockPanel = nullptr;
    m_model->HideDockPanel = nullptr;
    // Tree and memo outlive m_treeLink and m_model as children of the window, so their plain
    // pointers are cleared first.
    ListViewSQL1->core().QueryManagerQV = nullptr;
    Memo1->Core().QueryManagerQV = nullptr;
    // The canvas lets go of the model's windows before the model goes.
    delete ScrollBox1;
    ScrollBox1 = nullptr;
}

void TQueryEdiitor_dlg::buildLayout()
{
    ToolBar1 = addToolBar(plat::txt("QE_Tools", "Strumenti"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* root = new QHBoxLayout(central);
    root->setContentsMargins(4, 4, 4, 4);
    auto* sides = new QSplitter(Qt::Horizontal, central);
    root->addWidget(sides);

    buildTree(sides);

    auto* right = new QSplitter(Qt::Vertical, sides);
    right->setObjectName(QStringLiteral("PanelClient"));
    sides->addWidget(right);
    sides->setStretchFactor(1, 1);
    // Sizes given now, before the splitter has a width, would be squeezed into the first
    // width it gets, each side by the same amount: at a laptop's width the tree lost all
    // but its minimum. They are set at the first show instead, and the tree never goes
    // below a width that shows its names.
    SidePanel->setMinimumWidth(kTreeMinimumWidth);
    m_sides = sides;

    buildPages(right);
    right->addWidget(PageControl1);

    buildRunPanel(right);

    // Comes last because it connects widgets that buildPages and buildRunPanel have to make first.
    connectLayout();
}

void TQueryEdiitor_dlg::buildTree(QSplitter* sides)
{
    // The object tree of the origin, with its search box.
    SidePanel = new QWidget(sides);
    SidePanel->setObjectName(QStringLiteral("PanelTree"));
    auto* side = new QVBoxLayout(SidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(new QLabel(plat::txt("QE_SearchTable", "Ricerca table"), SidePanel));
    SearchOrg = new QLineEdit(SidePanel);
    SearchOrg->setObjectName(QStringLiteral("SearchOrg"));
    SearchOrg->setToolTip(plat::txt("QE_SearchHint", "Filtro tabelle origine"));
    side->addWidget(SearchOrg);
    ListViewSQL1 = new TListViewSQL(SidePanel);
    ListViewSQL1->setObjectName(QStringLiteral("ListViewSQL1"));
    ListViewSQL1->SetSearchOrg(SearchOrg);
    side->addWidget(ListViewSQL1, 1);
    sides->addWidget(SidePanel);
}

// The pages: the schema, the query text, the variables.
void TQueryEdiitor_dlg::buildPages(QWidget* right)
{
    PageControl1 = new QTabWidget(right);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ScrollBox1 = new TScrollBoxSQL(PageControl1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The order of the tabs is fixed by their use: 0 means the schema and 1 the text in
    // pageChanged and in every setCurrentIndex here. A page put in before them would shift both.
    PageControl1->addTab(ScrollBox1, plat::txt("QE_PageSchema", "Schema "));
    buildQueryPage();
    buildVariablesPage();
}

void TQueryEdiitor_dlg::buildQueryPage()
{
    auto* query = new QWidget(PageControl1);
    auto* ql = new QVBoxLayout(query);
    ql->setContentsMargins(0, 0, 0, 0);
    LocalSQL = new QLabel(QStringLiteral("LocalSQL"), query);
    LocalSQL->setObjectName(QStringLiteral("LocalSQL"));
    LocalSQL->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    // StartUp and the "Converti in LocalSQL" command show it when the model's UseLocalSQL is on.
    LocalSQL->hide();
    ql->addWidget(LocalSQL);
    GenerationNote = new QLabel(query);
    GenerationNote->setObjectName(QStringLiteral("GenerationNote"));
    GenerationNote->setStyleSheet(QStringLiteral("color: #c00000;"));
    // setText fills it from the presenter and shows it if there is something to say; typing in the
    // memo hides it, as the note belongs to a generated text.
    GenerationNote->hide();
    ql->addWidget(GenerationNote);
    Memo1 = new TSynMemoSQL(query);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->installEventFilter(this);
    // Under local SQL the completion offers the model's table sources and adds the tables
    // chosen from it to the model, which alone feeds them to local SQL.
    Memo1->Core().QueryManagerQV = m_model.get();
    BarraSQL1 = new TBarraSQL(query);
    BarraSQL1->SetSynMemo(Memo1);
    ql->addWidget(BarraSQL1);
    ql->addWidget(Memo1, 1);
    PageControl1->addTab(query, plat::txt("QE_PageQuery", "Query"));
}

void TQueryEdiitor_dlg::buildVariablesPage()
{
    auto* vars = new QWidget(PageControl1);
    auto* vl = new QVBoxLayout(vars);
    vl->addWidget(new QLabel(plat::txt("QE_VarHint", "Inserire le Key senza <>"), vars));
    ValueListEditor1 = new QTableWidget(0, 2, vars);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels(
        { plat::txt("QE_VarKey", "Key"), plat::txt("QE_VarValue", "Valore") });
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    vl->addWidget(ValueListEditor1, 1);
    auto* edits = new QHBoxLayout;
    Key = new QLineEdit(vars);
    Key->setObjectName(QStringLiteral("Key"));
    Key->setPlaceholderText(plat::txt("QE_VarKey", "Key"));
    rValue = new QLineEdit(vars);
    rValue->setObjectName(QStringLiteral("rValue"));
    rValue->setPlaceholderText(plat::txt("QE_VarValue", "Valore"));
    auto* plus = new QPushButton(QStringLiteral("+"), vars);
    auto* minus = new QPushButton(QStringLiteral("-"), vars);
    SaveAll = new QPushButton(plat::txt("QE_VarSaveAll", "Salva tutto"), vars);
    SaveAll->setObjectName(QStringLiteral("SaveAll"));
    edits->addWidget(Key);
    edits->addWidget(rValue);
    edits->addWidget(plus);
    edits->addWidget(minus);
    edits->addWidget(SaveAll);
    vl->addLayout(edits);
    // A blank key is refused and the key is trimmed, while the value is taken as typed. A key that
    // is already there gets a second row.
    connect(plus, &QPushButton::clicked, this, [this] {
        if (Key->text().trimmed().isEmpty())
            return;
        const int row = ValueListEditor1->rowCount();
        ValueListEditor1->insertRow(row);
        ValueListEditor1->setItem(row, 0, new QTableWidgetItem(Key->text().trimmed()));
        ValueListEditor1->setItem(row, 1, new QTableWidgetItem(rValue->text()));
    });
    connect(minus, &QPushButton::clicked, this, [this] {
        if (ValueListEditor1->currentRow() >= 0)
            ValueListEditor1->removeRow(ValueListEditor1->currentRow());
    });
    PageControl1->addTab(vars, plat::txt("QE_PageVars", "Variabili"));
}

// Under the pages: the rule list, the run strip and the result grid.
void TQueryEdiitor_dlg::buildRunPanel(QSplitter* right)
{
    auto* bottom = new QWidget(right);
    auto* bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    ListBoxHost = new QWidget(bottom);
    ListBoxHost->setObjectName(QStringLiteral("ListBox1"));
    auto* hostLayout = new QVBoxLayout(ListBoxHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // Every rule of the query as one line: a double click opens its editor, Delete removes it.
    RuleList = new TListRuleSQL(ListBoxHost);
    RuleList->setMaximumHeight(110);
    hostLayout->addWidget(RuleList);
    // From now on the model fills the list itself, by calling its UpdateRules.
    m_model->SetListRuleSQL(RuleList);
    bl->addWidget(ListBoxHost);

    // The strip goes on to a second row where the window is too narrow for its captions.
    auto* strip = new plat::FlowLayout;
    Button2 = new QPushButton(plat::txt("QE_SaveProject", "Salva nel progetto"), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    ButtonEsegui = new QPushButton(plat::txt("QE_RunF9", "Esegui F9"), bottom);
    ButtonEsegui->setObjectName(QStringLiteral("ButtonEsegui"));
    ButtonStop = new QPushButton(plat::txt("QE_Stop", "Interrompi"), bottom);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setEnabled(false);
    DisableSchema
        = new QCheckBox(plat::txt("QE_DisableSchema", "Disabilita schema visuale"), bottom);
    DisableSchema->setObjectName(QStringLiteral("DisableSchema"));
    ProgressBar1 = new QProgressBar(bottom);
    // A range from 0 to 0 makes Qt draw a busy bar without a percentage, which suits a run of
    // unknown length.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setMaximumWidth(160);
    ProgressBar1->hide();
    strip->addWidget(Button2);
    strip->addWidget(ButtonEsegui);
    strip->addWidget(ButtonStop);
    strip->addWidget(DisableSchema);
    strip->addWidget(ProgressBar1);
    bl->addLayout(strip);
    GridOrg = new TDBGridImport(bottom);
    GridOrg->setObjectName(QStringLiteral("GridOrg"));
    bl->addWidget(GridOrg, 1);
    right->addWidget(bottom);
}

// The signals of the pages, the run strip and the editor's text.
void TQueryEdiitor_dlg::connectLayout()
{
    connect(PageControl1, &QTabWidget::currentChanged, this, &TQueryEdiitor_dlg::pageChanged);
    connect(ButtonEsegui, &QPushButton::clicked, this, [this] { Esegui(); });
    connect(ButtonStop, &QPushButton::clicked, this, [this] { m_presenter->RequestStop(); });
    // Three cases: a change made by the code is ignored; before the start-up the box is put back
    // to the presenter's value; after it the presenter decides, told whether the box has the
    // focus, and a true answer regenerates the text from the diagram.
    connect(DisableSchema, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_settingText)
            return;
        if (!m_presenter->Ready) {
            // Before the start-up the box keeps what the window set.
            const bool was = m_presenter->DisableSchema;
            if (was != checked) {
                // setChecked emits toggled again, and without the flag this handler would be
                // entered a second time.
                m_settingText = true;
                DisableSchema->setChecked(was);
                m_settingText = false;
            }
            return;
        }
        if (m_presenter->ClickDisableSchema(checked, DisableSchema->hasFocus()))
            setText(m_presenter->Regenerate());
    });
    connect(Memo1, &TSynMemoSQL::textChanged, this, [this] {
        if (m_settingText)
            return;
        // A hand edit makes the text lead. The box is ticked under m_settingText, so that its own
        // handler does not treat this as a click on the box.
        m_presenter->TextEdited();
        GenerationNote->hide();
        m_settingText = true;
        DisableSchema->setChecked(true);
        m_settingText = false;
        m_model->UndoSchemaChange();
        StateChange();
    });
}

void TQueryEdiitor_dlg::buildMenus()
{
    // The tool bar comes first, because buildRunMenus puts its Execute1 into the "Azioni" menu as
    // well.
    buildToolBar();
    QMenuBar* bar = menuBar();
    buildEditMenu(bar);
    buildViewMenus(bar);
    buildRunMenus(bar);
}

QAction* TQueryEdiitor_dlg::action(QMenu* menu, const QString& text, const QKeySequence& key)
{
    // The window owns the action. With a null menu the caller has to place it, which a shortcut
    // needs too: Qt fires it once the action sits on a widget.
    auto* a = new QAction(text, this);
    if (!key.isEmpty())
        a->setShortcut(key);
    if (menu)
        menu->addAction(a);
    return a;
}

// The tool bar: the actions on the active table window, the run, the zoom, the print.
void TQueryEdiitor_dlg::buildToolBar()
{
    // The action group on the active table window.
    const struct {
        const char* name;
        const char* id;
        const char* italian;
        int tag;
    } group[] = {
        { "AddWhile", "QE_AddWhile", "AddWhile", 0 },
        { "CalcField", "QE_CalcField", "Nuovo campo calcolato", 1 },
        { "Formula", "QE_Formula", "Calc COUNT,SUM,AVG,Ect....", 2 },
        { "HAVING", "QE_Having", "HAVING", 3 },
        { "RegolaIN", "QE_RegolaIN", "Regola IN", 4 },
    };
    // The name serves as object name and as key in FieldActions, where StateChange looks for
    // "HAVING"; the tag selects the case in fieldAction.
    for (const auto& g : group) {
        QAction* a = action(nullptr, plat::txt(g.id, g.italian));
        a->setObjectName(QString::fromLatin1(g.name));
        // Copied, because g and the table are gone by the time the action fires.
        const int tag = g.tag;
        connect(a, &QAction::triggered, this, [this, tag] { fieldAction(tag); });
        ToolBar1->addAction(a);
        FieldActions[QString::fromLatin1(g.name)] = a;
    }
    FieldActions.at(QStringLiteral("AddWhile"))
        ->setToolTip(plat::txt("QE_AddWhileHint", "Filter SQL"));
    // The designer's parameters: variable tables and texts answered when the saved query
    // opens as an origin.
    QAction* macroParams = action(nullptr, plat::txt("QE_MacroParams", "Macro Params"));
    macroParams->setObjectName(QStringLiteral("MacroParams"));
    connect(macroParams, &QAction::triggered, this, [this] { m_model->AddParams(); });
    ToolBar1->addAction(macroParams);
    Execute1 = action(nullptr, plat::txt("QE_Run", "Esegui"), QKeySequence(Qt::Key_F9));
    Execute1->setObjectName(QStringLiteral("Execute1"));
    // F9 runs the query whichever widget of the window has the focus; for the memo, eventFilter
    // takes the key first.
    Execute1->setShortcutContext(Qt::WindowShortcut);
    connect(Execute1, &QAction::triggered, this, [this] { Esegui(); });
    ToolBar1->addAction(Execute1);
    QAction* zoomIn = action(nullptr, QStringLiteral("+"));
    connect(zoomIn, &QAction::triggered, this, [this] { ZoomClick(0); });
    QAction* zoomOut = action(nullptr, QStringLiteral("-"));
    connect(zoomOut, &QAction::triggered, this, [this] { ZoomClick(1); });
    ToolBar1->addAction(zoomIn);
    ToolBar1->addAction(zoomOut);
    // The diagram as a picture: its lines drawn again, then written and shown.
    QAction* printSchema = action(nullptr, plat::txt("QE_PrintSchema", "Stampa schema"));
    printSchema->setObjectName(QStringLiteral("StampaSchema"));
    connect(printSchema, &QAction::triggered, this, [this] {
        try {
            m_model->CreateRules(false);
            ScrollBox1->PrintJPEG(true);
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
    });
    ToolBar1->addAction(printSchema);
    QAction* close = action(nullptr, plat::txt("QE_Close", "Close"));
    connect(close, &QAction::triggered, this, [this] {
        // The question belongs to this command. The window's own close button goes straight to
        // closeEvent, which does not ask but refuses while a query runs.
        if (plat::Ui::instance().confirm(
                plat::txt("QE_CloseAsk", "Chiudere il Form Query manager?"), plat::Ui::Answer::No,
                plat::txt("QE_Confirm", "Conferma"))
            == plat::Ui::Answer::Yes)
            this->close();
    });
    ToolBar1->addAction(close);
}

void TQueryEdiitor_dlg::buildEditMenu(QMenuBar* bar)
{
    QMenu* edit = bar->addMenu(plat::txt("QE_MenuEdit", "Modifica"));
    connect(action(edit, plat::txt("QE_Undo", "Annulla")), &QAction::triggered, this,
        [this] { Memo1->undo(); });
    connect(action(edit, plat::txt("QE_Redo", "Ripristina")), &QAction::triggered, this,
        [this] { Memo1->redo(); });
    connect(action(edit, plat::txt("QE_Find", "Trova")), &QAction::triggered, this, [this] {
        // The search acts on the memo, so its page has to be in front. Switching to it also runs
        // pageChanged, which brings the text in line with the diagram first.
        PageControl1->setCurrentIndex(1);
        BarraSQL1->Find();
    });
    connect(
        action(edit, plat::txt("QE_Replace", "Sostituisci")), &QAction::triggered, this, [this] {
            PageControl1->setCurrentIndex(1);
            BarraSQL1->Replace();
        });
    connect(action(edit, plat::txt("QE_ChooseDate", "Inserisci data..")), &QAction::triggered, this,
        [this] {
            PageControl1->setCurrentIndex(1);
            Memo1->ChooseDate();
        });
    SelectAll = action(edit, plat::txt("QE_SelectAll", "Seleziona tutto"), QKeySequence::SelectAll);
    connect(SelectAll, &QAction::triggered, this, [this] {
        PageControl1->setCurrentIndex(1);
        Memo1->selectAll();
    });
}

// The variables and the view menus.
void TQueryEdiitor_dlg::buildViewMenus(QMenuBar* bar)
{
    QMenu* vars = bar->addMenu(plat::txt("QE_MenuVars", "Variabili"));
    Variabili1 = action(vars, plat::txt("QE_VarEdit", "Variabili query.."));
    connect(Variabili1, &QAction::triggered, this, &TQueryEdiitor_dlg::EditVariabili);

    QMenu* view = bar->addMenu(plat::txt("QE_MenuView", "Visualizza"));
    RecordView = action(view, plat::txt("QE_RecordView", "Report record"));
    connect(RecordView, &QAction::triggered, this, &TQueryEdiitor_dlg::ShowRecordView);
    Listaquery1 = action(view, plat::txt("QE_QueryList", "Lista query.."));
    connect(Listaquery1, &QAction::triggered, this, &TQueryEdiitor_dlg::ShowQueryList);
    AliasAction = action(view, plat::txt("QE_Alias", "Query con alias"));
    AliasAction->setCheckable(true);
    connect(AliasAction, &QAction::toggled, this, [this](bool on) {
        // Stored in either case, but a text is regenerated just while the diagram leads; one
        // written by hand is not overwritten by this switch.
        m_presenter->AliasMode = on;
        if (!m_presenter->DisableSchema)
            setText(m_presenter->Regenerate());
    });
    ColumnsAction = action(view, plat::txt("QE_Columns", "Campi query incolonnati"));
    ColumnsAction->setCheckable(true);
    // Set before the connect below, so the starting value causes neither a regeneration nor a
    // change of page.
    ColumnsAction->setChecked(m_model->CampiIncollonati);
    connect(ColumnsAction, &QAction::toggled, this, [this](bool on) {
        m_model->CampiIncollonati = on;
        if (!m_presenter->DisableSchema)
            setText(m_presenter->Regenerate());
        PageControl1->setCurrentIndex(1);
    });
    // Asked when the menu opens, since the grid's data set can change while the window is up.
    connect(view, &QMenu::aboutToShow, this,
        [this] { RecordView->setEnabled(GridOrg->dataSet() && GridOrg->dataSet()->Active()); });
}

// The actions and the windows menus.
void TQueryEdiitor_dlg::buildRunMenus(QMenuBar* bar)
{
    QMenu* run = MenuAzioni = bar->addMenu(plat::txt("QE_MenuActions", "Azioni"));
    run->addAction(Execute1);
    ConvertLocal = action(run, plat::txt("QE_ConvertLocal", "Converti in LocalSQL"),
        QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(ConvertLocal, &QAction::triggered, this, [this] {
        m_model->ConvertForLocalSQL();
        // Read back from the model, so the label shows the state after the conversion and does not
        // assume that it took place.
        LocalSQL->setVisible(m_model->UseLocalSQL);
        if (!m_presenter->DisableSchema)
            setText(m_presenter->Regenerate());
        StateChange();
    });

    QMenu* windows = MenuFinestre = bar->addMenu(plat::txt("QE_MenuWindows", "Finestre"));
    const struct {
        const char* id;
        const char* italian;
        int tag;
    } arrange[] = {
        { "QE_CloseAll", "Close all", 0 },
        { "QE_Tile", "Tile", 1 },
        { "QE_Cascade", "Cascate", 2 },
        { "QE_TileCascade", "Tile-Cascate", 3 },
    };
    for (const auto& w : arrange) {
        const int tag = w.tag;
        connect(action(windows, plat::txt(w.id, w.italian)), &QAction::triggered, this,
            [this, tag] { FinestreClick(tag); });
    }
}

void TQueryEdiitor_dlg::bindModel()
{
    TQueryManagerQV& m = *m_model;
    ScrollBox1->setManager(&m);
    m.DataSource = &GridOrg->core();
    m.ResultGrid = GridOrg;
    // A result too large for memory: the grid browses its file a block at a time.
    m.ShowPaged = [this](plat::PagedTable* table) { GridOrg->setPagedTable(table); };
    // The model fetches the text when it needs it, and so gets what the memo holds at that moment,
    // not an earlier copy.
    m.MemoSQL = [this] { return Memo1->text(); };
    // A picked date goes in as the dialect's date literal.
    Memo1->OnChooseDate
        = [this](TSynMemoSQL*, const QDate& date, QString& sql) { sql = m_model->DateToSQL(date); };
    m.CheckValidateSchema = true;
    m.OnStateChange = [this](QObject*) { StateChange(); };
    // The model's way to say that the diagram leads again. The box is cleared under the flag, or
    // its handler would treat the change as a click by the user.
    m.OnEnableSchema = [this](QObject*) {
        m_presenter->DiagramEdited();
        m_settingText = true;
        DisableSchema->setChecked(false);
        m_settingText = false;
    };
    m.OnForceShowSchema = [this](QObject*) {
        // With the signals blocked pageChanged does not run, so this callback does not lead back
        // into the model's CreateRules.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(0);
    };
    m.OnForceUpdateTextQuery = [this](QObject*) {
        // The text is renewed at once if its page is in front; otherwise pageChanged sees to it
        // when the user turns to that page.
        if (PageControl1->currentIndex() == 1 && !m_presenter->DisableSchema)
            setText(m_presenter->Regenerate());
    };
    m.OnForceUpdateQuery = [this](QObject*) {
        int reason = 0;
        // A schema that fails the check is not run; reason is filled by the check and turned into
        // the warning the user sees.
        if (!m_model->CheckValidSchema(reason)) {
            plat::Ui::instance().warn(TQueryManagerQV::SchemaReasonText(reason));
            return;
        }
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(1);
        Esegui();
    };
    m.OnShowTable = [](TImporter* importer, const QString& table) {
        plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
            { { QStringLiteral("importer"), QVariant::fromValue<QObject*>(importer) },
                { QStringLiteral("table"), table } });
    };

    TListViewSQLCore& tree = ListViewSQL1->core();
    // The tree is given the link object and not the model, so m_treeLink has to live for as long
    // as the tree may use it.
    tree.QueryManagerQV = m_treeLink.get();
    m_treeLink->SqlEditor = [this](const QString& text) {
        setText(text);
        PageControl1->setCurrentIndex(1);
    };
    tree.OnBeforeAddTable = [this] {
        // The canvas is brought to the front and the diagram made to lead before the table goes
        // in, so the addition is seen and not held back by a text that leads.
        PageControl1->setCurrentIndex(0);
        m_presenter->DiagramEdited();
        m_settingText = true;
        DisableSchema->setChecked(false);
        m_settingText = false;
    };
    tree.OnCustomAddTable
        = [this](const QString& table, TImporter* importer, const QString& origin) {
              if (!importer)
                  return;
              PageControl1->setCurrentIndex(0);
              // An empty origin goes to AddTable, a named one to AddTableEsternal together with
              // its name. The diagram is marked as edited after the add, so an error returns with
              // the text still leading if it led before.
              try {
                  if (origin.isEmpty())
                      m_model->AddTable(importer->GetMasterDriver(), importer->TipoFile, table, 0,
                          false, {}, {}, false);
                  else
                      m_model->AddTableEsternal(origin, importer, importer->GetMasterDriver(),
                          importer->TipoFile, table, 0, false, {}, {}, false);
              } catch (const plat::Error& e) {
                  plat::Ui::instance().error(e.message());
                  return;
              }
              m_presenter->DiagramEdited();
              m_settingText = true;
              DisableSchema->setChecked(false);
              m_settingText = false;
          };
    tree.OnEditStored = [this](const QString&, const QString& source) {
        PageControl1->setCurrentIndex(1);
        setText(source);
        // setText does not count as typing, so the presenter is told by hand that the text now
        // leads; otherwise the source just loaded could be replaced by one made from the diagram.
        m_presenter->TextEdited();
        DisableSchema->setChecked(true);
    };
    tree.OnShowSourceQueryView = [this] {
        m_presenter->TextEdited();
        DisableSchema->setChecked(true);
        PageControl1->setCurrentIndex(1);
    };
    tree.OnShowTable = m.OnShowTable;
    m_presenter->OnResult
        = [this](const QString& statement, plat::MemTable& rows) { addResult(statement, rows); };
    m_presenter->OnSpilledResult = [this](const QString& statement,
                                       const std::shared_ptr<plat::ResultSpill>& rows) {
        // The lambda refers to the arguments of this callback and is good just for the length of
        // the call; it must not be kept for later.
        addResult(
            [&rows, &statement](TChildQuery& child) { child.SetSpilledResult(statement, rows); });
    };
    // Handles waiting events for up to 50 ms per call. User input is among them, which lets
    // "Interrompi" work during a run, but also means that handlers of this window can be entered
    // before a run has ended.
    m_presenter->KeepPainting = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
}

void TQueryEdiitor_dlg::Open(const QueryEditorOpening& opening)
{
    Importer = opening.Importer;
    // The presenter keeps the opening, and StartUp later asks it for TextOnly.
    m_presenter->Open(opening);
    if (Importer) {
        plat::Connection* c = Importer->GetConnection();
        // A connection that is not open counts as none, and StartUp then passes null to the
        // presenter.
        Connection = c && c->Connected() ? c : nullptr;
        // If the manager is of another type the member is not set; without it EditVariabili and
        // ShowQueryList do nothing.
        if (auto* pm = dynamic_cast<TImportManager*>(Importer->ImportManager))
            ImportManager = pm;
        m_presenter->Project = ImportManager; // Saving
        Memo1->SetImporter(Importer);
        Memo1->SetDialect(Importer->TipoFile);
    }
    SearchOrg->setText(opening.SearchOrg);
    Button2->setVisible(opening.SaveToProject);
    if (!opening.Memo1.isEmpty()) {
        setText(opening.Memo1);
        PageControl1->setCurrentIndex(1);
    }
    m_settingText = true;
    DisableSchema->setChecked(m_presenter->DisableSchema);
    m_settingText = false;
    if (opening.TextOnly) {
        // An action query: the text alone.
        PageControl1->setTabVisible(0, false);
        PageControl1->setCurrentIndex(1);
        SidePanel->hide();
        SplitView->hide(); // Side panel
        ToolBar1->hide();
        ToolBar2->hide();
        ToolBar3->hide();
        DisableSchema->hide();
        ListViewSQL1->core().FilterDisabled = true;
        Listaquery1->setVisible(false);
    }
    StateChange();
}

void TQueryEdiitor_dlg::SetQuery(plat::DataSet& row)
{
    m_presenter->BindProjectRow(row); // Saving
    // A missing column reads as an empty text, so a row without it still opens.
    const auto text = [&row](const char* name) {
        plat::Field* f = row.FindField(QString::fromLatin1(name));
        return f ? f->AsString() : QString();
    };
    if (plat::Field* f = row.FindField(QStringLiteral("USELocalSQL")))
        m_model->UseLocalSQL = f->AsBoolean();
    const QString editor = text("EDITOR");
    // The diagram is stored as lines. Splitting at the line feed and chopping a trailing carriage
    // return takes both kinds of line end: "a\r\nb" gives a and b.
    QStringList lines = editor.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Splitting an empty text gives one empty line, not none, so the list is emptied to tell the
    // loader that there is no diagram.
    if (editor.trimmed().isEmpty())
        lines.clear();
    // The diagram first: loading it rewrites nothing of the text the row holds.
    try {
        m_presenter->LoadDiagramOnce(lines);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // Set after the diagram, so the memo ends up with the text of the row. An error in the diagram
    // has been reported by then and does not keep the text from showing.
    setText(text("QUERY"));
    PageControl1->setCurrentIndex(1);
    m_presenter->DisableSchema = false;
    m_model->CheckValidateSchema = true;
    m_settingText = true;
    DisableSchema->setChecked(false);
    m_settingText = false;
    StateChange();
}

void TQueryEdiitor_dlg::StartUp()
{
    if (m_presenter->Ready)
        return;
    // Cancels a shot that is still waiting if StartUp was called directly.
    m_timer3->stop();
    TImporter* imp = Importer;
    // The tree is filled just where it is shown: a TextOnly window hides it, and without an
    // importer there is nothing to list.
    if (imp && !m_presenter->opening().TextOnly) {
        TListViewSQLCore& tree = ListViewSQL1->core();
        tree.OrgMasterDriver = imp->GetMasterDriver();
        tree.OrgTipoFile = imp->TipoFile;
        ListViewSQL1->Init();
        QStringList params;
        imp->GetParams(params);
        tree.SetLabelOrigine(imp, params, imp->TipoDriver, imp->GetDataBaseName(true));
        // Names the importer already holds are used again, and GetTableNames is called when the
        // list is missing or empty. After an error the start-up goes on with whatever names there
        // are.
        if (!imp->GetListTable() || imp->GetListTable()->Strings().isEmpty()) {
            try {
                imp->GetTableNames();
            } catch (const plat::Error& e) {
                plat::Ui::instance().error(e.message());
            }
        }
        // The list can still be missing after a failed read, so it is tested again and an empty
        // one takes its place.
        const QStringList tables
            = imp->GetListTable() ? imp->GetListTable()->Strings() : QStringList();
        const QStringList views
            = imp->GetListView() ? imp->GetListView()->Strings() : QStringList();
        tree.FitTableOrigine(tables, &views, nullptr);
        ListViewSQL1->ChangeLinguage();
        Memo1->FitTable(tables);
    }
    try {
        // After an error the steps below still run, so the label, the variables and the archive
        // menu are set up all the same.
        m_presenter->StartUp(Connection);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    LocalSQL->setVisible(m_model->UseLocalSQL);
    loadVariables(); // Runs
    FillArchiveMenu(); // Saving
    StateChange();
}

bool TQueryEdiitor_dlg::eventFilter(QObject* watched, QEvent* event)
{
    // F9 is the run: the SQL editor's own F9 would open the date picker as well.
    if (watched == Memo1
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F9 && key->modifiers() == Qt::NoModifier) {
            // Qt sends ShortcutOverride before the key press. Accepting it keeps F9 from firing as
            // a shortcut and has it delivered as a KeyPress, and that one triggers the run. So one
            // press starts one run, and none while Execute1 is disabled.
            if (event->type() == QEvent::KeyPress && Execute1->isEnabled())
                Execute1->trigger();
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TQueryEdiitor_dlg::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Done once, so a width the user has dragged survives hiding and showing the window; the
    // vertical split further down is set again at each show.
    if (m_sides && !m_sidesSized && m_sides->width() > 0) {
        // A third of the room, up to the tree's own width; the client panel takes the rest,
        // and every later change of the window's width (the client's stretch).
        m_sidesSized = true;
        const int room = m_sides->width() - m_sides->handleWidth();
        const int tree = std::clamp(room / 3, kTreeMinimumWidth, kTreeWidth);
        m_sides->setSizes({ tree, std::max(0, room - tree) });
    }
    // The parent of PageControl1 is the vertical splitter. The pages get the height PageHeight
    // works out, and the run panel gets the remainder, at least 0.
    if (auto* split = qobject_cast<QSplitter*>(PageControl1->parentWidget())) {
        const int h = split->height();
        const int pages = QueryEditorPresenter::PageHeight(h);
        split->setSizes({ pages, std::max(0, h - pages) });
    }
    if (!m_presenter->Ready)
        m_timer3->start();
}

void TQueryEdiitor_dlg::closeEvent(QCloseEvent* event)
{
    // During a run a close is refused and turned into a request to stop, since the run still works
    // with this window. The user closes it again when the run has ended.
    if (m_presenter->Running()) {
        m_presenter->RequestStop();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TQueryEdiitor_dlg::setText(const QString& text)
{
    // The memo emits textChanged from inside setText, and the flag keeps that from counting as
    // typing, which would tick DisableSchema and undo a diagram change. The flag is put down
    // afterwards and not restored, so a caller that still needs it has to raise it again.
    m_settingText = true;
    Memo1->setText(text);
    m_settingText = false;
    GenerationNote->setText(m_presenter->GenerationNote);
    GenerationNote->setVisible(!m_presenter->GenerationNote.isEmpty());
    StateChange();
}

void TQueryEdiitor_dlg::SyncText()
{
    bool changed = false;
    // The presenter gets the memo's text and says through changed whether another one is to
    // replace it. If not, the memo is not touched.
    const QString text = m_presenter->TextFor(Memo1->text(), &changed);
    if (changed)
        setText(text);
}

void TQueryEdiitor_dlg::pageChanged(int page)
{
    // Turning to the text brings it in line with the diagram, and turning to the schema builds the
    // rules again. The variables page needs neither.
    if (page == 1)
        SyncText();
    else if (page == 0)
        m_model->CreateRules(false);
}

void TQueryEdiitor_dlg::RemoveChildQuery(int number)
{
    // Window and presenter know a child by the same number, so both entries have to go together.
    m_children.erase(number);
    m_presenter->RemoveChild(number);
}

void TQueryEdiitor_dlg::StateChange()
{
    // Calls can come while the window is being built or taken down, hence this test and the one on
    // Memo1 below.
    if (m_destroying || !m_presenter)
        return;
    const QueryEditorEnabling e
        = QueryEditorPresenter::Enabling(m_presenter->State(Memo1 ? Memo1->text() : QString()));
    // A runnable query is not enough: the run commands are off during a run, because KeepPainting
    // lets clicks through in the meantime.
    const bool idle = !m_presenter->Running();
    Execute1->setEnabled(e.Run && idle);
    ButtonEsegui->setEnabled(e.Run && idle);
    // "HAVING" follows a condition of its own, while the other field actions share e.Field.
    for (const auto& [name, a] : FieldActions)
        a->setEnabled(name == QLatin1String("HAVING") ? e.Having : e.Field);
    ConvertLocal->setEnabled(e.ConvertLocalSQL);
    saveStateChange(); // Saving
    ToolButton14->setEnabled(e.Run && idle); // Tools
    UpdateStoredButton(); // Tools
    viewStateChange(e); // View
}

void TQueryEdiitor_dlg::fieldAction(int tag)
{
    TTableFieldsDlgCore* w = m_model->GetActiveWin();
    // Needs an active table window with a selected field. An index of -1 or past the end stops
    // here, which keeps the indexing below within the list.
    if (!w || w->ItemIndex < 0 || w->ItemIndex >= int(w->CheckListBox1.size()))
        return;
    const QString table = w->TableName;
    const QString field = w->CheckListBox1[size_t(w->ItemIndex)].Name;
    const QString alias = w->AliasName;
    // Alias, dot and the field name as CheckValidFieldName returns it: alias A and a field ID that
    // comes back unchanged give A.ID.
    const QString qualified = alias + QLatin1Char('.') + m_model->CheckValidFieldName(field);
    switch (tag) {
    case 0:
        m_model->AddWhile(table, field, alias);
        break;
    case 1:
        m_model->AddFieldCalc(table, field, alias);
        break;
    case 2:
        // The plain field is unticked just when AddAggregate answers true; otherwise its tick
        // stays as it was.
        if (m_model->AddAggregate(table, field, alias, qualified))
            w->CheckListBox1[size_t(w->ItemIndex)].Checked = false;
        break;
    case 3:
        m_model->AddHaving(table, field, alias, qualified);
        break;
    case 4:
        m_model->AddIn(table, field, qualified, alias);
        break;
    default:
        // An unknown tag leaves before the diagram is marked as edited.
        return;
    }
    // Marked as edited before UpdateSchema, because the text callback set in bindModel regenerates
    // nothing while the presenter's DisableSchema is on.
    m_presenter->DiagramEdited();
    m_settingText = true;
    DisableSchema->setChecked(false);
    m_settingText = false;
    m_model->UpdateSchema(true);
}

void TQueryEdiitor_dlg::ZoomClick(int tag)
{
    // Tag 0, the "+" command, zooms one way and any other tag the opposite way.
    ScrollBox1->Zoom(tag == 0);
}

void TQueryEdiitor_dlg::ShowRecordView()
{
    plat::DataSet* ds = GridOrg->dataSet();
    if (!ds || !ds->Active())
        return;
    // Made on first use and then kept, so later calls just give it the present data set. The
    // destructor deletes it before the grid lets go of its data.
    if (!m_recordView)
        m_recordView = new TVerticalGrid(this, ImportManager);
    m_recordView->SetRecordDataSet(ds);
    m_recordView->show();
    m_recordView->raise();
}

void TQueryEdiitor_dlg::EditVariabili()
{
    if (!ImportManager)
        return;
    QStringList lines;
    // On false the table keeps its rows; otherwise it is emptied and filled anew from lines.
    if (!QueryVariables::Edit(*ImportManager, &lines))
        return;
    ValueListEditor1->setRowCount(0);
    for (const QString& line : lines) {
        // Splits at the first equals sign, so "A=b=c" gives the key A and the value b=c. Without
        // one, indexOf returns -1, left(-1) gives the whole line as the key, and the value is
        // empty.
        const int eq = line.indexOf(QLatin1Char('='));
        const int row = ValueListEditor1->rowCount();
        ValueListEditor1->insertRow(row);
        ValueListEditor1->setItem(row, 0, new QTableWidgetItem(line.left(eq)));
        ValueListEditor1->setItem(
            row, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
    }
}

void TQueryEdiitor_dlg::ShowQueryList()
{
    // Without a project manager, or without its tree, the command does nothing.
    if (TTreeViewImp* tree = ImportManager ? ImportManager->GetTreeView() : nullptr)
        tree->ShowFormQuery();
}
