// The rule list's lines: one per rule in map order whatever they read, the text of each kind,
// and the tag and rest a line is drawn in.

#include "query/core/RuleLines.h"
#include "query/core/QueryRuleMap.h"

#include <gtest/gtest.h>

namespace rulelinestest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Fn and Val are set after construction, from the last two arguments. They come after op, so a
// case that needs one must spell out op first: the foreign-key case passes an empty op to reach
// fn.
tRuleQuery make(TTypeRuleQuery kind, const char* table, const char* field, const char* expr,
    const char* op = "", const char* fn = "", const char* val = "")
{
    tRuleQuery r(kind, q(table), q(field), q(expr), q(op), {});
    r.Fn = q(fn);
    r.Val = q(val);
    return r;
}

} // namespace

TEST(RuleLines, TheLineOfEachKind)
{
    // The two copies differ from join only in Kind, so a difference in their lines comes from the
    // kind: a blank after the left join's colon but none after the right join's, and no [AND] for
    // the relation.
    tRuleQuery join = make(trqLeftJoin, "A", "ID", "", "AND");
    join.Table2 = q("B");
    join.Field2 = q("AID");
    tRuleQuery right = join;
    right.Kind = trqRightJoin;
    tRuleQuery rel = join;
    rel.Kind = trqRelation1ToMany;
    struct Case {
        const char* key;
        tRuleQuery rule;
        const char* line;
    } cases[] = {
        { "k", join, "[LEFTJOIN]: B ON A.ID = B.AID [AND]" },
        { "k", right, "[RIGHTJOIN]:B ON A.ID = B.AID [AND]" },
        { "k", make(trqCalcField, "A", "X", "a +\r\nb"), "[CALCFIELD]: a + b" },
        { "k", make(trqWhere, "A", "T", "T > '10:30:00'", "AND"), "[WHERE]: AND T > '10:30:00'" },
        { "k", make(trqHaving, "A", "N", "A.N", ">", "SUM", "5"), "[HAVING]: SUM(A.N)> 5" },
        { "k", make(trqAggregate, "A", "N", "A.N", "COUNT"), "[AGGREGATE]: COUNT(A.N)" },
        { "k", make(trqParam, "P", "1", ""), "PARAM TABLE: P" },
        { "k", make(trqParam, "P", "2", ""), "PARAM VARIABLE: P" },
        { "k", make(trqParam, "P", "7", ""), "PARAM: P" },
        { "k", make(trqIn, "A", "ID", "SELECT 1", "NOT"), "[WHERE IN]: NOT IN (SELECT 1)" },
        { "k", make(trqAlias, "A", "ID", "CODICE"), "A.ID RENAME AS CODICE" },
        { "fk_a", make(trqForeignKeyDelete, "A", "ID", "", "", " ON DELETE CASCADE"),
            "fk_a: ON DELETE CASCADE" },
        { "k", rel, "[1>many]:A.ID - B.AID" },
        { "k", make(trqUnion, "A", "", "SELECT 2"), "[UNION]:SELECT 2" },
        { "k", make(trqCast, "A", "ID", "VARCHAR(5)"), "A.ID[VARCHAR(5)]" },
    };
    // Whole strings are compared, blanks included. A parameter's Field picks its wording: 1 gives
    // TABLE, 2 gives VARIABLE and 7 plain PARAM. The line break inside the calculated field comes
    // out as one blank.
    for (const Case& c : cases)
        EXPECT_EQ(rulelines::Line(q(c.key), c.rule), q(c.line)) << c.line;
}

TEST(RuleLines, TwoRulesThatReadTheSameKeepALineEachAndStayInTheQuery)
{
    QueryRuleMap rules;
    rules.Insert(q("a"), make(trqWhere, "A", "ID", "ID = 1", "AND"));
    rules.Insert(q("b"), make(trqWhere, "A", "ID", "ID = 1", "AND"));
    rules.Insert(q("c"), make(trqParam, "P", "9", ""));
    EXPECT_EQ(rulelines::Lines(rules),
        (QStringList { q("[WHERE]: AND ID = 1"), q("[WHERE]: AND ID = 1"), q("PARAM: P") }));
    // Building the lines must leave the map alone, even where two rules read alike.
    EXPECT_EQ(rules.Count(), 3);
}

TEST(RuleLines, TheTagAndTheRestAsDrawn)
{
    // The tag is what stands before the first colon. The expected rest keeps the second colon and
    // stops at the third, so '10:30:00' ends at '10:30. A line without a colon is all tag, and
    // leading colons are skipped, which makes x the tag of ::x.
    struct Case {
        const char* line;
        const char* tag;
        const char* rest;
    } cases[] = {
        { "[WHERE]: AND ID = :P", "[WHERE]", " AND ID = :P" },
        { "[WHERE]: AND T > '10:30:00'", "[WHERE]", " AND T > '10:30" },
        { "A.ID RENAME AS X", "A.ID RENAME AS X", "" },
        { "[RIGHTJOIN]:B ON A.ID = B.AID [AND]", "[RIGHTJOIN]", "B ON A.ID = B.AID [AND]" },
        { "::x", "x", "" },
    };
    for (const Case& c : cases) {
        const rulelines::Drawn d = rulelines::Split(q(c.line));
        EXPECT_EQ(d.tag, q(c.tag)) << c.line;
        EXPECT_EQ(d.rest, q(c.rest)) << c.line;
    }
}

} // namespace rulelinestest
