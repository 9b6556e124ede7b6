/*
 * Builds the analysis window and runs the aggregate engine inside it. Both constructors share
 * build(), which wires the engine's callbacks and arms a one-shot timer; Start then takes either
 * the given data set or the project's saved query as the source. Engine runs go through guarded(),
 * which locks the panels, offers the cancel and turns exceptions into m_lastError. The engine
 * calls back into rebuildOptions for its option windows and afterChange for new results, and a
 * changed option leads to another update. Events are processed during a run, so m_running and
 * m_started decide whether updates and closing are let through.
 */
#include "grid/ui/TAnalisiFormDLG.h"

#include "endpoints/core/TImporter.h"
#include "grid/core/RemoteAnalysis.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TRaggruppa_Select.h"
#include "platform/db/Abort.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The range has to be set before the value, because setValue clamps to the current range. A new
// QSlider goes from 0 to 99, so a position of 100 set first would end up as 99.
QSlider* slider(int low, int high, int position, int ticks, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(low, high);
    s->setValue(position);
    s->setTickInterval(ticks);
    s->setTickPosition(QSlider::TicksBelow);
    s->setPageStep(20);
    return s;
}

// The scroll area takes ownership of inner, which may therefore be made without a parent. The
// layout of inner should be in place before this call, as it is in both uses in build().
QWidget* scrolled(QWidget* inner, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidget(inner);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

// Only the address of the data set is kept. It is read later, when Start runs, and the engine goes
// on using its fields, so it has to outlive this window.
TAnalisiFormDLG::TAnalisiFormDLG(
    plat::DataSet& dataSet, const QString& selectList, const QString& groupList, QWidget* parent)
    : QMainWindow(parent)
    , m_dataSet(&dataSet)
    , m_selectList(selectList)
    , m_groupList(groupList)
{
    build();
}

// Here m_dataSet stays null; Start goes by m_project to open the saved query, and the group field
// button stays disabled.
TAnalisiFormDLG::TAnalisiFormDLG(TImportManager& project, const QString& queryName,
    const QString& selectList, const QString& groupList, QWidget* parent)
    : QMainWindow(parent)
    , m_project(&project)
    , m_queryName(queryName)
    , m_selectList(selectList)
    , m_groupList(groupList)
{
    // Has to come first: it creates m_variables, the list model and the label that are filled
    // below.
    build();
    *m_variables = AnalysisVariables::from(project.GetMapVarSost());
    m_variableValues->setStringList(m_variables->values);
    Params->setText(m_variables->current);
    // With one value or none there is nothing to choose, so the list and its label appear from two
    // values on.
    const bool offered = m_variables->values.size() > 1;
    ListBox1->setVisible(offered);
    Params->setVisible(offered);
}

TAnalisiFormDLG::~TAnalisiFormDLG()
{
    // The option windows stand on the engine's option cores: they go first.
    qDeleteAll(m_options);
    m_options.clear();
    // The grid shows the engine's result table, so it is detached before the engine is deleted.
    DBGrid1->core().setDataSet(nullptr);
    // The engine reads the fields it was started on until it goes.
    delete AnalisiDataSet1;
    // The engine is deleted by hand because, as a child object, it would otherwise go after the
    // members. This way m_remoteStructure, the table it may have been started on, is still there
    // when it goes.
    AnalisiDataSet1 = nullptr;
}

void TAnalisiFormDLG::build()
{
    setObjectName(QStringLiteral("AnalisiFormDLG"));
    // Closing only hides the window; deleting it is left to its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(plat::txt("AnalisiFormDLG_Caption", "Analisi Dataset"));
    // The engine has to exist before the grid takes its result table and the chart is handed to it
    // below.
    AnalisiDataSet1 = new TAnalisiDataSet(this);

    buildToolBar();
    auto* centre = new QWidget(this);
    auto* hbox = new QHBoxLayout(centre);
    hbox->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, centre);
    hbox->addWidget(split);

    auto* values = new QWidget;
    m_valueLayout = new QVBoxLayout(values);
    m_valueLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last: rebuildOptions inserts the value windows in front of it, which keeps
    // them together at the top.
    m_valueLayout->addStretch(1);
    Panel1 = scrolled(values, split);
    Panel1->setMinimumWidth(177);
    split->addWidget(Panel1);

    auto* middle = new QSplitter(Qt::Vertical, split);
    DBGrid1 = new TDBGridImport(middle);
    DBGrid1->core().setDataSet(&AnalisiDataSet1->core().Result());
    // Start shows the grid once the analysis has run, and its visibility is then read as the sign
    // that there is a result to show.
    DBGrid1->setVisible(false);
    DBChart1 = new QChartView(new QChart, middle);
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->setVisible(false);
    AnalisiDataSet1->DBChart = DBChart1->chart();
    AnalisiDataSet1->ShowGrafico(true);
    middle->addWidget(DBGrid1);
    middle->addWidget(DBChart1);
    // The grid a third of the height, the chart the rest.
    middle->setStretchFactor(0, 1);
    middle->setStretchFactor(1, 2);
    middle->setSizes({ 200, 400 });
    split->addWidget(middle);

    auto* right = new QWidget(split);
    right->setMinimumWidth(177);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    Panel5 = new QWidget(right);
    // Stays disabled until the first run has ended.
    Panel5->setEnabled(false);
    auto* opts = new QFormLayout(Panel5);
    // The position is the zoom in percent, so 100 is the natural size and the range goes from half
    // to double.
    TrackBar1 = slider(50, 200, 100, 10, Panel5);
    TrackBar2 = slider(0, 360, 100, 10, Panel5);
    TrackBar3 = slider(0, 100, 12, 5, Panel5);
    TrackBar4 = slider(0, 360, 100, 10, Panel5);
    // The chart is drawn flat: the 3D controls stay off.
    for (QSlider* s : { TrackBar2, TrackBar3, TrackBar4 })
        s->setEnabled(false);
    opts->addRow(plat::txt("AnalisiFormDLG_Zoom", "Zoom"), TrackBar1);
    opts->addRow(plat::txt("AnalisiFormDLG_Elevazione", "Elevazione"), TrackBar2);
    opts->addRow(plat::txt("AnalisiFormDLG_Prospettiva", "Prospettiva"), TrackBar3);
    opts->addRow(plat::txt("AnalisiFormDLG_Rotazione", "Rotazione"), TrackBar4);
    CheckBox2 = new QCheckBox(plat::txt("AnalisiFormDLG_Mostra", "Mostra grafico"), Panel5);
    CheckBox2->setChecked(true);
    CheckBox1 = new QCheckBox(plat::txt("AnalisiFormDLG_3D", "Grafico 3D"), Panel5);
    CheckBox1->setEnabled(false);
    CheckBox3 = new QCheckBox(plat::txt("AnalisiFormDLG_Leggenda", "Leggenda"), Panel5);
    CheckBox3->setChecked(true);
    SpeedButton7 = new QPushButton(plat::txt("AnalisiFormDLG_PiePercent", "Pie %"), Panel5);
    SpeedButton7->setEnabled(false);
    SpeedButton8
        = new QPushButton(plat::txt("AnalisiFormDLG_AddGroup", "Aggiungi campo gruppo"), Panel5);
    SpeedButton8->setEnabled(false);
    opts->addRow(CheckBox2);
    opts->addRow(CheckBox1);
    opts->addRow(CheckBox3);
    opts->addRow(SpeedButton7);
    opts->addRow(SpeedButton8);
    rightBox->addWidget(Panel5);
    // Created for both constructors. Without a project it stays empty and the list below stays
    // hidden.
    m_variables = std::make_unique<AnalysisVariables>();
    m_variableValues = new QStringListModel(this);
    Params = new QLabel(right);
    QFont bold = Params->font();
    bold.setBold(true);
    bold.setItalic(true);
    Params->setFont(bold);
    Params->setVisible(false);
    ListBox1 = new QListView(right);
    ListBox1->setModel(m_variableValues);
    // A QStringListModel is editable by default; with no edit triggers a click only chooses a
    // value.
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setMaximumHeight(120);
    ListBox1->setVisible(false);
    rightBox->addWidget(Params);
    rightBox->addWidget(ListBox1);
    connect(ListBox1, &QListView::clicked, this,
        [this](const QModelIndex& i) { ChooseVariable(i.data().toString()); });
    auto* measures = new QWidget;
    m_measuresLayout = new QVBoxLayout(measures);
    m_measuresLayout->setContentsMargins(0, 0, 0, 0);
    Panel6 = scrolled(measures, right);
    rightBox->addWidget(Panel6, 1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    setCentralWidget(centre);

    StatusLabel = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    // An empty range makes the bar a busy indicator; the engine's OnProgress passes no counts that
    // could fill it.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setMaximumWidth(200);
    ProgressBar1->setVisible(false);
    CancelButton = new QPushButton(plat::txt("AnalisiFormDLG_Annulla", "Annulla"), this);
    CancelButton->setVisible(false);
    statusBar()->addWidget(StatusLabel, 1);
    statusBar()->addPermanentWidget(ProgressBar1);
    statusBar()->addPermanentWidget(CancelButton);

    // The click arrives while OnProgress processes events. The flag makes that callback answer
    // false, and the engine's core is told directly as well.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        m_cancel = true;
        AnalisiDataSet1->core().Cancel();
    });
    // QChart::zoom multiplies the present zoom, hence the reset first. Going from 150 to 120
    // without it would give 1.5 x 1.2 = 1.8 instead of 1.2.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) {
        QChart* c = DBChart1->chart();
        c->zoomReset();
        c->zoom(v / 100.0);
    });
    connect(CheckBox2, &QCheckBox::toggled, this, &TAnalisiFormDLG::showChart);
    connect(CheckBox3, &QCheckBox::toggled, this,
        [this](bool on) { DBChart1->chart()->legend()->setVisible(on); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { AnalisiDataSet1->PieGrafUnito(); });
    connect(SpeedButton8, &QPushButton::clicked, this, &TAnalisiFormDLG::ChooseGroupFields);

    TAnalisiDataSetCore& core = AnalisiDataSet1->core();
    core.OnAfterChange = [this] { afterChange(); };
    core.OnOptionsRebuilt = [this] { rebuildOptions(); };
    core.OnRulesChange = [this](TRaggruppaSelectCore&) {
        // A change while a statement runs is taken by the next run (its mark stays).
        if (m_running)
            return;
        for (QAction* a : { Refresh })
            a->setEnabled(true);
        UpdateAnalisi(false);
    };
    // Processing events keeps the window alive and lets the cancel click in. It also lets other
    // handlers run in the middle of a run, which is why they test m_running.
    core.OnProgress = [this] {
        QApplication::processEvents();
        return !m_cancel;
    };

    resize(1064, 612);
    // Start runs from the event loop, not from the constructor, so a title or Launcher set right
    // after construction is in place before the analysis begins.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] { Start(); });
    m_timer->start();
}

