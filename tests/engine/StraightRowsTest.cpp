// The record loop hands a record's texts straight to a destination that holds its new rows,
// without making a destination record, when nothing else reads that record. Each case runs
// one phase twice on a real database, once so and once with every record made and posted:
// the rows read back, the per-record log lines, the counts and a failure's message are the
// same, and the cases whose rules or fields need the record take the record path. A fixed
// value that its text field holds whole goes straight as well.

#include "BothPaths.h"

#include "engine/core/BatchRun.h"
#include "engine/core/PhaseRun.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "project/core/ValueRuleParams.h"

using namespace runtest;

namespace straightrowstest {

namespace {

// Keys that sort as the records come; names quoted with the separator and doubled quotes,
// the word NULL, empty ones, a backslash and a tab, non-ASCII text; whole numbers; dates,
// some missing; notes with blanks around them, empty, non-ASCII, one "rifiuto".
QByteArray originCsv(int rows, int refused)
{
    QByteArray csv = "ID;NOME;QTA;DATA;NOTA\r\n";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += 'K' + n.rightJustified(6, '0') + ';';
        if (i % 7 == 0)
            csv += "\"Cliente; \"\"" + n + "\"\"\"";
        else if (i % 13 == 0)
            csv += "NULL";
        else if (i % 17 == 0)
            csv += "\"back\\slash\ttab " + n + '"';
        else if (i % 11 != 0)
            csv += "\"Cliente n\xC2\xBA " + n + '"';
        csv += ';' + QByteArray::number(i % 50) + ';';
        if (i % 9 != 0)
            csv += QByteArray::number(1 + i % 28).rightJustified(2, '0') + '/'
                + QByteArray::number(1 + i % 12).rightJustified(2, '0') + "/2024";
        csv += ';';
        csv += i == refused ? QByteArray("rifiuto")
            : i % 10 == 0   ? QByteArray("  Bari  ")
            : i % 3 == 0    ? QByteArray()
                            : "Forl\xC3\xAC " + n;
        csv += "\r\n";
    }
    return csv;
}

const QString kTrim = QStringLiteral("0\x05"
                                     "1\x05"
                                     "0\x05");

enum class Way { Straight, Some, Record };

struct Case {
    const char* name;
    const char* columns;
    int rows;
    int refused; // the record whose note the table refuses; 0 for none
    bool trim;
    // A rule besides the copies of every origin field into its namesake.
    std::optional<RuleSpec> extra;
    Way way;
};

const char* const kTexts = "ID VARCHAR(10) NOT NULL PRIMARY KEY, NOME TEXT, QTA TEXT, DATA TEXT, "
                           "NOTA VARCHAR(40), FISSO VARCHAR(10)";
const char* const kCompared = "ID, NOME, QTA, DATA, NOTA, FISSO";

const Case kCases[] = {
    // Copies alone, the numbers and dates as the texts a copy writes: more rows than a block
    // holds, so that blocks are answered for while the next is made.
    { "Copies", kTexts, 25000, 0, false, std::nullopt, Way::Straight },
    { "TrimmedCopies", kTexts, 1200, 0, true, std::nullopt, Way::Straight },
    // Notes longer than their field: those records are cut and logged on the record path, the
    // others go straight, in one order.
    { "CutValues",
        "ID VARCHAR(10) NOT NULL PRIMARY KEY, NOME TEXT, QTA TEXT, DATA TEXT, NOTA VARCHAR(6), "
        "FISSO VARCHAR(10)",
        1200, 0, false, std::nullopt, Way::Some },
    // A fixed value goes straight, an empty one too; one longer than its field is cut and
    // told on the record path.
    { "Constant", kTexts, 1200, 0, true,
        RuleSpec { kindNumber(RuleKind::FixedValue), " ", "FISSO", params({ "Roma", "0", "0" }) },
        Way::Straight },
    { "EmptyConstant", kTexts, 1200, 0, true,
        RuleSpec { kindNumber(RuleKind::FixedValue), " ", "FISSO", params({ "", "0", "0" }) },
        Way::Straight },
    { "LongConstant", kTexts, 1200, 0, true,
        RuleSpec { kindNumber(RuleKind::FixedValue), " ", "FISSO",
            params({ "Reggio nell'Emilia", "0", "0" }) },
        Way::Record },
    // An accept test reads the record: the record path.
    { "AcceptTest", kTexts, 1200, 0, true,
        RuleSpec { kindNumber(RuleKind::AcceptOrigin), "NOTA", " ", params({ "0", "2", "Bari" }) },
        Way::Record },
    // A note the table refuses, in the second block: the run fails at that record.
    { "RefusedValue",
        "ID VARCHAR(10) NOT NULL PRIMARY KEY, NOME TEXT, QTA TEXT, DATA TEXT, "
        "NOTA VARCHAR(40) CHECK (NOTA <> 'rifiuto'), FISSO VARCHAR(10)",
        15000, 12345, false, std::nullopt, Way::Straight },
    // The same in the third block, whose lines were made while the second was being stored
    // (the first refusal of the run, two blocks already stored).
    { "RefusedInALaterBlock",
        "ID VARCHAR(10) NOT NULL PRIMARY KEY, NOME TEXT, QTA TEXT, DATA TEXT, "
        "NOTA VARCHAR(40) CHECK (NOTA <> 'rifiuto'), FISSO VARCHAR(10)",
        25000, 23456, false, std::nullopt, Way::Straight },
};

struct Outcome {
    QStringList rows;
    std::string lines;
    TImportManager::RunCounts counts;
    bool failed = false;
    QString error;
    qint64 straight = 0;
};

class StraightRows : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    // Blocks of the least size, so that the cases cross several.
    StraightRows()
    {
        BatchRun::OriginBlockRows = 500;
        plat::Query::StraightBlockRows = plat::Query::kInsertBlock;
    }
    ~StraightRows() override
    {
        BatchRun::OriginBlockRows = m_savedBlockRows;
        plat::Query::StraightBlockRows = m_savedStraightRows;
        RecordLoop::Straight = true;
    }

