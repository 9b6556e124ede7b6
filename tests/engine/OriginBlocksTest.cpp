// A delimited origin read a block at a time by the batch path: a phase that reads its origin
// once, in order, stores what the same phase stores with the origin loaded whole (the column
// types come from the whole file, the records keep their numbers in the log), a failed commit
// block leaves only whole blocks, and a phase that needs the whole origin still loads it.

#include "BothPaths.h"

#include "project/core/ValueRuleParams.h"

#include "engine/core/BatchRun.h"
#include "platform/db/DataSet.h"

using namespace runtest;

namespace originblockstest {

namespace {

constexpr int kRows = 1000;

// Quoted values with the separator and doubled quotes inside, quoted empty values, empty
// fields, non-ASCII text, dates, decimals with a comma; the last record alone makes PREZZO a
// text column and one record near the end makes QTA a text (refused by an integer field).
QByteArray originCsv(int rows, int repeatsFirstKey = 0)
{
    QByteArray csv = "ID;NOME;QTA;PREZZO;DATA;NOTA\r\n";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += QByteArray::number(i == repeatsFirstKey ? 1 : i) + ';';
        if (i % 7 == 0)
            csv += "\"Cliente; \"\"" + n + "\"\"\"";
        else if (i % 13 == 0)
            csv += "\"\"";
        else if (i % 11 != 0)
            csv += "\"Cliente n\xC2\xBA " + n + '"';
        csv += ';';
        csv += i == rows - 5 ? QByteArray("x") : QByteArray::number(i % 50);
        csv += ';';
        csv += i == rows ? QByteArray("n/d") : QByteArray::number(i % 90) + ',' + "50";
        csv += ';';
        if (i % 9 != 0)
            csv += QByteArray::number(1 + i % 28).rightJustified(2, '0') + '/'
                + QByteArray::number(1 + i % 12).rightJustified(2, '0') + "/2024";
        csv += ';';
        csv += i % 10 == 0 ? QByteArray("Bari") : i % 3 == 0 ? QByteArray() : "Forl\xC3\xAC " + n;
        csv += "\r\n";
    }
    return csv;
}

const char* kColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), QTA INTEGER, "
                       "PREZZO VARCHAR(20), DATA DATE, NOTA VARCHAR(40), FISSO VARCHAR(10), "
                       "NUM INTEGER";
const char* kCompared = "ID, NOME, QTA, PREZZO, DATA, NOTA, FISSO, NUM";

class BlockRuns : public BatchFixture {
protected:
    BlockRuns() { BatchRun::OriginBlockRows = 64; }
    ~BlockRuns() override { BatchRun::OriginBlockRows = m_savedBlockRows; }

    void copies()
    {
        for (const char* f : { "ID", "NOME", "QTA", "PREZZO", "DATA", "NOTA" })
            copy(f, f);
    }
    // The origin named but not opened: the run opens it (as an unattended run does).
    void originNotOpen()
    {
        org.kind("CSV,TXT");
        org.imp.PathDatabase = dir.path();
        org.imp.TableName = qs("ORIGINE.CSV");
    }
    const plat::DataSet* origin()
    {
        bool isMemory = false;
        return org.imp.GetDB(isMemory);
    }
    bool originHeldWhole(int records)
    {
        const plat::DataSet* ds = origin();
        return ds && ds->Active() && ds->RecordCount() == records;
    }
    void run()
    {
        log.ClearR();
        pm.Importa(false, false, nullptr);
    }
    // A run into dest over the origin opened whole by the test (as in the window), on the
    // record loop when asked.
    void runWhole(const ScratchTable& dest, bool recordLoop = false)
    {
        org.csv(dir.path(), qs("ORIGINE.CSV"));
        openDest(dest);
        const bool before = pm.DisableOptimize;
        pm.DisableOptimize = before || recordLoop;
        run();
        pm.DisableOptimize = before;
    }
    // A run into dest that opens the origin itself and succeeds on the batch path; the origin,
    // held one block at a time, is closed after it.
    void runOnBlocks(const ScratchTable& dest)
    {
        originNotOpen();
        openDest(dest);
        run();
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        ASSERT_TRUE(tookBatch()) << text().toStdString();
        EXPECT_FALSE(origin() && origin()->Active());
    }

private:
    int m_savedBlockRows = BatchRun::OriginBlockRows;
};

