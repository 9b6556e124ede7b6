// The main window's schema-script generator: "Converti DB" offers its eight dialects on a
// database origin and opens the generator window with the dialect of the item, the start
// wizard's conversion does the same, "Setup Mapping.." opens the type-mapping editor, and
// the generator's end makes one phase per created table, each on the origin table it was
// generated from.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "project/core/TImportManager.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TTraslate_Dlg.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace traslatemenutest {

namespace {

using testsupport::q;

struct Bench {
    Bench()
    {
        project = SampleProject::write(dir.path(), 4);
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        TImporter& org = *w.ImporterOrg;
        auto* kinds = dynamic_cast<ChoiceListModel*>(org.GetOrgDriver());
        EXPECT_TRUE(kinds && kinds->choose(q("SQLLite Native")));
        org.TipoDriver = q("SQLLite Native");
        org.PathDatabase = dir.filePath(q("org.db"));
        org.Connection->setParamValue(q("Database"), org.PathDatabase);
        org.Connection->Open();
        for (const char* t : { "T86_A", "T86_B", "T86_C" })
            org.Connection->ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, "
                                      "NOME VARCHAR(20))")
                                        .arg(q(t)));
        org.GetTableNames();
    }
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { TTraslateSQL::dialogName() },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
};

TEST(TraslateMenu, EightDialectsOnADatabaseOriginEachOpeningTheGenerator)
{
    Bench b;
    emit b.w.menu(q("raslatate1"))->aboutToShow();
    const char* const items[] = { "oFirebird30orLater1", "oSQLLite1", "oMSQServer1",
        "oOracle9iorLater1", "oInterbase1", "oMySQL1", "In1", "InMariaDB1" };
    for (const char* name : items)
        EXPECT_TRUE(b.w.action(q(name))->isEnabled()) << name;
    EXPECT_FALSE(b.w.action(q("InMSAccess1"))->isEnabled());
    EXPECT_TRUE(b.w.action(q("SetupMapping1"))->isEnabled());

    // Each item opens the generator for the origin's tables with its dialect; the search
    // text of the origin's tree goes along.
    const char* const drivers[] = { "FB", "SQLite", "MSSQL", "Ora", "IB", "MySQL", "PG", "MySQL" };
    for (int i = 0; i < 8; ++i) {
        QString driver;
        int tables = 0;
        b.ui->drive([&](QWidget* w) {
            auto* dlg = qobject_cast<TTraslate_Dlg*>(w);
            ASSERT_NE(dlg, nullptr);
            driver = dlg->EditDriver->text();
            tables = int(dlg->core().TableNames.size());
            dlg->reject();
        });
        b.w.action(q(items[i]))->trigger();
        EXPECT_EQ(driver, q(drivers[i])) << items[i];
        EXPECT_EQ(tables, 3);
    }
    // The start wizard's conversion, by its list index.
    QString driver;
    b.ui->drive([&](QWidget* w) {
        driver = qobject_cast<TTraslate_Dlg*>(w)->EditDriver->text();
        qobject_cast<TTraslate_Dlg*>(w)->reject();
    });
    b.w.ImportManager1->OnTraslateSQL(nullptr, 5);
    EXPECT_EQ(driver, q("MySQL"));
    EXPECT_TRUE(b.ui->allDriven());
    // "Setup Mapping.." asks for the mapping editor by name.
    b.ui->answerDialog(q("TMappingsave"), { false, {} });
    b.w.action(q("SetupMapping1"))->trigger();
    EXPECT_TRUE(b.ui->allAnswered());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(u'\n').toStdString();
}

TEST(TraslateMenu, TheEndMakesOnePhasePerCreatedTablePairedByName)
{
    Bench b;
    TImportManager& pm = *b.w.ImportManager1;
    const QStringList before = pm.PhaseNames();
    // T86_B was left unticked: T86_C's phase still reads T86_C. The destination tables are
    // the sample destination's CLIENTI, standing in for the created ones.
    TTraslateSQL& t = *b.w.TraslateSQL1;
    t.CreatedPairs = { { q("T86_A"), q("CLIENTI") }, { q("T86_C"), q("CLIENTI") } };
    t.CreatedTables = { q("CLIENTI"), q("CLIENTI") };
    t.EndTraslate(&t, t.CreatedTables);
    const QStringList after = pm.PhaseNames();
    ASSERT_EQ(after.size(), before.size() + 2) << after.join(u',').toStdString();
    EXPECT_EQ(after.mid(before.size()), QStringList({ q("T86_A"), q("T86_C") }));
    EXPECT_EQ(b.w.ImporterOrg->TableName.toUpper(), q("T86_C"));
    EXPECT_EQ(b.w.ImporterDest->TableName.toUpper(), q("CLIENTI"));
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(u'\n').toStdString();
}

} // namespace

} // namespace traslatemenutest
