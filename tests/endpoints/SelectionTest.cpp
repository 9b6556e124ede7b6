// The database selection's core: the kind, preset and driver tables as data, what the
// dialogs remember in lotrax.ini per side, the checks of "Conferma" before anything changes,
// the Firebase settings text, the settings block's location line, and putting an endpoint's
// kind back after a cancelled choice.

#include "FakeProject.h"
#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/FirebaseSettings.h"
#include "endpoints/core/SelectionChoice.h"
#include "endpoints/core/SelectionKinds.h"
#include "endpoints/core/SelectionSettings.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace selection;

namespace selectiontest {

namespace {

// Ends each field in the texts kept as one line, such as the REST location and the Firebase
// settings, so a text with three fields holds three of them.
const QChar k4 = plat::marks::TokenEnd;

// Creates a small file for the tests that only ask whether a file exists. The ASSERT leaves just
// this helper, not the calling test, which is why a GoogleTest helper that uses it has to return
// void.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("help");
}

} // namespace

// ---- Tables ----

TEST(SelectionKinds, PositionsAreTheEndpointsListsOfBothSides)
{
    const QStringList origin = TImporter::KindCaptions(tlOrigine);
    const QStringList dest = TImporter::KindCaptions(tlDestinazione);
    // The loop below relies on this table, so a wrong size ends the test at once.
    ASSERT_EQ(kinds().size(), 29u);
    EXPECT_EQ(origin.size(), 29);
    EXPECT_EQ(dest.size(), 28);
    // A kind stores its position in each side's list. Inserting a caption in one of those lists
    // without moving the positions here would make a choice select its neighbour.
    for (const Kind& k : kinds()) {
        EXPECT_EQ(origin.value(k.origin), k.caption);
        // A negative destination marks a kind offered only as origin. Its caption must then be
        // missing from the other list, which is one shorter: 28 against 29.
        if (k.destination >= 0)
            EXPECT_EQ(dest.value(k.destination), k.caption);
        else
            EXPECT_FALSE(dest.contains(k.caption)) << k.caption.toStdString();
    }
}

TEST(SelectionKinds, ButtonsPresetsCodesAndDrivers)
{
    // Every tag 0..24 but 9 selects one kind; XML only on the origin side.
    QSet<int> tags;
    // Kinds with a negative button have no button and are passed over. Testing for the tag before
    // inserting it shows two kinds that share one.
    for (const Kind& k : kinds())
        if (k.button >= 0) {
            EXPECT_FALSE(tags.contains(k.button)) << k.button;
            tags.insert(k.button);
        }
    // Tags 0 to 24 make 25 numbers, and without 9 there are 24.
    EXPECT_EQ(tags.size(), 24);
    EXPECT_FALSE(tags.contains(9));
    // The second argument is true for the destination. Tag 16 finds kind 20 as origin and nothing
    // as destination, while tag 1 finds kind 19 there.
    EXPECT_EQ(indexForButton(16, false), 20);
    EXPECT_EQ(indexForButton(16, true), -1);
    EXPECT_EQ(indexForButton(1, true), 19);
    EXPECT_EQ(indexForButton(9, false), -1);

    // Presets 26, 28 and -1 show that a number without a button gives -1 and an empty filter.
    // Presets 2 and 14 lead to the same button and filter.
    struct P {
        int preset, button;
        const char* filter;
    } presets[] = { { 0, 10, "" }, { 2, 13, "*.ALDER;*.BRC;*.ELX;*.CDQ;*.DGX" }, { 9, 1, "" },
        { 12, 12, "*.MEM" }, { 14, 13, "*.ALDER;*.BRC;*.ELX;*.CDQ;*.DGX" }, { 25, 21, "" },
        { 26, -1, "" }, { 28, -1, "" }, { -1, -1, "" } };
    for (const P& p : presets) {
        EXPECT_EQ(preset(p.preset).button, p.button) << p.preset;
        EXPECT_EQ(preset(p.preset).memFilter, QString::fromLatin1(p.filter)) << p.preset;
    }

    // Several codes may lead to one kind, as FB and FDB to 7 or JSON and CJSON to 17. The
    // comparison minds case, so "pg" is not found, and neither is the empty code.
    struct C {
        const char* code;
        int index;
    } codes[] = { { "FBC", 18 }, { "JSON", 17 }, { "CJSON", 17 }, { "FB", 7 }, { "FDB", 7 },
        { "PG", 19 }, { "*", 13 }, { "XML", -1 }, { "pg", -1 }, { "", -1 } };
    for (const C& c : codes)
        EXPECT_EQ(indexForCode(QString::fromLatin1(c.code)), c.index) << c.code;

    // Driver names are looked up apart from the codes: "SQLite" and the code "*" both give kind
    // 13. Here too case counts, and "Pg" finds nothing.
    EXPECT_EQ(indexForDriverId(QStringLiteral("FBC")), 18);
    EXPECT_EQ(indexForDriverId(QStringLiteral("SQLite")), 13);
    EXPECT_EQ(indexForDriverId(QStringLiteral("Pg")), -1);
}

