// The query editor's view commands driven offscreen on SQLite: "Max/Min" twice puts the canvas
// over the client panel and back into its page with its table windows and lines; "Mostra solo
// tabella dati" shows the result grid alone, checked, and back, its rows kept and a run
// filling it wherever it is; "Pulisci testo query" clears the text and the model's text state,
// cuts the tie to a library example, hides the procedure's button and docking panel, leaves
// the diagram whole and can be undone.

#include "common/TestSupport.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "query/core/DiagramShapes.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/core/tRuleQuery.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TTableFieldsDlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLayout>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

namespace queryeditorviewuitest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList gridColumn(TDBGridImport* grid, int column)
{
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

// Where a widget lies in its window.
QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

void settle(QWidget& w)
{
    for (int i = 0; i < 3; ++i) {
        if (w.layout())
            w.layout()->activate();
        QApplication::processEvents();
    }
}

class EditorView : public ::testing::Test {
protected:
    EditorView()
    {
        org.SetActive(true);
        EXPECT_TRUE(host.chooseKind(org, q("SQLLite Native")));
        org.Connection->setParamValue(q("Database"), dir.filePath(q("view.sqlite")));
        org.Connection->Open();
        for (const char* sql : { "CREATE TABLE V81_CLI (ID INTEGER PRIMARY KEY, NOME VARCHAR(20))",
                 "CREATE TABLE V81_ORD (N INTEGER PRIMARY KEY, CLIENTE INTEGER, IMPORTO INTEGER)",
                 "CREATE TABLE V81_CITTA (ID INTEGER PRIMARY KEY, NOME VARCHAR(20))",
                 "INSERT INTO V81_CLI VALUES (1, 'Rossi'), (2, 'Bianchi')",
                 "INSERT INTO V81_ORD VALUES (10, 1, 100), (11, 2, 250), (12, 1, 40)" })
            org.Connection->ExecSQL(q(sql));
        org.GetTableNames();
        dlg = openAt(QSize(1200, 800));
    }
    // The editor of the origin, opened at that size.
    std::unique_ptr<TQueryEdiitor_dlg> openAt(QSize size)
    {
        QueryEditorOpening o;
        o.Importer = &org;
        o.MasterDriver = org.GetMasterDriver();
        o.TipoFile = org.TipoFile;
        auto e = std::make_unique<TQueryEdiitor_dlg>();
        e->Open(o);
        e->resize(size);
        e->show();
        e->StartUp();
        return e;
    }
    ~EditorView() override
    {
        dlg.reset();
        org.SetActive(false);
    }
    // Two table windows linked by a join, the name and the amount ticked.
    void drawDiagram()
    {
        TQueryManagerQV& m = dlg->QueryManagerQV1();
        m.AddTable(q("CON"), QString(), q("V81_ORD"), 0, false, {}, q("20;20;185;130"), false);
        m.AddTable(q("CON"), QString(), q("V81_CLI"), 0, false, {}, q("300;60;185;130"), false);
        tRuleQuery join(trqInnerJoin, q("V81_ORD"), q("CLIENTE"), {}, {}, {});
        join.Table2 = q("V81_CLI");
        join.Field2 = q("ID");
        m.Rules.Insert(q("V81_ORD.CLIENTE.V81_CLI.ID"), join);
        for (const auto& w : m.GetFormTable())
            for (FieldCheck& f : w->CheckListBox1)
                f.Checked = f.Name == q("NOME") || f.Name == q("IMPORTO");
        m.UpdateSchema(true);
        m.InvalidateSchema();
        m.CreateRules(false);
    }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    ImportHost host;
    TImporter& org = host.origin();
    TImportManager& pm = host.manager();
    std::unique_ptr<TQueryEdiitor_dlg> dlg;
};

} // namespace

TEST_F(EditorView, TheObjectTreeKeepsARoomThatShowsItsNamesAtEverySize)
{
    // Opened at a laptop's size and at a larger one, and the larger window made small: the
    // tree is never squeezed to a few letters, nor wider than the client panel.
    const auto check = [](TQueryEdiitor_dlg& e, const char* when) {
        settle(e);
        SCOPED_TRACE(when);
        const int tree = e.ListViewSQL1->width();
        EXPECT_GE(tree, 150) << e.width();
        EXPECT_LE(tree, 260) << e.width();
        EXPECT_GT(e.PanelClient->width(), tree) << e.width();
    };
    std::unique_ptr<TQueryEdiitor_dlg> small = openAt(QSize(900, 600));
    check(*small, "opened at 900x600");
    const int opened = small->ListViewSQL1->width();
    small->resize(1400, 900);
    check(*small, "900x600 made 1400x900");
    // The client panel takes the new room.
    EXPECT_EQ(small->ListViewSQL1->width(), opened);
    small.reset();
    std::unique_ptr<TQueryEdiitor_dlg> large = openAt(QSize(1400, 900));
    check(*large, "opened at 1400x900");
    EXPECT_GE(large->ListViewSQL1->width(), 200);
    large->resize(900, 600);
    check(*large, "1400x900 made 900x600");
}

