#pragma once
// TQueryEdiitor_dlg ("Query Manager"): the window in which one query of an origin is drawn
// as a diagram of table windows, written or corrected as SQL text, and run. It holds its own
// query model with its schema canvas, the SQL editor with its bar, the object tree of the
// origin to drag tables from, the place of the rule list, the result grid and the result
// windows (TChildQuery) of its runs. What a command does is its presenter's
// (QueryEditorPresenter); the window binds the controls to it.
//
// Short cuts: one command per key. F9 runs the query, also from inside the SQL editor, whose
// own F9 (the date picker) the window takes over: the picker is "Inserisci data.." of the
// "Modifica" menu. Ctrl+A selects the whole text ("Query con alias" has no key); Ctrl+L
// converts to local SQL.

#include "query/core/SqlLibraryHost.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPoint;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;
class QueryEditorPresenter;
struct QueryEditorEnabling;
class QueryModelTreeLink;
struct QueryEditorOpening;
class FileBrowserPanel;
class TBarraSQL;
class TChildQuery;
class TDBGridImport;
class TFitsParamQV;
class TFitsParamQVCore;
class TListRecent;
class TListRuleSQL;
class TMRUQV;
class StoredProcCall;
class TImportManager;
class TImporter;
class TListViewSQL;
class TQueryManagerQV;
class TScrollBoxSQL;
class TSynMemoSQL;
class TVerticalGrid;

namespace plat {
class Connection;
class DataSet;
class MemTable;
} // namespace plat

class TQueryEdiitor_dlg : public QMainWindow, public SqlLibraryHost {
    Q_OBJECT

public:
    explicit TQueryEdiitor_dlg(QWidget* owner = nullptr);
    ~TQueryEdiitor_dlg() override;

    // ---- What the opener sets before showing ----
    TImporter* Importer = nullptr; // not owned
    TImportManager* ImportManager = nullptr; // not owned
    plat::Connection* Connection = nullptr; // the importer's, when connected; not owned
    // Binds importer, kinds, local SQL and the start-up table; fills the SQL text. The
    // start-up runs on the first show (or by StartUp, once).
    void Open(const QueryEditorOpening& opening);
    // The project's saved-query row: its text, local-SQL flag and diagram ("EDITOR" lines).
    void SetQuery(plat::DataSet& row);
    void StartUp();

    // ---- Parts ----
    TQueryManagerQV& QueryManagerQV1() const { return *m_model; }
    QueryEditorPresenter& presenter() const { return *m_presenter; }
    TScrollBoxSQL* ScrollBox1 = nullptr;
    TSynMemoSQL* Memo1 = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TListViewSQL* ListViewSQL1 = nullptr;
    QLineEdit* SearchOrg = nullptr;
    TDBGridImport* GridOrg = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* ListBoxHost = nullptr; // the rule list's place
    TListRuleSQL* RuleList = nullptr; // the query's rules, one line each
    QCheckBox* DisableSchema = nullptr;
    QLabel* LocalSQL = nullptr;
    QLabel* GenerationNote = nullptr; // why the diagram gives no text, or what it leaves out
    QPushButton* Button2 = nullptr; // "Salva nel progetto"
    QPushButton* ButtonEsegui = nullptr; // "Esegui F9"
    QPushButton* ButtonStop = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTableWidget* ValueListEditor1 = nullptr;
    QLineEdit* Key = nullptr;
    QLineEdit* rValue = nullptr;
    QToolBar* ToolBar1 = nullptr;
    // The commands of ToolBar1 that do not fit in the window's width, in rows under it.
    QToolBar* ToolBar2 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QWidget* SidePanel = nullptr;
    QAction* Execute1 = nullptr;
    QAction* ConvertLocal = nullptr;
    QAction* AliasAction = nullptr;
    QAction* ColumnsAction = nullptr;
    QAction* RecordView = nullptr;
    QAction* Listaquery1 = nullptr;
    QAction* Variabili1 = nullptr;
    QAction* SelectAll = nullptr;
    std::map<QString, QAction*> FieldActions; // the action group by name

    // ---- Commands ----
    // The text that a page change or a run would see (regenerated when the diagram is master).
    void SyncText();
    // The run: regenerate when the diagram is master, then the presenter's RunText.
    bool Esegui();
    // The result windows: tag 0 closes all, 1 side by side, 2 stacked, 3 a grid.
    void FinestreClick(int tag);
    void RemoveChildQuery(int number);
    const std::map<int, QPointer<TChildQuery>>& ChildQueries() const { return m_children; }
    void StateChange();
    void ShowRecordView();
    void EditVariabili();
    void ShowQueryList();
    // Zoom in (tag 0) or out (1).
    void ZoomClick(int tag);
    TVerticalGrid* GetRecordView() const { return m_recordView; }