TEST(SelectionKinds, ReconnectionCaptionsAndPages)
{
    // Captions expected from a stored code and mapping name. An empty code is enough when the
    // mapping is known, but the code "FB" without a mapping gives no caption.
    struct R {
        const char* code;
        const char* mapping;
        const char* caption;
        bool odbc;
    } rows[]
        = { { "FDB", "FB", "Firebird Native", false }, { "*", "SQLLite", "SQLLite Native", false },
              { "", "PG", "PostgreSQL Native", false }, { "", "MYSQL", "MYSQL Native", false },
              { "", "ODBC", "ODBC", true }, { "", "CDATA", "", false }, { "FB", "", "", false } };
    for (const R& r : rows) {
        // Starts as true so that a call which forgot to write the result would fail on the rows
        // expecting false.
        bool odbc = true;
        EXPECT_EQ(
            reconnectCaption(QString::fromLatin1(r.code), QString::fromLatin1(r.mapping), &odbc),
            QString::fromLatin1(r.caption))
            << r.mapping;
        EXPECT_EQ(odbc, r.odbc) << r.mapping;
    }
    // With true as third argument the mapping picks the page, even for an empty code. With false
    // the code does: "CSV" opens the CSV page although its mapping is "MEM", and "ALDER" has no
    // page.
    EXPECT_EQ(pageFor(QStringLiteral(""), QStringLiteral("PG"), true), Page::Firedac);
    EXPECT_EQ(pageFor(QStringLiteral(""), QStringLiteral("CDATA"), true), Page::CData);
    EXPECT_EQ(pageFor(QStringLiteral("CSV"), QStringLiteral("MEM"), false), Page::Csv);
    EXPECT_EQ(pageFor(QStringLiteral("FBC"), QStringLiteral("FBC"), false), Page::Firebase);
    EXPECT_EQ(pageFor(QStringLiteral("CJSON"), QStringLiteral("JSON"), false), Page::Json);
    EXPECT_EQ(pageFor(QStringLiteral("ALDER"), QStringLiteral("CDS"), false), Page::None);
}

// Adds the files one at a time, so each step shows which of them is preferred: none gives an empty
// path, then the name without language is found, then the one with it takes over.
TEST(SelectionKinds, HelpFileFallsBackToTheNameWithoutLanguage)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Required")));
    EXPECT_EQ(helpFile(dir.path(), 1, QStringLiteral("_fb.txt")), QString());
    touch(dir.filePath(QStringLiteral("Required/fb.txt")));
    // The suffix "_fb.txt" loses its underscore when no language stands before it, giving
    // "fb.txt".
    EXPECT_EQ(helpFile(dir.path(), 1, QStringLiteral("_fb.txt")),
        dir.filePath(QStringLiteral("Required/fb.txt")));
    touch(dir.filePath(QStringLiteral("Required/it_fb.txt")));
    // Language 1 puts "it" before the suffix. Both files exist now, and the one for the language
    // wins.
    EXPECT_EQ(helpFile(dir.path(), 1, QStringLiteral("_fb.txt")),
        dir.filePath(QStringLiteral("Required/it_fb.txt")));
    // An empty suffix means there is no help for the kind, so no file is looked for.
    EXPECT_EQ(helpFile(dir.path(), 1, QString()), QString());
    EXPECT_EQ(help(QStringLiteral("Oracle Native")).user, QStringLiteral("SYSTEM"));
    EXPECT_EQ(help(QStringLiteral("ODBC")).suffix, QStringLiteral("_ODBC.txt"));
    EXPECT_EQ(help(QStringLiteral("CSV,TXT")).suffix, QString());
}

