#pragma once
// TDisegnaDlg: the schema designer, a tool window docked into the main window. The user draws
// a database schema as table windows on a canvas (designed anew, taken from the origin or the
// destination through the object tree, or loaded from memory-table and client-dataset files),
// edits their fields on the "Edit table" tab, relates fields in the three drawing modes, keeps
// queries in the drawing, saves it all in a schema file (*.isc, kept in a recent list), and
// turns it into DDL for a mapping, which runs on the origin or the destination through the
// script window. What a command does is TDisegnaDlgCore's; the window holds the controls.
//
// Its menu (MainMenu1) is shown by the main window in place of its own while the designer is
// docked. OnChiudi undocks it after "Chiudi" accepted to close.

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTreeView;
class QFileSystemModel;
class QSplitter;
class QToolButton;
class QWidget;
class TDisegnaDlgCore;
class TImporter;
class TListRecentModel;
class TListViewSQL;
class TMRUQV;
class TScrollBoxSQL;
class TSynMemoSQL;
namespace dbobjects {
class TSQLConvert;
}

class TDisegnaDlg : public QWidget {
    Q_OBJECT

public:
    explicit TDisegnaDlg(QWidget* parent = nullptr);
    ~TDisegnaDlg() override;

    TDisegnaDlgCore& core() const { return *m_core; }

    // ---- Set by the opener ----
    int StartSide = -1;
    TImporter* ImporterOrg = nullptr; // the main window's endpoints; not owned
    TImporter* ImporterDest = nullptr;
    std::function<void()> OnChiudi;
    // The origin's (destination's) branch of the main window's table tree read again after a
    // script ran there.
    std::function<void()> OnRefreshOrigin;
    std::function<void()> OnRefreshDestination;
    // The recent list's view, made by the program (the home page's card list); unset, a
    // plain list is used.
    struct RecentList {
        QListView* view = nullptr;
        TListRecentModel* model = nullptr;
        std::function<int()> currentRow; // a model row; -1 with none
        std::function<void(int)> setCurrentRow;
    };
    using RecentListMaker = std::function<RecentList(
        QWidget* parent, std::function<void(const QString&)> open, std::function<void()> remove)>;
    static RecentListMaker& recentListMaker();

    // The menu the main window shows while the designer is docked.
    QList<QMenu*> menus() const;
    QAction* action(const QString& name) const;

    // ---- Commands ----
    void NuovoschemaExecute();
    void OpenExecute();
    void SaveExecute();
    void SaveAsExecute();
    void OpenSchema(const QString& file); // "Apri schema", a recent entry, the file list
    // The save question ("Save change?"): Yes saves (asking the file when the schema has
    // none), No discards; returns the answer.
    int AskSaveChanges();
    // "Chiudi": false when the user kept the window (Cancel).
    bool FormClose();
    void NewTableExecute();
    void ImportFromOrgExecute();
    void ImportFromDestExecute();
    void AddFromFileExecute(bool clientDataSet);
    void SQLScriptExecute(bool activeOnly);
    void RunScript(bool origin);
    void FieldClicked(const QString& table, const QString& field);
    void SaveFieldClick();
    void NewFieldClick();
    void DeleteFieldClick();
    void TypeButtonClick(int tag);
    void PageControl3Change(int index);
    void QueryToolClick(int tag);
    void NewQueryExecute(int tag); // 0 NewQuery, 1 SaveQuery, 2 SaveQueryAs
    void SavedQueryDoubleClick(int row);
    void MostraSQL();
    void PrintSchema();
    void PrintNotes();
    void Zoom(bool in);

