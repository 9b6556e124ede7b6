/*
 * Lets the user choose what kind of database, file or service one endpoint (TImporter) reads from
 * or writes to, and how to reach it. The constructor builds the widgets, then FormShow() takes a
 * snapshot of the endpoint, lends it the two driver combos and installs ChangeDriver() as its
 * callback, which refills the fields for the chosen kind. choice() gathers the widgets into one
 * plain value; Button1Click() checks it, tries the connection where the page has one, applies it
 * to the endpoint and remembers it. Leaving without confirming writes the snapshot back, and
 * detach() then withdraws the lent pointers.
 */
#include "connections/ui/TSelectDB_DLG.h"

#include "connections/ui/SelectionWidgets.h"
#include "endpoints/core/FirebaseSettings.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "web/ui/TWbLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using plat::txt;

using selection::Page;

namespace {

// Joins the parts of a REST connection text in the fixed order URL, port, key. ChangeDriver() and
// choice() split on it and read the parts by position, and the REST test and profile buttons build
// the text the same way.
constexpr QChar kSep = plat::marks::TokenEnd;
const QString kMakerSite = QStringLiteral("https://www.brenvale.com");

QLineEdit* edit(QWidget* parent, const char* name, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Masking changes the display alone; text() still returns what was typed.
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, bool on = false)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(on);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value, int step = 1)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range must be set before the value. A new QSpinBox ends at 99, so setting 255 first for
    // the field size would be cut to 99 and stay there once the range became 50 to 4000.
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// A combo box that tells before its list drops down, so the list can be filled first.
class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // May be left empty; the list then opens with the items it already has.
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        // The base class builds the popup from the items present at this moment, so the callback
        // has to have filled the list by now.
        QComboBox::showPopup();
    }
};

// One source on the CDATA page. Its position in kCData is the tag passed to TExcelClick() and
// stored in the endpoint's CDataIndex.
struct CDataSource {
    const char* hint;
    // True when the user supplies a path, URL or name: the database row is shown and text serves
    // as its tooltip. False hides the row and writes text into the field itself.
    bool field;
    const char* label;
    const char* text; // put into the field (hint when the field is shown)
    // Caption and pattern split by a bar; it becomes the endpoint's FiltroFile, which
    // BSelectClick() hands to the file chooser.
    const char* filter;
    // Becomes the endpoint's TipoFile, and with it the default extension in the file chooser.
    const char* code;
};

// The order is part of the contract. TExcelClick() singles out 7 and treats 11 and above as
// sources without a preset text, signIn() tests for 5 and 8, and the parameter editors switch on
// 0, 1, 9 and 10. Inserting a row in the middle shifts these meanings and those of stored
// CDataIndex values; a new length also has to be carried into the loops and range checks that use
// 15.
const CDataSource kCData[15] = {
    { "MS Excel", true, "Excel File", "Insert ExcelFile Path", "Excel|*.xlsx", "xlsx" },
    { "Excel Online", true, "Database Name", "Insert URL Excel", "Excel|*.xlsx", "xlsx" },
    { "Gmail google", false, "", "Gmail", "Excel|*.xlsx", "xlsx" },
    { "Google Sheet", false, "", "Google Sheet", "Excel|*.xlsx", "xlsx" },
    { "Google Calendar", false, "", "Google Calendar", "Excel|*.xlsx", "xlsx" },
    { "Mailchimp", false, "", "Insert MailChimp ApyKey", "Excel|*.xlsx", "xlsx" },
    { "File CSV", true, "CSV File", "Insert CSV Path", "CSV File|*.csv", "csv" },
    { "Ms Access", true, "MDB File", "Insert Ms-Access DB Path", "MDB File|*.mdb", "mdb" },
    { "Linkedin", false, "", "Insert LinkedIn ApyKey", "Excel|*.xlsx", "xlsx" },
    { "XML file", true, "XML File", "Insert XML file Path", "XML File|*.xml", "xml" },
    { "json file", true, "JSON File", "Insert JSON file Path", "JSON File|*.json", "json" },
    { "Salesforce", false, "", "", "Excel|*.xlsx", "xlsx" },
    { "Amazon Aws", false, "", "", "Excel|*.xlsx", "xlsx" },
    { "Amazon Dynamodb", false, "", "", "Excel|*.xlsx", "xlsx" },
    { "Azure MS", false, "", "", "Excel|*.xlsx", "xlsx" },
};

} // namespace