TEST(SelectionKinds, TheFirebirdLoginIsASettingWithTheServersDefault)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("lotrax.ini"));
    // The ini file does not exist yet, so these are the built-in values.
    EXPECT_EQ(defaultFirebirdLogin(ini).user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(defaultFirebirdLogin(ini).password, QStringLiteral("plumtower"));
    {
        // The block ends this object before the login is read again, so the next lines see what
        // reached the file.
        plat::IniFile f(ini);
        f.WriteString(QStringLiteral("Firebird"), QStringLiteral("User"), QStringLiteral("ADMIN"));
        f.WriteString(
            QStringLiteral("Firebird"), QStringLiteral("Password"), QStringLiteral("s3cr3t"));
    }
    // The file is read on each call; a changed setting counts without a restart.
    EXPECT_EQ(defaultFirebirdLogin(ini).user, QStringLiteral("ADMIN"));
    EXPECT_EQ(defaultFirebirdLogin(ini).password, QStringLiteral("s3cr3t"));
}

TEST(SelectionKinds, TheRestServersDefaultKeyIsASetting)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("lotrax.ini"));
    // Read before the file exists and kept in a copy, which the later write does not touch.
    const RestDefaults shipped = defaultRest(ini);
    EXPECT_EQ(shipped.url, QStringLiteral("http://127.0.0.1"));
    EXPECT_EQ(shipped.port, QStringLiteral("8080"));
    EXPECT_EQ(shipped.apiKey, QStringLiteral("7c2e9f1a-5d6b-4a30-9c8e-1f4b2a6d0e75"));
    // The temporary object ends with this statement, before the next read of the file.
    plat::IniFile(ini).WriteString(
        QStringLiteral("Rest"), QStringLiteral("ApiKey"), QStringLiteral("site-key"));
    EXPECT_EQ(defaultRest(ini).apiKey, QStringLiteral("site-key"));
}

// ---- Settings ----

TEST(SelectionSettings, FirstUseGivesTheDefaults)
{
    QTemporaryDir dir;
    // No file is there, so each value below is a default and none may depend on an earlier choice.
    const SelectionSettings s(dir.filePath(QStringLiteral("lotrax.ini")));
    EXPECT_EQ(s.rememberedKind(false), QString());
    const TextOptions o = s.readOptions();
    EXPECT_FALSE(o.tab);
    EXPECT_EQ(o.separator, QStringLiteral(";"));
    EXPECT_EQ(o.delimiter, QStringLiteral("\""));
    EXPECT_TRUE(o.withNames);
    EXPECT_TRUE(o.xmlAnalyze);
    EXPECT_EQ(o.fieldSize, 255);
    EXPECT_EQ(o.csvFilter, QStringLiteral("*.txt;*.dat"));
    EXPECT_EQ(o.txtFilter, QStringLiteral("*.run;*.dat"));
    EXPECT_EQ(o.memFilter, QStringLiteral("*.mem"));
}

TEST(SelectionSettings, RoundTripPerKindAndSide)
{
    QTemporaryDir dir;
    const SelectionSettings s(dir.filePath(QStringLiteral("lotrax.ini")));
    // What is confirmed and what is expected back from the file. The two differ only for REST,
    // whose text is URL, port and key: the third field comes back empty.
    struct Case {
        bool dest;
        const char* caption;
        QString database;
        QString stored;
    } cases[] = {
        { false, "SQLLite Native", QStringLiteral("/data/a.db"), QStringLiteral("/data/a.db") },
        { false, "CSV,TXT", QStringLiteral("/data/csv"), QStringLiteral("/data/csv") },
        { true, "PostgreSQL Native", QStringLiteral("crm"), QStringLiteral("crm") },
        { true, "Firebird Native", QStringLiteral("/fb/x.fdb"), QStringLiteral("/fb/x.fdb") },
        { false, "REST BRENVALE", QStringLiteral("http://h") + k4 + "8080" + k4 + "KEY-1",
            QStringLiteral("http://h") + k4 + "8080" + k4 },
    };
    // All cases write to the same file, and each is read back under its own caption. No caption is
    // used on both sides, so the opposite side must stay empty for it even after the earlier
    // rounds.
    for (const Case& c : cases) {
        Confirmed w;
        w.caption = QString::fromLatin1(c.caption);
        w.database = c.database;
        s.writeConfirmed(c.dest, w);
        EXPECT_EQ(s.rememberedKind(c.dest), w.caption);
        EXPECT_EQ(s.rememberedDatabase(c.dest, w.caption), c.stored) << c.caption;
        EXPECT_EQ(s.rememberedDatabase(!c.dest, w.caption), QString()) << c.caption;
    }
    // The key of the REST text never reaches the file.
    QFile f(s.file());
    // Looks at the raw bytes, since a key kept under another name would not show up through the
    // settings object.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("KEY-1"));
}

