// The record loop between the kinds of endpoints: a delimited file into each database
// (inside one transaction: a run that fails leaves the table as it was), a database origin
// into a delimited file, and SQLite into MariaDB.

#include "RunBench.h"

#include <QFile>

using namespace runtest;

namespace runendpointstest {

namespace {

// Each test prepares its tables and files, opens the two endpoints, puts rules into the manager's
// map and calls pm.Importa, which does the whole run in one call. The outcome is then checked
// against the destination, the log lines or the failure text. Tables are read back through the
// scratch table's own connection, not the run's, so rows the run left uncommitted would not show
// up. Sources have to be filled before their endpoint is opened.
const DbKind kDbKinds[] = { kSqlite, kPostgres, kMariaDb, kFirebird };

// The primary key matters beyond the column's type: it makes the database refuse a repeated ID,
// which the failing run depends on.
const char* kColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)";

class RunDb : public RunTest, public ::testing::WithParamInterface<DbKind> {
protected:
    void SetUp() override
    {
        const DbKind& k = GetParam();
        // SQLite has a null server, so settings stays empty, which both ScratchTable and
        // Side::database read as "use the file in db".
        if (k.server) {
            settings = testsupport::serverSettings(qs(k.server));
            // Has to come before the table is made: with empty settings ScratchTable would hand a
            // server driver the SQLite file's path as its database.
            SKIP_OR_FAIL_WITHOUT(settings, k.server);
        }
        // Created before an endpoint opens, because Side::database fetches the table names at
        // opening.
        table = std::make_unique<ScratchTable>(qs(k.driver), db, settings, qs(kColumns));
    }
    // Uses the base fixture's temporary folder, which is built before this member and removed
    // after it.
    QString db = path("run.sqlite");
    std::optional<testsupport::ServerSettings> settings;
    std::unique_ptr<ScratchTable> table;
};

TEST_P(RunDb, DelimitedFileIntoTheDatabase)
{
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n3;Carla\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    dest.database(GetParam().caption, db, settings, table->name);
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(table->column("NOME", "ID"), (QStringList { qs("Anna"), qs("Bruno"), qs("Carla") }));
    // Matches a whole log line, so every count in it is fixed; P1 is the phase name set by the
    // fixture.
    EXPECT_TRUE(
        lines().contains(qs("P1 Elaborati:3 Importare n.3 Updating:0 deleting:0 discarded:0")));
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

TEST_P(RunDb, FailedRunLeavesTheTableAsItWas)
{
    // ID 5 is taken in advance, so the file's second record breaks the primary key after record 1
    // (Anna) was acceptable.
    table->exec(qs("INSERT INTO ") + table->quoted() + qs(" (ID, NOME) VALUES (5, 'Prima')"));
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n5;Doppio\r\n6;Dario\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    dest.database(GetParam().caption, db, settings, table->name);
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed);
    // The refused record is named, also where the records go out in blocks.
    EXPECT_TRUE(pm.RunError.endsWith(qs(" RecNo.2"))) << pm.RunError.toStdString();
    // Anna's absence shows that the record ahead of the refused one was undone too.
    EXPECT_EQ(table->column("NOME", "ID"), QStringList { qs("Prima") });
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

// The start query runs as written; the end query's #DEST# becomes the table's name quoted
// by the database's own rules (the scratch tables' upper-case names need the quotes on
// PostgreSQL).
TEST_P(RunDb, StartAndEndQueriesRunOnTheDestination)
{
    table->exec(qs("INSERT INTO ") + table->quoted() + qs(" (ID, NOME) VALUES (5, 'Prima')"));
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    dest.database(GetParam().caption, db, settings, table->name);
    copy("ID", "ID");
    copy("NOME", "NOME");
    const QChar k4(0x0004);
    rule(kindNumber(RuleKind::StartQuery), " ", " ",
        qs("DELETE FROM ") + table->quoted() + qs(" WHERE ID = 5") + k4);
    rule(kindNumber(RuleKind::EndQuery), " ", " ",
        qs("UPDATE #DEST# SET NOME = 'Fine' WHERE ID = 2") + k4 + qs("1") + k4);
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    // Prima is gone through the start query, and Fine on ID 2 shows the end query ran once Bruno's
    // row existed.
    EXPECT_EQ(table->column("NOME", "ID"), (QStringList { qs("Anna"), qs("Fine") }));
    EXPECT_TRUE(
        lines().contains(qs("UPDATE ") + table->quoted() + qs(" SET NOME = 'Fine' WHERE ID = 2")))
        << text().toStdString();
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

TEST_P(RunDb, DatabaseOriginIntoADelimitedFile)
{
    table->exec(qs("INSERT INTO ") + table->quoted() + qs(" (ID, NOME) VALUES (1, 'Anna')"));
    table->exec(qs("INSERT INTO ") + table->quoted() + qs(" (ID, NOME) VALUES (2, 'Bruno')"));
    org.database(GetParam().caption, db, settings, table->name, -1);
    // The file must exist with its header row before it is opened as the destination.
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
    EXPECT_TRUE(written.contains(qs("Bruno"))) << written.toStdString();
    // The two contains checks above are needed as well: a missing Anna gives index -1, which would
    // pass this comparison.
    EXPECT_LT(written.indexOf(qs("Anna")), written.indexOf(qs("Bruno")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunDb, ::testing::ValuesIn(kDbKinds),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, SqliteIntoMariaDb)
{
    const auto maria = testsupport::serverSettings(qs("MARIADB"));
    SKIP_OR_FAIL_WITHOUT(maria, "MARIADB");
    const QString db = path("org.sqlite");
    ScratchTable source(qs("SQLite"), db, std::nullopt, qs(kColumns));
    source.exec(qs("INSERT INTO ") + source.quoted() + qs(" (ID, NOME) VALUES (1, 'Anna')"));
    source.exec(qs("INSERT INTO ") + source.quoted() + qs(" (ID, NOME) VALUES (2, 'Bruno')"));
    // The empty file path goes unused, since settings are given.
    ScratchTable target(qs("MySQL"), QString(), maria, qs(kColumns));
    org.database("SQLLite Native", db, std::nullopt, source.name, -1);
    dest.database("MYSQL Native", QString(), maria, target.name);
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(target.column("NOME", "ID"), (QStringList { qs("Anna"), qs("Bruno") }));
}

} // namespace

} // namespace runendpointstest
