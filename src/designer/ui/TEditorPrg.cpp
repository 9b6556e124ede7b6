/*
 * Builds and runs the dialog that edits the phases of a project file, where a phase has an origin
 * and a destination side, each with a general and a database grid. The project lives in m_core,
 * and showPhase copies the active phase from it into the widgets. A grid edit goes to the core
 * through gridEdited, savePhase stores it in the phase, and saveProject writes the project.
 * Several handlers run inside guarded, which reports an error and then shows the core's state
 * again. Opening another project or closing the dialog first has to get past settleEdits.
 */
#include "designer/ui/TEditorPrg.h"

#include "connections/ui/SelectionWidgets.h"
#include "designer/ui/PhaseGridModel.h"
#include "endpoints/core/SelectionSettings.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"
#include "widgets/core/TMRUQV.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Core = TEditorPrgCore;

// The object name is given apart from the caption, so the widget can still be found by name when
// the caption is translated.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& hint = {})
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(hint);
    return e;
}

// The view does not take ownership of the model; the models are children of the dialog and outlive
// any change of view.
QTableView* grid(QWidget* parent, const char* name, PhaseGridModel* model)
{
    auto* v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setModel(model);
    v->horizontalHeader()->setStretchLastSection(true);
    // This has to come after setModel: the header has no section 0 until a model supplies the
    // columns. The first column then follows its contents and the last one takes the remaining
    // width.
    v->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    v->verticalHeader()->setVisible(false);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    // With AnyKeyPressed, typing on a selected cell starts editing at once, with no double click
    // needed.
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    return v;
}

} // namespace

// The order of these calls matters. arrange places PREST and MainMenu1, so the panel and the menu
// must exist by then; connectSignals dereferences the controls; updateState also touches Modifica1
// and BREST, which come from buildMenu and buildRestPanel.
TEditorPrg::TEditorPrg(const QString& recentIni, QWidget* parent)
    : QDialog(parent)
    , m_recentIni(recentIni)
{
    setObjectName(QStringLiteral("EditorPrg"));
    setWindowTitle(plat::txt("TEditorPrg_Caption", "Editor"));
    setSizeGripEnabled(true);

    createControls();
    buildRestPanel();
    buildMenu();

    arrange();
    connectSignals();

    updateState();
}