    // One run of the phase over the origin the run opens (a block at a time) into a table of
    // its own, straight or with every record made and posted.
    Outcome runOnce(const Case& c, ScratchTable* t, bool straight)
    {
        pm.MapRegole.clear();
        for (const char* f : { "ID", "NOME", "QTA", "DATA", "NOTA" })
            rule(kindNumber(RuleKind::CopyFields), f, f, c.trim ? kTrim : QString());
        if (c.extra)
            rule(c.extra->kind, c.extra->origine, c.extra->destinazione, c.extra->parametri);
        pm.DisableOptimize = true;
        org.kind("CSV,TXT");
        org.imp.PathDatabase = dir.path();
        org.imp.TableName = qs("ORIGINE.CSV");
        openDest(*t);
        log.ClearR();
        RecordLoop::Straight = straight;
        pm.Importa(false, false, nullptr);
        RecordLoop::Straight = true;
        Outcome o;
        o.straight = RecordLoop::LastStraight;
        o.failed = pm.RunFailed;
        o.error = pm.RunError;
        o.error.replace(t->name, qs("<table>"), Qt::CaseInsensitive);
        o.counts = pm.LastRunCounts;
        o.lines = recordLines(lines(), t->name);
        o.rows = rowsOf(*t, kCompared);
        EXPECT_FALSE(tookBatch());
        EXPECT_FALSE(dest.imp.Connection->InTransaction());
        return o;
    }

private:
    int m_savedBlockRows = BatchRun::OriginBlockRows;
    qsizetype m_savedStraightRows = plat::Query::StraightBlockRows;
};

TEST_P(StraightRows, StoreLogAndCountWhatTheRecordPathDoes)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    // Every table made before the destination is first opened: it reads the names once.
    std::vector<std::unique_ptr<ScratchTable>> tables;
    for (const Case& c : kCases) {
        tables.push_back(table(c.columns));
        tables.push_back(table(c.columns));
    }
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const Case& c = kCases[k];
        SCOPED_TRACE(c.name);
        writeFile("origine.csv", originCsv(c.rows, c.refused));
        const Outcome record = runOnce(c, tables[2 * k].get(), false);
        const Outcome straight = runOnce(c, tables[2 * k + 1].get(), true);

        EXPECT_EQ(record.straight, 0);
        switch (c.way) {
        case Way::Straight:
            EXPECT_GT(straight.straight, c.refused > 0 ? c.refused - 10000 : c.rows - 1);
            break;
        case Way::Some:
            EXPECT_GT(straight.straight, 0);
            EXPECT_LT(straight.straight, c.rows);
            break;
        case Way::Record:
            EXPECT_EQ(straight.straight, 0);
            break;
        }
        EXPECT_EQ(straight.failed, c.refused > 0);
        EXPECT_EQ(straight.failed, record.failed);
        EXPECT_EQ(straight.error, record.error);
        if (c.refused > 0) {
            EXPECT_TRUE(straight.error.endsWith(qs(" RecNo.%1").arg(c.refused)))
                << straight.error.toStdString();
        }
        EXPECT_EQ(straight.rows, record.rows);
        if (c.refused == 0 && !c.extra) {
            EXPECT_EQ(straight.rows.size(), c.rows);
        }
        EXPECT_EQ(straight.lines, record.lines);
        EXPECT_EQ(straight.counts.processed, record.counts.processed);
        EXPECT_EQ(straight.counts.inserted, record.counts.inserted);
        EXPECT_EQ(straight.counts.discarded, record.counts.discarded);
        EXPECT_EQ(straight.counts.refused, record.counts.refused);
        EXPECT_EQ(straight.counts.cut, record.counts.cut);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StraightRows, ::testing::Values(kSqlite, kPostgres, kMariaDb),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace straightrowstest
