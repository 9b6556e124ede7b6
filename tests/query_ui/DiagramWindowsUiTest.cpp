// The foreign-key designer and the documentation window opened offscreen through the
// inspector as the menus and the table tree open them, on an SQLite database with keys of one
// and two columns: the key lines drawn, the tables moved by a track bar, Cancel on the
// closing question keeping the window, Yes storing the side's diagram in the project and only
// that side's; relations made by the dialog and by dragging keyed alike; the picture written; a
// connection-less endpoint said in the window. A key drawn by dragging (on SQLite and
// PostgreSQL) waits for the foreign-key dialog.

#include "common/WindowUi.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/IntegrityDiagram.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/Connection.h"
#include "project/ProjectTestSupport.h"
#include "query/core/DiagramHost.h"
#include "query/core/DiagramShapes.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/DiagramDialogs.h"
#include "query/ui/QueryJoinDialogs.h"
#include "query/ui/TDocumManuale.h"
#include "query/ui/TDocumentaDlg.h"
#include "query/ui/TIntegritaDlg.h"
#include "query/ui/TScrollBoxSQL.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace diagramwindowsuitest {

namespace {

using diagramstore::Diagram;

class DiagramWindows : public ProjectFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pm.NewImport(qs("Fase")));
        {
            plat::Connection c;
            c.setDriverName(qs("SQLite"));
            c.setParamValue(qs("Database"), dbFile);
            c.Open();
            for (const char* sql : { "CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, "
                                     "NOME VARCHAR(20), ZONA INTEGER)",
                     "CREATE TABLE ORDINI (ANNO INTEGER NOT NULL, NUMERO INTEGER NOT NULL, "
                     "\"cod cliente\" INTEGER REFERENCES CLIENTI (ID) ON DELETE CASCADE, "
                     "PRIMARY KEY (ANNO, NUMERO))",
                     "CREATE TABLE RIGHE (ID INTEGER PRIMARY KEY, ANNO INTEGER, NUMERO INTEGER, "
                     "FOREIGN KEY (ANNO, NUMERO) REFERENCES ORDINI (ANNO, NUMERO) "
                     "ON DELETE CASCADE ON UPDATE CASCADE)" })
                c.ExecSQL(qs(sql));
        }
        for (Side* s : { &org, &dest }) {
            s->sqlite(dbFile, QString());
            s->imp.Connection->Open();
            s->imp.GetTableNames();
        }
        org.imp.SetImportInfo(&orgInfo);
        dest.imp.SetImportInfo(&destInfo);
        m_opener = TScrollBoxSQL::pictureOpener();
        TScrollBoxSQL::pictureOpener() = [this](const QString& file) {
            pictures << file;
            return true;
        };
    }
    void TearDown() override { TScrollBoxSQL::pictureOpener() = m_opener; }

    TImportInfo orgInfo, destInfo;
    QStringList pictures;
    testsupport::ScopedWindowUi wui { { qs("TIntegritaDlg"), qs("TDocumentaDlg") },
        registerDiagramDialogs };

private:
    std::function<bool(const QString&)> m_opener;
};

// Runs f on the modal window that opens next (a dialog a window opens itself).
void onNextModal(std::function<void(QWidget*)> f)
{
    QTimer::singleShot(0, [f] { f(QApplication::activeModalWidget()); });
}

QStringList lineNames(const TScrollBoxSQL& box)
{
    QStringList names;
    for (int i = 0; i < box.shapes().Count(); ++i)
        names << box.shapes().At(i)->Name;
    names.sort();
    return names;
}