// The tool bar: the chart types, the update, the options and the print.
void TAnalisiFormDLG::buildToolBar()
{
    auto* bar = addToolBar(plat::txt("AnalisiFormDLG_Bar", "Analisi"));
    bar->setMovable(false);
    const QString types[]
        = { plat::txt("AnalisiFormDLG_Barre", "Barre"), plat::txt("AnalisiFormDLG_Torta", "Torta"),
              plat::txt("AnalisiFormDLG_Linee", "Linee"), plat::txt("AnalisiFormDLG_Area", "Area"),
              plat::txt("AnalisiFormDLG_BarreOr", "Barre orizzontali") };
    // The index is passed to chartType and cast to TGrafType, so the order of the names above has
    // to follow that enum.
    for (int i = 0; i < 5; ++i) {
        ToolButton[i] = bar->addAction(types[i]);
        ToolButton[i]->setEnabled(false);
        connect(ToolButton[i], &QAction::triggered, this, [this, i] { chartType(i); });
    }
    bar->addSeparator();
    Refresh = bar->addAction(plat::txt("AnalisiFormDLG_Refresh", "Update Analisi"));
    Refresh->setToolTip(
        plat::txt("AnalisiFormDLG_RefreshHint", "Aggiorna analisi con opzioni selezionate"));
    Refresh->setShortcut(Qt::Key_F5);
    Refresh->setEnabled(false);
    connect(Refresh, &QAction::triggered, this, [this] { UpdateAnalisi(false); });
    ToolButton6 = bar->addAction(plat::txt("AnalisiFormDLG_Print", "Stampa"));
    ToolButton6->setObjectName(QStringLiteral("ToolButton6"));
    ToolButton6->setToolTip(
        plat::txt("AnalisiFormDLG_PrintHint", "Stampa l'analisi con il grafico"));
    ToolButton6->setEnabled(false);
    connect(ToolButton6, &QAction::triggered, this,
        [this] { AnalisiDataSet1->Print(DBChart1->chart()); });
}

