/*
 * Runs the dialog that turns the tables of an origin database into SQL scripts for another
 * dialect, keeps the settings in the phases of a project, and can run the result. Values move
 * between the widgets and the current phase through StorePhase and LoadPhase, and between the
 * script editors and m_core.out through takeOutputs and showOutputs; m_core does the conversion.
 * build() creates the widgets and the first showEvent fills them. m_loading silences handlers
 * while code fills widgets; m_modified marks edits not yet stored. Edits have to be stored before
 * the current phase changes or the project is saved, since both work from m_project.
 */
#include "sql/ui/TTraslate_Dlg.h"

#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TConnDefEditor.h"
#include "sql/ui/TSynMemoSQL.h"

#include "endpoints/core/MappingSet.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using plat::txt;

namespace {

// A null parent is allowed: buildOutputPage creates its editors that way and its page helper
// adopts them afterwards.
TSynMemoSQL* memo(const char* name, QWidget* parent)
{
    auto* m = new TSynMemoSQL(parent);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// Joins without a closing newline, so an empty list empties the editor. One blank last line does
// not survive the way back through linesOf: { a, blank } becomes "a\n" and is read as { a }.
void setLines(TSynMemoSQL* m, const QStringList& lines)
{
    m->setText(lines.join(u'\n'));
}

// Windows line ends are reduced to \n first, so that no line keeps a stray \r: "a\r\nb\n" gives a
// and b. An empty editor gives an empty list, where split alone would return one blank line.
QStringList linesOf(const TSynMemoSQL* m)
{
    QString t = m->text();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Takes off a single final newline, which ends the last line and does not start another. Blank
    // lines before it stay: "a\n\n" yields a and one blank line.
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

// The form in which lists are stored in a phase and written to mapping files. The last line ends
// in \n too, so { A, B } becomes "A\nB\n", while an empty list stays an empty string instead of a
// lone newline.
QString textOf(const QStringList& lines)
{
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The content moves into the new box whatever parent it had before, so it is deleted along with
// the box.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(box);
    content->setParent(box);
    l->addWidget(content);
    return box;
}

// The template editors of "Modelli" by their save tag.
struct TemplateSpec {
    // id and italian go to txt for the title of the group box, name becomes the object name of the
    // editor, and kind selects both the text in the MappingSet and the file suffix used when the
    // template is saved.
    const char* id;
    const char* italian;
    const char* name;
    MappingSet::Template kind;
};
// The position in this table is the save tag: Templates[i], saveTemplate(i) and the place in the
// grid all follow from it. Another entry also means raising the 9 in the two loops, the limit of 8
// in saveTemplate and the size of Templates.
const TemplateSpec kTemplates[9] = {
    { "TRG_M1", "Trigger Modello", "M1", MappingSet::TriggerAutoInc },
    { "TRG_M2", "Sequenze", "M2", MappingSet::SeqAutoInc },
    { "TRG_M3", "Trigger backup delete", "M3", MappingSet::TriggerDelete },
    { "TRG_M4", "Trigger backup update", "M4", MappingSet::TriggerUpdate },
    { "TRG_TDrop", "Drop Trigger", "TDrop", MappingSet::TriggerAutoIncDrop },
    { "TRG_DropSeq", "Drop sequenze", "DropSeq", MappingSet::SeqAutoIncDrop },
    { "TRG_SetSEQ", "Sequenze aggiorna valori", "SetSEQ", MappingSet::SeqAutoIncSetValue },
    { "TRG_IdxU", "Modello index UNIQUE", "IndexUnique", MappingSet::IndexUnique },
    { "TRG_Idx", "Modello index", "Index", MappingSet::Index },
};

} // namespace

// The core shares the connection and importers of the component, and addTablesToDb writes its
// results back to it, so the component has to outlive the dialog. build() runs before the log,
// status and progress hooks are set, because those write straight into Memo2, LabelStatus and
// ProgressBar1.
TTraslate_Dlg::TTraslate_Dlg(TTraslateSQL& component, const QString& table, QWidget* parent)
    : QDialog(parent)
    , m_component(component)
    , m_creation(std::make_unique<plat::Connection>())
{
    setObjectName(QStringLiteral("TTraslate_Dlg"));
    m_creation->setDriverName(QStringLiteral("SQLite"));
    // No prompt is needed: createOrConnect puts user and password into the parameters itself
    // before it opens the connection.
    m_creation->setLoginPrompt(false);
    m_core.origin = component.FDConnection;
    m_core.importerOrg = component.ImporterOrg;
    m_core.importerDest = component.ImporterDest;
    m_core.orgKind = component.OrgKind;
    m_core.tableArg = table;
    m_core.SQLConvert1.Importer = component.ImporterOrg;
    // A replaceable step of createOrConnect. It takes the parameter lines and returns the edited
    // ones, or nullopt on cancel, which leaves the new connection unopened. If the function is
    // empty, createOrConnect uses the starting lines unchanged.
    editParams = [this](const QStringList& lines) -> std::optional<QStringList> {
        TConnDefEditor editor(lines, this);
        if (editor.exec() != QDialog::Accepted)
            return std::nullopt;
        return editor.lines();
    };
    build();
    m_core.onLog = [this](const QString& line) { Memo2->append(line + u'\n'); };
    m_core.onStatus = [this](const QString& t) { LabelStatus->setText(t); };
    m_core.onProgress = [this](int pos, int max) {
        // A QProgressBar with minimum and maximum both 0 shows a busy animation, so a maximum of 0
        // is raised to 1. The maximum is set before the value because a value outside the current
        // range is ignored.
        ProgressBar1->setMaximum(std::max(max, 1));
        ProgressBar1->setValue(pos);
    };
}

TTraslate_Dlg::~TTraslate_Dlg()
{
    if (m_creation->Connected())
        m_creation->Close();
}

// The page builders have to run before the connections and starting values at the end, since these
// use widgets such as LTabelle, BtnSoloTabella and OutputName that the builders create.
void TTraslate_Dlg::build()
{
    setWindowTitle(txt("TRG_Caption", "Traslate"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu* file = bar->addMenu(txt("TRG_File", "File"));
    file->addAction(txt("TRG_New", "Nuovo progetto"), this, [this] { projectCommand(0); });
    file->addAction(txt("TRG_Open", "Apri progetto.."), this, [this] { projectCommand(3); });
    MenuRecenti = file->addMenu(txt("TRG_Recent", "Recenti"));
    file->addAction(txt("TRG_Recents", "Gestione recenti.."), this, [this] {
        // value(0) gives an empty string when there are no recent files, so the prompt then starts
        // blank. Cancel and an empty answer both leave the list as it is; otherwise the change is
        // written and the menu rebuilt from it.
        QStringList files = m_recent.files();
        const std::optional<QString> pick = plat::Ui::instance().inputText(
            txt("TRG_RecentRemove", "Togli dalla lista il progetto:"), files.value(0),
            txt("TRG_Recents", "Gestione recenti.."));
        if (pick && !pick->isEmpty()) {
            m_recent.removeFile(*pick);
            m_recent.write();
            fillRecentMenu();
        }
    });
    ActSave = file->addAction(txt("TRG_Save", "Salva"), this, [this] { projectCommand(2); });
    ActSaveAs = file->addAction(
        txt("TRG_SaveAs", "Salva progetto con nome.."), this, [this] { projectCommand(1); });
    QMenu* phases = bar->addMenu(txt("TRG_Phases", "Fasi"));
    phases->addAction(txt("TRG_AddPhase", "Aggiungi al progetto"), this, [this] { addPhase(); });
    phases->addAction(
        txt("TRG_DelPhase", "Elimina fase dal progetto"), this, [this] { deletePhase(); });

    auto* heading = new QLabel(txt("TRG_Heading", " Universal SQL generator"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    heading->setFont(f);
    root->addWidget(heading);

    auto* split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split, 1);

    // Left column: phases, the phase name, the tables and their fields.
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    DBGridFasi = new QListWidget(left);
    DBGridFasi->setObjectName(QStringLiteral("DBGridFasi"));
    DBGridFasi->setMaximumHeight(110);
    ll->addWidget(new QLabel(txt("TRG_PhaseGrid", "Fasi del progetto"), left));
    ll->addWidget(DBGridFasi);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(txt("TRG_PhaseName", "Nome fase"), left));
    EditFase = new QLineEdit(left);
    EditFase->setObjectName(QStringLiteral("EditFase"));
    nameRow->addWidget(EditFase, 1);
    QPushButton* savePhase = button(txt("TRG_Save", "Salva"), "BtnSalvaFase", left);
    nameRow->addWidget(savePhase);
    ll->addLayout(nameRow);
    auto* tickRow = new QHBoxLayout;
    QPushButton* plus = button(QStringLiteral("+"), "BtnPiu", left);
    QPushButton* minus = button(QStringLiteral("-"), "BtnMeno", left);
    EditSearch = new QLineEdit(left);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setPlaceholderText(txt("TRG_Search", "Cerca tabella"));
    tickRow->addWidget(plus);
    tickRow->addWidget(minus);
    tickRow->addStretch();
    ll->addLayout(tickRow);
    ll->addWidget(EditSearch);
    clTabelle = new QListWidget(left);
    clTabelle->setObjectName(QStringLiteral("clTabelle"));
    ll->addWidget(clTabelle, 2);
    ListBoxField1 = new QListWidget(left);
    ListBoxField1->setObjectName(QStringLiteral("ListBoxField1"));
    ll->addWidget(ListBoxField1, 1);

    // Other code relies on the order of these tabs: index 2 is the rules page, where moving
    // through the tables refreshes the fields, and index 3 is the output page that
    // generateSelected brings forward.
    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildOptionsPage(), txt("TRG_PgOptions", "Opzioni"));
    PageControl1->addTab(buildOrderPage(), txt("TRG_PgOrder", "Tabelle attive/Ordine"));
    PageControl1->addTab(buildRulesPage(), txt("TRG_PgRules", "Regole"));
    PageControl1->addTab(buildOutputPage(), txt("TRG_PgOutput", "Output"));
    PageControl1->addTab(buildTemplatesPage(), txt("TRG_PgTemplates", "Modelli"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    left->setMinimumWidth(300);
    split->setSizes({ 320, 960 });

    // Bottom: status, progress, close and the log.
    auto* bottom = new QHBoxLayout;
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    BtnChiudi = button(txt("TRG_Close", "Chiudi"), "BtnChiudi", this);
    bottom->addWidget(LabelStatus, 1);
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(BtnChiudi);
    root->addLayout(bottom);
    Memo2 = memo("Memo2", this);
    Memo2->setMaximumHeight(110);
    root->addWidget(Memo2);

    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    // This button saves the whole project and not just the name: tag 2 stores the phase and writes
    // the file, or asks for a file name when the project has none yet.
    connect(savePhase, &QPushButton::clicked, this, [this] { projectCommand(2); });
    connect(plus, &QPushButton::clicked, this, [this] {
        m_core.tickAll(true);
        showCheckList();
        markModified();
    });
    connect(minus, &QPushButton::clicked, this, [this] {
        m_core.tickAll(false);
        showCheckList();
        markModified();
    });
    connect(EditSearch, &QLineEdit::textChanged, this, &TTraslate_Dlg::applySearch);
    // Rows of clTabelle and entries of checkList share their index, because showCheckList fills
    // one from the other in order. m_loading shuts out the changes showCheckList makes itself, so
    // that just the user's ticks are copied back and mark the phase.
    connect(clTabelle, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = clTabelle->row(item);
        if (m_loading || row < 0 || size_t(row) >= m_core.checkList.size())
            return;
        m_core.checkList[size_t(row)].ticked = item->checkState() == Qt::Checked;
        markModified();
    });
    // showFields reads the structure of the table through the core, so it follows the selection
    // just on the rules page, where addAutoIncRule needs a field. On the other pages a double
    // click fetches the fields.
    connect(clTabelle, &QListWidget::currentRowChanged, this, [this](int row) {
        BtnSoloTabella->setEnabled(row >= 0 && clTabelle->isEnabled());
        if (PageControl1->currentIndex() == 2)
            showFields();
    });
    connect(clTabelle, &QListWidget::itemDoubleClicked, this, [this] { showFields(); });
    // refreshPhaseList moves the row by code, also to put the old row back after a cancelled
    // switch. The two tests keep such moves from starting another switch.
    connect(DBGridFasi, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading && row != m_project.current)
            selectPhase(row);
    });
    // These four lists share eventFilter, which lets the Delete key remove the current row.
    // clTabelle and DBGridFasi stay out: their rows mirror checkList and m_project by index, and
    // removing a row alone would shift them.
    for (QListWidget* l : { LTabelle, LEsclude, Ladd, ListBox1 })
        l->installEventFilter(this);
    // The table list and the options stay disabled until a project command or a recent file
    // enables them. The names and path set below go through setText, which does not emit
    // textEdited, so these starting values do not count as edits.
    enableProject(false);
    ActSave->setEnabled(false);
    ActSaveAs->setEnabled(false);
    for (int o = 0; o < TraslatePhase::OutputCount; ++o)
        OutputName[o]->setText(TraslatePhase::defaultOutputName(TraslatePhase::Output(o)));
    EditPath->setText(QStringLiteral("<TEMP>"));
    updateCaption();
}

// The destination panel is built in either case, but setFormat shows it for Formato1 alone, so a
// database can be created or connected in that format. The parameter list stays hidden until
// createOrConnect has lines for it.
QWidget* TTraslate_Dlg::buildOptionsPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* fmt = new QGroupBox(txt("TRG_Format", "Opzioni Script"), page);
    auto* fl = new QVBoxLayout(fmt);
    Formato0 = new QRadioButton(txt("TRG_Format0", "Formato script vorante BRENVALE"), fmt);
    Formato1 = new QRadioButton(txt("TRG_Format1", "Formato script FIREDAC (Separator = GO)"), fmt);
    Formato0->setObjectName(QStringLiteral("Formato0"));
    Formato1->setObjectName(QStringLiteral("Formato1"));
    Formato0->setChecked(true);
    fl->addWidget(Formato0);
    fl->addWidget(Formato1);
    auto* driverRow = new QHBoxLayout;
    driverRow->addWidget(new QLabel(txt("TRG_Driver", "Driver"), fmt));
    EditDriver = new QLineEdit(fmt);
    EditDriver->setObjectName(QStringLiteral("EditDriver"));
    EditDriver->setReadOnly(true);
    EditDriver->setMaximumWidth(90);
    driverRow->addWidget(EditDriver);
    driverRow->addStretch();
    fl->addLayout(driverRow);
    top->addWidget(fmt, 1);

    PanelCrea = new QGroupBox(txt("TRG_Dest", "Database di destinazione"), page);
    PanelCrea->setObjectName(QStringLiteral("PanelCrea"));
    auto* pl = new QGridLayout(PanelCrea);
    EditDatabase = new QLineEdit(PanelCrea);
    EditDatabase->setObjectName(QStringLiteral("EditDatabase"));
    EditDatabase->setReadOnly(true);
    EditUser = new QLineEdit(PanelCrea);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPassword = new QLineEdit(PanelCrea);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    KeepPassword = new QCheckBox(txt("TRG_KeepPwd", "Memorizza la password"), PanelCrea);
    KeepPassword->setObjectName(QStringLiteral("KeepPassword"));
    BtnConnetti = button(txt("TRG_Connect", "Connetti"), "BtnConnetti", PanelCrea);
    BtnCreaNuovo = button(txt("TRG_CreateNew", "Crea nuovo"), "BtnCreaNuovo", PanelCrea);
    LabelParams = new QLabel(txt("TRG_Params", "Lista parametri"), PanelCrea);
    ListParams = new QListWidget(PanelCrea);
    ListParams->setObjectName(QStringLiteral("ListParams"));
    ListParams->setMaximumHeight(70);
    pl->addWidget(
        new QLabel(txt("TRG_DbPath", "Percorso o nome database (seleziona connetti i crea nuovo)"),
            PanelCrea),
        0, 0, 1, 4);
    pl->addWidget(EditDatabase, 1, 0, 1, 4);
    pl->addWidget(new QLabel(txt("TRG_User", "User Name"), PanelCrea), 2, 0);
    pl->addWidget(EditUser, 2, 1);
    pl->addWidget(new QLabel(txt("TRG_Password", "Password"), PanelCrea), 2, 2);
    pl->addWidget(EditPassword, 2, 3);
    pl->addWidget(KeepPassword, 3, 2, 1, 2);
    pl->addWidget(BtnConnetti, 3, 0);
    pl->addWidget(BtnCreaNuovo, 3, 1);
    pl->addWidget(LabelParams, 4, 0, 1, 4);
    pl->addWidget(ListParams, 5, 0, 1, 4);
    LabelParams->hide();
    ListParams->hide();
    top->addWidget(PanelCrea, 2);
    l->addLayout(top);

    auto* buttons = new QHBoxLayout;
    BtnAggiungi = button(txt("TRG_AddToDb", "Aggiugi tabelle nel DB"), "BtnAggiungi", page);
    BtnGenera = button(txt("TRG_GenPhase", "genera script fase attiva"), "BtnGenera", page);
    BtnGeneraTutto = button(txt("TRG_GenAll", "genera tutto"), "BtnGeneraTutto", page);
    BtnSoloTabella = button(txt("TRG_GenTable", "Solo tabella attiva"), "BtnSoloTabella", page);
    SalvaSuFile = new QCheckBox(txt("TRG_SaveFiles", "Salva su file "), page);
    SalvaSuFile->setObjectName(QStringLiteral("SalvaSuFile"));
    SalvaSuFile->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*> {
             BtnAggiungi, BtnGenera, BtnGeneraTutto, BtnSoloTabella, SalvaSuFile })
        buttons->addWidget(w);
    buttons->addStretch();
    l->addLayout(buttons);

