/*
 * Shows a record as rows by letting the core rebuild a view dataset, which the grid displays,
 * while the navigator works on the record dataset through a data source. The window is bound to
 * the record dataset only while visible: showEvent connects source and follower, hideEvent
 * releases them. Option clicks, schema commands and the follower's notifications all end in
 * Rebuild.
 */
#include "grid/ui/TVerticalGrid.h"

#include "grid/core/TFieldDataLink.h"
#include "grid/core/TVerticalGridCore.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetObserver.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Rebuilds the view when the record dataset moves or changes, while the window is shown.
class TVerticalGrid::Follower : public plat::DataSetObserver {
public:
    explicit Follower(TVerticalGrid& w)
        : m_w(w)
    {
    }
    // Unregisters, so the dataset keeps no pointer to a dead observer.
    ~Follower() override { attach(nullptr); }
    // Leaves the old dataset before joining the new one, so attaching the same dataset twice still
    // registers once; null only detaches.
    void attach(plat::DataSet* ds)
    {
        if (m_ds)
            m_ds->removeObserver(this);
        m_ds = ds;
        if (m_ds)
            m_ds->addObserver(this);
    }
    void dataSetReset(plat::DataSet&) override { m_w.Rebuild(); }
    void cursorMoved(plat::DataSet&, int) override { m_w.Rebuild(); }
    void rowChanged(plat::DataSet&, int) override { m_w.Rebuild(); }
    void stateChanged(plat::DataSet&) override { m_w.Rebuild(); }
    // The dataset is going away, so the pointer is dropped without removeObserver, and a later
    // attach will not call into it. The window's record is cleared too, so the next Rebuild passes
    // null.
    void dataSetDestroyed(plat::DataSet&) override
    {
        m_ds = nullptr;
        m_w.m_record = nullptr;
    }

private:
    TVerticalGrid& m_w;
    plat::DataSet* m_ds = nullptr;
};

TVerticalGrid::TVerticalGrid(QWidget* parent, TImportManager* project)
    : QDialog(parent)
    , m_project(project)
    , m_core(std::make_unique<TVerticalGridCore>())
    , m_source(std::make_unique<TDataSource>())
    , m_follower(std::make_unique<Follower>(*this))
{
    setObjectName(QStringLiteral("VerticalGrid"));
    setWindowTitle(plat::txt("TVerticalGrid.Caption", "VerticalGrid"));
    setWindowFlag(Qt::Tool, true);

    auto* menu = new QMenuBar(this);
    File1 = menu->addMenu(plat::txt("TVerticalGrid.File1", "File"));
    Caricaschemanomi1
        = File1->addAction(plat::txt("TVerticalGrid.Caricaschemanomi1", "Carica schema nomi"));
    Annullaschemanomi1
        = File1->addAction(plat::txt("TVerticalGrid.Annullaschemanomi1", "Annulla schema nomi"));
    Salvamappingcomeregola1 = File1->addAction(
        plat::txt("TVerticalGrid.Salvamappingcomeregola1", "Salva mappatura come regola.."));

    DBGridImport1 = new TDBGridImport(this);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    DBGridImport1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without a project the id keeps the value the caller gave it.
    DBGridImport1->core().OnGetIDRegola = [this](QObject*, int& id) {
        if (m_project)
            id = m_project->GetIDRegola();
    };
    // The grid reads the core's generated view, not the record dataset, which only the navigator,
    // the follower and the core use.
    DBGridImport1->core().setDataSet(&m_core->View());
    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The buttons that add, change or delete records are hidden; this window edits no records
    // through the navigator.
    for (auto b : { TDBNavigator::nbInsert, TDBNavigator::nbDelete, TDBNavigator::nbEdit,
             TDBNavigator::nbPost, TDBNavigator::nbCancel })
        DBNavigator1->button(b)->setVisible(false);
    DBNavigator1->setFixedWidth(4 * 40);
    DBNavigator1->SetDataSource(m_source.get());
    CheckBox1 = new QCheckBox(plat::txt("TVerticalGrid.CheckBox1", "Campi non vuoti"), this);
    CheckBox1->setChecked(true);
    CheckBox2
        = new QCheckBox(plat::txt("TVerticalGrid.CheckBox2", "Abilita la mappatura campi"), this);
    CheckBox2->setChecked(true);
    Button1 = new QPushButton(plat::txt("TVerticalGrid.Button1", "Chiudi"), this);
    Button1->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(DBNavigator1);
    bar->addWidget(CheckBox1);
    bar->addWidget(CheckBox2);
    bar->addStretch(1);
    bar->addWidget(Button1);
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(menu);
    top->addWidget(DBGridImport1, 1);
    top->addLayout(bar);
    resize(677, 543);

    // Uses clicked, which fires on user action but not on setChecked, so changing the box from
    // code does not reach the core.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        m_core->OnlyNotEmpty = CheckBox1->isChecked();
        Rebuild();
    });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] {
        m_core->MappingEnabled = CheckBox2->isChecked();
        Rebuild();
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(File1, &QMenu::aboutToShow, this, &TVerticalGrid::File1Click);
    connect(Caricaschemanomi1, &QAction::triggered, this, &TVerticalGrid::Caricaschemanomi1Click);
    connect(Annullaschemanomi1, &QAction::triggered, this, &TVerticalGrid::Annullaschemanomi1Click);
    connect(Salvamappingcomeregola1, &QAction::triggered, this,
        &TVerticalGrid::Salvamappingcomeregola1Click);
}