TEST(SelectionSettings, OnlyTheOriginWritesTheTextOptions)
{
    QTemporaryDir dir;
    const SelectionSettings s(dir.filePath(QStringLiteral("lotrax.ini")));
    // The same values are confirmed first as destination and then as origin, so the difference in
    // what is stored comes from the side alone.
    Confirmed w;
    w.caption = QStringLiteral("CSV,TXT");
    w.options.tab = true;
    w.options.separator = QStringLiteral("|");
    w.options.withNames = false;
    w.options.fieldSize = 900;
    w.options.txtFilter = QStringLiteral("*.run");
    w.odbcVisible = true;
    w.odbcDriver = QStringLiteral("SQLite3");
    s.writeConfirmed(true, w);
    // Still the default of 255 and not 900: the destination leaves the text options alone. The TXT
    // filter checked below is the exception and is stored from either side.
    EXPECT_EQ(s.readOptions().fieldSize, 255);
    EXPECT_FALSE(s.readOptions().tab);
    EXPECT_EQ(s.readOptions().txtFilter, QStringLiteral("*.run"));
    // The ODBC driver is kept per side, so the origin knows nothing of it until it confirms one
    // itself.
    EXPECT_EQ(s.rememberedOdbcDriver(true), QStringLiteral("SQLite3"));
    EXPECT_EQ(s.rememberedOdbcDriver(false), QString());

    // Now as origin, with the same values: the options are stored.
    s.writeConfirmed(false, w);
    const TextOptions o = s.readOptions();
    EXPECT_TRUE(o.tab);
    EXPECT_FALSE(o.withNames);
    EXPECT_EQ(o.fieldSize, 900);
    // With the tab chosen, the file holds this word in place of the separator, and the "|" set
    // above is not stored there.
    EXPECT_EQ(
        plat::IniFile(s.file()).ReadString(QStringLiteral("CSV"), QStringLiteral("Separator")),
        QStringLiteral("VK_TAB"));

    // Sizes are brought into 50 to 4000 while reading: 10 becomes 50, 9999 becomes 4000 and 300
    // stays. The values are written straight to the file, as a hand-edited ini would have them.
    for (auto [stored, shown] : { std::pair { 10, 50 }, { 9999, 4000 }, { 300, 300 } }) {
        plat::IniFile(s.file()).WriteInteger(
            QStringLiteral("CSV"), QStringLiteral("FieldSizeCSV"), stored);
        EXPECT_EQ(s.readOptions().fieldSize, shown) << stored;
    }

    // A reconnection updates the origin's folder and kind. The destination's folder stays empty,
    // as its own confirmation above had no database.
    s.writeReconnected(
        false, QStringLiteral("/moved/a.db"), QStringLiteral("SQLLite Native"), false, {});
    EXPECT_EQ(s.startFolder(false), QStringLiteral("/moved/a.db"));
    EXPECT_EQ(s.rememberedKind(false), QStringLiteral("SQLLite Native"));
    EXPECT_EQ(s.startFolder(true), QString());
}

// ---- Confirm ----