// The sides' grids, the buttons, the phase list and the log.
void TEditorPrg::createControls()
{
    for (int side : { Core::Origin, Core::Destination }) {
        m_general[side] = new PhaseGridModel(plat::txt("TEditorPrg_Param", "Param"), this);
        m_database[side] = new PhaseGridModel(plat::txt("TEditorPrg_ParamDB", "Param DB"), this);
        // The side is captured by value because the loop variable is gone when an edit arrives.
        // Both models of a side report to the same handler, which sends the pair to the core
        // together.
        m_general[side]->onEdited = [this, side] { gridEdited(side); };
        m_database[side]->onEdited = [this, side] { gridEdited(side); };
    }
    Memo1 = grid(this, "Memo1", m_general[0]);
    Memo2 = grid(this, "Memo2", m_general[1]);
    Memo1DB = grid(this, "Memo1DB", m_database[0]);
    Memo2DB = grid(this, "Memo2DB", m_database[1]);

    Button1 = button(this, "Button1", plat::txt("TEditorPrg_Button1", "Open Project"));
    Button2 = button(this, "Button2", plat::txt("TEditorPrg_Button2", "Save Project"));
    SaveAs = button(this, "SaveAs", plat::txt("TEditorPrg_SaveAs", "Save Project As.."));
    Button3
        = button(this, "Button3", plat::txt("TEditorPrg_Button3", "Salva modifiche fase attiva"));
    Button4 = button(
        this, "Button4", plat::txt("TEditorPrg_Button4", "Salva config DB in tutte le fasi"));
    Edit1 = edit(this, "Edit1", plat::txt("TEditorPrg_Edit1", "Nuovo database origine"));
    Button5 = button(this, "Button5", plat::txt("TEditorPrg_Modifica", "Modifica"));
    Button5->setToolTip(
        plat::txt("TEditorPrg_Button5Hint", "Modifica database origine in tutte le fasi"));
    Edit2 = edit(this, "Edit2", plat::txt("TEditorPrg_Edit2", "Nuovo database destinazione"));
    Button6 = button(this, "Button6", plat::txt("TEditorPrg_Modifica", "Modifica"));
    Button6->setToolTip(
        plat::txt("TEditorPrg_Button6Hint", "Modifica database destinazione in tutte le fasi"));
    BConn1 = button(this, "BConn1", plat::txt("TEditorPrg_TestConnection", "Test connection"));
    BConn2 = button(this, "BConn2", plat::txt("TEditorPrg_TestConnection", "Test connection"));
    BC1 = button(this, "BC1", plat::txt("TEditorPrg_SetConnection", "Set connection"));
    BC2 = button(this, "BC2", plat::txt("TEditorPrg_SetConnection", "Set connection"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Edit3 = edit(this, "Edit3");
    AggiornaNomeFase
        = button(this, "AggiornaNomeFase", plat::txt("TEditorPrg_Aggiorna", "Aggiorna"));
    Memo3 = new QListView(this);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    // The list view reads the core's own log model, so new log entries need no copying here. The
    // model belongs to m_core, not to the view.
    Memo3->setModel(&m_core.log());
    Memo3->setMaximumHeight(90);
}

// The remote-table panel, over the phase area while it is shown.
void TEditorPrg::buildRestPanel()
{
    PREST = new QGroupBox(this);
    PREST->setObjectName(QStringLiteral("PREST"));
    Label6 = new QLabel(PREST);
    Label6->setObjectName(QStringLiteral("Label6"));
    URL = edit(PREST, "URL", QStringLiteral("http://127.0.0.1"));
    PORT = edit(PREST, "PORT", QStringLiteral("8080"));
    APYKEY = edit(PREST, "APYKEY", QStringLiteral("ApyKey"));
    // This masks only what is displayed; text() still returns the typed characters, which is what
    // panel() reads.
    APYKEY->setEchoMode(QLineEdit::Password);
    EProfilo = edit(PREST, "EProfilo");
    Button13 = button(PREST, "Button13", QStringLiteral(".."));
    ECatalogoRest = edit(PREST, "ECatalogoRest");
    ESchemaRest = edit(PREST, "ESchemaRest");
    cboLocalSql = new QCheckBox(plat::txt("TEditorPrg_LocalSql", "Use LOCAL SQL"), PREST);
    cboLocalSql->setObjectName(QStringLiteral("cboLocalSql"));
    CheckBox5
        = new QCheckBox(plat::txt("TEditorPrg_NotJson", "Not Use Firedac JSON Format"), PREST);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox2 = new QCheckBox(plat::txt("TEditorPrg_Proxy", "Proxy Setting"), PREST);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setEnabled(false);
    CheckBox2->setToolTip(
        plat::txt("TEditorPrg_ProxyTip", "Non disponibile: il pannello non gestisce un proxy"));
    ProgressBar1 = new QProgressBar(PREST);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Button12 = button(PREST, "Button12", plat::txt("TEditorPrg_Test", "Test"));
    Button10 = button(PREST, "Button10", plat::txt("TEditorPrg_DefaultParams", "Default Params"));
    BREST = button(PREST, "BREST", plat::txt("TEditorPrg_BREST", "Cambia in REST"));
    Bannulla = button(PREST, "Bannulla", plat::txt("TEditorPrg_Annulla", "Annulla"));
    {
        auto* form = new QFormLayout;
        form->addRow(plat::txt("TEditorPrg_LURL", "URL"), URL);
        form->addRow(plat::txt("TEditorPrg_LPort", "Port"), PORT);
        form->addRow(plat::txt("TEditorPrg_LApyKey", "ApyKey"), APYKEY);
        auto* profile = new QHBoxLayout;
        profile->addWidget(EProfilo, 1);
        profile->addWidget(Button13);
        form->addRow(plat::txt("TEditorPrg_LProfilo", "Profilo"), profile);
        form->addRow(plat::txt("TEditorPrg_LCatalogo", "Catalogo"), ECatalogoRest);
        form->addRow(plat::txt("TEditorPrg_LSchema", "Schema"), ESchemaRest);
        form->addRow(QString(), cboLocalSql);
        form->addRow(QString(), CheckBox5);
        form->addRow(QString(), CheckBox2);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(Button10);
        buttons->addWidget(Button12);
        buttons->addStretch();
        buttons->addWidget(BREST);
        buttons->addWidget(Bannulla);
        auto* l = new QVBoxLayout(PREST);
        l->addWidget(Label6);
        l->addLayout(form);
        l->addStretch();
        l->addWidget(ProgressBar1);
        l->addLayout(buttons);
    }
    // The explicit hide also holds when arrange moves the panel into the splitter, so it does not
    // appear with the dialog. CambiaDestinazioneinREST1Click shows it; Bannulla or a successful
    // switch in BRESTClick hides it again.
    PREST->setVisible(false);
}

// Layout: the file commands on top; the phase list left; the two sides side by side.
void TEditorPrg::arrange()
{
    auto* files = new QHBoxLayout;
    files->addWidget(Button1);
    files->addWidget(Button2);
    files->addWidget(SaveAs);
    files->addStretch();
    files->addWidget(Button3);
    files->addWidget(Button4);

    auto* phases = new QWidget(this);
    {
        auto* l = new QVBoxLayout(phases);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(ListBox1, 1);
        l->addWidget(new QLabel(plat::txt("TEditorPrg_FaseName", "Fase Name"), phases));
        l->addWidget(Edit3);
        l->addWidget(AggiornaNomeFase);
    }
    phases->setMinimumWidth(190);

    auto* sides = new QWidget(this);
    sides->setObjectName(QStringLiteral("PhaseArea"));
    {
        auto* g = new QGridLayout(sides);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel(plat::txt("TEditorPrg_Origine", "Origine"), sides), 0, 0);
        g->addWidget(new QLabel(plat::txt("TEditorPrg_Destinazione", "Destinazione"), sides), 0, 1);
        g->addWidget(Memo1, 1, 0);
        g->addWidget(Memo2, 1, 1);
        g->addWidget(Memo1DB, 2, 0);
        g->addWidget(Memo2DB, 2, 1);
        // The arrays are indexed by side, which is also the grid column: 0 is the origin on the
        // left, 1 the destination on the right. Their order must match the sides that
        // connectSignals gives to the same buttons.
        QLineEdit* edits[2] = { Edit1, Edit2 };
        QPushButton* modify[2] = { Button5, Button6 };
        QPushButton* tests[2] = { BConn1, BConn2 };
        QPushButton* sets[2] = { BC1, BC2 };
        for (int side : { 0, 1 }) {
            auto* row = new QHBoxLayout;
            row->addWidget(tests[side]);
            row->addWidget(sets[side]);
            row->addStretch();
            g->addLayout(row, 3, side);
            auto* name = new QHBoxLayout;
            name->addWidget(edits[side], 1);
            name->addWidget(modify[side]);
            g->addLayout(name, 4, side);
        }
        // Only the two grid rows stretch. Of the spare height the general grids get 3 parts in 5
        // and the database grids 2 in 5, while labels and buttons keep their natural height.
        g->setRowStretch(1, 3);
        g->setRowStretch(2, 2);
    }

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(phases);
    split->addWidget(sides);
    split->addWidget(PREST);
    // The stretch factors are for the phase list, the sides and the REST panel, in that order. The
    // panel takes no room while it is hidden.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 5);
    split->setStretchFactor(2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addLayout(files);
    layout->addWidget(split, 1);
    layout->addWidget(Memo3);
    resize(1200, 760);
}

void TEditorPrg::connectSignals()
{
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(SaveAs, &QPushButton::clicked, this, [this] { SaveAsClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { SetDatabaseClick(Core::Origin); });
    connect(Button6, &QPushButton::clicked, this, [this] { SetDatabaseClick(Core::Destination); });
    connect(AggiornaNomeFase, &QPushButton::clicked, this, [this] { AggiornaNomeFaseClick(); });
    connect(BConn1, &QPushButton::clicked, this, [this] { BConn1Click(Core::Origin); });
    connect(BConn2, &QPushButton::clicked, this, [this] { BConn1Click(Core::Destination); });
    connect(BC1, &QPushButton::clicked, this, [this] { BC1Click(Core::Origin); });
    connect(BC2, &QPushButton::clicked, this, [this] { BC1Click(Core::Destination); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(BREST, &QPushButton::clicked, this, [this] { BRESTClick(); });
    // Cancelling only hides the panel. The typed values stay in its fields and are there again
    // when it is next shown, for either side.
    connect(Bannulla, &QPushButton::clicked, PREST, &QWidget::hide);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 means that the list has no current item, and the active phase's own row
        // means that there is nothing to switch. Both leave the core alone.
        if (row < 0 || row == m_core.currentPhase())
            return;
        // Any answer but Yes keeps the active phase. For example, with phase 2 active and edited,
        // a click on row 4 followed by No puts the current row back to 2 and leaves the grids as
        // typed.
        if (m_core.gridsEdited()
            && plat::Ui::instance().confirm(plat::txt("TEditorPrg_DropEdits",
                   "Le modifiche della fase attiva non sono state salvate. Cambiare fase?"))
                != plat::Ui::Answer::Yes) {
            // Blocked so that putting the row back does not run this handler a second time.
            const QSignalBlocker block(ListBox1);
            ListBox1->setCurrentRow(m_core.currentPhase());
            return;
        }
        // If the core refuses the new phase, guarded calls showPhase, which moves the list back to
        // the phase the core still holds.
        guarded([this, row] { m_core.selectPhase(row); });
    });
    // Typing a database name changes nothing in the project, but updateState must run because
    // Button5 and Button6 depend on these fields being non-blank. textEdited fires only for user
    // input, not for setText.
    const auto typed = [this] {
        m_justSaved = false;
        updateState();
    };
    connect(Edit1, &QLineEdit::textEdited, this, typed);
    connect(Edit2, &QLineEdit::textEdited, this, typed);
}

TEditorPrg::~TEditorPrg() = default;

void TEditorPrg::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = MainMenu1->addMenu(plat::txt("TEditorPrg_File", "File"));
    file->setObjectName(QStringLiteral("File1"));
    QAction* open = file->addAction(plat::txt("TEditorPrg_Button1", "Open Project"));
    connect(open, &QAction::triggered, this, [this] { Button1Click(); });
    Aprirecenti1 = file->addMenu(plat::txt("TEditorPrg_Aprirecenti1", "Apri recenti"));
    Aprirecenti1->setObjectName(QStringLiteral("Aprirecenti1"));
    Modifica1 = MainMenu1->addMenu(plat::txt("TEditorPrg_Modifica1", "Modifica"));
    Modifica1->setObjectName(QStringLiteral("Modifica1"));
    QAction* org = Modifica1->addAction(
        plat::txt("TEditorPrg_CambiaorigineinREST1", "Cambia origine in REST.."));
    org->setObjectName(QStringLiteral("CambiaorigineinREST1"));
    QAction* dest = Modifica1->addAction(
        plat::txt("TEditorPrg_CambiaDestinazioneinREST1", "Cambia Destinazione in REST"));
    dest->setObjectName(QStringLiteral("CambiaDestinazioneinREST1"));
    // The argument is the side, 0 for the origin and 1 for the destination, as in the arrays of
    // arrange.
    connect(org, &QAction::triggered, this, [this] { CambiaDestinazioneinREST1Click(0); });
    connect(dest, &QAction::triggered, this, [this] { CambiaDestinazioneinREST1Click(1); });
    fillRecent();
}

// Requires Aprirecenti1 to exist, hence its place at the end of buildMenu. With no ini file or no
// entries the submenu stays empty and disabled.
void TEditorPrg::fillRecent()
{
    Aprirecenti1->clear();
    // The main window's recent projects, read only: the editor adds nothing to them.
    const QList<tMenuProjectList> entries
        = m_recentIni.isEmpty() ? QList<tMenuProjectList>() : TMRUQV::readEntries(m_recentIni, 40);
    for (const tMenuProjectList& e : entries) {
        QAction* a = Aprirecenti1->addAction(TMRUQV::FixCaption(e.File));
        // A copy is captured since the list of entries is gone when the action is triggered. The
        // action shows the caption made by FixCaption but opens the path as stored.
        const QString file = e.File;
        connect(a, &QAction::triggered, this, [this, file] { MRUQV1ClickItemFile(file); });
    }
    Aprirecenti1->setEnabled(!entries.isEmpty());
}

// Runs one change of the core and turns a plat::Error into a message; other exception types pass
// through. A throw skips the rest of f, so callers put whatever must follow success, such as a
// message or a new title, after the core call inside the lambda. f runs before this returns, so it
// may capture locals by reference.
template <typename F> void TEditorPrg::guarded(F&& f)
{
    try {
        f();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        // What is shown is what is stored.
        if (m_core.isOpen() && m_core.currentPhase() >= 0)
            m_core.selectPhase(m_core.currentPhase());
    }
    // Reached after success and after a reported error alike, so the lambdas need not refresh the
    // controls themselves.
    showPhase();
}

// Returns true when the caller may go on: nothing was modified, the user chose No, or the save
// succeeded. Cancel and a failed save return false. It has its own try instead of guarded because
// it must return a result, and so a failed save leaves the grids as the user typed them.
bool TEditorPrg::settleEdits()
{
    if (!m_core.modified())
        return true;
    const plat::Ui::Answer a = plat::Ui::instance().confirmCancel(
        plat::txt("TEditorPrg_AskSave", "Il progetto ha modifiche non salvate. Salvarle?"));
    if (a == plat::Ui::Answer::Cancel)
        return false;
    if (a == plat::Ui::Answer::No)
        return true;
    try {
        // Grid edits must be stored in the phase before the project is written, or the file would
        // be saved without them.
        if (m_core.gridsEdited())
            m_core.savePhase();
        m_core.saveProject();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    return true;
}

// Neither asks about unsaved changes nor reports a failure: callers run settleEdits first and show
// lastError when this returns false. The controls are refreshed in both cases, and after a failure
// the title no longer carries a file name.
bool TEditorPrg::LoadProjectFile(const QString& fileName)
{
    m_justSaved = false;
    const bool ok = m_core.open(fileName);
    {
        // The list is always refilled here because showPhase does so only when the number of
        // phases differs: going from one project with 3 phases to another with 3 would otherwise
        // keep the old names. Signals are blocked so that clearing and reselecting do not look
        // like a user's choice of phase.
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
        ListBox1->addItems(m_core.phaseNames());
        ListBox1->setCurrentRow(m_core.currentPhase());
    }
    if (ok)
        setWindowTitle(plat::txt("TEditorPrg_Caption", "Editor") + QLatin1Char(':') + fileName);
    else
        setWindowTitle(plat::txt("TEditorPrg_Caption", "Editor"));
    showPhase();
    return ok;
}

void TEditorPrg::Button1Click()
{
    // The question comes before the file choice, so answering No and then cancelling the file
    // dialog leaves the current project open with its changes.
    if (!settleEdits())
        return;
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("File Progetto|*.tsp|File Progetto|*.TSP");
    request.defaultExt = QStringLiteral("TSP");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    if (!LoadProjectFile(file))
        plat::Ui::instance().error(m_core.lastError());
}

void TEditorPrg::MRUQV1ClickItemFile(const QString& fileName)
{
    // The file is checked first, so an entry whose file has gone does nothing and does not bring
    // up the save question.
    if (!QFileInfo::exists(fileName) || !settleEdits())
        return;
    if (!LoadProjectFile(fileName))
        plat::Ui::instance().error(m_core.lastError());
}

void TEditorPrg::Button2Click()
{
    guarded([this] {
        if (m_core.gridsEdited())
            m_core.savePhase();
        m_core.saveProject();
        // Reached only when neither call threw. The showPhase that guarded runs next ends in
        // updateState, which then disables Save until something changes.
        m_justSaved = true;
    });
}

void TEditorPrg::SaveAsClick()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("File Progetto|*.tsp|File Progetto|*.TSP");
    request.defaultExt = QStringLiteral("TSP");
    request.fileName = m_core.fileName();
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    guarded([this, &file] {
        m_core.saveProjectAs(file);
        // The title takes the new name only after the save went through; an error skips this line
        // and the old title stays.
        setWindowTitle(plat::txt("TEditorPrg_Caption", "Editor") + QLatin1Char(':') + file);
    });
}

void TEditorPrg::Button3Click()
{
    guarded([this] { m_core.savePhase(); });
}

void TEditorPrg::Button4Click()
{
    guarded([this] {
        m_core.saveDbConfigAllPhases();
        // Skipped when the core throws, so the user sees either this message or the error, not
        // both.
        plat::Ui::instance().inform(plat::txt("TEditorPrg_Done", "Operazione completata"));
    });
}

// There are two ways to fail: a refusal comes back as text and is shown as a warning, while a
// thrown plat::Error is reported by guarded. An empty text means that the change was made.
void TEditorPrg::SetDatabaseClick(int side)
{
    const QString name = (side == Core::Origin ? Edit1 : Edit2)->text();
    guarded([this, side, &name] {
        const QString refusal = m_core.setDatabaseAllPhases(side, name);
        if (!refusal.isEmpty())
            plat::Ui::instance().warn(refusal);
    });
}

void TEditorPrg::AggiornaNomeFaseClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    if (!m_core.renamePhase(row, Edit3->text())) {
        plat::Ui::instance().warn(plat::txt("TEditorPrg_EmptyName", "Inserire il nome della fase"));
        return;
    }
    // The item must be changed by hand and before showPhase, which does not refill a list whose
    // length is unchanged and copies the item's text back into Edit3. When "A" is renamed to "B",
    // calling showPhase first would put "A" back in the field.
    ListBox1->item(row)->setText(Edit3->text());
    m_justSaved = false;
    showPhase();
}

void TEditorPrg::BConn1Click(int side)
{
    const TEditorPrgCore::TestResult r = m_core.testConnection(side);
    // A test that did not run ends without a message here, unlike in Button12Click, where the
    // reason is shown as a warning.
    if (!r.ran)
        return;
    if (r.ok)
        plat::Ui::instance().inform(r.message);
    else
        plat::Ui::instance().error(r.message);
}

void TEditorPrg::BC1Click(int side)
{
    if (!m_core.hasDatabaseConnection(side))
        return;
    // The parameters are edited in a local list made from the core's database grid. If the dialog
    // returns false the list is dropped and the core stays untouched.
    QStringList lines = phasegrids::toLines(m_core.grids(side).database);
    if (!selection::editParameterLines(this,
            plat::Lang::tr(QStringLiteral("IDS_SDB2"), QStringLiteral("Imposta parametri")), lines))
        return;
    m_core.setConnectionLines(side, lines);
    showPhase();
}

void TEditorPrg::CambiaDestinazioneinREST1Click(int side)
{
    // The panel is not modal and serves both sides, so the side is remembered here for BRESTClick.
    // Choosing the other menu entry while the panel is open only changes the target and the label.
    m_restOrigin = side == Core::Origin;
    Label6->setText(m_restOrigin ? plat::txt("TEditorPrg_EditOrigine", "Edit Origine")
                                 : plat::txt("TEditorPrg_EditDestinazione", "Edit Destinazione"));
    PREST->setVisible(true);
}

// Takes a snapshot of the fields for the core. The texts are trimmed except the key, which is
// passed exactly as typed.
TEditorPrgCore::RestPanel TEditorPrg::panel() const
{
    TEditorPrgCore::RestPanel p;
    p.url = URL->text().trimmed();
    p.port = PORT->text().trimmed();
    p.apiKey = APYKEY->text();
    p.profile = EProfilo->text().trimmed();
    p.catalog = ECatalogoRest->text().trimmed();
    p.schema = ESchemaRest->text().trimmed();
    p.localSql = cboLocalSql->isChecked();
    p.notJson = CheckBox5->isChecked();
    return p;
}

void TEditorPrg::Button10Click()
{
    TEditorPrgCore::RestPanel p = panel();
    // restDefaults works on a copy of the panel's values, of which only URL, port and key are
    // written back. The profile is emptied and local SQL switched off, while catalogue, schema and
    // CheckBox5 keep their state.
    TEditorPrgCore::restDefaults(p, selection::SelectionSettings::defaultFile());
    URL->setText(p.url);
    PORT->setText(p.port);
    APYKEY->setText(p.apiKey);
    EProfilo->clear();
    cboLocalSql->setChecked(false);
}

void TEditorPrg::Button12Click()
{
    const TEditorPrgCore::TestResult r = m_core.testRest(panel());
    if (!r.ran)
        plat::Ui::instance().warn(r.message);
    else if (r.ok)
        plat::Ui::instance().inform(r.message);
    else
        plat::Ui::instance().error(r.message);
}

void TEditorPrg::Button13Click()
{
    const TEditorPrgCore::RestPanel p = panel();
    const QString refusal = TEditorPrgCore::restRefusal(p, false);
    if (!refusal.isEmpty()) {
        plat::Ui::instance().warn(refusal);
        return;
    }
    // Caught here rather than through guarded, since choosing a profile does not change the
    // project and the grids need no reload. On an error setText is not reached and the field keeps
    // its old value.
    try {
        EProfilo->setText(m_core.chooseProfile(p));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TEditorPrg::BRESTClick()
{
    const TEditorPrgCore::RestPanel p = panel();
    const QString refusal = TEditorPrgCore::restRefusal(p, true);
    if (!refusal.isEmpty()) {
        plat::Ui::instance().warn(refusal);
        return;
    }
    const int side = m_restOrigin ? Core::Origin : Core::Destination;
    // With no project open the user is not asked at all, and any answer but Yes leaves both the
    // project and the panel as they are.
    if (!m_core.isOpen()
        || plat::Ui::instance().confirm(m_core.switchQuestion(side)) != plat::Ui::Answer::Yes)
        return;
    guarded([this, side, &p] {
        m_core.switchToRest(side, p);
        // Comes after the switch so that an error leaves the panel open with its values, ready for
        // another try.
        PREST->setVisible(false);
    });
}

void TEditorPrg::gridEdited(int side)
{
    m_justSaved = false;
    // Both grids of the side are sent even if one cell changed, because the core takes them as a
    // pair. Only updateState follows, not showPhase, so the models are not reloaded while the user
    // is editing.
    m_core.setGrids(side, { m_general[side]->rows(), m_database[side]->rows() });
    updateState();
}

// Loads the controls from the core, replacing what the grids show. The name field is filled from
// the list item, so the list has to be brought up to date before it.
void TEditorPrg::showPhase()
{
    for (int side : { Core::Origin, Core::Destination }) {
        m_general[side]->setRows(m_core.grids(side).general);
        m_database[side]->setRows(m_core.grids(side).database);
    }
    const int row = m_core.currentPhase();
    {
        const QSignalBlocker block(ListBox1);
        const QStringList names = m_core.phaseNames();
        // Only the count is compared, so a name changed within a list of the same length is not
        // noticed here; LoadProjectFile and AggiornaNomeFaseClick update the names themselves.
        if (ListBox1->count() != names.size()) {
            ListBox1->clear();
            ListBox1->addItems(names);
        }
        ListBox1->setCurrentRow(row);
    }
    // With no current phase the row is -1 and the field is emptied; the item check covers a row
    // that the list does not have.
    Edit3->setText(row >= 0 && ListBox1->item(row) ? ListBox1->item(row)->text() : QString());
    updateState();
}

void TEditorPrg::updateState()
{
    const bool open = m_core.isOpen();
    // A project may be open without a current phase. Then only the two save commands stay
    // available among those that depend on the project's phases.
    const bool phase = open && m_core.currentPhase() >= 0;
    // Save is off only right after a save with nothing modified since. A freshly loaded project
    // has m_justSaved false, so Save is on even before the first edit; after a save it goes off,
    // and the next grid edit turns it on again.
    Button2->setEnabled(open && !(m_justSaved && !m_core.modified()));
    SaveAs->setEnabled(open);
    Button3->setEnabled(phase && m_core.gridsEdited());
    Button4->setEnabled(phase);
    Button5->setEnabled(phase && !Edit1->text().trimmed().isEmpty());
    Button6->setEnabled(phase && !Edit2->text().trimmed().isEmpty());
    AggiornaNomeFase->setEnabled(phase);
    BConn1->setEnabled(m_core.hasDatabaseConnection(Core::Origin));
    BC1->setEnabled(m_core.hasDatabaseConnection(Core::Origin));
    BConn2->setEnabled(m_core.hasDatabaseConnection(Core::Destination));
    BC2->setEnabled(m_core.hasDatabaseConnection(Core::Destination));
    Modifica1->setEnabled(phase);
    BREST->setEnabled(phase);
}

// Accepting, rejecting, Esc and the window's close button all end here in QDialog, so this one
// check covers them. Returning without calling the base keeps the dialog open, which happens on
// Cancel or when the save failed.
void TEditorPrg::done(int result)
{
    if (!settleEdits())
        return;
    QDialog::done(result);
}
