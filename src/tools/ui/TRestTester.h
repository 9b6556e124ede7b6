#pragma once
// TRestTester, "Rest tester": the workbench for trying REST services by hand. The user picks
// a method, a URL, a body and parameters, an authorisation kind and the connection settings,
// sends, and reads the reply as text, as response headers and as a grid; set-ups are saved
// and reopened as *.rest files from the file browser, the recent list or the open dialog.
//
// The window feeds its REST engine (OAut2JSON1) from its controls and binds the engine's
// sinks to its memos and labels; what a click does is TRestTesterCore's. The OAuth2 flow's
// browser step is answered by the window's listener (WebBridge), which listens on the
// loopback address only while the step waits, on the port of EditPort (0: one of its own).
//
// The main window docks it: its own menu bar stands while it is docked; "Chiudi" asks the
// main window to take it away (OnChiudi), "JSON Editor" asks it to dock the JSON window on
// top (OnJsonEditor). Esc does nothing here; Enter in the URL, Ctrl+R and the button send.

#include "tools/core/TRestTesterCore.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QToolButton;
class QTreeView;
class QFileSystemModel;
class QStackedWidget;
class TBarraSQL;
class TDBGridImport;
class TFileListBoxRest;
class TJSONtoDataSet;
class TListRecentModel;
class TMRUQV;
class TOAut2JSON;
class TSynMemoSQL;
class TWebModule1;
class RestTextSink;
class RestProgressSink;

namespace plat {
class MemTable;
}

class TRestTester : public QWidget {
    Q_OBJECT
public:
    explicit TRestTester(QWidget* parent = nullptr);
    ~TRestTester() override;

    TOAut2JSON& OAut2JSON1() const { return *m_engine; }
    TRestTesterCore& Core() const { return *m_core; }
    TWebModule1& WebBridge() const { return *m_listener; }
    plat::MemTable& FDMemTable1() const { return *m_result; }

    QMenuBar* MainMenu1 = nullptr;
    QMenu* ApriRecenti = nullptr;
    QAction* MenuSalva = nullptr;
    QAction* MenuChiudi = nullptr;

    // Side panel.
    QWidget* SplitView = nullptr;
    QToolButton* MenuVirtualImage = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QWidget* NavPanel = nullptr;
    QPushButton* UsersButton = nullptr;
    QPushButton* DashboardButton = nullptr;
    QPushButton* AcctsButton = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    TFileListBoxRest* FileListBox1 = nullptr;
    QWidget* RecentPanel = nullptr;
    QLineEdit* SearchBox1 = nullptr;
    QListView* ListRecent1 = nullptr;
    TMRUQV* MRUQV1 = nullptr;

    // "Request".
    QTabWidget* PageControl1 = nullptr;
    QComboBox* cboMethod = nullptr;
    QComboBox* URL = nullptr;
    QPushButton* Button12 = nullptr; // ".."
    QComboBox* cboContent = nullptr;
    QCheckBox* UnixStyle = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* body = nullptr;
    QPushButton* RefreshToken = nullptr;
    // "Parametri".
    QComboBox* cbo1 = nullptr;
    QComboBox* cbo2 = nullptr;
    QLineEdit* Value = nullptr;
    QPushButton* Button4 = nullptr; // "Aggiungi parametro"
    QPushButton* Button5 = nullptr; // "Controllo parametri URL"
    QPushButton* Button14 = nullptr; // "Lista API REST"
    QLineEdit* eResource = nullptr;
    TDBGridImport* DBGrid2 = nullptr;
    QPushButton* ParamEdit = nullptr;
    QPushButton* ParamDelete = nullptr;
    // "Authentication".
    QComboBox* cboAutorize = nullptr;
    QStackedWidget* PCAut = nullptr;
    QLineEdit* KeyName = nullptr;
    QLineEdit* KeyValue = nullptr;
    QComboBox* AddTo = nullptr;
    QLineEdit* Token = nullptr;
    QCheckBox* cboBearer = nullptr;
    QWidget* PBear = nullptr;
    QLineEdit* URL_Bearer = nullptr;
    QLineEdit* User_Bearer = nullptr;
    QLineEdit* Pass_Bearer = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* UserName = nullptr;
    QLineEdit* Password = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* AccesToken = nullptr;
    QLineEdit* HeaderPrefix = nullptr;
    QCheckBox* cboSaveToken = nullptr;
    QComboBox* cboOAut2_metrhod = nullptr;
    QPushButton* Button11 = nullptr;
    QLineEdit* Edit3 = nullptr; // certificate name
    QLineEdit* Edit4 = nullptr; // signature, hidden
    QLabel* NotImplemented = nullptr;
    // "Connessione".
    QCheckBox* bUseProxy = nullptr;
    QLineEdit* PUrl = nullptr;
    QLineEdit* PPort = nullptr;
    QLineEdit* PUser = nullptr;
    QLineEdit* PPassword = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* TimeOut = nullptr;
    QLineEdit* TimeOutS = nullptr;
    QCheckBox* SSL2 = nullptr;
    QCheckBox* SSL3 = nullptr;
    QCheckBox* TLS1 = nullptr;
    QCheckBox* TLS11 = nullptr;
    QCheckBox* TLS12 = nullptr;
    QCheckBox* TLS13 = nullptr;
    QLineEdit* EditPort = nullptr;
    // "Swagger".
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button19 = nullptr; // "Apri"
    QLineEdit* Edit2 = nullptr;

