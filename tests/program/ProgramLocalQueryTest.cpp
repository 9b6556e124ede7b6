// "calpurna P.tsp -a" on a project whose origin is a saved query joining a delimited file, the
// origin's SQLite database and a PostgreSQL table through local SQL: the rows are read back
// from the destination, its parameter taken from the project's rule; a text that is no query,
// a parameter without a value or a file that is gone ends the program with a failing exit
// status and a message that says why, the destination as it was.

#include "ProgramProcess.h"
#include "common/SavedQueryProject.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace programtest;

namespace programlocalquerytest {

namespace {

// A text with a parameter: the city of the order.
constexpr const char* kByCity = "SELECT {ORDINI}.NUM, {CLIENTI}.NOME, {CITTA}.NOME AS CITTA "
                                "FROM {ORDINI} JOIN {CLIENTI} ON CAST({CLIENTI}.ID AS INTEGER) = "
                                "{ORDINI}.CLIENTE JOIN {CITTA} ON {CITTA}.SIGLA = {ORDINI}.CITTA "
                                "WHERE {CITTA}.NOME = :CITTA";

struct Case {
    const char* name;
    const char* text; // the query's text; empty for the join of the three
    const char* city; // a query-parameter rule's value for :CITTA; empty for none
    bool removeCsv;
    const char* failure; // in what the program writes; null when the run imports
    QStringList rows; // RISULTATO afterwards
};

const Case kCases[] = {
    { "Join", "", "", false, nullptr, { u8("10:Anna:Roma"), u8("11:Carla:Milano") } },
    { "ParameterFromARule", kByCity, "Milano", false, nullptr, { u8("11:Carla:Milano") } },
    { "ParameterWithoutValue", kByCity, "", false,
        "La query salvata \"Ordini clienti\" non è stata eseguita: parametri senza valore: CITTA",
        testsupport::SavedQueryProject::untouched() },
    { "UpdateText", "UPDATE {ORDINI} SET NUM = 0", "", false,
        "La query salvata \"Ordini clienti\" non è una query che restituisce righe",
        testsupport::SavedQueryProject::untouched() },
    { "MissingCsv", "", "", true, "Tabella non trovata: clienti.csv",
        testsupport::SavedQueryProject::untouched() },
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
    testsupport::SavedQueryProject p(
        *pg, u8(c.text), testsupport::SavedQueryProject::kPostgres, u8(c.city));
    if (c.removeCsv) {
        ASSERT_TRUE(QFile::remove(p.csvFolder + u8("/clienti.csv")));
    }

    const Result r = run({ p.project, u8("-a") }, Screen::None);
    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_FALSE(r.crashed) << shown(r);
    if (!c.failure) {
        EXPECT_EQ(r.exitCode, 0) << shown(r);
    } else {
        EXPECT_NE(r.exitCode, 0) << shown(r);
        EXPECT_TRUE((r.out + r.err).contains(u8(c.failure))) << shown(r);
    }
    EXPECT_EQ(p.rows(), c.rows) << shown(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramLocalQuery, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace programlocalquerytest