TEST_F(DiagramWindows, TheDesignerDrawsTheKeysKeepsItsChangesOnCancelAndStoresItsOwnSide)
{
    bool ran = false;
    wui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TIntegritaDlg*>(w);
        ASSERT_NE(d, nullptr);
        ran = true;
        EXPECT_FALSE(d->OriginSide);
        EXPECT_FALSE(d->LabelInfo->isVisible());
        // A window per table with keys, a line per column pair: the two-column key twice.
        EXPECT_EQ(documentarules::WindowTables(d->model()),
            (QStringList { qs("CLIENTI"), qs("ORDINI"), qs("RIGHE") }));
        EXPECT_EQ(lineNames(*d->ScrollBox1),
            (QStringList { qs("ORDINI.FK1"), qs("RIGHE.FK1"), qs("RIGHE.FK1#2") }));
        const tRuleQuery* both = d->model().Rules.Find(qs("RIGHE.FK1#2"));
        ASSERT_NE(both, nullptr);
        EXPECT_EQ(both->Kind, trqForeignKeyCascade);
        EXPECT_TRUE(both->Fn.endsWith(qs(" ON DELETE CASCADE ON UPDATE CASCADE")))
            << both->Fn.toStdString();
        EXPECT_EQ(d->ListBox1->model()->rowCount(), 3);
        // The kind buttons choose what the next drag makes.
        QTest::mouseClick(d->SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(d->model().RelationKind, int(trqForeignKeyUpdate));
        // Moved by the track bar: closing asks, Cancel keeps the window and its changes.
        const int top = d->model().GetFormTable().front()->Top;
        d->TrackBar1->setValue(60);
        EXPECT_EQ(d->model().GetFormTable().front()->Top, top + 60);
        EXPECT_TRUE(d->model().IsEditSchema());
        wui->answerConfirm(plat::Ui::Answer::Cancel);
        d->ToolButton6->trigger();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->model().IsEditSchema());
        // The picture through the canvas's one routine.
        d->ToolButton5->trigger();
        EXPECT_FALSE(d->printedFile().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(d->printedFile()));
        // Yes stores the diagram and closes.
        wui->answerConfirm(plat::Ui::Answer::Yes);
        d->ToolButton6->trigger();
        EXPECT_FALSE(d->isVisible());
    });
    destInfo.Integrita(false);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(wui->allDriven());
    EXPECT_EQ(pictures.size(), 1);
    const diagramstore::Arrangement stored = diagramstore::Load(pm, Diagram::Integrity, false);
    ASSERT_FALSE(stored.text.isEmpty());
    EXPECT_EQ(stored.text.first(), qs("3"));
    EXPECT_TRUE(diagramstore::Load(pm, Diagram::Integrity, true).text.isEmpty());

    // Opened again: the windows stand where they were left, the keys read on top.
    wui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TIntegritaDlg*>(w);
        ASSERT_NE(d, nullptr);
        QStringList text;
        d->model().SaveEditor(text);
        EXPECT_EQ(text.mid(0, 4), stored.text.mid(0, 4));
        EXPECT_EQ(d->ScrollBox1->shapes().Count(), 3);
        EXPECT_FALSE(d->model().IsEditSchema());
        d->ToolButton6->trigger();
        EXPECT_FALSE(d->isVisible());
    });
    destInfo.Integrita(false);
    EXPECT_TRUE(wui->allDriven());
}

TEST_F(DiagramWindows, AnEndpointThatCannotListKeysIsSaidInTheWindow)
{
    org.folder("CSV,TXT", csvDir, qs("CLIENTI.CSV"));
    TIntegritaDlg d(nullptr, &org.imp);
    d.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.LabelInfo->isVisible());
    EXPECT_FALSE(d.LabelInfo->text().isEmpty());
    EXPECT_TRUE(d.model().GetFormTable().empty());
    EXPECT_TRUE(wui->questions().empty()); // no error box
    d.reject();
}