    // ---- Controls ----
    QMenuBar* MainMenu1 = nullptr;
    QMenu* RecentMenu = nullptr; // "Apri recenti.."
    TScrollBoxSQL* ScrollBoxSQL1 = nullptr;
    TListViewSQL* ListViewSQL1 = nullptr;
    QLineEdit* SearchOrg = nullptr;
    QWidget* Panel1 = nullptr;
    QListView* ListRecent1 = nullptr;
    // The panel of the recent list and the file browser: compact while closed (its menu image
    // alone), 250 pixels wide while open; the menu image opens and closes it.
    QWidget* SplitView = nullptr;
    QToolButton* MenuVirtualImage = nullptr;
    bool SplitViewIsOpen() const { return m_splitOpen; }
    void MenuVirtualImageClick();
    // Shows what the open panel holds (the recent list or the browser), or only the image.
    void SplitViewOpened();
    // The file browser beside the recent list (one of the two shows; SpeedButton12 switches).
    QToolButton* SpeedButton12 = nullptr;
    QToolButton* FolderButtons[3] = {}; // "Desktop", "Documenti", "Recenti"
    QComboBox* DriveComboBox1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QListView* FileListBox1 = nullptr;
    // The browser shows folder; its schema files are listed.
    void SetBrowserFolder(const QString& folder);
    QString BrowserFolder() const;
    TListRecentModel* RecentModel = nullptr;
    TMRUQV* MRUQV1 = nullptr;
    QTabWidget* PageControl1 = nullptr; // Schema, SQL, Manual
    QTabWidget* PageControl2 = nullptr; // Drawing, Edit table
    QTabWidget* PageControl3 = nullptr; // Relational, Query, Integrity
    TSynMemoSQL* SynMemo1 = nullptr;
    QPlainTextEdit* Memo3 = nullptr; // find-and-replace lines
    QPlainTextEdit* Script = nullptr;
    QListWidget* ListRuleSQL1 = nullptr;
    QListView* DBCtrlGrid1 = nullptr; // saved queries
    QLineEdit* SearchBox1 = nullptr;
    QComboBox* cboMapping = nullptr;
    QCheckBox* CheckBox4 = nullptr; // "Add <SCRIPT></SCRIPT>"
    QCheckBox* CheckBox1 = nullptr; // "Usa alias"
    QCheckBox* cboRela = nullptr; // "Relazioni"
    QPushButton* Button6 = nullptr; // "Mostra SQL"
    QToolButton* QueryTools[6] = {};
    QToolButton* Relation11 = nullptr;
    QToolButton* Relation1All = nullptr;
    QLineEdit* eTName = nullptr;
    QLineEdit* Edit1 = nullptr; // field name
    QComboBox* ComboBox1 = nullptr; // type
    QCheckBox* cboOny = nullptr;
    QSpinBox* NumberBox1 = nullptr; // size
    QSpinBox* NumberBox2 = nullptr; // precision
    QLabel* LabelSize = nullptr;
    QLabel* LabelPrecision = nullptr;
    QCheckBox* cboKey = nullptr;
    QCheckBox* cboRequired = nullptr;
    QLineEdit* Edit2 = nullptr; // default value
    QLineEdit* Edit3 = nullptr; // constraints
    QPlainTextEdit* Memo1 = nullptr; // note
    QPushButton* Button1 = nullptr; // "Salva (F5)"
    QPushButton* Button2 = nullptr; // "Nuovo campo"
    QPushButton* Button3 = nullptr; // "Elimina campo"
    QSlider* TrackBar1 = nullptr; // Delta Y
    QSlider* TrackBar2 = nullptr; // Delta X
    QCheckBox* WhiteBackground = nullptr; // "Stampa sfondo bianco"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // The steps of building the window, a page or a group of controls each.
    QWidget* buildRecentPanel(QSplitter* split);
    void buildObjectTree(QSplitter* split);
    void buildCentre(QSplitter* split);
    void buildMenus();
    void buildEditor(QWidget* page);
    void buildDrawing(QWidget* page);
    // The pages of the drawing's tabs (buildDrawing).
    void buildRelationalPage();
    void buildQueryPage();
    void buildIntegrityPage();
    void bindModel();
    void FormShow();
    void setModifiedView(bool modified);
    void fillTypeList(bool onlyMapped);
    void showSizes();
    bool loadMapping();
    void listTables(TImporter* importer, bool origin);
    void refreshRecentMenu();
    void refreshQueries();
    void updateAddActions();
    void updateCaption();
    void moveAll(bool vertical, int delta);
    bool saveToFile();

    std::unique_ptr<TDisegnaDlgCore> m_core;
    std::unique_ptr<dbobjects::TSQLConvert> m_convert;
    class RuleList;
    std::unique_ptr<RuleList> m_ruleList;
    class QueryModel;
    QueryModel* m_queryModel = nullptr;
    QHash<QString, QAction*> m_actions;
    RecentList m_recent;
    QFileSystemModel* m_dirs = nullptr;
    QFileSystemModel* m_files = nullptr;
    void showBrowser(bool on);
    bool m_shown = false;
    bool m_typeLocked = false;
    bool m_queryStarted = false;
    bool m_splitOpen = true;
    QSplitter* m_split = nullptr;
};
