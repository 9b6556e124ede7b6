// Filter texts of the data-access library evaluated by the SQLite engine: which rows each
// text keeps, bad texts, and filters following posts and edits.

#include "SqlTestData.h"

#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;
using sqltest::ids;
using sqltest::makePeople;

namespace filtertest {

namespace {

// Runs filter texts against the six-row table that makePeople fills anew for each test, and
// compares the IDs of the rows left visible. A text set while the filter is off is only stored;
// setFiltered(true) then evaluates it and throws if it is bad. With the filter already on,
// setFilter itself applies the new text and throws. The tests rely on that difference, and on a
// failed text leaving the filter off with all the rows showing again.
class FilterText : public ::testing::Test {
protected:
    void SetUp() override { makePeople(t); }

    // Members are built in this order and destroyed in reverse, so the engine and the settings are
    // in place before the table exists and outlast it.
    sqltest::ScopedEngine engine;
    dbtest::ScopedSettings settings { FormatSettings::italian() };
    MemTable t;
};

// The expected IDs are listed in the order the table shows them; an empty list means the text is
// valid but keeps no row.
struct FilterCase {
    const char* filter;
    std::vector<int> expected;
};

} // namespace

TEST_F(FilterText, KeepsTheRowsOfEachText)
{
    // Some rows tell close readings apart. Unquoted 01/03/2021 must mean 1 March: row 2, dated
    // earlier in 2021, is left out, whereas a division would give 0. Row 1 fails DATA >
    // '31/12/2020' but passes the same test on TS, whose value that day is 10:30. Nulls satisfy
    // neither a comparison nor its opposite: row 4 is missing from both FLAG and NOT FLAG, and
    // rows 1 and 3 from NOTE <> 'x'.
    const FilterCase cases[] = {
        { "Categoria = 3", { 1, 3, 5 } },
        { "Categoria = '3'", { 1, 3, 5 } },
        { "NAME = 'Rossi'", { 1 } },
        { "name = 'Rossi'", { 1 } },
        { "[Ragione Sociale] LIKE 'A%'", { 1, 4 } },
        { "Upper([Ragione Sociale]) LIKE 'A%'", { 1, 3, 4 } },
        { "[Ragione Sociale] = 'Citt\u00e0 d''arte'", { 6 } },
        { "CITY <> 'Roma' AND AGE >= 18", { 4, 5 } },
        { "AGE > 40 OR CITY = 'Milano'", { 2, 3, 5 } },
        { "PRICE > 10", { 1, 2, 5 } },
        { "PRICE IS NULL", { 4 } },
        // Dates in the short date format, in ISO, unquoted, in lists and ranges.
        { "DATA > '31/12/2020'", { 2, 5, 6 } },
        { "DATA >= '31/12/2020'", { 1, 2, 5, 6 } },
        { "'31/12/2020' < DATA", { 2, 5, 6 } },
        { "DATA = '2020-12-31'", { 1 } },
        { "DATA>=01/03/2021", { 5, 6 } },
        { "DATA BETWEEN '01/01/2021' AND '31/12/2021'", { 2, 5 } },
        { "DATA IN ('31/12/2020', '1/6/2019')", { 1, 3 } },
        { "DATA IS NULL", { 4 } },
        { "Year(DATA) = 2021", { 2, 5 } },
        { "TS > '31/12/2020'", { 1, 5, 6 } },
        { "TS = '31/12/2020 10:30'", { 1 } },
        // Booleans.
        { "FLAG = TRUE", { 1, 3, 6 } },
        { "FLAG = 'TRUE'", { 1, 3, 6 } },
        { "([FLAG] = 'FALSE')", { 2, 5 } },
        { "FLAG <> 'true'", { 2, 5 } },
        { "FLAG", { 1, 3, 6 } },
        { "NOT FLAG", { 2, 5 } },
        // Nulls and empty texts.
        { "NOTE IS NULL", { 1, 3 } },
        { "NOTE IS NOT NULL", { 2, 4, 5, 6 } },
        { "NOTE = ''", { 5 } },
        { "NOTE <> 'x'", { 4, 5, 6 } },
        // Quotes: a doubled quote is one quote, and a literal stays a literal.
        { "NAME = 'O''Brien'", { 3 } },
        { "NAME = 'x'' OR ''1''=''1'", {} },
        // Functions.
        { "UPPER(NAME) = 'ROSSI'", { 1 } },
        { "UPPER(NAME) = '\u00c9LISE'", { 6 } },
        { "(Upper([CITY]) = 'ROMA')", { 1, 3, 6 } },
        { " (NOT Upper([NAME]) LIKE '%ROS%')", { 2, 3, 5, 6 } },
        { "Substring(NAME, 1, 2) = 'Ro'", { 1, 4 } },
        { "TrimLeft('  x') = 'x' AND ID = 2", { 2 } },
        { "NAME + ' ' + CITY = 'Rossi Roma'", { 1 } },
        // Lists.
        { "ID IN (1,2,3)", { 1, 2, 3 } },
        { "CITY IN ('Roma','Napoli')", { 1, 3, 4, 6 } },
        // LIKE is case-sensitive and counts characters, not bytes.
        { "NAME LIKE '%ss%'", { 1 } },
        { "NAME LIKE '%SS%'", {} },
        { "NAME LIKE 'R_s%'", { 1, 4 } },
        { "NAME LIKE '_lise'", { 6 } },
        // Partial compare with a trailing "*".
        { "NAME = 'Ro*'", { 1, 4 } },
        { "NAME <> 'Ro*'", { 2, 3, 5, 6 } },
        { "NAME = 'ro*'", {} },
    };
    for (const FilterCase& c : cases) {
        // Switched off first, so that the next setFilter only stores its text; with the filter on
        // it could throw outside the try.
        t.setFiltered(false);
        // Some texts hold accented letters, so the bytes are decoded as UTF-8.
        t.setFilter(QString::fromUtf8(c.filter));
        try {
            t.setFiltered(true);
        } catch (const Error& e) {
            // ADD_FAILURE does not leave the test, so one rejected text is reported and the
            // remaining cases still run.
            ADD_FAILURE() << c.filter << ": " << e.what();
            continue;
        }
        EXPECT_EQ(ids(t), c.expected) << c.filter;
        // The count is that of the visible rows, not of the six stored.
        EXPECT_EQ(t.RecordCount(), int(c.expected.size())) << c.filter;
    }
}

TEST_F(FilterText, DateLiteralsFollowTheShortDateFormat)
{
    // Only the order of day and month changes from the fixture's settings, so any difference in
    // the results comes from the date format.
    FormatSettings us = FormatSettings::italian();
    us.shortDateFormat = QStringLiteral("mm/dd/yyyy");
    dbtest::ScopedSettings pinned(us);
    t.setFilter("DATA > '12/31/2020'");
    t.setFiltered(true);
    // These are the rows that '31/12/2020' keeps under the Italian format.
    EXPECT_EQ(ids(t), std::vector<int>({ 2, 5, 6 }));
    // The Italian form of the same day is no date in this format.
    t.setFiltered(false);
    // The filter is off, so this line accepts the text; the throw comes on switching on, where 31
    // would have to be a month.
    t.setFilter("DATA > '31/12/2020'");
    EXPECT_THROW(t.setFiltered(true), DataSetError);
}

// An empty field does double duty: it is the expected field() of the error, and it also asks that
// the message quote the filter text.
struct BadFilterCase {
    const char* filter;
    const char* messagePart; // what the message must say
    const char* field; // the field the error names, "" when none
};

TEST_F(FilterText, BadTextsThrowAndLeaveTheFilterOff)
{
    // Words that are not known names are taken for fields, which is why a subquery fails on
    // 'SELECT'. Bad dates and booleans name the field they are compared with, while errors of
    // syntax, characters or functions name none.
    const BadFilterCase cases[] = {
        { "FOO = 1", "Field 'FOO' not found", "FOO" },
        { "[No Such] = 1", "Field 'No Such' not found", "No Such" },
        { "AGE > (SELECT 1)", "Field 'SELECT' not found", "SELECT" },
        { "NAME = ", "syntax error", "" },
        { "NAME = 'x' AND", "syntax error", "" },
        { "1=1; DROP TABLE x", "Invalid character ';'", "" },
        { "NAME = 'unterminated", "Unterminated string", "" },
        { "(AGE > 1", "Missing ')'", "" },
        { "AGE > 1)", "Unbalanced ')'", "" },
        { "AGE > ?1", "Invalid character '?'", "" },
        { "AGE > :p", "Invalid character ':'", "" },
        { "AGE > 1 /**/", "syntax error", "" },
        { "DATA > 'notadate'", "'notadate' is not a valid date", "DATA" },
        { "FLAG = 'maybe'", "'maybe' is not a valid boolean", "FLAG" },
        { "NOSUCH(NAME) = 1", "Unknown function 'NOSUCH'", "" },
        { "MAX(AGE) > 1", "misuse of aggregate", "" },
    };
    for (const BadFilterCase& c : cases) {
        t.setFiltered(false);
        t.setFilter(QString::fromUtf8(c.filter));
        try {
            t.setFiltered(true);
            // Reached only when the bad text was accepted; the checks after the try still run and
            // show what state it left.
            ADD_FAILURE() << c.filter << ": no error";
        } catch (const DataSetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << e.what();
            EXPECT_EQ(e.field(), QString::fromUtf8(c.field)) << c.filter;
            // With no field to point at, the message must carry the text itself. It is compared
            // trimmed: "NAME = " is looked for as "NAME =".
            if (!*c.field) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.filter).trimmed()))
                    << "the message names the text: " << e.what();
            }
        }
        // The failed switch must not stick: the filter reads as off and all six rows are visible.
        EXPECT_FALSE(t.Filtered()) << c.filter;
        EXPECT_EQ(t.RecordCount(), 6) << c.filter;
    }
}

