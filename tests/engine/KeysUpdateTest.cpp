// Key updates: the four modes on memory, SQLite and PostgreSQL destinations (driven the way
// the record loop drives them), the destination loop with its substring search and the
// secondary links.

#include "EngineFixture.h"
#include "common/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Tokens.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

using enginetest::Column;
using plat::FieldType;

namespace keysupdatetest {

using enginetest::params;

namespace {

// Drives the writer's CheckRegolaUpdate over small CODE and NAME tables, and checks the three
// flags it sets, where it leaves the cursors and what ends up in the destination. The
// parameterized tests repeat the modes on a memory table, an SQLite file and a PostgreSQL table:
// they act on the flags with edit, append and delete, then compare the rows after reopening. The
// remaining tests use memory tables and look mostly at the flags. The origin is not an argument of
// the call, so rec.orgDs and rec.destDs must be set before it. U+0001 joins names inside one token
// and U+0004 separates the tokens.
const QString S1 = QString(QChar(0x0001));
const QString S4 = QString(QChar(0x0004));

using Rows = std::vector<std::pair<QString, QString>>; // CODE, NAME ("" is null)

// Builds an open table standing on its first row. An empty string in a pair leaves that field
// unset, which is how the tests get a null key or a null name.
std::unique_ptr<plat::MemTable> memRows(const Rows& rows)
{
    auto t = std::make_unique<plat::MemTable>();
    t->FieldDefs().Add(QStringLiteral("CODE"), FieldType::ftWideString, 20);
    t->FieldDefs().Add(QStringLiteral("NAME"), FieldType::ftWideString, 40);
    t->CreateDataSet();
    for (const auto& [code, name] : rows) {
        t->Append();
        // Skipping the assignment keeps the field null. AbsentKeyIsNotSearchedAndAppendsWhenAsked
        // relies on this for its missing key.
        if (!code.isEmpty())
            t->FieldByName(QStringLiteral("CODE"))->setAsString(code);
        if (!name.isEmpty())
            t->FieldByName(QStringLiteral("NAME"))->setAsString(name);
        t->Post();
    }
    // The appends leave the cursor on the last row, so it is rewound for callers that search or
    // loop from the start.
    t->First();
    return t;
}

// The destination rows, ordered by CODE, as "CODE=NAME".
QStringList contents(plat::DataSet& ds)
{
    QStringList out;
    // This walk moves the cursor of the dataset it is given, so it belongs after the loop under
    // test. A null name shows as "<null>", for example "B2=<null>".
    for (ds.First(); !ds.Eof(); ds.Next())
        out << enginetest::shown(*ds.FieldByName(QStringLiteral("CODE"))) + QLatin1Char('=')
                + enginetest::shown(*ds.FieldByName(QStringLiteral("NAME")));
    // The SELECT in reopen has no ORDER BY and appended rows may come back anywhere, so sorting
    // the texts makes the comparison independent of row order.
    out.sort();
    return out;
}

// A destination of one kind: a memory table, or a table of a database read through a query.
struct Destination {
    // One of the names in the INSTANTIATE_TEST_SUITE_P list below. open compares it with "Mem" and
    // "SQLite" and takes any other text as PostgreSQL.
    QString kind;
    // Filled only for "Mem"; reopen uses it to tell a memory destination from a database one.
    std::unique_ptr<plat::MemTable> mem;
    std::unique_ptr<plat::Connection> db;
    // Declared after db, so it is destroyed before the connection it reads through.
    std::unique_ptr<plat::Query> query;
    QTemporaryDir dir;
    QString table;

