// The rows of the rules print: each rule line read by the rule codec and written by the rule
// list's renderer in print mode, with the phase's tables in each field reference; and the
// report that ties each phase to its rules by the whole phase name.

#include "designer/core/RulePrint.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/report/Report.h"
#include "project/core/RuleLine.h"
#include "project/core/tRegola.h"

#include <gtest/gtest.h>

namespace ruleprinttest {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QString line(RuleKind kind, const char* org, const char* dest, bool active = true)
{
    return RuleLine::Write(
        tRegola(kind, q(org), q(dest), q(" "), plat::clWindowText, q("Tahoma"), active));
}

TEST(RulePrint, EveryRuleOfAPhaseTakesARowWithItsTables)
{
    const QStringList lines {
        line(RuleKind::CopyFields, "NOME", "NOME"),
        line(RuleKind::CopyFields,
            "NOME\x05 \x05"
            "CITTA\x05",
            "DESCR", false),
        q("troppo\x07pochi\x07"), // fewer than six fields: no rule
        RuleLine::Write(tRegola(70, q(" "), q(" "), q(" "), plat::clWindowText, q("Tahoma"), true)),
    };
    const QList<ruleprint::Row> rows
        = ruleprint::phaseRows(q("Fase"), lines, q("CLIENTI"), q("T1"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].phase, q("Fase"));
    EXPECT_EQ(rows[0].kind, 1);
    EXPECT_TRUE(rows[0].rule.contains(q("[Org:CLIENTI].NOME"))) << rows[0].rule.toStdString();
    EXPECT_TRUE(rows[0].rule.contains(q("[Dest:T1].NOME"))) << rows[0].rule.toStdString();
    EXPECT_TRUE(rows[0].rule.contains(q(" --&gt; ")) || rows[0].rule.contains(q(" --> ")))
        << rows[0].rule.toStdString();
    // The inactive rule that joins two fields prints too, with the joined arrow.
    EXPECT_TRUE(rows[1].rule.contains(q("--&gt;&gt;")) || rows[1].rule.contains(q("-->>")))
        << rows[1].rule.toStdString();
    // A kind without words prints an empty row.
    EXPECT_EQ(rows[2].kind, 70);
    EXPECT_TRUE(plat::reportPlainText(rows[2].rule).trimmed().isEmpty());
}

TEST(RulePrint, ALongPhaseNameKeepsItsRulesInTheReport)
{
    const QString longName = q("Una fase dal nome molto lungo, più di venti caratteri");
    plat::MemTable phases;
    phases.FieldDefs().Add(q("Name"), plat::FieldType::ftString, 200);
    phases.CreateDataSet();
    phases.AppendRecord({ longName });
    phases.AppendRecord({ q("Vuota") });
    plat::MemTable rows;
    ruleprint::fill(rows,
        ruleprint::phaseRows(longName,
            { line(RuleKind::CopyFields, "A", "B"), line(RuleKind::CopyFields, "C", "D") }, q("O"),
            q("D")));
    EXPECT_GE(rows.FieldByName(q("Nome"))->Size(), int(longName.size()));
    plat::ReportTemplate t = ruleprint::report(phases, rows, q("Progetto"));
    const plat::PreparedReport p = t.prepare();
    QStringList bands;
    for (const plat::ReportRow& r : p.rows)
        bands << r.band;
    // The title, the long phase with its two rules, the phase without rules on its band.
    EXPECT_EQ(bands,
        (QStringList { q("ReportTitle1"), q("MasterData1"), q("DetailData1"), q("DetailData1"),
            q("MasterData1") }));
    EXPECT_EQ(p.rows[1].objects[0].text, longName);
    EXPECT_EQ(p.rows[1].fill, 4227072);
    EXPECT_EQ(p.rows[0].objects[0].text, q("Progetto"));
    ASSERT_EQ(p.pageFooter.size(), 1);
    EXPECT_EQ(p.pageFooter[0].objects[0].text, q("[Page] di [TotalPages#]"));
}

} // namespace ruleprinttest