// A blank title leaves the window caption alone but clears the title of the chart.
void TAnalisiFormDLG::setTitle(const QString& title)
{
    if (!title.trimmed().isEmpty())
        setWindowTitle(title);
    DBChart1->chart()->setTitle(title.trimmed());
}

// Runs work at once, on the caller's stack, so lambdas may capture locals by reference. The answer
// is false after a cancel or an error; a work that returns early counts as success.
bool TAnalisiFormDLG::guarded(const std::function<void()>& work)
{
    // Set before work starts, because events handled during it can call back into this window. A
    // cancel left from an earlier run is cleared too, or it would stop this one at its first
    // progress call.
    m_running = true;
    m_cancel = false;
    m_lastError.clear();
    ProgressBar1->setVisible(true);
    CancelButton->setVisible(true);
    Panel1->setEnabled(false);
    Panel5->setEnabled(false);
    Panel6->setEnabled(false);
    StatusLabel->setText(plat::txt("AnalisiFormDLG_Running", "Analisi in corso..."));
    bool ok = true;
    try {
        work();
        StatusLabel->clear();
    } catch (const plat::Abort&) {
        // A cancel is kept as the last error and shown in the status bar, but no message box opens
        // for it.
        ok = false;
        m_lastError = plat::txt("AnalisiFormDLG_Cancelled", "Analisi annullata");
        StatusLabel->setText(m_lastError);
    } catch (const std::exception& e) {
        ok = false;
        m_lastError = QString::fromUtf8(e.what());
        // A plat::Error carries its own QString message, which replaces the text taken from
        // what().
        if (const auto* pe = dynamic_cast<const plat::Error*>(&e))
            m_lastError = pe->message();
        StatusLabel->setText(m_lastError);
        plat::Ui::instance().error(m_lastError);
    }
    ProgressBar1->setVisible(false);
    CancelButton->setVisible(false);
    Panel1->setEnabled(true);
    Panel6->setEnabled(true);
    // During the first run m_started is still false, so only success enables the chart options
    // here; a later run that fails leaves them usable.
    Panel5->setEnabled(m_started || ok);
    m_running = false;
    return ok;
}

