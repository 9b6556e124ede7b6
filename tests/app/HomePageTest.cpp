// The home page of the real main window, offscreen: it opens at once without a network and
// fills its lists in the background; the search box filters the recent projects; the
// favourites are added and removed; a tile runs a real project and a run list; the
// recent-projects dialog removes and remembers its choice.
#include "app/core/AppSettings.h"
#include "app/core/Favourites.h"
#include "app/core/ProjectTiles.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "app/lib/TLBYuotube.h"
#include "app/lib/TListNewProject.h"
#include "app/lib/TMRUDLG.h"
#include "app/lib/TPanelProject.h"
#include "app/lib/TProjectList.h"
#include "app/lib/TProjectSelDLG.h"
#include "common/HttpPeer.h"
#include "common/PhaseProject.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "sql/core/TColorManager.h"
#include "web/core/TYuotubeRest.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/TListRecent.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace homepagetest {

using testsupport::q;
using testsupport::writeFile;

namespace {

void copyTemplates(const QString& programDir)
{
    const QDir from(testsupport::fixturePath("app", "TEMPLATE"));
    QDir().mkpath(programDir + "/TEMPLATE");
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), programDir + "/TEMPLATE/" + name);
}

quint16 closedPort()
{
    QTcpServer s;
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    return s.serverPort();
}

} // namespace

TEST(HomePage, OpensAtOnceWithoutANetworkAndFillsInTheBackground)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    const QString tiles = folders.root() + "/progetti";
    writeFile(tiles + "/uno.tsp", "x");
    writeFile(tiles + "/lista.ICF", "x");
    writeFile(tiles + "/note.txt", "x");
    copyTemplates(folders.program());
    const QString existing = folders.root() + "/R&D;1/ordini.tsp";
    writeFile(existing, "x");
    const QString missing = folders.root() + "/gone/clienti.tsp";
    writeFile(AppSettings::fileName(),
        ("[Main]\nPathBigA=" + tiles + "\n[MRUList]\n1=" + missing
            + ";db1;CSV; ; ;\n2=" + QString(existing).replace(";", QStringLiteral("\x02"))
            + ";db2;FB;dest;MSSQL;\n" + "[Video]\nApiKey=k\nChannel=c\nApiHost=http://127.0.0.1:"
            + QString::number(closedPort()) + "\n")
            .toUtf8());
    {
        Favourites fav;
        fav.table().AppendRecord({ "clienti.tsp", missing, "CSV", "", "db1", "" });
        fav.table().AppendRecord({ "ordini.tsp", existing, "FB", "MSSQL", "db2", "dest" });
        fav.save(Favourites::fileName());
    }

    MainWindow w;
    THomePage* home = w.home();
    ASSERT_NE(home, nullptr);
    w.show();
    // Shown at once: the lists are still loading, the page is there.
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(w.sourceKindList()->count(), 26);

    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ListRecent1->count() == 2; }, 5000));
    EXPECT_EQ(home->ListRecent1->model()->entry(0)->File, existing);
    EXPECT_TRUE(home->ListRecent1->model()->entry(0)->Exists);
    EXPECT_FALSE(home->ListRecent1->model()->entry(1)->Exists);
    // The menu shows the same files, "&" kept as a character.
    ASSERT_EQ(home->ApriRecenti1->actions().size(), 2);
    EXPECT_EQ(home->ApriRecenti1->actions()[0]->text(), QString(existing).replace("&", "&&"));
    EXPECT_FALSE(home->ApriRecenti1->actions()[1]->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ListRecent3->count() == 2; }, 5000));
    // The favourites' last row comes first.
    EXPECT_EQ(home->ListRecent3->model()->entry(0)->File, existing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ListNewProject1->count() == 3; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ProjectList1->tiles().size() == 2; }, 5000));

    // The search box filters the recent projects by name and path.
    QTest::keyClicks(home->SearchRecent, "CLIENTI");
    EXPECT_EQ(home->ListRecent1->model()->rowCount(), 2);
    EXPECT_EQ(home->ListRecent1->QListView::model()->rowCount(), 1);
    home->SearchRecent->clear();
    EXPECT_EQ(home->ListRecent1->QListView::model()->rowCount(), 2);

    // The video host does not answer: the list stays empty and nothing is asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->YuotubeRest1->isRunning(); }, 10000));
    EXPECT_EQ(home->LBYuotube1->count(), 0);
    EXPECT_TRUE(ui->questions().empty());
    // Empty, it says so in its middle instead of standing blank.
    {
        QWidget* videos = home->LBYuotube1->viewport();
        const QImage image = videos->grab().toImage();
        const QColor base = home->LBYuotube1->palette().color(QPalette::Base);
        const QRect middle(0, videos->height() / 2 - 12, videos->width(), 24);
        double best = 1;
        for (int y = middle.top(); y < middle.bottom(); ++y)
            for (int x = middle.left(); x < middle.right(); ++x)
                best = std::max(best, plat::contrastRatio(image.pixelColor(x, y), base));
        EXPECT_GE(best, plat::kReadableContrast);
    }

    // A missing recent file cannot be opened; the existing one can be made a favourite twice.
    home->ListRecent1->setItemIndex(1);
    EXPECT_EQ(home->ListRecent1->GetCurFileName(false), "");
    EXPECT_EQ(home->ListRecent1->GetCurFileName(true), missing);
    home->ListRecent1AddPreferiti();
    home->ListRecent1->setItemIndex(0);
    home->ListRecent1AddPreferiti();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ListRecent3->count() == 3; }, 5000));
    {
        Favourites saved;
        saved.load(Favourites::fileName());
        EXPECT_EQ(saved.table().RecordCount(), 3);
    }
    // Removing the middle favourite keeps the same row selected.
    home->ListRecent3->setItemIndex(1);
    const QString middle = home->ListRecent3->GetCurFileName(true);
    home->ListRecent3DeleteItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ListRecent3->count() == 2; }, 5000));
    EXPECT_EQ(home->ListRecent3->ItemIndex(), 1);
    EXPECT_EQ(w.shell().favourites().table().RecordCount(), 2);
    Q_UNUSED(middle);

    // "Big Data Analisi" chooses another projects folder and its tiles replace the others.
    const QString other = folders.root() + "/altri";
    writeFile(other + "/due.TSP", "x");
    ui->answerFolder(other);
    home->LabelXClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ProjectList1->tiles().size() == 1; }, 5000));
    EXPECT_EQ(w.shell().settings().PathBigA, other);
    w.close();
}

