// One phase run end to end on real endpoints: a delimited file into SQLite with the record
// loop (DisableOptimize), its tests and their log lines, the summary, a run that fails
// midway, a stop, and a phase refused because it uses a kind this build cannot run.

#include "RunBench.h"
#include "common/ShippedLanguage.h"

#include "endpoints/core/DataSourceLink.h"
#include "engine/core/RecordWriterTable.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/RuleListModel.h"

#include <QRegularExpression>
#include <QTimer>

using namespace runtest;

namespace runlooptest {

namespace {

const QChar k4(0x0004);

struct GridLink : DataSourceLink {
    void setDataSet(plat::DataSet* ds) override { m_ds = ds; }
    plat::DataSet* dataSet() const override { return m_ds; }
    plat::DataSet* m_ds = nullptr;
};

// These runs pin the record loop (BatchRunTest runs phases on the batch path).
class CsvToSqlite : public RunTest {
protected:
    CsvToSqlite() { pm.DisableOptimize = true; }
    void open(const QByteArray& csv, int limit = 0)
    {
        writeFile("clienti.csv", csv);
        org.csv(dir.path(), qs("CLIENTI.CSV"));
        dest.database("SQLLite Native", db, std::nullopt, table.name, limit);
    }
    QString db = path("dest.sqlite");
    ScratchTable table { qs("SQLite"), db, std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40)") };
};

TEST_F(CsvToSqlite, CopiesEveryRecordAndWritesTheSummary)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n3;Carla;Bari\r\n");
    copy("ID", "ID");
    copy("NOME", "NOME");
    copy("CITTA", "CITTA");
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("Anna"), qs("Bruno"), qs("Carla") }));
    EXPECT_EQ(table.column("CITTA", "ID"), (QStringList { qs("Roma"), qs("Pisa"), qs("Bari") }));
    ASSERT_GE(lines().size(), 4);
    EXPECT_EQ(lines()[0], qs("Avvio Importazione fase:P1 prg:"));
    EXPECT_EQ(lines()[1], qs("Controllo Macro Regole"));
    EXPECT_EQ(lines()[2], qs("P1 Elaborati:3 Importare n.3 Updating:0 deleting:0 discarded:0"));
    EXPECT_TRUE(QRegularExpression(qs("^Time:\\d+:\\d+:\\d+\\.\\d+$")).match(lines()[3]).hasMatch())
        << lines()[3].toStdString();
    EXPECT_EQ(pm.LastRunCounts.inserted, 3);
    EXPECT_TRUE(pm.ImportFinished);
}

TEST_F(CsvToSqlite, SummaryGoesToTheRunSummaryOnlyWhenAsked)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    copy("ID", "ID");
    pm.Importa(true, false, nullptr);
    ASSERT_EQ(pm.RunSummary.size(), 2);
    EXPECT_EQ(
        pm.RunSummary[0], qs("P1 Elaborati:1 Importare n.1 Updating:0 deleting:0 discarded:0"));
    EXPECT_TRUE(pm.RunSummary[1].startsWith(qs("Time:")));
}

TEST_F(CsvToSqlite, RejectedRecordIsLoggedAndCountedAsDiscarded)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n3;Carla;Roma\r\n");
    copy("ID", "ID");
    copy("NOME", "NOME");
    // Accept the record when CITTA equals "Roma".
    rule(kindNumber(RuleKind::AcceptOrigin), "CITTA", " ", params({ "0", "2", "Roma" }));
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("Anna"), qs("Carla") }));
    // Without a discarded-records grid the test logs its own line before the loop's.
    EXPECT_EQ(linesStarting(qs("[E44]")),
        (QStringList { qs("[E44] Record [ scartata:] != Roma"),
            qs("[E44]Record [Prg.P1].(Rec.Org.No:2) scartato - CITTA  != Roma") }))
        << text().toStdString();
    EXPECT_EQ(linesStarting(qs("[P1]")), QStringList { qs("[P1] Record scartato 1 di 3") });
    EXPECT_TRUE(
        lines().contains(qs("P1 Elaborati:3 Importare n.2 Updating:0 deleting:0 discarded:1")))
        << text().toStdString();
}

