// Values that do not fit their destination, on both paths: a text that does not convert into
// a number discards its record (counted, with a line naming the record, the field, the value
// and the reason) instead of leaving the field to the database, a text longer than its
// column is cut with a line that says so, and a value too large for its type refuses its
// record in the same way.

#include "BothPaths.h"

using namespace runtest;

namespace runbadvaluestest {

namespace {

class BadValues : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    // Runs the phase into t on the record loop (batch false) or the batch path.
    void run(ScratchTable& t, bool batch)
    {
        log.ClearR();
        openDest(t);
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        ASSERT_EQ(tookBatch(), batch) << text().toStdString();
    }
    // The log lines that start with prefix, letter case aside (PostgreSQL folds names).
    int count(const char* prefix) const
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.startsWith(qs(prefix), Qt::CaseInsensitive);
        return n;
    }
};

TEST_P(BadValues, ATextInAnIntegerKeyDiscardsItsRecordAndTheCountsAddUp)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    writeFile("chiavi.csv", "ID;NOME\r\n1;Anna\r\nabc;Bruno\r\n3;Carlotta\r\n");
    org.csv(dir.path(), qs("CHIAVI.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    // SQLite makes up a row id for a key left null.
    auto viaLoop = table("ID INTEGER PRIMARY KEY, NOME VARCHAR(4)");
    auto viaBatch = table("ID INTEGER PRIMARY KEY, NOME VARCHAR(4)");
    for (const bool batch : { false, true }) {
        ScratchTable* t = batch ? viaBatch.get() : viaLoop.get();
        run(*t, batch);
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
        EXPECT_EQ(rowsOf(*t, "ID, NOME"), (QStringList { qs("1|Anna"), qs("3|Carl") })) << why;
        EXPECT_EQ(pm.LastRunCounts.processed, 3) << why;
        EXPECT_EQ(pm.LastRunCounts.inserted, 2) << why;
        EXPECT_EQ(pm.LastRunCounts.discarded, 1) << why;
        EXPECT_EQ(count("[E51]Record [Org.P1].(2) abc Numero non valido: ID"), 1) << why;
        // The cut value is said, with its record and field.
        EXPECT_EQ(count("[E54]Record [Org.P1].(3) NOME: Carlotta "), 1) << why;
    }
}

// A plain copy sends its value to the table as read, alone in its phase or among converted
// copies; a text it cuts is still said, as the record loop says it.
TEST_P(BadValues, APlainCopyCutAmongOtherRulesIsSaidOnBothPaths)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    writeFile("misti.csv",
        "ID;NOME;GIORNO\r\n1;Anna;2020-01-05\r\n2;Carlotta;2021-02-06\r\n3;Cl\xC3\xA0ra;\r\n");
    org.csv(dir.path(), qs("MISTI.CSV"));
    struct Case {
        bool mixed;
        QStringList rows;
    };
    const Case cases[] = {
        { false,
            { qs("1|<null>|Anna|<null>"), qs("2|<null>|Carl|<null>"),
                qs("3|<null>|Cl\u00e0r|<null>") } },
        { true,
            { qs("1|05/01/2020|Anna|05/01/2020"), qs("2|06/02/2021|Carl|06/02/2021"),
                qs("3|<null>|Cl\u00e0r|<null>") } },
    };
    // Every table first: the destination reads the database's tables once.
    const char* columns = "ID INTEGER, G1 VARCHAR(10), NOME VARCHAR(4), G2 VARCHAR(10)";
    std::unique_ptr<ScratchTable> tables[2][2];
    for (auto& pair : tables)
        for (auto& t : pair)
            t = table(columns);
    for (const Case& c : cases) {
        pm.MapRegole.clear();
        // The converted copies (a date into a text) stand around the plain one.
        copy("ID", "ID");
        if (c.mixed)
            copy("GIORNO", "G1");
        copy("NOME", "NOME");
        if (c.mixed)
            copy("GIORNO", "G2");
        for (const bool batch : { false, true }) {
            ScratchTable* t = tables[c.mixed][batch].get();
            run(*t, batch);
            const std::string why = std::string(c.mixed ? "mixed, " : "plain, ")
                + (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
            ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
            EXPECT_EQ(rowsOf(*t, "ID, G1, NOME, G2"), c.rows) << why;
            EXPECT_EQ(count("[E54]Record [Org.P1].(2) NOME: Carlotta"), 1) << why;
            EXPECT_EQ(count("[E54]"), 2) << why;
        }
    }
}

// A whole number the column's type does not hold refuses its record with the line that names
// the record, the value as written and the field, and the run goes on; SQLite's SMALLINT, as
// all its integers, holds 64 bits. On both paths.
TEST_P(BadValues, AValueTooLargeForItsTypeRefusesItsRecordNotTheRun)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    writeFile("numeri.csv", "ID;N\r\n1;7\r\n2;99999\r\n3;8\r\n");
    org.csv(dir.path(), qs("NUMERI.CSV"));
    copy("ID", "ID");
    copy("N", "N");
    auto viaLoop = table("ID INTEGER NOT NULL PRIMARY KEY, N SMALLINT");
    auto viaBatch = table("ID INTEGER NOT NULL PRIMARY KEY, N SMALLINT");
    for (const bool batch : { false, true }) {
        ScratchTable* t = batch ? viaBatch.get() : viaLoop.get();
        run(*t, batch);
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
        const bool sqlite = !GetParam().server;
        EXPECT_EQ(rowsOf(*t, "ID, N"),
            sqlite ? (QStringList { qs("1|7"), qs("2|99999"), qs("3|8") })
                   : (QStringList { qs("1|7"), qs("3|8") }))
            << why;
        EXPECT_EQ(pm.LastRunCounts.discarded, sqlite ? 0 : 1) << why;
        EXPECT_EQ(count("[E51]Record [Org.P1].(2) 99999 Numero non valido: N"), sqlite ? 0 : 1)
            << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, BadValues, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace runbadvaluestest