TEST(SelectionChoice, EveryCheckRunsBeforeAnythingChanges)
{
    // Each row fills a fresh Choice with just enough to pass or to fail one check; an empty id
    // means that nothing is objected to.
    struct Case {
        const char* name;
        std::function<void(Choice&)> set;
        const char* id;
    } cases[] = {
        { "database ok",
            [](Choice& c) {
                c.page = Page::Firedac;
                c.database = "x";
            },
            "" },
        { "no database", [](Choice& c) { c.page = Page::Firedac; }, "IDS_SDB5" },
        { "layout missing",
            [](Choice& c) {
                c.page = Page::Txt;
                c.database = "x";
            },
            "F30" },
        { "layout there",
            [](Choice& c) {
                c.page = Page::Txt;
                c.database = "x";
                // The TXT page wants both a database and an existing layout; the row before,
                // without this line, ends in F30.
                c.layoutExists = true;
            },
            "" },
        { "excel without file", [](Choice& c) { c.page = Page::CData; }, "IDS_SDB5" },
        { "gmail without file",
            [](Choice& c) {
                c.page = Page::CData;
                // Source 2 needs no file, so the empty database passes. The row before leaves the
                // source at its default and is refused with IDS_SDB5.
                c.cdataSource = 2;
            },
            "" },
        { "firebase no key",
            [](Choice& c) {
                c.page = Page::Firebase;
                // The URL is given so that only the missing key can be the reason; the next row
                // turns the two around and gets F32.
                c.fbUrl = "u";
            },
            "F31" },
        { "firebase no url",
            [](Choice& c) {
                c.page = Page::Firebase;
                c.fbApiKey = "k";
            },
            "F32" },
        { "rest no url",
            [](Choice& c) {
                c.page = Page::Rest;
                // The port alone, and the URL alone in the next row, so that each missing field is
                // shown to have its own message.
                c.restPort = "1";
            },
            "F33" },
        { "rest no port",
            [](Choice& c) {
                c.page = Page::Rest;
                c.restUrl = "u";
            },
            "F34" },
        { "rest ok",
            [](Choice& c) {
                c.page = Page::Rest;
                c.restUrl = "u";
                c.restPort = "1";
            },
            "" },
    };
    for (const Case& k : cases) {
        // Made anew in every round, so nothing set by one case can satisfy the check of the next.
        Choice c;
        k.set(c);
        // Gives an empty optional when the choice is complete, which the comparison below turns
        // into the empty id.
        const auto f = check(c);
        EXPECT_EQ(f ? f->id : QString(), QString::fromLatin1(k.id)) << k.name;
    }
}

TEST(SelectionChoice, ParametersAndTexts)
{
    Choice c;
    c.database = QStringLiteral("crm");
    c.user = QStringLiteral("u");
    c.password = QStringLiteral("p");
    // The blank entry must not reach the connection: the result has the database, user and
    // password first, then these lines in their order without it.
    c.otherParams
        = { QStringLiteral("Server=127.0.0.1"), QStringLiteral(" "), QStringLiteral("Port=5") };
    EXPECT_EQ(connectionParams(c),
        QStringList({ "Database=crm", "User_Name=u", "Password=p", "Server=127.0.0.1", "Port=5" }));
    // The source number decides which parameters are proposed: 0 takes the file, 5 asks for OAuth
    // when the last argument is true, and 12 proposes nothing even with a file name.
    EXPECT_EQ(
        cdataDefaults(0, QStringLiteral("/a.xlsx"), false), QStringList { "ExcelFile=/a.xlsx" });
    EXPECT_EQ(cdataDefaults(5, QString(), true), QStringList { "AuthScheme=OAuth" });
    EXPECT_EQ(cdataDefaults(12, QStringLiteral("x"), false), QStringList());
    c.page = Page::Xml;
    // The filter follows the page: XML has one, while a database page has no files to list and
    // gives an empty text.
    EXPECT_EQ(pageFilter(c), QStringLiteral("*.xml"));
    c.page = Page::Firedac;
    EXPECT_EQ(pageFilter(c), QString());

    // Takes the lines apart into database, user, password and the rest. DriverID ends up in none
    // of them, and the line that merely contains "Password=" counts as the password with that part
    // cut out, so "MyPassword=zz" gives "Myzz".
    const SplitParams s = splitParams({ "DriverID=PG", "Database=/x/y.db", "CharacterSet=UTF8",
        "MyPassword=zz", "User_Name=bob" });
    EXPECT_EQ(s.database, QStringLiteral("/x/y.db"));
    EXPECT_EQ(s.user, QStringLiteral("bob"));
    EXPECT_EQ(s.password, QStringLiteral("My") + QStringLiteral("zz"));
    EXPECT_EQ(s.other, QStringList { "CharacterSet=UTF8" });
}