class OriginBlocks : public BlockRuns, public ::testing::WithParamInterface<DbKind> { };

// Copies, a fixed value, a counter and an accept test: the origin read in blocks of 64 gives
// the rows, the per-record log lines (with the records' numbers in the whole file) and the
// counts of the same phase over the origin loaded whole.
TEST_P(OriginBlocks, StoreWhatTheWholeOriginStores)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaBlocks = table(kColumns);
    auto viaWhole = table(kColumns);
    writeFile("origine.csv", originCsv(kRows));
    copies();
    rule(kindNumber(RuleKind::FixedValue), " ", "FISSO", params({ "Roma", "0", "0" }));
    rule(kindNumber(RuleKind::AutoIncrement), " ", "NUM", params({ "10" }));
    rule(kindNumber(RuleKind::AcceptOrigin), "NOTA", " ", params({ "0", "2", "Bari" }));

    ASSERT_NO_FATAL_FAILURE(runOnBlocks(*viaBlocks));
    const TImportManager::RunCounts blockCounts = pm.LastRunCounts;
    const QStringList blockLines = lines();

    runWhole(*viaWhole);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_TRUE(tookBatch()) << text().toStdString();
    EXPECT_TRUE(originHeldWhole(kRows));

    EXPECT_GT(pm.LastRunCounts.discarded, 0);
    expectSameRuns(*viaWhole, *viaBlocks, kCompared, blockLines, blockCounts);
    // The column types come from the whole file: the last record's text keeps PREZZO a text
    // (the accept test keeps the records of Bari, the first of them record 10).
    EXPECT_EQ(viaBlocks->column("PREZZO", "ID").value(0), qs("10,50"));
}

// A file of many records loaded whole has its columns written on threads of their own; read
// in blocks of 64 it is written one column after another: the same records either way, the
// values refused and cut told alike.
TEST_P(OriginBlocks, AWholeLoadOnThreadsStoresWhatTheBlocksStore)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    constexpr int kMany = 6000;
    auto viaBlocks = table(kColumns);
    auto viaWhole = table(kColumns);
    writeFile("origine.csv", originCsv(kMany));
    copies();

    ASSERT_NO_FATAL_FAILURE(runOnBlocks(*viaBlocks));
    const TImportManager::RunCounts blockCounts = pm.LastRunCounts;
    const QStringList blockLines = lines();

    runWhole(*viaWhole);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_TRUE(originHeldWhole(kMany));
    expectSameRuns(*viaWhole, *viaBlocks, kCompared, blockLines, blockCounts);
    EXPECT_EQ(viaWhole->column("ID", "ID").size(), kMany - 1);
}

// Plain copies alone, one of them into a field too short for its texts: the origin read in
// blocks (ahead of the writer, on a thread of its own) gives the rows and the cut lines, with
// the records' numbers, of the origin loaded whole.
TEST_P(OriginBlocks, PlainCopiesStoreWhatTheWholeOriginStores)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const char* columns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), PREZZO VARCHAR(20), "
                          "NOTA VARCHAR(6)";
    const char* compared = "ID, NOME, PREZZO, NOTA";
    auto viaBlocks = table(columns);
    auto viaWhole = table(columns);
    writeFile("origine.csv", originCsv(kRows));
    for (const char* f : { "ID", "NOME", "PREZZO", "NOTA" })
        copy(f, f);

    ASSERT_NO_FATAL_FAILURE(runOnBlocks(*viaBlocks));
    const TImportManager::RunCounts blockCounts = pm.LastRunCounts;
    const QStringList blockLines = lines();
    // (The field as the database names it.)
    const QString cut = qs(
        "[E54]Record [Org.P1].(1) nota: Forl\u00EC 1 Testo troncato alla dimensione del campo");
    EXPECT_TRUE(std::any_of(blockLines.begin(), blockLines.end(), [&](const QString& l) {
        return l.compare(cut, Qt::CaseInsensitive) == 0;
    })) << text().toStdString();

    runWhole(*viaWhole);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    expectSameRuns(*viaWhole, *viaBlocks, compared, blockLines, blockCounts);
    EXPECT_EQ(viaBlocks->column("ID", "ID").size(), kRows);
}

