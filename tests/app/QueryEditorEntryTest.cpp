// Every road to the query editor on the workbench with the sample project open, each
// reaching "TQueryEdiitor_dlg" with what it hands over: "Nuova query origine", the table
// tree's new query on the tables section and on the saved-query section, "Crea nuova query
// con tabella attiva", a "Speed Query" statement, a right click on a saved query (edited, its
// text written back), the tree's query list and its click, and "Lista query".
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleKind.h"
#include "project/core/TImportManager.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TQueryList.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QListView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace queryeditorentrytest {

using testsupport::q;

namespace {

struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
    }
    // The inputs of the editor's request made by trigger; fails when it asked none.
    QVariantMap editorAsked(
        const std::function<void()>& trigger, plat::Ui::DialogResult answer = {})
    {
        ui->answerDialog(q("TQueryEdiitor_dlg"), answer);
        const size_t before = ui->questions().size();
        trigger();
        for (size_t i = before; i < ui->questions().size(); ++i)
            if (ui->questions()[i].kind == plat::ScriptedUi::Kind::Dialog
                && ui->questions()[i].text == q("TQueryEdiitor_dlg"))
                return ui->questions()[i].inputs;
        ADD_FAILURE() << "the editor was not asked for";
        return {};
    }
    TTreeViewImpCore& tree() { return w.TreeViewImp1->core(); }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QString project;
    MainWindow w;
};

} // namespace

TEST(QueryEditorEntry, EveryRoadReachesTheEditorWithItsInputs)
{
    installQueryListWindow();
    Bench b;
    TImporter* org = b.w.ImporterOrg;
    QObject* orgObject = org;
    // "Nuova query origine".
    QVariantMap in = b.editorAsked([&] { b.w.action(q("QueryBuild"))->trigger(); });
    EXPECT_EQ(in.value(q("importer")).value<QObject*>(), orgObject);
    EXPECT_EQ(in.value(q("MasterDriver")).toString(), org->GetMasterDriver());
    EXPECT_EQ(in.value(q("TipoFile")).toString(), org->TipoFile);
    EXPECT_TRUE(in.value(q("table")).toString().isEmpty());
    EXPECT_FALSE(in.value(q("textOnly")).toBool());
    EXPECT_TRUE(in.value(q("SaveToProject")).toBool());

    // The tree: a double click on the origin's tables section.
    const QModelIndex tables = b.tree().section(TreeSide::Origin, TreeRole::TablesSection);
    ASSERT_TRUE(tables.isValid());
    in = b.editorAsked([&] { b.tree().DoubleClick(tables, false); });
    EXPECT_EQ(in.value(q("importer")).value<QObject*>(), orgObject);
    // "Crea nuova query con tabella attiva" on a table.
    ASSERT_GT(b.tree().rowCount(tables), 0);
    const QModelIndex table = b.tree().index(0, 0, tables);
    const QString tableName = b.tree().captionOf(table);
    in = b.editorAsked([&] {
        b.tree().MenuFor(table);
        b.tree().MenuProcess(0);
    });
    EXPECT_EQ(in.value(q("table")).toString(), tableName);
    EXPECT_FALSE(in.value(q("textOnly")).toBool());
    // A "Speed Query" statement: the text alone, ready for the table.
    in = b.editorAsked([&] {
        b.tree().MenuFor(table);
        b.tree().MenuProcess(10000);
    });
    EXPECT_TRUE(in.value(q("textOnly")).toBool());
    EXPECT_TRUE(in.value(q("Memo1")).toString().contains(q("UPDATE"), Qt::CaseInsensitive))
        << in.value(q("Memo1")).toString().toStdString();
    EXPECT_FALSE(in.value(q("UseLocalSQL")).toBool());

    // Saved queries: one plain, one a view.
    plat::MemTable& queries = *b.w.ImportManager1->tblQuery;
    for (const auto& [name, view] : { std::pair { "Q81 clienti", false }, { "Q81 vista", true } }) {
        queries.Append();
        queries.FieldByName(q("NAME"))->setAsString(q(name));
        queries.FieldByName(q("QUERY"))->setAsString(q("SELECT 1"));
        if (plat::Field* f = queries.FindField(q("VIEW")))
            f->setAsBoolean(view);
        queries.Post();
    }
    b.tree().UpdateOrg();
    const QModelIndex section = b.tree().section(TreeSide::Origin, TreeRole::QueriesSection);
    ASSERT_TRUE(section.isValid());
    // A right click on the section: a new visual query, no menu.
    std::vector<TreeMenuItem> menu;
    in = b.editorAsked([&] { menu = b.tree().MenuFor(section); });
    EXPECT_TRUE(menu.empty());
    EXPECT_FALSE(in.value(q("textOnly")).toBool());
    EXPECT_TRUE(in.value(q("table")).toString().isEmpty());
    // A right click on a saved query edits it; the text comes back into its row.
    const QModelIndex saved = b.tree().child(section, q("Q81 clienti"));
    ASSERT_TRUE(saved.isValid());
    plat::Ui::DialogResult ok;
    ok.accepted = true;
    ok.outputs.insert(q("Memo1"), q("SELECT 2"));
    in = b.editorAsked([&] { menu = b.tree().MenuFor(saved); }, ok);
    EXPECT_TRUE(menu.empty());
    EXPECT_EQ(in.value(q("mode")).toString(), q("EDIT"));
    EXPECT_EQ(in.value(q("name")).toString(), q("Q81 clienti"));
    ASSERT_TRUE(queries.Locate(q("NAME"), q("Q81 clienti"), plat::loCaseInsensitive));
    EXPECT_EQ(queries.FieldByName(q("QUERY"))->AsString(), q("SELECT 2"));

    // The tree's query list lists the plain queries; a click edits one.
    auto* list = qobject_cast<TQueryList*>(b.w.TreeViewImp1->GetFormQuery());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Names(), QStringList { q("Q81 clienti") });
    list->hide();
    b.w.action(q("Listaquery1"))->trigger();
    EXPECT_TRUE(list->isVisible());
    in = b.editorAsked([&] { list->LQueryClick(list->LQuery->model()->index(0, 0)); });
    EXPECT_EQ(in.value(q("name")).toString(), q("Q81 clienti"));
    // The editor's "Lista query.." shows the same window.
    {
        list->hide();
        TQueryEdiitor_dlg dlg;
        dlg.ImportManager = b.w.ImportManager1;
        dlg.Listaquery1->trigger();
        EXPECT_TRUE(list->isVisible());
    }
    // A click off the rows opens nothing.
    const size_t before = b.ui->questions().size();
    list->LQueryClick(QModelIndex());
    EXPECT_EQ(b.ui->questions().size(), before);
}