bool TAnalisiFormDLG::Start()
{
    if (m_started)
        return true;
    // A direct call takes the place of the timer, which must not fire afterwards.
    m_timer->stop();
    const bool ok = guarded([this] {
        plat::DataSet* source = m_dataSet;
        if (m_project) {
            // The saved query opened through the origin: its rows are the analysed table.
            TImporter* origin = m_project->GetImporterOrg();
            plat::MemTable* queries = m_project->tblQuery;
            if (!origin || !queries
                || !queries->Locate(QStringLiteral("NAME"), m_queryName, plat::loCaseInsensitive))
                return;
            if (origin->FileKind() == endpoint::Kind::Remote) {
                // The server runs the analysis over the query's result; only its fields
                // come here.
                m_remoteStructure = std::make_unique<plat::MemTable>();
                // The structure table is a member, not a local, because the engine goes on reading
                // its fields after Start has returned.
                remoteanalysis::bind(
                    AnalisiDataSet1->core(), *origin, queries, m_queryName, *m_remoteStructure);
                source = m_remoteStructure.get();
            } else {
                // The query's rows, which the analysis then reads as "QueryQV1".
                origin->OpenQueryAnalisi(queries, m_queryName, QString(), QString());
                source = origin->GetDataSet();
            }
        }
        // Returning here, or above when the origin or the query is not found, is no error: guarded
        // answers true, while the grid stays hidden and the actions stay disabled.
        if (!source || !source->Active())
            return;
        // If this throws, the lines below are skipped, so nothing is enabled for an analysis that
        // did not start.
        AnalisiDataSet1->core().StartAnalisi(*source, m_selectList, m_groupList);
        DBGrid1->setVisible(true);
        DBChart1->setVisible(CheckBox2->isChecked());
        for (QAction* a : ToolButton)
            a->setEnabled(true);
        Refresh->setEnabled(true);
        ToolButton6->setEnabled(true);
        // Group fields can be added only when the window was opened on a data set, not on a
        // project's query.
        SpeedButton8->setEnabled(m_dataSet != nullptr);
    });
    // Set after a failure as well: the start is not tried again, and closeEvent lets the window
    // close from now on.
    m_started = true;
    // isVisible() is true only when the grid was shown and the window itself is visible.
    Panel5->setEnabled(DBGrid1->isVisible());
    AnalisiDataSet1->UpdateGrafico();
    return ok;
}