    // Creates the destination, fills it and returns a dataset owned by this object. The result is
    // null only when PostgreSQL is asked for and no server settings exist; callers must test for
    // that before using it.
    plat::DataSet* open(const Rows& rows)
    {
        if (kind == QStringLiteral("Mem")) {
            mem = memRows(rows);
            return mem.get();
        }
        db = std::make_unique<plat::Connection>();
        if (kind == QStringLiteral("SQLite")) {
            db->setDriverName(QStringLiteral("SQLite"));
            // The file lies in this object's own temporary folder, so each case starts from a new
            // database.
            db->setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("d.db")));
            table = QStringLiteral("dest");
        } else {
            const auto pg = testsupport::serverSettings(QStringLiteral("PG"));
            // Nothing has been connected at this point, so the destructor finds no open connection
            // and drops no table.
            if (!pg)
                return nullptr;
            db->setDriverName(QStringLiteral("PG"));
            db->setParamValue(QStringLiteral("Server"), pg->host);
            db->setParamValue(QStringLiteral("Port"), QString::number(pg->port));
            db->setParamValue(QStringLiteral("Database"), pg->database);
            db->setParamValue(QStringLiteral("User_Name"), pg->user);
            db->setParamValue(QStringLiteral("Password"), pg->password);
            // The server database outlives the test, so a random hexadecimal suffix keeps the
            // table apart from those of other runs.
            table = QStringLiteral("keys_")
                + QString::number(QRandomGenerator::global()->generate(), 16);
        }
        db->Open();
        // The widths 20 and 40 match the fields of memRows, so the kinds of destination hold the
        // same data.
        db->ExecSQL(QStringLiteral("CREATE TABLE ") + table
            + QStringLiteral(" (CODE varchar(20) PRIMARY KEY, NAME varchar(40))"));
        // An empty name is bound as a null value, as memRows leaves it null. Without this, mode 1
        // would meet an empty string in B2 instead of a null.
        for (const auto& [code, name] : rows)
            db->ExecSQL(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?, ?)"),
                { code, name.isEmpty() ? QVariant() : QVariant(name) });
        return reopen();
    }
    // For a database this runs a new SELECT, so the result shows what was really stored and not
    // what the earlier dataset holds in memory. Replacing the query destroys the old one: the
    // pointer returned by open must not be used afterwards. A memory table has no second copy and
    // is returned as it is.
    plat::DataSet* reopen()
    {
        if (mem)
            return mem.get();
        query = std::make_unique<plat::Query>(db.get());
        query->Open(QStringLiteral("SELECT CODE, NAME FROM ") + table);
        return query.get();
    }
    ~Destination()
    {
        // The SQLite file goes away with the temporary folder, but a server table would stay
        // behind. The query is released first so that it no longer reads the table being dropped.
        if (db && db->Connected() && kind == QStringLiteral("PG")) {
            query.reset();
            db->ExecSQL(QStringLiteral("DROP TABLE ") + table);
        }
    }
};

// The parameter is the destination kind that each test copies into Destination::kind.
class KeysUpdate : public enginetest::EngineTest,
                   public ::testing::WithParamInterface<const char*> { };

// The record loop's use of the three flags in the origin loop: delete (mode 3), update
// (only empty fields with onlyEmpty), append, or skip.
void runOriginLoop(
    RuleWriter writer, plat::DataSet& org, plat::DataSet& dest, const QString& parametri)
{
    for (org.First(); !org.Eof(); org.Next()) {
        bool found = false, append = false, onlyEmpty = false;
        // A successful search also leaves dest on the matching row. The Delete or Edit below acts
        // on that current row, so nothing may move dest in between.
        const bool act = writer.CheckRegolaUpdate(
            &dest, QStringLiteral(" "), QStringLiteral(" "), parametri, found, append, onlyEmpty);
        // Tokens are counted from 1: in "CODE", "CODE", "3" the third one is the mode, here 3.
        const int mode = plat::tokenAt(parametri, QChar(0x0004), 3).toInt();
        if (act && mode == 3) {
            // Only the origin drives this loop, so dest is not advanced after the delete; the next
            // check searches again for its own key.
            dest.Delete();
            continue;
        }
        if (act)
            dest.Edit();
        else if (append) {
            // The new row takes its key from the origin exactly as written there; NAME is filled
            // by the common code below.
            dest.Append();
            dest.FieldByName(QStringLiteral("CODE"))
                ->setAsString(org.FieldByName(QStringLiteral("CODE"))->AsString());
        } else
            continue;
        plat::Field* name = dest.FieldByName(QStringLiteral("NAME"));
        // With onlyEmpty, A1 keeps "Old1" while the null name of B2 is filled. A row just appended
        // has a null name, so it is written either way.
        if (!onlyEmpty || name->IsNull())
            name->setAsString(org.FieldByName(QStringLiteral("NAME"))->AsString());
        dest.Post();
    }
}

} // namespace

