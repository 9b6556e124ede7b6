// Rules that do what they say, in whole phase runs from a delimited origin into SQLite and
// PostgreSQL tables, on the record loop and, where it takes the phase, on the batch path: a
// lookup's condition decides whether the lookup runs, a lookup list that is not there fails
// the run naming it, "add when missing" adds in both key-update loops, a NULL stays NULL
// through the case conversion and the series, renumbering and the closing duplicate check
// take the table's rows into account, and the result saved as CSV goes where its rule says.

#include "BothPaths.h"

#include <QFile>
#include <QRegularExpression>

using namespace runtest;

namespace rulecasestest {

namespace {

const QChar k4(0x0004);

// A lookup of COD in the folder's list CITTA.CSV (or another name) into CITTA, run only where
// TIPO is A; discard: "1" drops a record whose key the list lacks.
QString cityLookup(
    const char* discard, const char* condition = "TIPO;A", const char* table = "CITTA.CSV")
{
    return params(
        { "0", table, "COD", "NOMECITTA", "7", "0", " ", "0", discard, "0", condition, " " });
}

struct RuleCase {
    const char* name;
    const char* columns;
    std::vector<const char*> destRows;
    QByteArray csv;
    std::vector<RuleSpec> rules;
    const char* compared;
    QStringList rows; // what the table holds after the run
    QStringList logged; // lines of the run log, each found exactly once
    int discarded;
    bool batch; // the batch path takes the phase
    int destLimit = 0; // the rows the destination reads when it is opened
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c)
{
    return os << c.name;
}

const char* kLookupColumns = "ID INTEGER NOT NULL PRIMARY KEY, TIPO VARCHAR(2), CITTA VARCHAR(20)";
const QByteArray kLookupCsv = "ID;TIPO;COD\r\n1;A;SM\r\n2;B;PI\r\n3;A;XX\r\n4;a;SM\r\n";
const char* kKeyColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), CITTA VARCHAR(20)";

std::vector<RuleSpec> keyRules(const char* originLoop)
{
    return { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
        { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
        { kindNumber(RuleKind::CopyFields), "CITTA", "CITTA", QString() },
        { kindNumber(RuleKind::KeyUpdate), " ", " ",
            params({ "ID", "ID", "0", "1", originLoop }) } };
}

std::vector<RuleCase> cases()
{
    const QString e96 = qs("[E96] Record [Prg.P1].(Rec.Org.No:3) lookup error - COD");
    return {
        // Records whose TIPO is not A (letter case counts) are imported without the lookup.
        { "LookupConditionKeepsTheRecordsItDoesNotHoldFor", kLookupColumns, {}, kLookupCsv,
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "TIPO", "TIPO", QString() },
                { kindNumber(RuleKind::Lookup), "COD", "CITTA", cityLookup("0") } },
            "ID, TIPO, CITTA",
            { qs("1|A|San Marco"), qs("2|B|<null>"), qs("3|A|<null>"), qs("4|a|<null>") }, { e96 },
            0, true },
        // Only the record the lookup ran for and missed is dropped, said and counted.
        { "LookupConditionDiscardsOnlyWhereTheLookupMissed", kLookupColumns, {}, kLookupCsv,
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "TIPO", "TIPO", QString() },
                { kindNumber(RuleKind::Lookup), "COD", "CITTA", cityLookup("1") } },
            "ID, TIPO, CITTA", { qs("1|A|San Marco"), qs("2|B|<null>"), qs("4|a|<null>") }, { e96 },
            1, true },
        // Walking the destination, the origin records no destination record has are added.
        { "AddWhenMissingWalkingTheDestination", kKeyColumns,
            { "1, 'Anna', NULL", "2, 'Bruno', 'Pisa'" },
            "ID;NOME;CITTA\r\n1;Anna;Milano\r\n3;Carla;Bari\r\n", keyRules("0"), "ID, NOME, CITTA",
            { qs("1|Anna|Milano"), qs("2|Bruno|Pisa"), qs("3|Carla|Bari") }, {}, 0, false },
        { "AddWhenMissingWalkingTheOrigin", kKeyColumns,
            { "1, 'Anna', NULL", "2, 'Bruno', 'Pisa'" },
            "ID;NOME;CITTA\r\n1;Anna;Milano\r\n3;Carla;Bari\r\n", keyRules("1"), "ID, NOME, CITTA",
            { qs("1|Anna|Milano"), qs("2|Bruno|Pisa"), qs("3|Carla|Bari") }, {}, 0, true },
        { "CaseConversionKeepsNull", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)", {},
            "ID;NOME\r\n1;anna\r\n2;\r\n",
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
                { kindNumber(RuleKind::Conversion), " ", "NOME", params({ "1" }) } },
            "ID, NOME", { qs("1|ANNA"), qs("2|<null>") }, {}, 0, false },
        { "SeriesKeepsNull", "ID INTEGER NOT NULL PRIMARY KEY, SERIE VARCHAR(20)", {},
            "ID;COD\r\n1;ORD 2023-0017\r\n2;\r\n",
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::Series), "COD", "SERIE",
                    params({ "4", "1", "1", "0", " ", "0" }) } },
            "ID, SERIE", { qs("1|ORD 2023"), qs("2|<null>") }, {}, 0, true },
        // The new rows are numbered after the numbers the table already holds.
        { "RenumberingContinuesAfterTheTablesNumbers",
            "ID INTEGER NOT NULL PRIMARY KEY, NUM INTEGER, NOME VARCHAR(20)",
            { "1, 1, 'a'", "2, 2, 'b'", "3, 7, 'c'" }, "ID;NOME\r\n10;d\r\n11;e\r\n",
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
                { kindNumber(RuleKind::Renumber), " ", "NUM", params({ "NUM", "1" }) } },
            "ID, NUM, NOME", { qs("1|1|a"), qs("2|2|b"), qs("3|7|c"), qs("10|8|d"), qs("11|9|e") },
            {}, 0, false },
        { "RenumberingATextFieldReadsItsNumbers",
            "ID INTEGER NOT NULL PRIMARY KEY, NUM VARCHAR(10), NOME VARCHAR(20)",
            { "1, '9', 'a'", "2, '10', 'b'", "3, 'x', 'c'" }, "ID;NOME\r\n10;d\r\n",
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
                { kindNumber(RuleKind::Renumber), " ", "NUM", params({ "NUM", "1" }) } },
            "ID, NUM, NOME", { qs("1|9|a"), qs("2|10|b"), qs("3|x|c"), qs("10|11|d") }, {}, 0,
            false },
        // A new row repeating a value the table holds goes, as does a repeat among the new:
        // each is said and counted as discarded.
        { "DuplicateCheckFindsTheTablesRows", "ID INTEGER NOT NULL PRIMARY KEY, COD VARCHAR(10)",
            { "1, 'A'", "2, 'B'" }, "ID;COD\r\n10;B\r\n11;C\r\n12;C\r\n13;b\r\n",
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "COD", "COD", QString() },
                { kindNumber(RuleKind::DeleteDuplicatesAtEnd), " ", "COD", qs(" ") } },
            "ID, COD", { qs("1|A"), qs("2|B"), qs("11|C"), qs("13|b") },
            { qs("[E43] Record [Prg.P1] COD=B scartato - duplicato"),
                qs("[E43] Record [Prg.P1] COD=C scartato - duplicato") },
            2, false },
        // The destination opened on some of the table's rows: those keep their numbers and
        // values too.
        { "RenumberingKeepsTheRowsTheDestinationRead",
            "ID INTEGER NOT NULL PRIMARY KEY, NUM INTEGER, NOME VARCHAR(20)",
            { "1, 5, 'a'", "2, 2, 'b'", "3, 7, 'c'" }, "ID;NOME\r\n10;d\r\n",
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
                { kindNumber(RuleKind::Renumber), " ", "NUM", params({ "NUM", "1" }) } },
            "ID, NUM, NOME", { qs("1|5|a"), qs("2|2|b"), qs("3|7|c"), qs("10|8|d") }, {}, 0, false,
            2 },
        { "DuplicateCheckKeepsTheRowsTheDestinationRead",
            "ID INTEGER NOT NULL PRIMARY KEY, COD VARCHAR(10)", { "1, 'A'", "2, 'A'", "3, 'B'" },
            "ID;COD\r\n10;A\r\n11;B\r\n12;C\r\n",
            { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
                { kindNumber(RuleKind::CopyFields), "COD", "COD", QString() },
                { kindNumber(RuleKind::DeleteDuplicatesAtEnd), " ", "COD", qs(" ") } },
            "ID, COD", { qs("1|A"), qs("2|A"), qs("3|B"), qs("12|C") },
            { qs("[E43] Record [Prg.P1] COD=A scartato - duplicato"),
                qs("[E43] Record [Prg.P1] COD=B scartato - duplicato") },
            2, false, 2 },
    };
}

