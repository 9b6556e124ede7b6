// The recent-files component and its lists: the line codec, the ini round trip, the order
// of the entries and the background load.
#include "common/TestSupport.h"
#include "platform/sys/IniFile.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/core/tMenuProjectList.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace recentfilestest {

namespace {

// Texts left out stay empty, which is the case the codec has to mark in the line.
tMenuProjectList entry(const QString& file, const QString& dbOrg = {},
    const QString& driverOrg = {}, const QString& dbDest = {}, const QString& driverDest = {})
{
    tMenuProjectList e;
    e.File = file;
    e.DBOrg = dbOrg;
    e.DriverOrg = driverOrg;
    e.DBDest = dbDest;
    e.DriverDest = driverDest;
    return e;
}

// The file only has to exist, so that its entry reads back with Exists set. A failed ASSERT_TRUE
// leaves this helper but not the calling test.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(RecentFiles, LineCodecRoundTripsEveryText)
{
    // An entry with a null line is checked by its round trip and its semicolon count alone, so the
    // test does not fix how special characters are encoded.
    struct Case {
        const char* what;
        tMenuProjectList e;
        const char* line; // the stored value; null: not checked
    };
    const QString semi = QStringLiteral("\x02");
    const Case cases[] = {
        { "four texts",
            entry("C:\\dati\\ordini.TSP", "C:\\dati\\ordini.fdb", "FB", "ORDINI", "MSSQL"),
            "C:\\dati\\ordini.TSP;C:\\dati\\ordini.fdb;FB;ORDINI;MSSQL;" },
        { "empty texts take the empty mark", entry("/p/a.tsp"), "/p/a.tsp; ; ; ; ;" },
        { "an empty text between two others keeps its place",
            entry("/p/a.tsp", "", "CSV", "", "PG"), "/p/a.tsp; ;CSV; ;PG;" },
        { "an ampersand is part of the name", entry("/p/R&D/a&b.tsp", "x&y", "CSV"), nullptr },
        { "a semicolon never splits the line", entry("/p/a;b.tsp", "db;1", "CSV", "t;x", "PG"),
            nullptr },
        { "both and a blank-only name part", entry("/p/ & ;/a.tsp", "", "", "", "MSSQL"), nullptr },
    };
    for (const Case& c : cases) {
        const QString line = TMRUQV::encodeLine(c.e);
        if (c.line) {
            EXPECT_EQ(line, QString::fromLatin1(c.line)) << c.what;
        }
        // Five fields, each closed by one semicolon. Written as they are, "/p/a;b.tsp", "db;1" and
        // "t;x" would bring the count to 8, so semicolons inside a text must be stored as
        // something else.
        EXPECT_EQ(line.count(QLatin1Char(';')), 5) << c.what;
        const tMenuProjectList back = TMRUQV::decodeLine(line);
        // Empty texts have to come back empty, not as the blank that marks them in the line.
        EXPECT_EQ(back.File, c.e.File) << c.what;
        EXPECT_EQ(back.DBOrg, c.e.DBOrg) << c.what;
        EXPECT_EQ(back.DriverOrg, c.e.DriverOrg) << c.what;
        EXPECT_EQ(back.DBDest, c.e.DBDest) << c.what;
        EXPECT_EQ(back.DriverDest, c.e.DriverDest) << c.what;
    }
    // A line another program wrote with a truly empty field: the following fields move one
    // place to the left, as that format's readers have always read it.
    const tMenuProjectList foreign = TMRUQV::decodeLine(QStringLiteral("/p/a.tsp;;CSV;T;PG;"));
    // Only CSV, T and PG are left after the file name once the empty field is skipped. They fill
    // the first three places and nothing remains for DriverDest.
    EXPECT_EQ(foreign.DBOrg, "CSV");
    EXPECT_EQ(foreign.DriverOrg, "T");
    EXPECT_EQ(foreign.DBDest, "PG");
    EXPECT_EQ(foreign.DriverDest, "");
    // A line without any semicolon is still a valid entry: the file name alone, with empty texts.
    EXPECT_EQ(TMRUQV::decodeLine(QStringLiteral("/p/b.tsp")).DBOrg, "");
}

TEST(RecentFiles, WritesOldestFirstAndReadsEachFileOnce)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("lotrax.ini");
    const QString a = dir.filePath("a&1.tsp");
    const QString b = dir.filePath("b;2.tsp");
    const QString c = dir.filePath("c.tsp");
    // Only a and b are created on disk; c stays absent so that Exists can be seen to differ below.
    touch(a);
    touch(b);
    {
        TMRUQV mru;
        mru.MaxFile = 4;
        mru.FileIni = ini;
        // Each added file goes to the top of the list, but the file is written from the oldest on:
        // a gets key 1, b key 2, c key 3.
        mru.AddFile(a, "db", "CSV", "", "PG");
        mru.AddFile(b);
        mru.AddFile(c, "", "", "dest", "MSSQL");
        mru.WriteList();
        // The ini file is read right after this block, so the write has to be finished first.
        mru.waitForTasks();
    }
    plat::IniFile file(ini);
    EXPECT_TRUE(file.ReadString("MRUList", "1").startsWith(a + ";"));
    EXPECT_TRUE(file.ReadString("MRUList", "3").startsWith(c + ";"));
    EXPECT_EQ(file.ReadString("MRUList", "4"), "");

