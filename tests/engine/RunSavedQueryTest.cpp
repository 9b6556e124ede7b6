// A saved query of the project as the origin of a run: the query, with a project variable in
// it, runs on the origin database of each kind, its rows become the origin's rows and the
// run writes them into a delimited file.

#include "RunBench.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextCodec.h"

#include <QFile>

using namespace runtest;

namespace runsavedquerytest {

namespace {

const DbKind kDbKinds[] = { kSqlite, kPostgres, kMariaDb, kFirebird };

class RunSavedQuery : public RunTest, public ::testing::WithParamInterface<DbKind> { };

TEST_P(RunSavedQuery, SavedQueryIsTheOriginOfTheRun)
{
    const DbKind& k = GetParam();
    std::optional<testsupport::ServerSettings> settings;
    if (k.server) {
        settings = testsupport::serverSettings(qs(k.server));
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    }
    const QString db = path("run.sqlite");
    ScratchTable table(qs(k.driver), db, settings,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(20)"));
    for (const char* row :
        { "(1, 'Anna', 'Roma')", "(2, 'Bruno', 'Milano')", "(3, 'Carla', 'Roma')" })
        table.exec(
            qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME, CITTA) VALUES ") + qs(row));
    org.database(k.caption, db, settings, table.name, 0);

    pm.CreateProjectTables();
    pm.tblQuery->Append();
    pm.tblQuery->FieldByName(qs("Name"))->setValue(qs("Clienti di citta"));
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

} // namespace

} // namespace runsavedquerytest