// Copy rules as a rule added with no parameters has them (trim on), into TEXT, a short
// column and a wider one: the origin read in blocks ahead of the writer, the texts trimmed
// there, gives the rows and the cut lines of the record loop over the origin loaded whole.
TEST_P(OriginBlocks, TrimmedCopiesStoreWhatTheRecordLoopStores)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const char* columns
        = "ID INTEGER NOT NULL PRIMARY KEY, NOME TEXT, PREZZO VARCHAR(60), NOTA VARCHAR(6)";
    const char* compared = "ID, NOME, PREZZO, NOTA";
    auto viaBlocks = table(columns);
    auto viaLoop = table(columns);
    writeFile("origine.csv", originCsv(kRows));
    const QString trim = QStringLiteral("0\x05"
                                        "1\x05"
                                        "0\x05");
    for (const char* f : { "ID", "NOME", "PREZZO", "NOTA" })
        rule(kindNumber(RuleKind::CopyFields), f, f, trim);

    ASSERT_NO_FATAL_FAILURE(runOnBlocks(*viaBlocks));
    const TImportManager::RunCounts blockCounts = pm.LastRunCounts;
    const QStringList blockLines = lines();

    runWhole(*viaLoop, true);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_FALSE(tookBatch());
    expectSameRuns(*viaBlocks, *viaLoop, compared, blockLines, blockCounts);
    EXPECT_EQ(viaBlocks->column("ID", "ID").size(), kRows);
}

// The record loop walks an origin read in blocks of 64 when its rules read each record once:
// copies, a fixed value, a counter, an accept test and a value refused near the end give the
// rows, the per-record log lines (with the records' numbers in the whole file) and the counts
// of the same phase over the origin loaded whole, and the origin is not held whole.
TEST_P(OriginBlocks, TheRecordLoopStoresWhatTheWholeOriginStores)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaBlocks = table(kColumns);
    auto viaWhole = table(kColumns);
    writeFile("origine.csv", originCsv(kRows));
    copies();
    rule(kindNumber(RuleKind::FixedValue), " ", "FISSO", params({ "Roma", "0", "0" }));
    rule(kindNumber(RuleKind::AutoIncrement), " ", "NUM", params({ "10" }));
    rule(kindNumber(RuleKind::AcceptOrigin), "NOTA", " ", params({ "0", "2", "Bari" }));
    pm.DisableOptimize = true;

    originNotOpen();
    openDest(*viaBlocks);
    run();
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_FALSE(tookBatch());
    EXPECT_FALSE(origin() && origin()->Active());
    const TImportManager::RunCounts blockCounts = pm.LastRunCounts;
    const QStringList blockLines = lines();

    runWhole(*viaWhole);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_FALSE(tookBatch());
    EXPECT_TRUE(originHeldWhole(kRows));

    EXPECT_GT(pm.LastRunCounts.discarded, 0);
    expectSameRuns(*viaBlocks, *viaWhole, kCompared, blockLines, blockCounts);
    EXPECT_EQ(viaBlocks->column("PREZZO", "ID").value(0), qs("10,50"));
}