    // Buttons beside the request.
    QPushButton* Button1 = nullptr; // "Send request (ctrl+r)"
    QPushButton* bCancel = nullptr; // "Annulla": ends the request or sign-in under way
    QPushButton* Button3 = nullptr; // "Apri progetto"
    QPushButton* Button2 = nullptr; // "Salva progetto con nome.."
    QPushButton* Save = nullptr;
    QPushButton* Button7 = nullptr; // "Identa JSON" (body)
    QPushButton* Button10 = nullptr; // "Crea da - Carica schema"
    QCheckBox* CheckBox4 = nullptr; // "Auto-Timer-Send"

    // API list.
    QWidget* PListURL = nullptr;
    TDBGridImport* DBGridImport2 = nullptr;
    QPushButton* Button15 = nullptr; // "Modulo"
    QPushButton* Button13 = nullptr; // "Chiudi lista"
    QPushButton* Button16 = nullptr; // "Conferma"

    // Reply.
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabResponse = nullptr;
    TSynMemoSQL* Memo1 = nullptr;
    QLabel* LStatus = nullptr; // the reply's status code and reason
    QLineEdit* Root = nullptr;
    QPushButton* Button17 = nullptr; // "Home"
    QPushButton* Button18 = nullptr; // "Modulo"
    TDBGridImport* DBGridImport1 = nullptr;
    QComboBox* Action_cbo = nullptr;
    QLineEdit* Action_URL = nullptr;
    QLineEdit* Action_Root = nullptr;
    QLineEdit* Action_key = nullptr;
    QCheckBox* cboAutoStart = nullptr;
    QPushButton* Button9 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPlainTextEdit* MHader = nullptr;
    QPushButton* Button6 = nullptr; // "Identa JSON" (reply)
    QPushButton* bEstrai = nullptr;
    QPushButton* OpenJSONEd = nullptr;
    QLabel* LInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button8 = nullptr; // "Chiudi"
    QTimer* Timer1 = nullptr;

    QString CurrentFile;
    bool Shown = false;
    QString LastJson;
    // A reply larger than the editor takes whole (WholeReplyChars): kept once, as its UTF-8
    // bytes, while the editor shows its head (ReplyHeadBytes), read-only, and ReplyNote says
    // so; the grid and the extraction read the whole reply. Empty for a reply shown whole.
    QByteArray LargeReply;
    QLabel* ReplyNote = nullptr;
    qsizetype WholeReplyChars = 16 * 1024 * 1024;
    qsizetype ReplyHeadBytes = 1024 * 1024;
    bool ShowsReplyHead() const { return !LargeReply.isEmpty(); }