TEST(SelectionChoice, TheOdbcDriverJoinsTheParametersUnlessTheyNameOne)
{
    const QStringList base = { QStringLiteral("Database=/d.db") };
    // The driver is added as a last line, behind the parameters already there.
    EXPECT_EQ(withOdbcDriver(base, QStringLiteral("SQLite3")),
        (QStringList { QStringLiteral("Database=/d.db"), QStringLiteral("ODBCDriver=SQLite3") }));
    EXPECT_EQ(withOdbcDriver(base, QString()), base);
    // A driver named by the user wins, whatever the case of its key; the list comes back
    // unchanged.
    const QStringList named = { QStringLiteral("odbcdriver=FreeTDS") };
    EXPECT_EQ(withOdbcDriver(named, QStringLiteral("SQLite3")), named);
    // A data source already brings its own driver, so nothing is added here either.
    const QStringList dsn = { QStringLiteral("DataSource=Ditta") };
    EXPECT_EQ(withOdbcDriver(dsn, QStringLiteral("SQLite3")), dsn);

    // The same rule through connectionParams, where the driver counts only while the ODBC list is
    // visible; a name left over from an earlier choice is otherwise ignored.
    Choice c;
    c.database = QStringLiteral("/d.db");
    c.odbcDriver = QStringLiteral("SQLite3");
    EXPECT_FALSE(connectionParams(c).contains(QStringLiteral("ODBCDriver=SQLite3")))
        << "only with the ODBC list shown";
    c.odbcVisible = true;
    EXPECT_TRUE(connectionParams(c).contains(QStringLiteral("ODBCDriver=SQLite3")));
}

TEST(SelectionChoice, TheLocationLineKeepsItsOtherFields)
{
    const QString sp = QStringLiteral(" ");
    // A line without separators is nothing but the location and is replaced whole.
    EXPECT_EQ(rewriteLocationLine(QStringLiteral("/old/a.db"), QStringLiteral("/new/b.db")),
        QStringLiteral("/new/b.db"));
    // Only the first field changes; the catalogue, the single space and the last field stay where
    // they were.
    EXPECT_EQ(rewriteLocationLine(QStringLiteral("/old") + k4 + "CAT" + k4 + sp + k4 + "X" + k4,
                  QStringLiteral("/new")),
        QStringLiteral("/new") + k4 + "CAT" + k4 + sp + k4 + "X" + k4);
    // A line that has separators but too few fields is filled up with single spaces to three
    // fields, so the places of the later ones can still be counted on.
    EXPECT_EQ(rewriteLocationLine(QStringLiteral("/old") + k4, QStringLiteral("/new")),
        QStringLiteral("/new") + k4 + sp + k4 + sp + k4);
}

TEST(SelectionChoice, OnlyExistingSpreadsheetAndAccessFilesGoToTheirProgram)
{
    QTemporaryDir dir;
    // The last extension alone decides, in either case: "Book.XLSX" opens, while "report.xls.sh"
    // and "notes.mdb.txt" do not, although a spreadsheet or database ending occurs inside the
    // name.
    const struct {
        const char* name;
        bool create;
        bool opens;
    } cases[] = {
        { "book.xls", true, true },
        { "Book.XLSX", true, true },
        { "macro.xlsm", true, true },
        { "data.MDB", true, true },
        { "data.accdb", true, true },
        { "report.xls.sh", true, false },
        { "notes.mdb.txt", true, false },
        { "xlsfile", true, false },
        { "table.csv", true, false },
        { "gone.xls", false, false },
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // "gone.xls" is not created and shows that a fitting name without a file is refused.
        if (c.create)
            touch(path);
        EXPECT_EQ(opensInOwnProgram(path), c.opens) << c.name;
    }
    // A folder may carry a fitting name too; it exists but is not a file to open.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.xls")));
    EXPECT_FALSE(opensInOwnProgram(dir.filePath(QStringLiteral("folder.xls"))));
    EXPECT_FALSE(opensInOwnProgram(QString()));
}

