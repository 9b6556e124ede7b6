/*
 * Checks how the program's settings and its list of favourites survive a trip through their files
 * in the user folder. The settings tests write an ini file, read it into an AppSettings, change
 * the members and write them back, then read again to see which keys changed and which were left
 * alone. The favourites tests do the same with a binary table, including one with other fields and
 * one that is not a table. Each test makes its ScopedFolders first, because the file names are
 * resolved inside that folder.
 */
#include "app/core/AppSettings.h"
#include "app/core/Favourites.h"
#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace appsettingstest {

TEST(AppSettings, MissingFileGivesDefaults)
{
    testsupport::ScopedFolders folders;
    EXPECT_TRUE(AppSettings::fileName().startsWith(folders.user()));
    const AppSettings s = AppSettings::read(AppSettings::fileName());
    EXPECT_TRUE(s.StyleDark);
    EXPECT_EQ(s.StyleName(), "Material Oxford Blue SE");
    EXPECT_EQ(s.PathBigA, "C:\\impresa\\progetti");
    EXPECT_EQ(s.CurrentDir, "");
    EXPECT_EQ(s.Language, "it");
    EXPECT_EQ(s.IndexLanguage(), 1);
    EXPECT_EQ(s.MaxThread, 30);
    EXPECT_EQ(s.DriverSQL, "FB,Ora,MSSQL,SQLLite,IB,MYSQL,MDB,MSAC,IF,DB2,Mongo,PG,SYB,TR");
}

TEST(AppSettings, RoundTripWritesOnlyTheCloseKeysAndKeepsTheRest)
{
    testsupport::ScopedFolders folders;
    const QString file = AppSettings::fileName();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The values differ from the defaults, so a key that was not read would show: MAX is 7
        // against 30, and "ci" gives index 7 against 1. The MRUList line, with its semicolons and
        // blanks, belongs to no member checked here and must come back unchanged.
        f.write("[Main]\nLanguage=ci\nDriver_SQL=FB;PG\n[MRUList]\n1=/a.tsp;db; ;x; ;\n"
                "[Thread]\nMAX=7\n");
    }
    AppSettings s = AppSettings::read(file);
    EXPECT_EQ(s.IndexLanguage(), 7);
    EXPECT_EQ(s.MaxThread, 7);
    EXPECT_EQ(s.DriverSQL, "FB;PG");
    s.StyleDark = false;
    // The semicolon is deliberate: ini files often treat it as the start of a comment, and the
    // path must not be cut there.
    s.PathBigA = "/home/u/progetti; nuovi";
    s.CurrentDir = "/home/u/dati";
    s.Language = "en"; // the language menu writes it, not the close
    // Changed in memory only: the close does not write MAX, so the file still gives 7 when read
    // back.
    s.MaxThread = 99;
    s.writeAtClose(file);

    const AppSettings back = AppSettings::read(file);
    EXPECT_FALSE(back.StyleDark);
    EXPECT_EQ(back.StyleName(), "Windows10 Clear Day");
    EXPECT_EQ(back.PathBigA, "/home/u/progetti; nuovi");
    EXPECT_EQ(back.CurrentDir, "/home/u/dati");
    EXPECT_EQ(back.Language, "ci");
    EXPECT_EQ(back.MaxThread, 7);
    const plat::IniFile ini(file);
    EXPECT_EQ(ini.ReadString("MRUList", "1"), "/a.tsp;db; ;x; ;");
}

TEST(AppSettings, CloseCreatesTheFileWithoutThreadLimit)
{
    testsupport::ScopedFolders folders;
    const QString file = AppSettings::fileName();
    // Default settings are written where no file exists yet. The thread limit is left out, so
    // reading the file back falls to the default of 30.
    AppSettings().writeAtClose(file);
    const plat::IniFile ini(file);
    EXPECT_TRUE(ini.ValueExists("Main", "PathBigA"));
    EXPECT_FALSE(ini.ValueExists("Thread", "MAX"));
    EXPECT_EQ(AppSettings::read(file).MaxThread, 30);
}

