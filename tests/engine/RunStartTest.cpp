// The start and stop buttons and the origin-file rules at the end of a run: the origin file
// is deleted or moved only once the destination holds the records.

#include "RunBench.h"

#include "project/core/RuleListModel.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace runtest;

namespace runstarttest {

namespace {

// Runs one phase from a delimited file into an SQLite table, started by a button click or by
// calling Importa directly. Each test calls open() to write the file and connect both sides, then
// adds its rules, then runs. Results are read from the table, the buttons and the disk. The
// primary key on ID is the means of failure: a file that repeats a key makes the run fail partway.
class StartStop : public RunTest {
protected:
    StartStop()
    {
        pm.SetAvvio(&start);
        pm.SetFerma(&stop);
    }
    // Can be called again within a test: it writes clienti.csv anew, even if a run has removed it,
    // and points both sides at the same places.
    void open(const QByteArray& csv)
    {
        writeFile("clienti.csv", csv);
        org.csv(dir.path(), qs("CLIENTI.CSV"));
        dest.database("SQLLite Native", db, std::nullopt, table.name);
    }
    Button start;
    Button stop;
    // Must stay above the table, whose initialiser uses this path; members are initialised in the
    // order of their declaration.
    QString db = path("dest.sqlite");
    ScratchTable table { qs("SQLite"), db, std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)") };
};

TEST_F(StartStop, StartButtonRunsThePhaseAndComesBack)
{
    open("ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    copy("ID", "ID");
    copy("NOME", "NOME");
    int started = 0;
    int ended = 0;
    pm.OnStartImport = [&](QObject*) { ++started; };
    pm.OnEndImport = [&](QObject*) { ++ended; };
    // Set beforehand so that the check after the click proves the start resets it; otherwise the
    // flag could be false just because nothing had touched it.
    pm.StopImport = true;
    // The record loop gives the start button its caption back (the batch run leaves it).
    pm.DisableOptimize = true;
    start.click();
    EXPECT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    // The start clears an earlier stop.
    EXPECT_FALSE(pm.StopImport);
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("Anna"), qs("Bruno") }));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(start.m_enabled);
    EXPECT_FALSE(stop.m_visible);
    EXPECT_EQ(start.m_caption, qs("Avvio Importazione fase:P1 prg:"));
}

TEST_F(StartStop, StopButtonSetsBothFlags)
{
    stop.click();
    EXPECT_TRUE(pm.StopImport);
    EXPECT_TRUE(pm.StopImport2);
    EXPECT_FALSE(stop.m_visible);
}

TEST_F(StartStop, NoTickedRuleRunsNothing)
{
    open("ID;NOME\r\n1;Anna\r\n");
    RuleListModel list;
    pm.SetListBoxRegole(&list);
    pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
    // Unticks the only rule, leaving a list that is not empty but has nothing to run.
    list.SetChecked(0, false);
    int started = 0;
    pm.OnStartImport = [&](QObject*) { ++started; };
    start.click();
    // The list is local to this test while the manager belongs to the fixture, so it is detached
    // before it goes out of scope.
    pm.SetListBoxRegole(nullptr);
    // The refusal comes before the start event, yet the run still counts as failed.
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_TRUE(lines().contains(qs("No rules checked")));
    EXPECT_TRUE(table.column("ID", "ID").isEmpty());
}

TEST_F(StartStop, FailedRunStillGivesTheButtonsBack)
{
    open("ID;NOME\r\n1;Anna\r\n1;Doppio\r\n");
    copy("ID", "ID");
    int ended = 0;
    pm.OnEndImport = [&](QObject*) { ++ended; };
    start.click();
    EXPECT_TRUE(pm.RunFailed);
    // The end event fires once for a failed run too, so a listener can rely on it to restore its
    // state.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(start.m_enabled);
    EXPECT_FALSE(stop.m_visible);
}

TEST_F(StartStop, OriginFileIsDeletedOnlyAfterTheDestinationWasSaved)
{
    open("ID;NOME\r\n1;Anna\r\n1;Doppio\r\n");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::DeleteOriginFile), "Cancella file origine", " ", QString());
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_TRUE(QFileInfo::exists(path("clienti.csv")));

    // The rules of the first run stay in the manager; without this, the copy and delete rules
    // would be there twice.
    pm.MapRegole.clear();
    // Closes the origin still open from the failed run before its file is rewritten.
    org.imp.SetActive(false);
    open("ID;NOME\r\n2;Bruno\r\n");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::DeleteOriginFile), "Cancella file origine", " ", QString());
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    // Key 2 alone also shows that row 1, inserted before the duplicate stopped the first run, was
    // not kept.
    EXPECT_EQ(table.column("ID", "ID"), QStringList { qs("2") });
    EXPECT_FALSE(QFileInfo::exists(path("clienti.csv")));
}

TEST_F(StartStop, OriginFileRenamedToIII)
{
    open("ID;NOME\r\n2;Bruno\r\n");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::ChangeOriginExtension), "Rinomina file origine", " ", QString());
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("clienti.csv")));
    // Only the extension changes: the file keeps its lower-case name from the disk, although the
    // origin was opened as CLIENTI.CSV.
    EXPECT_TRUE(QFileInfo::exists(path("clienti.III")));
}

} // namespace

} // namespace runstarttest