    // The recent list as the host makes it (the workbench's card list in the rest drawing,
    // filtered by the search box, opening a file on a double click and asking to remove one
    // with Delete); unset, a plain list over a model of the window's own.
    struct RecentList {
        QListView* view = nullptr;
        TListRecentModel* model = nullptr;
        std::function<int()> currentRow; // a model row; -1 with none
        std::function<void(int)> setCurrentRow;
    };
    using RecentListMaker = std::function<RecentList(QWidget* parent, QLineEdit* search,
        std::function<void(const QString&)> open, std::function<void()> remove)>;
    static RecentListMaker& recentListMaker();

    // Set by the main window.
    std::function<void()> OnChiudi;
    std::function<void()> OnJsonEditor;

    // The controls as a setup, and a setup into the controls.
    RestSetup readSetup() const;
    void showSetup(const RestSetup& setup);
    RestConnection readConnection() const;

    // The handlers, as the controls call them.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void SaveClick();
    void Button4Click();
    void Button5Click();
    void Button7Click();
    void Button6Click();
    void Button10Click();
    void Button11Click();
    void Button14Click(); // the API list shown
    void Button16Click();
    void Button17Click();
    void Button19Click();
    void bEstraiClick();
    void DBGrid2DblClick();
    void DBGridImport1DblClick();
    void RefreshTokenClick();
    void cboAutorizeClick();
    void ListRecent1DeleteItem();
    // Opens a configuration; addToRecent as "Apri progetto" does. False when it failed (told).
    bool OpenConfig(const QString& fileName, bool addToRecent);
    // The file browser's choice (FileListBox1Change / DblClick).
    void OpenFromBrowser(const QString& fileName);
    void ShowJsonInGrid(const QString& text);
    // The reply in the grid: the editor's text, or the whole large reply.
    void showReplyInGrid();
    void showLargeReply(QByteArray&& bytes);
    void SetBrowserFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildRequest(QWidget* page);
    void buildParams(QWidget* page);
    void buildAuth(QWidget* page);
    void buildConnection(QWidget* page);
    void buildSide();
    // The steps of the constructor, a page or a group of controls each.
    void buildSwagger();
    QVBoxLayout* buildActions();
    void buildApiList();
    void buildReply();
    QVBoxLayout* buildReplyButtons();
    void arrange(QVBoxLayout* actions, QVBoxLayout* replyButtons);
    void bindEngine();
    void loadRecent();
    void connectButtons();
    void connectEdits();
    void addShortcuts();
    void URLChange();
    void Edit1Change();
    void refreshUrlItems();
    void refreshRecentMenu();
    void writeRecent();
    void addRecent(const QString& file, const QString& method, const QString& url);
    quint16 listenerPort() const; // EditPort's port; throws when it is not one
    void OAut2JSON1StartWeb();
    void OAut2JSON1EndWeb();
    void showResultTable();
    // A request, sign-in or batch under way: the commands that would start another or free
    // the engine are off (their tip says why) and Cancel is on. end() closes the window
    // when a close was asked for meanwhile.
    bool beginBusy();
    void endBusy();
    void setBusyControls(bool busy);
    void closeWhenIdle();
    // Cancel the operation under way; with close, the window goes when it has ended.
    void cancelRunning(bool close);
    // A failure, or "cancelled" in the info label when the user cancelled.
    void showFailure(const std::exception& e);
    bool confirmFiles();
    void applyCertificate();

    std::unique_ptr<TOAut2JSON> m_engine;
    std::unique_ptr<TRestTesterCore> m_core;
    std::unique_ptr<TWebModule1> m_listener;
    std::unique_ptr<plat::MemTable> m_result;
    std::unique_ptr<TJSONtoDataSet> m_converter;
    std::unique_ptr<RestTextSink> m_memo1Sink, m_headerSink, m_infoSink, m_memo2Sink;
    std::unique_ptr<RestProgressSink> m_progressSink;
    TListRecentModel* m_recentModel = nullptr;
    RecentList m_recent;
    QFileSystemModel* m_dirs = nullptr;
    QString m_certPassword;
    QString m_proxyPassword; // the shared settings' proxy password
    bool m_loading = false;
    bool m_folderSaved = false;
    bool m_recentShown = true;
    bool m_busy = false;
    bool m_cancelAsked = false;
    bool m_closeWhenDone = false;
    // The tip and state of each command turned off while busy.
    QHash<QWidget*, QPair<QString, bool>> m_idleState;
};
