// The table tree window driven offscreen on a PostgreSQL origin: "Delete Stored proc.." of a
// routine's context menu asks first, declining leaves the routine, confirming drops it from
// the server and the node is gone once the procedures are read again.

#include "widgets/ui/TTreeViewImp.h"

#include "common/TestSupport.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/EndpointFixture.h"
#include "endpoints/core/DataSourceLink.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace tabletreeroutinewindowtest {

namespace {

using testsupport::q;

struct Source : DataSourceLink {
    plat::DataSet* ds = nullptr;
    void setDataSet(plat::DataSet* d) override { ds = d; }
    plat::DataSet* dataSet() const override { return ds; }
};

// Compares captions without regard to case and returns the first match. With no match the index is
// invalid, which the test uses as the sign that the node is gone.
QModelIndex childNamed(const QAbstractItemModel& m, const QModelIndex& parent, const QString& name)
{
    for (int i = 0; i < m.rowCount(parent); ++i)
        if (m.index(i, 0, parent).data().toString().compare(name, Qt::CaseInsensitive) == 0)
            return m.index(i, 0, parent);
    return {};
}

TEST(TableTreeRoutineWindow, DeleteStoredProcAsksDropsAndTheNodeGoes)
{
    const auto pg = testsupport::serverSettings(q("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    plat::ScopedScriptedUi ui;
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("PostgreSQL Native");
    plat::Connection& c = *ep.imp.Connection;
    c.setParamValue(q("Server"), pg->host);
    c.setParamValue(q("Port"), QString::number(pg->port));
    c.setParamValue(q("Database"), pg->database);
    c.setParamValue(q("User_Name"), pg->user);
    c.setParamValue(q("Password"), pg->password);
    ep.imp.PathDatabase = pg->database;
    c.Open();
    // The process id in base 36 keeps runs at the same time on one server apart; id 12345 gives
    // s75_tree_9ix. The name is lower case because PostgreSQL folds unquoted names to lower case,
    // while the count below compares proname exactly.
    const QString routine
        = q("s75_tree_") + QString::number(QCoreApplication::applicationPid(), 36).toLower();
    // The argument type picks out the overload. IF EXISTS lets the same statement run before the
    // routine is created and again after the test has dropped it.
    const QString drop = q("DROP FUNCTION IF EXISTS ") + routine + q("(integer)");
    c.ExecSQL(drop);
    c.ExecSQL(q("CREATE FUNCTION ") + routine
        + q("(x integer) RETURNS integer AS $$ SELECT x $$ LANGUAGE sql"));
    // Drops the routine even when an ASSERT leaves the test early. It is declared after ep, so it
    // is destroyed first, while the connection still exists. The error is caught because an
    // exception leaving a destructor would end the program.
    struct Cleanup {
        plat::Connection& c;
        QString sql;
        ~Cleanup()
        {
            try {
                c.ExecSQL(sql);
            } catch (const plat::Error&) {
                // Gone already.
            }
        }
    } cleanup { c, drop };
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    info.BindImporter(&ep.imp);
    Source source;
    ep.imp.DataSource = &source;

    TTreeViewImp tree;
    tree.resize(300, 400);
    tree.SetImporterOrg(&ep.imp);
    tree.Init();
    tree.show();
    tree.core().UpdateOrg();
    TTreeViewImpCore& m = tree.core();
    const QModelIndex stored = m.section(TreeSide::Origin, TreeRole::StoredSection);
    ASSERT_TRUE(stored.isValid());
    tree.expand(stored);
    QModelIndex node = childNamed(m, stored, routine);
    ASSERT_TRUE(node.isValid());

    // Looks the node up afresh and makes it current before building the menu, so the second round
    // does not rely on an index or action from the first. Gives null when there is no menu or no
    // entry with command number 702.
    auto deleteAction = [&]() -> QAction* {
        tree.setCurrentIndex(childNamed(m, stored, routine));
        QMenu* menu = tree.BuildMenu();
        if (!menu)
            return nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == 702)
                return a;
        return nullptr;
    };
    QAction* action = deleteAction();
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text(), q("Delete Stored proc.."));
    const auto count = [&] {
        return c.ExecSQLScalar(q("SELECT COUNT(*) FROM pg_proc WHERE proname = ?"), { routine })
            .toInt();
    };
    // Declined: nothing runs.
    ui->answerConfirm(plat::Ui::Answer::No);
    // The answer has to be queued before this, since the question is asked while the trigger runs.
    action->trigger();
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(childNamed(m, stored, routine).isValid());
    EXPECT_EQ(ui->questions().back().text, q("Drop Stored Proc:") + routine);
    // Confirmed: dropped, and the procedures read again.
    action = deleteAction();
    ASSERT_TRUE(action);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    action->trigger();
    EXPECT_EQ(count(), 0);
    // Searches again below the section instead of testing node, which was taken before the
    // children were read anew.
    EXPECT_FALSE(childNamed(m, stored, routine).isValid());
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    // source is declared after ep and so is destroyed before it; the link is cleared while both
    // still exist.
    ep.imp.DataSource = nullptr;
}

} // namespace

} // namespace tabletreeroutinewindowtest
