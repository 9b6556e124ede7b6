/*
 * Shows one query result in a window of its own, from rows in memory or from a result kept in a
 * file. The grid gets its rows from m_table or from the view in m_spilled, and both setters detach
 * it from a source before that source is changed or freed. FormClose signs the window off with the
 * editor and the project, whether it goes by closeEvent or directly by the destructor.
 */
#include "query/ui/TChildQuery.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/ResultSpill.h"
#include "platform/db/SharedRows.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"
#include "query/ui/TQueryEdiitor_dlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TChildQuery::TChildQuery(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_table(std::make_unique<plat::MemTable>())
{
    setObjectName(QStringLiteral("ChildQuery"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(21);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 0, 4, 0);
    LabelInfo = new QLabel(Panel1);
    top->addWidget(LabelInfo, 1);
    layout->addWidget(Panel1);
    GridOrg = new TDBGridImport(this);
    GridOrg->setObjectName(QStringLiteral("GridOrg"));
    layout->addWidget(GridOrg, 1);
}

TChildQuery::~TChildQuery()
{
    // Does nothing if closeEvent has already signed off. The grid is detached next because m_table
    // and m_spilled are destroyed before the QWidget base deletes its child GridOrg.
    FormClose();
    GridOrg->setPagedTable(nullptr);
    GridOrg->core().setDataSet(nullptr);
}

void TChildQuery::SetSpilledResult(
    const QString& statement, const std::shared_ptr<plat::ResultSpill>& rows)
{
    GridOrg->setPagedTable(nullptr);
    GridOrg->core().setDataSet(nullptr);
    m_table->Close();
    // The grid receives a bare pointer into this view, so m_spilled has to live as long as the
    // grid shows it.
    m_spilled = rows->open();
    GridOrg->setPagedTable(&m_spilled->table());
    setWindowTitle(statement.simplified());
    LabelInfo->setText(plat::txt("CHQ_Records", "Record: %1").arg(rows->rows()));
}

void TChildQuery::SetResult(const QString& statement, plat::DataSet& rows)
{
    GridOrg->setPagedTable(nullptr);
    m_spilled.reset();
    GridOrg->core().setDataSet(nullptr);
    // The editor's grid and this window show one result: its rows are in memory once.
    if (auto* table = dynamic_cast<plat::MemTable*>(&rows); table && table->Active()) {
        // Sharing needs an open memory table; a closed one, or another kind of dataset, takes the
        // copying branch.
        plat::ShareRows(*m_table, *table);
    } else {
        m_table->CopyDataSet(rows);
        m_table->First();
    }
    GridOrg->core().setDataSet(m_table.get());
    // Line breaks and runs of blanks become single spaces: "SELECT a", a line break and "  FROM t"
    // give "SELECT a FROM t".
    const QString oneLine = statement.simplified();
    setWindowTitle(oneLine);
    LabelInfo->setText(plat::txt("CHQ_Records", "Record: %1").arg(m_table->RecordCount()));
}

void TChildQuery::FormClose()
{
    if (m_closed)
        return;
    // Set before the calls below, so that a call back into FormClose from either of them returns
    // at once.
    m_closed = true;
    if (QueryEditor)
        QueryEditor->RemoveChildQuery(ChildNumber);
    if (Project)
        Project->RemoveForm(this);
}

void TChildQuery::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