TEST_F(EditorView, MaxMinTwicePutsTheCanvasOverTheClientPanelAndBack)
{
    drawDiagram();
    settle(*dlg);
    QWidget* page = dlg->PageControl1->widget(0);
    ASSERT_TRUE(page->isAncestorOf(dlg->ScrollBox1));
    ASSERT_EQ(dlg->ScrollBox1->windows().size(), 2);
    const int lines = dlg->ScrollBox1->shapes().Count();
    ASSERT_GT(lines, 0);
    const QRect client = inWindow(dlg->PanelClient);
    ASSERT_GT(client.width(), dlg->ListViewSQL1->width()) << "the client panel is the wider side";
    ASSERT_GT(client.height(), dlg->height() / 2);
    ASSERT_TRUE(dlg->PanelClient->isVisible());
    // "Max/Min" is on the tool bar, in whichever of its rows the captions leave it.
    ASSERT_TRUE(dlg->ToolBar1->actions().contains(dlg->MaxMin)
        || dlg->ToolBar2->actions().contains(dlg->MaxMin)
        || dlg->ToolBar3->actions().contains(dlg->MaxMin));

    dlg->MaxMin->trigger();
    settle(*dlg);
    EXPECT_TRUE(dlg->CanvasMaximised());
    EXPECT_FALSE(dlg->PageControl1->isAncestorOf(dlg->ScrollBox1));
    EXPECT_FALSE(dlg->PanelClient->isVisible());
    EXPECT_TRUE(dlg->ScrollBox1->isVisible());
    EXPECT_EQ(inWindow(dlg->ScrollBox1), client) << "the canvas takes the client panel's place";
    EXPECT_TRUE(dlg->ListViewSQL1->isVisible()) << "the tree stays to drag tables from";
    ASSERT_EQ(dlg->ScrollBox1->windows().size(), 2);
    for (TTableFieldsDlg* w : dlg->ScrollBox1->windows())
        EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dlg->ScrollBox1->shapes().Count(), lines);
    // The maximised canvas is the model's canvas still: a table added shows on it.
    dlg->QueryManagerQV1().AddTable(
        q("CON"), QString(), q("V81_CITTA"), 0, false, {}, q("600;20;185;110"), false);
    EXPECT_EQ(dlg->ScrollBox1->windows().size(), 3);

    dlg->MaxMin->trigger();
    settle(*dlg);
    EXPECT_FALSE(dlg->CanvasMaximised());
    EXPECT_TRUE(page->isAncestorOf(dlg->ScrollBox1));
    EXPECT_TRUE(dlg->PanelClient->isVisible());
    EXPECT_EQ(inWindow(dlg->PanelClient), client);
    dlg->PageControl1->setCurrentIndex(0);
    settle(*dlg);
    EXPECT_TRUE(dlg->ScrollBox1->isVisible());
    EXPECT_EQ(dlg->ScrollBox1->windows().size(), 3);
    EXPECT_EQ(dlg->QueryManagerQV1().GetFormTable().size(), 3u);
}

TEST_F(EditorView, MaxMinDoesNothingForAnActionQuery)
{
    QueryEditorOpening o;
    o.Importer = &org;
    o.MasterDriver = org.GetMasterDriver();
    o.TipoFile = org.TipoFile;
    o.TextOnly = true;
    o.Memo1 = q("UPDATE V81_ORD SET IMPORTO = 0");
    TQueryEdiitor_dlg text;
    text.Open(o);
    text.show();
    text.MaxMinClick();
    EXPECT_FALSE(text.CanvasMaximised());
    EXPECT_TRUE(text.PanelClient->isVisible());
}