TEST_P(KeysUpdate, FourModesInTheOriginLoop)
{
    // The origin brings a1, B2 and Z9. Mode 0 overwrites matches, mode 1 fills only empty fields,
    // mode 2 leaves matches alone and mode 3 deletes them. Z9 has no match and is added only where
    // the append token is "1"; C3 is not in the origin and stays in each case.
    const struct {
        const char* mode;
        const char* append;
        QStringList expected;
    } cases[] = {
        { "0", "1", { "A1=New1", "B2=New2", "C3=Old3", "Z9=NewZ" } },
        { "1", "0", { "A1=Old1", "B2=New2", "C3=Old3" } }, // B2 was empty
        { "2", "1", { "A1=Old1", "B2=<null>", "C3=Old3", "Z9=NewZ" } },
        { "3", "0", { "C3=Old3" } },
    };
    for (const auto& c : cases) {
        // Made anew for each case, because the modes change or delete rows that the next case
        // needs.
        Destination d;
        d.kind = QString::fromUtf8(GetParam());
        plat::DataSet* dest = d.open({ { QStringLiteral("A1"), QStringLiteral("Old1") },
            { QStringLiteral("B2"), {} }, { QStringLiteral("C3"), QStringLiteral("Old3") } });
        if (!dest) {
            const auto pg = testsupport::serverSettings(QStringLiteral("PG"));
            SKIP_OR_FAIL_WITHOUT(pg, "PG");
        }
        // Letter case does not matter for the key: a1 finds A1.
        auto org = memRows({ { QStringLiteral("a1"), QStringLiteral("New1") },
            { QStringLiteral("B2"), QStringLiteral("New2") },
            { QStringLiteral("Z9"), QStringLiteral("NewZ") } });
        rec.orgDs = org.get();
        rec.destDs = dest;
        // The tokens are origin key, destination key, mode, append, origin loop and substring
        // search. The fifth is "1" here because the origin drives the loop.
        runOriginLoop(writer(), *org, *dest,
            params({ QStringLiteral("CODE"), QStringLiteral("CODE"), QString::fromUtf8(c.mode),
                QString::fromUtf8(c.append), QStringLiteral("1"), QStringLiteral("0") }));
        // What the database holds, read again.
        EXPECT_EQ(contents(*d.reopen()), c.expected) << GetParam() << " mode " << c.mode;
    }
}

