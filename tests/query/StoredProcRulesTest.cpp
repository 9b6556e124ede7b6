// What the query editor reads to run a procedure of its text: the procedure's name found by
// its heading only (its case kept), the scripts the project attaches before and after it,
// their rule's stored form, and an action query's parameters as an import rule.

#include "query/core/StoredProcRules.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/TextMarks.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include <gtest/gtest.h>

namespace storedprocrulestest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(ProcedureName, FoundByItsHeadingOnlyAndKeptAsWritten)
{
    const plat::SqlSyntax pg = plat::sqlSyntaxOf(q("PG"));
    // The second of each pair is the name expected, qualifier and quotes included; nullptr means
    // that no name is found. The refused texts hold the words in a column list, a comment, a
    // literal and a longer identifier, and the last one is a heading with no name after it.
    const std::pair<const char*, const char*> cases[] = {
        { "create or alter procedure P_UPD (A INTEGER) AS BEGIN END", "P_UPD" },
        { "CREATE PROCEDURE dbo.MyProc_2(X INT)", "dbo.MyProc_2" },
        { "CREATE FUNCTION \"Calc Tax\"(x int) RETURNS int", "\"Calc Tax\"" },
        { "create procedure Sales.\"Monthly\" as select 1", "Sales.\"Monthly\"" },
        { "ALTER FUNCTION f1 RETURNS INT", "f1" },
        { "-- a note\nCREATE PROCEDURE\n  Carica_Ordini\nAS BEGIN END", "Carica_Ordini" },
        // No heading: nothing offered.
        { "SELECT FUNCTION, PROCEDURE FROM T", nullptr },
        { "-- CREATE PROCEDURE X\nSELECT 1", nullptr },
        { "SELECT 'CREATE PROCEDURE X' FROM T", nullptr },
        { "CREATE TABLE PROCEDURE_LOG (ID INT)", nullptr },
        { "CREATE PROCEDURE", nullptr },
    };
    for (const auto& [text, name] : cases) {
        const std::optional<QString> found = procrules::ProcedureName(q(text), pg);
        // With value_or a missing name becomes a failed comparison instead of a read of an empty
        // optional. In the other branch found is read only when the expectation fails, and then it
        // holds a value.
        if (name)
            EXPECT_EQ(found.value_or(q("<none>")), q(name)) << text;
        else
            EXPECT_FALSE(found.has_value()) << text << " gave " << found->toStdString();
    }
}

TEST(StoredProcScripts, StoredFoldedReadBackAndChosenByProcedureAndMoment)
{
    ruleparams::StoredProcScriptParams p;
    // An untouched rule's origin text is the two fields 1 and 0, parted by the token mark.
    EXPECT_EQ(p.originText(), q("1") + plat::marks::TokenEnd + q("0"));
    p.script = q("UPDATE LOG SET X = 1\r\nWHERE Y = 2");
    const QString stored = p.paramsText();
    // The stored text must hold no line feed, yet decode has to give back the same CR LF, or the
    // comparison of the whole struct fails.
    EXPECT_FALSE(stored.contains(u'\n'));
    EXPECT_EQ(ruleparams::StoredProcScriptParams::decode(p.originText(), stored), p);
    // A script an older project stored as typed reads the same.
    EXPECT_EQ(
        ruleparams::StoredProcScriptParams::decode(p.originText(), p.script).script, p.script);

    TImportManager pm;
    // The initialiser follows the struct's field order: moment, record view, script. The
    // procedure's name is not part of the struct and is passed to the project beside it.
    const auto add = [&](int moment, bool view, const char* proc, const char* script) {
        ruleparams::StoredProcScriptParams r { moment, view, q(script) };
        pm.AddRegolaAvanzata(kindNumber(RuleKind::StoredProcScript), r.originText(), q(proc),
            r.paramsText(), plat::clRed, 0);
    };
    add(1, true, "P_UPD", "select * from LOG");
    add(0, false, "p_upd", "DELETE FROM LOG");
    add(0, false, "OTHER", "DELETE FROM X");
    add(0, false, "P_UPD", "INSERT INTO LOG VALUES (1)");
    // Asked for P_Upd at moment 0, both p_upd and P_UPD match because case is ignored. OTHER drops
    // out by its name and the select by its moment, 1, which leaves two of the four rules in the
    // order they were added.
    const auto before = procrules::ScriptsFor(pm, q("P_Upd"), 0);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].script, q("DELETE FROM LOG"));
    EXPECT_EQ(before[1].script, q("INSERT INTO LOG VALUES (1)"));
    EXPECT_LT(before[0].rule, before[1].rule);
    const auto after = procrules::ScriptsFor(pm, q("P_UPD"), 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].recordView);
    // The script begins with a lower-case select, so IsSelect must not depend on case.
    EXPECT_TRUE(procrules::IsSelect(after[0].script));
    EXPECT_FALSE(procrules::IsSelect(q("UPDATE LOG SET X=1")));
}

TEST(ActionQueryRules, ParametersByMomentAndSide)
{
    const QString text = q("UPDATE T\r\nSET A = 1");
    // The kinds are compared with plain numbers, so renumbering one fails here.
    EXPECT_EQ(procrules::ActionRuleKind(procrules::ActionMoment::Start), 38);
    EXPECT_EQ(procrules::ActionRuleKind(procrules::ActionMoment::End), 39);
    EXPECT_EQ(procrules::ActionRuleKind(procrules::ActionMoment::EveryRecord), 43);
    const QString every
        = procrules::ActionRuleParams(text, true, procrules::ActionMoment::EveryRecord);
    const auto p = ruleparams::QueryRuleParams::decode(every);
    // The CR LF pair becomes a single mark, not one for each character.
    EXPECT_EQ(p.statement, q("UPDATE T") + plat::marks::LineBreak + q("SET A = 1"));
    // Each rule runs on the editor's side: the start and every-record queries' flag means
    // the origin, the end query's the destination.
    EXPECT_FALSE(p.sideFlag);
    // An every-record rule carries the threads setting, here present but off; the loop below
    // checks that the start and end rules leave it out.
    EXPECT_TRUE(p.hasThreads);
    EXPECT_FALSE(p.threads);
    // The flag equals destination for End and is its opposite for Start and EveryRecord. With
    // destination false, for example, Start gives true and End gives false.
    const struct {
        procrules::ActionMoment moment;
        bool destination;
        bool flag;
    } sides[] = {
        { procrules::ActionMoment::Start, false, true },
        { procrules::ActionMoment::Start, true, false },
        { procrules::ActionMoment::End, false, false },
        { procrules::ActionMoment::End, true, true },
        { procrules::ActionMoment::EveryRecord, false, true },
    };
    for (const auto& c : sides) {
        // Encoding and decoding in one step checks that the two agree on where each field sits in
        // the text.
        const auto r = ruleparams::QueryRuleParams::decode(
            procrules::ActionRuleParams(text, c.destination, c.moment));
        EXPECT_EQ(r.sideFlag, c.flag) << int(c.moment) << c.destination;
        EXPECT_EQ(r.hasThreads, c.moment == procrules::ActionMoment::EveryRecord);
    }
}

} // namespace storedprocrulestest
