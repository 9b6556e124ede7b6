// The main window's four data grids: origin records (page 1), destination records (page 2),
// duplicates (page 3) and discarded records (page 4). Each grid is the data source of its
// endpoint's dataset; the handlers below follow the project and the runs.

#include "MainWindow.h"

#include "endpoints/core/TImporter.h"
#include "grid/core/TFieldDataLink.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString gtr(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// The command menu's record-form item, disabled by the grids that share this handler.
constexpr int kRecordFormItem = 16;

} // namespace

QWidget* MainWindow::buildGridPage(const char* name, TDBGridImport*& grid, QPushButton** filter)
{
    auto* page = new QWidget(m_pageControl);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    // The bar above the grid: its record navigator first, then the filter and the buttons
    // that stand beside it.
    auto* bar = new QHBoxLayout;
    if (filter) {
        *filter = new QPushButton(page);
        bar->addWidget(*filter);
    }
    bar->addStretch(1);
    layout->addLayout(bar);
    grid = new TDBGridImport(page);
    grid->setObjectName(QString::fromLatin1(name));
    layout->addWidget(grid, 1);
    return page;
}

void MainWindow::buildGridPages()
{
    m_pageControl->addTab(buildGridPage("GridOrg", GridOrg, &m_filterOrg), QString());
    m_pageControl->addTab(buildGridPage("DBGridDest", DBGridDest, &m_filterDest), QString());
    m_pageControl->addTab(buildGridPage("DBGrid1", DBGrid1, nullptr), QString());
    m_pageControl->addTab(buildGridPage("DBGridImport1", DBGridImport1, nullptr), QString());
    // A record navigator on each page, following whatever dataset its grid shows. Moving
    // and editing only: the grids are reopened from the table tree, not from here.
    TDBGridImport* grids[4] = { GridOrg, DBGridDest, DBGrid1, DBGridImport1 };
    TDBNavigator** navigators[4] = { &DBNavigator1, &DBNavigator2, &DBNavigator3, &DBNavigator4 };
    for (int i = 0; i < 4; ++i) {
        TDBGridImport* grid = grids[i];
        m_navigatorSources[i] = std::make_unique<TDataSource>();
        TDataSource* source = m_navigatorSources[i].get();
        auto* navigator = new TDBNavigator(grid->parentWidget());
        navigator->setObjectName(QStringLiteral("DBNavigator") + QString::number(i + 1));
        navigator->SetDataSource(source);
        *navigators[i] = navigator;
        static_cast<QBoxLayout*>(grid->parentWidget()->layout()->itemAt(0)->layout())
            ->insertWidget(0, navigator);
        plat::DataSetModel* model = grid->dataModel();
        connect(model, &QAbstractItemModel::modelReset, this, [source, model, navigator] {
            if (source->DataSet() != model->dataSet())
                source->SetDataSet(model->dataSet());
            navigator->UpdateButtons();
        });
    }
    connect(m_filterOrg, &QPushButton::clicked, this, [this] { GridOrg->Filtro(); });
    connect(m_filterDest, &QPushButton::clicked, this, [this] { DBGridDest->Filtro(); });

    // Beside each filter button: the edits made in the grid written to its table, and on
    // the destination page the renumbering tool of the tax-export files.
    const auto addButton = [this](QPushButton* beside, const char* name, auto handler) {
        auto* bar = static_cast<QBoxLayout*>(beside->parentWidget()->layout()->itemAt(0)->layout());
        auto* button = new QPushButton(beside->parentWidget());
        button->setObjectName(QString::fromLatin1(name));
        bar->insertWidget(bar->indexOf(beside) + 1, button);
        connect(button, &QPushButton::clicked, this, [this, handler] {
            try {
                handler();
            } catch (const plat::Error& e) {
                plat::Ui::instance().error(e.message());
            }
            StateChange();
        });
    };
    addButton(m_filterOrg, "Button6", [this] {
        ImporterOrg->SaveChange(ImportManager1->ProgressBar, true);
        GridOrg->Optimize();
    });
    // Each goes right beside the filter: the last added stands first.
    addButton(m_filterDest, "Button3", [this] { ImporterDest->Utility(); });
    addButton(m_filterDest, "Button2", [this] {
        ImporterDest->SaveChange(ImportManager1->ProgressBar, true);
        DBGridDest->Optimize();
    });
}