// Here the destination drives the loop and the writer looks for the counterpart in the origin. Z9
// is never added, since no destination row leads to it.
TEST_P(KeysUpdate, UpdateAndDeleteInTheDestinationLoop)
{
    const struct {
        const char* mode;
        QStringList expected;
    } cases[] = {
        { "0", { "A1=New1", "B2=New2", "C3=Old3" } },
        { "3", { "C3=Old3" } },
    };
    for (const auto& c : cases) {
        Destination d;
        d.kind = QString::fromUtf8(GetParam());
        plat::DataSet* dest = d.open({ { QStringLiteral("A1"), QStringLiteral("Old1") },
            { QStringLiteral("B2"), {} }, { QStringLiteral("C3"), QStringLiteral("Old3") } });
        if (!dest) {
            const auto pg = testsupport::serverSettings(QStringLiteral("PG"));
            SKIP_OR_FAIL_WITHOUT(pg, "PG");
        }
        auto org = memRows({ { QStringLiteral("a1"), QStringLiteral("New1") },
            { QStringLiteral("B2"), QStringLiteral("New2") },
            { QStringLiteral("Z9"), QStringLiteral("NewZ") } });
        rec.orgDs = org.get();
        rec.destDs = dest;
        // The "0" in fifth place selects the destination loop; the append token is "0" as well.
        const QString p
            = params({ QStringLiteral("CODE"), QStringLiteral("CODE"), QString::fromUtf8(c.mode),
                QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") });
        dest->First();
        // Next is called only when nothing was deleted. Delete already makes the following row
        // current, so after deleting A1 a further Next would pass over B2 and leave it in the
        // table.
        while (!dest->Eof()) {
            bool found = false, append = false, onlyEmpty = false;
            const bool act = writer().CheckRegolaUpdate(
                dest, QString(), QStringLiteral(" "), p, found, append, onlyEmpty);
            // C3 has no counterpart, yet with the append token at "0" a miss must not ask for a
            // new row.
            EXPECT_FALSE(append);
            if (act && c.mode[0] == '3') {
                dest->Delete();
                continue;
            }
            if (act) {
                // onlyEmpty is not consulted because the cases hold modes 0 and 3 only; adding
                // mode 1 would need the test on the null name used in runOriginLoop.
                dest->Edit();
                // The origin stands on the counterpart.
                dest->FieldByName(QStringLiteral("NAME"))
                    ->setAsString(org->FieldByName(QStringLiteral("NAME"))->AsString());
                dest->Post();
            }
            dest->Next();
        }
        EXPECT_EQ(contents(*d.reopen()), c.expected) << GetParam() << " mode " << c.mode;
    }
}

// Both parameterized tests run once for each name, which makes six tests. Each name must be one
// that Destination::open knows.
INSTANTIATE_TEST_SUITE_P(Destinations, KeysUpdate, ::testing::Values("Mem", "SQLite", "PG"));

class Keys : public enginetest::EngineTest {
protected:
    // Calls the writer with flags kept as members, so a test can inspect them after the call. They
    // are cleared first, so a result from an earlier call cannot pass for a new one.
    bool check(plat::DataSet* target, const QString& origine, const QStringList& tokens)
    {
        found = append = onlyEmpty = false;
        return writer().CheckRegolaUpdate(
            target, origine, QStringLiteral(" "), params(tokens), found, append, onlyEmpty);
    }
    bool found = false, append = false, onlyEmpty = false;
};

// The origin's CODE is null, so there is nothing to search for: found stays false, and append is
// set because the append token is "1".
TEST_F(Keys, AbsentKeyIsNotSearchedAndAppendsWhenAsked)
{
    auto dest = memRows({ { QStringLiteral("A1"), {} } });
    auto org = memRows({ { QString(), QStringLiteral("x") } });
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    EXPECT_FALSE(check(dest.get(), QStringLiteral(" "),
        { QStringLiteral("CODE"), QStringLiteral("CODE"), QStringLiteral("0"), QStringLiteral("1"),
            QStringLiteral("1"), QStringLiteral("0") }));
    EXPECT_FALSE(found);
    EXPECT_TRUE(append);
}

TEST_F(Keys, CompositeKeysUseEveryValueInOrder)
{
    // The table arrives with a record already being added, which is why the first row is filled
    // and posted without an Append. Tests that want only their own rows cancel that record first.
    auto dest = enginetest::table({ { QStringLiteral("K1"), FieldType::ftWideString, 10 },
        { QStringLiteral("K2"), FieldType::ftInteger } });
    dest->FieldByName(QStringLiteral("K1"))->setAsString(QStringLiteral("A"));
    dest->FieldByName(QStringLiteral("K2"))->setAsInteger(2);
    dest->Post();
    dest->AppendRecord({ QStringLiteral("A"), 3 });
    auto org = enginetest::table({ { QStringLiteral("O1"), FieldType::ftWideString, 10 },
        { QStringLiteral("O2"), FieldType::ftWideString, 10 } });
    org->FieldByName(QStringLiteral("O1"))->setAsString(QStringLiteral("a"));
    org->FieldByName(QStringLiteral("O2"))->setAsString(QStringLiteral("3"));
    org->Post();
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    // U+0001 joins the names inside one token, and they pair by position: O1 with K1, O2 with K2.
    // The text "3" has to match the integer 3.
    const QStringList tokens = { QStringLiteral("O1") + S1 + QStringLiteral("O2"),
        QStringLiteral("K1") + S1 + QStringLiteral("K2"), QStringLiteral("1"), QStringLiteral("0"),
        QStringLiteral("1"), QStringLiteral("0") };
    // The search starts on the row A, 2. Ending on K2 = 3 shows that the second value was compared
    // too, since "a" alone already fits the first row.
    dest->First();
    EXPECT_TRUE(check(dest.get(), QStringLiteral(" "), tokens));
    EXPECT_TRUE(found);
    EXPECT_TRUE(onlyEmpty);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("K2"))->AsInteger(), 3);

    org->Edit();
    // With one part of the key missing the whole key counts as missing; it is not searched by K1
    // alone, which would find a row.
    org->FieldByName(QStringLiteral("O2"))->setAsString(QString());
    org->Post();
    EXPECT_FALSE(check(dest.get(), QStringLiteral(" "), tokens));
    EXPECT_FALSE(found);
}