TEST_F(FilterText, ChangingToABadTextWhileFilteredTurnsTheFilterOff)
{
    t.setFilter("CITY = 'Roma'");
    t.setFiltered(true);
    ASSERT_EQ(t.RecordCount(), 3);
    // The filter is on, so the new text is evaluated inside setFilter and the error comes from
    // there.
    EXPECT_THROW(t.setFilter("CITY = Roma"), DataSetError); // Roma is taken for a field
    EXPECT_FALSE(t.Filtered());
    // The earlier valid filter is not brought back: the count goes from 3 to all 6, not back to 3.
    EXPECT_EQ(t.RecordCount(), 6);
}

TEST_F(FilterText, PostedAndEditedRecordsFollowTheFilter)
{
    // Descending age makes the place of each new row visible as well as its presence.
    t.setIndexFieldNames("AGE:D");
    t.setFilter("CITY = 'Roma'");
    t.setFiltered(true);
    EXPECT_EQ(ids(t), std::vector<int>({ 3, 1, 6 }));

    // Age 40 puts record 7 between 3 and 1. Record 8 is stored too, but its city keeps it hidden.
    t.AppendRecord({ 7, "Neri", QVariant(), "Roma", 40 });
    t.AppendRecord({ 8, "Gialli", QVariant(), "Milano", 50 });
    EXPECT_EQ(ids(t), std::vector<int>({ 3, 7, 1, 6 }));

    // A record being inserted is decided on its new values before it is posted.
    t.Append();
    t.FieldByName("ID")->setAsInteger(9);
    t.FieldByName("NAME")->setAsString("Blu");
    t.FieldByName("CITY")->setAsString("Roma");
    // The highest age, so the posted record must come first.
    t.FieldByName("AGE")->setAsInteger(99);
    t.Post();
    EXPECT_EQ(ids(t), std::vector<int>({ 9, 3, 7, 1, 6 }));

    // Fatal on failure, because the edit below would otherwise change whichever record is current.
    ASSERT_TRUE(t.Locate("ID", 1));
    t.Edit();
    // The new city no longer passes the filter, so posting removes record 1 from view without
    // deleting it.
    t.FieldByName("CITY")->setAsString("Parma");
    t.Post();
    EXPECT_EQ(ids(t), std::vector<int>({ 9, 3, 7, 6 }));

    t.setFiltered(false);
    // Six original rows plus 7, 8 and 9; the hidden records 1 and 8 count again.
    EXPECT_EQ(t.RecordCount(), 9);
}

TEST_F(FilterText, ClonedCursorsCompileTheirOwnFilter)
{
    t.setFilter("AGE >= 30");
    t.setFiltered(true);
    MemTable clone;
    clone.CloneCursor(t); // takes the source's filter
    EXPECT_EQ(ids(clone), std::vector<int>({ 1, 3, 5 }));
    // The clone is already filtered, so this takes effect at once. The two texts split the six
    // rows between them, so a filter shared by both cursors would show up in one of the two lists.
    clone.setFilter("AGE < 30");
    EXPECT_EQ(ids(clone), std::vector<int>({ 2, 4, 6 }));
    EXPECT_EQ(ids(t), std::vector<int>({ 1, 3, 5 }));
}

} // namespace filtertest