void MainWindow::bindGrids()
{
    ImporterOrg->DataSource = &GridOrg->core();
    ImporterDest->DataSource = &DBGridDest->core();
    ImporterDest->DataSourceDup = &DBGrid1->core();
    ImporterOrg->DataSourceScartati = &DBGridImport1->core();
    GridOrg->core().Importer = ImporterOrg;
    DBGridDest->core().Importer = ImporterDest;
    DBGrid1->core().Importer = ImporterDest;
    DBGridImport1->core().Importer = ImporterOrg;

    for (TDBGridImport* g : { GridOrg, DBGridDest, DBGrid1, DBGridImport1 })
        g->core().OnGetIDRegola = [this](QObject*, int& id) { id = ImportManager1->GetIDRegola(); };
    for (TDBGridImport* g : { GridOrg, DBGrid1, DBGridImport1 })
        g->OnBeforePopUp = [](QObject*, QMenu* pop, bool bFiltro) {
            const QList<QAction*> items = pop->actions();
            if (!bFiltro && items.size() > kRecordFormItem)
                items.at(kRecordFormItem)->setEnabled(false);
        };
    GridOrg->OnGetTitleCellColor
        = [this](QObject*, plat::TColor& font, plat::TColor&, int& column) {
              const plat::Field* f = GridOrg->fieldAt(column);
              plat::TColor colour = 0;
              QString fontName;
              if (f && ImportManager1->CampoOrigineInRegole(f->FieldName(), colour, fontName) != 0)
                  font = ImportManager1->ColorFontDestinazione;
          };
    DBGridDest->OnGetTitleCellColor = [this](QObject*, plat::TColor& font, plat::TColor&,
                                          int& column) {
        const plat::Field* f = DBGridDest->fieldAt(column);
        plat::TColor colour = 0;
        QString fontName;
        if (f && ImportManager1->CampoDestinazioneInRegole(f->FieldName(), colour, fontName) != 0)
            font = ImportManager1->ColorFontDestinazione;
    };
    GridOrg->CustomItemMenuClick = [this](QObject*) {
        GridOrg->core().SaveFilterAsProjectRule(*ImportManager1, plat::clWindowText);
    };

    ImportManager1->DBGridRulesSet
        = [this](QObject*, const QStringList& rules) { GridOrg->SetRules(rules); };
    ImportManager1->DBGridRulesColorAltert = [this](QObject*, const QStringList& rules, int side) {
        (side == 0 ? GridOrg : DBGridDest)->SetRulesAlert(rules);
    };

    // The handlers already there (the field lists') keep running first.
    auto chain = [](TOnAfterClientLogin& event, const std::function<void()>& then) {
        TOnAfterClientLogin before = event;
        event = [before, then](QObject* sender) {
            if (before)
                before(sender);
            then();
        };
    };
    chain(ImporterOrg->OnTableChange, [this] {
        GridOrg->Reset();
        m_filterOrg->setText(gtr("IDG_4", "Filtro"));
    });
    chain(ImporterDest->OnTableChange, [this] {
        DBGridDest->Reset();
        m_filterDest->setText(gtr("IDG_4", "Filtro"));
    });
    chain(ImporterOrg->OnAfterTableChange, [this] {
        GridOrg->Optimize();
        ImportManager1->CheckRegolaFiltroIniziale();
        alertsAfterTableChange(0);
    });
    chain(ImporterDest->OnAfterTableChange, [this] {
        DBGridDest->Optimize();
        alertsAfterTableChange(1);
    });
    chain(ImportManager1->OnStartImport, [this] { gridsForRun(true); });
    chain(ImportManager1->OnEndImport, [this] { gridsForRun(false); });
}