class RuleRun : public BatchFixture {
protected:
    void prepare(const RuleCase& c)
    {
        writeFile("citta.csv", "COD;NOMECITTA\r\nSM;San Marco\r\nPI;Pisa\r\n");
        writeFile("origine.csv", c.csv);
        org.csv(dir.path(), qs("ORIGINE.CSV"));
        ASSERT_TRUE(org.imp.GetTableNames());
        for (const RuleSpec& r : c.rules)
            rule(r.kind, r.origine, r.destinazione, r.parametri);
    }
    void run(ScratchTable& t, bool batch)
    {
        log.ClearR();
        openDest(t);
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        ASSERT_EQ(tookBatch(), batch) << text().toStdString();
    }
    void check(ScratchTable& t, const RuleCase& c, bool batch)
    {
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        EXPECT_EQ(
            rowsOf(t, c.compared).join(qs("\n")).toStdString(), c.rows.join(qs("\n")).toStdString())
            << why;
        for (const QString& l : c.logged)
            EXPECT_EQ(lines().count(l), 1) << l.toStdString() << "\n" << why;
        EXPECT_EQ(pm.LastRunCounts.discarded, c.discarded) << why;
        expectAccountedFor(pm.LastRunCounts, lines(), batch ? "batch path" : "record loop");
    }
};