    PageOptions = new QTabWidget(page);
    PageOptions->setObjectName(QStringLiteral("PageOptions"));
    QWidget* opt = buildOptionsTab();
    PageOptions->addTab(opt, txt("TRG_PgOptions", "Opzioni"));

    QWidget* map = buildMappingTab();
    PageOptions->addTab(map, txt("TRG_PgMapping", "Mapping"));

    QWidget* proc = buildProcessTab();
    PageOptions->addTab(proc, txt("TRG_PgProcess", "Process"));
    l->addWidget(PageOptions, 1);

    auto* group = new QButtonGroup(page);
    group->addButton(Formato0, 0);
    group->addButton(Formato1, 1);
    // idClicked fires for clicks and not for setChecked, so LoadPhase and showEvent can call
    // setFormat without marking the phase as edited.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        setFormat(id);
        markModified();
    });
    connect(BtnCreaNuovo, &QPushButton::clicked, this, [this] { createOrConnect(0); });
    connect(BtnConnetti, &QPushButton::clicked, this, [this] { createOrConnect(1); });
    connect(BtnAggiungi, &QPushButton::clicked, this, &TTraslate_Dlg::addTablesToDb);
    connect(BtnGenera, &QPushButton::clicked, this, &TTraslate_Dlg::generateCurrent);
    connect(BtnGeneraTutto, &QPushButton::clicked, this, &TTraslate_Dlg::generateAll);
    connect(BtnSoloTabella, &QPushButton::clicked, this, &TTraslate_Dlg::generateSelected);
    return page;
}

