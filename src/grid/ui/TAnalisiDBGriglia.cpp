/*
 * Lets the user define an aggregate analysis and either runs it on a data set or saves it as a
 * project rule. The core holds the definition and string-list models show it: an edit copies the
 * widgets into the core with toCore, changes the core, then refreshes the widgets with fromCore.
 * Skipping the first step would lose a typed title or an applied formula on refresh. The
 * constructor used decides the mode: one sets only m_dataSet, the other only m_project, and the
 * null pointer disables the other mode's action.
 */
#include "grid/ui/TAnalisiDBGriglia.h"

#include "endpoints/core/TImporter.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Edit triggers are off so a double click is free for the dialog's own actions. The view does not
// own its model; here the dialog does.
QListView* listView(QStringListModel* model, QWidget* parent)
{
    auto* v = new QListView(parent);
    v->setModel(model);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setUniformItemSizes(true);
    return v;
}

} // namespace

// The data set is kept by pointer and must outlive the dialog's use of it. fromCore comes after
// build because it writes to the widgets build creates.
TAnalisiDBGriglia::TAnalisiDBGriglia(plat::DataSet& dataSet, QWidget* parent)
    : QDialog(parent)
    , m_dataSet(&dataSet)
{
    m_core.mode = TAnalisiDBGrigliaCore::Mode::Grid;
    m_core.SetFields(dataSet, false);
    build();
    Salva->hide();
    fromCore();
}

TAnalisiDBGriglia::TAnalisiDBGriglia(
    TImportManager& project, int ruleNumber, const QString& queryName, QWidget* parent)
    : QDialog(parent)
    , m_project(&project)
{
    m_core.mode = TAnalisiDBGrigliaCore::Mode::Rule;
    m_core.RuleNumber = ruleNumber;
    m_core.QueryName = queryName;
    build();
    Analizza->hide();
    // A negative number means a new rule: -1 gives the create caption, 0 already the edit caption.
    Salva->setText(ruleNumber < 0
            ? plat::txt("AnalisiDBGriglia_Create", "Crea progetto analisi dati..")
            : plat::txt("AnalisiDBGriglia_Edit", "Modifica regola"));
}

TAnalisiDBGriglia::~TAnalisiDBGriglia() = default;