TEST_F(Keys, DestinationLoopSubstringSearchStaysOnTheMatch)
{
    // The destination key 123 is not in "X-9", is inside "A-123-B" and equals the third code. The
    // search stops at the first row containing it, so the later exact match is not preferred.
    auto org = memRows({ { QStringLiteral("X-9"), QStringLiteral("first") },
        { QStringLiteral("A-123-B"), QStringLiteral("match") },
        { QStringLiteral("123"), QStringLiteral("later") } });
    auto dest = memRows({ { QStringLiteral("123"), {} } });
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    EXPECT_TRUE(check(dest.get(), QStringLiteral(" "),
        { QStringLiteral("CODE"), QStringLiteral("CODE"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("1") }));
    // The caller copies values from the current origin row, so the origin must be left on the
    // match.
    EXPECT_EQ(org->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("match"));
}

TEST_F(Keys, SecondaryLinksWhenTheKeyMisses)
{
    auto org = enginetest::table({ { QStringLiteral("CODE"), FieldType::ftWideString, 10 },
        { QStringLiteral("CODFISC"), FieldType::ftWideString, 16 },
        { QStringLiteral("PIVA"), FieldType::ftWideString, 11 } });
    org->Cancel();
    org->AppendRecord({ QStringLiteral("C1"), QStringLiteral("RSSMRA"), QStringLiteral("IT111") });
    org->AppendRecord({ QStringLiteral("C2"), QStringLiteral("VRDGPP"), QStringLiteral("IT222") });
    auto dest = enginetest::table({ { QStringLiteral("CODE"), FieldType::ftWideString, 10 },
        { QStringLiteral("CF"), FieldType::ftWideString, 16 },
        { QStringLiteral("PARTITAIVA"), FieldType::ftWideString, 11 } });
    dest->Cancel();
    // ZZ is no origin code and the null CF gives the first link nothing to match. Only "it222" is
    // left, which finds IT222 without regard to letter case.
    dest->AppendRecord({ QStringLiteral("ZZ"), QVariant(), QStringLiteral("it222") });
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    // Each link is an origin field, an arrow and a destination field. One has blanks around the
    // arrow and one has none, and both forms must be read.
    const QString links = QStringLiteral("CODFISC -> CF") + S1 + QStringLiteral("PIVA->PARTITAIVA");
    const struct {
        const char* mode;
        bool result;
    } cases[] = { { "0", true }, { "2", false } };
    for (const auto& c : cases) {
        // Rewinding puts the origin back on C1, so finding it on C2 afterwards is the work of this
        // call and not left over from the previous case.
        org->First();
        const bool r = check(dest.get(), links,
            { QStringLiteral("CODE"), QStringLiteral("CODE"), QString::fromUtf8(c.mode),
                QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0") });
        // A match through a link obeys the mode like a match through the key: mode 0 allows the
        // update, mode 2 refuses it although found is true.
        EXPECT_EQ(r, c.result) << c.mode;
        EXPECT_TRUE(found) << c.mode;
        // The first link missed; the second found the counterpart, so nothing is appended.
        EXPECT_FALSE(append) << c.mode;
        EXPECT_EQ(org->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("C2"));
    }

    // No link finds anything: the append flag follows the append token; a single blank
    // names no link at all.
    dest->Edit();
    // IT999 belongs to no origin row, so from here the key and both links miss.
    dest->FieldByName(QStringLiteral("PARTITAIVA"))->setAsString(QStringLiteral("IT999"));
    dest->Post();
    for (const QString& text : { links, QStringLiteral(" ") }) {
        EXPECT_FALSE(check(dest.get(), text,
            { QStringLiteral("CODE"), QStringLiteral("CODE"), QStringLiteral("0"),
                QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0") }));
        EXPECT_TRUE(append);
        EXPECT_FALSE(check(dest.get(), text,
            { QStringLiteral("CODE"), QStringLiteral("CODE"), QStringLiteral("0"),
                QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") }));
        EXPECT_FALSE(append);
    }
}

TEST_F(Keys, EmptyModeTokenShiftsTheLaterTokens)
{
    auto dest = memRows({ { QStringLiteral("A1"), {} } });
    auto org = memRows({ { QStringLiteral("A1"), QStringLiteral("x") } });
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    // "CODE" U+0004 "CODE" U+0004 U+0004 "1" ...: the append token becomes the mode (1).
    found = append = onlyEmpty = false;
    // Joined by hand to put two separators side by side. The empty token is dropped, so the list
    // reads CODE, CODE, 1, 1: mode 1 and append 1.
    const QString p = QStringLiteral("CODE") + S4 + QStringLiteral("CODE") + S4 + S4
        + QStringLiteral("1") + S4 + QStringLiteral("1") + S4;
    EXPECT_TRUE(writer().CheckRegolaUpdate(
        dest.get(), QString(), QStringLiteral(" "), p, found, append, onlyEmpty));
    // Four tokens: the origin-loop token is missing, so the destination loop ran.
    EXPECT_TRUE(found);
    // Only-empty belongs to mode 1, so this shows that the "1" meant for append was read as the
    // mode.
    EXPECT_TRUE(onlyEmpty);
}

} // namespace keysupdatetest