void TAnalisiFormDLG::UpdateAnalisi(bool rebuild)
{
    // A request that comes too early or during a run is dropped, not queued.
    if (m_running || !m_started)
        return;
    guarded([this, rebuild] { AnalisiDataSet1->core().UpdateAnalisi(rebuild); });
}

void TAnalisiFormDLG::ChooseGroupFields()
{
    TAnalisiDataSetCore& core = AnalisiDataSet1->core();
    if (!core.Source() || m_running)
        return;
    // The choice is made on a separate core filled with the current groups, so cancelling the
    // dialog leaves the engine untouched. It is declared before the dialog that refers to it and
    // therefore outlives it.
    TRaggruppaSelectCore chooser;
    chooser.SetGroupFields(*core.Source(), core.GroupFields());
    TRaggruppa_Select dlg(chooser, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString groups = chooser.ConfirmedGroups();
    guarded([&core, groups] { core.UpdateFieldsGroup(groups); });
}

void TAnalisiFormDLG::ChooseVariable(const QString& value)
{
    if (!m_project)
        return;
    const auto [name, newValue] = m_variables->choose(value);
    if (name.isEmpty())
        return;
    m_variables->current = value;
    Params->setText(value);
    // Works on a copy, since the project's list is emptied and then filled again from it. With A=1
    // and B=2, choosing 3 for B adds A=1 and B=3. A name the project does not have changes nothing
    // there.
    std::map<QString, QString> variables = m_project->GetMapVarSost();
    if (variables.find(name) == variables.end())
        return;
    variables[name] = newValue;
    m_project->ClearVarSost();
    for (const auto& [n, v] : variables)
        m_project->AddVarSost(n + u'=' + v);
    // The project opens the analysis again, which replaces this window: after this click.
    QPointer<TImportManager> project = m_project;
    // The timer is tied to the project and the lambda captures only the guarded pointer to it, so
    // the call does not need this window to exist any more.
    QTimer::singleShot(0, m_project, [project] {
        if (project && project->OnUpdateAnalisiVar)
            project->OnUpdateAnalisiVar(project);
    });
}

void TAnalisiFormDLG::rebuildOptions()
{
    // The old windows are deleted before new ones are made on the engine's present option cores,
    // so a rebuild does not leave two sets in the panels.
    qDeleteAll(m_options);
    m_options.clear();
    TAnalisiDataSetCore& core = AnalisiDataSet1->core();
    int at = 0;
    for (const auto& w : core.ValueWindows()) {
        auto* window = new TRaggruppa_Select(*w, nullptr);
        // The same class runs as a dialog in ChooseGroupFields; this flag makes it an ordinary
        // widget that can sit in the panel.
        window->setWindowFlags(Qt::Widget);
        window->setMinimumHeight(220);
        // Two windows take the positions 0 and 1 and push the closing stretch to 2.
        m_valueLayout->insertWidget(at++, window);
        m_options << window;
    }
    // Without a measures core the panel on the right stays empty.
    if (TRaggruppaSelectCore* m = core.Measures()) {
        auto* window = new TRaggruppa_Select(*m, nullptr);
        window->setWindowFlags(Qt::Widget);
        m_measuresLayout->addWidget(window);
        m_options << window;
    }
}

void TAnalisiFormDLG::afterChange()
{
    DBGrid1->Optimize();
    // The percent pie is offered for exactly one shown field; with none, or with two, the button
    // is off.
    SpeedButton7->setEnabled(AnalisiDataSet1->core().GetCampiShow().size() == 1);
    AnalisiDataSet1->UpdateGrafico();
}

void TAnalisiFormDLG::chartType(int tag)
{
    AnalisiDataSet1->SetGrafType(static_cast<TGrafType>(tag));
}

void TAnalisiFormDLG::showChart(bool on)
{
    // The chart appears only together with the grid, so ticking the box before there is a result
    // does not bring up an empty chart.
    DBChart1->setVisible(on && DBGrid1->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*> {
             TrackBar1, TrackBar2, TrackBar3, TrackBar4, CheckBox1, SpeedButton7 })
        w->setVisible(on);
    AnalisiDataSet1->ShowGrafico(on);
}

void TAnalisiFormDLG::closeEvent(QCloseEvent* event)
{
    // During a run the engine is still on the call stack below this event, so the close is refused
    // until it has returned.
    if (!m_started || m_running) {
        event->ignore();
        return;
    }
    event->accept();
    // Launcher is a QPointer and turns null by itself if the launching object is deleted first.
    if (Launcher)
        Launcher->CloseForm();
}