// The record loop over an origin in blocks, a key repeated in record 450: the run fails naming
// that record and leaves the rows the loop leaves over the origin loaded whole.
TEST_P(OriginBlocks, TheRecordLoopFailsAtTheRefusedRecord)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaBlocks = table(kColumns);
    auto viaWhole = table(kColumns);
    writeFile("origine.csv", originCsv(600, 450));
    copies();
    pm.DisableOptimize = true;
    originNotOpen();
    openDest(*viaBlocks);
    run();
    ASSERT_FALSE(tookBatch());
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_FALSE(origin() && origin()->Active());
    QString blockError = pm.RunError;
    blockError.replace(viaBlocks->name, qs("<table>"), Qt::CaseInsensitive);

    runWhole(*viaWhole);
    EXPECT_TRUE(pm.RunFailed);
    QString wholeError = pm.RunError;
    wholeError.replace(viaWhole->name, qs("<table>"), Qt::CaseInsensitive);

    EXPECT_EQ(blockError, wholeError);
    EXPECT_TRUE(blockError.endsWith(qs(" RecNo.450"))) << blockError.toStdString();
    EXPECT_EQ(rowsOf(*viaBlocks, kCompared), rowsOf(*viaWhole, kCompared));
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

// A key repeated in record 450 fails its commit block: the blocks before it stay, the origin
// read in blocks reports the failure as the whole origin does.
TEST_P(OriginBlocks, AFailedBlockLeavesOnlyTheWholeBlocksBeforeIt)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaBlocks = table(kColumns);
    auto viaWhole = table(kColumns);
    writeFile("origine.csv", originCsv(600, 450));
    copies();

    originNotOpen();
    openDest(*viaBlocks);
    run();
    ASSERT_TRUE(tookBatch()) << text().toStdString();
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_FALSE(origin() && origin()->Active());
    // The messages, each table's name read "<table>".
    auto named = [](QStringList lines, const ScratchTable& t) {
        for (QString& l : lines)
            l.replace(t.name, qs("<table>"), Qt::CaseInsensitive);
        return lines;
    };
    const QStringList blockError = named({ pm.RunError }, *viaBlocks);
    const QStringList blockFailed = named(linesStarting(qs("[P1] Blocco dal record ")), *viaBlocks);
    const QStringList blockCommitted = linesStarting(qs("[P1] Record già scritti e confermati: "));

    runWhole(*viaWhole);
    EXPECT_TRUE(pm.RunFailed);

    EXPECT_EQ(viaBlocks->column("ID", "ID").size(), 400);
    EXPECT_EQ(viaWhole->column("ID", "ID").size(), 400);
    EXPECT_EQ(rowsOf(*viaBlocks, kCompared), rowsOf(*viaWhole, kCompared));
    ASSERT_EQ(blockFailed.size(), 1) << text().toStdString();
    EXPECT_TRUE(blockFailed.front().startsWith(qs("[P1] Blocco dal record 401 non scritto: ")))
        << blockFailed.front().toStdString();
    EXPECT_EQ(blockFailed, named(linesStarting(qs("[P1] Blocco dal record ")), *viaWhole));
    EXPECT_EQ(blockCommitted, linesStarting(qs("[P1] Record già scritti e confermati: ")));
    // The failure names the refused record, read again from the file for the origin in blocks.
    EXPECT_EQ(blockError, named({ pm.RunError }, *viaWhole));
    EXPECT_TRUE(blockError.front().endsWith(qs(" RecNo.450"))) << blockError.front().toStdString();
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

// The same failure in a phase of plain copies, whose origin is read ahead of the writer: the
// whole blocks before it stay and the failure names the refused record.
TEST_P(OriginBlocks, APlainPhaseFailsAtTheRefusedRecord)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto t = table("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), NOTA VARCHAR(40)");
    writeFile("origine.csv", originCsv(3000, 2450));
    for (const char* f : { "ID", "NOME", "NOTA" })
        copy(f, f);
    originNotOpen();
    openDest(*t);
    run();
    ASSERT_TRUE(tookBatch()) << text().toStdString();
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_FALSE(origin() && origin()->Active());
    EXPECT_EQ(t->column("ID", "ID").size(), 2400);
    const QStringList failed = linesStarting(qs("[P1] Blocco dal record "));
    ASSERT_EQ(failed.size(), 1) << text().toStdString();
    EXPECT_TRUE(failed.front().startsWith(qs("[P1] Blocco dal record 2401 non scritto: ")))
        << failed.front().toStdString();
    EXPECT_TRUE(pm.RunError.endsWith(qs(" RecNo.2450"))) << pm.RunError.toStdString();
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

