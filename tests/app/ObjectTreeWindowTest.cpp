// The database object tree driven offscreen in a small host over an SQLite database and a real
// query model: a right click selects the node under the pointer and opens its menu, a double
// click adds the table to the query, a menu command drops a column on the database and reads
// the group again, a command whose window this build does not have is asked for by name, and
// an extra origin is removed with the Delete key.

#include "app/lib/AppDialogs.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/QueryModelTreeLink.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "dbobjects/ui/TNewFields.h"
#include "dbobjects/ui/TNewIndex.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/QtUi.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/ui/FieldListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace objecttreewindowtest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// An endpoint on an SQLite file of the test's own, open, with its inspector.
struct SqliteOrigin {
    // The order matters to the reader of any change here: the kind list is attached before a kind
    // is chosen from it, and the file path is set before Open uses it. The inspector is attached
    // last, on a connection that is already open.
    explicit SqliteOrigin(const QString& file)
    {
        imp.SetName(q("ImporterOrg"));
        imp.SetTipoLista(tlOrigine);
        imp.SetOrgDriver(&kinds);
        imp.SetActive(true);
        kinds.choose(q("SQLLite Native"));
        imp.TipoDriver = q("SQLLite Native");
        imp.Connection->setParamValue(q("Database"), file);
        imp.Connection->Open();
        imp.SetImportInfo(&info);
    }
    // The destructor body runs before any member is destroyed, so the endpoint is deactivated
    // while its kinds and its inspector still exist.
    ~SqliteOrigin() { imp.SetActive(false); }
    // info and kinds are declared ahead of imp because imp is given their addresses. Members are
    // destroyed in reverse order, so imp goes first and is not left pointing at dead objects.
    TImportInfo info;
    ChoiceListModel kinds;
    TImporter imp;
};