TEST_F(DiagramWindows, TheDocumentationMakesRelationsByDialogAndByDragAlikeAndKeepsItsSide)
{
    bool ran = false;
    wui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TDocumentaDlg*>(w);
        ASSERT_NE(d, nullptr);
        ran = true;
        EXPECT_TRUE(d->OriginSide);
        EXPECT_TRUE(d->SpeedButton1->isChecked());
        EXPECT_EQ(d->model().RelationKind, int(trqRelation1To1));
        EXPECT_FALSE(d->ToolButton3->isVisible());
        // "Ad alla table": a window for every table of the database.
        d->ToolButton1->trigger();
        EXPECT_EQ(documentarules::WindowTables(d->model()).size(), 5);
        TQueryManagerQV& m = d->model();
        m.SetActiveWin(qs("CLIENTI"));
        TTableFieldsDlgCore* clienti = m.GetActiveWin();
        ASSERT_NE(clienti, nullptr);
        clienti->ClickCheck(clienti->IndexOfField(qs("NOME")), false);
        // The dialog: its first list holds the ticked fields' names; "Crea" without a field on
        // both sides answers and stays.
        QStringList firstList;
        bool refused = false;
        onNextModal([&](QWidget* mw) {
            auto* dlg = qobject_cast<TDocumManuale*>(mw);
            ASSERT_NE(dlg, nullptr);
            firstList = qobject_cast<QStringListModel*>(dlg->ListBox1->model())->stringList();
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
            refused = dlg->isVisible();
            dlg->Select(1, 0);
            const QStringList tables
                = qobject_cast<QStringListModel*>(dlg->ListBox2->model())->stringList();
            dlg->Select(2, int(tables.indexOf(qs("ORDINI"))));
            const QStringList fields
                = qobject_cast<QStringListModel*>(dlg->ListBox3->model())->stringList();
            dlg->Select(3, int(fields.indexOf(qs("cod cliente"))));
            QTest::mouseClick(dlg->SpeedButton2, Qt::LeftButton);
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        });
        d->ToolButton7->trigger();
        EXPECT_EQ(firstList, (QStringList { qs("ID"), qs("ZONA") }));
        EXPECT_TRUE(refused);
        EXPECT_EQ(wui->questions().back().text, qs("Selezionare la regola"));
        const QString manualKey
            = qs("[1>many]:CLIENTI.ID - ORDINI.") + m.CheckValidFieldName(qs("cod cliente"));
        const tRuleQuery* manual = m.Rules.Find(manualKey);
        ASSERT_NE(manual, nullptr) << manualKey.toStdString();
        EXPECT_EQ(manual->Kind, trqRelation1ToMany);
        EXPECT_EQ(manual->Color, plat::clRed);
        EXPECT_EQ(manual->Field2, qs("cod cliente"));
        // The same relation dragged is the same key: it is not made a second time.
        TTableFieldsDlgCore* ordini = nullptr;
        for (const auto& win : m.GetFormTable())
            if (win->TableName == qs("ORDINI"))
                ordini = win.get();
        ASSERT_NE(ordini, nullptr);
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        const int before = m.Rules.Count();
        clienti->ItemIndex = clienti->IndexOfField(qs("ID"));
        clienti->DropOn(*ordini, ordini->IndexOfField(qs("cod cliente")));
        EXPECT_EQ(m.Rules.Count(), before);
        // A dragged one-to-one relation.
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        clienti->ItemIndex = clienti->IndexOfField(qs("ZONA"));
        clienti->DropOn(*ordini, ordini->IndexOfField(qs("ANNO")));
        EXPECT_NE(m.Rules.Find(qs("[1>1]:CLIENTI.ZONA - ORDINI.ANNO")), nullptr);
        EXPECT_EQ(d->ScrollBox1->shapes().Count(), 2);
        // A table of the tree shown: its rows in the table viewer, over the endpoint.
        wui->answerDialog(qs("TExploreTable_Dlg"), {});
        d->ListViewSQL1->core().OnShowTable(&org.imp, qs("CLIENTI"));
        EXPECT_EQ(wui->questions().back().text, qs("TExploreTable_Dlg"));
        EXPECT_EQ(wui->questions().back().inputs.value(qs("table")).toString(), qs("CLIENTI"));
        EXPECT_EQ(wui->questions().back().inputs.value(qs("importer")).value<QObject*>(), &org.imp);
        wui->answerConfirm(plat::Ui::Answer::Yes);
        d->reject();
        EXPECT_FALSE(d->isVisible());
    });
    orgInfo.Documenta(true);
    EXPECT_TRUE(ran);
    const diagramstore::Arrangement stored = diagramstore::Load(pm, Diagram::Documentation, true);
    EXPECT_EQ(stored.text.value(0), qs("5"));
    EXPECT_EQ(stored.text.size(), 5 + 1 + 2);
    EXPECT_TRUE(diagramstore::Load(pm, Diagram::Documentation, false).text.isEmpty());
    EXPECT_TRUE(diagramstore::Load(pm, Diagram::Integrity, true).text.isEmpty());

    // Opened again: the relations are back under the keys a drag gives them, so dragging the
    // one on "cod cliente" again makes nothing new.
    wui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TDocumentaDlg*>(w);
        ASSERT_NE(d, nullptr);
        TQueryManagerQV& m = d->model();
        EXPECT_EQ(m.Rules.Count(), 2);
        TTableFieldsDlgCore *clienti = nullptr, *ordini = nullptr;
        for (const auto& win : m.GetFormTable()) {
            if (win->TableName == qs("CLIENTI"))
                clienti = win.get();
            if (win->TableName == qs("ORDINI"))
                ordini = win.get();
        }
        ASSERT_TRUE(clienti && ordini);
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        clienti->ItemIndex = clienti->IndexOfField(qs("ID"));
        clienti->DropOn(*ordini, ordini->IndexOfField(qs("cod cliente")));
        EXPECT_EQ(m.Rules.Count(), 2);
        m.EditSchema(false);
        d->reject();
    });
    orgInfo.Documenta(true);
    EXPECT_TRUE(wui->allDriven());
}

