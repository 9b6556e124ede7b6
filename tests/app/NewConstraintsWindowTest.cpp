// "New Constraints" on a table's Constraints group of the table tree, on a PostgreSQL origin:
// the foreign-key dialog opens for that table, the user searches the referenced table in
// other letter case, picks the fields, renames the key in the preview and creates it; the
// constraint is read back from the server under that name and the group, read again, lists it.

#include "app/lib/AppDialogs.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/EndpointFixture.h"
#include "endpoints/core/DataSourceLink.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "query/ui/TTCFireign.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

namespace newconstraintswindowtest {

namespace {

using testsupport::q;

// The smallest link the importer can work with: it keeps the dataset pointer it is given and hands
// it back, without owning it.
struct Source : DataSourceLink {
    plat::DataSet* ds = nullptr;
    void setDataSet(plat::DataSet* d) override { ds = d; }
    plat::DataSet* dataSet() const override { return ds; }
};

// Looks at direct children only and ignores letter case. Returns an invalid index when nothing
// matches, so callers check it before use.
QModelIndex childNamed(const QAbstractItemModel& m, const QModelIndex& parent, const QString& name)
{
    for (int i = 0; i < m.rowCount(parent); ++i)
        if (m.index(i, 0, parent).data().toString().compare(name, Qt::CaseInsensitive) == 0)
            return m.index(i, 0, parent);
    return {};
}

// MatchFixedString compares the whole text without regard to case, and exactly one row may match.
// The click goes to the viewport because the item's rectangle is in viewport coordinates. A failed
// assertion leaves only this helper, not the caller.
void clickRow(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

} // namespace

TEST(NewConstraintsWindow, TheTreeOpensTheForeignKeyDialogAndReadsTheGroupAgain)
{
    const auto pg = testsupport::serverSettings(q("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    testsupport::ScopedWindowUi ui(
        { q("TTCFireign") }, [](plat::QtUi& qt) { registerAppDialogs(qt); });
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
    // A random number from 100000 to 999998 keeps the table names of runs sharing one server
    // apart.
    const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    const QString parent = q("j76_tp_") + n;
    const QString child = q("j76_tc_") + n;
    // Drops the tables however the test ends, including an early return from an assertion. It is
    // declared after the fixture and so destroyed first, while the connection still exists. The
    // child goes before the parent, since its foreign key would block dropping the parent.
    // Database errors are swallowed because an exception leaving a destructor ends the program.
    struct Cleanup {
        plat::Connection& c;
        QStringList tables;
        ~Cleanup()
        {
            for (const QString& t : tables) {
                try {
                    c.ExecSQL(q("DROP TABLE IF EXISTS ") + t);
                } catch (const plat::Error&) {
                }
            }
        }
    } cleanup { c, { child, parent } };
    c.ExecSQL(q("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(10))").arg(parent));
    c.ExecSQL(q("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, pid INTEGER)").arg(child));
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
    const QModelIndex tables = m.section(TreeSide::Origin, TreeRole::TablesSection);
    const QModelIndex table = childNamed(m, tables, child);
    ASSERT_TRUE(table.isValid());
    tree.expand(table);
    const QModelIndex group = childNamed(m, table, q("Constraints"));
    ASSERT_TRUE(group.isValid());
    tree.expand(group);
    // Counted after the group is expanded, so that one more row at the end can only be the new
    // key.
    const int before = m.rowCount(group);

    tree.setCurrentIndex(group);
    QMenu* menu = tree.BuildMenu();
    ASSERT_TRUE(menu);
    QAction* action = nullptr;
    // The entry is found by its number, 850, so a changed caption fails on its own check below
    // rather than as an absent entry.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 850)
            action = a;
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), q("New Constraints"));
    EXPECT_TRUE(action->isEnabled());

    // The name the dialog is expected to propose: with 123456 as the number it is
    // fk_j76_tc_123456_j76_tp_123456. The edited name differs from it, so reading that one back
    // proves the preview text was what ran.
    const QString name = q("fk_") + child + q("_") + parent;
    const QString edited = q("j76_own_") + n;
    // Only registers the steps; they run when the dialog opens, which is why this comes before the
    // trigger. Assertions in here leave the lambda, not the test.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTCFireign*>(w);
        ASSERT_TRUE(d);
        // The search ignores case: the upper-case text finds the lower-case table.
        d->SearchDest->setFocus();
        QTest::keyClicks(d->SearchDest, parent.toUpper());
        // The random suffix makes the typed text match one table only, so a count of one also
        // shows that the list was filtered.
        ASSERT_EQ(d->clTabelle->count(), 1);
        clickRow(d->clTabelle, parent);
        ASSERT_EQ(d->ListBoxField1->count(), 1); // the primary key only
        clickRow(d->ListBoxField1, q("id"));
        clickRow(d->ListBoxField2, q("pid"));
        EXPECT_EQ(d->Label2->text(),
            q("ALTER TABLE \"%1\" ADD CONSTRAINT \"%2\" FOREIGN KEY (\"pid\") REFERENCES "
              "\"%3\"(\"id\")")
                .arg(child, name, parent));
        // The preview runs as the user left it: here under a name of the user's own.
        d->SynMemoSQL1->setText(d->Label2->text().replace(name, edited));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    action->trigger();
    // Without this check the test could go on although the dialog never opened and no step ran.
    EXPECT_TRUE(ui->allDriven());
    const std::vector<catalogue::ForeignKey> keys = catalogue::foreignKeys(c, child);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].name, edited);
    EXPECT_EQ(m.rowCount(group), before + 1);
    EXPECT_TRUE(childNamed(m, group, edited).isValid());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    // The link is destroyed before the fixture, so the importer has to let go of it first.
    ep.imp.DataSource = nullptr;
}

} // namespace newconstraintswindowtest
