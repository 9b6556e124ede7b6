// A phase that empties its database destination first and then fails: the emptying is taken
// back with what failed, so the destination keeps its old rows unless a block of new ones
// was made final with it. On the record loop the whole run is one transaction; on the batch
// path the emptying goes with the first block. Each case runs on both paths and on each
// server, the rows read back.

#include "BothPaths.h"

using namespace runtest;

namespace emptydestinationruntest {

namespace {

const char* kColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)";
const std::vector<const char*> kOldRows { "1001, 'old1'", "1002, 'old2'", "1003, 'old3'",
    "1004, 'old4'", "1005, 'old5'", "1006, 'old6'" };

struct EmptyCase {
    const char* name;
    int rows;
    // 0: none; otherwise this row of the origin repeats the key of row 1.
    int badRow;
    // The destination afterwards on each path: -1 the old rows, otherwise that many new rows
    // (IDs 1.. n) and none of the old ones.
    int afterLoop;
    int afterBatch;
};

const EmptyCase kCases[] = {
    // The second record repeats the first one's key: nothing is final yet.
    { "DuplicateInTheFirstBlock", 6, 2, -1, -1 },
    { "DuplicateLastOfTheFirstBlock", 200, 200, -1, -1 },
    // Found while many later blocks are under way.
    { "DuplicateInTheFirstOfManyBlocks", 4000, 150, -1, -1 },
    // Two blocks went in before the failing one: the batch path keeps them and the emptying.
    { "DuplicateInTheThirdBlock", 600, 450, -1, 400 },
    { "NoDuplicate", 250, 0, 250, 250 },
    // An origin without records: the destination is emptied all the same.
    { "NoRecords", 0, 0, 0, 0 },
};

// The record loop; the batch path with the records in bulk; the batch path with the records
// one by one through the destination dataset (a discard test, which finds nothing, reads the
// destination's rows).
enum class Path { RecordLoop, Bulk, RowByRow };

// The destination emptied by the phase's own rule (kind 5) or by the rule that empties it
// once before a sequence of phases (kind 48), as a run of every phase does.
struct Case {
    DbKind kind;
    EmptyCase c;
    Path path;
    int emptyKind;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    static const char* const paths[] = { "RecordLoop", "Bulk", "RowByRow" };
    return os << c.kind.name << "_" << c.c.name << "_" << paths[int(c.path)] << "_Kind"
              << c.emptyKind;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const DbKind& k : { kSqlite, kPostgres, kMariaDb })
        for (const EmptyCase& c : kCases)
            for (Path path : { Path::RecordLoop, Path::Bulk, Path::RowByRow }) {
                out.push_back({ k, c, path, kindNumber(RuleKind::EmptyDestination) });
                // A phase with the rule of kind 48 takes the record loop.
                if (path == Path::RecordLoop)
                    out.push_back({ k, c, path, kindNumber(RuleKind::EmptyDestinationMulti) });
            }
    return out;
}

} // namespace

class EmptiedDestination : public BatchFixture, public ::testing::WithParamInterface<Case> { };

TEST_P(EmptiedDestination, KeepsItsRowsUntilABlockIsFinal)
{
    const Case& p = GetParam();
    if (!server(p.kind))
        SKIP_OR_FAIL_WITHOUT(settings, p.kind.server);
    auto t = table(kColumns);
    for (const char* row : kOldRows)
        t->exec(qs("INSERT INTO ") + t->quoted() + qs(" VALUES (") + qs(row) + qs(")"));
    QByteArray csv = "ID;NOME\r\n";
    for (int i = 1; i <= p.c.rows; ++i)
        csv += QByteArray::number(i == p.c.badRow ? 1 : i) + ";N" + QByteArray::number(i) + "\r\n";
    writeFile("righe.csv", csv);
    org.csv(dir.path(), qs("RIGHE.CSV"));
    rule(p.emptyKind, " ", " ", QString());
    copy("ID", "ID");
    copy("NOME", "NOME");
    const bool batch = p.path != Path::RecordLoop;
    if (p.path == Path::RowByRow)
        rule(kindNumber(RuleKind::DiscardExisting), "NOME", "NOME", QString());
    pm.DisableOptimize = !batch;
    openDest(*t);
    if (p.emptyKind == RuleKind::EmptyDestinationMulti) {
        ASSERT_TRUE(pm.CheckCancelDestMultiImport(QString()));
    }
    pm.Importa(false, false, nullptr);
    pm.DisableOptimize = false;
    ASSERT_EQ(tookBatch(), batch) << text().toStdString();
    EXPECT_TRUE(lines().contains(qs("Cancellati: 6"))) << text().toStdString();

    EXPECT_EQ(pm.RunFailed, p.c.badRow != 0) << text().toStdString();
    const int after = batch ? p.c.afterBatch : p.c.afterLoop;
    const QStringList ids = t->column("ID", "ID");
    if (after < 0) {
        EXPECT_EQ(ids, list({ "1001", "1002", "1003", "1004", "1005", "1006" }))
            << text().toStdString();
    } else {
        ASSERT_EQ(ids.size(), after) << text().toStdString();
        if (after > 0) {
            EXPECT_EQ(ids.front(), qs("1"));
            EXPECT_EQ(ids.back(), QString::number(after));
        }
    }
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, EmptiedDestination, ::testing::ValuesIn(cases()), [](const auto& info) {
        std::ostringstream name;
        name << info.param;
        return name.str();
    });

} // namespace emptydestinationruntest
