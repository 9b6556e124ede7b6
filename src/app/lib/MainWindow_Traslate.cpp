// The main window's schema-script generator: "Converti DB" and the start wizard open it for
// a dialect, and its end makes one import phase per created table.

#include "app/lib/MainWindow.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/core/TraslateProject.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>

void MainWindow::traslateTo(int tag)
{
    if (tag == 9) {
        TraslateSQL1->Mapping();
        return;
    }
    const QString driver = traslate::driverOfTag(tag);
    if (driver.isEmpty())
        return;
    plat::Connection* c = ImporterOrg->GetConnection();
    TraslateSQL1->FDConnection = c;
    if (!c || !c->Connected())
        return;
    TraslateSQL1->Driver = driver;
    TraslateSQL1->OrgKind = ImporterOrg->TipoDriver;
    TraslateSQL1->TableSearch = m_treeSearches.isEmpty() ? QString() : m_treeSearches[0]->text();
    TraslateSQL1->Execute(QString());
}

void MainWindow::TraslateSQL1EndTraslate(const TTraslateSQL& sender)
{
    TImportManager& pm = *ImportManager1;
    TreeViewImp1->core().UpdateDest();
    // Each created table comes with the origin table it was generated from: a table left
    // unticked in the generator does not shift the pairs after it.
    const auto& pairs = sender.CreatedPairs;
    m_progress->setMaximum(std::max(1, int(pairs.size())));
    m_progress->setValue(0);
    const auto finish = [&] {
        pm.SaveCurImport(pm.CurrentPhaseName());
        pm.UpdateCaptionAvvio();
    };
    try {
        for (const auto& [origin, created] : pairs) {
            pm.NewImport(origin);
            ImporterOrg->OpenTable(origin, nullptr, -1, true);
            ImporterDest->OpenTable(created, nullptr, -1, true);
            m_progress->setValue(m_progress->value() + 1);
            QApplication::processEvents();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