    // The same file under two keys: the higher key (the more recent) wins, once.
    file.WriteString("MRUList", "4", a + "; ;FB; ; ;");
    // The added line has to be in the file before the second component reads it.
    file.UpdateFile();
    TMRUQV mru;
    mru.MaxFile = 4;
    mru.FileIni = ini;
    TListRecentModel list;
    // The list is attached before ReadList, which then fills it along with the entries.
    mru.SetListaRecenti(&list);
    mru.ReadList();
    // The keys now hold a, b, c, a. Read from 4 down to 1 they give a (with FB), c and b; key 1
    // names a again and is dropped.
    ASSERT_EQ(mru.entries().size(), 3);
    EXPECT_EQ(mru.entries()[0].File, a);
    EXPECT_EQ(mru.entries()[0].DriverOrg, "FB");
    EXPECT_EQ(mru.entries()[1].File, c);
    EXPECT_FALSE(mru.entries()[1].Exists);
    EXPECT_EQ(mru.entries()[2].File, b);
    EXPECT_TRUE(mru.entries()[2].Exists);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.entry(1)->DBDest, "dest");
}

TEST(RecentFiles, AddingMovesToTopAndDropsTheOldest)
{
    // No ini file is set, as this test looks only at the order in memory.
    TMRUQV mru;
    mru.MaxFile = 3;
    for (const char* f : { "/a.tsp", "/b.tsp", "/c.tsp" })
        mru.AddFile(QString::fromLatin1(f), "x", "CSV", "", "");
    // The list was c, b, a; adding a again makes it a, c, b with the new texts and no second
    // entry.
    mru.AddFile("/a.tsp", "y", "PG", "", "");
    ASSERT_EQ(mru.entries().size(), 3);
    EXPECT_EQ(mru.entries()[0].File, "/a.tsp");
    EXPECT_EQ(mru.entries()[0].DriverOrg, "PG");
    // The list is full at three, so d pushes out b, the last one, leaving d, a, c.
    mru.AddFile("/d.tsp");
    ASSERT_EQ(mru.entries().size(), 3);
    EXPECT_EQ(mru.entries()[0].File, "/d.tsp");
    EXPECT_EQ(mru.indexOf("/b.tsp"), -1);
    EXPECT_EQ(mru.entries()[0].DriverOrg, "");

    // Picking a file reports it before it moves, and keeps its texts.
    QStringList picked;
    QList<int> positionWhenPicked;
    // The position is taken inside the callback, because after OpenFileName returns the file is
    // already at the top. Here c is still at 2.
    mru.OnClickItemFile = [&](const QString& f) {
        picked << f;
        positionWhenPicked << mru.indexOf(f);
    };
    mru.OpenFileName("/c.tsp");
    EXPECT_EQ(picked, QStringList { "/c.tsp" });
    EXPECT_EQ(positionWhenPicked, QList<int> { 2 });
    EXPECT_EQ(mru.entries()[0].File, "/c.tsp");
    EXPECT_EQ(mru.entries()[0].DBOrg, "x");
}

