// The table tree window driven offscreen on an SQLite origin: typing in the search box
// filters after the pause, opening a fields node reads it, a double click opens the table as
// the origin and names it in the label, and the context menu drops a table after asking,
// read back from the database.

#include "widgets/ui/TTreeViewImp.h"

#include "common/TestSupport.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/EndpointFixture.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TableViewer.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tabletreewindowtest {

namespace {

using testsupport::q;

struct Source : DataSourceLink {
    plat::DataSet* ds = nullptr;
    void setDataSet(plat::DataSet* d) override { ds = d; }
    plat::DataSet* dataSet() const override { return ds; }
};

QModelIndex childNamed(const QAbstractItemModel& m, const QModelIndex& parent, const QString& name)
{
    for (int i = 0; i < m.rowCount(parent); ++i)
        if (m.index(i, 0, parent).data().toString().compare(name, Qt::CaseInsensitive) == 0)
            return m.index(i, 0, parent);
    return {};
}

// A table opened for browsing on an endpoint that is not active yet: the table tree is asked
// to set the side up (its selection window), and the endpoint takes the table's name only when
// that was done; cancelled, the endpoint keeps no name.
TEST(TableTreeWindow, ATableOpenedOnAnInactiveEndpointAsksTheTreeToSetItUpFirst)
{
    for (const bool destination : { false, true }) {
        plat::ScopedScriptedUi ui;
        EndpointFixture ep;
        ep.imp.SetTipoLista(destination ? tlDestinazione : tlOrigine);
        QWidget host;
        TTreeViewImp tree(&host);
        if (destination)
            tree.SetImporterDest(&ep.imp);
        else
            tree.SetImporterOrg(&ep.imp);
        tree.Init();
        ASSERT_FALSE(ep.imp.Active);
        ASSERT_TRUE(ep.imp.GetTableName().isEmpty());
        ui->answerDialog(q("TSelectDB_DLG"), {});
        plat::MemTable rows;
        TableViewer viewer;
        viewer.table = &rows;
        ep.imp.OpenTable(q("clienti"), &viewer, -1, false);
        ASSERT_FALSE(ui->questions().empty()) << destination;
        EXPECT_EQ(ui->questions().front().text, q("TSelectDB_DLG")) << destination;
        EXPECT_TRUE(ep.imp.GetTableName().isEmpty()) << destination;
        EXPECT_TRUE(ui->allAnswered()) << destination;
    }
}

// A double click on the database entry of an Access or spreadsheet file opens the window that
// hands the file to its own program; when it connected the file again, the origin's tables are
// read again, each with its fields and key groups. Another database file opens nothing.
TEST(TableTreeWindow, ADoubleClickOnAnAccessOrSpreadsheetFileOpensItsWindow)
{
    for (const char* name : { "conti.MDB", "fogli.xlsx", "dati.db" }) {
        plat::ScopedScriptedUi ui;
        QTemporaryDir dir;
        EndpointFixture ep;
        ep.imp.SetActive(true);
        ep.chooseKind("SQLLite Native");
        const QString file = dir.filePath(q(name));
        plat::Connection& c = *ep.imp.Connection;
        c.setParamValue(q("Database"), file);
        ep.imp.PathDatabase = file;
        c.Open();
        c.ExecSQL(q("CREATE TABLE clienti (ID INTEGER PRIMARY KEY)"));
        QWidget host;
        TTreeViewImp tree(&host);
        tree.resize(300, 400);
        tree.SetImporterOrg(&ep.imp);
        tree.Init();
        host.show();
        tree.core().UpdateOrg();
        TTreeViewImpCore& m = tree.core();
        const QModelIndex database = m.section(TreeSide::Origin, TreeRole::DatabaseSection);
        ASSERT_TRUE(database.isValid()) << name;
        ASSERT_GT(m.rowCount(database), 0) << name;
        const bool special = !QString::fromLatin1(name).endsWith(q(".db"));
        if (special) {
            plat::Ui::DialogResult reconnected;
            reconnected.accepted = true;
            reconnected.outputs.insert(q("Reconnected"), true);
            ui->answerDialog(q("TSceltaDB_DLG"), reconnected);
            c.ExecSQL(q("CREATE TABLE ordini (ID INTEGER)"));
        }
        const QString caption = m.index(0, 0, database).data().toString();
        m.DoubleClick(m.index(0, 0, database), false);
        EXPECT_TRUE(ui->allAnswered()) << name;
        const QModelIndex tables = m.section(TreeSide::Origin, TreeRole::TablesSection);
        if (special) {
            ASSERT_FALSE(ui->questions().empty()) << name;
            EXPECT_EQ(ui->questions().front().inputs.value(q("DBFileName")).toString(), caption)
                << name;
            ASSERT_EQ(m.rowCount(tables), 2) << name;
            const QModelIndex first = m.index(0, 0, tables);
            ASSERT_EQ(m.rowCount(first), 2) << name;
            EXPECT_EQ(m.index(0, 0, first).data().toString(), q("Fields"));
            EXPECT_EQ(m.index(1, 0, first).data().toString(), q("Key"));
            EXPECT_EQ(m.rowCount(m.index(0, 0, first)), 0) << "no placeholder";
        } else {
            EXPECT_TRUE(ui->questions().empty()) << name;
        }
    }
}

TEST(TableTreeWindow, FilterExpandOpenAndDropAsAUserDoes)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    const QString file = dir.filePath(q("w.db"));
    plat::Connection& c = *ep.imp.Connection;
    c.setParamValue(q("Database"), file);
    ep.imp.PathDatabase = file;
    c.Open();
    c.ExecSQL(q("CREATE TABLE clienti (ID INTEGER PRIMARY KEY, NOME VARCHAR(20))"));
    c.ExecSQL(q("CREATE TABLE ordini (ID INTEGER)"));
    c.ExecSQL(q("INSERT INTO clienti VALUES (1, 'Anna')"));
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    info.BindImporter(&ep.imp);
    Source source;
    ep.imp.DataSource = &source;