TEST(HomePage, TheVideoListShowsEachVideoWithItsOwnThumbnail)
{
    httppeer::HttpPeer peer;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
    }
    peer.handler = [&](const httppeer::Recorded& r) -> httppeer::Answer {
        if (r.path() == "/youtube/v3/search")
            return { 200,
                ("{\"items\":[{\"id\":{\"videoId\":\"v1\"},\"snippet\":{\"title\":\"Uno\","
                 "\"description\":\"Primo video\",\"thumbnails\":{\"default\":{\"url\":\""
                    + peer.base()
                    + "/bad\"}}}},{\"id\":{\"videoId\":\"v2\"},\"snippet\":{"
                      "\"title\":\"Due\",\"description\":\"Secondo\",\"thumbnails\":{\"default\":"
                      "{\"url\":\""
                    + peer.base() + "/good\"}}}}]}")
                    .toUtf8() };
        if (r.path() == "/good")
            return { 200, png, { { "Content-Type", "image/png" } } };
        return { 500, "" };
    };
    TYuotubeRest client;
    client.ApyKey = "k";
    client.Channel = "c";
    client.ApiHost = peer.base();
    client.VideoHost = "https://video.example";
    client.ThumbnailHost = peer.base();
    TLBYuotube list;
    QStringList opened;
    list.OpenUrl = [&](const QString& url) { opened << url; };
    list.resize(300, 200);
    list.show();
    list.Init(&client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isRunning() && list.count() == 2; }, 10000));
    EXPECT_FALSE(list.hasThumbnail(0));
    EXPECT_TRUE(list.hasThumbnail(1));
    EXPECT_EQ(list.entry(1)->DBOrg, "Due");

    // A double click on nothing opens nothing; on a video its page on the video host.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, 190));
    EXPECT_TRUE(opened.isEmpty());
    const QRect second = list.visualRect(list.model()->index(1, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(opened, QStringList { "https://video.example/watch?v=v2" });
    // An entry whose address is not on the host is never opened.
    list.Add(5, "https://evil.test/watch?v=x", "", "Altro");
    list.setCurrentIndex(list.model()->index(2, 0));
    EXPECT_EQ(list.linkToOpen(), "");
}

TEST(HomePage, ATileRunsItsProjectAndARunListRunsItsLines)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    testsupport::PhaseProject project;
    const QString tiles = project.dir.path();
    writeFile(tiles + "/sequenza.ICF", (project.project + "\n\n").toUtf8());
    writeFile(AppSettings::fileName(), ("[Main]\nPathBigA=" + tiles + "\n").toUtf8());

    MainWindow w;
    THomePage* home = w.home();
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ProjectList1->tiles().size() == 2; }, 5000));
    TPanelProject* list = nullptr;
    TPanelProject* single = nullptr;
    for (TPanelProject* t : home->ProjectList1->tiles())
        (ProjectTiles::isRunList(t->file()) ? list : single) = t;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(single, nullptr);
    // A tile with no picture file beside its project still shows a picture.
    {
        const QImage image = single->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QRect area = single->pictureArea();
        const QColor empty
            = image.pixelColor(int((area.left() + 1) * scale), int((area.top() + 1) * scale));
        int drawn = 0;
        for (int y = area.top(); y < area.bottom(); y += 2)
            for (int x = area.left(); x < area.right(); x += 2)
                drawn += image.pixelColor(int(x * scale), int(y * scale)) != empty;
        EXPECT_GT(drawn, 200) << "the tile's picture area is empty";
    }

    // While a phase runs, no tile starts: every start button is off and a second start is
    // refused.
    int phases = 0;
    bool refused = true;
    bool buttonsOff = true;
    w.ImportManager1->OnStartImport = [&](QObject*) {
        ++phases;
        refused = refused && !ProjectTiles::run(*w.ImportManager1, single->file());
        for (TPanelProject* t : home->ProjectList1->tiles())
            buttonsOff = buttonsOff && !t->button()->isEnabled();
    };
    QTest::mouseClick(list->button(), Qt::LeftButton);
    EXPECT_GT(phases, 0);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(list->button()->isEnabled());
    // The run list ran its project: every phase wrote its rows.
    EXPECT_TRUE(project.rows("T1").contains(q("1:Anna:Roma")));
    EXPECT_TRUE(project.rows("T2").contains(q("3:Carla:Roma")));
    EXPECT_TRUE(project.rows("T3").contains(q("5:Elena:Roma")));
    // Running a tile leaves the home page where it is.
    EXPECT_TRUE(home->isVisible());

    // The project's own tile runs it again.
    {
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), project.db);
        c.Open();
        // The project appends to T2 and T3: the second run needs them empty again.
        c.ExecSQL(q("DELETE FROM T2"));
        c.ExecSQL(q("DELETE FROM T3"));
        if (c.InTransaction())
            c.Commit();
    }
    ASSERT_TRUE(project.rows("T3").isEmpty());
    phases = 0;
    QTest::mouseClick(single->button(), Qt::LeftButton);
    EXPECT_GT(phases, 0);
    EXPECT_EQ(project.rows("T2"), QStringList { q("3:Carla:Roma") });
    EXPECT_EQ(project.rows("T3"), (QStringList { q("4:Dario:Roma"), q("5:Elena:Roma") }));
    EXPECT_EQ(w.ImportManager1->GetStato(), spNone);
    w.ImportManager1->OnStartImport = {};
    w.close();
}

