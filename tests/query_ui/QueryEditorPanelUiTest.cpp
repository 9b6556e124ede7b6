// The query editor's side panel driven offscreen through the real window, over real files in
// a temporary folder: the panel opened and closed (the browser's controls shown only while it
// is open), a query file double-clicked in the browser's file list opened with its diagram
// (on SQLite and PostgreSQL), an SQL text file loaded as text with the diagram gone, and the
// recent query files: a file saved through the window listed, an entry opened, an entry
// deleted from the list and from "queryfile.ini".

#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/core/TListViewSQLCore.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/sys/IniFile.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query_ui/QueryEditorFixture.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/ui/FileBrowserPanel.h"
#include "widgets/ui/TListRecent.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace queryeditorpaneluitest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

using queryeditorfixture::openEditor;

// An editor on a database origin of a project, with one table of two rows.
class Editor : public queryeditorfixture::EditorOnTable {
public:
    bool open(const Server& s) { return EditorOnTable::open(s, q("q81p_t")); }
    // "Save query con nome.." into the folder: the name when none was given yet, the file.
    void saveAs(const QString& path, plat::ScriptedUi& ui, const QString& name = {})
    {
        if (!name.isEmpty())
            ui.answerText(name);
        ui.answerFile(path);
        dlg->SaveAs->trigger();
        ASSERT_TRUE(QFile::exists(path));
    }
    // "Nuova query...": an empty editor and diagram.
    void newQuery(plat::ScriptedUi& ui, const QString& name)
    {
        ui.answerText(name);
        dlg->Nuovaquery1->trigger();
        ASSERT_TRUE(dlg->Memo1->text().isEmpty());
        ASSERT_TRUE(m().GetFormTable().empty());
    }
    // Shows the browser on the folder, listing the files of mask.
    void browse(const QString& folder, const QString& mask)
    {
        if (!dlg->BrowserShown())
            QTest::mouseClick(dlg->SpeedButton12, Qt::LeftButton);
        ASSERT_TRUE(dlg->NavPanel->isVisible());
        dlg->NavPanel->SetDirectory(folder);
        dlg->NavPanel->SetMask(mask);
        QApplication::processEvents();
    }
    // A double click on the file's line of the browser's file list.
    void doubleClickFile(const QString& name)
    {
        QListWidget* list = dlg->NavPanel->FileListBox1;
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        const QRect r = list->visualItemRect(found.front());
        ASSERT_TRUE(list->viewport()->rect().contains(r.center()));
        // The press of the first click makes the line the one the double click is on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A double click on a row of the recent list.
    void doubleClickRecent(int row)
    {
        QApplication::processEvents();
        auto* view = static_cast<QListView*>(dlg->ListRecent1);
        const QRect r = view->visualRect(view->model()->index(row, 0));
        ASSERT_TRUE(view->viewport()->rect().contains(r.center()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList listed() const
    {
        QStringList out;
        const TListRecentModel* model = dlg->ListRecent1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->entry(row)->File;
        return out;
    }
};

const Server& kSqlite = querytest::kAllServers[0];

} // namespace

TEST(QueryEditorPanel, OpensClosesAndShowsTheBrowserOnlyWhileOpen)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    ASSERT_TRUE(e.open(kSqlite));
    TQueryEdiitor_dlg& d = *e.dlg;
    FileBrowserPanel& nav = *d.NavPanel;
    const QList<QWidget*> browser = { nav.UsersButton, nav.DashboardButton, nav.AcctsButton,
        nav.DriveComboBox1, nav.DirectoryListBox1, nav.FilterComboBox1, nav.FileListBox1 };
    // A click, then the layout settles.
    const auto click = [](QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    };
    QApplication::processEvents();
    const auto browserShown = [&] {
        int shown = 0;
        for (QWidget* w : browser)
            shown += w->isVisible() ? 1 : 0;
        return shown;
    };
    // Open at the start on the recent list; the browser waits for the switch.
    ASSERT_TRUE(d.PanelOpen());
    EXPECT_EQ(d.SplitView->width(), 250);
    EXPECT_TRUE(d.ListRecent1->isVisible());
    EXPECT_TRUE(d.SearchBox1->isVisible());
    EXPECT_EQ(browserShown(), 0);
    click(d.SpeedButton12);
    EXPECT_EQ(browserShown(), int(browser.size()));
    EXPECT_FALSE(d.ListRecent1->isVisible());
    // The file list's filter and first mask.
    ASSERT_EQ(nav.FilterComboBox1->count(), 3);
    EXPECT_EQ(nav.FilterComboBox1->currentIndex(), 0);
    EXPECT_EQ(nav.Mask(), q("*.qrsv"));
    EXPECT_TRUE(nav.FilterComboBox1->itemText(1).contains(q("*.tqt")));

    // Closed: a strip with the menu image, nothing of the browser or the list.
    click(d.MenuVirtualImage);
    EXPECT_FALSE(d.PanelOpen());
    EXPECT_LT(d.SplitView->width(), 60);
    EXPECT_TRUE(d.MenuVirtualImage->isVisible());
    EXPECT_EQ(browserShown(), 0);
    EXPECT_FALSE(d.ListRecent1->isVisible());
    EXPECT_FALSE(d.SpeedButton12->isVisible());
    // Open again: the browser as it was left.
    click(d.MenuVirtualImage);
    EXPECT_EQ(d.SplitView->width(), 250);
    EXPECT_EQ(browserShown(), int(browser.size()));

    // "Recenti" (Tag 2): no recent-items folder here, so the folder of the newest recent
    // query file; a query file saved into a folder of its own makes it that one.
    QDir(e.dir.path()).mkpath(q("recent"));
    e.addTable();
    e.saveAs(e.dir.filePath(q("recent/q81p.qrsv")), *ui, q("Q81P"));
    click(nav.AcctsButton);
    EXPECT_EQ(nav.Directory(), e.dir.filePath(q("recent")));
    EXPECT_EQ(nav.FileListBox1->count(), 1);
    EXPECT_TRUE(ui->allAnswered());
}

class PanelOnServer : public ::testing::TestWithParam<Server> { };

TEST_P(PanelOnServer, AQueryFileDoubleClickedOpensWithItsDiagram)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    if (!e.open(GetParam())) {
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), GetParam().server);
    }
    e.addTable();
    const QString sql = e.dlg->Memo1->text();
    const QString path = e.dir.filePath(q("q81p query.qrsv"));
    e.saveAs(path, *ui, q("Q81P_FILE"));
    e.newQuery(*ui, q("Q81P_NEW"));

    e.browse(e.dir.path(), q("*.qrsv"));
    e.doubleClickFile(q("q81p query.qrsv"));
    EXPECT_EQ(e.dlg->Memo1->text(), sql);
    ASSERT_EQ(e.m().GetFormTable().size(), 1u);
    EXPECT_EQ(e.m().GetFormTable()[0]->TableName, e.table);
    EXPECT_TRUE(e.dlg->DisableSchema->isChecked()) << "the text is the master";
    EXPECT_EQ(e.dlg->PageControl1->currentIndex(), 1);
    EXPECT_EQ(e.dlg->presenter().QueryFileName, path);
    EXPECT_EQ(QueryEditorPresenter::RecentFiles(), QStringList { path });
    // The text that was saved runs on the database.
    EXPECT_TRUE(e.dlg->Esegui());
    ASSERT_NE(e.dlg->GridOrg->core().dataSet(), nullptr);
    EXPECT_EQ(e.dlg->GridOrg->core().dataSet()->RecordCount(), 2);
    EXPECT_TRUE(ui->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(Servers, PanelOnServer,
    ::testing::Values(querytest::kAllServers[0], querytest::kAllServers[1]),
    [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

TEST(QueryEditorPanel, AnyOtherFileDoubleClickedIsSqlText)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    ASSERT_TRUE(e.open(kSqlite));
    for (const char* name : { "q81p.sql", "q81p.tqt" }) {
        SCOPED_TRACE(name);
        e.addTable();
        ASSERT_TRUE(e.dlg->Esegui());
        ASSERT_NE(e.dlg->GridOrg->core().dataSet(), nullptr);
        e.dlg->DisableSchema->setChecked(false);
        const QString path = e.dir.filePath(q(name));
        const QString text = q("SELECT nome\nFROM %1 -- %2").arg(e.table, q(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString(text).replace(u'\n', q("\r\n")).toUtf8() + "\r\n");
        f.close();

        e.browse(e.dir.path(), q("*.*"));
        e.doubleClickFile(q(name));
        EXPECT_EQ(e.dlg->Memo1->text(), text);
        EXPECT_TRUE(e.m().GetFormTable().empty()) << "the diagram is removed";
        EXPECT_EQ(e.dlg->GridOrg->core().dataSet(), nullptr) << "the result is let go";
        EXPECT_TRUE(e.dlg->DisableSchema->isChecked());
        EXPECT_EQ(e.dlg->PageControl1->currentIndex(), 1);
        EXPECT_EQ(e.dlg->presenter().TextFileName, path);
        EXPECT_TRUE(e.dlg->Savechange2->isEnabled()) << "the text file's Salva modifiche";
        EXPECT_TRUE(QueryEditorPresenter::RecentFiles().isEmpty()) << "no recent query file";
        // The loaded text is the one that runs.
        EXPECT_TRUE(e.dlg->Esegui());
        ASSERT_NE(e.dlg->GridOrg->core().dataSet(), nullptr);
        EXPECT_EQ(e.dlg->GridOrg->core().dataSet()->RecordCount(), 2);
    }
    EXPECT_TRUE(ui->allAnswered());
}

TEST(QueryEditorPanel, TheRecentListIsTheFileMenusOpensAndDeletes)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    ASSERT_TRUE(e.open(kSqlite));
    TQueryEdiitor_dlg& d = *e.dlg;
    EXPECT_TRUE(e.listed().isEmpty());
    // Two query files saved through the window: listed newest first.
    e.addTable();
    const QString sqlA = d.Memo1->text();
    const QString a = e.dir.filePath(q("q81p_a.qrsv"));
    e.saveAs(a, *ui, q("Q81P_A"));
    EXPECT_EQ(e.listed(), QStringList { a });
    e.newQuery(*ui, q("Q81P_B"));
    e.type(q("SELECT 2 AS b"));
    const QString b = e.dir.filePath(q("q81p_b.qrsv"));
    e.saveAs(b, *ui);
    EXPECT_EQ(e.listed(), (QStringList { b, a }));
    // The File menu's "Recenti" lists the same files.
    emit d.Recenti1->aboutToShow();
    QStringList menu;
    for (QAction* act : d.Recenti1->actions())
        menu << act->text();
    EXPECT_EQ(menu, (QStringList { b, a }));
    // The query drawing: the description is the text.
    EXPECT_EQ(d.ListRecent1->model()->entry(0)->DBDest, q("SELECT 2 AS b"));

    // Opened from the list as from the menu: text and diagram, the diagram the master, the
    // list as it was.
    e.newQuery(*ui, q("Q81P_C"));
    e.doubleClickRecent(1);
    EXPECT_EQ(d.Memo1->text(), sqlA);
    ASSERT_EQ(e.m().GetFormTable().size(), 1u);
    EXPECT_FALSE(d.DisableSchema->isChecked());
    EXPECT_EQ(d.presenter().QueryFileName, a);
    EXPECT_EQ(e.listed(), (QStringList { b, a }));

    // Deleted with the Delete key: gone from the list and from "queryfile.ini"; the last
    // entry left is selected.
    d.ListRecent1->setItemIndex(0);
    d.ListRecent1->setFocus();
    QTest::keyClick(d.ListRecent1, Qt::Key_Delete);
    EXPECT_EQ(e.listed(), QStringList { a });
    EXPECT_EQ(QueryEditorPresenter::RecentFiles(), QStringList { a });
    const plat::IniFile ini(QueryEditorPresenter::RecentFilesIni());
    EXPECT_TRUE(ini.ReadString(q("MRUList"), q("1")).startsWith(a + u';'));
    EXPECT_TRUE(ini.ReadString(q("MRUList"), q("2")).isEmpty());
    EXPECT_EQ(d.ListRecent1->ItemIndex(), 0);
    EXPECT_TRUE(QFile::exists(b)) << "the file itself stays";
    // The row menu's delete: the list is empty.
    d.ListRecent1->rowMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(e.listed().isEmpty());
    EXPECT_TRUE(QueryEditorPresenter::RecentFiles().isEmpty());
    EXPECT_EQ(d.ListRecent1->ItemIndex(), -1);
    EXPECT_TRUE(ui->allAnswered());
}

} // namespace queryeditorpaneluitest
