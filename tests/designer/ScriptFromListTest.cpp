// The script from a field list: the template once per non-empty line of the list.

#include "designer/core/ScriptFromList.h"

#include <gtest/gtest.h>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(ScriptFromFieldList, TemplateRepeatedForEachLine)
{
    const QStringList list { q(",\"A\" INTEGER"), q(""), q("  "), q("B VARCHAR(10)"),
        q(",C DATE") };
    const QStringList out = designer::scriptFromFieldList(designer::defaultScriptTemplate(), list);
    ASSERT_EQ(out.size(), 12);
    EXPECT_EQ(out.mid(0, 4),
        (QStringList { q("<SCRIPT>"), q("ALTER TABLE <COMUNE>CODIFICA"), q("ADD \"A\" INTEGER"),
            q("</SCRIPT>") }));
    EXPECT_EQ(out[6], q("ADD B VARCHAR(10)"));
    EXPECT_EQ(out[10], q("ADD C DATE"));

    struct Case {
        QStringList templ;
        QStringList list;
        QStringList expected;
    };
    const Case cases[] = {
        // Without the marker the template is repeated as it stands.
        { { q("X") }, { q("a"), q("b") }, { q("X"), q("X") } },
        // Only the first marker of a line.
        { { q("<RIGA>,<RIGA>") }, { q(",a") }, { q("a,<RIGA>") } },
        // Only one leading comma goes.
        { { q("<RIGA>") }, { q(",,a") }, { q(",a") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(designer::scriptFromFieldList(c.templ, c.list), c.expected);
    EXPECT_EQ(designer::defaultFieldList().size(), 40);
    EXPECT_TRUE(designer::defaultFieldList().front().startsWith(u','));
}

} // namespace
