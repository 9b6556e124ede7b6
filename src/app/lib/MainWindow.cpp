/*
 * Builds the main window of a data-import program around one project and connects the project's
 * hooks, endpoints, rule list and log to the widgets. The constructor creates the project host
 * first, then the commands, menus, pages and bindings, each step using what the earlier ones left
 * behind. A triggered action goes through execute, which picks a handler by group and tag, reports
 * errors and ends in StateChange, where the enabled state of the commands is worked out anew. The
 * first show starts a timer that carries out the command line once, and unattended starts then
 * close the window by themselves. Tool windows are stacked over the pages and taken away from the
 * top, and closeEvent leaves the decision to close to ShutDown.
 */
#include "MainWindow.h"

#include "app/core/CommandLineRun.h"
#include "app/core/Commands.h"
#include "app/core/EndpointSetup.h"
#include "app/core/ProgramStart.h"
#include "app/core/ProjectRuns.h"
#include "app/core/ServiceCommands.h"
#include "app/core/SourceKinds.h"
#include "app/core/StateRules.h"
#include "app/core/StyleColours.h"
#include "app/core/UpdateCheck.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/TBanner_dlg.h"
#include "app/lib/THomePage.h"
#include "app/lib/TInfoDLG.h"
#include "app/lib/TListNewProject.h"
#include "app/lib/TPanelUpdate.h"
#include "app/lib/TdlgProxy.h"
#include "app/lib/WidgetBindings.h"
#include "connections/core/TRecstructure.h"
#include "dbobjects/core/TImportInfo.h"
#include "designer/ui/TDisegnaDlg.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/core/TFieldDataLink.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/ProjectTitle.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "project/core/TPassLockCore.h"
#include "runlog/core/TMemoReport.h"
#include "sql/core/TColorManager.h"
#include "sql/core/TTraslateSQL.h"
#include "tools/core/THistoryQVBrenvale.h"
#include "tools/ui/TJSON_C.h"
#include "tools/ui/TRestTester.h"
#include "tools/ui/TXML_C.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TCestino.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// The freedesktop name of the picture of a tool-bar command.
QString toolBarIconName(const QString& command)
{
    // Built once, on the first call. A command missing from the table gets the generic picture
    // name, so a new tool-bar command works without an entry here. Example: "QueryBuild" gives
    // "system-search", while an unlisted name gives "applications-other".
    static const QHash<QString, QString> names = {
        { QStringLiteral("FileNew"), QStringLiteral("document-new") },
        { QStringLiteral("open"), QStringLiteral("document-open") },
        { QStringLiteral("Save"), QStringLiteral("document-save") },
        { QStringLiteral("SaveAs"), QStringLiteral("document-save-as") },
        { QStringLiteral("NewImport"), QStringLiteral("list-add") },
        { QStringLiteral("DeleteCurImport"), QStringLiteral("list-remove") },
        { QStringLiteral("DeleteAllFAsi"), QStringLiteral("edit-delete") },
        { QStringLiteral("Print"), QStringLiteral("document-print") },
        { QStringLiteral("QueryBuild"), QStringLiteral("system-search") },
    };
    return names.value(command, QStringLiteral("applications-other"));
}

// The one-shot delays of the start-up dispatcher: the interactive start and the chooser
// forms, a single existing file, and the two direct runs.
constexpr int kDispatchDelay = 200;
// One millisecond is enough to let the first show event return before the command line is carried
// out.
constexpr int kDispatchDelayFile = 1;
constexpr int kRunDelay = 500;
// Wait before closing is tried again when closeEvent refused because a run was still going on.
constexpr int kCloseRetry = 200;
// Wait between the end of an unattended action and the closing of the window, except for the
// run-all start, which closes at once.
constexpr int kCloseAfterRun = 100;

} // namespace

// The order of the body matters: the host supplies the project, endpoints and log that the lists
// and bindings point to, and StateChange comes last because it reads the project and the start and
// stop buttons together. A caller may pass its own ProjectRuns; with null, the runs go to the
// project itself.
MainWindow::MainWindow(
    const QStringList& arguments, std::unique_ptr<ProjectRuns> runs, QWidget* parent)
    : QMainWindow(parent)
    , m_shell(arguments)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ProjectTitle::of(QString()));
    m_shell.startUp();

    // The host owns the project, both endpoints, the query model and the log. The pointers taken
    // from it below are borrowed, so they are valid only while m_host lives and must not be
    // deleted.
    m_host = std::make_unique<ImportHost>();
    ImportManager1 = &m_host->manager();
    ImporterOrg = &m_host->origin();
    ImporterDest = &m_host->destination();
    TraslateSQL1 = new TTraslateSQL(this);
    TraslateSQL1->ImporterOrg = ImporterOrg;
    TraslateSQL1->ImporterDest = ImporterDest;
    TraslateSQL1->EndTraslate
        = [this](QObject*, const QStringList&) { TraslateSQL1EndTraslate(*TraslateSQL1); };
    QueryManagerQV1 = &m_host->queryModel();
    Memo1 = &m_host->log();
    ListRegole = new RuleListModel(this);

    StyleColours::applyForm(*ImportManager1);
    ImportManager1->SetListBoxRegole(ListRegole);
    // Created before the layout, which asks it for the origin, rules and destination panels, and
    // before bindComponents, which saves the opening handler found on the project and calls it
    // ahead of its own.
    Lists = new ImportLists(*ImportManager1, *ListRegole, this);
    Lists->ListFieldOrg()->QueryManagerQV = QueryManagerQV1;
    m_shell.bindManager(*ImportManager1);
    ImportManager1->tblPreferiti = &m_shell.favourites().table();
    ImportManager1->FavouritesFile = m_shell.favouritesFile();
    ImportManager1->LastProjectFolder = m_shell.settings().CurrentDir;
    m_runs = runs ? std::move(runs) : std::make_unique<ManagerRuns>(*ImportManager1);

    const CommandLine& cl = m_shell.commandLine();
    // These three facts about the start are fixed here and do not change later; closeEvent adds
    // the docked windows and the end of the run before it asks whether the window may close.
    m_closeState.AutoRunAll = cl.AutoRunAll;
    m_closeState.AutoRunDB = cl.AutoRunDB;
    m_closeState.StartedWithoutArguments = !cl.hasArguments();

    // The menus look up the actions, the home page looks up both the "File1" menu and the actions,
    // and the bindings need the widgets of the layout. Moving a step ahead of what it looks up
    // gives it null pointers.
    buildCommands();
    buildMenus();
    buildLayout();
    bindComponents();
    bindGrids();
    bindEvents();
    // The language is set before retranslate is connected to its signal, so the texts are filled
    // by the direct call on the next line, once and with all widgets in place. Later changes
    // arrive through the signal.
    plat::Lang::setLanguage(plat::Lang::languageCode(m_shell.settings().IndexLanguage()));
    retranslate();
    connect(&plat::Lang::instance(), &plat::Lang::languageChanged, this, &MainWindow::retranslate);
    for (const QString& note : m_shell.startUpNotes())
        Memo1->AddR(note, true);
    for (const QString& warning : m_shell.startUpWarnings())
        Memo1->AddR(QStringLiteral("[W] ") + warning, true);

    // One timer serves both the delayed close after a run and the retry after a refused close. As
    // a single shot it tries once per start, and closeEvent starts it again when needed.
    m_timerClose.setSingleShot(true);
    connect(&m_timerClose, &QTimer::timeout, this, &QWidget::close);
    resize(1280, 760);
    StateChange();

    // The splash for an interactive start and for a start that opens a project file.
    if (!cl.hasArguments()
        || (cl.Arguments.size() == 1 && QFileInfo(cl.Arguments.first()).isFile())) {
        // Created without a parent, so nothing deletes it along with the window's children:
        // dispatchCommandLine deletes it when the start goes on, and the destructor covers a
        // window that goes before that.
        Banner = new TBanner_dlg;
        Banner->show();
    }
    // The tutorial videos arrive in the background; the page does not wait for them.
    if (!cl.hasArguments())
        m_homePage->startVideos();
}

MainWindow::~MainWindow()
{
    // Makes StateChange return at once. Taking the lists and grids apart still sends signals
    // connected to it, and it would read a project and widgets that are being dismantled.
    m_destroying = true;
    delete Banner;
    // The grids and lists let go of the project and its endpoints while both are still there.
    unbindEvents();
    unbindGrids();
    // Although the lists are a child of this window, they are deleted by hand: Qt deletes children
    // in the base class destructor, which runs after the members, m_host among them, are gone. By
    // then the project the lists point to would no longer exist.
    delete Lists;
    Lists = nullptr;
    // The project outlives nothing of the window: its hooks into the window go first.
    ImportManager1->OnStateChange = {};
    // The hooks hold lambdas that capture this window. They are emptied while it is still whole,
    // so that nothing the project does during its own destruction calls back into it.
    ImportManager1->OnTitleChange = {};
    ImportManager1->OnTraslateSQL = {};
    ImportManager1->OnEndImport = {};
    ImportManager1->OnAfterOpenProject = {};
    ImportManager1->OnAfterSaveProject = {};
    ImportManager1->OnAddFileGroupToMUList = {};
    ImportManager1->OnUpdateAux = {};
    ImportManager1->OnUpdateAnalisiVar = {};
    // The bindings are members of this window just as the host is, so the project has to let go of
    // them before the members are destroyed one after the other.
    ImportManager1->SetAvvio(nullptr);
    ImportManager1->SetFerma(nullptr);
    ImportManager1->SetComboImportazioni(nullptr);
    ImportManager1->LabelInfo = nullptr;
    ImportManager1->ProgressBar = nullptr;
}