// A number text copied into a decimal column (the last record makes the origin's column a text),
// converted where the origin is read ahead of the writer, whose value that column cannot hold
// (in record 2450 of a phase of plain copies):
// the run fails at that record, its line and the run's failure name it, and the whole blocks
// before it stay, as over the origin loaded whole.
TEST_P(OriginBlocks, APlainPhaseFailsAtTheValueItsFieldDoesNotTake)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const char* columns = "ID INTEGER NOT NULL PRIMARY KEY, M NUMERIC(18,4)";
    auto viaBlocks = table(columns);
    auto viaWhole = table(columns);
    QByteArray csv = "ID;M\r\n";
    for (int i = 1; i <= 3000; ++i)
        csv += QByteArray::number(i) + ';'
            + (i == 2450        ? QByteArray("1e30")
                    : i == 3000 ? QByteArray("n/d")
                                : QByteArray::number(i % 90))
            + "\r\n";
    writeFile("origine.csv", csv);
    copy("ID", "ID");
    rule(kindNumber(RuleKind::CopyFields), "M", "M", qs("0\x05") + qs("1\x05") + qs("0\x05"));
    const auto failedLines = [this](const ScratchTable& t) {
        QStringList out = linesStarting(qs("[E411]"));
        out += linesStarting(qs("[P1] Blocco dal record "));
        for (QString& l : out)
            l.replace(t.name, qs("<table>"), Qt::CaseInsensitive);
        return out;
    };

    originNotOpen();
    openDest(*viaBlocks);
    run();
    ASSERT_TRUE(tookBatch()) << text().toStdString();
    EXPECT_TRUE(pm.RunFailed);
    const QString blockError = QString(pm.RunError).replace(viaBlocks->name, qs("<table>"));
    const QStringList blockLines = failedLines(*viaBlocks);

    runWhole(*viaWhole);
    ASSERT_TRUE(tookBatch()) << text().toStdString();
    EXPECT_TRUE(pm.RunFailed);

    EXPECT_EQ(viaBlocks->column("ID", "ID").size(), 2400);
    EXPECT_EQ(rowsOf(*viaBlocks, "ID, M"), rowsOf(*viaWhole, "ID, M"));
    ASSERT_EQ(blockLines.size(), 2) << text().toStdString();
    EXPECT_TRUE(blockLines.front().contains(qs("(Rec.Org.No:2450)"))) << text().toStdString();
    EXPECT_TRUE(blockLines.back().startsWith(qs("[P1] Blocco dal record 2401 non scritto: ")))
        << blockLines.back().toStdString();
    EXPECT_EQ(blockLines, failedLines(*viaWhole));
    EXPECT_TRUE(blockError.endsWith(qs(" RecNo.2450"))) << blockError.toStdString();
    EXPECT_EQ(blockError.toStdString(),
        QString(pm.RunError).replace(viaWhole->name, qs("<table>")).toStdString());
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

// Values made ahead of the move on other threads (an increment, a substring, a series and a
// mixed text of origin fields), over blocks of 64 records and stretches that cross them: the
// rows, the log lines of the values cut or refused (made again in their place) and the counts
// of the record loop over the origin loaded whole.
TEST_P(OriginBlocks, ValuesMadeAheadStoreWhatTheRecordLoopStores)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaBlocks = table(kColumns);
    auto viaLoop = table(kColumns);
    writeFile("origine.csv", originCsv(kRows));
    for (const char* f : { "ID", "NOME", "PREZZO", "DATA" })
        copy(f, f);
    rule(kindNumber(RuleKind::Increment), "QTA", "QTA", params({ "5" }));
    ruleparams::SubstringParams part;
    part.start = QStringList { qs("Forl") };
    part.notFound = 1;
    rule(kindNumber(RuleKind::Substring), "NOTA", "NOTA", part.encode());
    // Longer than the field at times: cut and told.
    ruleparams::SeriesParams series;
    series.byPosition = true;
    series.startPosition = qs("3");
    series.count = qs("12");
    rule(kindNumber(RuleKind::Series), "NOME", "FISSO", series.encode());
    // The number in the name, none in some.
    ruleparams::MixedTextParams number;
    number.method = 0;
    rule(kindNumber(RuleKind::MixedText), "NOME", "NUM", number.encode());

    ASSERT_NO_FATAL_FAILURE(runOnBlocks(*viaBlocks));
    const TImportManager::RunCounts blockCounts = pm.LastRunCounts;
    const QStringList blockLines = lines();
    EXPECT_FALSE(blockLines.isEmpty());

    runWhole(*viaLoop, true);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_FALSE(tookBatch());
    expectSameRuns(*viaLoop, *viaBlocks, kCompared, blockLines, blockCounts);
    EXPECT_EQ(viaBlocks->column("NUM", "ID").value(11), qs("12"));
}