TEST_F(EditorView, TheGridAloneIsCheckedKeepsItsRowsAndGoesBack)
{
    dlg->PageControl1->setCurrentIndex(1);
    dlg->Memo1->setText(q("SELECT NOME FROM V81_CLI ORDER BY ID"));
    ASSERT_TRUE(dlg->Esegui());
    ASSERT_EQ(gridColumn(dlg->GridOrg, 0), (QStringList { q("Rossi"), q("Bianchi") }));
    // The item is in the "Finestre" menu, unchecked.
    ASSERT_TRUE(dlg->MenuFinestre->actions().contains(dlg->MostraSoloTabella));
    EXPECT_FALSE(dlg->MostraSoloTabella->isChecked());
    QWidget* home = dlg->GridOrg->parentWidget();
    settle(*dlg);
    const int homeHeight = dlg->GridOrg->height();
    ASSERT_GT(homeHeight, 0);

    dlg->MostraSoloTabella->trigger();
    settle(*dlg);
    EXPECT_TRUE(dlg->GridAlone());
    EXPECT_TRUE(dlg->MostraSoloTabella->isChecked());
    EXPECT_TRUE(dlg->GridOrg->isVisible());
    EXPECT_FALSE(dlg->PanelClient->isVisible());
    EXPECT_FALSE(dlg->PageControl1->isVisible());
    EXPECT_FALSE(dlg->ListViewSQL1->isVisible());
    EXPECT_FALSE(dlg->PanelClient->isAncestorOf(dlg->GridOrg));
    EXPECT_GT(dlg->GridOrg->height(), homeHeight) << "the grid takes the client area";
    EXPECT_GE(dlg->GridOrg->width(), dlg->centralWidget()->width() - 16);
    EXPECT_EQ(gridColumn(dlg->GridOrg, 0), (QStringList { q("Rossi"), q("Bianchi") }));
    // A run fills the grid where it is.
    dlg->Memo1->setText(q("SELECT IMPORTO FROM V81_ORD ORDER BY N"));
    ASSERT_TRUE(dlg->Esegui());
    EXPECT_EQ(gridColumn(dlg->GridOrg, 0), (QStringList { q("100"), q("250"), q("40") }));

    dlg->MostraSoloTabella->trigger();
    settle(*dlg);
    EXPECT_FALSE(dlg->GridAlone());
    EXPECT_FALSE(dlg->MostraSoloTabella->isChecked());
    EXPECT_EQ(dlg->GridOrg->parentWidget(), home);
    EXPECT_TRUE(dlg->PanelClient->isVisible());
    EXPECT_TRUE(dlg->PageControl1->isVisible());
    EXPECT_TRUE(dlg->ListViewSQL1->isVisible());
    EXPECT_TRUE(dlg->GridOrg->isVisible());
    EXPECT_EQ(dlg->GridOrg->height(), homeHeight);
    EXPECT_EQ(gridColumn(dlg->GridOrg, 0), (QStringList { q("100"), q("250"), q("40") }));
}

TEST_F(EditorView, ClearTextEmptiesTheTextAndItsStateAndLeavesTheDiagram)
{
    drawDiagram();
    TQueryManagerQV& m = dlg->QueryManagerQV1();
    const int rules = m.Rules.Count();
    EXPECT_FALSE(dlg->PulisciTesto->isEnabled()) << "no text yet";
    // The diagram is the master: the Query page shows its text.
    dlg->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(dlg->Memo1->text().contains(q("JOIN"))) << dlg->Memo1->text().toStdString();
    EXPECT_TRUE(dlg->PulisciTesto->isEnabled());
    // Tied to a private example of the library, updated after each run.
    pm.IdTutor = 7;
    dlg->cboUpdateTutor->show();
    dlg->cboUpdateTutor->setChecked(true);
    m.TextChanged = false;

    dlg->PulisciTesto->trigger();
    EXPECT_TRUE(dlg->Memo1->text().isEmpty());
    EXPECT_FALSE(dlg->cboUpdateTutor->isChecked());
    EXPECT_EQ(pm.IdTutor, -1) << "the example is no longer in the editor";
    EXPECT_TRUE(m.TextChanged);
    EXPECT_FALSE(m.IsSchemaChange());
    EXPECT_FALSE(dlg->PulisciTesto->isEnabled());
    EXPECT_FALSE(dlg->DisableSchema->isChecked()) << "the diagram is the master still";
    // The diagram untouched: its windows and rules, and the text it makes again.
    EXPECT_EQ(m.GetFormTable().size(), 2u);
    EXPECT_EQ(m.Rules.Count(), rules);
    EXPECT_EQ(dlg->ScrollBox1->windows().size(), 2);
    dlg->PageControl1->setCurrentIndex(0);
    dlg->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(dlg->Memo1->text().contains(q("JOIN")));

    // A procedure's text with its docked panel: both go with the text.
    dlg->Memo1->setText(q("CREATE PROCEDURE V81_P (A INTEGER) AS BEGIN END"));
    EXPECT_TRUE(dlg->DisableSchema->isChecked());
    EXPECT_TRUE(dlg->StoredButton->isVisible());
    dlg->PanelDoc->show();
    dlg->PulisciTesto->trigger();
    EXPECT_TRUE(dlg->Memo1->text().isEmpty());
    EXPECT_FALSE(dlg->StoredButton->isVisible());
    EXPECT_TRUE(dlg->PanelDoc->isHidden());
    EXPECT_TRUE(dlg->presenter().StoredProcName.isEmpty());
    EXPECT_TRUE(dlg->DisableSchema->isChecked()) << "the text is the master still";
    // "Annulla" brings the text back.
    dlg->Memo1->undo();
    EXPECT_EQ(dlg->Memo1->text(), q("CREATE PROCEDURE V81_P (A INTEGER) AS BEGIN END"));
}

TEST_F(EditorView, ProcedureRulesNeedAConnectedDatabaseAndAProject)
{
    // The SQLite origin of a project: the command can ask (and says when there are none).
    EXPECT_TRUE(dlg->ToolButton8->isEnabled());
    // Without the connection it cannot list anything.
    org.Connection->Close();
    dlg->StateChange();
    EXPECT_FALSE(dlg->ToolButton8->isEnabled());
}

} // namespace queryeditorviewuitest