// The options of a generation: sequences, foreign keys, the replacements in the names and
// where the scripts are saved.
QWidget* TTraslate_Dlg::buildOptionsTab()
{
    auto* opt = new QWidget;
    auto* ol = new QVBoxLayout(opt);
    SequenzeOn = new QCheckBox(
        txt("TRG_SeqOn", "Genera Sequenze su PRIMARY KEY (con solo un campo es. ID)"), opt);
    SequenzeOn->setObjectName(QStringLiteral("SequenzeOn"));
    ConstrainsOn = new QCheckBox(txt("TRG_FkOn", "Constraints FOREIGN KEY su file esterni"), opt);
    ConstrainsOn->setObjectName(QStringLiteral("ConstrainsOn"));
    ol->addWidget(SequenzeOn);
    ol->addWidget(ConstrainsOn);
    auto* pairs = new QGroupBox(txt("TRG_Replace", "Sostituisci nei nomi"), opt);
    auto* pg = new QGridLayout(pairs);
    // Starting texts of the replacement side. Cerca[i] and Sost[i] form a pair; StorePhase saves
    // pair 0 as CERCA and SOST, pair 1 as CERCA1 and SOST1, pair 2 as CERCA2 and SOST2.
    const char* const placeholders[3] = { "<ENTE>", "<COMUNE>", "<ANNO>" };
    for (int i = 0; i < 3; ++i) {
        Cerca[i] = new QLineEdit(pairs);
        Cerca[i]->setObjectName(QStringLiteral("Cerca%1").arg(i));
        Sost[i] = new QLineEdit(QString::fromLatin1(placeholders[i]), pairs);
        Sost[i]->setObjectName(QStringLiteral("Sost%1").arg(i));
        pg->addWidget(new QLabel(txt("TRG_Find", "Cerca"), pairs), i, 0);
        pg->addWidget(Cerca[i], i, 1);
        pg->addWidget(new QLabel(txt("TRG_ReplaceWith", "Sostituisci"), pairs), i, 2);
        pg->addWidget(Sost[i], i, 3);
    }
    ol->addWidget(pairs);
    auto* save = new QGroupBox(txt("TRG_Saving", "Salvataggio"), opt);
    auto* sf = new QFormLayout(save);
    auto* pathRow = new QHBoxLayout;
    EditPath = new QLineEdit(save);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    QPushButton* browse = button(QStringLiteral(".."), "BtnPath", save);
    pathRow->addWidget(EditPath, 1);
    pathRow->addWidget(browse);
    sf->addRow(txt("TRG_Path", "Path"), pathRow);
    struct OutputLabel {
        const char* id;
        const char* italian;
    };
    // The entries follow the order of TraslatePhase::Output, since the loop uses o both as the
    // index here and as the output that OutputName[o] names. If the enum grows without a new
    // entry, the rest of the array is null and txt gets null pointers.
    static const OutputLabel names[TraslatePhase::OutputCount] = {
        { "TRG_NameTables", "Nome file script SQL table + Index" },
        { "TRG_NameSeq", "Nome file sequenze" },
        { "TRG_NameTrg", "Nome file trigger" },
        { "TRG_NameTrgDel", "Nome file delete trigger" },
        { "TRG_NameSeqDel", "Sequenze delete" },
        { "TRG_NameSeqSet", "Sequenze imposta valori" },
        { "TRG_NameDrop", "Nome file script SQL table + Index Delete" },
    };
    for (int o = 0; o < TraslatePhase::OutputCount; ++o) {
        OutputName[o] = new QLineEdit(save);
        OutputName[o]->setObjectName(QStringLiteral("OutputName%1").arg(o));
        sf->addRow(txt(names[o].id, names[o].italian), OutputName[o]);
    }
    ol->addWidget(save);
    ol->addStretch();
    // clicked and textEdited report what the user does; setChecked and setText, as called by
    // LoadPhase, do not emit them.
    connect(SequenzeOn, &QCheckBox::clicked, this, &TTraslate_Dlg::markModified);
    connect(ConstrainsOn, &QCheckBox::clicked, this, &TTraslate_Dlg::markModified);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir
            = plat::Ui::instance().chooseFolder(txt("TRG_PathTitle", "Cartella degli script"),
                traslate::outputFolder(EditPath->text()));
        // An empty result, as after a cancelled choice, keeps the old path. The new path gets a
        // closing separator, and the edit is marked by hand because setText does not emit
        // textEdited.
        if (!dir.isEmpty()) {
            EditPath->setText(QDir::toNativeSeparators(dir) + QDir::separator());
            markModified();
        }
    });
    for (QLineEdit* e : std::initializer_list<QLineEdit*> {
             EditPath, Cerca[0], Cerca[1], Cerca[2], Sost[0], Sost[1], Sost[2] })
        connect(e, &QLineEdit::textEdited, this, &TTraslate_Dlg::markModified);
    for (QLineEdit* e : OutputName)
        connect(e, &QLineEdit::textEdited, this, &TTraslate_Dlg::markModified);
    return opt;
}

// The type mapping of the target dialect.
QWidget* TTraslate_Dlg::buildMappingTab()
{
    auto* map = new QWidget;
    auto* ml = new QVBoxLayout(map);
    ml->addWidget(new QLabel(txt("TRG_MapHead", "Campi Origine Tipo Dato = Mapping SQL"), map));
    // This text belongs to the mapping of the driver and not to the phase. Edits here do not mark
    // the phase; saveTypeMap writes them to a file, and loadTemplates overwrites whatever was not
    // saved.
    MapEditor = memo("ValueListEditor", map);
    ml->addWidget(MapEditor, 1);
    QPushButton* saveMap = button(txt("TRG_Save", "Salva"), "BtnSalvaMap", map);
    ml->addWidget(saveMap, 0, Qt::AlignLeft);
    connect(saveMap, &QPushButton::clicked, this, &TTraslate_Dlg::saveTypeMap);
    return map;
}

// The backup table and the triggers that keep it.
QWidget* TTraslate_Dlg::buildProcessTab()
{
    auto* proc = new QWidget;
    auto* prl = new QVBoxLayout(proc);
    QPushButton* backup = button(txt("TRG_Backup", "Crea table bakcup"), "BtnBackup", proc);
    TriggerDelete = new QCheckBox(txt("TRG_TrgDel", "Trigger Delete"), proc);
    TriggerUpdate = new QCheckBox(txt("TRG_TrgUpd", "Trigger Update"), proc);
    // generateBackup reads these two boxes and the exclusion field at the moment of the click.
    // StorePhase does not save them, so switching phases leaves them as they are.
    TriggerDelete->setChecked(true);
    TriggerUpdate->setChecked(true);
    EditEscludi = new QLineEdit(QStringLiteral("IDOP,ULTIMAM"), proc);
    EditEscludi->setObjectName(QStringLiteral("EditEscludi"));
    prl->addWidget(backup, 0, Qt::AlignLeft);
    prl->addWidget(TriggerDelete);
    prl->addWidget(TriggerUpdate);
    prl->addWidget(new QLabel(txt("TRG_Exclude", "Escludi campi da trigger (CAMPO,CAMPO)"), proc));
    prl->addWidget(EditEscludi);
    prl->addStretch();
    connect(backup, &QPushButton::clicked, this, &TTraslate_Dlg::generateBackup);
    return proc;
}

QWidget* TTraslate_Dlg::buildOrderPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(txt("TRG_OrderHead", "Elenco e ordine tabelle da generare"), page));
    auto* row = new QHBoxLayout;
    // The row order matters: generateCurrent and generateAll hand these names to generationOrder
    // as they stand, and StorePhase saves them with the phase. Ticking a table does not add it
    // here; refreshOrdered copies the ticked ones over.
    LTabelle = new QListWidget(page);
    LTabelle->setObjectName(QStringLiteral("LTabelle"));
    row->addWidget(LTabelle, 1);
    auto* side = new QVBoxLayout;
    QPushButton* refresh = button(txt("TRG_Refresh", "Aggiorna"), "BtnAggiorna", page);
    QPushButton* up = button(QStringLiteral("▲"), "BtnSu", page);
    QPushButton* down = button(QStringLiteral("▼"), "BtnGiu", page);
    side->addWidget(refresh);
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    row->addLayout(side);
    l->addLayout(row, 1);
    connect(refresh, &QPushButton::clicked, this, &TTraslate_Dlg::refreshOrdered);
    connect(up, &QPushButton::clicked, this, [this] { moveOrdered(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveOrdered(1); });
    return page;
}