TEST(HomePage, TheRecentDialogRemovesAndRemembersItsChoice)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    const QString ini = AppSettings::fileName();
    writeFile(ini, "[Main]\nOpenRecent=1\n");
    TMRUQV mru;
    mru.MaxFile = 10;
    mru.FileIni = ini;
    for (const char* f : { "/p/a.tsp", "/p/b.tsp", "/p/c.tsp", "/p/d.tsp", "/p/e.tsp" })
        mru.AddFile(QString::fromLatin1(f), "", "", "", "");
    mru.WriteList();
    {
        TMRUDLG dlg(mru, 3, nullptr);
        EXPECT_EQ(dlg.ListRecent1->count(), 5);
        EXPECT_EQ(dlg.ListRecent1->ItemIndex(), 3);
        EXPECT_FALSE(dlg.CheckBox1->isChecked());
        dlg.ListRecent1->setItemIndex(4);
        dlg.removeSelected();
        EXPECT_EQ(dlg.ListRecent1->count(), 4);
        EXPECT_EQ(dlg.ListRecent1->ItemIndex(), 3);
        dlg.CheckBox1->setChecked(true);
        dlg.reject();
    }
    mru.waitForTasks();
    TMRUQV again;
    again.MaxFile = 10;
    again.FileIni = ini;
    again.ReadList();
    EXPECT_EQ(again.entries().size(), 4);
    EXPECT_EQ(again.indexOf("/p/a.tsp"), -1);
    EXPECT_FALSE(plat::IniFile(ini).ReadBool("Main", "OpenRecent", true));
}

