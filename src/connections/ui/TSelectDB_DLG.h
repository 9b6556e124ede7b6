#pragma once
// "Seleziona DB": the one dialog in which the user chooses what an origin or destination
// endpoint connects to: the kind (from the endpoint's list of its side, or a tool-bar
// button), then the database, folder, file, server, REST server, Firebase database or CData
// source, with the login, further parameters and the delimited-text options. "Test" tries
// the connection; "Conferma" checks everything, tries the connection, hands the choice to
// the endpoint and remembers it per kind. The work is done by the selection core
// (SelectionChoice, SelectionSettings, SelectionKinds); this window only holds the controls.

#include "endpoints/core/SelectionChoice.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class ChoiceList;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TImporter;
class TWbLabel;

class TSelectDB_DLG : public QDialog {
public:
    // The dialog is wired into the endpoint (its kind list, ODBC list and kind-change
    // event) from construction until it closes.
    TSelectDB_DLG(TImporter* importer, bool isDest, int presetKind = selection::kNoPreset,
        QWidget* parent = nullptr);
    ~TSelectDB_DLG() override;

    TImporter* Importer = nullptr;
    int IsDest = 0;
    int PresetKind = selection::kNoPreset;
    QStringList ConnParams;
    bool AllowOAuth = true;
    bool UseOAuth = false;

    // The endpoint reported a new kind: pages, fields and help follow it.
    void ChangeDriver();
    // A tool-bar button by its tag, as a click does.
    void SpeedButton1Click(int tag);
    // A CData source button by its tag.
    void TExcelClick(int tag);
    // The sign-in window of a cloud source (TOaut2Form); its OK confirms the choice.
    void signIn(int tag);
    // "Conferma": true when the endpoint took the choice and the dialog closed.
    bool Button1Click();
    // "Test" of the "Firedac " page; true when the connection opened.
    bool Button3Click();
    // The "Catalogo" and "Schema" lists as they drop down: what the last successful "Test"
    // found (an empty entry first), or a hint to test first.
    void ECatalogoDropDown();
    void ESchemaDropDown();
    // Points a destination at a driver and an existing connection's parameters without
    // showing the window, then confirms.
    bool SelectDriver(const QString& driverId, const QStringList& connectionParams);

    // What the controls hold, as the core reads it.
    selection::Choice choice() const;
    // The delimited-text options for the endpoint after OK, under its control names.
    QVariantMap textOutputs() const;

    selection::Page activePage() const { return m_page; }
    QComboBox* kindList() const { return m_cboOrg; }
    bool kindButtonVisible(int tag) const;

protected:
    void done(int result) override;

private:
    void build();
    // The steps of build, a group of controls or a kind's page each.
    void buildKindButtons();
    void buildDriverRows(QVBoxLayout& left);
    QWidget* addPage(const char* name);
    void buildFiredacPage();
    void buildCsvPage();
    void buildRestPage();
    void buildFirebasePage();
    void buildXmlPage();
    void buildCDataPage();
    void buildTxtPage();
    void buildMemTablePage();
    void buildJsonPage();
    void buildHelp(QHBoxLayout& body);
    void FormShow();
    void showPage(selection::Page page);
    void fillOptions(const selection::TextOptions& o);
    void BSelectClick();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button9Click();
    void Button10Click();
    // "Test" of the "Rest" page: shows the server's first table name, or the error.
    void Button12Click();
    // ".." of "Profilo": the profile chooser on the page's server; "Profilo" takes the choice.
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void ReadConnectionParams(const QStringList& lines);
    void detach();

    selection::Page m_page = selection::Page::None;
    selection::EndpointKind m_before;
    // The catalogs and schemas of the last successful "Test" of the current kind.
    selection::CatalogLists m_lists;
    bool m_listed = false;
    bool m_attached = false;
    bool m_confirmed = false;
    std::unique_ptr<ChoiceList> m_kindBinding;
    std::unique_ptr<ChoiceList> m_odbcBinding;

    QComboBox* m_cboOrg = nullptr;
    QLabel* m_odbcLabel = nullptr;
    QComboBox* m_cboODBC = nullptr;
    QLabel* m_dbLabel = nullptr;
    QLineEdit* m_EDBase = nullptr;
    QPushButton* m_BSelect = nullptr;
    QPlainTextEdit* m_help = nullptr;
    TWbLabel* m_link = nullptr;
    QLabel* m_driverNote = nullptr;
    QWidget* m_toolBar = nullptr;
    QList<QToolButton*> m_kindButtons;
    QStackedWidget* m_pages = nullptr;

    // "Firedac "
    QLineEdit* m_EUser = nullptr;
    QLineEdit* m_EPass = nullptr;
    QComboBox* m_ECatalogo = nullptr;
    QComboBox* m_ESchema = nullptr;
    QPlainTextEdit* m_Params = nullptr;
    QListWidget* m_ListBox1 = nullptr;
    // "Csv,Txt"
    QLineEdit* m_separator = nullptr;
    QCheckBox* m_tab = nullptr;
    QLineEdit* m_delimiter = nullptr;
    QCheckBox* m_withNames = nullptr;
    QSpinBox* m_ignoreRows = nullptr;
    QLineEdit* m_csvFilter = nullptr;
    QLineEdit* m_lineFilter = nullptr;
    QCheckBox* m_allPos = nullptr;
    QCheckBox* m_correct = nullptr;
    QCheckBox* m_disableOptimize = nullptr;
    QLabel* m_fieldSizeLabel = nullptr;
    QSpinBox* m_fieldSize = nullptr;
    QCheckBox* m_script = nullptr;
    QList<QPushButton*> m_createButtons;
    // "Rest"
    QLineEdit* m_restUrl = nullptr;
    QLineEdit* m_restPort = nullptr;
    QLineEdit* m_restKey = nullptr;
    QLineEdit* m_restProfile = nullptr;
    QLineEdit* m_restCatalog = nullptr;
    QLineEdit* m_restSchema = nullptr;
    QSpinBox* m_restPage = nullptr;
    QSpinBox* m_restThreads = nullptr;
    QCheckBox* m_restLocalSql = nullptr;
    QCheckBox* m_restNoJson = nullptr;
    // "Firebase"
    QLineEdit* m_fbEmail = nullptr;
    QLineEdit* m_fbPassword = nullptr;
    QLineEdit* m_fbApiKey = nullptr;
    QLineEdit* m_fbUrl = nullptr;
    QLineEdit* m_fbRoot = nullptr;
    QSpinBox* m_fbDepth = nullptr;
    // "XML"
    QCheckBox* m_xmlAnalyze = nullptr;
    QCheckBox* m_xmlDup = nullptr;
    // "CDATA"
    QLabel* m_cdataDriver = nullptr;
    QPushButton* m_cdataTest = nullptr;
    // "Txt "
    QLabel* m_layoutLabel = nullptr;
    QLineEdit* m_txtFilter = nullptr;
    // "MemTable"
    QLineEdit* m_memFilter = nullptr;
    // "JSON"
    QCheckBox* m_jsonFile = nullptr;
    QPushButton* m_jsonConfig = nullptr;
    QPlainTextEdit* m_jsonMemo = nullptr;
    QLineEdit* m_jsonExt = nullptr;
};