// The same run in English: the log's words change, its codes and the shape of its lines
// do not.
TEST_F(CsvToSqlite, RunLogInEnglishKeepsItsCodesAndLayout)
{
    const testsupport::ShippedLanguage english("en");
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n3;Carla;Roma\r\n");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::AcceptOrigin), "CITTA", " ", params({ "0", "2", "Roma" }));
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(linesStarting(qs("[E44]")),
        (QStringList { qs("[E44] Record [ discarded:] != Roma"),
            qs("[E44]Record [Prg.P1].(Rec.Org.No:2) discarded - CITTA  != Roma") }))
        << text().toStdString();
    EXPECT_EQ(linesStarting(qs("[P1]")), QStringList { qs("[P1] Record discarded 1 of 3") });
    EXPECT_TRUE(lines().contains(qs("Macro Rules check"))) << text().toStdString();
    EXPECT_TRUE(lines().contains(qs("P1 Processed:3 Import n.2 Updating:0 deleting:0 discarded:1")))
        << text().toStdString();
}

TEST_F(CsvToSqlite, DuplicateIsCopiedToTheDuplicatesGridAndLogged)
{
    table.exec(qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (9, 'bruno')"));
    // The destination's rows are read, so that the test can find them.
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2; Bruno ;Pisa\r\n", -1);
    plat::MemTable dupTable;
    dupTable.FieldDefs().Add(qs("ID"), plat::FieldType::ftInteger);
    dupTable.FieldDefs().Add(qs("NOME"), plat::FieldType::ftString, 40);
    dupTable.CreateDataSet();
    GridLink grid;
    grid.setDataSet(&dupTable);
    dest.imp.DataSourceDup = &grid;
    copy("ID", "ID");
    copy("NOME", "NOME");
    // Discard when the trimmed NOME is already in NOME (any case): whole value compared.
    rule(kindNumber(RuleKind::DiscardExisting), "NOME", "NOME", qs("0") + QChar(0x0001) + qs("1"));
    pm.Importa(false, false, nullptr);
    dest.imp.DataSourceDup = nullptr;

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("Anna"), qs("bruno") }));
    EXPECT_EQ(linesStarting(qs("[E43]")),
        QStringList { qs("[E43] Record [Prg.P1].(Rec.Org.No:2) scartato - duplicato") });
    ASSERT_EQ(linesStarting(qs("[E193]")).size(), 1) << text().toStdString();
    EXPECT_TRUE(linesStarting(qs("[E193]"))[0].startsWith(
        qs("[E193] 1[Anna] RecNo org not found CheckScarta - ")));
    ASSERT_EQ(dupTable.RecordCount(), 1);
    dupTable.First();
    EXPECT_EQ(dupTable.FieldByName(qs("NOME"))->AsString(), qs("bruno"));
}

TEST_F(CsvToSqlite, ConstraintViolationMidwayRollsBackAndFails)
{
    table.exec(qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (7, 'Prima')"));
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n1;Doppio;Bari\r\n4;Dario;Bari\r\n");
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);

    EXPECT_TRUE(pm.RunFailed);
    EXPECT_TRUE(pm.RunError.endsWith(qs(" RecNo.3"))) << pm.RunError.toStdString();
    // Nothing of the failed run is left; what was there before stays.
    EXPECT_EQ(table.column("NOME", "ID"), QStringList { qs("Prima") });
    EXPECT_EQ(linesStarting(qs("[P1] Importazione non riuscita: ")).size(), 1)
        << text().toStdString();
    EXPECT_TRUE(linesStarting(qs("P1 Elaborati:")).isEmpty());
    // The run itself asks nothing when it may not ask the user.
    for (const auto& question : ui->questions())
        EXPECT_FALSE(question.text.contains(qs("RecNo."))) << question.text.toStdString();
    EXPECT_TRUE(pm.ImportFinished);
}

// Many records go into SQLite in statements of many rows each: the record named for a refused
// one is still the refused one, wherever it falls (first or last of a statement, in the
// middle of one, among the few left over after the full statements).
class ManyRecordsToSqlite : public CsvToSqlite, public ::testing::WithParamInterface<int> { };

TEST_P(ManyRecordsToSqlite, AConstraintViolationNamesTheRefusedRecord)
{
    const int refused = GetParam();
    table.exec(qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (100000, 'Prima')"));
    QByteArray csv = "ID;NOME;CITTA\r\n";
    for (int i = 1; i <= 180; ++i)
        csv += QByteArray::number(i == refused ? 100000 : i) + ";Nome " + QByteArray::number(i)
            + ";Roma\r\n";
    open(csv);
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);

    EXPECT_TRUE(pm.RunFailed);
    EXPECT_TRUE(pm.RunError.endsWith(qs(" RecNo.%1").arg(refused))) << pm.RunError.toStdString();
    EXPECT_TRUE(pm.RunError.contains(qs("UNIQUE"))) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), QStringList { qs("Prima") });
    EXPECT_EQ(linesStarting(qs("[P1] Importazione non riuscita: ")).size(), 1)
        << text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Where, ManyRecordsToSqlite, ::testing::Values(1, 50, 51, 123, 150, 151, 180));