TEST(HomePage, TheChooserRunsAFolderProjectIntoItsOwnReport)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    testsupport::PhaseProject project;
    writeFile(project.dir.filePath("sequenza.icf"), project.project.toUtf8());
    MainWindow w;
    TImportManager& pm = *w.ImportManager1;
    TMemoReport* own = pm.MemoInfo;
    TProjectSelDLG dlg(pm);
    dlg.Direcorty = project.dir.path();
    dlg.show();
    ASSERT_EQ(dlg.ProjectList1->tiles().size(), 2);
    // The search keeps the tiles whose name holds the text.
    QTest::keyClicks(dlg.SearchBox1, "SEQ");
    ASSERT_EQ(dlg.ProjectList1->tiles().size(), 1);
    QTest::mouseClick(dlg.ProjectList1->tiles()[0]->button(), Qt::LeftButton);
    EXPECT_TRUE(project.rows("T3").contains(q("5:Elena:Roma")));
    EXPECT_GT(dlg.Report->rowCount(), 0);
    EXPECT_EQ(pm.MemoInfo, own);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, q("Procedura terminata"));
    dlg.SearchBox1->clear();
    EXPECT_EQ(dlg.ProjectList1->tiles().size(), 2);
}

TEST(HomePage, StyleButtonsAndThePresentationCommand)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    THomePage* home = w.home();
    w.show();
    const QPalette before = QApplication::palette();
    // The window starts in the system's light palette, whatever the settings say: the
    // button of the light style is the one switched off, and the SQL editors take the
    // light style's colours.
    ASSERT_GE(before.color(QPalette::Window).lightness(), 128);
    EXPECT_FALSE(home->Light->isEnabled());
    EXPECT_TRUE(home->Dark->isEnabled());
    auto* colours = w.findChild<TColorManager*>("ColorManager1");
    ASSERT_NE(colours, nullptr);
    EXPECT_FALSE(colours->Dark);
    home->LightClick(1);
    EXPECT_FALSE(home->Light->isEnabled());
    EXPECT_TRUE(home->Dark->isEnabled());
    EXPECT_FALSE(w.shell().settings().StyleDark);
    home->LightClick(0);
    EXPECT_TRUE(home->Light->isEnabled());
    EXPECT_FALSE(home->Dark->isEnabled());
    EXPECT_TRUE(w.shell().settings().StyleDark);
    EXPECT_TRUE(colours->Dark);
    EXPECT_EQ(colours->StyleIdentifierAttriForeground, plat::clAqua);
    home->LightClick(1);
    EXPECT_FALSE(colours->Dark);
    QApplication::setPalette(before);

    // "Visualizza presentazione" hides the home page and shows it again.
    ASSERT_NE(w.action("Action1"), nullptr);
    EXPECT_TRUE(home->isVisible());
    w.action("Action1")->trigger();
    EXPECT_FALSE(home->isVisible());
    w.action("Action1")->trigger();
    EXPECT_TRUE(home->isVisible());
    w.close();
}

} // namespace homepagetest