class RuleCases : public RuleRun,
                  public ::testing::WithParamInterface<std::tuple<DbKind, RuleCase>> { };

TEST_P(RuleCases, DoWhatTheySay)
{
    const auto& [k, c] = GetParam();
    if (!server(k))
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    auto viaLoop = table(c.columns);
    auto viaBatch = table(c.columns);
    for (ScratchTable* t : { viaLoop.get(), viaBatch.get() })
        for (const char* row : c.destRows)
            t->exec(qs("INSERT INTO ") + t->quoted() + qs(" VALUES (") + qs(row) + qs(")"));
    prepare(c);
    destLimit = c.destLimit;
    run(*viaLoop, false);
    check(*viaLoop, c, false);
    if (!c.batch)
        return;
    run(*viaBatch, true);
    check(*viaBatch, c, true);
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleCases,
    ::testing::Combine(::testing::Values(kSqlite, kPostgres), ::testing::ValuesIn(cases())),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class RuleFailures : public RuleRun, public ::testing::WithParamInterface<DbKind> { };

// A lookup whose list file is not in the origin's folder fails the run with a line naming
// the file, on both paths, and leaves the table as it was.
TEST_P(RuleFailures, LookupListThatIsNotThereFailsTheRun)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const RuleCase c { "MissingList", kLookupColumns, {}, kLookupCsv,
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::Lookup), "COD", "CITTA", cityLookup("0", " ", "NESSUNA.CSV") } },
        "ID", {}, {}, 0, true };
    prepare(c);
    const QString named = qs("Tabella lookup non trovata: ") + dir.path() + qs("/NESSUNA.CSV");
    // Every table first: the destination reads the database's tables once.
    std::unique_ptr<ScratchTable> tables[2] = { table(c.columns), table(c.columns) };
    for (const bool batch : { false, true }) {
        ScratchTable* t = tables[batch].get();
        log.ClearR();
        openDest(*t);
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        EXPECT_TRUE(pm.RunFailed) << why;
        EXPECT_TRUE(pm.RunError.contains(named)) << pm.RunError.toStdString() << "\n" << why;
        EXPECT_EQ(linesStarting(qs("[P1] Importazione non riuscita: ") + named).size(), 1) << why;
        EXPECT_TRUE(rowsOf(*t, "ID").isEmpty()) << why;
    }
}

// The result saved as CSV goes to the file its rule names and reads back; a file that cannot
// be written fails the run, and the log names the file and why.
TEST_P(RuleFailures, SavedCsvGoesWhereTheRuleSays)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const QString target = path("risultato.csv");
    const QString unwritable = path("nessuna/cartella/risultato.csv");
    const RuleCase c { "SavedCsv", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)", {},
        "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n",
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() } },
        "ID", {}, {}, 0, false };
    prepare(c);
    const int saveRule = rule(kindNumber(RuleKind::SaveAsText), "", "0", qs(" "));
    pm.MapRegole[saveRule].Origine = target;
    auto t = table(c.columns);
    auto other = table(c.columns);
    run(*t, false);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << text().toStdString();
    const QStringList written = QString::fromUtf8(saved.readAll())
                                    .split(QRegularExpression(qs("\r?\n")), Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 3) << written.join(qs("\n")).toStdString();
    EXPECT_TRUE(written[1].contains(qs("Anna"))) << written[1].toStdString();
    EXPECT_TRUE(written[2].contains(qs("Bruno"))) << written[2].toStdString();
    EXPECT_EQ(linesStarting(qs("SAVEAS=") + target).size(), 1) << text().toStdString();

    pm.MapRegole[saveRule].Origine = unwritable;
    log.ClearR();
    openDest(*other);
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed) << text().toStdString();
    int naming = 0;
    for (const QString& l : lines())
        naming += l.contains(unwritable);
    EXPECT_GE(naming, 1) << text().toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleFailures, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace rulecasestest