TEST_F(CsvToSqlite, StopEndsTheLoopAfterTheCurrentRecordAndStillSaves)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n3;Carla;Bari\r\n");
    copy("ID", "ID");
    copy("NOME", "NOME");
    // The click waits in the event queue, as a click does while the loop runs.
    QTimer::singleShot(0, &pm, [this] { pm.ClickFerma(); });
    pm.Importa(false, false, nullptr);

    // The records written are kept; the run did not finish and is a failed one, saying where
    // it stopped.
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(pm.RunError, qs("[P1] Importazione interrotta dopo il record 1 di 3"));
    EXPECT_TRUE(lines().contains(pm.RunError)) << text().toStdString();
    EXPECT_TRUE(pm.StopImport);
    EXPECT_EQ(table.column("NOME", "ID"), QStringList { qs("Anna") });
    EXPECT_TRUE(
        lines().contains(qs("P1 Elaborati:1 Importare n.1 Updating:0 deleting:0 discarded:0")));
}

// A kind the run uses but this build cannot run yet; 0 when every kind runs.
TTipoRegola unavailableKind()
{
    for (TTipoRegola k = 1; k < 128; ++k)
        if (!recordwriters::available(k))
            return k;
    return 0;
}

TEST_F(CsvToSqlite, PhaseWithAKindNotYetAvailableIsRefusedBeforeItStarts)
{
    const TTipoRegola missing = unavailableKind();
    if (missing == 0)
        GTEST_SKIP() << "every kind the run uses is available";
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    copy("ID", "ID");
    rule(missing, "NOME", "NOME", params({ "1" }));
    pm.Importa(false, false, nullptr);

    EXPECT_TRUE(pm.RunFailed);
    EXPECT_TRUE(table.column("NOME", "ID").isEmpty());
    const QString kind = qs(": ") + QString::number(missing) + qs(" (");
    ASSERT_EQ(
        linesStarting(qs("[P1] Tipo di regola non disponibile in questa versione: ")).size(), 1)
        << text().toStdString();
    EXPECT_TRUE(lines()[0].contains(kind)) << lines()[0].toStdString();
    EXPECT_TRUE(pm.RunError.contains(QString::number(missing) + qs(" (")));
    EXPECT_TRUE(linesStarting(qs("Avvio Importazione")).isEmpty());
}

TEST_F(CsvToSqlite, InactiveRuleOfAMissingKindDoesNotStopThePhase)
{
    const TTipoRegola missing = unavailableKind();
    if (missing == 0)
        GTEST_SKIP() << "every kind the run uses is available";
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    copy("ID", "ID");
    const int n = rule(missing, "NOME", "NOME", params({ "1" }));
    pm.MapRegole[n].Attiva = false;
    pm.Importa(false, false, nullptr);
    EXPECT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("ID", "ID"), QStringList { qs("1") });
}

TEST_F(CsvToSqlite, RejectedDestinationRecordIsNotWritten)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;;Pisa\r\n");
    copy("ID", "ID");
    copy("NOME", "NOME");
    // Kind 14: accept when the destination NOME is not empty.
    rule(kindNumber(RuleKind::AcceptDestination), " ", "NOME", params({ "0", "1" }));
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), QStringList { qs("Anna") });
    EXPECT_EQ(linesStarting(qs("[E44] Record [")).size(), 1);
    EXPECT_EQ(pm.LastRunCounts.discarded, 1);
}

TEST_F(CsvToSqlite, NewRecordRuleMakesTwoDestinationRecordsFromOne)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::ExtraRecord), " ", " ", QString());
    copy("CITTA", "NOME");
    // The second record takes its key from a field the origin gives as a number + 1: here
    // the test only needs distinct keys, so the origin's ID goes into the second record too
    // through a primary key left to SQLite.
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("NOME", "NOME"), (QStringList { qs(""), qs("Roma") }));
    EXPECT_EQ(pm.LastRunCounts.inserted, 2);
}

} // namespace

namespace {

TEST_F(CsvToSqlite, OriginFilterAppliesToTheRunOnlyAndIsLogged)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n3;Carla;Roma\r\n");
    copy("ID", "ID");
    copy("NOME", "NOME");
    plat::installSqliteFilterEvaluator();
    rule(kindNumber(RuleKind::OriginFilter), " ", " ", params({ "CITTA = 'Roma'" }));
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("Anna"), qs("Carla") }));
    EXPECT_TRUE(lines().contains(qs("Filtra Record..")));
    EXPECT_TRUE(lines().contains(qs("Record filtrati")));
    bool isMemory = false;
    EXPECT_FALSE(org.imp.GetDB(isMemory)->Filtered());
}

} // namespace

