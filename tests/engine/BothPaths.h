#pragma once
// What the tests that run one phase on the record loop and on the batch path share: the phase
// table's rows, the fixture that makes the two destination tables on a database kind, and
// the comparison of the two runs (rows, per-record log lines, counts).

#include "RunBench.h"

#include "engine/core/RunText.h"

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace runtest {

struct RuleSpec {
    TTipoRegola kind;
    const char* origine;
    const char* destinazione;
    QString parametri;
};

struct Phase {
    const char* name;
    const char* columns;
    std::vector<const char*> destRows;
    QByteArray csv;
    std::vector<RuleSpec> rules;
    const char* compared; // the columns compared, ID first
};

inline std::ostream& operator<<(std::ostream& os, const Phase& p)
{
    return os << p.name;
}

// The rows of a table as texts, "<null>" for null.
inline QStringList rowsOf(ScratchTable& t, const char* columns)
{
    QStringList out;
    for (const QVariantList& row : t.c.queryRows(
             qs("SELECT ") + qs(columns) + qs(" FROM ") + t.quoted() + qs(" ORDER BY ID"))) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? qs("<null>") : v.toString());
        out << cells.join(qs("|"));
    }
    if (t.c.InTransaction())
        t.c.Commit();
    return out;
}

class BatchFixture : public RunTest {
protected:
    bool server(const DbKind& k)
    {
        kind = k;
        if (k.server) {
            settings = testsupport::serverSettings(qs(k.server));
            if (!settings)
                return false;
        }
        return true;
    }
    std::unique_ptr<ScratchTable> table(const char* columns)
    {
        return std::make_unique<ScratchTable>(qs(kind.driver), db, settings, qs(columns));
    }
    // The two tables of a both-paths run, each holding the phase's destination rows.
    std::pair<std::unique_ptr<ScratchTable>, std::unique_ptr<ScratchTable>> tables(
        const Phase& phase)
    {
        auto viaLoop = table(phase.columns);
        auto viaBatch = table(phase.columns);
        for (ScratchTable* t : { viaLoop.get(), viaBatch.get() })
            for (const char* row : phase.destRows)
                t->exec(qs("INSERT INTO ") + t->quoted() + qs(" VALUES (") + qs(row) + qs(")"));
        return { std::move(viaLoop), std::move(viaBatch) };
    }
    // The destination opened with destLimit rows read (-1: all of them).
    void openDest(const ScratchTable& t)
    {
        if (!destOpen) {
            dest.database(kind.caption, db, settings, t.name, destLimit);
            destOpen = true;
            return;
        }
        dest.imp.TableName = t.name;
        ASSERT_TRUE(dest.imp.OpenTableR(t.name, destLimit)) << dest.imp.OpenError.toStdString();
    }
    bool tookBatch() const { return lines().contains(qs("Start BatchMove..")); }

    // After the record loop ran into viaLoop (its log and counts given) and the batch path
    // into viaBatch: the same rows, per-record lines and counts.
    void expectSameRuns(ScratchTable& viaLoop, ScratchTable& viaBatch, const char* compared,
        const QStringList& loopLines, const TImportManager::RunCounts& loopCounts)
    {
        const std::string logs = "record loop log:\n" + loopLines.join(qs("\n")).toStdString()
            + "\nbatch log:\n" + text().toStdString();
        const QStringList expected = rowsOf(viaLoop, compared);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(rowsOf(viaBatch, compared), expected) << logs;
        EXPECT_EQ(recordLines(lines(), viaBatch.name), recordLines(loopLines, viaLoop.name))
            << logs;
        EXPECT_EQ(pm.LastRunCounts.processed, loopCounts.processed);
        EXPECT_EQ(pm.LastRunCounts.inserted, loopCounts.inserted);
        EXPECT_EQ(pm.LastRunCounts.updated, loopCounts.updated);
        EXPECT_EQ(pm.LastRunCounts.deleted, loopCounts.deleted);
        EXPECT_EQ(pm.LastRunCounts.discarded, loopCounts.discarded);
        EXPECT_EQ(pm.LastRunCounts.skipped, loopCounts.skipped);
        expectAccountedFor(loopCounts, loopLines, "record loop");
        expectAccountedFor(pm.LastRunCounts, lines(), "batch path");
        EXPECT_FALSE(dest.imp.Connection->InTransaction());
    }

    // Every record read is inserted, updated, deleted, discarded or skipped, and the run's
    // summary line in its log says so.
    static void expectAccountedFor(
        const TImportManager::RunCounts& c, const QStringList& log, const char* path)
    {
        EXPECT_EQ(c.processed, c.inserted + c.updated + c.deleted + c.discarded + c.skipped)
            << path << ": processed " << c.processed << ", inserted " << c.inserted << ", updated "
            << c.updated << ", deleted " << c.deleted << ", discarded " << c.discarded
            << ", skipped " << c.skipped;
        const QString summary = runtext::summaryLine(qs("P1"), c.processed, c.inserted, c.updated,
            c.deleted, c.discarded, c.skipped, c.leftOut);
        EXPECT_TRUE(log.contains(summary))
            << path << ": no line " << summary.toStdString() << " in\n"
            << log.join(qs("\n")).toStdString();
    }

    DbKind kind = kSqlite;
    QString db = path("batch.sqlite");
    std::optional<testsupport::ServerSettings> settings;
    int destLimit = 0;
    bool destOpen = false;
};

} // namespace runtest