void TAnalisiDBGriglia::build()
{
    setObjectName(QStringLiteral("AnalisiDBGriglia"));
    setWindowTitle(plat::txt("AnalisiDBGriglia_Caption", "Analisi Griglia"));
    // As a child of the dialog it also passes the dialog as parent to the windows it opens.
    AnalisiDataSet1 = new TAnalisiDataSet(this);
    m_numeric = new QStringListModel(this);
    m_aggregates = new QStringListModel(this);
    m_fields = new QStringListModel(this);
    m_groups = new QStringListModel(this);

    PageControl1 = new QTabWidget(this);
    auto* page1 = new QWidget(PageControl1);
    auto* g1 = new QGridLayout(page1);
    g1->addWidget(new QLabel(plat::txt("AnalisiDBGriglia_Numeric", "Campi Numerici"), page1), 0, 0);
    ListNumeric = listView(m_numeric, page1);
    g1->addWidget(ListNumeric, 1, 0, 3, 1);
    RadioGroup1 = new RadioGroup(plat::txt("AnalisiDBGriglia_Kind", "Tipo calcolo"),
        TAnalisiDBGrigliaCore::Functions(), 1, page1);
    g1->addWidget(RadioGroup1, 1, 1);
    AddFormula = new QPushButton(
        plat::txt("AnalisiDBGriglia_AddFormula", "Aggiungi campo calcolato"), page1);
    g1->addWidget(AddFormula, 2, 1, Qt::AlignTop);
    g1->addWidget(
        new QLabel(plat::txt("AnalisiDBGriglia_List", "Lista campi analisi"), page1), 0, 2);
    ListAggregates = listView(m_aggregates, page1);
    g1->addWidget(ListAggregates, 1, 2, 3, 1);
    auto* arrows = new QVBoxLayout;
    Up = new QToolButton(page1);
    Up->setText(QStringLiteral("\u2191"));
    Down = new QToolButton(page1);
    Down->setText(QStringLiteral("\u2193"));
    arrows->addWidget(Up);
    arrows->addWidget(Down);
    arrows->addStretch(1);
    g1->addLayout(arrows, 1, 3, 3, 1);
    auto* formulaRow = new QHBoxLayout;
    formulaRow->addWidget(new QLabel(plat::txt("AnalisiDBGriglia_Formula", "Formula"), page1));
    Formula = new QLineEdit(page1);
    formulaRow->addWidget(Formula, 1);
    ApplyFormula = new QToolButton(page1);
    ApplyFormula->setText(QStringLiteral("\u2713"));
    ApplyFormula->setVisible(false);
    formulaRow->addWidget(ApplyFormula);
    g1->addLayout(formulaRow, 4, 0, 1, 4);
    g1->setColumnStretch(0, 1);
    g1->setColumnStretch(2, 2);
    g1->setRowStretch(3, 1);
    PageControl1->addTab(page1, plat::txt("AnalisiDBGriglia_Tab1", "Campi calcolati"));

    auto* page2 = new QWidget(PageControl1);
    auto* g2 = new QGridLayout(page2);
    g2->addWidget(
        new QLabel(plat::txt("AnalisiDBGriglia_Group", "Campi per raggrupamento"), page2), 0, 0);
    ListFields = listView(m_fields, page2);
    g2->addWidget(ListFields, 1, 0);
    g2->addWidget(
        new QLabel(plat::txt("AnalisiDBGriglia_Aggr", "Lista campi aggregazione"), page2), 0, 1);
    ListGroups = listView(m_groups, page2);
    g2->addWidget(ListGroups, 1, 1);
    PageControl1->addTab(page2, plat::txt("AnalisiDBGriglia_Tab2", "Campi per aggregazione"));

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(plat::txt("AnalisiDBGriglia_Title", "Titolo analisi"), this));
    Titolo = new QLineEdit(this);
    titleRow->addWidget(Titolo, 1);
    CheckAvvio
        = new QCheckBox(plat::txt("AnalisiDBGriglia_OnStart", "Apri analisi dati all'avvio"), this);

    Analizza = new QPushButton(plat::txt("AnalisiDBGriglia_Analizza", "Analizza"), this);
    Analizza->setDefault(true);
    Salva = new QPushButton(
        plat::txt("AnalisiDBGriglia_Create", "Crea progetto analisi dati.."), this);
    Annulla = new QPushButton(plat::txt("AnalisiDBGriglia_Annulla", "Annulla"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckAvvio);
    buttons->addStretch(1);
    buttons->addWidget(Analizza);
    buttons->addWidget(Salva);
    buttons->addWidget(Annulla);

    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl1, 1);
    top->addLayout(titleRow);
    top->addLayout(buttons);
    resize(640, 420);

    // The Delete key reaches the focused list first, so the dialog has to filter the lists' events
    // to catch it.
    ListAggregates->installEventFilter(this);
    ListGroups->installEventFilter(this);

    connect(ListNumeric, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
        // With no function chosen the index may be negative, which at() does not allow; the first
        // function is used then.
        const int fn = std::max(0, RadioGroup1->itemIndex());
        Formula->setText(TAnalisiDBGrigliaCore::AggregateItem(
            TAnalisiDBGrigliaCore::Functions().at(fn), i.data().toString()));
    });
    connect(ListNumeric, &QListView::clicked, this, [this] { ApplyFormula->setVisible(false); });
    connect(AddFormula, &QPushButton::clicked, this, [this] {
        if (Formula->text().isEmpty())
            return;
        toCore();
        m_core.Aggregates << Formula->text();
        fromCore();
    });
    connect(ListAggregates, &QListView::clicked, this, [this](const QModelIndex& i) {
        Formula->setText(i.data().toString());
        ApplyFormula->setVisible(true);
    });
    // Changes the model only; the core gets the text at the next toCore. Row -1, for instance
    // after a refresh has cleared the selection, writes nothing.
    connect(ApplyFormula, &QToolButton::clicked, this, [this] {
        const int row = currentRow(ListAggregates);
        if (row >= 0)
            m_aggregates->setData(m_aggregates->index(row), Formula->text());
        ApplyFormula->setVisible(false);
    });
    auto move = [this](bool up) {
        toCore();
        // Read before fromCore, which resets the model and with it the selection. The moved row is
        // then selected again at its new place; a negative result selects nothing.
        const int row = currentRow(ListAggregates);
        const int to = up ? m_core.MoveUp(row) : m_core.MoveDown(row);
        fromCore();
        if (to >= 0)
            ListAggregates->setCurrentIndex(m_aggregates->index(to));
    };
    connect(Up, &QToolButton::clicked, this, [move] { move(true); });
    connect(Down, &QToolButton::clicked, this, [move] { move(false); });
    connect(ListFields, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
        toCore();
        m_core.Groups << i.data().toString();
        fromCore();
    });
    connect(ListGroups, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
        toCore();
        // i.row() is used before fromCore resets the model and makes the index stale.
        m_core.Remove(m_core.Groups, i.row());
        fromCore();
    });
    connect(Analizza, &QPushButton::clicked, this, &TAnalisiDBGriglia::AnalizzaClick);
    connect(Salva, &QPushButton::clicked, this, &TAnalisiDBGriglia::SalvaClick);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