// The importer must not be null and must outlive the dialog: FormShow() runs here and disconnects
// and changes it before the dialog is even shown. A negative presetKind is brought to the one
// value kNoPreset, which FormShow() compares against.
TSelectDB_DLG::TSelectDB_DLG(TImporter* importer, bool isDest, int presetKind, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
    , IsDest(isDest ? 1 : 0)
    , PresetKind(presetKind < 0 ? selection::kNoPreset : presetKind)
{
    setObjectName(QStringLiteral("TSelectDB_DLG"));
    build();
    FormShow();
}

// Covers a dialog destroyed without passing through done(). After done() the m_attached flag is
// already false, so the snapshot is not written back a second time over later changes to the
// endpoint.
TSelectDB_DLG::~TSelectDB_DLG()
{
    // A dialog that goes without being confirmed leaves the endpoint as it found it.
    if (!m_confirmed && m_attached)
        selection::restore(*Importer, m_before);
    // Has to follow the restore, because it clears the flag that the restore depends on. It also
    // has to run before the members go, since the endpoint still points to the two combo bindings.
    detach();
}

// The order of the steps matters, since later ones use widgets that earlier ones created: the tool
// bar, the stack that holds the pages, the link made by buildHelp() and the two combos wrapped at
// the end.
void TSelectDB_DLG::build()
{
    auto* root = new QVBoxLayout(this);
    buildKindButtons();
    root->addWidget(m_toolBar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    buildDriverRows(*left);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Pages are found by position, not by name: showPage() uses int(Page) as the stack index. This
    // call and the build calls below must therefore keep the order of the Page enumerators, with
    // the empty page first.
    addPage("None");
    buildFiredacPage();
    buildCsvPage();
    buildRestPage();
    buildFirebasePage();
    buildXmlPage();
    buildCDataPage();
    buildTxtPage();
    buildMemTablePage();
    buildJsonPage();
    left->addWidget(m_pages, 1);
    m_driverNote = new QLabel(this);
    m_driverNote->setObjectName(QStringLiteral("LDriverNote"));
    m_driverNote->setWordWrap(true);
    m_driverNote->setStyleSheet(QStringLiteral("color: #b00020"));
    left->addWidget(m_driverNote);
    body->addLayout(left, 3);

    buildHelp(*body);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    // The link is created in buildHelp(), which is why that call comes before the button row.
    buttons->addWidget(m_link);
    auto* ok = button(this, "Button1", plat::txt("TSelectDB_DLG_Conferma", "Conferma"));
    auto* cancel = button(this, "Button2", plat::txt("TSelectDB_DLG_Annulla", "Annulla"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The bindings wrap existing combos, so they come last. The dialog owns them and FormShow()
    // lends plain pointers to the endpoint, which detach() takes back.
    m_kindBinding = std::make_unique<ComboChoiceList>(m_cboOrg);
    m_odbcBinding = std::make_unique<ComboChoiceList>(m_cboODBC);
}

// The kind buttons in rows of eight: one long bar would hide most of them.
void TSelectDB_DLG::buildKindButtons()
{
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto* grid = new QGridLayout(m_toolBar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    int n = 0;
    for (const selection::Kind& k : selection::kinds()) {
        // Kinds without a button are skipped before n is counted up, so they leave no hole in the
        // grid.
        if (k.button < 0)
            continue;
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(k.button));
        // The one button the kind table names in Italian gets its English from the table.
        const QString text = k.button == 11
            ? plat::txt("TSelectDB_DLG_SpeedButton11", "TXT con tracciato")
            : k.buttonText;
        b->setText(text.trimmed());
        b->setToolTip(text);
        // FormShow() and kindButtonVisible() find a button again through this property, so its
        // place in the grid is free to change.
        b->setProperty("tag", k.button);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A copy for the lambda, which runs long after the loop's reference k is gone.
        const int tag = k.button;
        connect(b, &QToolButton::clicked, this, [this, tag] { SpeedButton1Click(tag); });
        // Row is n / 8 and column is n % 8: the tenth button has n = 9 and lands in row 1, column
        // 1.
        grid->addWidget(b, n / 8, n % 8);
        ++n;
        m_kindButtons << b;
    }
}

// The driver, its ODBC kind and the database name, above the kind's page.
void TSelectDB_DLG::buildDriverRows(QVBoxLayout& left)
{
    auto* top = new QFormLayout;
    m_cboOrg = new QComboBox(this);
    m_cboOrg->setObjectName(QStringLiteral("cboOrg"));
    m_cboOrg->setMinimumContentsLength(24);
    top->addRow(txt("SDB_L1", "Seleziona Driver DB"), m_cboOrg);
    // The label is kept as a member because ChangeDriver() shows and hides it together with the
    // ODBC combo.
    m_odbcLabel = new QLabel(txt("SDB_L2", "Tipo Driver ODBC"), this);
    m_cboODBC = new QComboBox(this);
    m_cboODBC->setObjectName(QStringLiteral("cboODBC"));
    top->addRow(m_odbcLabel, m_cboODBC);
    // ChangeDriver() and TExcelClick() rewrite this caption, since the field below holds a file, a
    // folder or a URL depending on the kind.
    m_dbLabel = new QLabel(plat::txt("TSelectDB_DLG_DatabaseName", "Database Name"), this);
    m_dbLabel->setObjectName(QStringLiteral("DatabaseName"));
    auto* dbRow = new QHBoxLayout;
    m_EDBase = edit(this, "EDBase");
    m_BSelect = button(this, "BSelect", QStringLiteral(".."));
    m_BSelect->setMaximumWidth(32);
    auto* tempDir = button(this, "Image1", plat::txt("TSelectDB_DLG_Tmp", "tmp"));
    tempDir->setToolTip(plat::txt("TSelectDB_DLG_SelTempDir", "Sel temp dir"));
    // Narrow, as long as the caption of the language fits.
    tempDir->setMaximumWidth(
        std::max(40, tempDir->fontMetrics().horizontalAdvance(tempDir->text()) + 12));
    dbRow->addWidget(m_EDBase);
    dbRow->addWidget(m_BSelect);
    dbRow->addWidget(tempDir);
    top->addRow(m_dbLabel, dbRow);
    left.addLayout(top);
    connect(m_BSelect, &QPushButton::clicked, this, [this] { BSelectClick(); });
    connect(tempDir, &QPushButton::clicked, this,
        [this] { m_EDBase->setText(plat::Folders::tempDir()); });
}

// Appends an empty page and returns it for the caller to fill. The name serves as object name
// only; the index comes from the order of the calls.
QWidget* TSelectDB_DLG::addPage(const char* name)
{
    auto* w = new QWidget(m_pages);
    w->setObjectName(QString::fromLatin1(name));
    m_pages->addWidget(w);
    return w;
}

// The page of "Firedac ".
void TSelectDB_DLG::buildFiredacPage()
{
    QWidget* w = addPage("Firedac");
    auto* f = new QFormLayout(w);
    m_EUser = edit(w, "EUser");
    m_EPass = edit(w, "EPass", true);
    // Filled on opening with the catalogs that the last successful test brought back, so opening
    // the list does not itself connect to the server.
    auto* catalog = new DropDownCombo(w);
    catalog->onDropDown = [this] { ECatalogoDropDown(); };
    m_ECatalogo = catalog;
    m_ECatalogo->setObjectName(QStringLiteral("ECatalogo"));
    // Editable, so a catalog can be typed without running the test first.
    m_ECatalogo->setEditable(true);
    auto* schema = new DropDownCombo(w);
    schema->onDropDown = [this] { ESchemaDropDown(); };
    m_ESchema = schema;
    m_ESchema->setObjectName(QStringLiteral("ESchema"));
    m_ESchema->setEditable(true);
    m_Params = new QPlainTextEdit(w);
    m_Params->setObjectName(QStringLiteral("Params"));
    m_Params->setPlaceholderText(
        plat::txt("TSelectDB_DLG_Server127001Port5432", "Server=127.0.0.1\nPort=5432"));
    m_Params->setMaximumHeight(80);
    m_ListBox1 = new QListWidget(w);
    m_ListBox1->setObjectName(QStringLiteral("ListBox1"));
    m_ListBox1->setMaximumHeight(90);
    auto* buttons = new QHBoxLayout;
    auto* test = button(w, "Button3", plat::txt("TSelectDB_DLG_Test", "Test"));
    auto* params = button(w, "Button4", plat::txt("TSelectDB_DLG_Parametri", "Parametri"));
    buttons->addWidget(params);
    buttons->addWidget(test);
    buttons->addStretch();
    f->addRow(plat::txt("TSelectDB_DLG_UserName", "User Name"), m_EUser);
    f->addRow(plat::txt("TSelectDB_DLG_Password", "Password"), m_EPass);
    f->addRow(plat::txt("TSelectDB_DLG_Catalogo", "Catalogo"), m_ECatalogo);
    f->addRow(plat::txt("TSelectDB_DLG_Schema", "Schema"), m_ESchema);
    f->addRow(plat::txt("TSelectDB_DLG_AltriParametri", "Altri parametri"), m_Params);
    f->addRow(buttons);
    f->addRow(m_ListBox1);
    connect(test, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(params, &QPushButton::clicked, this, [this] { Button4Click(); });
}

// The page of "Csv,Txt".
void TSelectDB_DLG::buildCsvPage()
{
    QWidget* w = addPage("Csv");
    auto* f = new QFormLayout(w);
    auto* sepRow = new QHBoxLayout;
    m_separator = edit(w, "Edit1");
    m_separator->setMaximumWidth(60);
    // A tab has its own check box because the Tab key moves the focus on instead of entering a
    // character in a line edit.
    m_tab = check(w, "VK_TAB", txt("TSelectDB_DLG.VK_TAB", "Tabulazione"));
    sepRow->addWidget(m_separator);
    sepRow->addWidget(m_tab);
    sepRow->addStretch();
    m_delimiter = edit(w, "Edit2");
    m_delimiter->setMaximumWidth(60);
    m_withNames = check(
        w, "CheckBox1", plat::txt("TSelectDB_DLG_1RigaNomiCampi", "1 riga nomi campi"), true);
    m_ignoreRows = spin(w, "IgnoreRows", 0, 100, 0);
    m_csvFilter = edit(w, "EFilterCSV");
    m_lineFilter = edit(w, "EFiltroCSV");
    m_allPos = check(w, "cboAllPos",
        plat::txt("TSelectDB_DLG_OppureCheContengonoIlTesto", "oppure che contengono il testo"));
    m_correct = check(w, "cboCorreggi",
        plat::txt("TSelectDB_DLG_CorreggiIlFileConLoStessoNumDiSperat",
            "Correggi il file con lo stesso num. di speratori"));
    m_disableOptimize = check(w, "cboDisableOptimize",
        plat::txt("TSelectDB_DLG_DisabilitaAnalyzeFile", "disabilita analyze file "));
    m_fieldSizeLabel = new QLabel(plat::txt("TSelectDB_DLG_FieldSize", "Field size"), w);
    m_fieldSize = spin(w, "LS1", 50, 4000, 255);
    m_script
        = check(w, "FileScript", plat::txt("TSelectDB_DLG_FileWithScript", "File with script"));
    auto* create = button(w, "Button7",
        plat::txt("TSelectDB_DLG_CreaTabellaDestinazione", "Crea tabella destinazione"));
    // Collected so that ChangeDriver() can show the create buttons of the various pages for a
    // destination and hide them for a source.
    m_createButtons << create;
    f->addRow(plat::txt("TSelectDB_DLG_SeparatoreCampi", "Separatore campi"), sepRow);
    f->addRow(plat::txt("TSelectDB_DLG_DelimitatoreTesto", "Delimitatore Testo"), m_delimiter);
    f->addRow(m_withNames);
    f->addRow(
        plat::txt("TSelectDB_DLG_IgnoraLePrimeNRighe", "Ignora le prime N.righe"), m_ignoreRows);
    f->addRow(plat::txt("TSelectDB_DLG_FiltriFileSecondariSeparareDa",
                  "Filtri file secondari (separare da ;)"),
        m_csvFilter);
    f->addRow(plat::txt("TSelectDB_DLG_SoloLeRigheCheInizianoConIlTesto",
                  "Solo le righe che iniziano con il testo"),
        m_lineFilter);
    f->addRow(m_allPos);
    f->addRow(m_correct);
    f->addRow(m_disableOptimize);
    f->addRow(m_fieldSizeLabel, m_fieldSize);
    f->addRow(m_script);
    f->addRow(create);
    // The separator is hidden but its text stays, so unticking the box brings the former character
    // back.
    connect(
        m_tab, &QCheckBox::toggled, m_separator, [this](bool on) { m_separator->setVisible(!on); });
    // Runs when the box changes. fillOptions() sets the same visibility itself, because toggled is
    // not emitted when the box already has the value it is given.
    connect(m_disableOptimize, &QCheckBox::toggled, this, [this](bool on) {
        m_fieldSize->setVisible(on);
        m_fieldSizeLabel->setVisible(on);
    });
    // This and the next handler keep the two options from being on together, while both may be
    // off. Unticking the other box fires its handler with false, which does nothing, so the two do
    // not call each other in a loop.
    connect(m_allPos, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_correct->setChecked(false);
    });
    connect(m_correct, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_allPos->setChecked(false);
    });
    connect(create, &QPushButton::clicked, this, [this] { Button7Click(); });
}

// The page of "Rest".
void TSelectDB_DLG::buildRestPage()
{
    QWidget* w = addPage("Rest");
    auto* f = new QFormLayout(w);
    m_restUrl = edit(w, "EURL");
    m_restUrl->setToolTip(plat::txt("TSelectDB_DLG_Http127001", "http://127.0.0.1"));
    m_restPort = edit(w, "EPort");
    m_restPort->setToolTip(QStringLiteral("8080"));
    m_restKey = edit(w, "EApyKey", true);
    auto* profRow = new QHBoxLayout;
    m_restProfile = edit(w, "EProfilo");
    auto* prof = button(w, "Button13", QStringLiteral(".."));
    prof->setMaximumWidth(32);
    profRow->addWidget(m_restProfile);
    profRow->addWidget(prof);
    m_restCatalog = edit(w, "ECatalogoRest");
    m_restSchema = edit(w, "ESchemaRest");
    // The step of 50 is cut off at the limits: one step down from 0 gives -1 rather than -50, and
    // one step up from 0 gives 50.
    m_restPage = spin(w, "Paginazione", -1, 3000, 0, 50);
    m_restThreads = spin(w, "Thread", 1, 20, 5);
    auto* proxy
        = check(w, "ProxySetting", plat::txt("TSelectDB_DLG_ProxySetting", "Proxy Setting"));
    proxy->setEnabled(false);
    m_restLocalSql
        = check(w, "UseLocalSQL", plat::txt("TSelectDB_DLG_UseLOCALSQL", "Use LOCAL SQL"));
    m_restNoJson = check(w, "NotUseJSON",
        plat::txt("TSelectDB_DLG_NotUseFiredacJSONFormat", "Not Use Firedac JSON Format"));
    auto* buttons = new QHBoxLayout;
    auto* defaults
        = button(w, "Button10", plat::txt("TSelectDB_DLG_DefaultParams", "Default Params"));
    auto* test = button(w, "Button12", plat::txt("TSelectDB_DLG_Test", "Test"));
    buttons->addWidget(defaults);
    buttons->addWidget(test);
    buttons->addStretch();
    f->addRow(QStringLiteral("URL"), m_restUrl);
    f->addRow(plat::txt("TSelectDB_DLG_Port", "Port"), m_restPort);
    f->addRow(plat::txt("TSelectDB_DLG_ApyKey", "ApyKey"), m_restKey);
    f->addRow(plat::txt("TSelectDB_DLG_Profilo", "Profilo"), profRow);
    f->addRow(plat::txt("TSelectDB_DLG_Catalogo", "Catalogo"), m_restCatalog);
    f->addRow(plat::txt("TSelectDB_DLG_Schema", "Schema"), m_restSchema);
    f->addRow(plat::txt("TSelectDB_DLG_Paginazione", "Paginazione"), m_restPage);
    f->addRow(plat::txt("TSelectDB_DLG_Thread", "Thread"), m_restThreads);
    f->addRow(proxy);
    f->addRow(m_restLocalSql);
    f->addRow(m_restNoJson);
    f->addRow(buttons);
    connect(defaults, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(test, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(prof, &QPushButton::clicked, this, [this] { Button13Click(); });
}

// The page of "Firebase".
void TSelectDB_DLG::buildFirebasePage()
{
    QWidget* w = addPage("Firebase");
    auto* f = new QFormLayout(w);
    m_fbEmail = edit(w, "eEmail");
    m_fbPassword = edit(w, "ePassword", true);
    m_fbApiKey = edit(w, "eApiKey");
    m_fbUrl = edit(w, "eDatabaseURL");
    m_fbRoot = edit(w, "eRoot");
    // Stays in place until ChangeDriver() reads a stored Firebase setting that is long enough to
    // include a root.
    m_fbRoot->setText(QStringLiteral("users"));
    m_fbDepth = spin(w, "ElementsDepth", 1, 10, 1);
    auto* test = button(w, "Button9", plat::txt("TSelectDB_DLG_Test", "Test"));
    auto* create = button(w, "Button8",
        plat::txt("TSelectDB_DLG_CreaSchemaDestinazioneNellaCartellaD",
            "   Crea schema destinazione nella cartella database name   "));
    m_createButtons << create;
    f->addRow(plat::txt("TSelectDB_DLG_Email", "Email"), m_fbEmail);
    f->addRow(plat::txt("TSelectDB_DLG_Password", "Password"), m_fbPassword);
    f->addRow(plat::txt("TSelectDB_DLG_ApiKey", "ApiKey"), m_fbApiKey);
    f->addRow(plat::txt("TSelectDB_DLG_DatabaseURL", "Database URL"), m_fbUrl);
    f->addRow(plat::txt("TSelectDB_DLG_RootNode", "Root Node"), m_fbRoot);
    f->addRow(plat::txt("TSelectDB_DLG_ElementsDepth", "ElementsDepth"), m_fbDepth);
    f->addRow(test);
    f->addRow(create);
    connect(test, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(create, &QPushButton::clicked, this, [this] { Button7Click(); });
}

// The page of "XML".
void TSelectDB_DLG::buildXmlPage()
{
    QWidget* w = addPage("Xml");
    auto* f = new QVBoxLayout(w);
    m_xmlAnalyze
        = check(w, "AnalizeText", plat::txt("TSelectDB_DLG_AnalizeText", "Analize Text"), true);
    m_xmlDup = check(
        w, "TagDuplicati", plat::txt("TSelectDB_DLG_TagCheckDuplicati", "Tag Check duplicati"));
    f->addWidget(m_xmlAnalyze);
    f->addWidget(m_xmlDup);
    f->addStretch();
}

// The page of "CDATA".
void TSelectDB_DLG::buildCDataPage()
{
    QWidget* w = addPage("CData");
    auto* f = new QVBoxLayout(w);
    auto* bar = new QHBoxLayout;
    auto* bar2 = new QHBoxLayout;
    // The loop index is the tag and the kCData row. The first eight buttons go into the upper bar
    // and the other seven into the lower one.
    for (int i = 0; i < 15; ++i) {
        auto* b = new QToolButton(w);
        b->setObjectName(QStringLiteral("TExcel%1").arg(i));
        b->setText(QString::fromLatin1(kCData[i].hint));
        b->setToolTip(QString::fromLatin1(kCData[i].hint));
        connect(b, &QToolButton::clicked, this, [this, i] { TExcelClick(i); });
        (i < 8 ? bar : bar2)->addWidget(b);
    }
    bar->addStretch();
    bar2->addStretch();
    m_cdataDriver = new QLabel(w);
    m_cdataDriver->setObjectName(QStringLiteral("LDriverCData"));
    auto* other = button(w, "Button14", plat::txt("TSelectDB_DLG_FiredacOther", "Firedac other.."));
    m_cdataTest = button(w, "Button15", plat::txt("TSelectDB_DLG_Test", "Test"));
    // Hidden until TExcelClick() has picked a source, because Button15Click() derives its
    // parameters from that source.
    m_cdataTest->setVisible(false);
    f->addLayout(bar);
    f->addLayout(bar2);
    f->addWidget(m_cdataDriver);
    auto* config = new TWbLabel(
        plat::txt("TSelectDB_DLG_CDataConfig", "CData Config"), kMakerSite, TURLType::lnHttps, w);
    config->setObjectName(QStringLiteral("CDataConfig"));
    f->addWidget(config);
    auto* row = new QHBoxLayout;
    row->addWidget(other);
    row->addWidget(m_cdataTest);
    row->addStretch();
    f->addLayout(row);
    f->addStretch();
    connect(other, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(m_cdataTest, &QPushButton::clicked, this, [this] { Button15Click(); });
}

// The page of "Txt ".
void TSelectDB_DLG::buildTxtPage()
{
    QWidget* w = addPage("Txt");
    auto* f = new QFormLayout(w);
    auto* row = new QHBoxLayout;
    auto* nuovo
        = button(w, "Button5", plat::txt("TSelectDB_DLG_NuovoTracciato", "Nuovo tracciato"));
    auto* usa = button(
        w, "Button6", plat::txt("TSelectDB_DLG_UsaTracciatoEsistente", "Usa tracciato esistente"));
    row->addWidget(nuovo);
    row->addWidget(usa);
    row->addStretch();
    // Shows the endpoint's FileTracciato. FormShow(), Button5Click() and Button6Click() refresh
    // it, as it does not follow the endpoint by itself.
    m_layoutLabel = new QLabel(w);
    m_layoutLabel->setObjectName(QStringLiteral("LTracciato"));
    m_txtFilter = edit(w, "EFilterTxt");
    f->addRow(row);
    f->addRow(m_layoutLabel);
    f->addRow(plat::txt("TSelectDB_DLG_FiltroFileOltreTxtSeparareDa",
                  "Filtro file oltre *.txt (separare da ;)"),
        m_txtFilter);
    connect(nuovo, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(usa, &QPushButton::clicked, this, [this] { Button6Click(); });
}

// The page of "MemTable".
void TSelectDB_DLG::buildMemTablePage()
{
    QWidget* w = addPage("MemTable");
    auto* f = new QFormLayout(w);
    m_memFilter = edit(w, "EFilterMem");
    // A starting value: fillOptions() replaces it with the stored options, and a preset that
    // brings its own filter replaces that in turn.
    m_memFilter->setText(QStringLiteral("*.mem"));
    auto* create = button(w, "Button16",
        plat::txt("TSelectDB_DLG_CreaTabellaDestinazione", "Crea tabella destinazione"));
    m_createButtons << create;
    f->addRow(plat::txt("TSelectDB_DLG_FiltriFileSecondariSeparareDa",
                  "Filtri file secondari (separare da ;)"),
        m_memFilter);
    f->addRow(create);
    connect(create, &QPushButton::clicked, this, [this] { Button7Click(); });
}

// The page of "JSON".
void TSelectDB_DLG::buildJsonPage()
{
    QWidget* w = addPage("Json");
    auto* f = new QFormLayout(w);
    m_jsonFile = check(w, "JFile", plat::txt("TSelectDB_DLG_JSonFile", "JSon File"), true);
    m_jsonConfig
        = button(w, "ConfigAPIREST", plat::txt("TSelectDB_DLG_ConfigAPIREST", "Config API REST"));
    // The box above is ticked before its handler is connected, so the state that belongs to it,
    // button and memo disabled, has to be set by hand here.
    m_jsonConfig->setEnabled(false);
    m_jsonMemo = new QPlainTextEdit(w);
    m_jsonMemo->setEnabled(false);
    m_jsonMemo->setMaximumHeight(80);
    m_jsonExt = edit(w, "EJsonExt");
    m_jsonExt->setText(QStringLiteral("*.json"));
    f->addRow(m_jsonFile);
    f->addRow(QStringLiteral("*.json"), m_jsonExt);
    f->addRow(m_jsonConfig);
    f->addRow(m_jsonMemo);
    // A JSON file and a REST configuration exclude each other: ticked leaves the file pattern,
    // unticked enables the configuration button and the memo.
    connect(m_jsonFile, &QCheckBox::toggled, this, [this](bool on) {
        m_jsonExt->setVisible(on);
        m_jsonConfig->setEnabled(!on);
        m_jsonMemo->setEnabled(!on);
    });
}

// The help beside the fields and its link.
void TSelectDB_DLG::buildHelp(QHBoxLayout& body)
{
    auto* right = new QVBoxLayout;
    m_help = new QPlainTextEdit(this);
    m_help->setObjectName(QStringLiteral("Memo1"));
    m_help->setReadOnly(true);
    // The help is read beside the fields, wide enough for a parameter line.
    m_help->setMinimumWidth(300);
    m_help->setPlainText(QStringLiteral("Uso dei DRIVER ODBC"));
    // Made here but placed by build() in the button row. ChangeDriver() resets its target whenever
    // the kind changes.
    m_link
        = new TWbLabel(txt("SDB_W1", "Maggiori informazioni"), kMakerSite, TURLType::lnHttps, this);
    m_link->setObjectName(QStringLiteral("W1"));
    right->addWidget(m_help, 1);
    body.addLayout(right, 2);
}

// Binds the dialog to the endpoint and chooses the opening state. Later steps override earlier
// ones: the endpoint's or remembered kind, then the stored text options, then the preset, then the
// remembered database if the field is still empty.
void TSelectDB_DLG::FormShow()
{
    TImporter& e = *Importer;
    selection::SelectionSettings::ensureFolder();
    showPage(Page::None);
    m_layoutLabel->setText(e.FileTracciato);

    // Has to be taken before the disconnect and the driver changes below, since this is the state
    // that a cancelled dialog puts back.
    m_before = selection::remember(e);
    e.Disconnect();
    // The endpoint does not own these two bindings; detach() must clear them before the dialog
    // goes.
    e.SetOrgDriver(m_kindBinding.get());
    e.Driver = m_odbcBinding.get();
    // The lambda captures this, so it too must be cleared before the dialog is destroyed.
    e.OnChangeDriver = [this](QObject*) { ChangeDriver(); };
    // From here on the snapshot is valid and the endpoint points into the dialog. done(), the
    // destructor and detach() act only while this is set.
    m_attached = true;
    // Starts with no kind selected, so the test for a negative index below can tell whether the
    // endpoint's own code gave a match.
    m_cboOrg->setCurrentIndex(-1);

    setWindowTitle(plat::txt("TSelectDB_DLG_SelezionaDB", "Seleziona DB")
        + (IsDest ? QStringLiteral(" Destination") : QStringLiteral(" Source")));
    // A destination opens on the kind the endpoint already has. A source skips this and goes
    // straight to the remembered kind.
    if (IsDest)
        m_cboOrg->setCurrentIndex(selection::indexForCode(e.TipoFile));
    for (QToolButton* b : m_kindButtons)
        if (b->property("tag").toInt() == 16)
            b->setVisible(!IsDest);

    const selection::SelectionSettings settings;
    if (m_cboOrg->currentIndex() < 0) {
        const QString remembered = settings.rememberedKind(IsDest);
        // With nothing remembered the first entry is taken. A remembered caption that is no longer
        // in the list makes findText() return -1, so no kind is selected.
        m_cboOrg->setCurrentIndex(remembered.isEmpty()
                ? 0
                : m_cboOrg->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    e.DriverChange(this);
    // Must come after the driver change: ChangeDriver() loads the same widgets from the endpoint,
    // and the options remembered from the last confirmation are meant to win.
    fillOptions(settings.readOptions());
    // isVisibleTo() tells whether the combo would show once the dialog does. isVisible() is still
    // false for every child here, because the dialog has not been shown yet.
    if (m_cboODBC->isVisibleTo(this)) {
        const QString odbc = settings.rememberedOdbcDriver(IsDest);
        const int i = odbc.isEmpty()
            ? 0
            : m_cboODBC->findText(odbc, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A remembered ODBC driver that is not in the list leaves the current selection as it is.
        if (i >= 0)
            m_cboODBC->setCurrentIndex(i);
        e.DriverODBCChange(this);
    }
    // Acts as if the user had pressed the preset's kind button, so it replaces the kind chosen
    // above. A negative button means that there is no preset.
    const selection::Preset p = selection::preset(PresetKind);
    if (p.button >= 0) {
        SpeedButton1Click(p.button);
        if (!p.memFilter.isEmpty())
            m_memFilter->setText(p.memFilter);
    }
    // The database is remembered per side and per kind, so it is looked up once the kind is
    // settled. It does not replace a text that the driver change already put into the field.
    const QString db = settings.rememberedDatabase(IsDest, m_cboOrg->currentText());
    if (m_EDBase->text().isEmpty() && !db.isEmpty())
        m_EDBase->setText(db);

    const bool dbField = m_page != Page::Rest && m_page != Page::Firebase;
    m_EDBase->setVisible(dbField);
    m_dbLabel->setVisible(dbField);
    // This can only narrow what ChangeDriver() decided: a browse button that it hid for this kind
    // stays hidden.
    m_BSelect->setVisible(dbField && m_BSelect->isVisibleTo(this));
    m_toolBar->setVisible(PresetKind == selection::kNoPreset);

    if (m_page == Page::CData) {
        // Reopening on a stored source should only bring its fields back. With sign-in allowed,
        // TExcelClick() could open the sign-in dialog or the parameter editor, and even confirm,
        // while the constructor is still running.
        AllowOAuth = false;
        if (e.CDataIndex >= 0 && e.CDataIndex < 15)
            TExcelClick(e.CDataIndex);
        AllowOAuth = true;
    }
}

// Asks whether the button itself was hidden, so the answer holds before the dialog is shown and
// also while a preset hides the whole bar. An unknown tag gives false.
bool TSelectDB_DLG::kindButtonVisible(int tag) const
{
    for (QToolButton* b : m_kindButtons)
        if (b->property("tag").toInt() == tag)
            return !b->isHidden();
    return false;
}

// m_page is what choice() and the confirmation go by, so pages should be switched through here and
// not on the stack directly. Page::None hides the whole stack.
void TSelectDB_DLG::showPage(Page page)
{
    m_page = page;
    m_pages->setCurrentIndex(int(page));
    m_pages->setVisible(page != Page::None);
}

// Puts stored options into the widgets, the reverse of what choice() does with them. Visibility is
// set explicitly, because a check box that already has the right value emits no toggled signal.
void TSelectDB_DLG::fillOptions(const selection::TextOptions& o)
{
    m_tab->setChecked(o.tab);
    // With a tab as separator the text field keeps its former content, ready for when the box is
    // unticked.
    if (!o.tab)
        m_separator->setText(o.separator);
    m_separator->setVisible(!o.tab);
    m_delimiter->setText(o.delimiter);
    m_txtFilter->setText(o.txtFilter);
    m_csvFilter->setText(o.csvFilter);
    m_memFilter->setText(o.memFilter);
    m_withNames->setChecked(o.withNames);
    m_xmlAnalyze->setChecked(o.xmlAnalyze);
    m_disableOptimize->setChecked(o.disableOptimize);
    m_lineFilter->setText(o.lineFilter);
    // Should both options be set, the later one wins: ticking m_correct unticks m_allPos through
    // its handler.
    m_allPos->setChecked(o.filterAllPos);
    m_correct->setChecked(o.correct);
    m_fieldSize->setValue(o.fieldSize);
    m_fieldSize->setVisible(o.disableOptimize);
    m_fieldSizeLabel->setVisible(o.disableOptimize);
}

// Refills the dialog from the endpoint for the selected kind, as the endpoint's callback and
// directly from SelectDriver(). Whatever was typed for the former kind is lost, so callers that
// want to keep or set a field do it afterwards, as TExcelClick() does with the database.
void TSelectDB_DLG::ChangeDriver()
{
    TImporter& e = *Importer;
    const QString caption = m_cboOrg->currentText();
    const selection::Kind* kind = selection::kindByCaption(caption);
    const bool odbc = caption == QLatin1String("ODBC");
    m_odbcLabel->setVisible(odbc);
    m_cboODBC->setVisible(odbc);
    // A caption missing from the kind table gives a null kind and no browse button.
    // FolderOnDestination offers browsing for a destination but not for a source.
    const bool browse = kind
        && (kind->browse == selection::Browse::File || kind->browse == selection::Browse::Folder
            || (kind->browse == selection::Browse::FolderOnDestination && IsDest));
    m_BSelect->setVisible(browse);

    m_EDBase->clear();
    m_EDBase->setToolTip(QString());
    m_Params->clear();
    // The catalogs and schemas of the last test belong to the former driver, so the drop-downs ask
    // for a new test.
    m_listed = false;
    m_EUser->clear();
    m_EPass->clear();
    m_EPass->setPlaceholderText(QString());

    // A separator that starts with a tab ticks the box; another one goes into the text field.
    const bool tab = e.CSVSeparator.startsWith(QLatin1Char('\t'));
    m_tab->setChecked(tab);
    if (!tab)
        m_separator->setText(e.CSVSeparator);
    m_delimiter->setText(e.CSVTextDelimitaror);
    m_withNames->setChecked(e.CSVWithFieldNames);
    m_xmlAnalyze->setChecked(e.AnalizeText);
    m_ignoreRows->setValue(e.IgnoreTextRowNum);
    m_disableOptimize->setChecked(e.DisableCSVOptimize);
    m_lineFilter->setText(e.CSVTextFilter);
    // The endpoint stores the opposite sense, "starts with the text", while the box means
    // "contains the text", hence the negation.
    m_allPos->setChecked(!e.CSVFiltroInizio);
    m_correct->setChecked(e.CorreggiFileCSV);
    m_fieldSize->setValue(e.CVSFieldSize);
    m_script->setChecked(e.FileTextScript);

    // The page depends on the endpoint's file type, mapping name and whether it runs over a
    // database connection, not on the caption alone.
    showPage(selection::pageFor(
        e.TipoFile, e.MappingName, e.IsDatabase && e.DriverKind() == endpoint::Driver::Connection));
    for (QPushButton* b : m_createButtons)
        b->setVisible(IsDest);

    m_ECatalogo->setEditText(e.GetCatalogo());
    m_ESchema->setEditText(e.GetSchema());
    m_help->clear();
    m_link->Link = kMakerSite;

    // For kinds that work on a folder the same field takes a folder, and the caption says whether
    // it is the origin or the destination.
    if (e.AsFolder())
        m_dbLabel->setText(IsDest
                ? plat::txt("TSelectDB_DLG_DestFolder", "Cartella destinazione")
                : plat::txt("TSelectDB_DLG_OriginFolder", "Cartella con i file dati origine"));
    else
        m_dbLabel->setText(plat::txt("TSelectDB_DLG_DatabaseName", "Database Name"));

    const selection::Help h = selection::help(caption);
    // The settings file's login goes in before the help's defaults, so the default user below
    // fills the field only if the settings gave none.
    if (caption == QLatin1String("Firebird Native")) {
        const selection::Login login
            = selection::defaultFirebirdLogin(selection::SelectionSettings::defaultFile());
        if (m_EUser->text().isEmpty())
            m_EUser->setText(login.user);
        if (m_EPass->text().isEmpty())
            m_EPass->setText(login.password);
    }
    if (!h.user.isEmpty() && m_EUser->text().isEmpty())
        m_EUser->setText(h.user);
    if (!h.database.isEmpty() && m_EDBase->text().isEmpty())
        m_EDBase->setText(h.database);
    const QString helpFile = selection::helpFile(
        plat::Folders::programDir(), plat::Lang::languageNumber(plat::Lang::language()), h.suffix);
    QFile file(helpFile);
    if (!helpFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        m_help->setPlainText(QString::fromUtf8(file.readAll()));
        m_help->setVisible(true);
        // Widens the dialog for the help, and further if the layout needs it: a minimum width of
        // 950 gives 950, one of 700 gives 888. With no readable help file the dialog shrinks to
        // 588.
        resize(qMax(888, minimumSizeHint().width()), height());
    } else {
        m_help->setVisible(false);
        resize(588, height());
    }

    // A kind whose client this system lacks is offered and stored; choosing it says so.
    m_driverNote->clear();
    // Kinds without a driver ID, and IDs the driver table does not know, leave the note empty.
    if (!e.GetDriverID().isEmpty()) {
        const plat::DriverInfo* d = plat::findDriver(e.GetDriverID());
        if (d && d->qtDriver.isEmpty())
            m_driverNote->setText(txt("SDB_NODRV", "%1: %2 non è installato su questo sistema")
                                      .arg(d->caption, d->missingClient));
    }

    // fieldsRead tells how many fields the stored text held, in the order key, URL, root, email. A
    // text with two fills the key and the URL and leaves the root and email as they are.
    const FirebaseSettings fb = FirebaseSettings::parse(e.ConfigFirebase, e.ImportManager);
    if (fb.fieldsRead > 0) {
        m_EDBase->setText(e.PathDatabase);
        m_fbApiKey->setText(fb.apiKey);
        if (fb.fieldsRead > 1)
            m_fbUrl->setText(fb.databaseUrl);
        if (fb.fieldsRead > 2)
            m_fbRoot->setText(fb.root);
        if (fb.fieldsRead > 3)
            m_fbEmail->setText(fb.email);
        // A stored password is never put back into a field: an empty field keeps it.
        m_fbPassword->clear();
        m_fbPassword->setPlaceholderText(
            fb.sealedPassword.isEmpty() ? QString() : QStringLiteral("********"));
        // The depth is optional; without one the spin box keeps its value.
        if (fb.depth)
            m_fbDepth->setValue(*fb.depth);
    }
    const QStringList rest = e.ConnessioneRest.split(kSep);
    if (!e.ConnessioneRest.isEmpty()) {
        m_restUrl->setText(rest.value(0));
        if (rest.size() > 1)
            m_restPort->setText(rest.value(1));
        // As with the Firebase password, the stored key is not shown, only hinted at by the
        // placeholder. choice() and the two REST buttons take the stored key when this field is
        // empty.
        m_restKey->clear();
        m_restKey->setPlaceholderText(
            rest.value(2).isEmpty() ? QString() : QStringLiteral("********"));
        // A text without the third part fills just URL and port; the other REST fields keep their
        // content.
        if (rest.size() > 2) {
            m_restLocalSql->setChecked(e.GetUseLocalSQL());
            m_restProfile->setText(e.GetProfiloRest());
            m_restCatalog->setText(e.GetCatalogo());
            m_restSchema->setText(e.GetSchema());
        }
    }

    // Visibility is settled last and overrides the browse decision made at the top. REST is
    // reached by URL and port, so the database row goes away.
    const bool dbField = m_page != Page::Rest;
    m_EDBase->setVisible(dbField);
    m_dbLabel->setVisible(dbField);
    if (!dbField)
        m_BSelect->setVisible(false);
    // For Firebase the row goes away on the source side only; a destination keeps the database
    // name, next to the button that creates its schema there.
    if (!IsDest && e.FileKind() == endpoint::Kind::Firebase) {
        m_EDBase->setVisible(false);
        m_dbLabel->setVisible(false);
        m_BSelect->setVisible(false);
    }
}

// Turns a button's tag into a combo index, which can differ between source and destination. A kind
// not offered on this side gives a negative index, and nothing changes.
void TSelectDB_DLG::SpeedButton1Click(int tag)
{
    const int index = selection::indexForButton(tag, IsDest);
    if (index < 0)
        return;
    m_cboOrg->setCurrentIndex(index);
    Importer->DriverChange(this);
}

// Selects one CDATA source: stores it in the endpoint, runs the driver change, then adapts the
// database row and, if allowed, goes on to the sign-in or the parameter editor. A tag outside the
// table is ignored.
void TSelectDB_DLG::TExcelClick(int tag)
{
    if (tag < 0 || tag >= 15)
        return;
    TImporter& e = *Importer;
    // Set before the driver change and GetDriverID() below, so that both find the new source in
    // the endpoint.
    e.CDataIndex = tag;
    m_cdataTest->setVisible(true);
    if (IsDest && tag != 7)
        plat::Ui::instance().inform(txt("F35",
            "Per progetti di inserimento con questo driver usare la macro regola \"SCRIPT SU "
            "DESTINAZIONE\" con INSERT INTO [Tabella destinazione] (Campo, (Campo,) VALUES "
            "(:CampoOrigine, :CampoOrigine )"));
    // ChangeDriver() empties the field, so the text is saved here and put back after the driver
    // change.
    const QString database = m_EDBase->text();
    e.DriverChange(this);
    m_EDBase->setText(database);
    m_cdataDriver->setText(e.GetDriverID());
    const CDataSource& s = kCData[tag];
    e.FiltroFile = QString::fromLatin1(s.filter);
    e.TipoFile = QString::fromLatin1(s.code);
    m_EDBase->setVisible(s.field);
    m_dbLabel->setVisible(s.field);
    m_BSelect->setVisible(s.field);
    m_dbLabel->setText(s.field ? QString::fromLatin1(s.label)
                               : plat::txt("TSelectDB_DLG_DatabaseName", "Database Name"));
    // Row 0 keeps the path the user typed and shows "Insert ExcelFile Path" as tooltip. Row 3 has
    // no field, so "Google Sheet" replaces the text and serves as its database name.
    if (s.field)
        m_EDBase->setToolTip(QString::fromLatin1(s.text));
    else
        m_EDBase->setText(QString::fromLatin1(s.text));
    if (!AllowOAuth)
        return;
    // Rows 11 to 14 have neither field nor text and open the parameter editor. Rows 2, 3, 4, 5 and
    // 8 have a text but no field and go to the sign-in. The rest wait for the user to fill in the
    // field.
    if (tag >= 11)
        Button14Click();
    else if (!s.field && QByteArray(s.text).size() > 0)
        signIn(tag);
}

// Runs the sign-in dialog with the current parameters and takes back the edited list. Accepting it
// confirms this dialog too, so a successful sign-in closes both.
void TSelectDB_DLG::signIn(int tag)
{
    // MailChimp and LinkedIn take an API key too, and name the scheme they use.
    const bool withKey = tag == 5 || tag == 8;
    QVariantMap in;
    in.insert(QStringLiteral("importer"), QVariant::fromValue<QObject*>(Importer));
    in.insert(QStringLiteral("ParamList"), ConnParams);
    in.insert(QStringLiteral("APIKEY"), withKey);
    in.insert(QStringLiteral("SchemeKind"), withKey ? 5 : 0);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TOaut2Form"), in);
    // A cancelled sign-in leaves the parameters alone, but the source stays selected, as
    // TExcelClick() has already stored it.
    if (!r.accepted)
        return;
    ConnParams = r.outputs.value(QStringLiteral("ParamList")).toStringList();
    // Just the two sources that accept a key can choose between key and sign-in; for the others
    // UseOAuth keeps its value.
    if (withKey)
        UseOAuth = r.outputs.value(QStringLiteral("OAuthPage")).toBool();
    Button1Click();
}

// Reads the whole dialog into one value without changing or checking anything. The checks, the
// connection attempts and the final apply work on this copy, so they see the same input. A new
// option must be read here to reach them.
selection::Choice TSelectDB_DLG::choice() const
{
    selection::Choice c;
    const TImporter& e = *Importer;
    c.destination = IsDest != 0;
    c.caption = m_cboOrg->currentText();
    c.page = m_page;
    // Taken relative to the dialog, so the answer is also right while the dialog is not on screen,
    // as when SelectDriver() confirms from code.
    c.databaseVisible = m_EDBase->isVisibleTo(this);
    c.database = m_EDBase->text();
    c.user = m_EUser->text();
    c.password = m_EPass->text();
    c.otherParams = selection::memoLines(m_Params);
    c.catalog = m_ECatalogo->currentText();
    c.schema = m_ESchema->currentText();
    c.odbcVisible = m_cboODBC->isVisibleTo(this);
    c.odbcDriver = m_cboODBC->currentText();
    selection::TextOptions& o = c.options;
    o.tab = m_tab->isChecked();
    o.separator = m_separator->text();
    o.delimiter = m_delimiter->text();
    o.withNames = m_withNames->isChecked();
    o.disableOptimize = m_disableOptimize->isChecked();
    o.lineFilter = m_lineFilter->text();
    o.filterAllPos = m_allPos->isChecked();
    o.fieldSize = m_fieldSize->value();
    o.correct = m_correct->isChecked();
    o.csvFilter = m_csvFilter->text();
    o.xmlAnalyze = m_xmlAnalyze->isChecked();
    o.txtFilter = m_txtFilter->text();
    o.memFilter = m_memFilter->text();
    // A folder of that name does not count as an existing layout.
    c.layoutExists = !e.FileTracciato.isEmpty() && QFileInfo(e.FileTracciato).isFile();
    c.fbApiKey = m_fbApiKey->text();
    c.fbUrl = m_fbUrl->text();
    c.fbRoot = m_fbRoot->text();
    c.fbEmail = m_fbEmail->text();
    c.fbPassword = m_fbPassword->text();
    // Passed on still sealed, beside the typed password, so that an empty password field can keep
    // the stored one.
    c.fbSealedPassword = FirebaseSettings::parse(e.ConfigFirebase, nullptr).sealedPassword;
    c.fbDepth = m_fbDepth->value();
    c.restUrl = m_restUrl->text();
    c.restPort = m_restPort->text();
    c.restKey = m_restKey->text();
    // An empty key field means "keep the stored key". It is the third part of the stored text, and
    // value() gives an empty string if that part is missing.
    if (c.restKey.isEmpty())
        c.restKey = e.ConnessioneRest.split(kSep).value(2);
    c.restProfile = m_restProfile->text();
    c.restCatalog = m_restCatalog->text();
    c.restSchema = m_restSchema->text();
    c.restLocalSql = m_restLocalSql->isChecked();
    c.restPageSize = m_restPage->value();
    c.restThreads = m_restThreads->value();
    c.cdataSource = e.CDataIndex;
    c.useOAuth = UseOAuth;
    c.connParams = ConnParams;
    return c;
}

// Hands out the text options by name. The keys are fixed texts and are not translated, unlike the
// captions on screen; they must stay exact, down to the trailing space in "disabilita analyze file
// ", or a reader of the map no longer finds its value.
QVariantMap TSelectDB_DLG::textOutputs() const
{
    QVariantMap out;
    out.insert(QStringLiteral("VK_TAB"), m_tab->isChecked());
    out.insert(QStringLiteral("Separator"), m_separator->text());
    out.insert(QStringLiteral("Delimiter"), m_delimiter->text());
    out.insert(QStringLiteral("Ignora le prime N.righe"), m_ignoreRows->value());
    out.insert(QStringLiteral("1 riga nomi campi"), m_withNames->isChecked());
    out.insert(QStringLiteral("Analize Text"), m_xmlAnalyze->isChecked());
    out.insert(QStringLiteral("oppure che contengono il testo"), m_allPos->isChecked());
    out.insert(QStringLiteral("disabilita analyze file "), m_disableOptimize->isChecked());
    out.insert(QStringLiteral("Solo le righe che iniziano con il testo"), m_lineFilter->text());
    out.insert(QStringLiteral("Field size"), m_fieldSize->value());
    out.insert(
        QStringLiteral("Correggi il file con lo stesso num. di speratori"), m_correct->isChecked());
    out.insert(QStringLiteral("File with script"), m_script->isChecked());
    return out;
}

// Confirms the dialog in four stages: check the input, try the connection, apply to the endpoint,
// remember the choice. A failure in one of them returns false and leaves the dialog open with the
// input intact.
bool TSelectDB_DLG::Button1Click()
{
    TImporter& e = *Importer;
    selection::Choice c = choice();
    if (const auto failure = selection::check(c)) {
        plat::Ui::instance().warn(failure->text);
        // Moves the focus to the faulty field. A failure that names a field not listed here shows
        // just the warning.
        if (failure->field == QLatin1String("database"))
            m_EDBase->setFocus();
        else if (failure->field == QLatin1String("fbApiKey"))
            m_fbApiKey->setFocus();
        else if (failure->field == QLatin1String("fbUrl"))
            m_fbUrl->setFocus();
        else if (failure->field == QLatin1String("restUrl"))
            m_restUrl->setFocus();
        else if (failure->field == QLatin1String("restPort"))
            m_restPort->setFocus();
        return false;
    }
    // These two pages describe a connection that can be opened, so it is tried before the endpoint
    // is touched. The other pages go straight to apply().
    if (m_page == Page::Firedac || m_page == Page::CData) {
        const QStringList params = selection::confirmParams(c);
        if (m_page == Page::CData && ConnParams.isEmpty())
            for (const QString& line : params)
                m_Params->appendPlainText(line);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            selection::tryConnection(e.GetDriverID(), params, false, c);
        } catch (const plat::Error& err) {
            // The wait cursor is an application-wide override and must be taken off on both paths,
            // here before the message box appears.
            QGuiApplication::restoreOverrideCursor();
            // Driver messages can repeat the connection parameters, so the message is masked with
            // the help of those parameters before it is shown.
            plat::Ui::instance().error(plat::maskSecrets(err.message(), params));
            return false;
        }
        QGuiApplication::restoreOverrideCursor();
    }
    try {
        if (!selection::apply(e, c))
            return false;
        // Filled after apply() has succeeded, so a choice that the endpoint refused is not
        // remembered for the next opening.
        selection::Confirmed stored;
        stored.caption = c.caption;
        stored.database = selection::databaseText(c);
        stored.odbcVisible = c.odbcVisible;
        stored.odbcDriver = c.odbcDriver;
        stored.options = c.options;
        selection::SelectionSettings().writeConfirmed(IsDest, stored);
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(err.message());
        return false;
    }
    // Set before accept(), which runs done(). done() and the destructor both look at this flag
    // before they put the snapshot back.
    m_confirmed = true;
    accept();
    return true;
}

// Tries the connection without confirming it. Besides the tables for the list box it brings back
// the catalogs and schemas in m_lists, which the two drop-downs offer afterwards.
bool TSelectDB_DLG::Button3Click()
{
    const selection::Choice c = choice();
    if (c.database.trimmed().isEmpty()) {
        plat::Ui::instance().warn(txt("IDS_SDB5", "Selezionare il database"));
        m_EDBase->setFocus();
        return false;
    }
    const QStringList params = selection::connectionParams(c);
    // The former results go before the attempt, so a failed test does not leave the tables of
    // another database on screen or its catalogs on offer.
    m_ListBox1->clear();
    m_listed = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QStringList tables
            = selection::tryConnection(Importer->GetDriverID(), params, true, c, &m_lists);
        QGuiApplication::restoreOverrideCursor();
        // Set after the attempt has returned, because a failure jumps to the handler and must
        // leave the lists marked as not available.
        m_listed = true;
        m_ListBox1->addItems(tables);
        plat::Ui::instance().inform(txt("IDS_SDB3", "Connesso con successo"));
        return true;
    } catch (const plat::Error& err) {
        QGuiApplication::restoreOverrideCursor();
        plat::Ui::instance().error(plat::maskSecrets(err.message(), params));
        return false;
    }
}

namespace {

// Rebuilds a drop-down from the last test or, without one, leaves it empty and tells the user to
// run the test.
void fillList(QComboBox* combo, bool listed, const QStringList& names)
{
    // Clearing an editable combo also empties its text, and adding items can select one, so what
    // the user typed is saved here and put back at the end.
    const QString typed = combo->currentText();
    combo->clear();
    if (!listed) {
        plat::Ui::instance().inform(
            plat::txt("TSelectDB_DLG_ClickOnTestForTheList", "click on test for the list"));
    } else {
        // A blank first entry lets the user go back to no catalog or schema.
        combo->addItem(QString());
        combo->addItems(names);
    }
    combo->setEditText(typed);
}

} // namespace

void TSelectDB_DLG::ECatalogoDropDown()
{
    fillList(m_ECatalogo, m_listed, m_lists.catalogs);
}

void TSelectDB_DLG::ESchemaDropDown()
{
    fillList(m_ESchema, m_listed, m_lists.schemas);
}

// Spreads parameter lines over the database, user, password and memo fields, the way back from the
// list that Button4Click() puts together.
void TSelectDB_DLG::ReadConnectionParams(const QStringList& lines)
{
    selection::showConnectionLines(lines, m_EDBase, m_EUser, m_EPass, m_Params);
}

// Shows the fields as one editable list of parameters. Cancelling leaves them untouched; accepting
// spreads the edited lines over them again.
void TSelectDB_DLG::Button4Click()
{
    QStringList lines = selection::connectionFieldLines(m_EDBase, m_EUser, m_EPass);
    // The first two CDATA sources also need the database text under the parameter name of their
    // own driver.
    if (m_page == Page::CData && Importer->CDataIndex == 0)
        lines << QStringLiteral("ExcelFile=") + m_EDBase->text();
    if (m_page == Page::CData && Importer->CDataIndex == 1)
        lines << QStringLiteral("SharepointURL=") + m_EDBase->text()
              << QStringLiteral("InitiateOAuth=GETANDREFRESH");
    lines << selection::memoLines(m_Params);
    if (selection::editParameterLines(this, txt("IDS_SDB2", "Imposta parametri"), lines))
        ReadConnectionParams(lines);
}

// Edits the extra CDATA parameters on a copy, so cancelling keeps ConnParams as it was.
void TSelectDB_DLG::Button14Click()
{
    QStringList lines = ConnParams;
    const QString db = m_EDBase->text();
    // The cases are kCData rows. For row 10 and the text data.json the list gains
    // JSONPath=data.json and URI=data.json; rows without a case offer just the parameters already
    // held.
    switch (Importer->CDataIndex) {
    case 0:
        lines << QStringLiteral("ExcelFile=") + db << QStringLiteral("URI=") + db;
        break;
    case 1:
        lines << QStringLiteral("SharepointURL=") + db << QStringLiteral("URI=") + db
              << QStringLiteral("InitiateOAuth=GETANDREFRESH");
        break;
    case 9:
        lines << QStringLiteral("XPath=") + db << QStringLiteral("URI=") + db;
        break;
    case 10:
        lines << QStringLiteral("JSONPath=") + db << QStringLiteral("URI=") + db;
        break;
    default:
        break;
    }
    if (selection::editParameterLines(this, txt("IDS_SDB2", "Imposta parametri"), lines))
        ConnParams = lines;
}

// Tries the parameters derived from the source, the database text and UseOAuth. The outcome is
// just a message: nothing is stored and the dialog stays open.
void TSelectDB_DLG::Button15Click()
{
    const selection::Choice c = choice();
    const QStringList params = selection::cdataDefaults(c.cdataSource, c.database, c.useOAuth);
    try {
        selection::tryConnection(Importer->GetDriverID(), params, false, c);
        plat::Ui::instance().inform(
            plat::txt("TSelectDB_DLG_ConnectedSuccessfully", "Connected successfully"));
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(plat::maskSecrets(err.message(), params));
    }
}

// Fills the database field from a folder or file chooser, whichever the kind calls for. An empty
// answer means that nothing was chosen, and the field keeps its text.
void TSelectDB_DLG::BSelectClick()
{
    TImporter& e = *Importer;
    selection::SelectionSettings::ensureFolder();
    const QString remembered = selection::SelectionSettings().startFolder(IsDest);
    QString start;
    // The text in the field counts if it is an existing folder. When it names a file, such as
    // data/a.xlsx, the remembered folder is tried instead, and without a usable one the start
    // stays empty.
    if (!m_EDBase->text().isEmpty() && QFileInfo(m_EDBase->text()).isDir())
        start = m_EDBase->text();
    else if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        start = remembered;
    const selection::Kind* kind = selection::kindByCaption(m_cboOrg->currentText());
    // The endpoint or the kind table may ask for a folder; either is enough.
    const bool folder = e.AsFolder()
        || (kind
            && (kind->browse == selection::Browse::Folder
                || kind->browse == selection::Browse::FolderOnDestination));
    if (folder) {
        const QString chosen = plat::Ui::instance().chooseFolder(QString(), start);
        if (!chosen.isEmpty())
            m_EDBase->setText(chosen);
        return;
    }
    plat::Ui::FileRequest r;
    r.title = txt("IDS_SDB1", "Apri file dati");
    r.folder = start;
    // Filter and extension come from the endpoint, where TExcelClick() has put those of the chosen
    // CDATA source.
    r.filter = e.FiltroFile;
    r.defaultExt = e.TipoFile;
    const QString chosen = plat::Ui::instance().chooseFile(r);
    if (!chosen.isEmpty())
        m_EDBase->setText(chosen);
}

void TSelectDB_DLG::Button5Click()
{
    Importer->NewTableSchema();
    // Read back from the endpoint, so the label shows the layout actually in use, whatever came of
    // creating a new one.
    m_layoutLabel->setText(Importer->FileTracciato);
}

void TSelectDB_DLG::Button6Click()
{
    plat::Ui::FileRequest r;
    r.title = plat::txt("TSelectDB_DLG_ApriTracciato", "Apri tracciato");
    r.folder = plat::joinPath(plat::Folders::programDir(), QStringLiteral("tracciati"));
    r.filter = QStringLiteral("File tracciato|*.trc");
    r.defaultExt = QStringLiteral("trc");
    const QString chosen = plat::Ui::instance().chooseFile(r);
    if (chosen.isEmpty())
        return;
    m_layoutLabel->setText(chosen);
    // Goes to the endpoint at once rather than on confirmation, because choice() looks there to
    // see whether a layout file exists.
    Importer->FileTracciato = chosen;
}

// Shared by the create buttons of the CSV, Firebase and MemTable pages. It has the endpoint create
// the table and then confirms the dialog with it; an empty name means that none was created, and
// the dialog stays as it is.
void TSelectDB_DLG::Button7Click()
{
    try {
        const QString name = Importer->NewTable(m_EDBase->text(), IsDest);
        if (name.isEmpty())
            return;
        // For /data/out/t.csv this is /data/out. A bare name such as t gives ".", which is why the
        // field is changed only when the name contains a path separator.
        const QString folder = QFileInfo(name).path();
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            m_EDBase->setText(folder);
        // If the confirmation fails, the dialog stays open although the table already exists.
        Button1Click();
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(err.message());
    }
}

// Hands the values on the page to the Firebase dialog under the names of its controls. The result
// is not read, so a test changes nothing here.
void TSelectDB_DLG::Button9Click()
{
    QVariantMap in;
    in.insert(QStringLiteral("Email"), m_fbEmail->text());
    in.insert(QStringLiteral("Edit7"), m_fbPassword->text());
    in.insert(QStringLiteral("eApiKey"), m_fbApiKey->text());
    in.insert(QStringLiteral("eDatabaseURL"), m_fbUrl->text());
    in.insert(QStringLiteral("eRoot"), m_fbRoot->text());
    plat::Ui::instance().runDialog(QStringLiteral("TFirebaseDLG"), in);
}

// Tests the REST server by asking it for its table names and shows the first one as proof that it
// answered.
void TSelectDB_DLG::Button12Click()
{
    if (m_restUrl->text().trimmed().isEmpty() || m_restPort->text().trimmed().isEmpty()) {
        plat::Ui::instance().warn(txt("SDB_REST1", "Parametri incompleti"));
        return;
    }
    // The page's values as they stand; the endpoint keeps its own until Conferma.
    QString key = m_restKey->text();
    if (key.isEmpty())
        key = Importer->ConnessioneRest.split(kSep).value(2);
    // Same order as the stored text, URL, port, key, so the client can read it like a connection
    // the endpoint holds.
    const QString connection
        = m_restUrl->text().trimmed() + kSep + m_restPort->text().trimmed() + kSep + key;
    try {
        // A client of its own, gone when the test ends. It borrows the endpoint's request object
        // and bDES, so the endpoint has to stay alive meanwhile.
        std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
        web->NetHTTPRequest = Importer->NetHTTPRequest;
        web->bDES = Importer->bDES;
        web->FitsRest(connection, m_restProfile->text());
        web->ClearParams();
        // The box says "not", so its state is inverted here.
        web->Compress = !m_restNoJson->isChecked();
        web->TipoLista = int(Importer->GetTipoLista());
        const QStringList names = web->GetTableNames();
        if (!names.isEmpty())
            plat::Ui::instance().inform(names.first());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TSelectDB_DLG::Button13Click()
{
    if (m_restUrl->text().trimmed().isEmpty() || m_restPort->text().trimmed().isEmpty()) {
        plat::Ui::instance().warn(txt("SDB_REST1", "Parametri incompleti"));
        return;
    }
    // The page's server, as for the test: the endpoint keeps its own until Conferma.
    QString key = m_restKey->text();
    if (key.isEmpty())
        key = Importer->ConnessioneRest.split(kSep).value(2);
    // Passed along explicitly, so the profiles come from the server typed on the page and not from
    // the one stored in the endpoint.
    const QString connection
        = m_restUrl->text().trimmed() + kSep + m_restPort->text().trimmed() + kSep + key;
    const QString chosen = Importer->LoadProfiloRest(true, connection);
    if (!chosen.isEmpty())
        m_restProfile->setText(chosen);
}

void TSelectDB_DLG::Button10Click()
{
    // The server of the REST-connector settings file, else the loopback server with the
    // default key of the settings (the key field is masked).
    const selection::RestDefaults d = selection::connectorRest(
        selection::SelectionSettings::defaultFile(), plat::Folders::sharedDir(), Importer->bDES);
    m_restUrl->setText(d.url);
    m_restPort->setText(d.port);
    // Unlike a stored key, this one goes into the field, so it takes the place of the endpoint's
    // key when the dialog is confirmed.
    m_restKey->setText(d.apiKey);
    // The profile and the local SQL option were chosen for the former server, so both are reset.
    m_restProfile->clear();
    m_restLocalSql->setChecked(false);
}

// Makes the choice from code instead of by hand. It fills the widgets and confirms through
// Button1Click(), so the same checks, messages and stored settings apply. An unknown driver ID
// keeps the kind that is selected.
bool TSelectDB_DLG::SelectDriver(const QString& driverId, const QStringList& connectionParams)
{
    const int index = selection::indexForDriverId(driverId);
    if (index >= 0)
        m_cboOrg->setCurrentIndex(index);
    ChangeDriver();
    Importer->DriverChange(this);
    // The fields are filled after the driver change, since ChangeDriver() empties them. The memo
    // is empty by then as well, so the other lines can simply be appended.
    const selection::SplitParams s = selection::splitParams(connectionParams);
    m_EDBase->setText(s.database);
    m_EUser->setText(s.user);
    m_EPass->setText(s.password);
    for (const QString& line : s.other)
        m_Params->appendPlainText(line);
    return Button1Click();
}

// Accepting, cancelling and closing the window all come through here, which makes it the one place
// where a cancelled dialog puts the endpoint back.
void TSelectDB_DLG::done(int result)
{
    if (result != QDialog::Accepted && !m_confirmed && m_attached)
        selection::restore(*Importer, m_before);
    // Comes after the restore, which needs m_attached, and before the base call, which closes the
    // dialog and emits finished. Code that reacts to that signal no longer finds the endpoint
    // pointing into this dialog.
    detach();
    QDialog::done(result);
}

// Takes back what FormShow() lent to the endpoint: the two bindings and the callback that captures
// this. Otherwise the endpoint would keep pointers into a destroyed dialog.
void TSelectDB_DLG::detach()
{
    // Makes a second call harmless, as done() and later the destructor both come here.
    if (!m_attached || !Importer)
        return;
    Importer->Driver = nullptr;
    Importer->OnChangeDriver = nullptr;
    Importer->SetOrgDriver(nullptr);
    m_attached = false;
}
