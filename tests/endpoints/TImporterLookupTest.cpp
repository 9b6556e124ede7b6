// Lookups: the cache of lookup tables, key preparation, the single and several-field
// searches and their run-log lines.

#include "FakeProject.h"
#include "OpenSaveSupport.h"
#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TTableLocateList.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "runlog/core/TMemoReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::FieldType;
using plat::MemTable;

namespace timporterlookuptest {

using testsupport::q;

namespace {

// Exercises the importer's lookups from table name to found value. A fixture saves a small price
// list to a temporary folder, points the importer at it and routes the run log into a memo report,
// so that tests can compare whole lines. Tables reach the search in two ways: GetTable loads and
// caches one by name from a file, an SQLite connection or the remote-table server, or the caller
// hands one in. Locate then takes its key values from the current origin record or from a given
// list, so the origin's cursor position decides what is searched and which record number is
// logged.
const QString S1 = QString(QChar(0x0001));
// S3 stands between the terminators handed to Terminate, while S1 ends each name in the key and
// field lists handed to Locate.
const QString S3 = QString(QChar(0x0003));

// A table of text/integer fields from rows of texts ("" is NULL).
void fill(MemTable& t, const QStringList& names, const std::vector<QStringList>& rows,
    FieldType type = FieldType::ftWideString)
{
    // Only the wide strings get a width of 40; other types are declared with size 0.
    for (const QString& n : names)
        t.FieldDefs().Add(n, type, type == FieldType::ftWideString ? 40 : 0);
    t.CreateDataSet();
    for (const QStringList& r : rows) {
        t.Append();
        // Empty texts are skipped, not written, so those fields keep the NULL that Append gave
        // them. The NULL key cases below depend on this.
        for (int i = 0; i < r.size(); ++i)
            if (!r.at(i).isEmpty())
                t.Fields().at(size_t(i))->setAsString(r.at(i));
        t.Post();
    }
    // Leaves the cursor on the first row, because Locate reads the origin's current record and the
    // tests step on from there with Next.
    t.First();
}

// Member order matters: project points to log and imp points to project, and members are destroyed
// in reverse, so each pointer's target outlives its holder.
struct LookupFixture : ::testing::Test {
    void SetUp() override
    {
        project.log = &log;
        project.phase = q("Fase1");
        imp.ImportManager = &project;
        ASSERT_TRUE(dir.isValid());
        // Bare names such as PRICES.BIN are looked for in this folder.
        imp.PathDatabase = dir.path() + QLatin1Char('/');
        // ABC appears twice on purpose: CODE alone stops at the 2023 row (price 10), while CODE
        // with YEAR 2024 must reach the second row (price 12).
        fill(prices, { q("CODE"), q("YEAR"), q("PRICE") },
            { { q("ABC"), q("2023"), q("10") }, { q("ABC"), q("2024"), q("12") },
                { q("X1"), q("2024"), q("7") } });
        prices.SaveToFile(dir.filePath(q("PRICES.BIN")));
    }
    QStringList lines() const { return log.FullList(); }