// A view can have a current item that is not selected, so both are checked; -1 stands for no row.
int TAnalisiDBGriglia::currentRow(QListView* view) const
{
    const QModelIndex i = view->currentIndex();
    return i.isValid() && view->selectionModel()->isSelected(i) ? i.row() : -1;
}

// Replaces whole lists, so selections are lost, and overwrites the title and check box with the
// core's values.
void TAnalisiDBGriglia::fromCore()
{
    m_numeric->setStringList(m_core.NumericFields);
    m_fields->setStringList(m_core.AllFields);
    m_aggregates->setStringList(m_core.Aggregates);
    m_groups->setStringList(m_core.Groups);
    Titolo->setText(m_core.Title);
    CheckAvvio->setChecked(m_core.OpenAtStart);
}

// The two field lists are not copied back: the dialog offers no way to change them.
void TAnalisiDBGriglia::toCore()
{
    m_core.Aggregates = m_aggregates->stringList();
    m_core.Groups = m_groups->stringList();
    m_core.Title = Titolo->text();
    m_core.OpenAtStart = CheckAvvio->isChecked();
}

// Delete removes the selected row of the aggregate or grouping list and is consumed there even
// with no row selected. The event type is tested first because the cast holds only for key events.
bool TAnalisiDBGriglia::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        QListView* view = watched == ListAggregates ? ListAggregates
            : watched == ListGroups                 ? ListGroups
                                                    : nullptr;
        if (view) {
            toCore();
            m_core.Remove(
                view == ListAggregates ? m_core.Aggregates : m_core.Groups, currentRow(view));
            fromCore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAnalisiDBGriglia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_loaded || !m_project)
        return;
    // The flag is set before loading, so a failed load is not repeated at the next show either.
    m_loaded = true;
    // Load runs first in either case. If it fails, a query name from the constructor is still
    // enough to go on and fill the field lists for a new rule; without one the dialog opens empty.
    if (!m_core.Load(*m_project) && m_core.QueryName.isEmpty()) {
        fromCore();
        return;
    }
    // The saved query through the origin: its fields are the lists.
    try {
        TImporter* origin = m_project->GetImporterOrg();
        plat::MemTable* queries = m_project->tblQuery;
        if (origin && queries && queries->Active()
            && queries->Locate(QStringLiteral("NAME"), m_core.QueryName, plat::loCaseInsensitive)) {
            origin->OpenQuery(queries, m_core.QueryName, true);
            if (plat::MemTable* rows = origin->GetDataSet(); rows && rows->Active())
                m_core.SetFields(*rows, true);
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // Reached after an error too, so a loaded definition is shown even when its query cannot be
    // opened.
    fromCore();
}

// The dialog stays open, so the definition can be changed and run again. Groups are joined with
// commas: City and Year become "City,Year".
void TAnalisiDBGriglia::AnalizzaClick()
{
    toCore();
    if (m_core.Aggregates.isEmpty() || !m_dataSet)
        return;
    AnalisiDataSet1->ShowFormAnalisi(
        *m_dataSet, m_core.AggregateText(), m_core.Groups.join(u','), m_core.Title);
}

// A failed save keeps the dialog open with the entries still in it.
void TAnalisiDBGriglia::SalvaClick()
{
    toCore();
    if (!m_project || !m_core.Save(*m_project))
        return;
    accept();
}