// Writers of other parts reach the records through the loop's one table: an origin edit
// before the copy, a fixed value, and a lookup whose missing key discards the record.
TEST_F(CsvToSqlite, TextValueAndLookupRulesRunInRuleOrder)
{
    writeFile("citta.csv", "COD;NOMECITTA\r\nRM;Roma Nord\r\nPI;Pisa\r\n");
    open("ID;NOME;CITTA\r\n1;Anna;RM\r\n2;Bruno;PI\r\n3;Carla;XX\r\n");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::FixedValue), " ", "NOME", params({ "fisso", "0", "0" }));
    // Source, table, key, result, link, from the destination, its fields, characters,
    // discard when missing, trim, condition, key cut.
    rule(kindNumber(RuleKind::Lookup), "CITTA", "CITTA",
        params({ "0", "CITTA.CSV", "COD", "NOMECITTA", "7", "0", " ", "0", "1", "0", " ", " " }));
    ASSERT_TRUE(org.imp.GetTableNames()); // the lookup table is one of the folder's tables
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("fisso"), qs("fisso") }))
        << text().toStdString();
    EXPECT_EQ(table.column("CITTA", "ID"), (QStringList { qs("Roma Nord"), qs("Pisa") }));
}

namespace {

// Which of the run's own lines a watched run, a silent run and a run collecting its report
// for a file write.
struct LogCase {
    const char* name;
    bool silent;
    bool reportFile;
    bool start, macro, emptied, rejected, cancelled, summary;
};

std::ostream& operator<<(std::ostream& os, const LogCase& c)
{
    return os << c.name;
}

class RunLogLines : public CsvToSqlite, public ::testing::WithParamInterface<LogCase> { };

TEST_P(RunLogLines, FollowTheRunsMode)
{
    const LogCase& c = GetParam();
    table.exec(qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (7, 'Prima')"));
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
    rule(kindNumber(RuleKind::EmptyDestination), "Svuota tabella destinazione", " ", qs(" "));
    copy("ID", "ID");
    copy("NOME", "NOME");
    rule(kindNumber(RuleKind::AcceptOrigin), "CITTA", " ", params({ "0", "2", "Roma" }));
    pm.SetImportazioneHide(c.silent);
    pm.ReportToFile = c.reportFile;
    pm.Importa(false, false, nullptr);
    pm.SetImportazioneHide(false);
    pm.ReportToFile = false;

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(table.column("NOME", "ID"), QStringList { qs("Anna") });
    const auto has = [this](const char* line) { return lines().contains(qs(line)); };
    EXPECT_EQ(has("Avvio Importazione fase:P1 prg:"), c.start) << text().toStdString();
    EXPECT_EQ(has("Controllo Macro Regole"), c.macro);
    EXPECT_EQ(has("Svuota tabella destinazione.."), c.emptied);
    EXPECT_EQ(has("Cancellati: 1"), c.emptied);
    // The accept test's own line does not look at the silent flag.
    EXPECT_TRUE(has("[E44] Record [ scartata:] != Roma"));
    EXPECT_EQ(has("[E44]Record [Prg.P1].(Rec.Org.No:2) scartato - CITTA  != Roma"), c.rejected);
    EXPECT_EQ(has("[P1] Record scartato 1 di 2"), c.cancelled);
    EXPECT_EQ(has("P1 Elaborati:2 Importare n.1 Updating:0 deleting:0 discarded:1"), c.summary);
    EXPECT_EQ(linesStarting(qs("Time:")).size(), c.summary ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunLogLines,
    ::testing::Values(LogCase { "Watched", false, false, true, true, true, true, true, true },
        // A run nobody watches logs its start, its records and its summary as a watched one.
        LogCase { "Silent", true, false, true, false, false, true, true, true },
        LogCase { "ReportFile", false, true, true, false, true, true, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvToSqlite, EmptyRuleListIsToldUnlessTheCheckIsSkipped)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    RuleListModel list;
    pm.SetListBoxRegole(&list);
    pm.Importa(false, false, nullptr);
    EXPECT_EQ(lines(), QStringList { qs("Impostare le regola di importazione") });

    log.ClearR();
    pm.Importa(false, true, nullptr);
    EXPECT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_TRUE(lines().contains(qs("Avvio Importazione fase:P1 prg:"))) << text().toStdString();
    // With nothing to apply each origin record still gives one (empty) destination record.
    EXPECT_TRUE(
        lines().contains(qs("P1 Elaborati:1 Importare n.1 Updating:0 deleting:0 discarded:0")))
        << text().toStdString();
    pm.SetListBoxRegole(nullptr);
}

} // namespace

} // namespace runlooptest