    QTemporaryDir dir;
    TMemoReport log;
    FakeProject project;
    TImporter imp;
    MemTable prices;
};

} // namespace

TEST(TImporterLookup, Terminate)
{
    // List order beats position in the text: in "ABC-12/7" the hyphen comes earlier, but "/" is
    // listed first and occurs, so the cut falls there and leaves "ABC-12". The last case starts
    // with two empty terminators, which are passed over; "k" then matches at position 0 and leaves
    // nothing.
    const struct {
        const char* value;
        QString terminators;
        const char* out;
    } cases[] = {
        { "ABC-12/7", q("/") + S3 + q("-"), "ABC-12" }, // the first listed that occurs wins
        { "ABC-12  \t", QString(), "ABC-12" }, // only right-trimmed
        { "/ABC", q("/"), "" },
        { "a7b",
            q("q") + S3 + q("w") + S3 + q("e") + S3 + q("r") + S3 + q("t") + S3 + q("y") + S3
                + q("7"),
            "a7b" }, // a seventh terminator is never used
        { "k", S3 + S3 + q("k"), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TImporter::Terminate(q(c.value), c.terminators).toString(), q(c.out)) << c.value;
}

TEST_F(LookupFixture, CacheLoadsEachNameOnceAndKeepsNamesApart)
{
    // Starts at -1 so that the 0 expected below can only have been written by GetTable.
    int index = -1;
    MemTable* a = imp.GetTable(q("PRICES.BIN"), index);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(a->RecordCount(), 3);
    // The same pointer coming back shows that the cache entry answered and no second table was
    // built.
    EXPECT_EQ(imp.GetTable(q("PRICES.BIN"), index), a);
    MemTable* b = imp.GetTable(q("prices.bin"), index); // another name: another entry
    EXPECT_EQ(index, 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(imp.GetTable(q("NOTHING.XYZ"), index), nullptr); // no loader applies
    // The count includes NOTHING.XYZ: a name that no loader handles returns null but still takes
    // an entry, unlike a load that throws.
    EXPECT_EQ(imp.TableLocateList->Count(), 3);
    EXPECT_THROW(imp.GetTable(q("MISSING.BIN"), index), plat::Error);
    EXPECT_EQ(imp.TableLocateList->Count(), 3); // nothing kept for a failed load
    // A name that climbs out of PathDatabase is an error as well.
    EXPECT_THROW(imp.GetTable(q("../escape.bin"), index), plat::Error);
    imp.ClearParamsList();
    EXPECT_EQ(imp.TableLocateList->Count(), 0);
}

TEST_F(LookupFixture, DelimitedLookupTableThroughTheEndpointsReader)
{
    QFile f(dir.filePath(q("rates.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CODE;RATE\r\nA;1\r\nB;2\r\n");
    // Closing flushes QFile's buffer, so the importer reads the whole text from disk.
    f.close();
    int index = 0;
    MemTable* t = imp.GetTable(q("rates.csv"), index);
    ASSERT_NE(t, nullptr);
    // Three lines in the file give two records, because the first line holds the field names.
    EXPECT_EQ(t->RecordCount(), 2);
    // A list that is not there is an error naming the file, not a table without rows.
    try {
        // A plain try block is used because the message has to be inspected too; reaching the next
        // line means that no error came.
        imp.GetTable(q("absent.csv"), index);
        ADD_FAILURE() << "no error";
    } catch (const plat::FileError& e) {
        EXPECT_TRUE(e.message().contains(dir.filePath(q("absent.csv"))))
            << e.message().toStdString();
    }
}

TEST_F(LookupFixture, DatabaseTableNamesCannotBecomeSql)
{
    plat::Connection conn;
    conn.setDriverName(q("SQLite"));
    conn.setParamValue(q("Database"), dir.filePath(q("l.db")));
    conn.Open();
    // The space in the name means the SELECT works only if the importer quotes it.
    conn.ExecSQL(q("CREATE TABLE \"Listino prezzi\" (CODE TEXT, PRICE INTEGER)"));
    conn.ExecSQL(q("INSERT INTO \"Listino prezzi\" VALUES ('a', 5)"));
    conn.ExecSQL(q("CREATE TABLE KEEP (X INTEGER)"));
    // No file of this name exists in the folder, so the rows can only come from this connection.
    imp.Connection = &conn;
    int index = 0;
    MemTable* t = imp.GetTable(q("Listino prezzi"), index);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_THROW(imp.GetTable(q("KEEP; DROP TABLE KEEP"), index), plat::Error);
    // KEEP was created without rows, so 0 is the right count; had the table been dropped, the
    // statement itself would be an error.
    EXPECT_EQ(conn.ExecSQLScalar(q("SELECT COUNT(*) FROM KEEP")).toInt(), 0); // still there
    // conn is local to this test and is destroyed before the fixture's importer, so the pointer is
    // cleared first.
    imp.Connection = nullptr;
}

// The remote-table server gets the lookup's table name checked and quoted: a plain word as
// written, anything else one quoted name.
TEST_F(LookupFixture, RemoteTableNamesCannotBecomeSql)
{
    remoteserver::RemoteTableServer server(dir.filePath(q("remote.db")));
    // These are SQL spellings of the names looked up below: inside a quoted name a doubled quote
    // stands for one, so the last table is called a"b.
    for (const char* table : { "CLIENTI", "\"KEEP; DROP TABLE KEEP\"", "\"a\"\"b\"" }) {
        server.exec(q("CREATE TABLE ") + q(table) + q(" (NOME TEXT)"));
        server.exec(q("INSERT INTO ") + q(table) + q(" VALUES ('Anna')"));
    }
    WebRemoteTableClient::install();
    // The destructor removes the client even when an ASSERT leaves the test early, and it runs
    // before the server declared above is destroyed.
    struct Uninstall {
        ~Uninstall() { WebRemoteTableClient::uninstall(); }
    } uninstall;
    imp.TipoFile = q("QVREST");
    imp.ConnessioneRest = server.connection();
    int index = 0;
    for (const char* name : { "CLIENTI", "KEEP; DROP TABLE KEEP", "a\"b" }) {
        MemTable* t = imp.GetTable(q(name), index);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->RecordCount(), 1) << name;
    }
    // Comparing the complete list also proves that each lookup sent exactly one command.
    QStringList sent;
    for (const remoteserver::Request& r : server.received)
        sent << r.command;
    EXPECT_EQ(sent,
        (QStringList { q("SELECT * FROM CLIENTI"), q("SELECT * FROM \"KEEP; DROP TABLE KEEP\""),
            q("SELECT * FROM \"a\"\"b\"") }));
    // Every table is still there.
    EXPECT_EQ(server.db().tables().size(), 3);
    EXPECT_THROW(imp.GetTable(q("bad\nname"), index), plat::Error);
    // Still three requests: the name with a line break was refused before anything was sent.
    EXPECT_EQ(server.received.size(), 3);
}

TEST_F(LookupFixture, SingleFieldLookup)
{
    MemTable origin;
    // One row per outcome: a key that matches once trimmed, a NULL key, and a key found nowhere.
    fill(origin, { q("K") }, { { q("  abc  ") }, { QString() }, { q("  zz ") } });
    // A marker value: a search that finds nothing must leave the result as it was.
    QVariant result = q("untouched");
    // This argument works both ways: it names the lookup table on entry, and after a miss it holds
    // the prepared key.
    QString table = q("PRICES.BIN");
    // Trimmed, searched case-insensitively.
    ASSERT_NE(imp.Locate(
                  false, table, &origin, q("CODE"), q("K"), q("PRICE"), result, QString(), 0, true),
        nullptr);
    // "  abc  " becomes "abc", matches ABC regardless of case, and the first of the two ABC rows
    // supplies 10.
    EXPECT_EQ(result.toString(), q("10"));
    EXPECT_EQ(table, q("PRICES.BIN"));

    origin.Next(); // NULL: nothing, no line
    result = q("untouched");
    EXPECT_EQ(imp.Locate(
                  false, table, &origin, q("CODE"), q("K"), q("PRICE"), result, QString(), 0, true),
        nullptr);
    EXPECT_EQ(result.toString(), q("untouched"));
    EXPECT_TRUE(lines().isEmpty());

    origin.Next();
    EXPECT_EQ(imp.Locate(
                  false, table, &origin, q("CODE"), q("K"), q("PRICE"), result, QString(), 0, true),
        nullptr);
    EXPECT_EQ(result.toString(), q("untouched"));
    EXPECT_EQ(table, q("zz")); // the searched value comes back
    // Stops here if the count is wrong, since at(0) on an empty list would be invalid. In the
    // logged value dots stand for the blanks, so "  zz " appears as '..zz.', untrimmed.
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(
        lines().at(0), q("[E61] Reg.Org.No:3) Rules Lookup:CODE non trovato '..zz.' PRICES.BIN"));

    // A maximum length cuts the prepared value: "  42  " trimmed and cut to 1 is "4".
    MemTable o2;
    fill(o2, { q("K") }, { { q("  42  ") } });
    // The miss above left "zz" here, so the table name must be set again before the next search.
    table = q("PRICES.BIN");
    EXPECT_EQ(
        imp.Locate(false, table, &o2, q("CODE"), q("K"), q("PRICE"), result, QString(), 1, true),
        nullptr);
    EXPECT_EQ(table, q("4"));
    EXPECT_EQ(lines().last(),
        q("[E61] Record Rec.Org.No:1) Rules Lookup:4 not found '..42..' PRICES.BIN"));

    // Quiet: no not-found line.
    const qsizetype before = lines().size();
    table = q("PRICES.BIN");
    imp.Locate(true, table, &o2, q("CODE"), q("K"), q("PRICE"), result, QString(), 1, true);
    EXPECT_EQ(lines().size(), before);
}

TEST_F(LookupFixture, SeveralFieldLookup)
{
    MemTable origin;
    // The rows are, in order, a match, a NULL second key, a NULL first key, and a pair of which
    // only the code exists.
    fill(origin, { q("C"), q("Y") },
        { { q("abc"), q("2024") }, { q("ABC"), QString() }, { QString(), q("2024") },
            { q("X1"), q("1999") } });
    QVariant result;
    QString table = q("PRICES.BIN");
    const QString keys = q("CODE") + S1 + q("YEAR") + S1;
    const QString fields = q("C") + S1 + q("Y") + S1;
    ASSERT_NE(
        imp.Locate(false, table, &origin, keys, fields, q("PRICE"), result, QString(), 0, false),
        nullptr);
    EXPECT_EQ(result.toString(), q("12"));
    // A hit is logged as the key values joined by a hyphen, in the origin's spelling: abc, not the
    // ABC it matched.
    EXPECT_EQ(lines().last(), q("abc-2024"));

    origin.Next();
    // One NULL key is enough to end the search. The quiet flag is set here and the line is still
    // written, so it does not silence NULL keys, which the single-field search passes over without
    // a line.
    EXPECT_EQ(
        imp.Locate(true, table, &origin, keys, fields, q("PRICE"), result, QString(), 0, false),
        nullptr);
    EXPECT_EQ(
        lines().last(), q("[E60] Record [Prg.Fase1].(Rec.Org.No:2) Rules Lookup: NULL Value"));
    origin.Next();
    EXPECT_EQ(
        imp.Locate(true, table, &origin, keys, fields, q("PRICE"), result, QString(), 0, false),
        nullptr);
    EXPECT_EQ(
        lines().last(), q("[E60] Record [Prg.Fase1].(Rec.Org.No:3) Regola Lookup: NULL Value"));
    origin.Next();
    EXPECT_EQ(
        imp.Locate(false, table, &origin, keys, fields, q("PRICE"), result, QString(), 0, false),
        nullptr);
    // X1 is in the table, but only for 2024, so the pair X1,1999 fails: all keys must match in the
    // same row.
    EXPECT_EQ(lines().last(),
        q("[E61] Record Rec.Org.No:4) Rules Lookup:X1,1999 not found 'CODE;YEAR' > PRICES.BIN"));

    // A run nobody watches writes the same lines: the found one and the NULL one.
    project.hidden = true;
    const qsizetype before = lines().size();
    origin.First();
    imp.Locate(false, table, &origin, keys, fields, q("PRICE"), result, QString(), 0, false);
    origin.Next();
    imp.Locate(false, table, &origin, keys, fields, q("PRICE"), result, QString(), 0, false);
    // One line for the hit on the first origin row and one for the NULL year on the second.
    EXPECT_EQ(lines().size(), before + 2);
    EXPECT_EQ(
        lines().last(), q("[E60] Record [Prg.Fase1].(Rec.Org.No:2) Rules Lookup: NULL Value"));
}

TEST_F(LookupFixture, MoreThanTenKeysAndGivenValues)
{
    QStringList names, row;
    QString keys, fields;
    // Builds K0 to K11 with the values v0 to v11, twelve keys in all.
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("K%1").arg(i);
        row << QStringLiteral("v%1").arg(i);
        keys += names.last() + S1;
        fields += names.last() + S1;
    }
    MemTable lookup;
    fill(lookup, names + QStringList { q("R") }, { row + QStringList { q("hit") } });
    MemTable origin;
    fill(origin, names, { row });
    QVariant result;
    // This overload receives the lookup table itself, so GIVEN needs no file in the folder.
    ASSERT_NE(imp.Locate(false, q("GIVEN"), &lookup, &origin, keys, fields, q("R"), result,
                  QString(), 0, false),
        nullptr);
    EXPECT_EQ(result.toString(), q("hit"));

    // Values may be of mixed type: the text x1 matches X1 and the integer 2024 matches a YEAR
    // stored as text.
    QVariantList values = { q("x1"), 2024 };
    result.clear();
    ASSERT_NE(imp.Locate(&origin, false, q("PRICES.BIN"), q("CODE") + S1 + q("YEAR") + S1, values,
                  2, q("PRICE"), result, QString(), 0, false),
        nullptr);
    EXPECT_EQ(result.toString(), q("7"));
    EXPECT_EQ(lines().last(), q("x1-2024"));
    values = { q("nope") };
    // The keys come from the list, but the origin is still passed; the record number in the line
    // below is that of its current row.
    EXPECT_EQ(imp.Locate(&origin, false, q("PRICES.BIN"), q("CODE"), values, 1, q("PRICE"), result,
                  QString(), 0, false),
        nullptr);
    EXPECT_EQ(lines().last(),
        q("[E61] Record [Prg.Fase1].(Reg.Org.No:1) Rules Lookup:CODE non trovato PRICES.BIN"));
}

} // namespace timporterlookuptest