    // Runs
    // The result windows: also tags 5-7, the project's Tile, Cascate and Tile-Cascate of the
    // main window's child forms.
    QMenu* MenuFinestre = nullptr;
    QMenu* MenuAzioni = nullptr;
    QMenu* LimitMenu = nullptr; // the right-click menu of "Esegui F9"
    QMenu* QueryRecenti = nullptr; // the recent runs; a choice replaces the text
    QPushButton* SaveAll = nullptr; // the "Variabili" page's "Salva tutto"
    // A right click on "Esegui F9": the record-limit menu, when the text holds SELECT.
    // True when it opened.
    bool LimitMenuAt(const QPoint& pos);
    // A choice of the record-limit menu (tag 0 all, 1 first 20, 2 first 100, 3 fields only).
    bool LimitClick(int tag);
    // The "Variabili" page's lines ("key=value") and "Salva tutto".
    QStringList VariableLines() const;
    void SetVariableLines(const QStringList& lines);
    void SalvaTuttoClick();
    // Saving (TQueryEdiitor_dlg_Save.cpp): the project, query and text files, the archive,
    // a view, the nested sub-query. Ctrl+S is the query file's "Salva modifiche".
    QPushButton* Button6 = nullptr; // "Archivia"
    QPushButton* Button10 = nullptr; // "Salva come vista"
    QToolBar* Panel1 = nullptr; // names the nested sub-query being built
    QLabel* Label1 = nullptr;
    QAction* Nuovaquery1 = nullptr;
    QAction* OpenQuery = nullptr; // "Apri query file.."
    QAction* SaveAs = nullptr; // "Save query con nome.."
    QAction* SaveFileQuery = nullptr; // "Salva modifiche" (query file)
    QAction* LoadqueryfromFile1 = nullptr;
    QAction* Savequerytofile1 = nullptr;
    QAction* Savechange2 = nullptr; // "Salva modifiche" (text file)
    QAction* Gestionearchivioquery1 = nullptr;
    QMenu* ArchivioQuery1 = nullptr; // "Archivio Query.."
    QMenu* Recenti1 = nullptr; // the recent query files
    // The nested IN or UNION editor of parent's rule on table and field.
    void OpenNested(TQueryManagerQV* parent, bool unionMode, const QString& table,
        const QString& field, const QString& caption);
    void Button2Click();
    void Button10Click();
    void Nuovaquery1Click();
    void Caricaqueryschema1Click();
    void Savequeryasfle1Click();
    void Savechange1Click();
    void LoadqueryfromFile1Click();
    void Savequerytofile1Click();
    void Savechange2Click();
    void Button6Click();
    void Gestionearchivioquery1Click();
    void OpenArchivedQuery(const QString& caption);
    void OpenRecentFile(const QString& path);
    void FillArchiveMenu();
    // Tools (TQueryEdiitor_dlg_Tools.cpp): stored procedures, rules from action queries, the
    // SQL library, the analysis project and the mass substitution.
    QAction* StoredButton = nullptr; // "Esegui stored procedure"
    QAction* ToolButton8 = nullptr; // "Regole procedure"
    QAction* ToolButton6 = nullptr; // "Tutor"
    QAction* Button5 = nullptr; // "Salva query nel Tutor"
    QAction* ToolButton14 = nullptr; // "Crea progetto analisi dati"
    QAction* SostituzioniAction = nullptr;
    QCheckBox* cboUpdateTutor = nullptr; // "Aggiorna nel Tutor"
    QMenu* PopupRules = nullptr; // the three "Salva come regola …"
    QDockWidget* PanelDoc = nullptr; // the docked parameter form
    TFitsParamQV* StoredForm() const; // the docked parameter form, when docked
    void UpdateStoredButton();
    void StoredClick();
    void ToolButton8Click();
    void Salvacomeregolainizioimportazione1Click(int tag);
    void ToolButton6Click();
    void Button5Click();
    void cboUpdateTutorClick();
    bool CreateAnalysisProject();
    void SostituzioniClick();
    // The side panel (TQueryEdiitor_dlg_Panel.cpp): the recent query files (the list of the
    // File menu's "Recenti", one TMRUQV over "queryfile.ini") or a file browser of query and
    // text files, opened and closed by its menu image.
    QWidget* SplitView = nullptr;
    QToolButton* MenuVirtualImage = nullptr; // opens and closes the panel
    QToolButton* SpeedButton12 = nullptr; // the recent list or the file browser
    QWidget* RecentPanel = nullptr;
    QLineEdit* SearchBox1 = nullptr;
    TListRecent* ListRecent1 = nullptr;
    FileBrowserPanel* NavPanel = nullptr;
    TMRUQV* MRUQV2 = nullptr;
    void MenuVirtualImageClick();
    bool PanelOpen() const;
    void SpeedButton12Click();
    bool BrowserShown() const { return m_browserShown; }
    void FileListBox1DblClick(const QString& path);
    void ListRecent1OpenFile(const QString& path);
    void ListRecent1DeleteItem();
    QString libraryText() const override;
    void insertLibraryText(const QString& sql, qint64 id, const QString& genere) override;
    bool canRunLibraryText() const override;
    void runLibraryText(const QString& sql) override;
    // View (TQueryEdiitor_dlg_View.cpp): the canvas over the client panel ("Max/Min"), the
    // result grid alone ("Mostra solo tabella dati"), and "Pulisci testo query".
    QWidget* PanelClient = nullptr; // the pages, the rule list, the command strip, the grid
    QAction* MaxMin = nullptr;
    QAction* MostraSoloTabella = nullptr; // checked while the grid is alone
    QAction* PulisciTesto = nullptr;
    // The canvas out of the "Schema " page over the client panel, or back; the diagram stays.
    void MaxMinClick();
    bool CanvasMaximised() const { return m_canvasMax; }
    // The grid alone in the window's client area, or back under the pages.
    void MostraSoloTabellaClick();
    bool GridAlone() const { return m_gridAlone; }
    // The text cleared (undoable), the tie to an example and the procedure's form gone; the
    // diagram stays.
    void PulisciTestoClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    // The steps of building the window, a page or a group of controls each.
    void buildTree(QSplitter* sides);
    void buildPages(QWidget* right);
    void buildQueryPage();
    void buildVariablesPage();
    void buildRunPanel(QSplitter* right);
    void connectLayout();
    void buildMenus();
    // A new action of the window, added to menu when there is one.
    QAction* action(QMenu* menu, const QString& text, const QKeySequence& key = {});
    void buildToolBar();
    void buildEditMenu(QMenuBar* bar);
    void buildViewMenus(QMenuBar* bar);
    void buildRunMenus(QMenuBar* bar);
    void bindModel();
    void pageChanged(int page);
    void fieldAction(int tag);
    void addResult(const QString& statement, plat::DataSet& rows);
    // A result window that fill gives its rows.
    void addResult(const std::function<void(TChildQuery&)>& fill);
    void setText(const QString& text);
    // Runs
    void buildRuns();
    void loadVariables();
    bool runWith(const std::function<bool(const QString&)>& run);
    void fillRecent();
    // Saving
    void buildSaving();
    void saveStateChange();
    void showLoaded(const QString& text, const QString& message, bool textMaster);
    void refreshTrees();
    bool openQueryFile(const QString& path, bool textMaster);
    // "Apri query file.." once the file is known: opened, the text the master, remembered.
    bool openAndRemember(const QString& path);
    // Side panel
    void buildPanel();
    void showPanelParts();
    // Tools
    void buildTools();
    void afterRunTools(const QString& text);
    void closeStoredForm();
    // After a save into the project or as a view: the trees refreshed, then closing offered
    // (CloseKind says which save closed the window).
    void afterSaved(int closeKind);
    void showScriptRows(const QString& script, plat::MemTable& rows, bool recordView);
    // View
    void buildView();
    void viewStateChange(const QueryEditorEnabling& e);