TEST(QueryEditorEntry, VariabiliOpensTheQueryVariablesOfTheProject)
{
    Bench b;
    TImportManager& pm = *b.w.ImportManager1;
    pm.SaveToStream(
        { q("ANNO=2024"), q("FILIALE=12;code of the branch") }, *pm.tblProject, q("QVariabili"));
    TQueryEdiitor_dlg dlg;
    dlg.ImportManager = &pm;
    plat::Ui::DialogResult ok;
    ok.accepted = true;
    ok.outputs.insert(
        q("Variables"), QStringList { q("ANNO=2025"), q("FILIALE=12;code of the branch") });
    b.ui->answerDialog(q("TQueryVariabili"), ok);
    dlg.Variabili1->trigger();
    const auto& asked = b.ui->questions().back();
    EXPECT_EQ(asked.text, q("TQueryVariabili"));
    EXPECT_EQ(asked.inputs.value(q("Variables")).toStringList(),
        QStringList({ q("ANNO=2024"), q("FILIALE=12;code of the branch") }));
    ASSERT_EQ(dlg.ValueListEditor1->rowCount(), 2);
    EXPECT_EQ(dlg.ValueListEditor1->item(0, 1)->text(), q("2025"));
    EXPECT_EQ(dlg.ValueListEditor1->item(1, 1)->text(), q("12;code of the branch"));
}

TEST(QueryEditorEntry, TheRuleListStandsBesideTheOriginWhileItsSavedQueryHasParameters)
{
    Bench b;
    b.w.showProjectPages();
    TImportManager& pm = *b.w.ImportManager1;
    TImporter* org = b.w.ImporterOrg;
    auto* pages = b.w.findChild<QTabWidget*>(q("PageControl1"));
    ASSERT_NE(pages, nullptr);
    const QList<RuleListView*> views = b.w.findChildren<RuleListView*>();
    ASSERT_FALSE(views.isEmpty());
    RuleListView* rules = views.front();
    QWidget* home = rules->parentWidget();
    // Without a saved query as the source nothing moves.
    EXPECT_FALSE(org->IsQueryAttiva());
    pages->setCurrentIndex(1);
    EXPECT_EQ(rules->parentWidget(), home);
    pages->setCurrentIndex(0);
    // A saved query as the source, but no parameter rule: still nothing.
    org->ChangeQueryName(q("Q81 clienti"));
    EXPECT_FALSE(org->IsQueryAttiva());
    pm.AddRegolaAvanzata(
        kindNumber(RuleKind::QueryParam), q("P"), q("1"), q("0\x04"), plat::clBlack, 0);
    EXPECT_TRUE(org->IsQueryAttiva());
    pages->setCurrentIndex(1);
    ASSERT_NE(rules->parentWidget(), home);
    EXPECT_EQ(rules->parentWidget()->objectName(), q("Panel16"));
    EXPECT_TRUE(rules->isVisibleTo(pages->widget(1)));
    // Another page: home again, the filter cleared.
    pages->setCurrentIndex(2);
    EXPECT_EQ(rules->parentWidget(), home);
    EXPECT_GT(rules->model()->rowCount(), 1);
    org->ClearQueryName();
}

} // namespace queryeditorentrytest