// An expression reads the record in hand only (its text cannot hold a query of the table): with
// a fixed value beside it, the origin is read in blocks by either path, and both store what
// the record loop stores over the origin loaded whole, into a number field and a text field
// (the value's text, and a fixed text of characters past ASCII, handed on as the writer's
// bytes).
TEST_P(OriginBlocks, AnExpressionOfTheRecordStoresWhatTheWholeOriginStores)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaBlocks = table(kColumns);
    auto viaLoopBlocks = table(kColumns);
    auto viaLoop = table(kColumns);
    writeFile("origine.csv", originCsv(kRows));
    for (const char* f : { "ID", "NOME", "PREZZO", "DATA" })
        copy(f, f);
    rule(kindNumber(RuleKind::Expression), " ", "NUM", qs("ID * 2"));
    rule(kindNumber(RuleKind::Expression), " ", "NOTA", qs("QTA - 7"));
    rule(kindNumber(RuleKind::FixedValue), " ", "FISSO", params({ "Forl\u00ec", "0", "0" }));

    ASSERT_NO_FATAL_FAILURE(runOnBlocks(*viaBlocks));
    const TImportManager::RunCounts blockCounts = pm.LastRunCounts;
    const QStringList blockLines = lines();

    pm.DisableOptimize = true;
    originNotOpen();
    openDest(*viaLoopBlocks);
    run();
    pm.DisableOptimize = false;
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_FALSE(tookBatch());
    EXPECT_FALSE(origin() && origin()->Active());
    const TImportManager::RunCounts loopBlockCounts = pm.LastRunCounts;
    const QStringList loopBlockLines = lines();

    runWhole(*viaLoop, true);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_TRUE(originHeldWhole(kRows));
    expectSameRuns(*viaLoop, *viaBlocks, kCompared, blockLines, blockCounts);
    expectSameRuns(*viaLoop, *viaLoopBlocks, kCompared, loopBlockLines, loopBlockCounts);
    EXPECT_EQ(viaBlocks->column("NUM", "ID").value(10), qs("22"));
    EXPECT_EQ(viaBlocks->column("FISSO", "ID").value(10), QStringLiteral("Forl\u00ec"));
}