    std::unique_ptr<TQueryManagerQV> m_model;
    std::unique_ptr<QueryEditorPresenter> m_presenter;
    std::unique_ptr<QueryModelTreeLink> m_treeLink;
    std::map<int, QPointer<TChildQuery>> m_children;
    TVerticalGrid* m_recordView = nullptr;
    QTimer* m_timer3 = nullptr;
    bool m_settingText = false;
    bool m_destroying = false;
    // Tools
    std::unique_ptr<StoredProcCall> m_storedCall;
    std::unique_ptr<TFitsParamQVCore> m_storedCore;
    QPointer<TFitsParamQV> m_storedForm;
    std::unique_ptr<plat::MemTable> m_scriptRows;
    // View
    QWidget* m_schemaPage = nullptr; // the "Schema " page, the canvas's home
    QStackedWidget* m_clientHost = nullptr; // the client panel, or the canvas in its place
    QWidget* m_canvasPanel = nullptr;
    QWidget* m_gridPanel = nullptr; // the grid alone
    QPointer<QWidget> m_gridHome; // where the grid goes back to
    int m_gridIndex = -1;
    int m_gridStretch = 0;
    std::vector<QPointer<QWidget>> m_hiddenForGrid;
    bool m_canvasMax = false;
    bool m_gridAlone = false;
    // Side panel
    bool m_panelOpen = true;
    // The splitter of the object tree and the client panel; its sizes are set once it has its
    // width (the first show).
    QSplitter* m_sides = nullptr;
    bool m_sidesSized = false;
    static constexpr int kTreeWidth = 250;
    static constexpr int kTreeMinimumWidth = 150;
    static constexpr int kClientMinimumWidth = 400;
    bool m_browserShown = false;
};
