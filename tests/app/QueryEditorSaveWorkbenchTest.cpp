// On the workbench with the sample project open: a query drawn in the real editor opened by
// "Nuova query origine", saved into the project with "Salva nel progetto", listed by the
// table tree as a saved query, and reopened from that node with its text and diagram.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace queryeditorsaveworkbenchtest {

using testsupport::q;

TEST(QueryEditorSaveWorkbench, SavedIntoTheProjectAndReopenedFromTheTree)
{
    testsupport::ScopedFolders folders;
    plat::installSqliteFilterEvaluator();
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 12);
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    TImporter* org = w.ImporterOrg;
    ASSERT_NE(org, nullptr);

    w.action(q("QueryBuild"))->trigger();
    TQueryEdiitor_dlg* dlg = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TQueryEdiitor_dlg*>(top); e && e->isVisible())
            dlg = e;
    ASSERT_NE(dlg, nullptr);
    dlg->StartUp();
    ASSERT_TRUE(org->GetListTable() && !org->GetListTable()->Strings().isEmpty());
    const QString table = org->GetListTable()->Strings().first();
    dlg->QueryManagerQV1().AddTable(
        org->GetMasterDriver(), org->TipoFile, table, 0, false, {}, {}, false);
    dlg->PageControl1->setCurrentIndex(1);
    const QString sql = dlg->Memo1->text();
    ASSERT_FALSE(sql.isEmpty());
    ASSERT_EQ(dlg->QueryManagerQV1().GetFormTable().size(), 1u);
    const QString window = dlg->QueryManagerQV1().GetFormTable()[0]->TableName;
    // Saved under a name; "Close the query manager?": yes.
    ui->answerText(q("S83 clienti"));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    plat::MemTable& queries = *w.ImportManager1->tblQuery;
    ASSERT_TRUE(queries.Locate(q("NAME"), q("S83 clienti"), plat::loCaseInsensitive));
    EXPECT_EQ(queries.FieldByName(q("QUERY"))->AsString(), sql);

    // The tree lists it; a right click opens it again, text and diagram.
    TTreeViewImpCore& tree = w.TreeViewImp1->core();
    tree.UpdateOrg();
    const QModelIndex section = tree.section(TreeSide::Origin, TreeRole::QueriesSection);
    ASSERT_TRUE(section.isValid());
    const QModelIndex saved = tree.child(section, q("S83 clienti"));
    ASSERT_TRUE(saved.isValid());
    QString text;
    size_t windows = 0;
    QStringList names;
    ui->drive([&](QWidget* top) {
        auto* again = qobject_cast<TQueryEdiitor_dlg*>(top);
        ASSERT_NE(again, nullptr);
        text = again->Memo1->text();
        windows = again->QueryManagerQV1().GetFormTable().size();
        for (const auto& t : again->QueryManagerQV1().GetFormTable())
            names << t->TableName;
        // Bound to its row: "Salva nel progetto" rewrites that row, no name asked.
        again->QueryManagerQV1().ScaleFactor = 120;
        QTest::mouseClick(again->Button2, Qt::LeftButton);
    });
    ui->answerConfirm(plat::Ui::Answer::Yes);
    const int rows = queries.RecordCount();
    tree.MenuFor(saved);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_EQ(text, sql);
    EXPECT_EQ(windows, 1u);
    EXPECT_EQ(names, QStringList { window });
    EXPECT_EQ(queries.RecordCount(), rows);
    ASSERT_TRUE(queries.Locate(q("NAME"), q("S83 clienti"), plat::loCaseInsensitive));
    EXPECT_EQ(queries.FieldByName(q("ScaleFactor"))->AsInteger(), 120);
    EXPECT_EQ(queries.FieldByName(q("QUERY"))->AsString(), sql);
}

} // namespace queryeditorsaveworkbenchtest