    QWidget host;
    QLineEdit search(&host);
    QLabel label(&host);
    TTreeViewImp tree(&host);
    tree.resize(300, 400);
    tree.SetSearchOrg(&search);
    tree.SetLabels(&label, nullptr, nullptr);
    tree.SetImporterOrg(&ep.imp);
    EXPECT_EQ(ep.imp.GetTreeViewImp(), &tree);
    tree.Init();
    host.show();
    tree.core().UpdateOrg();
    TTreeViewImpCore& m = tree.core();
    const QModelIndex tables = m.section(TreeSide::Origin, TreeRole::TablesSection);
    EXPECT_TRUE(tree.isExpanded(tables));
    EXPECT_EQ(m.rowCount(tables), 2);

    // Typing filters once the pause is over (the timer's work, done here at once).
    search.setFocus();
    QTest::keyClicks(&search, q("cli"));
    EXPECT_TRUE(tree.FilterPending());
    EXPECT_FALSE(m.FillEnabled);
    tree.ApplyPendingFilter();
    ASSERT_EQ(m.rowCount(tables), 1);
    const QModelIndex clienti = m.index(0, 0, tables);
    EXPECT_EQ(clienti.data().toString().toUpper(), q("CLIENTI"));

    // Opening the fields node reads the fields.
    const QModelIndex fields = childNamed(m, clienti, q("Fields"));
    ASSERT_TRUE(fields.isValid());
    tree.expand(clienti);
    tree.expand(fields);
    ASSERT_EQ(m.rowCount(fields), 2);
    EXPECT_TRUE(m.index(0, 0, fields).data().toString().toUpper().startsWith(q("1)  ID")));

    // A double click opens the table as the origin.
    tree.scrollTo(clienti);
    const QPoint at = tree.visualRect(clienti).center();
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(ep.imp.GetTableName().toUpper(), q("CLIENTI"));
    EXPECT_TRUE(label.text().toUpper().startsWith(q("CLIENTI ["))) << label.text().toStdString();
    ASSERT_TRUE(source.ds);
    EXPECT_EQ(source.ds->RecordCount(), 1);