TEST(AppSettings, LanguageCodeIsMatchedExactly)
{
    testsupport::ScopedFolders folders;
    const QString file = AppSettings::fileName();
    // Codes are compared with their case: "EN" matches none and gives index 1, the same as the
    // default "it", while "ru" below gives 6.
    AppSettings::writeLanguage(file, "EN");
    EXPECT_EQ(AppSettings::read(file).IndexLanguage(), 1);
    AppSettings::writeLanguage(file, "ru");
    EXPECT_EQ(AppSettings::read(file).IndexLanguage(), 6);
}

TEST(Favourites, RoundTripAndMergeByFieldName)
{
    testsupport::ScopedFolders folders;
    QDir().mkpath(folders.user());
    // A file of another version: an extra field, "DBDest" missing, fields in another order.
    plat::MemTable other;
    other.FieldDefs().Add("Extra", plat::FieldType::ftString, 20);
    other.FieldDefs().Add("Path", plat::FieldType::ftWideString, 500);
    other.FieldDefs().Add("Name", plat::FieldType::ftWideString, 200);
    other.FieldDefs().Add("DBOrg", plat::FieldType::ftString, 255);
    other.CreateDataSet();
    // Values go in by position, in the order the fields were added: Extra, Path, Name, DBOrg. A
    // load that copied by position instead of by name would put "x" where the name belongs.
    other.AppendRecord({ "x", "/p/a.tsp", "A", QVariant() });
    other.AppendRecord({ "y", "/p/b.tsp", "B", "org.db" });
    other.SaveToFile(Favourites::fileName(), plat::MemTable::StorageFormat::sfBinary);

    Favourites fav;
    fav.load(Favourites::fileName());
    auto& t = fav.table();
    ASSERT_EQ(t.RecordCount(), 2);
    t.First();
    EXPECT_EQ(t.FieldByName("Name")->AsString(), "A");
    EXPECT_EQ(t.FieldByName("Path")->AsString(), "/p/a.tsp");
    // A null in the file stays null and does not turn into an empty string; a field the file
    // lacks, such as DBDest below, is null too.
    EXPECT_TRUE(t.FieldByName("DBOrg")->IsNull());
    EXPECT_EQ(t.FindField("Extra"), nullptr);
    t.Next();
    EXPECT_EQ(t.FieldByName("DBOrg")->AsString(), "org.db");
    EXPECT_TRUE(t.FieldByName("DBDest")->IsNull());

    // Saved from the merged table, the file now has the favourites' own fields, and 2 loaded rows
    // plus this one make the 3 expected.
    t.AppendRecord({ "C", "/p/c.tsp", "FB", "PG", "o", "d" });
    fav.save(Favourites::fileName());
    Favourites again;
    again.load(Favourites::fileName());
    EXPECT_EQ(again.table().RecordCount(), 3);
}

TEST(Favourites, DamagedFileIsAnErrorNamingIt)
{
    testsupport::ScopedFolders folders;
    QDir().mkpath(folders.user());
    QFile f(Favourites::fileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a table");
    // Closing flushes the text to disk, so that load meets the damaged content and not an empty
    // file.
    f.close();
    Favourites fav;
    try {
        fav.load(Favourites::fileName());
        // Reached only if load returns normally. The handler takes a plat::FileError alone;
        // another exception type escapes and fails the test.
        FAIL() << "a damaged file loaded";
    } catch (const plat::FileError& e) {
        // The file may be named in either the message or the error's own file field; one of them
        // is enough.
        EXPECT_TRUE(e.message().contains("favorite.cdc") || e.file().contains("favorite.cdc"))
            << e.message().toStdString();
    }
    EXPECT_EQ(fav.table().RecordCount(), 0);
}

} // namespace appsettingstest
