#pragma once
// The main window of the workbench. It owns the long-lived components (the project document
// TImportManager with the origin and destination endpoints bound to it and the run log, all
// made by ImportHost; the rule list), runs the windowless start-up (AppShell) in its constructor,
// and on its first show carries out what the command line asked for through dispatchCommandLine().
// Closing it goes through ShutDown.
//
// Layout: the menu bar and the tool bar carry the commands of the one registry (Commands);
// the client area is the dock host: its first page holds the home page (PHome) and the
// project pages (PageControl1: the rules page with the table tree, the two field lists, the
// rule list with its buttons, the phase selector, the start and stop buttons and the run
// log; the origin and destination grid pages); a docked tool window lies on top of it.
// Areas whose controls come with later work are shown as labelled, empty frames.

#include "app/core/AppShell.h"
#include "app/core/ProjectRuns.h"
#include "app/core/ShutDown.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class GridTextDisplay;
class ImportHost;
class RecordLayout;
class TFirebaseDB;
class ImportLists;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class RuleListModel;
class TBanner_dlg;
class TDBGridImport;
class TDBNavigator;
class TDataSource;
class TDisegnaDlg;
class THistoryQVBrenvale;
class THomePage;
class TListNewProject;
class TImporter;
class TPanelUpdate;
class TTreeViewImp;
class TImportManager;
class TQueryManagerQV;
class TMemoReport;
class ButtonBinding;
class ComboBinding;
class LabelBinding;
class ProgressBinding;
struct CommandDef;
class TTraslateSQL;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line without the program name. runs: the project operations
    // (tests give their own); null means those of ImportManager1. Throws plat::Error when the
    // start-up fails (a damaged favourites file); the entry shows it and ends.
    explicit MainWindow(const QStringList& arguments = {}, std::unique_ptr<ProjectRuns> runs = {},
        QWidget* parent = nullptr);
    ~MainWindow() override;

    TImportManager* ImportManager1 = nullptr;
    TImporter* ImporterOrg = nullptr;
    // The origin's visual query model (made by ImportHost, handed to ImporterOrg there).
    TQueryManagerQV* QueryManagerQV1 = nullptr;
    TImporter* ImporterDest = nullptr;
    TMemoReport* Memo1 = nullptr;
    RuleListModel* ListRegole = nullptr;
    // The field lists, the shown rule list and the recycle bin of the rules page.
    ImportLists* Lists = nullptr;
    // The table tree beside the rules: both sides' databases, tables and objects.
    TTreeViewImp* TreeViewImp1 = nullptr;
    // The strip at the top that tells of a newer published version.
    TPanelUpdate* PanelUpdate1 = nullptr;
    // The data grids: origin, destination, duplicate and discarded records (pages 1 to 4).
    TDBGridImport* GridOrg = nullptr;
    TDBGridImport* DBGridDest = nullptr;
    TDBGridImport* DBGrid1 = nullptr;
    TDBGridImport* DBGridImport1 = nullptr;
    // The record navigators above them, one per grid page in the same order.
    TDBNavigator* DBNavigator1 = nullptr;
    TDBNavigator* DBNavigator2 = nullptr;
    TDBNavigator* DBNavigator3 = nullptr;
    TDBNavigator* DBNavigator4 = nullptr;
    // The schema-script generator, bound to both endpoints.
    TTraslateSQL* TraslateSQL1 = nullptr;
    // Tool windows docked into the window, last docked last.
    QList<QPointer<QWidget>> DockedForms;
    // The menus each docked window brought, shown while it is on top.
    QHash<QWidget*, QList<QPointer<QMenu>>> DockedMenus;
    // The splash window while it is shown: from the construction of an interactive start (or
    // one naming an existing file) until the start-up dispatch.
    QPointer<TBanner_dlg> Banner;

    bool RunDone = false;
    bool StartDone = false;
    bool StyleDone = false;

    AppShell& shell() { return m_shell; }
    const CommandLine& commandLine() const { return m_shell.commandLine(); }
    QListView* logView() const { return m_logView; }
    QListView* ruleView() const { return m_ruleView; }
    TListNewProject* sourceKindList() const;
    // The home page's lists, tiles and handlers.
    THomePage* home() const { return m_homePage; }
    // A new project from the home page's source kind (its Index): origin of that kind, then
    // the destination.
    void ListBox1NewPrg(int index);
    // The destination menu's own enable rules, applied when it opens.
    void destinationMenuOpens();
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QComboBox* phaseSelector() const { return m_phases; }
    QWidget* homePage() const { return m_home; }
    QTabWidget* projectPages() const { return m_pageControl; }
    // The project pages in place of the home page, as every project command leaves them.
    void showProjectPages() { showHome(false); }

    // The action of a command of the registry (Commands); null for an unknown name.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    // The menu of a main-menu name ("File1", "Linguage1", ...).
    QMenu* menu(const QString& name) const { return m_menus.value(name); }

    // Recomputes which commands are enabled from the project's state (after every change of
    // state, selection or run, and when a menu opens).
    void StateChange();
    // Switches the interface language to number 1..7, keeps the phase selector as it was
    // and writes the choice to the settings.
    void ChangeLinguage(int number);
    // Docks a tool window over the client area: the menus (but "?") are switched off and the
    // tool bar hidden until the last docked window is gone. A window that brings menus of its
    // own has them shown in place of the main window's while it is the one on top.
    void DockForm(QWidget* form, const QList<QMenu*>& menus = {});
    // The schema designer on the origin's (side 0) or the destination's tables, docked; the
    // table tree's "Disegna database.." opens it.
    TDisegnaDlg* OpenDesigner(int side);
    // Takes the topmost docked window away; with none left, menus and tool bar come back.
    void TimerDockTimer();

    // Does what the command line asks, once (the first show arms it): nothing for an
    // interactive start; the template dialog; the project chooser, after which the program
    // ends; an unattended run, after which the window closes. What failed is logged and
    // told, and exitCode() says it.
    void dispatchCommandLine();
    // The program's exit status: 0, or CommandLineRun's failure codes.
    int exitCode() const { return m_exitCode; }
    // The report file of the last "-n:" run; empty when none.
    const QString& reportFile() const { return m_reportFile; }

    // False on the offscreen and minimal platforms: nothing can be opened for anybody.
    static bool hasDisplay();

    // What the components' handlers and the utility commands keep (MainWindow_Events.cpp,
    // MainWindow_Utility.cpp): the record layout collected so far, the origin grid's dots
    // and masks, the download bars (0 the grid pages', 1 the rules page's), the Firebase
    // client that fills Firebase tables.
    const QStringList& TracciatoLines() const;
    RecordLayout& recordLayout();
    GridTextDisplay& textDisplay();
    QProgressBar* downloadBar(int which) const;
    TFirebaseDB* firebase() const;
    // A remote table's download has read readCount of contentLength bytes.
    void receiveData(qint64 contentLength, qint64 readCount);
    // The origin page on record number record of phase (a run log line's reference).
    void openRecordOrigine(const QString& phase, int record);