// Tells whether anybody can see a window or a tray icon. Qt's "offscreen" and "minimal" platforms
// run the whole program without a screen, so the answer comes from the platform's name and not
// from the presence of a window.
bool MainWindow::hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Turns each entry of the command table into one QAction, stored under the entry's name. That name
// is the key used by the menus, the tool bar, the rule buttons and StateRules, so it has to be the
// same in all of them.
void MainWindow::buildCommands()
{
    QActionGroup* languages = nullptr;
    for (const CommandDef& c : Commands::all()) {
        auto* a = new QAction(this);
        a->setObjectName(c.name);
        if (!c.shortcut.isEmpty())
            a->setShortcut(QKeySequence(c.shortcut));
        a->setCheckable(c.checkable);
        a->setVisible(!c.hidden);
        // The database conversions start disabled, because whether they can be used is known only
        // when their menu opens and the origin's connection has been looked at. Convert entries
        // with a tag above 8 are not touched by that check.
        if (c.group == CommandDef::Group::Convert && c.tag <= 8)
            a->setEnabled(false);
        if (c.group == CommandDef::Group::Language) {
            // The group is made at the first language entry and shared by the later ones, so that
            // ticking one language unticks the others.
            if (!languages) {
                languages = new QActionGroup(this);
                languages->setExclusive(true);
            }
            languages->addAction(a);
        }
        // The lambdas keep the address of the table entry, not a copy, so the list behind
        // Commands::all() has to outlive the actions.
        const CommandDef* def = &c;
        connect(a, &QAction::triggered, this, [this, def] { execute(*def); });
        // A change of the enabled state from anywhere renews the tool tip, so code that enables or
        // disables an action need not think of its explanation.
        connect(a, &QAction::changed, this, [this, a, def] { explainCommand(a, *def); });
        m_actions.insert(c.name, a);
    }
}

// Fills the menu bar from the menu table, then the tool bar from the commands flagged for it. The
// actions must exist already. The handlers connected here bring a menu up to date at the moment it
// opens.
void MainWindow::buildMenus()
{
    for (const Commands::MenuDef& m : Commands::menus()) {
        QMenu* menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.name);
        m_menus.insert(m.name, menu);
        // Slots run in the order they were connected, so this StateChange comes before the
        // handlers that are added further down for single menus. What those set afterwards is what
        // the opened menu shows.
        connect(menu, &QMenu::aboutToShow, this, [this, name = m.name] {
            StateChange();
            // The tick is read back from the project each time, because the setting belongs to the
            // project and can differ after another one is opened.
            if (name == QLatin1String("Azioni1")) {
                m_actions.value(QStringLiteral("Disabilitaottimizzazioni1"))
                    ->setChecked(ImportManager1->DisableOptimize);
            }
            if (name == QLatin1String("Destinazione1"))
                destinationMenuOpens();
        });
    }
    // Within a menu the commands stand in the order of the table. A command whose menu name is not
    // in m_menus gets a null pointer here and is left out of the bar.
    for (const CommandDef& c : Commands::all())
        if (QMenu* menu = m_menus.value(c.menu))
            menu->addAction(m_actions.value(c.name));
    // "Converti DB" offers its dialects only for an origin on a database connection, which it
    // opens when closed; "In MSAccess" stays off.
    connect(m_menus.value(QStringLiteral("raslatate1")), &QMenu::aboutToShow, this, [this] {
        // Stays false when there is no connection, when the origin uses another driver and when
        // opening fails, so the dialects can be chosen only once the connection is really open.
        bool on = false;
        if (plat::Connection* c = ImporterOrg->GetConnection();
            c && ImporterOrg->DriverKind() == endpoint::Driver::Connection) {
            try {
                if (!c->Connected())
                    c->Open();
                on = true;
            } catch (const plat::Error& e) {
                plat::Ui::instance().error(e.message());
            }
        }
        for (const CommandDef& c : Commands::all())
            if (c.group == CommandDef::Group::Convert && c.tag <= 8)
                m_actions.value(c.name)->setEnabled(on && c.tag != 8);
    });
    // The language menu ticks the active language when it opens.
    connect(m_menus.value(QStringLiteral("Linguage1")), &QMenu::aboutToShow, this, [this] {
        // Ticking with setChecked sends toggled but not triggered, so bringing the tick up to date
        // does not run the language command again.
        const int active = plat::Lang::languageNumber(plat::Lang::language());
        for (const CommandDef& c : Commands::all())
            if (c.group == CommandDef::Group::Language)
                m_actions.value(c.name)->setChecked(c.tag == active);
    });

    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The buttons take their pictures from the desktop's icon theme by their freedesktop
    // names; where the desktop has none, from the theme the installation brings (Tango). The
    // captions are the tool tips.
    const QString installed = QStringLiteral("Tango");
    // Without a desktop's platform theme Qt looks for themes in its resources only.
    QStringList themes = QIcon::themeSearchPaths();
    // Each standard data folder that has an "icons" folder is added once. For example /usr/share
    // contributes /usr/share/icons, and a path Qt already searches is skipped.
    for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
             QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!themes.contains(folder))
            themes << folder;
    QIcon::setThemeSearchPaths(themes);
    // "hicolor" is the bare base theme that others fall back to, so it counts here as having no
    // theme. A real desktop theme is kept, and the installed one then only fills in the pictures
    // it lacks.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
        QIcon::setThemeName(installed);
    else if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
        QIcon::setFallbackThemeName(installed);
    for (const CommandDef& c : Commands::all()) {
        if (!c.toolBar)
            continue;
        QAction* a = m_actions.value(c.name);
        const QString name = toolBarIconName(c.name);
        // Some themes carry only the monochrome variant of a picture. If "document-new" is
        // missing, "document-new-symbolic" is tried; if that fails too, the button keeps an empty
        // icon.
        QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull())
            icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
        a->setIcon(icon);
        m_toolBar->addAction(a);
    }
}