QWidget* TTraslate_Dlg::buildRulesPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* tabs = new QTabWidget(page);
    auto* autoinc = new QWidget;
    auto* al = new QHBoxLayout(autoinc);
    // Both lists start without a parent. Their column layouts have no widget yet when the lists
    // are added, so autoinc becomes the owner when al takes the columns.
    LEsclude = new QListWidget;
    LEsclude->setObjectName(QStringLiteral("LEsclude"));
    Ladd = new QListWidget;
    Ladd->setObjectName(QStringLiteral("Ladd"));
    auto* exclCol = new QVBoxLayout;
    exclCol->addWidget(
        new QLabel(txt("TRG_Excl", "Tabelle da escludere da Sequenze AutoInc"), autoinc));
    exclCol->addWidget(LEsclude, 1);
    QPushButton* addExcl = button(txt("TRG_AddActive", "Aggingi attiva"), "BtnAddEscludi", autoinc);
    exclCol->addWidget(addExcl);
    auto* addCol = new QVBoxLayout;
    addCol->addWidget(
        new QLabel(txt("TRG_AddRule", "Tabelle+Campo da aggiungere Sequenze AutoInc"), autoinc));
    addCol->addWidget(Ladd, 1);
    QPushButton* addRule = button(txt("TRG_AddActive", "Aggingi attiva"), "BtnAddRule", autoinc);
    addCol->addWidget(addRule);
    al->addLayout(exclCol);
    al->addLayout(addCol);
    tabs->addTab(autoinc, txt("TRG_PgAutoInc", "AutoInc"));
    auto* fk = new QWidget;
    auto* fl = new QVBoxLayout(fk);
    ListBox1 = new QListWidget(fk);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QPushButton* rule = button(txt("TRG_NewRule", "Nuova regola"), "BtnNuovaRegola", fk);
    fl->addWidget(ListBox1, 1);
    fl->addWidget(rule, 0, Qt::AlignLeft);
    tabs->addTab(fk, txt("TRG_PgFk", "Foreign Key"));
    l->addWidget(tabs, 1);
    Memo3 = memo("Memo3", page);
    MemoScript = memo("MemoScript", page);
    l->addWidget(titled(txt("TRG_Subst", "Sostituzioni (Trova;Sostituisci)"), Memo3, page), 1);
    l->addWidget(titled(txt("TRG_Manual", "Script manuali"), MemoScript, page), 1);
    connect(addExcl, &QPushButton::clicked, this, &TTraslate_Dlg::addAutoIncExclusion);
    connect(addRule, &QPushButton::clicked, this, &TTraslate_Dlg::addAutoIncRule);
    connect(rule, &QPushButton::clicked, this, &TTraslate_Dlg::newRule);
    return page;
}

QWidget* TTraslate_Dlg::buildOutputPage()
{
    PageOutput = new QTabWidget;
    PageOutput->setObjectName(QStringLiteral("PageOutput"));
    // Builds one output page. tag is the index into SaveName and into the editors table of
    // saveOutput, and the two have to agree. The save button writes the one editor listed there,
    // not all those on the page: tag 2 shows three editors and saves mSequenceCreate.
    const auto page = [this](const QString& title, int tag, const char* start,
                          std::initializer_list<TSynMemoSQL*> editors, QPushButton* extra) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        for (TSynMemoSQL* e : editors) {
            e->setParent(w);
            l->addWidget(e, 1);
        }
        auto* row = new QHBoxLayout;
        SaveName[tag] = new QLineEdit(QString::fromLatin1(start), w);
        SaveName[tag]->setObjectName(QStringLiteral("SaveName%1").arg(tag));
        QPushButton* save = button(txt("TRG_Save", "Salva"), "BtnSalvaOut", w);
        row->addWidget(SaveName[tag], 1);
        row->addWidget(save);
        if (extra) {
            extra->setParent(w);
            row->addWidget(extra);
        }
        l->addLayout(row);
        // tag is captured by value, because the parameter is long gone when the button is clicked.
        connect(save, &QPushButton::clicked, this, [this, tag] { saveOutput(tag); });
        PageOutput->addTab(w, title);
    };
    mTableCreate = memo("mTableCreate", nullptr);
    mDeleteTable = memo("mDeleteTable", nullptr);
    mIndexCreate = memo("mIndexCreate", nullptr);
    mSequenceCreate = memo("mSequenceCreate", nullptr);
    SetSEQValue = memo("SetSEQValue", nullptr);
    mSequenceDelete = memo("mSequenceDelete", nullptr);
    mTriggerCreate = memo("mTriggerCreate", nullptr);
    mTriggerDelete = memo("mTriggerDelete", nullptr);
    MemoConstrains = memo("MemoConstrains", nullptr);
    MemoConstrainsDelete = memo("MemoConstrainsDelete", nullptr);
    BtnEsegui = button(txt("TRG_Run", "Esegui"), "BtnEsegui", nullptr);
    // The tags do not follow the tab order without a gap: 4 is the backup script, whose page
    // buildTemplatesPage makes, so the constraints page here takes 5.
    page(QStringLiteral("SQLTable"), 0, "TableCreate.sql", { mTableCreate, mDeleteTable },
        BtnEsegui);
    page(txt("TRG_PgIdx", "Indici"), 1, "IndexCreate.sql", { mIndexCreate }, nullptr);
    page(txt("TRG_PgSeq", "Sequenze"), 2, "SequenceCreate.sql",
        { mSequenceCreate, SetSEQValue, mSequenceDelete }, nullptr);
    page(txt("TRG_PgTrg", "Trigger"), 3, "TriggerCreate.sql", { mTriggerCreate, mTriggerDelete },
        nullptr);
    page(QStringLiteral("Constraing"), 5, "ConstraingCreate.sql",
        { MemoConstrains, MemoConstrainsDelete }, nullptr);
    connect(BtnEsegui, &QPushButton::clicked, this, &TTraslate_Dlg::runOnOrigin);
    return PageOutput;
}

QWidget* TTraslate_Dlg::buildTemplatesPage()
{
    auto* tabs = new QTabWidget;
    auto* models = new QWidget;
    auto* grid = new QGridLayout(models);
    for (int i = 0; i < 9; ++i) {
        auto* box = new QGroupBox(txt(kTemplates[i].id, kTemplates[i].italian), models);
        auto* bl = new QVBoxLayout(box);
        Templates[i] = memo(kTemplates[i].name, box);
        QPushButton* save = button(txt("TRG_Save", "Salva"), "BtnSalvaModello", box);
        bl->addWidget(Templates[i], 1);
        bl->addWidget(save, 0, Qt::AlignLeft);
        // Fills a grid three columns wide, row by row: i = 5, the DropSeq template, goes to row 5
        // / 3 = 1 and column 5 % 3 = 2.
        grid->addWidget(box, i / 3, i % 3);
        connect(save, &QPushButton::clicked, this, [this, i] { saveTemplate(i); });
    }
    tabs->addTab(models, txt("TRG_PgTemplates", "Modelli"));
    auto* backup = new QWidget;
    auto* bl = new QVBoxLayout(backup);
    SynMemo1 = memo("SynMemo1", backup);
    bl->addWidget(SynMemo1, 1);
    QPushButton* save = button(txt("TRG_Save", "Salva"), "BtnSalvaBackup", backup);
    // Tag 4 is set up by hand here, as this page does not go through the helper of
    // buildOutputPage. saveOutput reads SaveName[tag] for the proposed file name, so the field has
    // to exist for this tag as well.
    SaveName[4] = new QLineEdit(QStringLiteral("AltroCreate.sql"), backup);
    SaveName[4]->setObjectName(QStringLiteral("SaveName4"));
    auto* row = new QHBoxLayout;
    row->addWidget(SaveName[4], 1);
    row->addWidget(save);
    bl->addLayout(row);
    connect(save, &QPushButton::clicked, this, [this] { saveOutput(4); });
    tabs->addTab(backup, txt("TRG_PgBackup", "Trigger speciali (Backup)"));
    return tabs;
}

// ---- Showing ----

void TTraslate_Dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event whenever the window becomes visible again. The filling below may run
    // once only, or it would set the format back to 0 and load the templates over text that is not
    // saved yet.
    if (m_shown)
        return;
    m_shown = true;
    const QString driver = m_component.Driver;
    // "Crea nuovo" makes a database only where the server makes one from a file name.
    BtnCreaNuovo->setVisible(driver == QLatin1String("FB") || driver == QLatin1String("IB")
        || driver == QLatin1String("SQLite"));
    if (driver == QLatin1String("FB")) {
        EditUser->setText(traslate::FirebirdAdmin::user());
        // The password itself is not shown. The field stays empty, and the placeholder tells the
        // user that a stored one exists; createOrConnect hands the field's text, empty or not, to
        // FirebirdAdmin::passwordForRun.
        EditPassword->clear();
        if (traslate::FirebirdAdmin::hasStoredPassword())
            EditPassword->setPlaceholderText(
                txt("TRG_PwdStored", "(vuota: la password memorizzata)"));
    }
    PageControl1->setCurrentIndex(0);
    // start() comes before the code that reads TableNames and checkList. A plat::Error is reported
    // and the filling goes on, so the dialog still opens when the origin cannot be read.
    try {
        m_core.start();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    for (TSynMemoSQL* m : { mTableCreate, mIndexCreate, mSequenceCreate, mTriggerCreate })
        m->Core().FitTable(m_core.TableNames);
    showCheckList();
    // The driver is set before loadTemplates, which shows the mapping set of the converter. After
    // a rejected driver the dialog carries on, and EditDriver shows the driver the core reports,
    // not the one asked for.
    if (!m_core.setDriver(driver))
        plat::Ui::instance().error(
            txt("TRG_BadDriver", "Identificativo driver non valido: ") + driver);
    EditDriver->setText(m_core.driver());
    loadTemplates();
    setFormat(0);
    m_recent.read();
    fillRecentMenu();
    // This goes last because setText emits textChanged: applySearch then filters the tables loaded
    // above and redraws the list at once.
    if (!m_component.TableSearch.isEmpty())
        EditSearch->setText(m_component.TableSearch);
}