// Members are destroyed before the child widgets, which the QDialog base deletes later. The grid
// must therefore let go of the core's view here, or it would point at a freed dataset in between.
TVerticalGrid::~TVerticalGrid()
{
    m_follower->attach(nullptr);
    DBGridImport1->core().setDataSet(nullptr);
}

// While hidden only the pointer is stored, and showEvent does the binding; while visible the
// source and follower switch at once.
void TVerticalGrid::SetRecordDataSet(plat::DataSet* dataSet)
{
    m_record = dataSet;
    if (isVisible()) {
        m_source->SetDataSet(dataSet);
        m_follower->attach(dataSet);
        Rebuild();
    }
}

// The follower watches the record dataset and not the generated view, so filling the view does not
// trigger another rebuild.
void TVerticalGrid::Rebuild()
{
    m_core->Rebuild(m_record);
    DBNavigator1->UpdateButtons();
}

// The project's schema is loaded before the first Rebuild, so the rows already use it. Qt also
// sends this event when a minimised window is restored, so the steps must bear repeating; attach
// does.
void TVerticalGrid::showEvent(QShowEvent* e)
{
    if (m_project)
        m_core->LoadSchemaFromProject(*m_project);
    Rebuild();
    m_source->SetDataSet(m_record);
    m_follower->attach(m_record);
    if (m_project)
        m_project->GetRulesColorAlert(
            [this](const QStringList& lines) { DBGridImport1->SetRulesAlert(lines); });
    DBGridImport1->Optimize();
    QDialog::showEvent(e);
}

// With the follower detached, moving through records costs no rebuilds while hidden. m_record is
// kept for the next show.
void TVerticalGrid::hideEvent(QHideEvent* e)
{
    m_follower->attach(nullptr);
    m_source->SetDataSet(nullptr);
    QDialog::hideEvent(e);
}

// Runs each time the menu is about to open, so the item reflects the schema and project of that
// moment.
void TVerticalGrid::File1Click()
{
    Salvamappingcomeregola1->setEnabled(!m_core->Schema.isEmpty() && m_project);
}

void TVerticalGrid::Caricaschemanomi1Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("File schema|*.txt|File schema|*.TXT");
    request.defaultExt = QStringLiteral("TXT");
    const QString file = plat::Ui::instance().chooseFile(request);
    try {
        // An empty name means no file was chosen, and the current schema stays.
        if (!file.isEmpty())
            m_core->LoadSchemaFile(file);
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(err.message());
    }
    Rebuild();
}

void TVerticalGrid::Annullaschemanomi1Click()
{
    m_core->Schema.clear();
    Rebuild();
}

// Tests the menu's condition again, because an action can be triggered without the menu having
// opened.
void TVerticalGrid::Salvamappingcomeregola1Click()
{
    if (m_project && !m_core->Schema.isEmpty())
        m_core->SaveSchemaToProject(*m_project);
}
