// The foreign-key designer and the documentation window opened offscreen from the workbench:
// the Origine and Destinazione menus' commands (enabled once the side has a database) and the
// table tree's "Integrità referenziale.." on each side's database entry, each window on its
// own side; then the diagram a window kept is back after the project is saved and reopened.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/TImportManager.h"
#include "query/core/DiagramHost.h"
#include "query/core/DiagramShapes.h"
#include "query/core/DiagramStore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TDocumentaDlg.h"
#include "query/ui/TIntegritaDlg.h"
#include "query/ui/TScrollBoxSQL.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace diagramcommandstest {

using testsupport::q;

namespace {

// The members are built in their declared order before the constructor's body runs and destroyed
// in reverse. The scripted answers and the temporary folder therefore exist before the window is
// made and outlive it; moving w above them would break that.
struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 4);
        {
            // The inner block ends this connection's life before the window opens the project.
            // D78_AGENTI refers to D78_ZONE through ZONA, so the database holds a declared foreign
            // key by then.
            plat::Connection c;
            c.setDriverName(q("SQLite"));
            c.setParamValue(q("Database"), database());
            c.Open();
            c.ExecSQL(q("CREATE TABLE D78_ZONE (ID INTEGER PRIMARY KEY, NOME VARCHAR(20))"));
            c.ExecSQL(q("CREATE TABLE D78_AGENTI (ID INTEGER PRIMARY KEY, ZONA INTEGER "
                        "REFERENCES D78_ZONE (ID) ON UPDATE CASCADE)"));
        }
        w.show();
        // The file answer is queued before the command is triggered, because the open command asks
        // for its file while trigger() runs.
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    QString database() const { return dir.filePath(q("sample.sqlite")); }
    // Puts the origin side on the sample database. The ASSERT returns from this method alone, so
    // after a failure the test that called it goes on. The kind is chosen first, and the
    // connection gets its Database parameter before Open(), with the table names read last.
    void originOnSqlite()
    {
        TImporter& org = *w.ImporterOrg;
        auto* kinds = dynamic_cast<ChoiceListModel*>(org.GetOrgDriver());
        ASSERT_TRUE(kinds && kinds->choose(q("SQLLite Native")));
        org.TipoDriver = q("SQLLite Native");
        org.PathDatabase = database();
        // The path is set twice, on the importer and on its connection. The first test later
        // clears only the importer's path and expects the commands to go off although this
        // connection was opened.
        org.Connection->setParamValue(q("Database"), database());
        org.Connection->Open();
        org.GetTableNames();
    }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TIntegritaDlg"), q("TDocumentaDlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
};

// Searches depth first through column 0 and returns the first entry that matches both role and
// side, a parent before its children. Testing the side keeps the origin's database entry from
// being taken for the destination's. An invalid index means that nothing matched.
QModelIndex find(
    const QAbstractItemModel& m, TreeRole role, TreeSide side, const QModelIndex& parent = {})
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        if (i.data(TreeRoleRole).toInt() == int(role) && i.data(TreeSideRole).toInt() == int(side))
            return i;
        const QModelIndex inner = find(m, role, side, i);
        if (inner.isValid())
            return inner;
    }
    return {};
}

// Drives the next window: it must be the kind on the side over the side's endpoint; it
// closes without a question.
template <typename Window> void expectWindow(Bench& b, bool origin, bool* ran)
{
    TImporter* side = origin ? b.w.ImporterOrg : b.w.ImporterDest;
    // The handler runs after this function has returned, when a command opens the window, so it
    // captures by copy. The copied ran still points at the caller's variable, which must live
    // until then. A window of another kind stops at the ASSERT and leaves ran false.
    b.ui->drive([=](QWidget* w) {
        auto* d = qobject_cast<Window*>(w);
        ASSERT_NE(d, nullptr);
        *ran = true;
        EXPECT_EQ(d->OriginSide, origin);
        EXPECT_EQ(d->DbImporter, side);
        EXPECT_EQ(d->model().Importer, side);
        d->reject();
    });
}

} // namespace