signals:
    // The close went through: the program may end (the window may be hidden, so the
    // application does not learn it from the last visible window).
    void closeAccepted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildCommands();
    void buildMenus();
    void buildLayout();
    QWidget* buildHomePage();
    QWidget* buildRulesPage();
    void bindComponents();
    QWidget* buildGridPage(const char* name, TDBGridImport*& grid, QPushButton** filter);
    void buildGridPages();
    void bindGrids();
    void unbindGrids();
    void retranslateGrids();
    // Locks the grids for a run (detached from their datasets) and frees them after it.
    void gridsForRun(bool running);
    // The project's colour alerts for the grid of side (0 origin) once its table is open.
    void alertsAfterTableChange(int side);
    void retranslate();
    // The expression catalogue read again in the background, in the interface's language.
    void loadCatalogue();
    void execute(const CommandDef& command);
    void fileClick(int tag);
    void menuClick(int tag);
    void clickSpeed(int tag);
    void serviceClick(int tag);
    void windowsClick(int tag);
    // The conversion tools of the "Utilità" menu; false for another command.
    bool conversionTool(const QString& name);
    // "Converti DB": the schema-script generator for dialect number tag (also the start
    // wizard's conversion); "Setup Mapping..": the type-mapping editor.
    void traslateTo(int tag);
    // One import phase per table the generator created, each paired with the origin table
    // it was generated from.
    void TraslateSQL1EndTraslate(const TTraslateSQL& sender);
    // What "Chiudi" of a docked window does: the undocking, when it is the window on top.
    std::function<void()> undockFor(QWidget* form);
    // Shows the menus of the docked window on top, or the main window's own.
    void applyDockedMenus();
    void showHome(bool on);
    // Both branches of the table tree from the endpoints as they are now.
    void refreshTree();
    // Empties what the workbench shows of a project (the field lists, the table tree, the
    // grids and the run log) when a new project takes the place of the open one.
    void clearWorkbench();
    void notAvailable(const CommandDef& command);
    void finishUnattended(int exitCode);
    struct Events;
    Events* m_events = nullptr; // made by bindEvents, freed by unbindEvents
    void bindEvents();
    // The steps of building the window, a page or a group of controls each.
    void bindRunEvents();
    void bindDownloadProgress();
    void bindTreeAndLists();
    void bindWindowState();
    void unbindEvents();
    void retranslateEvents();
    // The rule list beside the origin's data while its saved query has parameter rules.
    void placeRuleList(int page);
    void lockForRun(bool running);
    // The menus' enabled state from what holds now: off while a run goes on (but
    // "Finestre") and while a tool window is docked (but "?").
    void applyMenusEnabled();
    // A disabled command tells why in its tool tip and status tip; an enabled one shows its
    // caption.
    void explainCommand(QAction* action, const CommandDef& command);
    void explainCommands();
    void resetTextDisplay();
    QProgressBar* downloadBar() const;
    void utilityCommand(const CommandDef& command);
    void utilityMenuOpens(const QString& menu);
    void importFromWeb();
    void firebaseTest();
    // The history copy of the project just saved; a copy that cannot be made is told in the
    // run log, the save itself stands.
    void keepHistoryCopy();
    // The balloon of an unattended run, where the desktop has a tray.
    void showTrayBalloon(bool on);

    AppShell m_shell;
    // The project document and its endpoints and run log, built as every host builds them.
    std::unique_ptr<ImportHost> m_host;
    std::unique_ptr<ProjectRuns> m_runs;
    CloseState m_closeState;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QLabel*> m_areaLabels;
    QList<QLineEdit*> m_treeSearches; // the table tree's search boxes: origin, destination
    QToolBar* m_toolBar = nullptr;
    QStackedWidget* m_dockHost = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_home = nullptr;
    QTabWidget* m_pageControl = nullptr;
    THomePage* m_homePage = nullptr;
    // The history copies of every save and their restore ("Recupera da History..").
    std::unique_ptr<THistoryQVBrenvale> HistoryQVBrenvale1;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QListView* m_ruleView = nullptr;
    QListView* m_logView = nullptr;
    QComboBox* m_phases = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    // The start button's two captions in the language last applied: the window's own
    // and the one the project gives it ("IDS_IM7"); whether the project's is shown.
    QString m_startCaption;
    QString m_startCaptionProject;
    bool m_startShowsProjectCaption = false;
    QPushButton* m_filterOrg = nullptr;
    QPushButton* m_filterDest = nullptr;
    QLabel* m_info = nullptr;
    QProgressBar* m_progress = nullptr;
    std::unique_ptr<ButtonBinding> m_startBinding;
    std::unique_ptr<ButtonBinding> m_stopBinding;
    std::unique_ptr<ComboBinding> m_phasesBinding;
    std::unique_ptr<LabelBinding> m_infoBinding;
    std::unique_ptr<ProgressBinding> m_progressBinding;
    // What each grid navigator follows: the dataset its grid shows.
    std::unique_ptr<TDataSource> m_navigatorSources[4];
    QTimer m_timerClose;
    bool m_dispatched = false;
    // From the run's start to its end: the commands a run leaves live are the only ones on,
    // and those that were on before it come back after it.
    bool m_running = false;
    // Set while a command of the window starts a new project: the project's reset (its
    // state becoming new) clears the workbench before the start wizard fills it again.
    bool m_newProject = false;
    QList<QAction*> m_onBeforeRun;
    bool m_destroying = false;
    int m_exitCode = 0;
    QString m_reportFile;
};