    // The context menu of the selected table drops it after asking.
    search.clear();
    tree.ApplyPendingFilter();
    const QModelIndex ordini = childNamed(m, tables, q("ordini"));
    ASSERT_TRUE(ordini.isValid());
    tree.setCurrentIndex(ordini);
    QMenu* menu = tree.BuildMenu();
    ASSERT_TRUE(menu);
    QAction* drop = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 335)
            drop = a;
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->text(), q("Drop table: [ordini]"));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    drop->trigger();
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_FALSE(childNamed(m, tables, q("ordini")).isValid());
    const QStringList left = c.GetTableNames(QString(), QString(), QString());
    EXPECT_FALSE(left.contains(q("ordini"), Qt::CaseInsensitive)) << left.join(u' ').toStdString();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    ep.imp.DataSource = nullptr;
}

// A drop the database refuses (the table went behind the tree's back) is told once: by the
// window, not by the connection's own handler too.
TEST(TableTreeWindow, ADropTheDatabaseRefusesIsToldOnce)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    const QString file = dir.filePath(q("w.db"));
    plat::Connection& c = *ep.imp.Connection;
    c.setParamValue(q("Database"), file);
    ep.imp.PathDatabase = file;
    c.Open();
    c.ExecSQL(q("CREATE TABLE ordini (ID INTEGER)"));
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    info.BindImporter(&ep.imp);

    QWidget host;
    TTreeViewImp tree(&host);
    tree.resize(300, 400);
    tree.SetImporterOrg(&ep.imp);
    tree.Init();
    host.show();
    tree.core().UpdateOrg();
    TTreeViewImpCore& m = tree.core();
    const QModelIndex tables = m.section(TreeSide::Origin, TreeRole::TablesSection);
    const QModelIndex ordini = childNamed(m, tables, q("ordini"));
    ASSERT_TRUE(ordini.isValid());
    c.ExecSQL(q("DROP TABLE ordini"));
    if (c.InTransaction())
        c.Commit();
    tree.setCurrentIndex(ordini);
    QMenu* menu = tree.BuildMenu();
    ASSERT_TRUE(menu);
    QAction* drop = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 335)
            drop = a;
    ASSERT_TRUE(drop);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    drop->trigger();
    EXPECT_TRUE(ui->allAnswered());
    QStringList told;
    for (const plat::ScriptedUi::Question& question : ui->questions())
        if (question.kind == plat::ScriptedUi::Kind::Warn
            || question.kind == plat::ScriptedUi::Kind::Error)
            told << question.text;
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(q("ordini"))) << told.first().toStdString();
}

// The origin's quick SQL window: a table made there is at once in the origin's side of the
// tree and in its table list, and one dropped there is gone from both, with no "Refresh
// lista" between.
TEST(TableTreeWindow, SchemaStatementsOfTheQuickSqlWindowShowInTheTree)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    const QString file = dir.filePath(q("q.db"));
    plat::Connection& c = *ep.imp.Connection;
    c.setParamValue(q("Database"), file);
    ep.imp.PathDatabase = file;
    c.Open();
    c.ExecSQL(q("CREATE TABLE clienti (ID INTEGER)"));

    QWidget host;
    TTreeViewImp tree(&host);
    tree.SetImporterOrg(&ep.imp);
    tree.Init();
    host.show();
    TTreeViewImpCore& m = tree.core();
    m.UpdateOrg();
    const QModelIndex tables = m.section(TreeSide::Origin, TreeRole::TablesSection);
    ASSERT_EQ(m.childCaptions(tables).join(u',').toUpper(), q("CLIENTI"));

    struct Case {
        const char* statement;
        const char* listed;
    };
    for (const Case& k : { Case { "CREATE TABLE ordini (ID INTEGER)", "CLIENTI,ORDINI" },
             Case { "  -- no longer used\nDROP TABLE clienti", "ORDINI" } }) {
        ui->answerDialog(
            q("TQueryLocale"), { true, { { q("Memo1"), QString::fromUtf8(k.statement) } } });
        ep.imp.LocalQuery();
        EXPECT_TRUE(ui->allAnswered()) << k.statement;
        EXPECT_EQ(m.childCaptions(tables).join(u',').toUpper().toStdString(), k.listed)
            << k.statement;
        EXPECT_EQ(ep.imp.ListTable->Strings().join(u',').toUpper().toStdString(), k.listed)
            << k.statement;
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

} // namespace

} // namespace tabletreewindowtest
