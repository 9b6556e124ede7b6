// The main window on a project whose origin is a saved query joining a delimited file, the
// origin's SQLite database and a PostgreSQL table through local SQL: the table tree's
// saved-query node opens the query as the origin, and the start button imports its rows,
// read back from the destination.
#include "app/lib/MainWindow.h"
#include "common/SavedQueryProject.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace localqueryoriginwindowtest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The node of that caption under parent, its groups read as they are opened.
QModelIndex findNode(TTreeViewImpCore& tree, const QModelIndex& parent, const QString& caption)
{
    if (parent.isValid())
        tree.Expand(parent);
    for (int r = 0; r < tree.rowCount(parent); ++r) {
        const QModelIndex i = tree.index(r, 0, parent);
        if (i.data().toString() == caption)
            return i;
        if (const QModelIndex found = findNode(tree, i, caption); found.isValid())
            return found;
    }
    return {};
}

} // namespace

TEST(LocalQueryOriginWindow, TheTreeOpensTheQueryAndTheStartButtonImportsIt)
{
    const auto pg = testsupport::serverSettings(q("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    testsupport::SavedQueryProject p(*pg);
    MainWindow w;
    w.show();
    ui->answerFile(p.project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), p.project);

    // The saved-query node, with Ctrl since the phase has rules, makes the query the origin.
    TTreeViewImpCore& tree = w.TreeViewImp1->core();
    const QModelIndex node = findNode(tree, {}, q(testsupport::SavedQueryProject::kQuery));
    ASSERT_TRUE(node.isValid());
    w.ImporterOrg->DataSet->Close();
    tree.DoubleClick(node, true);
    ASSERT_TRUE(w.ImporterOrg->DataSet->Active())
        << w.Memo1->FullList().join(q("\n")).toStdString();
    EXPECT_EQ(w.ImporterOrg->DataSet->RecordCount(), 2);
    EXPECT_EQ(w.ImporterOrg->QueryName, q(testsupport::SavedQueryProject::kQuery));

    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    EXPECT_EQ(p.rows(), testsupport::SavedQueryProject::imported())
        << w.Memo1->FullList().join(q("\n")).toStdString();
}

} // namespace localqueryoriginwindowtest
