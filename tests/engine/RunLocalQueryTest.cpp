// A saved query that joins a delimited file, the origin's SQLite database and a PostgreSQL
// table through local SQL, as the origin of an unattended run (the road the command line and
// the scheduler service take): its rows are read back from the destination, and a text that
// is no query or a file that is gone fails the run naming it, leaving the destination as it
// was.

#include "common/SavedQueryProject.h"

#include "engine/core/ImportHost.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <gtest/gtest.h>

namespace runlocalquerytest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

struct Case {
    const char* name;
    const char* text; // the query's text; empty for the join of the three
    bool removeCsv;
    const char* failure; // in the run's error; null when the run imports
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

class RunLocalQuery : public ::testing::TestWithParam<Case> { };

} // namespace

TEST_P(RunLocalQuery, TheRunImportsTheQueryOrFailsNamingWhy)
{
    const Case& c = GetParam();
    const auto pg = testsupport::serverSettings(q("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    testsupport::SavedQueryProject p(*pg, q(c.text));
    if (c.removeCsv) {
        ASSERT_TRUE(QFile::remove(p.csvFolder + q("/clienti.csv")));
    }

    ImportHost host;
    QStringList log;
    bool ok = false;
    try {
        ok = host.runProject(p.project, {}, &log);
    } catch (const std::exception& e) {
        log << QString::fromUtf8(e.what());
    }
    const std::string said = (host.manager().RunError + q("\n") + log.join(q("\n"))).toStdString();
    if (!c.failure) {
        EXPECT_TRUE(ok) << said;
        EXPECT_EQ(p.rows(), testsupport::SavedQueryProject::imported()) << said;
    } else {
        EXPECT_FALSE(ok) << said;
        EXPECT_TRUE(host.manager().RunError.contains(q(c.failure))) << said;
        EXPECT_EQ(p.rows(), testsupport::SavedQueryProject::untouched()) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunLocalQuery, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace runlocalquerytest
