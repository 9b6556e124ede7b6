// "calpurna P.tsp -a" on a project whose origin is a saved query joining a delimited file, the
// origin's SQLite database and a PostgreSQL table through local SQL: the rows are read back
// from the destination; a text that is no query, or a file that is gone, ends the program
// with a failing exit status and a message that says why.

#include "ProgramProcess.h"
#include "common/SavedQueryProject.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace programtest;

namespace programlocalquerytest {

namespace {

struct Case {
    const char* name;
    const char* text; // the query's text; empty for the join of the three
    bool removeCsv;
    const char* failure; // in what the program writes; null when the run imports
};

const Case kCases[] = {
    { "Join", "", false, nullptr },
    { "UpdateText", "UPDATE {ORDINI} SET NUM = 0", false,
        "La query salvata \"Ordini clienti\" non è una query che restituisce righe" },
    { "MissingCsv", "", true, "clienti.csv" },
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramLocalQuery : public ::testing::TestWithParam<Case> { };

} // namespace

TEST_P(ProgramLocalQuery, RunAllImportsTheQueryOrFailsSayingWhy)
{
    const Case& c = GetParam();
    const auto pg = testsupport::serverSettings(u8("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    testsupport::ScopedFolders folders;
    testsupport::SavedQueryProject p(*pg, u8(c.text));
    if (c.removeCsv) {
        ASSERT_TRUE(QFile::remove(p.csvFolder + u8("/clienti.csv")));
    }

    const Result r = run({ p.project, u8("-a") }, Screen::None);
    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_FALSE(r.crashed) << shown(r);
    if (!c.failure) {
        EXPECT_EQ(r.exitCode, 0) << shown(r);
        EXPECT_EQ(p.rows(), testsupport::SavedQueryProject::imported()) << shown(r);
    } else {
        EXPECT_NE(r.exitCode, 0) << shown(r);
        EXPECT_TRUE((r.out + r.err).contains(u8(c.failure))) << shown(r);
        EXPECT_EQ(p.rows(), testsupport::SavedQueryProject::untouched()) << shown(r);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramLocalQuery, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace programlocalquerytest
