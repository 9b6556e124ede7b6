// The batch path into SQLite writes on a thread of its own, and the move's commits run there
// too, behind the rows handed before them, while the move goes on. Each case runs one phase
// twice with a commit after every block: once with the statements and commits on the move's
// own thread, once on the writing thread. A refusal found after later commits were asked
// for, a failure of the move's own, a stop, and a destination emptied before the move leave
// the same rows, the same failure, the same log lines and the same counts.

#include "BothPaths.h"

#include "endpoints/core/ProgressSink.h"
#include "engine/core/TFDBatchMoveDataSetWriterQV.h"
#include "platform/db/BatchMoveSQLWriter.h"

using namespace runtest;

namespace sqlitecommitstest {

namespace {

const char* const kColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), M NUMERIC(18,4)";
const char* const kCompared = "ID, NOME, M";
const std::vector<const char*> kOldRows { "90001, 'old1', 1", "90002, 'old2', 2",
    "90003, 'old3', 3" };

struct Case {
    const char* name;
    int rows;
    int duplicate; // the record that repeats the first one's key; 0 for none
    int tooLarge; // the record whose number its column does not take; 0 for none
    int stopAt; // the progress step (of 200 records) the stop button is pressed at; 0: none
    bool emptied; // the phase empties the destination first
    int stored; // the rows the destination holds afterwards (-1: its old rows)
};

const Case kCases[] = {
    { "Whole", 4000, 0, 0, 0, false, 4000 },
    // Refused while the move is blocks ahead, with their commits asked for.
    { "RefusedLate", 4000, 3150, 0, 0, false, 3000 },
    { "MoveFails", 4000, 0, 2450, 0, false, 2400 },
    { "Stopped", 4000, 0, 0, 10, false, 2000 },
    // The emptying is final only with a block: the first block refused keeps the old rows.
    { "EmptiedThenRefusedFirst", 4000, 150, 0, 0, true, -1 },
    { "EmptiedThenRefusedLate", 4000, 2450, 0, 0, true, 2400 },
};

struct StopAt : ProgressSink {
    StopAt(TImportManager& pm, int step)
        : pm(pm)
        , step(step)
    {
    }
    void setRange(int, int) override { }
    void setPosition(int position) override
    {
        if (step > 0 && position == step)
            pm.ClickFerma();
    }
    void setVisible(bool) override { }
    TImportManager& pm;
    int step;
};

struct Outcome {
    QStringList rows;
    bool failed = false;
    QString error;
    QStringList lines; // the run's own lines, the table's name replaced
    TImportManager::RunCounts counts;
    qint64 commitsBehind = 0;
};

class SqliteCommits : public BatchFixture, public ::testing::WithParamInterface<Case> {
protected:
    SqliteCommits() { TFDBatchMoveDataSetWriterQV::DefaultCommitInterval = 0; }
    ~SqliteCommits() override
    {
        TFDBatchMoveDataSetWriterQV::DefaultCommitInterval = m_savedInterval;
        plat::BatchMoveSQLWriter::SqliteThread = true;
    }

    Outcome runOnce(ScratchTable& t, bool onThread)
    {
        const Case& c = GetParam();
        for (const char* row : kOldRows)
            t.exec(qs("INSERT INTO ") + t.quoted() + qs(" VALUES (") + qs(row) + qs(")"));
        pm.MapRegole.clear();
        if (c.emptied)
            rule(kindNumber(RuleKind::EmptyDestination), " ", " ", QString());
        copy("ID", "ID");
        copy("NOME", "NOME");
        rule(kindNumber(RuleKind::CopyFields), "M", "M", qs("0\x05") + qs("1\x05") + qs("0\x05"));
        org.csv(dir.path(), qs("RIGHE.CSV"));
        openDest(t);
        log.ClearR();
        // As the start button leaves them for a new run.
        pm.StopImport = pm.StopImport2 = false;
        StopAt stopper(pm, c.stopAt);
        pm.ProgressBarMove = &stopper;
        plat::BatchMoveSQLWriter::SqliteThread = onThread;
        pm.Importa(false, false, nullptr);
        plat::BatchMoveSQLWriter::SqliteThread = true;
        pm.ProgressBarMove = nullptr;
        EXPECT_TRUE(tookBatch()) << text().toStdString();
        EXPECT_FALSE(dest.imp.Connection->InTransaction());
        Outcome o;
        o.commitsBehind = TFDBatchMoveDataSetWriterQV::LastCommitsBehind;
        o.failed = pm.RunFailed;
        o.error = QString(pm.RunError).replace(t.name, qs("<table>"), Qt::CaseInsensitive);
        for (const QString& l : lines())
            if (l.startsWith(qs("[")) || l.startsWith(qs("P1 ")))
                o.lines << QString(l).replace(t.name, qs("<table>"), Qt::CaseInsensitive);
        o.counts = pm.LastRunCounts;
        o.rows = rowsOf(t, kCompared);
        return o;
    }

private:
    int m_savedInterval = TFDBatchMoveDataSetWriterQV::DefaultCommitInterval;
};

TEST_P(SqliteCommits, OnTheWritingThreadLeaveWhatTheMovesThreadLeaves)
{
    const Case& c = GetParam();
    ASSERT_TRUE(server(kSqlite));
    QByteArray csv = "ID;NOME;M\r\n";
    for (int i = 1; i <= c.rows; ++i)
        csv += QByteArray::number(i == c.duplicate ? 1 : i) + ";N" + QByteArray::number(i) + ';'
            + (i == c.tooLarge ? QByteArray("1e30") : QByteArray::number(i % 90)) + "\r\n";
    writeFile("righe.csv", csv);
    auto viaMove = table(kColumns);
    auto viaThread = table(kColumns);
    const Outcome one = runOnce(*viaMove, false);
    const Outcome behind = runOnce(*viaThread, true);

    EXPECT_EQ(one.commitsBehind, 0);
    // Commits went to the thread before the end (or the failure) came.
    const int lastGood = c.duplicate > 0 ? c.duplicate : c.tooLarge > 0 ? c.tooLarge : c.rows;
    if (lastGood > 600) {
        EXPECT_GT(behind.commitsBehind, 0);
    }
    const std::string log = "one thread:\n" + one.lines.join(qs("\n")).toStdString()
        + "\nwriting thread:\n" + behind.lines.join(qs("\n")).toStdString();
    if (c.stored < 0) {
        EXPECT_EQ(behind.rows, (QStringList { "90001|old1|1", "90002|old2|2", "90003|old3|3" }))
            << log;
    } else {
        EXPECT_EQ(behind.rows.size(), c.stored + (c.emptied ? 0 : 3)) << log;
    }
    EXPECT_EQ(behind.rows, one.rows) << log;
    EXPECT_EQ(behind.failed, c.duplicate > 0 || c.tooLarge > 0 || c.stopAt > 0);
    EXPECT_EQ(behind.failed, one.failed);
    EXPECT_EQ(behind.error, one.error) << log;
    EXPECT_EQ(behind.lines, one.lines) << log;
    EXPECT_EQ(behind.counts.processed, one.counts.processed);
    EXPECT_EQ(behind.counts.inserted, one.counts.inserted);
    EXPECT_EQ(behind.counts.discarded, one.counts.discarded);
    EXPECT_EQ(behind.counts.refused, one.counts.refused);
}

INSTANTIATE_TEST_SUITE_P(Databases, SqliteCommits, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace sqlitecommitstest