void MainWindow::alertsAfterTableChange(int side)
{
    // The project hands its alerts over when its rules load, often before a table is open,
    // when a grid cannot take them; the grid of the side the rule names takes them again once
    // its table is open (its map was emptied when the table changed).
    for (const auto& [number, rule] : ImportManager1->MapRegole) {
        if (rule.Tipo != RuleKind::ColorAlert)
            continue;
        const ruleparams::GridRulesParams params
            = ruleparams::GridRulesParams::decode(rule.Parametri);
        if ((params.first.trimmed().toInt() == 0) == (side == 0))
            (side == 0 ? GridOrg : DBGridDest)->SetRulesAlert(params.lines);
        return;
    }
}

void MainWindow::gridsForRun(bool running)
{
    // The origin and destination grids let go of their datasets while a run writes them, so
    // no view follows every record; the duplicates grid stays attached but locked.
    for (TDBGridImport* g : { GridOrg, DBGridDest }) {
        g->setEnabled(!running);
        // The run read the origin to its last record: the grid shows it again from the first.
        if (plat::DataSet* ds = g->dataSet();
            !running && ds && ds->Active() && ds->State() == plat::dsBrowse)
            ds->First();
        g->setAttached(!running);
        if (!running)
            g->Optimize();
    }
    DBGrid1->setEnabled(!running);
    // The destination grid shows what the run wrote, read back from the destination; a run
    // nobody watches has nobody to show it to. After a failed run the user has been told why
    // once: a table that cannot be read back then goes to the log, not into a second box.
    if (!running && !ImportManager1->Importazione_hide() && ImporterDest->Active
        && !ImporterDest->TableName.isEmpty()) {
        TImportManager& pm = *ImportManager1;
        const bool askUser = pm.AskUser;
        if (pm.RunFailed)
            pm.AskUser = false;
        try {
            ImporterDest->OpenTableR(ImporterDest->TableName, -1);
        } catch (const plat::Error& e) {
            Memo1->AddR(e.message(), true);
        }
        pm.AskUser = askUser;
    }
}

void MainWindow::unbindGrids()
{
    for (TDBGridImport* g : { GridOrg, DBGridDest, DBGrid1, DBGridImport1 }) {
        g->setAttached(false);
        g->core().setDataSet(nullptr);
        // The navigators' sources go with the window's members, before the grids (its
        // children) are destroyed and reset their models once more.
        disconnect(g->dataModel(), nullptr, this, nullptr);
    }
    for (auto& source : m_navigatorSources)
        if (source)
            source->SetDataSet(nullptr);
    // The endpoints close their tables as the project document goes: nothing of the window
    // hears it any more.
    ImporterOrg->OnTableChange = {};
    ImporterDest->OnTableChange = {};
    ImporterOrg->OnAfterTableChange = {};
    ImporterDest->OnAfterTableChange = {};
    ImportManager1->OnStartImport = {};
    ImporterOrg->DataSource = nullptr;
    ImporterDest->DataSource = nullptr;
    ImporterDest->DataSourceDup = nullptr;
    ImporterOrg->DataSourceScartati = nullptr;
    ImportManager1->DBGridRulesSet = {};
    ImportManager1->DBGridRulesColorAltert = {};
}

void MainWindow::retranslateGrids()
{
    m_pageControl->setTabText(3, gtr("ARE_TabSheet2", "Registro Duplicati"));
    m_pageControl->setTabText(4, gtr("ARE_TabSheet3", "Scartati"));
    m_filterOrg->setText(gtr("IDG_4", "Filtro"));
    m_filterDest->setText(gtr("IDG_4", "Filtro"));
    for (QPushButton* filter : { m_filterOrg, m_filterDest })
        for (auto* b : filter->parentWidget()->findChildren<QPushButton*>()) {
            if (b->objectName() == QLatin1String("Button6")
                || b->objectName() == QLatin1String("Button2"))
                b->setText(gtr("ARE_SaveGrid", "Salva modifiche"));
            else if (b->objectName() == QLatin1String("Button3"))
                b->setText(gtr("ARE_UtilityGrid", "Utilità"));
        }
    GridOrg->core().CustomItemMenu = gtr("IDS_DBG14", "Salva/Aggiorna filtro come regola progetto");
}
