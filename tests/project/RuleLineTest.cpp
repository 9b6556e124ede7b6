// The rule line: the exact stored form, round trips of awkward texts, and what readers skip.

#include "project/core/RuleLine.h"

#include "common/TestSupport.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

namespace rulelinetest {

using testsupport::q;

namespace {

} // namespace

// Stored rules depend on this exact text, so a change of field order or separator would make
// existing files unreadable.
TEST(RuleLine, WritesTheStoredForm)
{
    const tRegola rule(kindNumber(RuleKind::CopyFields), q("CODICE"), q("COD"),
        q("0\x05"
          "1\x05"
          "0\x05"),
        plat::clBlack, q("Tahoma"), true);
    // The order is origin, destination, kind, colour, parameters, font, link, active flag, each
    // ended by U+0007. The U+0005 marks inside the parameters pass through unchanged because
    // fields have a separator of their own.
    EXPECT_EQ(RuleLine::Write(rule),
        q("CODICE\x07"
          "COD\x07"
          "1\x07"
          "clBlack\x07"
          "0\x05"
          "1\x05"
          "0\x05\x07"
          "Tahoma\x07"
          "0\x07"
          "1\x07"));
    tRegola other = rule;
    // A colour without a name is written as '$' and eight hex digits.
    other.Colore = plat::TColor(0x00BCE0FF);
    other.Collegamento = 12;
    // The second argument overrides the rule's own flag: other.Attiva is still true, yet the line
    // ends in 0. Saving by check mark needs this.
    EXPECT_EQ(RuleLine::Write(other, false),
        q("CODICE\x07"
          "COD\x07"
          "1\x07"
          "$00BCE0FF\x07"
          "0\x05"
          "1\x05"
          "0\x05\x07"
          "Tahoma\x07"
          "12\x07"
          "0\x07"));
}

TEST(RuleLine, AwkwardTextsComeBackAsTheyWere)
{
    // One case has link 7 and one is inactive, so a reader that always fell back on link 0 or on
    // active would be caught. The colours cover named, system and plain numeric values.
    const struct {
        const char* name;
        TTipoRegola kind;
        const char* origine;
        const char* destinazione;
        const char* parametri;
        plat::TColor colore;
        int link;
        bool active;
    } cases[] = {
        { "joined origin", kindNumber(RuleKind::CopyFields),
            "Nome\x05-\x05"
            "Cognome\x05",
            "NOMINATIVO\x05"
            "0\x05",
            "%s\x05"
            "1\x05"
            "0\x05"
            "0\x05"
            "0\x05"
            "1\x05"
            "0\x05",
            plat::clBlack, 0, true },
        { "token separators in parameters", kindNumber(RuleKind::KeyUpdate), "ID", "ID",
            "ID\x04"
            "0\x04"
            "3\x04"
            "1\x04",
            plat::clMaroon, 0, false },
        { "kept line breaks", kindNumber(RuleKind::StartQuery), " ", " ",
            "UPDATE t SET a = 1\x03WHERE b = 'x;y|z'\x04"
            "1\x04",
            plat::clWindowText, 0, true },
        { "non-Latin text", kindNumber(RuleKind::FixedValue), "città", "名前", "Ελληνικά € ✓\x04",
            plat::clSystemColor | 13, 0, true },
        { "lookup group", kindNumber(RuleKind::LookupField), "DESCR", "DESCRIZIONE",
            "0\x04TAB\x04"
            "7\x04"
            "3@ \x04",
            plat::TColor(0x00FF8800), 7, true },
        { "blank and NULL", kindNumber(RuleKind::TableName), "NULL", " ", "NULL", plat::clTeal, 0,
            true },
    };
    for (const auto& c : cases) {
        const tRegola rule(c.kind, q(c.origine), q(c.destinazione), q(c.parametri), c.colore,
            q("Tahoma"), c.active);
        // The constructor takes no link, so it is set on a copy before writing.
        tRegola in = rule;
        in.Collegamento = c.link;
        tRegola out;
        // A failed read ends the test at once, as the comparisons below would say nothing about an
        // unfilled rule.
        ASSERT_TRUE(RuleLine::Read(RuleLine::Write(in), out)) << c.name;
        EXPECT_EQ(out.Origine, in.Origine) << c.name;
        EXPECT_EQ(out.Destinazione, in.Destinazione) << c.name;
        EXPECT_EQ(out.Tipo, in.Tipo) << c.name;
        EXPECT_EQ(out.Colore, in.Colore) << c.name;
        EXPECT_EQ(out.Parametri, in.Parametri) << c.name;
        EXPECT_EQ(out.Font, in.Font) << c.name;
        EXPECT_EQ(out.Collegamento, in.Collegamento) << c.name;
        EXPECT_EQ(out.Attiva, in.Attiva) << c.name;
    }
}

TEST(RuleLine, EmptyFieldsAndLineBreaksNeverShiftOrSplitTheLine)
{
    // An empty text would merge with the next field on reading; a line break would end
    // the line in a file. The writer puts the blank mark and U+0003.
    tRegola rule(kindNumber(RuleKind::ApplyRestUpdates), QString(), QString(),
        q("SELECT 1\r\nFROM t\nWHERE a\rb"), plat::clBlack, QString(), false);
    const QString line = RuleLine::Write(rule);
    EXPECT_FALSE(line.contains(QChar(u'\n')) || line.contains(QChar(u'\r')));
    // Joining two copies and splitting them again must give two lines; a real line break left in
    // the query would give more.
    EXPECT_EQ(RuleLine::SplitLines(RuleLine::JoinLines({ line, line })).size(), 2);
    tRegola out;
    ASSERT_TRUE(RuleLine::Read(line, out));
    EXPECT_EQ(out.Tipo, kindNumber(RuleKind::ApplyRestUpdates));
    // Empty texts do not come back empty but as one blank, so code that tests a rule read from a
    // line for "no origin" has to expect " ".
    EXPECT_EQ(out.Origine, q(" "));
    EXPECT_EQ(out.Destinazione, q(" "));
    // The text has a CR LF, a lone LF and a lone CR, and each becomes one U+0003. The pair counts
    // as a single break: three breaks, three marks.
    EXPECT_EQ(out.Parametri,
        q("SELECT 1\x03"
          "FROM t\x03WHERE a\x03"
          "b"));
    EXPECT_EQ(out.Font, q(" "));
    EXPECT_FALSE(out.Attiva);
}

TEST(RuleLine, ReaderSkipsWhatHoldsNoRule)
{
    // The second case shows how forgiving reading is: leading and doubled separators are passed
    // over, "4x" counts as 4, and the last field needs no end mark. Kind 0, a kind without digits,
    // or a line that ends before the font gives no rule.
    const struct {
        const char* line;
        bool read;
        int kind;
        int link;
        bool active;
    } cases[] = {
        { "A\x07"
          "B\x07"
          "4\x07"
          "clRed\x07"
          "p\x04\x07"
          "Tahoma\x07",
            true, 4, 0, true },
        { "\x07\x07"
          "A\x07\x07"
          "B\x07"
          "4x\x07"
          "clRed\x07"
          "p\x07"
          "Arial\x07"
          "3\x07"
          "0",
            true, 4, 3, false },
        { "A\x07"
          "B\x07"
          "0\x07"
          "clRed\x07"
          "p\x07"
          "Tahoma\x07"
          "0\x07"
          "1\x07",
            false, 0, 0, false },
        { "A\x07"
          "B\x07"
          "abc\x07"
          "clRed\x07"
          "p\x07"
          "Tahoma\x07",
            false, 0, 0, false },
        { "A\x07"
          "B\x07"
          "4\x07"
          "clRed\x07"
          "p\x07",
            false, 0, 0, false },
        { "", false, 0, 0, false },
    };
    for (const auto& c : cases) {
        // Kind 99 is a marker: when Read returns false, it must still be there, so a caller's rule
        // is not half overwritten.
        tRegola out(99, q("keep"), {}, {}, plat::clBlack, {}, true);
        EXPECT_EQ(RuleLine::Read(q(c.line), out), c.read) << c.line;
        if (!c.read) {
            EXPECT_EQ(out.Tipo, 99);
            continue;
        }
        EXPECT_EQ(out.Tipo, c.kind);
        EXPECT_EQ(out.Collegamento, c.link);
        EXPECT_EQ(out.Attiva, c.active);
    }
    // An unknown colour is not skipped like an unknown kind but throws. The loaders rely on this
    // to reject a damaged file or clipboard as a whole.
    tRegola out;
    EXPECT_THROW(RuleLine::Read(q("A\x07"
                                  "B\x07"
                                  "4\x07"
                                  "rosso\x07"
                                  "p\x07"
                                  "Tahoma\x07"),
                     out),
        plat::ConvertError);
}

} // namespace rulelinetest