// In the designer a field of the child dropped on the key field of the parent, the
// foreign-key dialog accepted as it proposes and its statement confirmed, makes the key in
// the database, which the designer then reads back as a line.
class DraggedKey : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ep.imp.SetImportInfo(&info);
        parent = uniqueName("D78_dpar");
        child = uniqueName("D78_dchi");
        for (const QString& t : { child, parent })
            fresh(qs("DROP TABLE ") + t);
        conn().ExecSQL(qs("CREATE TABLE ") + parent + qs(" (ID INTEGER NOT NULL PRIMARY KEY)"));
        conn().ExecSQL(
            qs("CREATE TABLE ") + child + qs(" (ID INTEGER NOT NULL PRIMARY KEY, PARENT INTEGER)"));
        if (conn().InTransaction())
            conn().Commit();
        SortedStringList* tables = ep.imp.GetListTable();
        ASSERT_NE(tables, nullptr);
        tables->Clear();
        tables->AddStrings({ n(parent), n(child) });
    }
    QString n(const QString& name) const { return plat::foldIdentifierCase(syntax, name); }
    TImportInfo info;
    QString parent, child;
};

TEST_P(DraggedKey, AKeyDrawnByDraggingIsCreatedInTheDatabaseAndReadBack)
{
    testsupport::ScopedWindowUi withKeys { { qs("TIntegritaDlg"), qs("TTCFireign") },
        [](plat::QtUi& qt) {
            registerDiagramDialogs(qt);
            registerQueryJoinDialogs(qt);
        } };
    withKeys->answerConfirm(plat::Ui::Answer::Yes);
    const bool sqlite = GetParam().server == nullptr;
    bool ran = false;
    withKeys->drive([&](QWidget* w) {
        auto* d = qobject_cast<TIntegritaDlg*>(w);
        ASSERT_NE(d, nullptr);
        ran = true;
        TQueryManagerQV& m = d->model();
        d->ToolButton1->trigger();
        TTableFieldsDlgCore *from = nullptr, *to = nullptr;
        for (const auto& win : m.GetFormTable()) {
            if (win->TableName.compare(child, Qt::CaseInsensitive) == 0)
                from = win.get();
            if (win->TableName.compare(parent, Qt::CaseInsensitive) == 0)
                to = win.get();
        }
        ASSERT_TRUE(from && to);
        to->ReadKeyFields();
        // The foreign-key dialog accepts what the drop proposes.
        withKeys->drive([](QWidget* fk) {
            ASSERT_NE(fk, nullptr);
            if (auto* dlg = qobject_cast<QDialog*>(fk))
                dlg->accept();
        });
        from->ItemIndex = from->IndexOfField(n(qs("PARENT")));
        from->DropOn(*to, to->IndexOfField(n(qs("ID"))));
        EXPECT_TRUE(d->ReadForeignKeys());
        // SQLite adds no key to a table that exists: its refusal is shown, nothing is drawn.
        EXPECT_EQ(d->ScrollBox1->shapes().Count(), sqlite ? 0 : 1);
        d->model().EditSchema(false);
        d->reject();
    });
    info.Integrita(true);
    EXPECT_TRUE(ran);
    if (sqlite) {
        ASSERT_FALSE(withKeys->questions().empty());
        EXPECT_EQ(withKeys->questions().back().kind, plat::ScriptedUi::Kind::Error);
        return;
    }
    const dbobjects::IntegrityDiagram read = dbobjects::readIntegrityDiagram(info, { n(child) });
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines.front().refTable.toUpper(), parent.toUpper());
    EXPECT_EQ(read.lines.front().field.toUpper(), qs("PARENT"));
}

INSTANTIATE_TEST_SUITE_P(Servers, DraggedKey, ::testing::ValuesIn(kDbServers), serverName);

} // namespace

} // namespace diagramwindowsuitest