TEST(SelectionChoice, ACancelledChoicePutsTheKindBack)
{
    QObject owner;
    ChoiceListModel kinds;
    // Declared after its owner and the list, so it is destroyed before both of them.
    TImporter e(&owner);
    e.SetName(QStringLiteral("ImporterDest"));
    e.SetTipoLista(tlDestinazione);
    e.SetActive(true);
    // Ties the endpoint to the list: from here on a choice in the list changes the endpoint's
    // kind.
    e.SetOrgDriver(&kinds);
    ASSERT_TRUE(kinds.choose(QStringLiteral("SQLLite Native")));
    e.Connection->setParamValue(QStringLiteral("Database"), QStringLiteral("/a.db"));
    // Taken after the database is set and before the next choice, since restore can bring back
    // only what the endpoint held at this moment.
    const EndpointKind before = remember(e);
    ASSERT_TRUE(kinds.choose(QStringLiteral("CSV,TXT")));
    // Proves that the choice really changed the endpoint; without it, a restore that did nothing
    // would pass as well.
    EXPECT_EQ(e.TipoFile, QStringLiteral("CSV"));
    restore(e, before);
    // "*" is the code of the SQLite kind, the one indexForCode turns into 13.
    EXPECT_EQ(e.TipoFile, QStringLiteral("*"));
    EXPECT_EQ(e.MappingName, QStringLiteral("SQLLite"));
    EXPECT_TRUE(e.IsDatabase);
    EXPECT_EQ(e.Connection->paramValue(QStringLiteral("Database")), QStringLiteral("/a.db"));
    // The driver name is the mapping name followed by the endpoint's own name, "SQLLite" and
    // "ImporterDest".
    EXPECT_EQ(e.Connection->DriverName(), QStringLiteral("SQLLiteImporterDest"));
    // Undoes the tie to the list and the activation while all the objects are still alive.
    e.SetOrgDriver(nullptr);
    e.SetActive(false);
}

// ---- Firebase settings ----

TEST(FirebaseSettingsText, RoundTripSealsThePasswordAndKeepsTheDepth)
{
    // The same project is used to write and to read, as it is what the password is sealed and
    // opened with.
    FakeProject project;
    FirebaseSettings s;
    s.apiKey = QStringLiteral("KEY");
    s.databaseUrl = QStringLiteral("https://x.firebaseio.com");
    s.root = QStringLiteral("org.(ID)");
    s.email = QStringLiteral("a@b.c");
    s.password = QStringLiteral("pw");
    s.depth = 3;
    const QString text = s.text(&project);
    EXPECT_FALSE(text.contains(k4 + QStringLiteral("pw") + k4)) << "the password is stored sealed";
    // Six fields, each ended by a separator: key, URL, root, email, password and depth. A value
    // containing the separator would shift those after it.
    EXPECT_EQ(text.count(k4), 6);
    const FirebaseSettings back = FirebaseSettings::parse(text, &project);
    EXPECT_EQ(back.apiKey, s.apiKey);
    EXPECT_EQ(back.databaseUrl, s.databaseUrl);
    EXPECT_EQ(back.root, s.root);
    EXPECT_EQ(back.email, s.email);
    EXPECT_EQ(back.password, QStringLiteral("pw"));
    EXPECT_EQ(back.depth, 3);

    // Saved again without a new password, the sealed one stays.
    FirebaseSettings again = back;
    // Clears only the readable password. The copy still carries the sealed text that parse kept,
    // and text() writes that one again, so saving a form with an empty password box does not lose
    // it.
    again.password.clear();
    EXPECT_EQ(
        FirebaseSettings::parse(again.text(&project), &project).password, QStringLiteral("pw"));

    // An empty key begins the text with the separator; every other field stays in place.
    FirebaseSettings empty = back;
    empty.apiKey.clear();
    const QString t2 = empty.text(&project);
    // The empty first field keeps its separator; dropping it would make the URL read back as the
    // key.
    EXPECT_TRUE(t2.startsWith(k4));
    const FirebaseSettings b2 = FirebaseSettings::parse(t2, &project);
    EXPECT_EQ(b2.apiKey, QString());
    EXPECT_EQ(b2.databaseUrl, s.databaseUrl);

    // Without a project nothing could seal the password: it is not stored at all.
    FirebaseSettings plain;
    plain.password = QStringLiteral("secret");
    // A null project is allowed, and the password is then left out instead of being written
    // readable.
    EXPECT_FALSE(plain.text(nullptr).contains(QStringLiteral("secret")));

    // Three fields fill three fields.
    const FirebaseSettings three
        = FirebaseSettings::parse(QStringLiteral("K") + k4 + "U" + k4 + "R" + k4, &project);
    // Counts the fields really present, so a caller can tell a short text from one whose later
    // fields are empty. Those not present, such as the email, stay empty.
    EXPECT_EQ(three.fieldsRead, 3);
    EXPECT_EQ(three.root, QStringLiteral("R"));
    EXPECT_EQ(three.email, QString());
}

} // namespace selectiontest
