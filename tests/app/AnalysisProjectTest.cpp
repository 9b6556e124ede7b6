// An analysis project in the workbench: a project file whose phase holds an analysis rule
// marked to open, over a saved query of its SQLite origin, opens the analysis window when
// the project is opened from the menu, with the totals of the query's rows.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/core/TAnalisiDBGrigliaCore.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TAnalisiFormDLG.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace analysisprojecttest {

using testsupport::q;

namespace {

// The project file: phase "Analisi" on the SQLite file db, the saved query "Vendite" and
// the analysis rule (totals of IMPORTO by REGIONE, opened with the project).
void writeProject(const QString& file, const QString& db)
{
    {
        // The connection lives in its own block, so it is destroyed, with the table committed,
        // before the project below is built on the same file.
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), db);
        c.Open();
        c.ExecSQL(q("CREATE TABLE VENDITE (REGIONE TEXT, IMPORTO REAL)"));
        // Lazio comes to 10 + 5.5 = 15.5 and Abruzzo to 2, so the grand total is 17.5, the figure
        // the test looks for at its end.
        c.ExecSQL(q("INSERT INTO VENDITE VALUES ('Lazio', 10), ('Lazio', 5.5), ('Abruzzo', 2)"));
        if (c.InTransaction())
            c.Commit();
    }
    // The two models are declared before the host because its manager is given their addresses:
    // locals are destroyed in reverse order, so they outlive it.
    ChoiceListModel phases;
    RuleListModel list;
    ImportHost host;
    TImporter& org = host.origin();
    org.SetActive(true);
    TImportManager& pm = host.manager();
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    // The kind is chosen only once the phase exists, since the || stops at a failed NewImport. A
    // failure throws instead of using ASSERT, which would leave just this helper and let the test
    // run on without a project.
    if (!pm.NewImport(q("Analisi")) || !host.chooseKind(org, q("SQLLite Native")))
        throw plat::Error(q("the phase could not be made"));
    org.PathDatabase = db;
    org.PathDatabaseOld.clear();
    org.TableName = q("VENDITE");
    org.Connection->setParamValue(q("Database"), db);
    TAnalisiDBGrigliaCore rule;
    rule.QueryName = q("Vendite");
    rule.Aggregates = { TAnalisiDBGrigliaCore::AggregateItem(q("SUM"), q("IMPORTO")) };
    rule.Groups = { q("REGIONE") };
    rule.Title = q("Totali per regione");
    rule.OpenAtStart = true;
    if (!rule.Save(pm))
        throw plat::Error(q("the rule was not stored"));
    pm.SaveCurImport(q("Analisi"));
    pm.CreateProjectTables();
    plat::MemTable& queries = *pm.tblQuery;
    // The row's Name must equal the rule's QueryName, "Vendite": that text is what ties the rule
    // to the SQL stored here.
    queries.Append();
    queries.FieldByName(q("Name"))->setValue(q("Vendite"));
    queries.FieldByName(q("REGOLE"))->setValue(QByteArray("0\r\n"));
    queries.FieldByName(q("QUERY"))->setValue(q("SELECT REGIONE, IMPORTO FROM VENDITE"));
    queries.Post();
    pm.AttivaSubProject(q("Analisi"));
    pm.SetProjectFileName(file);
    if (!pm.Save(false, true))
        throw plat::Error(q("the project could not be saved"));
    org.SetActive(false);
}

// Looks through the application's top-level widgets and gives the first visible analysis form, or
// null when none is shown; a hidden one does not count.
TAnalisiFormDLG* shownAnalysis()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TAnalisiFormDLG*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

} // namespace

TEST(AnalysisProject, OpeningTheProjectOpensItsAnalysisOverTheSavedQuery)
{
    plat::installSqliteFilterEvaluator();
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    const QString file = dir.filePath(q("analisi.tsp"));
    writeProject(file, dir.filePath(q("vendite.db")));

    testsupport::ScopedWindowUi ui(
        { q("TAnalisiDataSet") }, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    MainWindow w;
    w.show();
    // The file answer is queued before the trigger, because the open command asks for it while it
    // runs.
    ui->answerFile(file);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), file);
    EXPECT_TRUE(w.ImportManager1->IsProjectAnalisi());
    EXPECT_TRUE(ui->opened.contains(q("TAnalisiDataSet")));
    TAnalisiFormDLG* form = shownAnalysis();
    ASSERT_NE(form, nullptr);
    // The form may not have started when the trigger returns, so the wait runs the event loop for
    // up to 10 seconds. The null check above has to come first, as the lambda dereferences the
    // form.
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->Started(); }, 10000));
    EXPECT_TRUE(form->LastError().isEmpty()) << form->LastError().toStdString();
    EXPECT_EQ(form->windowTitle(), q("Totali per regione"));
    // 10 + 5.5 + 2 = 17.5: the result's current row holds the total of all regions, not the 15.5
    // of Lazio or the 2 of Abruzzo.
    EXPECT_DOUBLE_EQ(form->engine().core().Result().FieldByName(q("Valore"))->AsFloat(), 17.5);
    EXPECT_TRUE(form->close());
    // Delivers the deletions still queued after the close here, while the main window and its
    // project still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace analysisprojecttest
