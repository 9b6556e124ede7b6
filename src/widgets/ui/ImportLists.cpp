#include "widgets/ui/ImportLists.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TCestino.h"
#include "widgets/ui/TLocateTableDlg.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// An endpoint's table became current: its field list is filled again. Returns the handler
// it was chained after.
TOnAfterClientLogin chainTableChange(TImporter* endpoint, TListBoxField* list)
{
    if (!endpoint)
        return {};
    endpoint->ListFieldDB = list;
    list->DataSource = endpoint->DataSource;
    TOnAfterClientLogin before = endpoint->OnAfterTableChange;
    endpoint->OnAfterTableChange = [endpoint, list, before](QObject* sender) {
        if (before)
            before(sender);
        list->DataSource = endpoint->DataSource;
        list->FitField(true, false);
    };
    return before;
}

} // namespace

ImportLists::ImportLists(TImportManager& manager, RuleListModel& rules, QObject* parent)
    : QObject(parent)
    , m_manager(&manager)
    , m_org(new TListBoxField(this))
    , m_dest(new TListBoxField(this))
    , m_rules(new TListBoxRegole(this))
{
    m_org->setObjectName(QStringLiteral("ListFieldOrg"));
    m_dest->setObjectName(QStringLiteral("ListFieldDest"));
    m_org->SetTipoLista(tlOrigine);
    m_dest->SetTipoLista(tlDestinazione);
    for (TListBoxField* list : { m_org, m_dest }) {
        list->ImportManager = &manager;
        list->OnStateChange = [this](QObject*) {
            if (m_ruleView)
                m_ruleView->viewport()->update();
            emit stateChanged();
        };
    }
    m_org->ListaCollgata = m_dest;
    m_dest->ListaCollgata = m_org;
    manager.ListBoxFieldOrg = m_org;
    manager.ListBoxFieldDest = m_dest;
    m_beforeOrgTable = chainTableChange(manager.GetImporterOrg(), m_org);
    m_beforeDestTable = chainTableChange(manager.GetImporterDest(), m_dest);
    m_beforeOpen = manager.OnAfterOpenProject;
    manager.OnAfterOpenProject = [this](QObject* sender) {
        if (m_beforeOpen)
            m_beforeOpen(sender);
        ShowTables();
    };
    // The tables are shown once a phase load has set up the phase's endpoints: before it
    // they are still the previous phase's (at an open, a destination not yet connected).
    m_beforePhaseLoaded = manager.OnAfterChangeFaseImp;
    manager.OnAfterChangeFaseImp = [this](QObject* sender) {
        if (m_beforePhaseLoaded)
            m_beforePhaseLoaded(sender);
        ShowTables();
    };

    manager.OnShowLookup = [this](const tRegola& rule, const QString& itemText, QPoint place) {
        showLookup(rule, itemText, place);
    };
    manager.OnHideLookup = [this] {
        if (m_lookupWindow)
            m_lookupWindow->hide();
    };

    m_rules->setObjectName(QStringLiteral("ListRegoleShown"));
    m_rules->SetRules(&rules);
    m_rules->OnStateChange = [this](QObject*) { emit stateChanged(); };
    m_rules->OnGetFieldAttivi = [this](QString& org, QString& dest) {
        org = m_org->currentItem();
        dest = m_dest->currentItem();
    };
}

ImportLists::~ImportLists()
{
    delete m_lookupWindow;
    if (!m_manager)
        return;
    TImportManager& pm = *m_manager;
    if (pm.ListBoxFieldOrg == m_org)
        pm.ListBoxFieldOrg = nullptr;
    if (pm.ListBoxFieldDest == m_dest)
        pm.ListBoxFieldDest = nullptr;
    pm.OnShowLookup = {};
    pm.OnHideLookup = {};
    pm.OnAfterOpenProject = m_beforeOpen;
    pm.OnAfterChangeFaseImp = m_beforePhaseLoaded;
    if (TImporter* org = pm.GetImporterOrg()) {
        org->ListFieldDB = nullptr;
        org->OnAfterTableChange = m_beforeOrgTable;
    }
    if (TImporter* dest = pm.GetImporterDest()) {
        dest->ListFieldDB = nullptr;
        dest->OnAfterTableChange = m_beforeDestTable;
    }
}