TEST(RecentFiles, LoadsInTheBackgroundAndRemoves)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("lotrax.ini");
    {
        plat::IniFile file(ini);
        file.WriteString("MRUList", "1", "/x/old.tsp; ; ; ; ;");
        file.WriteString("MRUList", "2", "/x/new.tsp;db;CSV; ; ;");
        file.UpdateFile();
    }
    TMRUQV mru;
    mru.MaxFile = 5;
    mru.FileIni = ini;
    QSignalSpy loaded(&mru, &TMRUQV::loaded);
    mru.StartLoad();
    // StartLoad returns before the entries are there; they arrive while the wait below runs the
    // event loop.
    EXPECT_TRUE(mru.entries().isEmpty());
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(mru.entries().size(), 2);
    // Key 2 is the more recent of the two, so it comes first.
    EXPECT_EQ(mru.entries()[0].File, "/x/new.tsp");
    mru.RemoveFile("/x/new.tsp");
    // Removing a file that is not listed must change nothing, neither here nor in the ini file.
    mru.RemoveFile("/x/absent.tsp");
    TMRUQV again;
    again.MaxFile = 5;
    again.FileIni = ini;
    // A second component reads the file afresh, which shows that RemoveFile saves the change
    // without a call to WriteList.
    again.ReadList();
    ASSERT_EQ(again.entries().size(), 1);
    EXPECT_EQ(again.entries()[0].File, "/x/old.tsp");
}

TEST(RecentFiles, ListRowsShiftAndKindIcons)
{
    TListRecentModel list;
    // Each AddHome inserts at the top, so the rows end up as c, b, a.
    list.AddHome("/a", "", "CSV", " ", "", true);
    list.AddHome("/b", "", "FB", "x", "MSSQL", true);
    list.AddHome("/c", "", "", "", "", false);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.entry(0)->File, "/c");
    EXPECT_EQ(list.entry(2)->File, "/a");
    // Index follows the current row, not the order of insertion.
    EXPECT_EQ(list.entry(2)->Index, 2);
    // A valid row moves to the top instead of being added twice: c, b, a becomes a, c, b.
    list.AddinHome(2, "/a", "", "", "", "");
    EXPECT_EQ(list.entry(0)->File, "/a");
    EXPECT_EQ(list.rowCount(), 3);
    // Row 9 does not exist, so the file is inserted as a new top row: d, a, c, b. Deleting row 1
    // then removes a and brings c up to it.
    list.AddinHome(9, "/d", "", "", "", "");
    EXPECT_EQ(list.rowCount(), 4);
    list.DeleteItemIndex(1);
    EXPECT_EQ(list.entry(1)->File, "/c");
    EXPECT_FALSE(TListRecentModel::hasDestination(*list.entry(1)));
    EXPECT_EQ(TListRecentModel::kindImage("MSSQL"), 5);
    // The name is matched by exact case; -1 means that there is no image, as for the blank mark
    // below.
    EXPECT_EQ(TListRecentModel::kindImage("mssql"), -1);
    EXPECT_EQ(TListRecentModel::kindImage(" "), -1);
    // The text from the \x04 character on is cut, so only the database name is left to show.
    EXPECT_EQ(TListRecentModel::CheckDB(QStringLiteral("db\x04secret")), "db");
}

} // namespace recentfilestest