TEST(DiagramCommands, EachSidesMenuCommandsOpenTheirWindowOnThatSide)
{
    Bench b;
    b.originOnSqlite();
    struct Case {
        const char* menu;
        const char* command;
        bool origin;
        bool integrity;
    };
    const Case cases[] = {
        { "Origine1", "IntegritReferenziale1", true, true },
        { "Origine1", "Documenta1", true, false },
        { "Destinazione1", "IntegritReferenziale2", false, true },
        { "Destinazione1", "Documenta2", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Nothing here pops the menu up, so the signal that a menu gives before showing is emitted
        // by hand ahead of the look at its command's state.
        emit b.w.menu(q(c.menu))->aboutToShow();
        QAction* a = b.w.action(q(c.command));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        bool ran = false;
        if (c.integrity)
            expectWindow<TIntegritaDlg>(b, c.origin, &ran);
        else
            expectWindow<TDocumentaDlg>(b, c.origin, &ran);
        a->trigger();
        // Checked straight after trigger(), so the window has to open, be driven and close inside
        // that call.
        EXPECT_TRUE(ran);
        EXPECT_TRUE(b.ui->allDriven());
    }
    // A side without a database has the commands off.
    b.w.ImporterOrg->PathDatabase.clear();
    emit b.w.menu(q("Origine1"))->aboutToShow();
    EXPECT_FALSE(b.w.action(q("IntegritReferenziale1"))->isEnabled());
    EXPECT_FALSE(b.w.action(q("Documenta1"))->isEnabled());
}

TEST(DiagramCommands, TheTreesDatabaseEntryOpensTheDesignerOfItsSideWhichKeepsItsDiagram)
{
    Bench b;
    b.originOnSqlite();
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    // The origin was switched to SQLite after the project had been opened, so its side of the tree
    // is refreshed before the search.
    tree.RefreshDBOrg();
    for (const bool origin : { true, false }) {
        SCOPED_TRACE(origin ? "origin" : "destination");
        const QModelIndex entry = find(
            tree, TreeRole::DatabaseEntry, origin ? TreeSide::Origin : TreeSide::Destination);
        ASSERT_TRUE(entry.isValid());
        const int tag = origin ? 1001 : 1003;
        bool offered = false;
        // An item counts only if it carries the side's tag and is enabled; once one is found,
        // offered stays true whatever items follow.
        for (const TreeMenuItem& item : tree.MenuFor(entry))
            offered = offered || (item.tag == tag && item.enabled);
        ASSERT_TRUE(offered);
        bool ran = false;
        expectWindow<TIntegritaDlg>(b, origin, &ran);
        tree.MenuProcess(tag);
        EXPECT_TRUE(ran);
    }

    // The destination's diagram, moved and saved on closing, comes back with the project.
    QStringList kept;
    // Capturing by reference works here because the window is driven inside MenuProcess() below,
    // while kept is still alive.
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TIntegritaDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ScrollBox1->shapes().Count(), 1);
        d->TrackBar2->setValue(120);
        // The text is taken after the slider moved and before the window closes, so kept is what
        // the project must give back later.
        d->model().SaveEditor(kept);
        // Unlike the windows closed by expectWindow, this one has a changed diagram and asks on
        // closing. The Yes must be queued before reject().
        b.ui->answerConfirm(plat::Ui::Answer::Yes);
        d->reject();
    });
    const QModelIndex entry = find(tree, TreeRole::DatabaseEntry, TreeSide::Destination);
    // The returned items are not needed, but MenuProcess() receives only a tag and no entry, so
    // the menu is asked for on this entry first, as in the loop above.
    tree.MenuFor(entry);
    tree.MenuProcess(1003);
    // An empty kept would let the comparison below succeed with no diagram stored at all.
    ASSERT_FALSE(kept.isEmpty());
    TImportManager& pm = *b.w.ImportManager1;
    ASSERT_TRUE(pm.Save());
    b.ui->answerFile(b.project);
    b.w.action(q("open"))->trigger();
    // The last argument picks the side: false is the destination, whose diagram was saved, and
    // true the origin, whose designer was closed unchanged and so stored nothing.
    EXPECT_EQ(diagramstore::Load(pm, diagramstore::Diagram::Integrity, false).text, kept);
    EXPECT_TRUE(diagramstore::Load(pm, diagramstore::Diagram::Integrity, true).text.isEmpty());
}

} // namespace diagramcommandstest
