// The records of a database destination on a long record-loop run: the loop lets each posted
// record go once the database has it, so every row still reaches the table (a failure late in
// the run still takes back the whole run), the rules after a post still read the record just
// posted, and a rule that looks among the destination's rows still finds one posted long
// before.

#include "BothPaths.h"

#include "platform/db/DataSet.h"

#include <QFile>

using namespace runtest;

namespace {

// More records than the loop keeps between two let-goes, and more than one block of held
// inserts on PostgreSQL.
constexpr int kRows = 12500;

const char* kColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), NOTA VARCHAR(40)";

// ID;NOME;NOTA, record i holding key i; repeats gives the record that repeats key 3.
QByteArray originCsv(int rows, int repeats = 0)
{
    QByteArray csv = "ID;NOME;NOTA\r\n";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i == repeats ? 3 : i);
        csv += n + ";\"Cliente n\xC2\xBA " + n + "\";"
            + (i % 4 == 0 ? QByteArray() : "Forl\xC3\xAC") + "\r\n";
    }
    return csv;
}

QStringList expectedRows(int rows, int skipped = 0)
{
    QStringList out;
    for (int i = 1; i <= rows; ++i) {
        if (i == skipped)
            continue;
        out << QString::number(i) + qs("|Cliente n\u00BA ") + QString::number(i)
                + (i % 4 == 0 ? qs("|<null>") : qs("|Forl\u00EC"));
    }
    return out;
}

class DestinationRecords : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    void SetUp() override
    {
        if (!server(GetParam()))
            SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
        pm.DisableOptimize = true;
    }
    void originFile(const QByteArray& csv)
    {
        writeFile("origine.csv", csv);
        org.kind("CSV,TXT");
        org.imp.PathDatabase = dir.path();
        org.imp.TableName = qs("ORIGINE.CSV");
        for (const char* f : { "ID", "NOME", "NOTA" })
            copy(f, f);
    }
    const plat::DataSet* destination()
    {
        bool isMemory = false;
        return dest.imp.GetDB(isMemory);
    }
    void run()
    {
        log.ClearR();
        pm.Importa(false, false, nullptr);
    }
};

// Every record reaches the table with its values; the destination held only a few of them
// and is closed after the run (the next reader loads it from the table).
TEST_P(DestinationRecords, EveryRowReachesTheTable)
{
    auto t = table(kColumns);
    originFile(originCsv(kRows));
    openDest(*t);
    run();
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    ASSERT_FALSE(tookBatch());
    EXPECT_EQ(pm.LastRunCounts.inserted, kRows);
    EXPECT_EQ(rowsOf(*t, "ID, NOME, NOTA"), expectedRows(kRows));
    EXPECT_FALSE(destination() && destination()->Active());

    // A second run into the same table opens the destination again and finds the rows there:
    // every key is refused, and the run takes back what it wrote.
    run();
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(rowsOf(*t, "ID, NOME, NOTA"), expectedRows(kRows));
}

// A key repeated late in the run, after many records left the destination, fails the run,
// and the whole run is taken back: the records the database had already answered for too.
TEST_P(DestinationRecords, ALateFailureTakesBackTheWholeRun)
{
    auto t = table(kColumns);
    originFile(originCsv(kRows, kRows - 100));
    openDest(*t);
    run();
    EXPECT_TRUE(pm.RunFailed) << text().toStdString();
    EXPECT_TRUE(rowsOf(*t, "ID").isEmpty());
}

// A query after each post reads the record just posted, long after the first ones left.
TEST_P(DestinationRecords, AQueryAfterThePostReadsTheRecordPosted)
{
    auto t = table(kColumns);
    auto audit = table("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)");
    const int rows = 2500;
    originFile(originCsv(rows));
    const QChar k4(0x0004);
    rule(kindNumber(RuleKind::QueryAfterPost), " ", " ",
        qs("INSERT INTO ") + audit->quoted() + qs(" (ID, NOME) VALUES (dest.(ID), dest.(NOME))")
            + k4 + qs("0") + k4 + qs("0") + k4);
    openDest(*t);
    run();
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    QStringList names;
    for (const QString& row : expectedRows(rows))
        names << row.section(QLatin1Char('|'), 0, 1);
    EXPECT_EQ(rowsOf(*audit, "ID, NOME"), names);
    EXPECT_EQ(rowsOf(*t, "ID, NOME, NOTA"), expectedRows(rows));
}

// The duplicate test looks for the key among the destination's rows: a key posted thousands
// of records before is found, and its record is discarded.
TEST_P(DestinationRecords, TheDuplicateTestFindsARecordPostedLongBefore)
{
    auto t = table(kColumns);
    const int rows = 3000;
    originFile(originCsv(rows, rows - 10));
    rule(kindNumber(RuleKind::DiscardExisting), "ID", "ID", QString());
    openDest(*t);
    run();
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(pm.LastRunCounts.discarded, 1);
    EXPECT_EQ(rowsOf(*t, "ID, NOME, NOTA"), expectedRows(rows, rows - 10));
}

// The result saved as text after the run is the destination's records: every one of them,
// though a loop without the rule would have let them go.
TEST_P(DestinationRecords, TheResultSavedAsTextHoldsEveryRecord)
{
    auto t = table(kColumns);
    const int rows = 3000;
    originFile(originCsv(rows));
    const QString target = path("result.csv");
    Lines params;
    params.m_lines = { qs("SAVEAS=") + target };
    pm.ValueListEditor = &params;
    rule(kindNumber(RuleKind::SaveAsText), " ", "0", QString());
    openDest(*t);
    run();
    pm.ValueListEditor = nullptr;
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << text().toStdString();
    const QList<QByteArray> lines = saved.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), rows + 1); // with the names line
    EXPECT_TRUE(lines[1].startsWith("1;")) << lines[1].toStdString();
    EXPECT_TRUE(lines.last().startsWith(QByteArray::number(rows) + ';'))
        << lines.last().toStdString();
    EXPECT_EQ(rowsOf(*t, "ID, NOME, NOTA"), expectedRows(rows));
}

INSTANTIATE_TEST_SUITE_P(Databases, DestinationRecords,
    ::testing::Values(kSqlite, kPostgres, kMariaDb),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