// Creates the start page and, along with it, the hooks that follow a save: recent projects,
// history copy and status text. It needs the menus and actions, so it can run only after
// buildMenus.
QWidget* MainWindow::buildHomePage()
{
    // The page reaches the window only through these callbacks. They capture this window, so the
    // page must not use them after the window has gone.
    THomePage::Host host;
    host.showHome = [this](bool on) { showHome(on); };
    host.stateChange = [this] { StateChange(); };
    host.newFromKind = [this](int index) { ListBox1NewPrg(index); };
    host.action = [this](const QString& name) { return m_actions.value(name); };
    m_homePage = new THomePage(*ImportManager1, m_shell, std::move(host));
    // The recent projects under "Apri Recenti..", after "Apri progetto..".
    if (QMenu* file = m_menus.value(QStringLiteral("File1")))
        file->insertMenu(m_actions.value(QStringLiteral("Save")), m_homePage->ApriRecenti1);
    // The label is looked up by name at each save and may be absent, because this hook is
    // installed before buildLayout creates the label. The recent list and the history copy come
    // first, so the text appears only when both have returned.
    ImportManager1->OnAfterSaveProject = [this](QObject*) {
        m_homePage->addRecent();
        keepHistoryCopy();
        // Every save is told in the status bar, the one a run makes before it starts too.
        if (auto* saved = findChild<QLabel*>(QStringLiteral("LSaved")))
            saved->setText(plat::txt("PRJ_SAVED", "Progetto salvato: %1 (%2)")
                               .arg(QFileInfo(ImportManager1->GetProjectFileName()).fileName(),
                                   QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    };
    // A group file opened or saved in the group window goes to the recent projects.
    ImportManager1->OnAddFileGroupToMUList
        = [this](QObject*, const QString& file) { m_homePage->addRecent(file); };
    HistoryQVBrenvale1 = std::make_unique<THistoryQVBrenvale>();
    HistoryQVBrenvale1->MaxFileInHistory = 40;
    // The project file now holds the restored copy: it is read again, asking nothing.
    HistoryQVBrenvale1->OnRecovery = [this] {
        ImportManager1->ReloadProject(ImportManager1->GetProjectFileName());
        refreshTree();
    };
    return m_homePage;
}

TListNewProject* MainWindow::sourceKindList() const
{
    return m_homePage->ListBox1;
}

// Lays out the working page: the database tree with its two search fields on the left, and on the
// right the run controls above the field lists, the rules and the log. It takes the finished
// actions, the panels of Lists and the log model, so all three must exist.
QWidget* MainWindow::buildRulesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* split = new QSplitter(Qt::Horizontal, page);
    outer->addWidget(split);

    auto* treeArea = new QWidget(split);
    auto* treeCol = new QVBoxLayout(treeArea);
    treeCol->setContentsMargins(0, 0, 0, 0);
    auto* searchOrg = new QLineEdit(treeArea);
    searchOrg->setObjectName(QStringLiteral("SearchOrg"));
    // The position in this list carries meaning: retranslate gives the origin's hint text to entry
    // 0 and the destination's to entry 1, so the origin field has to be added first.
    m_treeSearches << searchOrg;
    searchOrg->setClearButtonEnabled(true);
    auto* searchDest = new QLineEdit(treeArea);
    searchDest->setObjectName(QStringLiteral("SearchDest"));
    m_treeSearches << searchDest;
    searchDest->setClearButtonEnabled(true);
    auto* labelOrg = new QLabel(treeArea);
    labelOrg->setObjectName(QStringLiteral("LabelOrg"));
    auto* labelDest = new QLabel(treeArea);
    labelDest->setObjectName(QStringLiteral("LabelDest"));
    TreeViewImp1 = new TTreeViewImp(treeArea);
    TreeViewImp1->SetSearchOrg(searchOrg);
    TreeViewImp1->SetSearchDest(searchDest);
    TreeViewImp1->SetLabels(labelOrg, labelDest, nullptr);
    treeCol->addWidget(searchOrg);
    treeCol->addWidget(labelOrg);
    treeCol->addWidget(searchDest);
    treeCol->addWidget(labelDest);
    treeCol->addWidget(TreeViewImp1, 1);

    auto* work = new QWidget(split);
    auto* col = new QVBoxLayout(work);
    col->setContentsMargins(0, 0, 0, 0);

    // Phase selector, start and stop.
    auto* runRow = new QHBoxLayout;
    auto* phaseLabel = new QLabel(work);
    phaseLabel->setObjectName(QStringLiteral("LFase"));
    m_areaLabels.insert(phaseLabel->objectName(), phaseLabel);
    m_phases = new QComboBox(work);
    m_phases->setObjectName(QStringLiteral("ComboBox1"));
    m_phases->setMinimumWidth(180);
    phaseLabel->setBuddy(m_phases);
    // Entering the phase selector writes the project to its file before the user switches
    // phases. A locked project is left as it is; one never saved is not asked for a file name
    // because of a change of focus (its first save asks, as every save of it does). Only a
    // move from another control of the window counts: focus coming back from a dialog, a
    // popup or another window is no entering.
    connect(qApp, &QApplication::focusChanged, m_phases, [this](QWidget* old, QWidget* now) {
        // Example: moving from a search field of this window to the selector goes on to the save.
        // When the program regains the focus from another application, old is null and nothing
        // happens, and a dialog that closes has a different window().
        if (now != m_phases || !old || old->window() != m_phases->window())
            return;
        TImportManager& pm = *ImportManager1;
        if (pm.GetProjectFileName().isEmpty() || pm.HasCommandLineParams || pm.IsProjectLocked())
            return;
        // The slot is called straight from Qt's focus handling, where an exception must not
        // escape, so a failed save is reported here and the focus change stands.
        try {
            pm.Save(false, false);
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
        StateChange();
    });
    m_start = new QPushButton(work);
    m_start->setObjectName(QStringLiteral("Button1"));
    m_start->setMinimumHeight(30);
    m_stop = new QPushButton(work);
    m_stop->setObjectName(QStringLiteral("BEND"));
    m_stop->setMinimumHeight(30);
    // The visibility of this button doubles as a sign that a run is going on: StateChange reads it
    // together with m_running.
    m_stop->hide();
    runRow->addWidget(phaseLabel);
    runRow->addWidget(m_phases);
    runRow->addStretch();
    runRow->addWidget(m_start);
    runRow->addWidget(m_stop);
    col->addLayout(runRow);

    auto* vsplit = new QSplitter(Qt::Vertical, work);
    col->addWidget(vsplit, 1);
    auto* lists = new QSplitter(Qt::Horizontal, vsplit);
    lists->addWidget(Lists->originPanel(lists));

    auto* rulesBox = new QWidget(lists);
    rulesBox->setObjectName(QStringLiteral("Panel4"));
    auto* rulesRow = new QHBoxLayout(rulesBox);
    rulesRow->setContentsMargins(0, 0, 0, 0);
    rulesRow->addWidget(Lists->rulesPanel(rulesBox), 1);
    m_ruleView = Lists->ruleView();
    auto* speed = new QVBoxLayout;
    // The order of the names is the order of the buttons from top to bottom. Each button takes its
    // caption, enabled state and tick from the action of the same name, so StateChange reaches the
    // buttons without knowing them.
    for (const char* name : { "sbAddRegola", "sbRegolaSpeciale", "sbDeleteRegola", "sdDeleteAll",
             "sbSU", "sbGIU", "MAcroRegole", "Expression1", "CancelDest", "SpeedButton13",
             "SpeedButton5", "SpeedButton6", "SpeedButton4", "FormatField" }) {
        auto* b = new QToolButton(rulesBox);
        // The prefix keeps the button's object name apart from that of its action, so a search by
        // name for "sbAddRegola" does not find the button.
        b->setObjectName(QStringLiteral("Btn_") + QString::fromLatin1(name));
        b->setDefaultAction(m_actions.value(QString::fromLatin1(name)));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        speed->addWidget(b);
    }
    speed->addStretch();
    speed->addWidget(Lists->recycleBin(), 0, Qt::AlignHCenter);
    rulesRow->addLayout(speed);

    lists->addWidget(Lists->destinationPanel(lists));
    // Extra width is shared 1:2:1 between origin, rules and destination, so of 400 added pixels
    // the rules get 200.
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(1, 2);
    lists->setStretchFactor(2, 1);

    m_logView = new QListView(vsplit);
    m_logView->setObjectName(QStringLiteral("Memo1"));
    m_logView->setModel(Memo1);
    // Lets the view measure one row and assume the same height for the rest, which keeps a long
    // log quick to lay out. It requires that log rows do not differ in height.
    m_logView->setUniformItemSizes(true);
    connect(Memo1, &TMemoReport::itemIndexChanged, m_logView, [this](int row) {
        // The log reports its current row, which can be -1 for none, or beyond the last row after
        // the list has shrunk. Such values are ignored instead of being turned into an invalid
        // index.
        if (row >= 0 && row < Memo1->rowCount())
            m_logView->scrollTo(Memo1->index(row));
    });
    vsplit->setStretchFactor(0, 3);
    vsplit->setStretchFactor(1, 2);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    return page;
}

// Nests two stacks: the outer one shows either the program's own pages or a docked window, and the
// inner one shows either the home page or the tabs. Docking a window therefore does not disturb
// which page lies beneath it.
void MainWindow::buildLayout()
{
    m_dockHost = new QStackedWidget(this);
    m_dockHost->setObjectName(QStringLiteral("DockHost"));
    m_pages = new QStackedWidget(m_dockHost);
    m_home = buildHomePage();
    m_pages->addWidget(m_home);
    m_pageControl = new QTabWidget(m_pages);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl->addTab(buildRulesPage(), QString());
    // Follows the rules tab at once because tabs are addressed by number elsewhere: 0 for the
    // rules, 1 for the origin and 2 for the destination.
    buildGridPages();
    m_pages->addWidget(m_pageControl);
    m_dockHost->addWidget(m_pages);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    PanelUpdate1 = new TPanelUpdate(central);
    connect(PanelUpdate1, &TPanelUpdate::OnMessage, this,
        [this](const QString& text) { Memo1->AddR(text, true); });
    centralLayout->addWidget(PanelUpdate1);
    centralLayout->addWidget(m_dockHost, 1);
    setCentralWidget(central);

    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("LInfo"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setMaximumWidth(240);
    // Hidden while idle; the project reaches the bar through the binding made in bindComponents.
    m_progress->hide();
    statusBar()->addWidget(m_info, 1);
    auto* saved = new QLabel(this);
    saved->setObjectName(QStringLiteral("LSaved"));
    statusBar()->addPermanentWidget(saved);
    statusBar()->addPermanentWidget(m_progress);

    const CommandLine& cl = m_shell.commandLine();
    // The saved-query list window shows itself only for a start without arguments.
    TTreeViewImp::ShowQueryListOnFill = !cl.hasArguments();
    // A start with a folder, a file or a run shows the project pages; an unattended run
    // that re-points its endpoints shows only the log.
    showHome(!(cl.LogOnly || cl.StartHidden || cl.hasArguments()));
    // For a log-only start the widget around the rule view is hidden as well as the tool bar.
    // TimerDockTimer tests the same flag, so undocking a window does not bring the tool bar back.
    if (cl.LogOnly) {
        m_ruleView->parentWidget()->hide();
        m_toolBar->hide();
    }
}

// Connects the project to the tree, the buttons, the status bar and this window's handlers. It
// runs after the layout, whose widgets it wraps, and before retranslate and the first StateChange.
void MainWindow::bindComponents()
{
    // An importer that already has its information object keeps it. Otherwise one is created as a
    // child of this window and the two are pointed at each other.
    for (TImporter* side : { ImporterOrg, ImporterDest })
        if (!side->ImportInfo) {
            auto* info = new TImportInfo(this);
            side->SetImportInfo(info);
            info->BindImporter(side);
        }
    TreeViewImp1->SetImporterOrg(ImporterOrg);
    TreeViewImp1->SetImporterDest(ImporterDest);
    TreeViewImp1->SetImportManager(ImportManager1);
    // The REST-connector settings may ask for the remote servers' addresses to be masked.
    TreeViewImp1->core().MaskIP = m_host->masksServerAddresses();
    // Hands the endpoints and the tree to the project before the tree is initialised, so both ends
    // know each other when Init runs.
    ImportManager1->SetImporter(ImporterOrg, ImporterDest, TreeViewImp1);
    TreeViewImp1->Init();
    TreeViewImp1->core().OnClickNode = [this](int code, const QString& name) {
        if (code == 10)
            ImportManager1->ShowAusiliari(name);
        StateChange();
    };
    // The names passed are the complete set, so the old nodes are cleared first; otherwise a
    // repeated update would list the same name twice.
    ImportManager1->OnUpdateAux = [this](const QStringList& names) {
        TreeViewImp1->core().ClearNodeAusiliary();
        for (const QString& name : names)
            TreeViewImp1->core().AddAusiliariTreeView(name);
    };
    // The lists refit themselves on an opening too: their handler runs first.
    ImportManager1->OnAfterOpenProject
        = [this, lists = ImportManager1->OnAfterOpenProject](QObject* sender) {
              if (lists)
                  lists(sender);
              // The tree shows the opened project's databases only.
              TTreeViewImpCore& tree = TreeViewImp1->core();
              // Cleared before refreshTree because that function refills only the sides that are
              // active. Without this, an inactive side would still show the databases of the
              // project opened before.
              tree.ClearNodeOrg(true);
              tree.ClearNodeDest(true);
              tree.ClearTracciato();
              refreshTree();
          };
    // The project works with these small adapters instead of the widgets. They are owned here, so
    // the project must be told to forget them before they go, as the destructor does.
    m_startBinding = std::make_unique<ButtonBinding>(m_start);
    // Remembers whether the caption the project set last is its ordinary start text in the current
    // language. retranslate uses this to know whether it may replace the caption.
    m_startBinding->OnCaption = [this](const QString& caption) {
        m_startShowsProjectCaption = caption == m_startCaptionProject;
    };
    m_stopBinding = std::make_unique<ButtonBinding>(m_stop);
    m_phasesBinding = std::make_unique<ComboBinding>(m_phases);
    m_infoBinding = std::make_unique<LabelBinding>(m_info);
    m_progressBinding = std::make_unique<ProgressBinding>(m_progress);
    ImportManager1->SetAvvio(m_startBinding.get());
    ImportManager1->SetFerma(m_stopBinding.get());
    ImportManager1->SetComboImportazioni(m_phasesBinding.get());
    ImportManager1->LabelInfo = m_infoBinding.get();
    ImportManager1->ProgressBar = m_progressBinding.get();
    ImportManager1->OnStateChange = [this](QObject*) {
        // The flag is up only while this window is creating a project, so reaching the new state
        // clears the workbench once. It is lowered before the clearing, so a state change caused
        // by the clearing itself does not start it again.
        if (m_newProject && ImportManager1->GetStato() == spNew) {
            m_newProject = false;
            clearWorkbench();
        }
        StateChange();
    };
    // The start wizard's database conversion opens the generator as the menu does.
    ImportManager1->OnTraslateSQL = [this](QObject*, int iTipoOrgDest) {
        // The hook is called from project code, so the error is shown here and does not travel
        // back through that code.
        try {
            traslateTo(iTipoOrgDest);
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
    };
    ImportManager1->OnEndImport = [this](QObject*) { StateChange(); };
    // An analysis project opens its analysis when its phase loads, and again when the
    // analysis asks for it.
    ImportManager1->OnUpdateAnalisiVar = [this](QObject*) { ImportManager1->CheckAnalisi(true); };
    ImportManager1->OnTitleChange = [this](QObject*) {
        // An empty title means there is nothing to show, and the window keeps the title it has.
        if (!ImportManager1->ApplicationTitle.isEmpty())
            setWindowTitle(ImportManager1->ApplicationTitle);
    };
    connect(m_ruleView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &MainWindow::StateChange);
    connect(Lists, &ImportLists::stateChanged, this, &MainWindow::StateChange);
    connect(ListRegole, &QAbstractItemModel::rowsInserted, this, &MainWindow::StateChange);
    connect(ListRegole, &QAbstractItemModel::rowsRemoved, this, &MainWindow::StateChange);
    connect(ListRegole, &QAbstractItemModel::modelReset, this, &MainWindow::StateChange);
}

// Sets the texts of the interface in the current language. It touches widgets from every build
// step, so it can run only after all of them; it is called once by the constructor and then on
// each change of language.
void MainWindow::retranslate()
{
    for (const CommandDef& c : Commands::all()) {
        QAction* a = m_actions.value(c.name);
        a->setText(c.text());
        a->setToolTip(c.text());
    }
    for (const Commands::MenuDef& m : Commands::menus())
        m_menus.value(m.name)->setTitle(m.text());
    for (auto it = m_areaLabels.begin(); it != m_areaLabels.end(); ++it) {
        if (it.key() == QLatin1String("LHomeNew"))
            it.value()->setText(plat::txt("ARE_LHomeNew", "Nuovo progetto"));
        else if (it.key() == QLatin1String("LFase"))
            it.value()->setText(plat::txt("ARE_LFase", "Fase"));
    }
    TreeViewImp1->ChangeLinguage();
    // The title of a project without a file is a text of the interface too.
    if (ImportManager1->GetProjectFileName().isEmpty()) {
        ImportManager1->ApplicationTitle = ProjectTitle::of(QString());
        setWindowTitle(ImportManager1->ApplicationTitle);
    }
    m_homePage->retranslate();
    m_treeSearches[0]->setPlaceholderText(plat::txt("ARE_SearchOrg", "Cerca tabelle origine"));
    m_treeSearches[1]->setPlaceholderText(
        plat::txt("ARE_SearchDest", "Cerca tabelle destinazione"));
    m_toolBar->setWindowTitle(plat::txt("ARE_ToolBar1", "Comandi"));
    m_pageControl->setTabText(0, plat::txt("ARE_TabSheet1", "Regole"));
    m_pageControl->setTabText(1, plat::txt("ARE_TabOrg", "Origine"));
    m_pageControl->setTabText(2, plat::txt("ARE_TabDest", "Destinazione"));
    retranslateGrids();
    // The start button keeps the caption it had, in the new language; a caption of a run
    // in progress or of an update mode is the project's to set again.
    const QString startCaption = Commands::find(QStringLiteral("Button1"))->text();
    // The shown caption is compared with the texts of the previous language, still held in the two
    // members, and that is why these are replaced only after the button has been set. Example: a
    // button showing the old "Avvio Importazione" gets its new translation, while a caption
    // matching neither stored text stays. On the first call the button is empty and gets the
    // command's text.
    const QString startCaptionProject = plat::txt("IDS_IM7", "Avvio Importazione");
    const QString shown = m_start->text();
    if (m_startShowsProjectCaption && shown == m_startCaptionProject)
        m_start->setText(startCaptionProject);
    else if (shown.isEmpty() || shown == m_startCaption)
        m_start->setText(startCaption);
    m_startCaption = startCaption;
    m_startCaptionProject = startCaptionProject;
    m_stop->setText(Commands::find(QStringLiteral("BEND"))->text());
    ListRegole->Invalidate();
    // The loop above gave the actions plain tool tips, which wiped out the reasons shown on
    // disabled ones; this puts them back in the new language.
    explainCommands();
    // The completion lists' captions and descriptions are the language's macro file.
    if (StartDone && !m_shell.commandLine().hasArguments())
        loadCatalogue();
}

// Passes the window's text colour to the project as a number with red in the lowest byte, then
// green, then blue. Example: red 255, green 128, blue 0 gives 255 + 32768 = 33023, or 0x0080FF.
void MainWindow::loadCatalogue()
{
    const QColor t = palette().color(QPalette::WindowText);
    ImportManager1->LoadChildren(
        plat::ColorToString(t.red() | (t.green() << 8) | (t.blue() << 16)));
}

// An enabled action shows its caption as the tool tip and has no status text. A disabled one shows
// "caption — reason" and puts the reason in the status bar, or the caption alone when StateRules
// has no reason to give.
void MainWindow::explainCommand(QAction* a, const CommandDef& command)
{
    const QString caption = command.text();
    QString tip = caption;
    QString status;
    if (!a->isEnabled()) {
        status = StateRules::disabledReason(command.name, m_running);
        if (!status.isEmpty())
            tip = caption + QStringLiteral(" \u2014 ") + status;
    }
    // Setting the same text again raises no change: no loop through QAction::changed.
    if (a->toolTip() != tip)
        a->setToolTip(tip);
    if (a->statusTip() != status)
        a->setStatusTip(status);
}

void MainWindow::explainCommands()
{
    for (const CommandDef& c : Commands::all())
        if (QAction* a = m_actions.value(c.name))
            explainCommand(a, c);
    // The destination page's "Utilità" works on the tax-export files only: elsewhere it is
    // off and says why.
    QWidget* destinationPage = m_pageControl ? m_pageControl->widget(2) : nullptr;
    if (auto* utility = destinationPage
            ? destinationPage->findChild<QPushButton*>(QStringLiteral("Button3"))
            : nullptr) {
        // The button belongs to no QAction, so StateRules does not reach it. It is decided here
        // from the destination's file kind, and the empty string removes an earlier explanation
        // when the button becomes usable.
        const bool on = ImporterDest->FileKindInfo().taxExport;
        utility->setEnabled(on);
        const QString why = on ? QString()
                               : plat::txt("WHY_UtilityTaxExport",
                                   "Disponibile solo per una destinazione di file di export "
                                   "fiscale");
        utility->setToolTip(why);
        utility->setStatusTip(why);
    }
}

// Works out from the project's present state which commands can be used. It keeps nothing between
// calls, so it can be called after any change and as often as needed; code that alters the state
// of the project or the rules has to see that it runs.
void MainWindow::StateChange()
{
    if (m_destroying)
        return;
    // A run counts as going on when either this window's flag is set or the stop button is
    // visible, which also covers a run that was not started through m_running.
    const ProjectStateView view
        = ProjectStateView::read(*ImportManager1, m_running || m_stop->isVisible());
    if (StateRules::clearsPreview(view))
        ImportManager1->ResetAnteprima();
    const QHash<QString, bool> enables = StateRules::enables(view);
    for (auto it = enables.begin(); it != enables.end(); ++it) {
        // The start button is a plain push button and needs a branch of its own; the other names
        // are looked up among the actions, and a name without an action is skipped.
        if (it.key() == QLatin1String("Button1")) {
            m_start->setEnabled(it.value());
            continue;
        }
        if (QAction* a = m_actions.value(it.key()))
            a->setEnabled(it.value());
    }
    // The one place that holds a run's lock on the commands: whatever enabled them since.
    if (m_running)
        for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
            if (!StateRules::liveDuringRun(it.key()))
                it.value()->setEnabled(false);
    // Comes last so that the explanations describe the final state, with the lock of a run already
    // applied.
    explainCommands();
}

void MainWindow::showHome(bool on)
{
    m_pages->setCurrentWidget(on ? m_home : static_cast<QWidget*>(m_pageControl));
}

// Sets the destination menu's entries from the endpoint itself, after the general StateChange for
// the same opening. The distinctions used are whether a database is chosen, whether its table is
// open, and which kind of file or driver it has.
void MainWindow::destinationMenuOpens()
{
    // What the destination menu offers depends on the destination as it is when it opens.
    const TImporter& d = *ImporterDest;
    const bool located = !d.PathDatabase.isEmpty();
    // An open table needs a data set that exists and is active; the first test also protects the
    // second from a null pointer.
    const bool open = d.DataSet && d.DataSet->Active();
    const auto on = [this](const char* name, bool enabled) {
        if (QAction* a = m_actions.value(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    };
    on("CreastrutturaJSON1", d.FileKind() == endpoint::Kind::JsonStructure && open);
    for (const char* name : { "Modificapercordodatabasedestinazione1", "Modificanometabledest1",
             "SpeedqueryDEst1", "A2", "StampastrutturaDBDESTINAZIONE1" })
        on(name, located);
    // "Params" holds the settings of delimited text: nothing else reads them.
    on("Params2",
        located && (d.FileKind() == endpoint::Kind::Csv || d.FileKind() == endpoint::Kind::Txt));
    for (const char* name : { "IntegritReferenziale2", "Documenta2" })
        on(name, located && d.DriverKind() == endpoint::Driver::Connection);
    on("CreamemoryTableconstrutturaorigine2", open);
    // The visible fields are chosen among the open table's.
    on("Impostacampivisibili2", located && open);
    on("CaricaprofiloREST1", d.FileKind() == endpoint::Kind::Remote);
    on("EseguiScriptDESTINAZIONE1", d.DriverKind() == endpoint::Driver::Connection);
    const TStateProject state = ImportManager1->GetStato();
    // Setting the destination makes sense only with a project at hand, either opened or new, so in
    // the other states it is off.
    on("SetDest", state == spOpened || state == spNew);
}

// Lists the databases and tables of both sides anew. An inactive side is skipped and keeps its
// nodes, so callers that need an empty tree clear it first.
void MainWindow::refreshTree()
{
    TTreeViewImpCore& tree = TreeViewImp1->core();
    try {
        // The current table's name is taken before the databases are listed again, and then handed
        // on with the listing of the tables.
        if (ImporterOrg->Active) {
            const QString table = ImporterOrg->GetTableName();
            tree.UpdateOrg();
            tree.UpdateOrgTabella(table, false);
        }
        if (ImporterDest->Active) {
            const QString table = ImporterDest->GetTableName();
            tree.UpdateDest();
            tree.UpdateDestTabella(table, false);
        }
    } catch (const plat::Error& e) {
        Memo1->AddR(QStringLiteral("[W] ") + e.message(), true);
    }
}

// Empties what still shows the previous project: field lists, tree, grids and log. It is called
// when a new project reaches its new state, before the wizard's choices are listed again by
// refreshTree.
void MainWindow::clearWorkbench()
{
    for (TListBoxField* list : { Lists->ListFieldOrg(), Lists->ListFieldDest() })
        if (list)
            list->ClearAll();
    TTreeViewImpCore& tree = TreeViewImp1->core();
    tree.ClearNodeOrg(true);
    tree.ClearNodeDest(true);
    tree.ClearTracciato();
    tree.ClearNodeAusiliary();
    tree.UpdateOrgTabella(QString(), false);
    tree.UpdateDestTabella(QString(), false);
    for (TDBGridImport* g : { GridOrg, DBGridDest, DBGrid1, DBGridImport1 })
        g->Reset();
    Memo1->ClearR();
}

// Starts a project from a source kind picked on the home page: a new project with one phase, then
// the origin of that kind, then the destination. A refusal at the first step ends it; without an
// origin the home page stays and no destination is asked for.
void MainWindow::ListBox1NewPrg(int index)
{
    try {
        m_newProject = true;
        // Lowers the flag on every way out, including the early return and an exception. If it
        // stayed up, a later change to the new state would clear the workbench unasked.
        const auto done = qScopeGuard([this] { m_newProject = false; });
        if (!ImportManager1->NewProject(QStringLiteral("Phase1")))
            return;
        if (EndpointSetup::impostaOrigine(*ImportManager1, index)) {
            showHome(false);
            EndpointSetup::impostaDest(*ImportManager1);
        }
        refreshTree();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    StateChange();
}

void MainWindow::notAvailable(const CommandDef& command)
{
    plat::Ui::instance().inform(
        ManagerRuns::notAvailableText() + QStringLiteral(": ") + command.text());
}

// The single way in for all commands. Exceptions are caught here because Qt does not support them
// passing through its event loop, and StateChange follows even after an error, as a command that
// failed halfway may have changed the project.
void MainWindow::execute(const CommandDef& command)
{
    try {
        switch (command.group) {
        case CommandDef::Group::File:
            fileClick(command.tag);
            break;
        case CommandDef::Group::Menu:
            if (command.name == QLatin1String("Variabilidelprogetto1")) {
                // The name the dialog hands back is for the rule dialogs' ".." buttons.
                bool confirmed = false;
                ImportManager1->SetVarPrg(confirmed);
                break;
            }
            menuClick(command.tag);
            break;
        case CommandDef::Group::Speed:
            clickSpeed(command.tag);
            break;
        case CommandDef::Group::Tool:
            if (command.name == QLatin1String("Opzioni2")) {
                // Runs modally: exec returns only when the dialog is closed, so the temporary
                // object lives long enough.
                TdlgProxy(this).exec();
                break;
            }
            if (command.name == QLatin1String("Creascriptdalistacampi1")) {
                plat::Ui::instance().runDialog(QStringLiteral("TScriptFromForm"));
                break;
            }
            if (command.name == QLatin1String("DefaultTXT1")) {
                // The pointer travels as void* because a QVariant holds only types known to it.
                // The dialog has to read it back as void* and cast it to the same type, since
                // nothing checks that.
                plat::Ui::instance().runDialog(QStringLiteral("TDefForm"),
                    { { QStringLiteral("cipher"),
                        QVariant::fromValue<void*>(ImporterOrg->bDES) } });
                break;
            }
            if (command.name == QLatin1String("ConfrontadueDatabase1")) {
                plat::Ui::instance().runDialog(QStringLiteral("TConfrontaDlg"),
                    { { QStringLiteral("manager"),
                        QVariant::fromValue<QObject*>(ImportManager1) } });
                break;
            }
            if (command.name == QLatin1String("ControntaAllTable")) {
                plat::Ui::instance().runDialog(QStringLiteral("TConfrontaALL"),
                    { { QStringLiteral("manager"),
                        QVariant::fromValue<QObject*>(ImportManager1) } });
                break;
            }
            if (command.name == QLatin1String("RecuperadaHistory1")) {
                HistoryQVBrenvale1->Recovery(ImportManager1->GetProjectFileName());
                break;
            }
            // Returns true when the name is one of its tools, whether or not the user did anything
            // there. Only a name it does not know falls through to the message below.
            if (conversionTool(command.name))
                break;
            notAvailable(command);
            break;
        case CommandDef::Group::Action:
            // The duplicate finder on the grid of the side the menu stands for.
            if (command.tag == 10 || command.tag == 11) {
                (command.tag == 10 ? GridOrg : DBGridDest)->AnalisiDuplicati();
                break;
            }
            notAvailable(command);
            break;
        case CommandDef::Group::Start:
            notAvailable(command);
            break;
        case CommandDef::Group::Convert:
            traslateTo(command.tag);
            break;
        case CommandDef::Group::Service:
            serviceClick(command.tag);
            break;
        case CommandDef::Group::Language:
            ChangeLinguage(command.tag);
            break;
        case CommandDef::Group::Windows:
            windowsClick(command.tag);
            break;
        case CommandDef::Group::Utility:
            utilityCommand(command);
            break;
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
    }
    StateChange();
}

// Carries out the File commands by tag. The home page is left first, so a command that then does
// nothing still ends on the project pages. Several cases also select the rules tab before they
// act.
void MainWindow::fileClick(int tag)
{
    TImportManager& pm = *ImportManager1;
    // Finds the table entry for a tag, needed only for the message about a command that has no
    // case here. Null means the tag is not in the File group, and then nothing is said.
    const auto command = [tag]() -> const CommandDef* {
        for (const CommandDef& c : Commands::all())
            if (c.group == CommandDef::Group::File && c.tag == tag)
                return &c;
        return nullptr;
    };
    showHome(false);
    switch (tag) {
    case 0: {
        m_pageControl->setCurrentIndex(0);
        // The start wizard may have chosen both sides: the tree lists their tables at once.
        m_newProject = true;
        // As in ListBox1NewPrg, the flag must come down even if the wizard is cancelled or throws.
        const auto done = qScopeGuard([this] { m_newProject = false; });
        if (pm.NewProject(QString()))
            refreshTree();
        break;
    }
    case 1:
        pm.SaveProject();
        break;
    case 2:
        // A project started with command-line parameters is not saved under another name.
        if (!pm.HasCommandLineParams)
            pm.SaveProjectAs();
        break;
    case 4:
        pm.SaveProjectAsT();
        break;
    case 7:
        m_pageControl->setCurrentIndex(0);
        if (pm.NewProjectTemplate())
            refreshTree();
        break;
    case 3:
        m_pageControl->setCurrentIndex(0);
        if (pm.OpenProject())
            m_homePage->addRecent();
        break;
    case 55:
        m_homePage->MRUQV1->ShowList(-1);
        break;
    case 5:
    case 6:
        m_pageControl->setCurrentIndex(0);
        // Tag 6 stands for the destination and tag 5 for the origin, here and in the call below.
        // If browsing is given up, the endpoint is not touched.
        if (!pm.Explora(tag == 6))
            break;
        if (tag == 6 ? EndpointSetup::impostaDest(pm) : EndpointSetup::impostaOrigine(pm, -1))
            refreshTree();
        break;
    case 10:
        m_pageControl->setCurrentIndex(0);
        pm.NewImport(QString());
        break;
    case 11:
    case 12: {
        // With a single phase neither command does anything, not even ask, so deletion can start
        // only when there are at least two.
        if (pm.PhaseNames().size() < 2)
            break;
        const QString text = tag == 11
            ? plat::txt("MainWindow_DeletePhase", "delete the active import phase?")
            : plat::txt("MainWindow_DeletePhases", "delete all import stages?");
        // Only an explicit Yes goes on; No, Cancel and closing the question all leave the phases
        // as they are.
        if (plat::Ui::instance().confirmCancel(
                text, plat::Ui::Answer::Cancel, plat::txt("IDS_FO4", "Conferma"))
            != plat::Ui::Answer::Yes)
            break;
        m_pageControl->setCurrentIndex(0);
        if (tag == 11) {
            pm.DeleteImport(m_phases->currentText());
            break;
        }
        // Deletes the phase shown in the selector until the table is empty or the selector has
        // nothing to show. Both are read again on each round, after pending events have been
        // handled.
        while (pm.tblSubProject && !pm.tblSubProject->IsEmpty()
            && !m_phases->currentText().isEmpty()) {
            const int before = pm.tblSubProject->RecordCount();
            pm.DeleteImport(m_phases->currentText());
            QCoreApplication::processEvents();
            // Stops the loop when a deletion had no effect, which would otherwise repeat for ever.
            // Example: going from 3 records to 2 continues, while 3 that stay 3 end it.
            if (pm.tblSubProject->RecordCount() >= before)
                break;
        }
        ListRegole->Clear(false);
        break;
    }
    case 21:
        // A new query on the origin in the query editor.
        ImporterOrg->NewQuery(QString());
        break;
    case 20:
        // The rules of every phase, printed or previewed.
        plat::Ui::instance().runDialog(QStringLiteral("TPrintFormDlg"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) },
                { QStringLiteral("phases"), QVariant::fromValue<void*>(pm.tblSubProject) } });
        break;
    case 100:
        ImporterOrg->ExportDB(100);
        break;
    case 101:
        ImporterDest->ExportDB(101);
        break;
    case 301:
    case 302:
    case 303:
    case 304: {
        // Each side's diagram is kept in that side's own fields of the project.
        const bool origin = tag == 301 || tag == 302;
        TImportInfo* info = (origin ? ImporterOrg : ImporterDest)->ImportInfo;
        if (!info)
            break;
        if (tag == 301 || tag == 303)
            info->Integrita(origin);
        else
            info->Documenta(origin);
        break;
    }
    case 200:
        pm.SaveRegoleToFile(false);
        break;
    case 201:
        pm.LoadRegoleFromFile(true);
        break;
    case 202:
        pm.LoadRegoleFromFile(false);
        break;
    case 400: {
        Memo1->SaveReport();
        break;
    }
    case 410:
        // A project never saved has no file to remember: it is saved first.
        if (pm.GetStato() == spNew && !pm.SaveProject())
            break;
        pm.AddToFavorite();
        m_homePage->refillFavourites();
        break;
    case 411:
        if (pm.EditFavorite())
            m_homePage->refillFavourites();
        break;
    default:
        // Reached for a File command that has no case above.
        if (const CommandDef* c = command())
            notAvailable(*c);
        break;
    }
}

// Carries out the menu commands by tag. Most go straight to the project or to one endpoint; the
// cases that show more than one call keep the tree, the view or a question in step with it.
void MainWindow::menuClick(int tag)
{
    TImportManager& pm = *ImportManager1;
    switch (tag) {
    case 1:
        TInfoDLG(PanelUpdate1->CurVersion(), ProgramStart::helpText(), this).exec();
        break;
    case 2:
        pm.MacroRegole(0, 0);
        break;
    case 3:
        pm.ExpressionDlg(false, QString());
        break;
    case 20:
        // Only the setting is turned over here. The tick is brought into line when the "Azioni1"
        // menu opens.
        pm.DisableOptimize = !pm.DisableOptimize;
        break;
    case 500: {
        // The rule texts with or without the tables they name.
        TListBoxRegole* shown = Lists->ListRegole();
        shown->SetMostraORGDEST(!shown->GetMostraORGDEST());
        // The menu item and the button beside the rules show the same state.
        for (const char* name : { "Mostratabellecampi1", "SpeedButton4" })
            if (QAction* a = action(QString::fromLatin1(name)))
                a->setChecked(shown->GetMostraORGDEST());
        // The switch changes how the rows read and not which rows there are, so the view is asked
        // to repaint them.
        m_ruleView->viewport()->update();
        break;
    }
    case 30:
        ImporterDest->NewTable();
        break;
    case 31:
        ImporterOrg->NewTableSchema();
        break;
    case 35:
        ImporterOrg->NewTable();
        break;
    case 36:
        ImporterDest->NewTable();
        break;
    case 251: {
        // The helper is filled with the destination's present table, path and fields and lives
        // only for this call, so nothing may keep a pointer to it after Execute.
        TRecstructure restructure;
        restructure.DataSource = ImporterDest->DataSource;
        restructure.DefaultExt = ImporterDest->TipoFile;
        restructure.FilePath = ImporterDest->PathDatabase;
        restructure.TableName = ImporterDest->TableName;
        restructure.Importer = ImporterDest;
        restructure.ListField = ImporterDest->ListFieldDB;
        restructure.Execute();
        break;
    }
    case 505:
        plat::Ui::instance().runDialog(QStringLiteral("TCopyNextRec"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) },
                { QStringLiteral("page"), 0 } });
        break;
    case 503:
        // Only a change that took place needs the table listing renewed, with the name the
        // endpoint has afterwards.
        if (ImporterOrg->ChangeDBName())
            TreeViewImp1->core().UpdateOrgTabella(ImporterOrg->GetTableName(), false);
        break;
    case 504:
        if (ImporterDest->ChangeDBName())
            TreeViewImp1->core().UpdateDestTabella(ImporterDest->GetTableName(), false);
        break;
    case 530:
        ImporterOrg->ShowHideFields();
        break;
    case 531:
        ImporterDest->ShowHideFields();
        break;
    case 540:
        ImporterOrg->LoadProfiloRest(false);
        break;
    case 541:
        ImporterDest->LoadProfiloRest(false);
        break;
    case 550:
        ImporterOrg->Trova();
        break;
    case 551:
        ImporterDest->Trova();
        break;
    case 560:
        ImporterOrg->EseguiScript();
        break;
    case 561:
        ImporterDest->EseguiScript();
        break;
    case 570:
        ImporterOrg->StampaSchema();
        break;
    case 571:
        ImporterDest->StampaSchema();
        break;
    case 601:
        ImporterOrg->CreaTabellaJSON(ImporterDest->PathDatabase);
        break;
    case 701:
        ImporterOrg->LocalQuery();
        break;
    case 702:
        ImporterDest->LocalQuery();
        break;
    case 100:
        // The home page passes the number of the chosen source kind in this place; -1 means none
        // was chosen beforehand.
        if (EndpointSetup::impostaOrigine(pm, -1))
            refreshTree();
        break;
    case 200:
        if (EndpointSetup::impostaDest(pm))
            refreshTree();
        break;
    case 201: {
        // Emptying is not undone: asked first, made final at once (no transaction left
        // holding the database) and told.
        const QString table = ImporterDest->TableName;
        // The table's name was copied before the question, so the question and the closing message
        // speak of the same table. Anything but Yes leaves the rows alone.
        if (plat::Ui::instance().confirmCancel(
                plat::txt("MainWindow_EmptyDestAsk", "Eliminare tutte le righe della tabella %1?")
                    .arg(table),
                plat::Ui::Answer::Cancel, plat::txt("IDS_FO4", "Conferma"))
            != plat::Ui::Answer::Yes)
            break;
        // The count is taken from the deletion itself and shown after Save has returned. If either
        // call throws, the message about deleted rows is not reached and execute shows the error
        // instead.
        const int removed = ImporterDest->EmpyDB();
        ImporterDest->Save();
        ImporterDest->EmptiedInTransaction.clear();
        plat::Ui::instance().inform(
            plat::txt("MainWindow_EmptyDestDone", "Righe eliminate dalla tabella %1: %2")
                .arg(table)
                .arg(removed));
        break;
    }
    case 499:
        if (ListRegole->Count() > 0) {
            // All rules take the opposite of the first one's state, so a mixed list becomes
            // uniform. Example: checked, unchecked, checked becomes all unchecked, and the next
            // use checks all three. The count is tested first because an empty list has no rule 0.
            const bool checked = !ListRegole->GetChecked(0);
            for (int i = 0; i < ListRegole->Count(); ++i)
                ListRegole->SetChecked(i, checked);
        }
        break;
    case 501:
        // The first argument names the side: 0 for the origin and 1 for the destination.
        pm.EditPath(
            0, plat::txt("IDS_FO1", "Modifica database origine"), ImporterOrg->PathDatabase);
        break;
    case 502:
        pm.EditPath(
            1, plat::txt("IDS_FO2", "Modifica database destinazione"), ImporterDest->PathDatabase);
        break;
    case 520:
        ImporterOrg->EditParams();
        break;
    case 521:
        ImporterDest->EditParams();
        break;
    case 800:
        pm.AddMacroRegola(
            kindNumber(RuleKind::EmptyDestination), QStringLiteral("Empy table dest"), 255);
        break;
    case 801:
        // The text-transformation window of the selected destination field.
        if (Lists->ListFieldDest()->itemIndex() >= 0)
            plat::Ui::instance().runDialog(QStringLiteral("TReplace_Dlg"),
                { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) },
                    { QStringLiteral("list"),
                        QVariant::fromValue<QObject*>(Lists->ListFieldDest()) } });
        break;
    case 900:
        TPassLockCore::Proteggi(pm);
        break;
    case 901:
        pm.SetPassword();
        break;
    case 1000:
        // The scheduler is given the project by its file name, so a new project must be saved
        // first; cancelling that also cancels the scheduling.
        if (pm.GetStato() == spNew && !pm.SaveProjectAs())
            break;
        plat::Ui::instance().runDialog(QStringLiteral("TSchedula_DLG"),
            { { QStringLiteral("ProgettoAttivo"), pm.GetProjectFileName() } });
        break;
    case 1001:
        plat::Ui::instance().runDialog(QStringLiteral("TSchedulReport"));
        break;
    case 202:
        plat::Ui::instance().runDialog(QStringLiteral("TFChangeExt"));
        break;
    case 1100:
        // Switches to whichever of the two pages is not showing, judged by the page on display and
        // not by a remembered flag.
        showHome(m_pages->currentWidget() != m_home);
        break;
    default:
        for (const CommandDef& c : Commands::all())
            if (c.group == CommandDef::Group::Menu && c.tag == tag) {
                notAvailable(c);
                break;
            }
        break;
    }
}

// Carries out the commands of the buttons beside the rules. Each acts on the rule list or on its
// selected row, and a tag without a case is ignored.
void MainWindow::clickSpeed(int tag)
{
    TImportManager& pm = *ImportManager1;
    switch (tag) {
    case 0:
        // Whether Ctrl is held is read at the moment of the click and changes how the project adds
        // the rule.
        pm.AddRegola(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
        break;
    case 1:
        pm.AddRegolaAvanz(-1, QPoint(0, 0));
        break;
    case 2:
    case 3: {
        // A deletion the user confirmed is a change of the project, to be offered for saving.
        const int before = ListRegole->Count();
        // The number of rules before and after tells whether the deletion happened. Example: 5
        // that become 4 mark the project as changed, while 5 that stay 5, after a refusal or with
        // no rule selected, do not.
        if (tag == 3)
            pm.DeleteAllRegole();
        else if (before > 0 && ListRegole->GetItemIndex() >= 0)
            pm.DeleteRegola(ListRegole->GetItemIndex());
        if (ListRegole->Count() != before)
            pm.ChangeInEditMode();
        break;
    }
    case 4:
    case 5: {
        TListBoxRegole* shown = Lists->ListRegole();
        if (tag == 4)
            shown->Su();
        else
            shown->Giu();
        // Moving a rule changes the list's own index, so the view's current row is set to match.
        // Otherwise a second press would move a rule other than the one shown as selected.
        if (shown->GetItemIndex() >= 0)
            m_ruleView->setCurrentIndex(shown->index(shown->GetItemIndex(), 0));
        break;
    }
    case 10:
        Lists->ListRegole()->FormattaRegola();
        break;
    default:
        break;
    }
}

// Casts the tag to the service item, so the tags in the command table must match the values of
// ServiceCommands::Item. An outcome without a message is passed over in silence; otherwise ok
// decides between information and error.
void MainWindow::serviceClick(int tag)
{
    const auto outcome
        = ServiceCommands::run(ServiceCommands::Item(tag), QCoreApplication::applicationDirPath());
    if (outcome.message.isEmpty())
        return;
    if (outcome.ok)
        plat::Ui::instance().inform(outcome.message);
    else
        plat::Ui::instance().error(outcome.message);
}

void MainWindow::windowsClick(int tag)
{
    switch (tag) {
    case 0:
        ImportManager1->DeleteChildForm();
        break;
    case 1:
        ImportManager1->Tile();
        break;
    case 2:
        ImportManager1->Cascate();
        break;
    default:
        ImportManager1->TileCascate();
        break;
    }
}

// Changes the language while keeping the phase selector as it was. The new language applies at
// once and is kept in the settings in memory, even when writing the settings file fails.
void MainWindow::ChangeLinguage(int number)
{
    const QStringList items = m_phasesBinding->items();
    const int index = m_phases->currentIndex();
    // Changing the texts or refilling the selector must not look like the user choosing another
    // phase, so its signals are held back until the old index is restored.
    m_phases->blockSignals(true);
    const QString code = plat::Lang::languageCode(number);
    plat::Lang::setLanguage(code);
    m_shell.settings().Language = code;
    QString failure;
    try {
        // The recent projects' background save shares the file: it ends first.
        m_homePage->MRUQV1->flush();
        AppSettings::writeLanguage(m_shell.settingsFile(), code);
    } catch (const plat::Error& e) {
        // The message is kept for the end, because showing it here would open a dialog while the
        // selector's signals are still blocked.
        failure = e.message();
    }
    // Refilled only if the change of language altered the entries. The index is set in either
    // case, since clearing and filling move it.
    if (m_phasesBinding->items() != items) {
        m_phases->clear();
        m_phases->addItems(items);
    }
    m_phases->setCurrentIndex(index);
    m_phases->blockSignals(false);
    if (!failure.isEmpty())
        plat::Ui::instance().error(failure);
}

// Puts a tool window over the pages and makes it the last entry of DockedForms, which is by rule
// the window on top. The other docking functions rely on that order, so windows must be added here
// and not straight to the stack.
void MainWindow::DockForm(QWidget* form, const QList<QMenu*>& menus)
{
    // Added to the list before the menus are worked out, because applyDockedMenus takes the last
    // entry as the window on top.
    DockedForms.append(form);
    if (!menus.isEmpty()) {
        QList<QPointer<QMenu>> kept;
        for (QMenu* m : menus)
            kept << QPointer<QMenu>(m);
        // The menus are the window's children: they go with it, and their places empty.
        DockedMenus.insert(form, kept);
    }
    applyMenusEnabled();
    m_dockHost->addWidget(form);
    m_dockHost->setCurrentWidget(form);
    m_toolBar->hide();
    applyDockedMenus();
}

// Makes the menu bar fit the window on top. It builds the result from scratch each time, so it
// serves docking and undocking alike and can be repeated without harm.
void MainWindow::applyDockedMenus()
{
    QWidget* top = DockedForms.isEmpty() ? nullptr : DockedForms.last().data();
    const QList<QPointer<QMenu>> shown = top ? DockedMenus.value(top) : QList<QPointer<QMenu>>();
    // Every docked window's menus leave the bar; those of the window on top come back.
    for (auto it = DockedMenus.cbegin(); it != DockedMenus.cend(); ++it)
        for (const QPointer<QMenu>& m : it.value())
            if (m)
                menuBar()->removeAction(m->menuAction());
    // The program's own menus are hidden and not removed, so they keep their places in the bar.
    // Example: a designer with menus hides them, and a JSON window docked over it, having none,
    // makes them visible again.
    for (QMenu* own : std::as_const(m_menus))
        own->menuAction()->setVisible(shown.isEmpty());
    for (const QPointer<QMenu>& m : shown)
        if (m)
            menuBar()->addAction(m->menuAction());
}

// Opens the designer on the given side. The importers, the start side and the callbacks are set
// before it is docked and shown, so they are in place when it first appears.
TDisegnaDlg* MainWindow::OpenDesigner(int side)
{
    auto* form = new TDisegnaDlg(this);
    form->StartSide = side;
    form->ImporterOrg = ImporterOrg;
    form->ImporterDest = ImporterDest;
    form->OnChiudi = undockFor(form);
    form->OnRefreshOrigin = [this] { TreeViewImp1->core().RefreshOrg(); };
    form->OnRefreshDestination = [this] { TreeViewImp1->core().RefreshDestinazione(); };
    DockForm(form, form->menus());
    form->show();
    return form;
}

// Opens the tool with the given name and answers whether the name was one of its own, so that
// execute can go on with names it does not know. Windows that dock get their undocking callback
// before they are shown.
bool MainWindow::conversionTool(const QString& name)
{
    if (name == QLatin1String("JSONinDataset1")) {
        auto* form = new TJSON_C(this);
        form->OnChiudi = undockFor(form);
        DockForm(form);
        form->show();
        return true;
    }
    if (name == QLatin1String("XMLindataset1")) {
        auto* form = new TXML_C(this);
        form->OnChiudi = undockFor(form);
        DockForm(form);
        form->show();
        return true;
    }
    if (name == QLatin1String("Resttester1")) {
        installRestRecentList();
        auto* form = new TRestTester(this);
        form->OnChiudi = undockFor(form);
        // The JSON window docks over the tester and hands the tester back when it closes.
        form->OnJsonEditor = [this] {
            auto* json = new TJSON_C(this);
            json->OnChiudi = undockFor(json);
            DockForm(json);
            json->show();
        };
        DockForm(form);
        form->show();
        return true;
    }
    if (name == QLatin1String("CheckJSONFILE1")) {
        plat::Ui::instance().runDialog(QStringLiteral("TCheckJSONDlg"));
        return true;
    }
    if (name == QLatin1String("EstrairighedafileCSVTXT1")
        || name == QLatin1String("Convertiestraifiletracciatodelimitatoinmemorytable1")) {
        plat::Ui::instance().runDialog(QStringLiteral("TExtraiDaFileTxt"));
        return true;
    }
    return false;
}

// Makes the callback a docked window calls when it closes. It holds a guarded pointer, so a call
// after the window's destruction does nothing.
std::function<void()> MainWindow::undockFor(QWidget* form)
{
    // Only the window on top is taken away: a window closed by the undocking itself does not
    // ask for a second one.
    QPointer<QWidget> docked(form);
    return [this, docked] {
        // Queued, so the window's own handler has returned before the window is taken away.
        // Example: with a tester and a JSON window over it, closing the latter queues one
        // undocking; that takes it off the list before closing it, so when its callback comes
        // again the last entry is the tester and nothing more is queued.
        if (docked && !DockedForms.isEmpty() && DockedForms.last() == docked)
            QMetaObject::invokeMethod(this, &MainWindow::TimerDockTimer, Qt::QueuedConnection);
    };
}

// Takes away the window on top and shows what lies beneath, either the next docked window or the
// program's pages. Entries of windows already destroyed are dropped first, so the last one is a
// real window.
void MainWindow::TimerDockTimer()
{
    DockedForms.removeAll(QPointer<QWidget>());
    if (!DockedForms.isEmpty()) {
        QPointer<QWidget> last = DockedForms.takeLast();
        if (last) {
            // A window that refuses to close (its save question was cancelled) stays docked.
            if (!last->close()) {
                // Put back at the end, where it was, so it is still the window on top; its menus
                // and its place in the stack have not been touched yet.
                DockedForms.append(last);
                return;
            }
            m_dockHost->removeWidget(last);
            DockedMenus.remove(last);
            // Deleted when control returns to the event loop, as calls from the window may still
            // be on their way. Its menus were forgotten just before, so the next step takes only
            // the remaining windows into account.
            last->deleteLater();
        }
    }
    DockedForms.removeAll(QPointer<QWidget>());
    applyDockedMenus();
    if (!DockedForms.isEmpty()) {
        m_dockHost->setCurrentWidget(DockedForms.last());
        return;
    }
    // Only when the last docked window has gone do the pages and the tool bar return; with another
    // window left, the function has already ended above.
    m_dockHost->setCurrentWidget(m_pages);
    if (!m_shell.commandLine().LogOnly)
        m_toolBar->show();
    applyMenusEnabled();
}

// A window can be shown many times, so the one-time work is guarded by flags: StyleDone for the
// colours and StartDone for the start itself. The colours wait for the first show because they are
// taken from the palette in use.
void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The home page's lists start loading on the first show and the favourites are refilled
    // on every show, for interactive starts only.
    if (!m_shell.commandLine().hasArguments())
        m_homePage->windowShown(!StartDone);
    if (!StyleDone) {
        StyleDone = true;
        const QColor h = palette().color(QPalette::Highlight);
        // Packed with red in the lowest byte, in the same way as in loadCatalogue.
        const plat::TColor highlight = h.red() | (h.green() << 8) | (h.blue() << 16);
        // The colours follow the palette the window really has: the dark style's pale
        // texts on a light palette are unreadable (grid titles, the rules' second texts).
        const bool darkPalette = palette().color(QPalette::Window).lightness() < 128;
        StyleColours::apply(*ImportManager1, darkPalette, highlight);
        TColorManager::Install(
            this, darkPalette, plat::RgbToColor(palette().color(QPalette::WindowText).rgb()));
    }
    if (StartDone)
        return;
    // Raised before the work below, so a second show event arriving meanwhile does not start it
    // again. It also allows retranslate to reload the catalogue from now on.
    StartDone = true;
    const CommandLine& cl = m_shell.commandLine();
    // The expression catalogue is loaded in the background for interactive starts only.
    if (!cl.hasArguments())
        loadCatalogue();
    // The update check runs in the background for interactive starts, when the settings name
    // the version file's address.
    if (!cl.hasArguments()) {
        PanelUpdate1->setFileVersionHttp(UpdateCheck::settingsAddress());
        PanelUpdate1->CheckUpdate();
    }
    int delay = kDispatchDelay;
    // The automatic runs are tested first because such a start has arguments as well: it waits 500
    // ms, other starts with arguments 1 ms, and a start without arguments 200 ms.
    if (cl.AutoRunAll || cl.AutoRunDB)
        delay = kRunDelay;
    else if (cl.hasArguments())
        delay = kDispatchDelayFile;
    QTimer::singleShot(delay, this, &MainWindow::dispatchCommandLine);
}

// Carries out the action of the command line, once, after the window has been shown. An
// interactive start ends here with nothing more to do; the choosers and runs end in
// finishUnattended, which closes the program with an exit code.
void MainWindow::dispatchCommandLine()
{
    delete Banner;
    if (m_dispatched)
        return;
    m_dispatched = true;
    const CommandLine& cl = m_shell.commandLine();
    switch (cl.action) {
    case CommandLine::Action::Interactive:
        return;
    case CommandLine::Action::NewFromTemplate:
        try {
            m_runs->newProjectTemplate();
            refreshTree();
        } catch (const NotAvailable& e) {
            // Without the template gallery nothing is left to do: the program says so and
            // ends instead of waiting with an empty window.
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
            // Set before the close is arranged, because closeEvent copies it into the state from
            // which the closing is decided.
            RunDone = true;
            finishUnattended(CommandLineRun::ExitNotAvailable);
        } catch (const plat::Error& e) {
            // Unlike the missing gallery above, another error leaves the window open, so the user
            // can go on from there.
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
        }
        return;
    case CommandLine::Action::ChooseInFolder:
    case CommandLine::Action::ChooseFavourites: {
        const bool inFolder = cl.action == CommandLine::Action::ChooseInFolder;
        hide();
        int code = CommandLineRun::ExitOk;
        try {
            // The two choosers share one call: with a folder its path is passed on, and for the
            // favourites "0" stands in its place with the flag off.
            m_runs->selectProject(
                cl.ParamsProject, inFolder ? cl.FileProject : QStringLiteral("0"), inFolder);
        } catch (const NotAvailable& e) {
            code = CommandLineRun::ExitNotAvailable;
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
        } catch (const plat::Error& e) {
            code = CommandLineRun::ExitFailed;
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
        }
        // The program lives as long as the chooser.
        RunDone = true;
        finishUnattended(code);
        return;
    }
    case CommandLine::Action::RunList:
    case CommandLine::Action::RunProject:
    case CommandLine::Action::RunAll:
    case CommandLine::Action::RunWithEndpoints: {
        if (cl.action == CommandLine::Action::RunList)
            showMinimized();
        // For this action the run counts as done before it starts, so a close that arrives during
        // the run already sees it that way. The other runs set it afterwards, and the run-all
        // action does not set it here at all.
        if (cl.action == CommandLine::Action::RunWithEndpoints)
            RunDone = true;
        if (cl.action != CommandLine::Action::RunAll)
            showTrayBalloon(true);
        // Returns when the run has ended, so the lines below can take the balloon away and deal
        // with the report.
        const auto outcome = CommandLineRun::run(cl, *m_runs, *Memo1, *ImportManager1);
        showTrayBalloon(false);
        m_reportFile = outcome.reportFile;
        if (!m_reportFile.isEmpty()) {
            // The report is opened with the desktop's own program when there is a screen. The path
            // goes through fromLocalFile so that blanks and special characters in it stay valid in
            // the address.
            if (hasDisplay()) {
                QDesktopServices::openUrl(QUrl::fromLocalFile(m_reportFile));
            } else {
                // Nobody can open the report here, and the private temporary folder goes
                // with the process: its lines go to the standard output instead.
                for (const QString& line : Memo1->FullList())
                    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
                std::fflush(stdout);
            }
        }
        if (cl.action != CommandLine::Action::RunAll)
            RunDone = true;
        finishUnattended(outcome.exitCode);
        return;
    }
    }
}

// Shows or hides the tray message that a run is going on. Hiding works even if nothing was ever
// shown, and without a screen or a system tray showing does nothing.
void MainWindow::showTrayBalloon(bool on)
{
    if (!on) {
        if (m_trayIcon)
            m_trayIcon->hide();
        return;
    }
    if (!hasDisplay() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The icon is created at its first use and kept as a child of the window, so later runs show
    // the same one.
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
        m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    }
    m_trayIcon->show();
    m_trayIcon->showMessage(plat::txt("MainWindow_Works", "Works "),
        plat::txt("MainWindow_WorksInProgress", "Works in progress....."),
        QSystemTrayIcon::Information, 200);
}

// Keeps the exit code and closes the window: at once after a run-all start, otherwise through the
// timer, so that the caller and pending events finish first. The close goes through closeEvent
// like any other and can still be refused there.
void MainWindow::finishUnattended(int exitCode)
{
    m_exitCode = exitCode;
    if (m_shell.commandLine().action == CommandLine::Action::RunAll) {
        close();
        return;
    }
    m_timerClose.start(kCloseAfterRun);
}

// Gathers the present state, lets ShutDown decide and carries out the answer. Each refusal ignores
// the event; two of them also arrange what has to happen before closing can succeed.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // A background save of the recent projects ends before the close writes the settings,
    // which share its file.
    m_homePage->MRUQV1->flush();
    // Windows destroyed in the meantime leave null entries behind. They are dropped before
    // counting, as they would otherwise pass for docked windows and hold up the close.
    DockedForms.removeAll(QPointer<QWidget>());
    m_closeState.DockedWindows = int(DockedForms.size());
    m_closeState.RunDone = RunDone;
    const ShutDown::Parts parts { *ImportManager1, *m_runs, &m_shell.favourites(),
        m_shell.favouritesFile(), &m_shell.settings(), m_shell.settingsFile() };
    // Has to come before ShutDown::close, which is handed these settings together with their file.
    m_shell.settings().CurrentDir = ImportManager1->LastProjectFolder;
    switch (ShutDown::close(m_closeState, parts)) {
    case CloseDecision::Close:
        // The recent list is written only once the close is certain, and only after a start
        // without arguments. A failure is logged and does not keep the window open.
        if (!m_shell.commandLine().hasArguments()) {
            try {
                m_homePage->MRUQV1->WriteList();
            } catch (const plat::Error& e) {
                Memo1->AddR(QStringLiteral("[W] ") + e.message(), true);
            }
        }
        event->accept();
        emit closeAccepted();
        return;
    case CloseDecision::RefuseDocked:
        event->ignore();
        // Takes away the window on top after this event has been dealt with. The close itself is
        // not repeated, so the user has to ask for it again.
        QMetaObject::invokeMethod(this, &MainWindow::TimerDockTimer, Qt::QueuedConnection);
        return;
    case CloseDecision::RefuseCancelled:
        event->ignore();
        return;
    case CloseDecision::RefuseRunning:
        event->ignore();
        // Tries again in 200 ms, and again after each refusal of this kind, until the run has
        // ended.
        m_timerClose.start(kCloseRetry);
        return;
    }
}