void ImportLists::ShowTables()
{
    // Nobody looks at the lists of a run nobody watches; its run reads the tables itself.
    if (!m_manager || m_manager->Importazione_hide() || m_manager->RunByName)
        return;
    // Filling the lists asks nobody: a table that cannot be opened (a destination the run is
    // still to create, one that vanished) is a log line here, and the run or the table
    // re-selection says what is missing.
    const bool asked = m_manager->AskUser;
    m_manager->AskUser = false;
    const auto restore = qScopeGuard([this, asked] { m_manager->AskUser = asked; });
    for (TImporter* side : { m_manager->GetImporterOrg(), m_manager->GetImporterDest() }) {
        if (!side || side->TableName.trimmed().isEmpty())
            continue;
        try {
            // The structure is enough for the lists; file tables are read whole.
            side->OpenTableR(side->TableName, 0);
            // Showing the fields writes nothing: a transaction the open began on the
            // connection must not hold the table against the run's own writes.
            if (side->Connection && side->Connection->InTransaction())
                side->Connection->Rollback();
            // A database table is read again by the run; the list keeps its field names.
            if (side->DriverKind() == endpoint::Driver::Connection && side->DataSource
                && side->DataSource->dataSet())
                side->DataSource->dataSet()->Close();
        } catch (const std::exception&) {
            // A table that cannot be opened leaves its list empty; the run says why.
        }
    }
}

QWidget* ImportLists::fieldPanel(
    TListBoxField* model, FieldListView*& view, const QString& name, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Panel_") + name);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* search = new QLineEdit(panel);
    search->setObjectName(
        model == m_org ? QStringLiteral("SearchOrg") : QStringLiteral("SearchDest"));
    const auto fieldHint
        = [search] { search->setPlaceholderText(plat::txt("LST_SearchField", "Filtro campi")); };
    fieldHint();
    connect(&plat::Lang::instance(), &plat::Lang::languageChanged, search, fieldHint);
    search->setClearButtonEnabled(true);
    connect(search, &QLineEdit::textChanged, this,
        [model](const QString& t) { model->SetSearchText(t); });
    view = new FieldListView(model, panel);
    view->setObjectName(name);
    view->setRuleList(m_rules);
    col->addWidget(search);
    col->addWidget(view, 1);
    return panel;
}

QWidget* ImportLists::originPanel(QWidget* parent)
{
    return fieldPanel(m_org, m_orgView, QStringLiteral("ListFieldOrg"), parent);
}

QWidget* ImportLists::destinationPanel(QWidget* parent)
{
    return fieldPanel(m_dest, m_destView, QStringLiteral("ListFieldDest"), parent);
}

QWidget* ImportLists::rulesPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Panel_ListRegole"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    m_ruleSearch = new QLineEdit(panel);
    m_ruleSearch->setObjectName(QStringLiteral("SearchRegole"));
    const auto ruleHint = [this] {
        m_ruleSearch->setPlaceholderText(plat::txt("LST_SearchRule", "Filtro regole"));
    };
    ruleHint();
    connect(&plat::Lang::instance(), &plat::Lang::languageChanged, m_ruleSearch, ruleHint);
    m_ruleSearch->setClearButtonEnabled(true);
    connect(m_ruleSearch, &QLineEdit::textChanged, m_rules, &TListBoxRegole::SetSearchText);
    m_ruleView = new RuleListView(m_rules, panel);
    m_ruleView->setObjectName(QStringLiteral("ListRegole"));
    // The rule's editor first; what it leaves (a lookup clicked at the start of its item)
    // opens the lookup window.
    connect(m_ruleView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        if (!m_manager)
            return;
        const QRect item = m_ruleView->visualRect(at);
        const int x = m_ruleView->PressX();
        const QPoint place = m_ruleView->viewport()->mapToGlobal(item.bottomLeft());
        const int number = m_rules->RuleNumber(at.row());
        if (!m_manager->EditRegola(number, place, x) && m_manager)
            m_manager->ClickRegolaLookup(number, place);
    });
    connect(m_ruleView, &RuleListView::listPressed, this, [this] {
        if (m_lookupWindow)
            m_lookupWindow->hide();
    });
    col->addWidget(m_ruleSearch);
    col->addWidget(m_ruleView, 1);
    m_bin = new TCestino(panel);
    return panel;
}

bool ImportLists::ClickRegolaLookup(int row)
{
    if (!m_manager)
        return false;
    auto it = m_manager->MapRegole.find(m_rules->RuleNumber(row));
    if (it == m_manager->MapRegole.end() || it->second.Tipo != RuleKind::Lookup)
        return false;
    m_manager->ClickRegolaLookup(it->first);
    return m_lookupWindow && m_lookupWindow->isVisible();
}

void ImportLists::showLookup(const tRegola& rule, const QString& itemText, QPoint place)
{
    if (!m_lookupWindow) {
        m_lookupWindow = new TLocateTableDlg(m_ruleView ? m_ruleView->window() : nullptr);
        m_lookupWindow->setObjectName(QStringLiteral("LocateTableDlg"));
    }
    if (!m_manager || !m_lookupWindow->ShowLookup(*m_manager, rule, itemText))
        return;
    if (!place.isNull())
        m_lookupWindow->move(place);
    m_lookupWindow->show();
}
