// "Nuovo Progetto.." and every open start from a clean workbench (the main window,
// offscreen): after the sample project (a delimited origin into SQLite) has run, nothing of
// it stays on screen, neither its field lists, nor the table tree, nor the grids, nor the
// run log; and a destination path changed in the new project does not break the reopening
// of the sample, whose rows are read back after a second run.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace cleanworkbenchtest {

namespace {

using testsupport::q;

// What of a project the workbench shows.
struct Shown {
    QString orgFields, destFields, orgTables, destTables;
    int orgGridRows = 0, destGridRows = 0, logLines = 0;
};

Shown shown(MainWindow& w)
{
    Shown s;
    s.orgFields = w.Lists->ListFieldOrg()->items().join(u',');
    s.destFields = w.Lists->ListFieldDest()->items().join(u',');
    TTreeViewImpCore& tree = w.TreeViewImp1->core();
    s.orgTables
        = tree.childCaptions(tree.section(TreeSide::Origin, TreeRole::TablesSection)).join(u',');
    s.destTables = tree.childCaptions(tree.section(TreeSide::Destination, TreeRole::TablesSection))
                       .join(u',');
    s.orgGridRows = w.GridOrg->model() ? w.GridOrg->model()->rowCount() : 0;
    s.destGridRows = w.DBGridDest->model() ? w.DBGridDest->model()->rowCount() : 0;
    s.logLines = w.Memo1->rowCount();
    return s;
}

// How the previous project is left.
enum class Leave { NewProject, ReopenAfterPathChange };

struct Case {
    const char* name;
    Leave leave;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

const Case kCases[] = {
    { "NewProject", Leave::NewProject },
    { "ReopenAfterPathChange", Leave::ReopenAfterPathChange },
};

class CleanWorkbench : public ::testing::TestWithParam<Case> { };

} // namespace

TEST_P(CleanWorkbench, NothingOfThePreviousProjectStaysOnScreen)
{
    const Case& c = GetParam();
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({}, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 12);
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_EQ(SampleProject::destinationRows(dir.path()), 9);
    const Shown before = shown(w);
    ASSERT_EQ(before.orgFields, q("ID,NOME,CITTA"));
    ASSERT_FALSE(before.destTables.isEmpty());
    ASSERT_GT(before.orgGridRows, 0);
    ASSERT_GT(before.logLines, 0);

    if (c.leave == Leave::NewProject) {
        ui->answerText(q("Fase1"));
        ui->answerDialog(q("TActionStartDlg"), { false, {} });
        w.action(q("FileNew"))->trigger();
        EXPECT_EQ(w.ImportManager1->GetStato(), spNew);
    } else {
        // A new project, another database beside the sample's; then the sample is opened
        // again and run.
        ui->answerText(q("Fase1"));
        ui->answerDialog(q("TActionStartDlg"), { false, {} });
        w.action(q("FileNew"))->trigger();
        const QString otherDb = dir.filePath(q("altro.sqlite"));
        {
            plat::Connection db;
            db.setDriverName(q("SQLite"));
            db.setParamValue(q("Database"), otherDb);
            db.Open();
            db.ExecSQL(q("CREATE TABLE ALTRO (X INTEGER)"));
            if (db.InTransaction())
                db.Commit();
        }
        // The new project proposes no path of the one before: its destination has none to
        // change, and the command says why it is off.
        QAction* path = w.action(q("Modificapercordodatabasedestinazione1"));
        EXPECT_TRUE(w.ImporterDest->PathDatabase.isEmpty());
        emit w.menu(q("Destinazione1"))->aboutToShow();
        EXPECT_FALSE(path->isEnabled());
        EXPECT_FALSE(path->statusTip().isEmpty());
        ui->answerConfirm(plat::Ui::Answer::No);
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
        const Shown reopened = shown(w);
        EXPECT_EQ(reopened.orgFields, q("ID,NOME,CITTA"));
        EXPECT_EQ(reopened.destFields, q("ID,NOME,CITTA"));
        EXPECT_FALSE(reopened.destTables.contains(q("ALTRO")));
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
        EXPECT_EQ(SampleProject::destinationRows(dir.path()), 9);
        EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
        ui->answerConfirm(plat::Ui::Answer::No);
        return;
    }
    const Shown after = shown(w);
    EXPECT_EQ(after.orgFields, QString());
    EXPECT_EQ(after.destFields, QString());
    EXPECT_EQ(after.orgTables, QString());
    EXPECT_EQ(after.destTables, QString());
    EXPECT_EQ(after.orgGridRows, 0);
    EXPECT_EQ(after.destGridRows, 0);
    EXPECT_EQ(after.logLines, 0);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    ui->answerConfirm(plat::Ui::Answer::No);
}

INSTANTIATE_TEST_SUITE_P(Leave, CleanWorkbench, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace cleanworkbenchtest
