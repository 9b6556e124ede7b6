// The record script: every placeholder of a template line filled from each record, values
// escaped for the literal the template puts them in.

#include "dbobjects/core/RecordScript.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

namespace recordscripttest {
namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(RecordScript, LinesExpandEveryPlaceholder)
{
    // The lookup decides how case is treated: "id" matches in any case, "NOME" only as written. An
    // unknown name gives an empty string, so its placeholder vanishes and "a#NOFIELD#b" becomes
    // "ab".
    const auto lookup = [](const QString& name) {
        if (name.compare(q("id"), Qt::CaseInsensitive) == 0)
            return q("7");
        if (name == q("NOME"))
            return q("O'Brien \\' x");
        return QString();
    };
    struct Case {
        plat::DriverKind kind;
        const char* line;
        const char* expected;
    };
    // The template supplies the outer quotes and the expansion escapes only the value inside them.
    // A "#" with no closing partner, as in "-- #ID", is copied as it stands, and so is text in
    // angle brackets.
    const Case cases[] = {
        { plat::DriverKind::PostgreSQL, "SET X = #ID# WHERE", "SET X = 7 WHERE" },
        { plat::DriverKind::PostgreSQL, "X = #ID#", "X = 7" },
        { plat::DriverKind::PostgreSQL, "a#ID#b#id#c", "a7b7c" },
        { plat::DriverKind::PostgreSQL, "a#NOFIELD#b", "ab" },
        { plat::DriverKind::PostgreSQL, "N = '#NOME#' -- #ID", "N = 'O''Brien \\'' x' -- #ID" },
        // MariaDB reads a backslash as an escape inside a literal: doubled too.
        { plat::DriverKind::MySQL, "N = '#NOME#'", "N = 'O''Brien \\\\'' x'" },
        { plat::DriverKind::SQLite, "UPDATE <A>T<B> SET", "UPDATE <A>T<B> SET" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbobjects::expandTemplateLine(q(c.line), lookup, plat::sqlSyntaxOf(c.kind)),
            q(c.expected))
            << c.line;
}

TEST(RecordScript, TheTemplateRepeatsForEveryRecord)
{
    plat::MemTable t;
    t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(q("NOME"), plat::FieldType::ftWideString, 40);
    t.CreateDataSet();
    for (int i = 1; i <= 2; ++i) {
        t.Append();
        t.FieldByName(q("ID"))->setAsInteger(i);
        // The second record has an empty name, which must yield the literal '' and not drop the
        // line.
        t.FieldByName(q("NOME"))->setAsString(i == 1 ? q("it's") : QString());
        t.Post();
    }
    // The lower-case "#nome#" must still find the field NOME. The fixed lines and the empty one
    // are repeated for each record too, so two records give eight lines.
    const QStringList templ { q("<SCRIPT>"), q("UPDATE T SET N = '#nome#' WHERE ID = #ID#;"), q(""),
        q("</SCRIPT>") };
    QStringList out;
    // Keeps only the last number reported, which is 2 after two records: counting starts at 1.
    int steps = 0;
    dbobjects::expandRecordScript(templ, t, plat::sqlSyntaxOf(plat::DriverKind::Firebird), out,
        [&steps](int record) { steps = record; });
    EXPECT_EQ(out,
        (QStringList { q("<SCRIPT>"), q("UPDATE T SET N = 'it''s' WHERE ID = 1;"), q(""),
            q("</SCRIPT>"), q("<SCRIPT>"), q("UPDATE T SET N = '' WHERE ID = 2;"), q(""),
            q("</SCRIPT>") }));
    EXPECT_EQ(steps, 2);
    // The expansion leaves the dataset at its end, so a caller that needs its current record must
    // save it beforehand.
    EXPECT_TRUE(t.Eof());

    plat::MemTable empty;
    empty.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    empty.CreateDataSet();
    // Cleared so that the check sees this call alone: without records not even the fixed lines are
    // written. The progress callback can be left out.
    out.clear();
    dbobjects::expandRecordScript(templ, empty, plat::SqlSyntax {}, out);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
} // namespace recordscripttest