// Replaces the map editor and the nine template editors with the current set of the converter, so
// unsaved text in them is lost. Where the driver changes, setDriver has to come first, as in
// showEvent and LoadPhase.
void TTraslate_Dlg::loadTemplates()
{
    const MappingSet& set = m_core.SQLConvert1.Set();
    setLines(MapEditor, set.typeMap());
    for (int i = 0; i < 9; ++i)
        setLines(Templates[i], set.templateLines(kTemplates[i].kind));
}

// Rebuilds the rows in the order of checkList, which the itemChanged handler depends on. Setting
// flags and check states emits itemChanged, and without m_loading that would mark the phase as
// edited. The flag is no counter: called inside another m_loading section, this function would end
// that section early, so LoadPhase clears the flag before it calls here.
void TTraslate_Dlg::showCheckList()
{
    m_loading = true;
    clTabelle->clear();
    for (const TraslateCore::Item& it : m_core.checkList) {
        auto* item = new QListWidgetItem(it.name, clTabelle);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(it.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_loading = false;
}

// The filter changes checkList in the core, so the visible rows and the entries still match by
// index after a search.
void TTraslate_Dlg::applySearch(const QString& text)
{
    m_core.filter(text);
    showCheckList();
}

// Any item other than 1 selects Formato0. The calls below set the panel for the new format and
// touch no phase data, which is why LoadPhase can use this method too.
void TTraslate_Dlg::setFormat(int item)
{
    (item == 1 ? Formato1 : Formato0)->setChecked(true);
    const bool runner = item == 1;
    PanelCrea->setEnabled(runner);
    PanelCrea->setVisible(runner);
    BtnAggiungi->setVisible(runner);
    // Hiding is not enough: when the user returns to Formato1 the button is visible again, but
    // stays disabled until generate has succeeded in that format.
    if (!runner)
        BtnAggiungi->setEnabled(false);
}

void TTraslate_Dlg::updateCaption()
{
    setWindowTitle(txt("TRG_ProjectName", "Project Name:")
        + (m_projectFile.isEmpty() ? txt("TRG_Untitled", "Senza nome") : m_projectFile));
}

void TTraslate_Dlg::enableProject(bool on)
{
    clTabelle->setEnabled(on);
    PageOptions->setEnabled(on);
    BtnGenera->setEnabled(on);
    BtnGeneraTutto->setEnabled(on);
    // A project alone is not enough here, since generateSelected has nothing to work on without a
    // current row.
    BtnSoloTabella->setEnabled(on && clTabelle->currentRow() >= 0);
}

void TTraslate_Dlg::fillRecentMenu()
{
    MenuRecenti->clear();
    // The action keeps its own copy of f, as the list it came from may change before the click.
    // Passing false to openProject keeps it from calling fillRecentMenu, which would clear the
    // menu while one of its actions is still running.
    for (const QString& f : m_recent.files())
        MenuRecenti->addAction(f, this, [this, f] {
            // A file that no longer exists is passed over without a message and stays in the list.
            // Caption and enabling are done here because openProject leaves them to its caller, as
            // it does for projectCommand.
            if (QFileInfo::exists(f)) {
                openProject(f, false);
                updateCaption();
                enableProject(true);
            }
        });
}

// Clearing, filling and selecting all can emit currentRowChanged, which would start selectPhase;
// m_loading blocks that. The row is taken from m_project.current, so set that before calling.
// selectPhase also calls this after Cancel to move the highlight back.
void TTraslate_Dlg::refreshPhaseList()
{
    m_loading = true;
    DBGridFasi->clear();
    for (const TraslatePhase& p : m_project.phases)
        DBGridFasi->addItem(p.NOMEFASE);
    DBGridFasi->setCurrentRow(m_project.current);
    m_loading = false;
}

QString TTraslate_Dlg::selectedTable() const
{
    const QListWidgetItem* item = clTabelle->currentItem();
    return item ? item->text() : QString();
}

void TTraslate_Dlg::showFields()
{
    // The list is emptied before any test, so fields of an earlier table cannot stay behind when
    // no table is current, the origin is absent or reading fails. addAutoIncRule would otherwise
    // pair the wrong field with a table.
    ListBoxField1->clear();
    const QString table = selectedTable();
    if (table.isEmpty() || !m_core.origin)
        return;
    try {
        const dbobjects::DdlStructure s = m_core.structureOf(table);
        // The fields of the first index are shown in bold. Its field list is one string parted by
        // semicolons: "ID;ANNO" makes ID and ANNO bold. The comparison is case-sensitive, and a
        // table without indexes gets no bold field.
        const QStringList keys
            = s.indexes.empty() ? QStringList() : s.indexes.front().fields.split(u';');
        for (const dbobjects::DdlField& f : s.fields) {
            auto* item = new QListWidgetItem(f.name, ListBoxField1);
            if (keys.contains(f.name)) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

QStringList TTraslate_Dlg::listLines(const QListWidget* list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Counterpart of listLines with textOf. Empty lines are dropped, so the final newline adds no
// blank row: "A\r\n\r\nB\n" gives the rows A and B.
void TTraslate_Dlg::setListLines(QListWidget* list, const QString& text)
{
    list->clear();
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& l : t.split(u'\n', Qt::SkipEmptyParts))
        list->addItem(l);
}

// Notes an edit that is not yet in the phase. While m_loading is set the change comes from code
// and is ignored.
void TTraslate_Dlg::markModified()
{
    if (m_loading)
        return;
    m_modified = true;
    ActSave->setEnabled(true);
    // An edit needs a phase to be stored in, so an empty project gets an unnamed one first.
    // LoadPhase ends by clearing m_modified, hence the second assignment.
    if (m_project.isEmpty()) {
        m_project.addPhase({}, m_core.driver());
        refreshPhaseList();
        LoadPhase();
        m_modified = true;
    }
}

// ---- Phases ----

void TTraslate_Dlg::StorePhase()
{
    // Copies the editors into the current phase in memory and clears m_modified; writing the file
    // is left to m_project.save. Without a current phase nothing is copied and the flag keeps its
    // value. A field added to the phase has to be handled here, in LoadPhase and, if conversion
    // uses it, in generate.
    TraslatePhase* p = m_project.currentPhase();
    if (!p)
        return;
    p->NOMEFASE = EditFase->text();
    p->FORMATO = Formato1->isChecked() ? 1 : 0;
    p->SEQUENZEON = SequenzeOn->isChecked();
    p->ConstrainsON = ConstrainsOn->isChecked();
    p->CERCA = Cerca[0]->text();
    p->SOST = Sost[0]->text();
    p->CERCA1 = Cerca[1]->text();
    p->SOST1 = Sost[1]->text();
    p->CERCA2 = Cerca[2]->text();
    p->SOST2 = Sost[2]->text();
    p->PATH = EditPath->text();
    for (int o = 0; o < TraslatePhase::OutputCount; ++o)
        p->setOutputName(TraslatePhase::Output(o), OutputName[o]->text());
    p->LEsclude = textOf(listLines(LEsclude));
    p->Ladd = textOf(listLines(Ladd));
    p->LTabelle = textOf(listLines(LTabelle));
    p->NamesTralate = Memo3->text();
    p->Script = MemoScript->text();
    // Taken from the core and not from the EditDriver text, so the phase records the driver its
    // scripts are made for.
    p->Driver = m_core.driver();
    m_modified = false;
    // The name may have been edited, so the row is renamed in place; this keeps the selection and
    // emits no row change.
    if (DBGridFasi->item(m_project.current))
        DBGridFasi->item(m_project.current)->setText(p->NOMEFASE);
}

void TTraslate_Dlg::LoadPhase()
{
    // Copies the current phase into the editors, replacing what they hold, so edits worth keeping
    // must have gone through StorePhase. Without a current phase, as after the last one is
    // deleted, the editors and m_modified stay as they are.
    TraslatePhase* p = m_project.currentPhase();
    if (!p)
        return;
    m_loading = true;
    EditFase->setText(p->NOMEFASE);
    setFormat(p->FORMATO);
    SequenzeOn->setChecked(p->SEQUENZEON);
    ConstrainsOn->setChecked(p->ConstrainsON);
    Cerca[0]->setText(p->CERCA);
    Sost[0]->setText(p->SOST);
    Cerca[1]->setText(p->CERCA1);
    Sost[1]->setText(p->SOST1);
    Cerca[2]->setText(p->CERCA2);
    Sost[2]->setText(p->SOST2);
    EditPath->setText(p->PATH);
    for (int o = 0; o < TraslatePhase::OutputCount; ++o)
        OutputName[o]->setText(p->outputName(TraslatePhase::Output(o)));
    setListLines(LEsclude, p->LEsclude);
    setListLines(Ladd, p->Ladd);
    setListLines(LTabelle, p->LTabelle);
    Memo3->setText(p->NamesTralate);
    MemoScript->setText(p->Script);
    m_loading = false;
    // The phase stores the ordered tables but not the ticks, so the ticks are derived from that
    // list and then redrawn. m_loading is already off here because showCheckList switches it on
    // and off itself.
    m_core.tickOrdered(listLines(LTabelle));
    showCheckList();
    // setDriver stands last in the test, so it is called just when the phase names a driver
    // different from the current one. An empty or rejected driver leaves the templates on screen;
    // an accepted one reloads them.
    if (!p->Driver.isEmpty() && p->Driver != m_core.driver() && m_core.setDriver(p->Driver)) {
        EditDriver->setText(m_core.driver());
        loadTemplates();
    }
    m_modified = false;
}

// The user may edit the generated scripts, so the editors hold the valid text. Call this before
// anything reads m_core.out to write or run it, or the edits would be left out.
void TTraslate_Dlg::takeOutputs()
{
    TraslateOutputs& o = m_core.out;
    o.table = linesOf(mTableCreate);
    o.tableDrop = linesOf(mDeleteTable);
    o.index = linesOf(mIndexCreate);
    o.sequence = linesOf(mSequenceCreate);
    o.sequenceValue = linesOf(SetSEQValue);
    o.sequenceDrop = linesOf(mSequenceDelete);
    o.trigger = linesOf(mTriggerCreate);
    o.triggerDrop = linesOf(mTriggerDelete);
    o.constraints = linesOf(MemoConstrains);
    o.constraintsDrop = linesOf(MemoConstrainsDelete);
    o.backup = linesOf(SynMemo1);
}

// Covers the same texts as takeOutputs except the backup script: SynMemo1 is filled by
// generateBackup, and an ordinary generation leaves it alone.
void TTraslate_Dlg::showOutputs()
{
    const TraslateOutputs& o = m_core.out;
    setLines(mTableCreate, o.table);
    setLines(mDeleteTable, o.tableDrop);
    setLines(mIndexCreate, o.index);
    setLines(mSequenceCreate, o.sequence);
    setLines(SetSEQValue, o.sequenceValue);
    setLines(mSequenceDelete, o.sequenceDrop);
    setLines(mTriggerCreate, o.trigger);
    setLines(mTriggerDelete, o.triggerDrop);
    setLines(MemoConstrains, o.constraints);
    setLines(MemoConstrainsDelete, o.constraintsDrop);
}

void TTraslate_Dlg::ReadPhaseFiles()
{
    const TraslatePhase* p = m_project.currentPhase();
    if (!p)
        return;
    traslate::PhaseTexts texts;
    // The namespace has to be written out, since the plain name would find this method. A false
    // result leaves the editors untouched.
    if (!traslate::ReadPhaseFiles(*p, texts))
        return;
    // The editors are collected before the file texts are laid over them, so that outputs which
    // setPhaseTexts does not replace come back unchanged from showOutputs.
    takeOutputs();
    m_core.out.setPhaseTexts(texts);
    showOutputs();
}

void TTraslate_Dlg::WritePhaseFiles()
{
    if (!SalvaSuFile->isChecked())
        return;
    // Path and names are taken from the editors, not from the stored phase, so an edit that is not
    // stored yet already decides where the scripts go. Errors thrown while writing are caught by
    // generateCurrent and generateAll.
    TraslatePhase p;
    p.PATH = EditPath->text();
    for (int o = 0; o < TraslatePhase::OutputCount; ++o)
        p.setOutputName(TraslatePhase::Output(o), OutputName[o]->text());
    takeOutputs();
    if (!traslate::WritePhaseFiles(p, m_core.out.phaseTexts()))
        plat::Ui::instance().warn(QStringLiteral("Path save non found!"));
}

// Returns false when the row is out of range or the user cancels. With unstored edits, Yes stores
// them in the old phase and No drops them, as LoadPhase overwrites the editors.
bool TTraslate_Dlg::selectPhase(int row)
{
    if (row < 0 || size_t(row) >= m_project.phases.size())
        return false;
    if (m_modified && m_project.currentPhase()) {
        const plat::Ui::Answer a = plat::Ui::instance().confirmCancel(
            txt("TRG_AskStore", "La fase corrente ha modifiche non salvate. Salvarle nella fase?"));
        if (a == plat::Ui::Answer::Cancel) {
            refreshPhaseList();
            return false;
        }
        if (a == plat::Ui::Answer::Yes)
            StorePhase();
    }
    // Set after the question, because StorePhase writes to the current phase and would otherwise
    // put the old edits into the new one. The list, the editors and the script files then follow
    // from the new index.
    m_project.current = row;
    refreshPhaseList();
    LoadPhase();
    ReadPhaseFiles();
    return true;
}

// With an empty name the user is asked for one, and Cancel or an empty answer returns false with
// no phase added. The phase being left is stored first and without a question, since LoadPhase is
// about to replace the editors.
bool TTraslate_Dlg::addPhase(const QString& name)
{
    StorePhase();
    QString answer = name;
    if (answer.isEmpty()) {
        const std::optional<QString> a
            = plat::Ui::instance().inputText(txt("TRG_PhasePrompt", "Add names"),
                QStringLiteral("Phase1"), txt("TRG_PhaseTitle", "Nome fase"));
        if (!a || a->isEmpty())
            return false;
        answer = *a;
    }
    m_project.addPhase(answer, m_core.driver());
    refreshPhaseList();
    LoadPhase();
    EditFase->setText(answer);
    EditDriver->setText(m_core.driver());
    ActSave->setEnabled(true);
    ActSaveAs->setEnabled(true);
    return true;
}

void TTraslate_Dlg::deletePhase()
{
    const TraslatePhase* p = m_project.currentPhase();
    if (!p)
        return;
    // The question needs the name, so it comes before deleteCurrent, after which p must not be
    // used. No is the preset answer.
    if (plat::Ui::instance().confirm(
            txt("TRG_AskDelete", "Eliminare la fase \"%1\" dal progetto?").arg(p->NOMEFASE),
            plat::Ui::Answer::No)
        != plat::Ui::Answer::Yes)
        return;
    m_project.deleteCurrent();
    // Edits of the deleted phase are void. LoadPhase would clear the flag too, but it returns
    // early when no phase is left.
    m_modified = false;
    refreshPhaseList();
    LoadPhase();
    ReadPhaseFiles();
    ActSave->setEnabled(true);
}

void TTraslate_Dlg::projectCommand(int tag, const QString& fileName)
{
    // One entry point for the project commands: tag 0 starts a project, 1 saves under a chosen
    // name, 2 saves to the known file and 3 opens. For 1 and 3, and for 2 while the project has no
    // file, a given fileName takes the place of the file dialog.
    plat::Ui& ui = plat::Ui::instance();
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.title = txt("TRG_SaveAs", "Salva progetto con nome..");
    request.fileName = m_projectFile;
    request.filter = QStringLiteral("traslate project|*.trs");
    request.defaultExt = QStringLiteral("trs");
    try {
        if (tag == 0) {
            const std::optional<QString> a = ui.inputText(txt("TRG_PhasePrompt", "Add names"),
                QStringLiteral("Phase1"), txt("TRG_PhaseTitle", "Nome fase"));
            if (!a || a->isEmpty())
                return;
            // Without a file name the next save takes the branch for tag 1 and asks for one, so
            // the new project cannot overwrite the file of the previous one.
            m_projectFile.clear();
            m_project = TraslateProject();
            m_project.addPhase(*a, m_core.driver());
            refreshPhaseList();
            LoadPhase();
            ActSave->setEnabled(true);
            ActSaveAs->setEnabled(true);
        } else if (tag == 1 || (tag == 2 && m_projectFile.isEmpty())) {
            const QString path = fileName.isEmpty() ? ui.chooseFile(request) : fileName;
            if (!path.isEmpty()) {
                m_projectFile = path;
                // save writes what m_project holds, so the editors have to be stored first.
                StorePhase();
                m_project.save(path);
                ActSave->setEnabled(false);
                m_recent.addFile(path);
                m_recent.write();
                fillRecentMenu();
            }
        } else if (tag == 2) {
            ActSave->setEnabled(false);
            StorePhase();
            m_project.save(m_projectFile);
        } else if (tag == 3) {
            plat::Ui::FileRequest open = request;
            open.mode = plat::Ui::FileMode::Open;
            open.title = txt("TRG_Open", "Apri progetto..");
            const QString path = fileName.isEmpty() ? ui.chooseFile(open) : fileName;
            if (!path.isEmpty())
                openProject(path, true);
        }
    } catch (const plat::Error& e) {
        ui.error(e.message());
    }
    // These also run after a cancelled file choice or a reported plat::Error; a cancelled or empty
    // name under tag 0 returns before them.
    updateCaption();
    enableProject(true);
}

void TTraslate_Dlg::openProject(const QString& fileName, bool addRecent)
{
    QStringList warnings;
    // Loaded into a local project first: if load throws, m_project, the editors and the file name
    // still belong to the project that was open. The error passes to the caller.
    TraslateProject loaded;
    loaded.load(fileName, &warnings);
    m_project = std::move(loaded);
    // Edits of the former project are given up here; this method does not ask about them. From
    // this point the editors and script texts are refilled from the loaded project.
    m_modified = false;
    refreshPhaseList();
    LoadPhase();
    ReadPhaseFiles();
    m_projectFile = fileName;
    ActSave->setEnabled(false);
    ActSaveAs->setEnabled(true);
    if (addRecent) {
        m_recent.addFile(fileName);
        m_recent.write();
        fillRecentMenu();
    }
    BtnGenera->setEnabled(true);
    BtnGeneraTutto->setEnabled(true);
    // The warnings collected by load are shown last, when the project is already on screen and
    // usable.
    if (!warnings.isEmpty())
        plat::Ui::instance().warn(warnings.join(u'\n'));
}

// ---- Generation ----

void TTraslate_Dlg::generate(const QStringList& tables)
{
    // The buttons are off while the core works, and the two generation buttons come back after
    // success and after a plat::Error alike. BtnAggiungi has to be earned again by a successful
    // run.
    BtnAggiungi->setEnabled(false);
    BtnGenera->setEnabled(false);
    BtnGeneraTutto->setEnabled(false);
    // Starts from the stored phase, or a default one when there is none, and lays the current
    // editor values over it, so unstored edits take part without changing the project. PATH, the
    // output names, LTabelle and Driver keep their stored values; the tables to convert come in as
    // the parameter.
    TraslatePhase phase;
    if (const TraslatePhase* p = m_project.currentPhase())
        phase = *p;
    phase.FORMATO = Formato1->isChecked() ? 1 : 0;
    phase.NamesTralate = Memo3->text();
    phase.Script = MemoScript->text();
    phase.ConstrainsON = ConstrainsOn->isChecked();
    phase.SEQUENZEON = SequenzeOn->isChecked();
    phase.LEsclude = textOf(listLines(LEsclude));
    phase.Ladd = textOf(listLines(Ladd));
    phase.NOMEFASE = EditFase->text();
    phase.CERCA = Cerca[0]->text();
    phase.SOST = Sost[0]->text();
    phase.CERCA1 = Cerca[1]->text();
    phase.SOST1 = Sost[1]->text();
    phase.CERCA2 = Cerca[2]->text();
    phase.SOST2 = Sost[2]->text();
    try {
        // If this throws, showOutputs is skipped and the editors keep the scripts they had.
        m_core.generate(phase, tables, listLines(ListBox1));
        showOutputs();
        // isVisible is true just when the parents are shown as well, so the panel also counts as
        // hidden while another page of PageControl1 is in front.
        if (PanelCrea->isEnabled() && PanelCrea->isVisible())
            BtnAggiungi->setEnabled(true);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    BtnGenera->setEnabled(true);
    BtnGeneraTutto->setEnabled(true);
}

void TTraslate_Dlg::generateCurrent()
{
    // An empty order list is filled from the ticks. This precedes the m_modified test because
    // refreshOrdered marks the phase, and the new order is then stored with it.
    if (LTabelle->count() == 0)
        refreshOrdered();
    if (m_modified)
        StorePhase();
    Memo2->clear();
    generate(m_core.generationOrder(listLines(LTabelle)));
    try {
        WritePhaseFiles();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    plat::Ui::instance().inform(txt("IDS_TR04", "Procedura terminata"));
}

void TTraslate_Dlg::generateAll()
{
    // The same preparation as for one phase. Storing matters more here: the loop reloads the
    // editors for each phase, and with m_modified cleared selectPhase would not offer to keep the
    // edits.
    if (LTabelle->count() == 0)
        refreshOrdered();
    if (m_modified)
        StorePhase();
    if (m_project.isEmpty())
        return;
    Memo2->clear();
    // Goes from the last phase to the first, so phase 0 is current at the end; three phases run as
    // rows 2, 1, 0. The cast to int is needed because an unsigned counter would never fall below
    // 0.
    for (int row = int(m_project.phases.size()) - 1; row >= 0; --row) {
        // Cleared on every pass so that selectPhase does not stop the run with its question about
        // unsaved changes.
        m_modified = false;
        selectPhase(row);
        // Lets the window repaint with the phase just loaded before generate occupies the thread;
        // the call at the end of the pass does the same for the result.
        QApplication::processEvents();
        generate(m_core.generationOrder(listLines(LTabelle)));
        try {
            WritePhaseFiles();
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
        QApplication::processEvents();
    }
    plat::Ui::instance().inform(txt("IDS_TR04", "Procedura terminata"));
}

void TTraslate_Dlg::generateSelected()
{
    const QString table = selectedTable();
    if (table.isEmpty())
        return;
    BtnSoloTabella->setEnabled(false);
    // One table, without generationOrder and without WritePhaseFiles: the result stays in the
    // editors and the output page is brought forward to show it.
    generate({ table });
    BtnSoloTabella->setEnabled(true);
    PageControl1->setCurrentIndex(3);
    plat::Ui::instance().inform(txt("IDS_TR04", "Procedura terminata"));
}

void TTraslate_Dlg::generateBackup()
{
    // Just the format is taken over; the other settings of the phase have no part in this script.
    // The tables are the ticked ones, not the ordered list in LTabelle.
    TraslatePhase phase;
    phase.FORMATO = Formato1->isChecked() ? 1 : 0;
    try {
        m_core.generateBackup(phase, m_core.tickedTables(), EditEscludi->text(),
            TriggerDelete->isChecked(), TriggerUpdate->isChecked());
        setLines(SynMemo1, m_core.out.backup);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    plat::Ui::instance().inform(txt("IDS_TR04", "Procedura terminata"));
}

// ---- Saving scripts, templates and the map ----

void TTraslate_Dlg::saveOutput(int tag, const QString& fileName)
{
    // Indexed by tag, so the order must match the tags given to SaveName: 0 tables, 1 indexes, 2
    // sequences, 3 triggers, 4 backup, 5 constraints. The range test below protects both arrays.
    TSynMemoSQL* editors[6]
        = { mTableCreate, mIndexCreate, mSequenceCreate, mTriggerCreate, SynMemo1, MemoConstrains };
    if (tag < 0 || tag > 5)
        return;
    QString path = fileName;
    if (path.isEmpty()) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Save;
        request.title = txt("TRG_Save", "Salva");
        request.folder = traslate::outputFolder(EditPath->text());
        request.fileName = SaveName[tag]->text();
        request.filter = QStringLiteral("File sql|*.sql|*.SQL");
        request.defaultExt = QStringLiteral("SQL");
        path = plat::Ui::instance().chooseFile(request);
    }
    if (path.isEmpty())
        return;
    // The text goes out exactly as it stands in the editor, as UTF-8, without the line-end
    // clean-up that saveTemplate applies.
    const QString text = editors[tag]->text();
    try {
        plat::saveFileAtomically(
            path, [&](QIODevice& d) { d.write(text.toUtf8()); }, QStringLiteral("script file"));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TTraslate_Dlg::saveTemplate(int tag)
{
    // The file is named after the mapping of the current driver plus a suffix for the kind of
    // template. A driver without a mapping name has no file to write to, so nothing is saved.
    const QString mapping = traslate::mappingNameOf(m_core.driver());
    if (mapping.isEmpty() || tag < 0 || tag > 8)
        return;
    // The program's mapping folder is read-only: the user's copy goes to the user's own
    // folder, which is read before it.
    const QString folder = plat::Folders::ensureFolder(MappingSet::userFolder());
    const QString file
        = QDir(folder).filePath(mapping + MappingSet::templateSuffix(kTemplates[tag].kind));
    // The round trip through lines turns Windows line ends into \n and adds a missing final
    // newline: "a\r\nb" is written as "a\nb\n".
    const QString text = textOf(linesOf(Templates[tag]));
    try {
        plat::saveFileAtomically(
            file, [&](QIODevice& d) { d.write(text.toUtf8()); }, QStringLiteral("mapping file"));
        // The same driver is set again once the file is written, so that the core works from the
        // saved mapping. If writing fails, this step is skipped and the error is shown.
        m_core.setDriver(m_core.driver());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TTraslate_Dlg::saveTypeMap()
{
    // Works like saveTemplate, but for the one type map of the driver, whose file is the mapping
    // name with .txt and no template suffix.
    const QString mapping = traslate::mappingNameOf(m_core.driver());
    if (mapping.isEmpty())
        return;
    const QString folder = plat::Folders::ensureFolder(MappingSet::userFolder());
    const QString text = textOf(linesOf(MapEditor));
    try {
        plat::saveFileAtomically(
            QDir(folder).filePath(mapping + QStringLiteral(".txt")),
            [&](QIODevice& d) { d.write(text.toUtf8()); }, QStringLiteral("mapping file"));
        m_core.setDriver(m_core.driver());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// ---- Rules ----

void TTraslate_Dlg::newRule()
{
    const QString table = selectedTable();
    if (table.isEmpty()) {
        plat::Ui::instance().inform(txt("TRG_SelectTableForRule",
            "Selezionare una tabella per impostare la regola e i relativi campi"));
        return;
    }
    QVariantMap in;
    // A QVariant remembers the static type it was given. The cast makes it hold a QObject pointer,
    // which the dialog can read without knowing the importer's class.
    in.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_core.importerOrg)));
    in.insert(QStringLiteral("tables"), m_core.TableNames);
    in.insert(QStringLiteral("search"), EditSearch->text());
    in.insert(QStringLiteral("table"), table);
    plat::Ui::instance().runDialog(QStringLiteral("TTCFireign"), in);
}

void TTraslate_Dlg::addAutoIncExclusion()
{
    const QString table = selectedTable();
    if (table.isEmpty())
        return;
    // The name is stored in upper case here, unlike in addAutoIncRule, which keeps the table name
    // as it is listed.
    LEsclude->addItem(table.toUpper());
    markModified();
}

void TTraslate_Dlg::addAutoIncRule()
{
    const QString table = selectedTable();
    // The field list is filled by showFields, so a table must have been selected on the rules page
    // or double-clicked, and a field chosen, before a rule can be added. CLIENTI with field ID
    // becomes the row "CLIENTI;ID".
    const QListWidgetItem* field = ListBoxField1->currentItem();
    if (table.isEmpty() || !field)
        return;
    Ladd->addItem(table + u';' + field->text());
    markModified();
}

// Replaces the list with the ticked tables, so an order arranged by hand is lost and has to be
// made again with moveOrdered.
void TTraslate_Dlg::refreshOrdered()
{
    LTabelle->clear();
    LTabelle->addItems(m_core.tickedTables());
    markModified();
}

void TTraslate_Dlg::moveOrdered(int delta)
{
    const int row = LTabelle->currentRow();
    const int to = row + delta;
    // row has its own test because without a selection it is -1, and moving down would then give
    // to = 0, which looks valid.
    if (row < 0 || to < 0 || to >= LTabelle->count())
        return;
    // The target index holds after the removal in both directions. With A, B, C, moving A down
    // takes it out, leaving B, C, and inserts it at 1: B, A, C. Moving C up leaves A, B and
    // inserts at 1: A, C, B.
    QListWidgetItem* item = LTabelle->takeItem(row);
    LTabelle->insertItem(to, item);
    LTabelle->setCurrentRow(to);
    markModified();
}

void TTraslate_Dlg::keyPressEvent(QKeyEvent* event)
{
    // The dialog gets the keys that the focused widget leaves unhandled. They enable saving but do
    // not set m_modified. Escape is excepted because it closes the dialog.
    if (!m_project.isEmpty() && event->key() != Qt::Key_Escape)
        ActSave->setEnabled(true);
    QDialog::keyPressEvent(event);
}

bool TTraslate_Dlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // A watched list without a current row falls through to the normal handling. Returning
        // true after a removal keeps the key from being processed a second time by the list.
        if (auto* list = qobject_cast<QListWidget*>(watched); list && list->currentItem()) {
            // takeItem removes the row without freeing it and makes the caller its owner, so the
            // item has to be deleted here.
            delete list->takeItem(list->currentRow());
            markModified();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Running ----

void TTraslate_Dlg::runOnOrigin()
{
    // Running on the origin is tied to the table given to the constructor; without one the button
    // does nothing.
    if (m_core.tableArg.isEmpty())
        return;
    // The table script is DDL of the target dialect: running it changes the origin database.
    if (plat::Ui::instance().confirm(txt("TRG_AskRun",
                                         "Eseguire lo script delle tabelle sul database di "
                                         "origine? Il database di origine verrà modificato."),
            plat::Ui::Answer::No)
        != plat::Ui::Answer::Yes)
        return;
    // Copies hand edits of the scripts into the core, so what runs is the text the user sees.
    takeOutputs();
    // The search is emptied first (a search that held text lists every table again).
    EditSearch->clear();
    const std::vector<TraslateRunError> errors = m_core.runOnOrigin();
    // The tick list and the table names known to the editors are refreshed before the errors are
    // examined, since some statements may have taken effect even when others failed.
    showCheckList();
    for (TSynMemoSQL* m : { mTableCreate, mIndexCreate, mSequenceCreate, mTriggerCreate })
        m->Core().FitTable(m_core.readTableNames());
    if (!errors.empty()) {
        QStringList lines;
        for (const TraslateRunError& e : errors)
            lines << e.message;
        plat::Ui::instance().error(lines.join(u'\n'));
        return;
    }
    plat::Ui::instance().inform(txt("IDS_TR04", "Procedura terminata"));
}

// tag 0 creates a database and tag 1 connects to an existing one; creationParams gets the
// difference as a flag, and the rest of the path is shared. An open connection is closed and its
// parameters cleared first, so nothing of an earlier attempt is carried over.
void TTraslate_Dlg::createOrConnect(int tag)
{
    const QString driver = m_core.driver();
    plat::Connection& c = *m_creation;
    if (c.Connected())
        c.Close();
    c.Params().clear();
    c.setDriverName(driver);
    const bool fb = driver == QLatin1String("FB");
    const QString user = EditUser->text();
    if (fb && !user.isEmpty())
        traslate::FirebirdAdmin::setUser(user);
    // For Firebird the typed password and the wish to keep it go through FirebirdAdmin, and the
    // run uses what that returns. For other drivers the field is used as it stands.
    m_runPassword = fb
        ? traslate::FirebirdAdmin::passwordForRun(EditPassword->text(), KeepPassword->isChecked())
        : EditPassword->text();
    // The password stays out of the editor's grid: it is added to the connection after.
    const QStringList start
        = TraslateCore::creationParams(driver, tag == 0, EditDatabase->text(), user, {});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Cancel in the editor gives no lines: the block below is skipped and the connection stays
        // closed, which addTablesToDb later reports as no database.
        const std::optional<QStringList> lines
            = editParams ? editParams(start) : std::optional(start);
        if (lines) {
            const TraslateCore::EditedParams p = TraslateCore::editedParams(driver, *lines);
            ListParams->clear();
            ListParams->addItems(p.others);
            LabelParams->show();
            ListParams->show();
            // The general parameters go in as a whole before database, user and password are set
            // one by one. Empty values are not set at all.
            c.setParams(p.others);
            if (!p.database.isEmpty())
                c.setParamValue(QStringLiteral("Database"), p.database);
            if (!p.user.isEmpty())
                c.setParamValue(QStringLiteral("User_Name"), p.user);
            // A password typed among the edited lines takes precedence over the one from the
            // password field.
            if (!p.password.isEmpty())
                m_runPassword = p.password;
            if (!m_runPassword.isEmpty())
                c.setParamValue(QStringLiteral("Password"), m_runPassword);
            EditDatabase->setText(p.database);
            EditUser->setText(p.user);
            TraslateCore::openCreation(c);
        }
    } catch (...) {
        // Override cursors form a stack, so each set needs its restore. Any exception passes
        // through here and on to the caller; without this the wait cursor would stay after a
        // failed connection.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

// Runs the scripts in the database opened by createOrConnect. The dialog closes with success just
// when the run completes; on a missing connection, an exception or an incomplete run it stays open
// so the user can change something and try again.
void TTraslate_Dlg::addTablesToDb()
{
    plat::Ui& ui = plat::Ui::instance();
    if (!m_creation->Connected()) {
        ui.inform(txt("IDS_TR07", "Nessun database creato"));
        return;
    }
    Memo2->clear();
    takeOutputs();
    TraslateRunReport report;
    try {
        // The core calls back with the failed statements, and the answer decides whether it goes
        // on. No is the preset answer, so continuing takes a deliberate choice.
        report = m_core.runInDestination(
            *m_creation, [&](const std::vector<TraslateRunError>& errors) {
                QStringList lines;
                for (const TraslateRunError& e : errors)
                    lines << e.message;
                // The count is filled in before the messages. In this order a percent sign with a
                // digit inside an error text cannot be taken for a place marker.
                return ui.confirm(txt("TRG_AskGoOn",
                                      "%1 istruzioni non riuscite:\n%2\n\nContinuare comunque?")
                                      .arg(errors.size())
                                      .arg(lines.join(u'\n')),
                           plat::Ui::Answer::No)
                    == plat::Ui::Answer::Yes;
            });
    } catch (const plat::Error& e) {
        ui.error(e.message());
        return;
    }
    if (!report.completed) {
        ui.error(txt("TRG_RunFailed", "Creazione non completata: %1 istruzioni non riuscite")
                     .arg(report.errors.size()));
        return;
    }
    ui.inform(txt("IDS_TR04", "Procedura terminata"));
    // The importer gets a plain pointer: m_creation remains the owner, and the destructor closes
    // the connection. The parameters handed over are those listed in ListParams.
    if (m_core.importerDest)
        m_core.importerDest->SetNewDest(m_core.driver(), m_creation.get(), listLines(ListParams));
    // Results for the caller: the pairs as the core made them, and in CreatedTables the second
    // name of each pair. The list is cleared first so names from an earlier run do not pile up.
    m_component.CreatedPairs = m_core.createdPairs;
    m_component.CreatedTables.clear();
    for (const auto& pair : m_core.createdPairs)
        m_component.CreatedTables << pair.second;
    // Ends the dialog as accepted, whereas BtnChiudi rejects it, so the caller can tell that the
    // tables were created.
    accept();
}
