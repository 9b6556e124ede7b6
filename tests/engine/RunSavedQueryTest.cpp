// A saved query of the project as the origin of a run: the query, with a project variable in
// it, runs on the origin database of each kind, its rows become the origin's rows and the
// run writes them into a delimited file.

#include "RunBench.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/RuleKind.h"

#include <QFile>

using namespace runtest;

namespace runsavedquerytest {

namespace {

const DbKind kDbKinds[] = { kSqlite, kPostgres, kMariaDb, kFirebird };

// The origin's table of three customers, and the saved query "Clienti di citta" begun (its
// statement and rules are the test's).
class SavedQueryRun : public RunTest {
protected:
    std::unique_ptr<ScratchTable> customers(
        const DbKind& k, const std::optional<testsupport::ServerSettings>& s)
    {
        const QString db = path("run.sqlite");
        auto owned = std::make_unique<ScratchTable>(qs(k.driver), db, s,
            qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(20)"));
        ScratchTable& table = *owned;
        for (const char* row :
            { "(1, 'Anna', 'Roma')", "(2, 'Bruno', 'Milano')", "(3, 'Carla', 'Roma')" })
            table.exec(
                qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME, CITTA) VALUES ") + qs(row));
        org.database(k.caption, db, s, table.name, 0);
        pm.CreateProjectTables();
        pm.tblQuery->Append();
        pm.tblQuery->FieldByName(qs("Name"))->setValue(qs("Clienti di citta"));
        return owned;
    }
};

class RunSavedQuery : public SavedQueryRun, public ::testing::WithParamInterface<DbKind> { };

TEST_P(RunSavedQuery, SavedQueryIsTheOriginOfTheRun)
{
    const DbKind& k = GetParam();
    std::optional<testsupport::ServerSettings> settings;
    if (k.server) {
        settings = testsupport::serverSettings(qs(k.server));
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    }
    const std::unique_ptr<ScratchTable> owned = customers(k, settings);
    ScratchTable& table = *owned;
    pm.tblQuery->FieldByName(qs("QUERY"))
        ->setValue(qs("SELECT ID, NOME FROM ") + table.quoted()
            + qs(" WHERE CITTA = '%CITTA%' ORDER BY ID"));
    pm.tblQuery->FieldByName(qs("REGOLE"))->setAsBytes(plat::encodeText(qs("0\r\n")));
    pm.tblQuery->Post();
    pm.AddVarSost(qs("%CITTA%=Roma"));

    org.imp.ForceOpenTableR(qs("CLIENTI DI CITTA"), false);
    EXPECT_EQ(org.imp.QueryName, qs("CLIENTI DI CITTA"));

    writeFile("out.csv", "ID;NOME\r\n");
    dest.csv(dir.path(), qs("OUT.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    QFile f(path("out.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(written.contains(qs("Anna"))) << written.toStdString();
    EXPECT_TRUE(written.contains(qs("Carla"))) << written.toStdString();
    EXPECT_FALSE(written.contains(qs("Bruno"))) << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunSavedQuery, ::testing::ValuesIn(kDbKinds),
    [](const auto& info) { return std::string(info.param.name); });

// The origin of the phase names a saved query that the run opens itself. Its parameter comes
// from a query-parameter rule, from the parameter window where somebody can be asked, or
// from nowhere: then the run fails naming it instead of reading the query with NULL. A
// query over local SQL cannot open on an origin without a query model, and the run says so.
struct QueryCase {
    const char* name;
    const char* rules; // the saved query's "REGOLE" text
    bool paramRule; // a query-parameter rule gives CITTA = Roma
    bool mayAsk; // somebody can be asked; the window answers CITTA = Roma
    bool imported;
    const char* logged; // in the run's failure line
};

const QueryCase kQueryCases[] = {
    { "ParameterFromARule", "0\r\n", true, false, true, nullptr },
    { "ParameterFromTheWindow", "0\r\n", false, true, true, nullptr },
    { "ParameterFromNowhere", "0\r\n", false, false, false,
        "La query salvata \"Clienti di citta\" ha parametri senza valore: CITTA" },
    { "LocalSql", "1\r\n", true, false, false,
        "La query salvata \"Clienti di citta\" usa l'SQL locale" },
};

void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunSavedQueryParams : public SavedQueryRun,
                            public ::testing::WithParamInterface<std::tuple<DbKind, QueryCase>> { };

TEST_P(RunSavedQueryParams, TheRunOpensTheQueryOrFailsSayingWhy)
{
    const auto& [k, c] = GetParam();
    std::optional<testsupport::ServerSettings> settings;
    if (k.server) {
        settings = testsupport::serverSettings(qs(k.server));
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    }
    const std::unique_ptr<ScratchTable> owned = customers(k, settings);
    ScratchTable& table = *owned;
    pm.tblQuery->FieldByName(qs("QUERY"))
        ->setValue(
            qs("SELECT ID, NOME FROM ") + table.quoted() + qs(" WHERE CITTA = :CITTA ORDER BY ID"));
    pm.tblQuery->FieldByName(qs("REGOLE"))->setAsBytes(plat::encodeText(qs(c.rules)));
    pm.tblQuery->Post();
    // The phase as a stored project gives it: the origin names the query, nothing is open.
    org.imp.DataSet->Close();
    org.imp.QueryName = qs("Clienti di citta");
    org.imp.TableName = qs("Clienti di citta");

    writeFile("out.csv", "ID;NOME\r\n");
    dest.csv(dir.path(), qs("OUT.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    if (c.paramRule)
        rule(TTipoRegola(RuleKind::QueryParam), "CITTA", "Roma",
            ruleparams::QueryParamParams {}.encode());
    if (c.mayAsk) {
        pm.AskUser = true;
        plat::Ui::DialogResult answer;
        answer.accepted = true;
        answer.outputs.insert(qs("CITTA"), qs("Roma"));
        ui->answerDialog(qs("TFitsParamQV"), answer);
    }
    pm.Importa(false, false, nullptr);
    pm.AskUser = false;

    QFile f(path("out.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    if (c.imported) {
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        EXPECT_TRUE(written.contains(qs("Anna"))) << written.toStdString();
        EXPECT_TRUE(written.contains(qs("Carla"))) << written.toStdString();
        EXPECT_FALSE(written.contains(qs("Bruno"))) << written.toStdString();
    } else {
        EXPECT_TRUE(pm.RunFailed) << text().toStdString();
        EXPECT_FALSE(written.contains(qs("Anna"))) << written.toStdString();
        bool named = false;
        for (const QString& line : lines())
            named = named
                || (line.contains(qs("Importazione non riuscita")) && line.contains(qs(c.logged)));
        EXPECT_TRUE(named) << text().toStdString();
    }
    EXPECT_TRUE(ui->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunSavedQueryParams,
    ::testing::Combine(::testing::ValuesIn(kDbKinds), ::testing::ValuesIn(kQueryCases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace

} // namespace runsavedquerytest