// GoogleTest builds a new fixture for each test, so each one has its own directory, database and
// model. A column dropped in one test is still there for the next.
class ObjectTreeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        origin = std::make_unique<SqliteOrigin>(dir.filePath(q("a.db")));
        plat::Connection& c = *origin->imp.Connection;
        c.ExecSQL(q("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                    "NOTA VARCHAR(10))"));
        c.ExecSQL(q("CREATE TABLE ORDINI (N INTEGER PRIMARY KEY, TOTALE NUMERIC(12,2))"));
        c.ExecSQL(q("CREATE VIEW V_CLIENTI AS SELECT ID FROM CLIENTI"));
        // The names are read only after the three CREATE statements, since these lists are what
        // the tree is filled from below.
        origin->imp.GetTableNames();
        model.Importer = &origin->imp;
        model.RootManager = &model;
        model.SetOrigineConnection(origin->imp.Connection);
        model.MasterDriver = origin->imp.GetMasterDriver();
        host.resize(320, 480);
        // The layout, the search field and the tree are children of host, which deletes them. The
        // two raw pointers in the fixture own nothing.
        auto* layout = new QVBoxLayout(&host);
        search = new QLineEdit(&host);
        tree = new TListViewSQL(&host);
        layout->addWidget(search);
        layout->addWidget(tree);
        tree->SetSearchOrg(search);
        TListViewSQLCore& core = tree->core();
        // The link is how the tree reaches the query model: a double click on a table ends up in
        // model through it.
        core.QueryManagerQV = &link;
        core.OrgMasterDriver = origin->imp.GetMasterDriver();
        core.OrgTipoFile = origin->imp.TipoFile;
        tree->Init();
        core.SetLabelOrigine(&origin->imp, {}, origin->imp.TipoDriver, QString());
        // FitTableOrigine takes the views by address, so the list needs a named variable that
        // lives through the call.
        const QStringList views = origin->imp.GetListView()->Strings();
        core.FitTableOrigine(origin->imp.GetListTable()->Strings(), &views, nullptr);
        host.show();
        // Item rectangles and mouse positions are only meaningful once the window is laid out. A
        // failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // The model is emptied while the origin it points at is still open.
    void TearDown() override { model.ClearAll(true); }

    QModelIndex tableNode(const char* name)
    {
        TListViewSQLCore& core = tree->core();
        return core.child(core.group(QString(), ObjRole::TablesGroup), q(name));
    }
    // Sends the context menu event straight to the viewport, at the centre of the node. sendEvent
    // returns after the handler has run, and the tests read ActionMenu right away, so the handler
    // must show its menu without blocking.
    void rightClick(const QModelIndex& at)
    {
        // visualRect is in viewport coordinates, so a node scrolled out of sight would give a
        // point outside the viewport.
        tree->scrollTo(at);
        const QPoint pos = tree->visualRect(at).center();
        QContextMenuEvent event(
            QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos), Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    // Lists the entries in menu order, or nothing when there is no menu. A separator would count
    // as an entry too, so a comparison with a whole list also pins the order and the separators.
    QStringList menuTexts() const
    {
        QStringList out;
        if (QMenu* m = tree->ActionMenu())
            for (QAction* a : m->actions())
                out << a->text();
        return out;
    }
    // Finds an entry by the number in its data, which does not change with the node's name as the
    // text does. An entry without data reads as 0, so 0 is no use as a search value.
    QAction* menuAction(int tag) const
    {
        if (QMenu* m = tree->ActionMenu())
            for (QAction* a : m->actions())
                if (a->data().toInt() == tag)
                    return a;
        return nullptr;
    }

    // Declared first and so destroyed last: the directory is removed after origin has let go of
    // the database file in it.
    QTemporaryDir dir;
    std::unique_ptr<SqliteOrigin> origin;
    ChoiceListModel extraKinds; // outlives the model, which owns the extra origin
    TQueryManagerQV model;
    QueryModelTreeLink link { model };
    QWidget host;
    QLineEdit* search = nullptr;
    TListViewSQL* tree = nullptr;
};

TEST_F(ObjectTreeWindow, ARightClickSelectsTheNodeUnderThePointerAndADoubleClickAddsTheTable)
{
    const QModelIndex clienti = tableNode("CLIENTI");
    const QModelIndex ordini = tableNode("ORDINI");
    ASSERT_TRUE(clienti.isValid());
    // Another node is made current first, so the check below passes only if the right click itself
    // moved the selection.
    tree->setCurrentIndex(clienti);
    rightClick(ordini);
    EXPECT_EQ(tree->currentIndex(), ordini);
    EXPECT_EQ(menuTexts(),
        (QStringList { q("Add Table to schema SQL"), q("Show table [ORDINI]"), q("Copy ORDINI") }));
    // An open popup takes the mouse input in Qt, so the menu is closed before the double click
    // further down.
    tree->ActionMenu()->close();

    // The view stands out in the view colour.
    const QModelIndex view
        = tree->core().child(tree->core().group(QString(), ObjRole::ViewsGroup), q("V_CLIENTI"));
    ASSERT_TRUE(view.isValid());
    EXPECT_TRUE(view.data(ObjViewRole).toBool());

    // A column's line as the inspector writes it, drawn whole.
    tree->expand(ordini);
    const QModelIndex fields = tree->core().child(ordini, q("Fields"));
    tree->expand(fields);
    // Rows follow the order of the columns in CREATE TABLE: N is row 0 and TOTALE row 1.
    const QModelIndex totale = tree->core().index(1, 0, fields);
    EXPECT_EQ(tree->core().captionOf(totale), q("TOTALE [NUMERIC(12,2)] (12,2)"));
    tree->scrollTo(totale);
    // The text has the space from the item's left edge to the end of the column. With a column of
    // 200 pixels and an item starting at 60, a caption of up to 140 pixels fits.
    EXPECT_GE(tree->columnWidth(0) - tree->visualRect(totale).left(),
        tree->fontMetrics().horizontalAdvance(tree->core().captionOf(totale)));

    // The rectangle is taken only now, because expanding and scrolling have moved the rows since
    // the first click.
    const QPoint at = tree->visualRect(clienti).center();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // A fatal check, since front() on an empty container is undefined.
    ASSERT_EQ(model.GetFormTable().size(), 1u);
    EXPECT_EQ(model.GetFormTable().front()->TableName.toUpper(), q("CLIENTI"));
    EXPECT_TRUE(model.IsEditSchema());
}

TEST_F(ObjectTreeWindow, AMenuCommandDropsTheColumnAndTheGroupIsReadAgain)
{
    plat::ScopedScriptedUi ui;
    const QModelIndex clienti = tableNode("CLIENTI");
    tree->expand(clienti);
    const QModelIndex fields = tree->core().child(clienti, q("Fields"));
    tree->expand(fields);
    ASSERT_EQ(tree->core().rowCount(fields), 3);
    // Row 2 is NOTA, after ID and NOME.
    rightClick(tree->core().index(2, 0, fields));
    ASSERT_EQ(menuTexts().value(0), q("Drop Field: [NOTA]"));
    // The answer is queued before the command runs, because the question is asked inside
    // trigger().
    ui->answerConfirm(plat::Ui::Answer::Yes);
    menuAction(875)->trigger();
    // The same index is used after the group was read again, so the reread has to keep the Fields
    // node and replace only its children. The count goes from 3 to 2.
    EXPECT_EQ(tree->core().rowCount(fields), 2);
    QStringList names;
    // The inspector asks the database itself, so the test does not rely on the tree's rows alone.
    origin->info.GetFieldNames(q("CLIENTI"), names);
    EXPECT_EQ(names, (QStringList { q("ID"), q("NOME") }));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST_F(ObjectTreeWindow, TheTriggerWindowIsAskedForByName)
{
    plat::ScopedScriptedUi ui;
    const QModelIndex clienti = tableNode("CLIENTI");
    tree->expand(clienti);
    rightClick(tree->core().child(clienti, q("Trigger")));
    ASSERT_EQ(menuTexts(), QStringList { q("New Trigger..") });
    // An empty result is prepared for the window; what matters here is the request that the
    // scripted interface records.
    ui->answerDialog(q("TTriggerForm"), {});
    menuAction(600)->trigger();
    ASSERT_FALSE(ui->questions().empty());
    const auto& asked = ui->questions().back();
    EXPECT_EQ(asked.text, q("TTriggerForm"));
    EXPECT_EQ(asked.inputs.value(q("name")).toString(), q("CLIENTI"));
    EXPECT_TRUE(ui->allAnswered());
}

TEST_F(ObjectTreeWindow, AnExtraOriginGoesWithTheDeleteKeyAndItsTablesLeaveTheQuery)
{
    {
        // This connection only prepares the file. Its scope ends before the endpoint below opens
        // the same database, and SOLO_B exists by the time the table names are read.
        plat::Connection second;
        second.setDriverName(q("SQLite"));
        second.setParamValue(q("Database"), dir.filePath(q("b.db")));
        second.Open();
        second.ExecSQL(q("CREATE TABLE SOLO_B (X INTEGER)"));
        second.Close();
    }
    // The origin as the query model holds it, with its own endpoint and inspector.
    auto extra = std::make_unique<TImporter>();
    // Set up like SqliteOrigin, but on the heap, because ownership passes to the link and the
    // query model.
    extra->SetOrgDriver(&extraKinds);
    extra->SetActive(true);
    extraKinds.choose(q("SQLLite Native"));
    extra->Connection->setParamValue(q("Database"), dir.filePath(q("b.db")));
    extra->Connection->Open();
    extra->SetImportInfo(new TImportInfo(extra.get()));
    extra->GetTableNames();
    // Taken before the move, which leaves extra null. The pointer is good only while the model
    // holds the origin, so it must not be used after the Delete key.
    TImporter* imp = extra.get();
    link.InsertExternalOrigin(q("Seconda"), std::move(extra));
    // The model and the tree are told separately, and the shared name is what ties the two entries
    // together.
    ASSERT_TRUE(tree->core().AddNewOrigine(q("Seconda"), imp));
    model.AddTableEsternal(q("Seconda"), imp, imp->GetMasterDriver(), imp->TipoFile, q("SOLO_B"), 0,
        false, QString(), QString(), false);
    // Makes sure there is a table to lose; otherwise the final check for an empty query would
    // prove nothing.
    ASSERT_EQ(model.GetFormTable().size(), 1u);

    const QModelIndex root = tree->core().originRoot(q("Seconda"));
    ASSERT_TRUE(root.isValid());
    tree->setCurrentIndex(root);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Delete);
    // The root is looked up again by name, since the earlier index refers to a row that should be
    // gone.
    EXPECT_FALSE(tree->core().originRoot(q("Seconda")).isValid());
    EXPECT_TRUE(model.OriginiEsterne.empty());
    EXPECT_TRUE(model.GetFormTable().empty());
}

// The field and index windows reached from the tree's menu on SQLite and PostgreSQL: each runs
// its statement, the server holds the new column or index, and the tree reads its group again.
class ObjectTreeDialogs : public OnServer { };

TEST_P(ObjectTreeDialogs, NewFieldAndNewIndexRunAndTheirGroupsAreReadAgain)
{
    testsupport::ScopedWindowUi ui { { q("TNewFields"), q("TNewIndex") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    const QString table = folded(OnServer::uniqueName("s77dlg").toLatin1().constData());
    fresh(q("DROP TABLE ") + table);
    conn().ExecSQL(q("CREATE TABLE ") + table + q(" (ID INTEGER NOT NULL PRIMARY KEY)"));
    // PostgreSQL runs CREATE TABLE inside the transaction, so without a commit a later rollback
    // would take the table away.
    if (conn().InTransaction())
        conn().Commit();
    ep.imp.GetTableNames();
    TListViewSQL tree;
    TListViewSQLCore& core = tree.core();
    tree.Init();
    core.SetLabelOrigine(&ep.imp, {}, q(GetParam().caption), QString());
    core.FitTableOrigine(ep.imp.GetListTable()->Strings(), nullptr, nullptr);
    tree.show();
    QModelIndex t;
    const QModelIndex tables = core.group(QString(), ObjRole::TablesGroup);
    // The caption is compared without regard to case, because a server may fold unquoted names. If
    // nothing matches, t stays invalid and the check after the loop ends the test.
    for (int i = 0; i < core.rowCount(tables); ++i)
        if (core.captionOf(core.index(i, 0, tables)).compare(table, Qt::CaseInsensitive) == 0)
            t = core.index(i, 0, tables);
    ASSERT_TRUE(t.isValid());
    tree.expand(t);
    const QModelIndex fields = core.child(t, q("Fields"));
    tree.expand(fields);
    ASSERT_EQ(core.rowCount(fields), 1);

    // BuildMenu works on the current node, with no pointer involved, so the node has to be made
    // current first.
    tree.setCurrentIndex(fields);
    ASSERT_NE(tree.BuildMenu(), nullptr);
    // The handler is registered before the trigger that opens the window. A failed ASSERT inside
    // it leaves only the lambda, not the test, so the results are checked again after the trigger.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewFields*>(w);
        ASSERT_NE(d, nullptr);
        d->Edit1->setText(q("TELEFONO"));
        d->ESize->setValue(24);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    tree.ActionMenu()->actions().front()->trigger();
    EXPECT_TRUE(ui->allDriven());
    ASSERT_EQ(core.rowCount(fields), 2) << core.childCaptions(fields).join(u'|').toStdString();
    EXPECT_TRUE(core.captionOf(core.index(1, 0, fields)).toUpper().startsWith(q("TELEFONO [")));
    QStringList names;
    info.GetFieldNames(table, names);
    EXPECT_TRUE(names.contains(q("TELEFONO"), Qt::CaseInsensitive));

    const QModelIndex indexes = core.child(t, q("Indexes"));
    tree.expand(indexes);
    // The starting count depends on the server: PostgreSQL builds an index for the primary key,
    // while SQLite needs none for an INTEGER PRIMARY KEY. Only the growth by one is checked.
    const int before = core.rowCount(indexes);
    tree.setCurrentIndex(indexes);
    ASSERT_NE(tree.BuildMenu(), nullptr);
    const QString indexName = folded(OnServer::uniqueName("s77ix").toLatin1().constData());
    fresh(q("DROP INDEX ") + indexName);
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewIndex*>(w);
        ASSERT_NE(d, nullptr);
        d->Edit1->setText(indexName);
        // The fields as the field lists draw them: the primary key marked.
        TListBoxField& fields = *d->ListBoxFieldModel;
        // With the two columns ID and TELEFONO this gives 1; an empty list gives -1 and stops at
        // the next check.
        const int last = fields.rowCount() - 1;
        ASSERT_GE(last, 0);
        // The key column is found by name, so its position in the list does not matter; indexOf
        // gives -1 if it is missing.
        const int id = int(fields.items().indexOf(folded("ID")));
        ASSERT_GE(id, 0) << fields.items().join(u',').toStdString();
        EXPECT_TRUE(fields.item(id).key);
        EXPECT_EQ(fields.KeyList.size(), 1);
        // A double click on the last field appends it to the index fields.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        d->ListBoxField1->scrollTo(fields.index(last));
        // Lets pending layout and scrolling finish before the row's rectangle is read.
        QApplication::processEvents();
        const QRect row = d->ListBoxField1->visualRect(fields.index(last));
        ASSERT_TRUE(row.isValid());
        const QPoint at = row.center();
        // As the window system delivers a double click: the press that selects, then the
        // double click.
        QTest::mouseClick(d->ListBoxField1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d->ListBoxField1->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(d->ListBox1->count(), 1);
        EXPECT_EQ(d->ListBox1->item(0)->text(), fields.items().at(last));
        QTest::mouseClick(d->Crea, Qt::LeftButton);
    });
    tree.ActionMenu()->actions().front()->trigger();
    EXPECT_TRUE(ui->allDriven());
    QStringList now;
    info.GetIndexes(table, now);
    EXPECT_TRUE(now.contains(indexName, Qt::CaseInsensitive)) << now.join(u',').toStdString();
    EXPECT_EQ(core.rowCount(indexes), before + 1);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

// A row added here runs every test of the suite on one more server.
const DbServer kDialogServers[] = {
    { "SQLite", "SQLLite Native", nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
};

// serverName supplies the suffix of each test's name, which GoogleTest requires to be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(
    Servers, ObjectTreeDialogs, ::testing::ValuesIn(kDialogServers), serverName);

} // namespace

} // namespace objecttreewindowtest