// Values made where the origin is read ahead whose writer tells something or fails on some
// records (a substring cut to its field, an expression giving a text for an integer field) are
// made again in their place, over a copy of their record; those longer than their field (an
// expression's) are cut as the field cuts them. Either way the run logs, counts, stores and
// fails as the batch path over the origin loaded whole does.
TEST_P(OriginBlocks, AValueCutOrFailingWhereTheOriginIsReadIsMadeAgain)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    ruleparams::SubstringParams part;
    part.start = QStringList { qs("C") };
    part.notFound = 1;
    struct Case {
        const char* name;
        RuleSpec rule;
        bool fails;
        bool tells = true; // a line of the log names a record
    };
    const Case cases[] = {
        { "cut", { kindNumber(RuleKind::Substring), "NOME", "FISSO", part.encode() }, false },
        { "expressionCut",
            { kindNumber(RuleKind::Expression), " ", "FISSO", qs("NOME + ' ' + PREZZO") }, false,
            false },
        { "failing",
            { kindNumber(RuleKind::Expression), " ", "NUM", qs("IIf(ID = 450, NOME, ID)") }, true },
    };
    std::vector<std::unique_ptr<ScratchTable>> tables;
    for (size_t i = 0; i < 2 * std::size(cases); ++i)
        tables.push_back(table(kColumns));
    writeFile("origine.csv", originCsv(600));
    const auto rules = [&](const Case& c) {
        pm.MapRegole.clear();
        for (const char* f : { "ID", "NOME", "PREZZO", "NOTA" })
            copy(f, f);
        rule(c.rule.kind, c.rule.origine, c.rule.destinazione, c.rule.parametri);
        rule(kindNumber(RuleKind::FixedValue), " ", "DATA", params({ "01/02/2024", "0", "0" }));
    };
    // Every case in blocks first (the runs over the whole origin leave it open).
    struct Run {
        TImportManager::RunCounts counts;
        std::string told;
        QString error;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        rules(c);
        originNotOpen();
        openDest(*tables[2 * i]);
        run();
        ASSERT_TRUE(tookBatch()) << text().toStdString();
        EXPECT_FALSE(origin() && origin()->Active());
        EXPECT_EQ(pm.RunFailed, c.fails) << text().toStdString();
        runs.push_back({ pm.LastRunCounts, recordLines(lines(), tables[2 * i]->name),
            QString(pm.RunError)
                .replace(tables[2 * i]->name, qs("<table>"), Qt::CaseInsensitive) });
        EXPECT_EQ(runs.back().told.empty(), !c.tells) << text().toStdString();
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ScratchTable& viaBlocks = *tables[2 * i];
        ScratchTable& viaWhole = *tables[2 * i + 1];
        rules(c);
        runWhole(viaWhole);
        EXPECT_EQ(pm.RunFailed, c.fails);
        EXPECT_EQ(rowsOf(viaBlocks, kCompared), rowsOf(viaWhole, kCompared));
        EXPECT_EQ(runs[i].told, recordLines(lines(), viaWhole.name)) << text().toStdString();
        EXPECT_EQ(pm.LastRunCounts.inserted, runs[i].counts.inserted);
        EXPECT_EQ(pm.LastRunCounts.discarded, runs[i].counts.discarded);
        // A failure names the record that failed.
        EXPECT_EQ(runs[i].error,
            QString(pm.RunError).replace(viaWhole.name, qs("<table>"), Qt::CaseInsensitive));
        EXPECT_FALSE(dest.imp.Connection->InTransaction());
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, OriginBlocks, ::testing::Values(kSqlite, kPostgres, kMariaDb),
    [](const auto& info) { return std::string(info.param.name); });

// Phases whose rules need the whole origin (a copy from the next record, on either path) find
// it loaded whole, as before.
struct WholeCase {
    const char* name;
    RuleSpec rule;
    bool recordLoop;
    int stored;
};

class WholeOrigin : public BlockRuns, public ::testing::WithParamInterface<WholeCase> { };

TEST_P(WholeOrigin, IsLoadedForAPhaseThatNeedsIt)
{
    const WholeCase& c = GetParam();
    auto t = table(kColumns);
    writeFile("origine.csv", originCsv(kRows));
    copy("ID", "ID");
    copy("NOME", "NOME");
    rule(c.rule.kind, c.rule.origine, c.rule.destinazione, c.rule.parametri);
    pm.DisableOptimize = c.recordLoop;
    originNotOpen();
    openDest(*t);
    run();
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(tookBatch(), !c.recordLoop);
    EXPECT_TRUE(originHeldWhole(kRows));
    EXPECT_EQ(t->column("ID", "ID").size(), c.stored);
}

const WholeCase kWholeCases[] = {
    { "CopyFromTheNextRecord",
        { kindNumber(RuleKind::CopyFromNext), "NOTA", "NOTA", params({ "1" }) }, false, kRows },
    { "RecordLoopCopyFromTheNextRecord",
        { kindNumber(RuleKind::CopyFromNext), "NOTA", "NOTA", params({ "1" }) }, true, kRows },
};

INSTANTIATE_TEST_SUITE_P(Rules, WholeOrigin, ::testing::ValuesIn(kWholeCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace originblockstest
