// The schema-script generator across the test servers: a small schema on each server
// (SQLite, PostgreSQL, MariaDB, Firebird) is converted into each other server's dialect and
// run in a fresh destination there; the tables, their indexes, sequences and triggers are
// read back and an inserted row gets its key. The dialects without a server here are
// compared as text.

#include "sql/core/TraslateCore.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace traslateserverstest {

namespace {

using testsupport::q;

struct Server {
    const char* name; // test name part
    const char* driver; // connection driver and target dialect
    const char* settings; // testsupport kind, null for SQLite
    const char* code; // table-name part
};

const Server kServers[] = {
    { "SQLite", "SQLite", nullptr, "SL" },
    { "PostgreSQL", "PG", "PG", "PG" },
    { "MariaDB", "MySQL", "MARIADB", "MY" },
    { "Firebird", "FB", "FB", "FB" },
};

// Opens a connection to server s: an SQLite destination is a fresh file of folder, the
// servers' destinations are the shared test databases (the test user may not create a
// Firebird database there), the names of each case its own.
bool openServer(const Server& s, plat::Connection& c, const QString& folder, bool fresh)
{
    c.setDriverName(q(s.driver));
    if (!s.settings) {
        c.setParamValue(q("Database"), QDir(folder).filePath(fresh ? q("dest.db") : q("org.db")));
        c.Open();
        return true;
    }
    const auto settings = testsupport::serverSettings(q(s.settings));
    if (!settings)
        return false;
    c.setParamValue(q("Server"), settings->host);
    c.setParamValue(q("Port"), QString::number(settings->port));
    c.setParamValue(q("User_Name"), settings->user);
    c.setParamValue(q("Password"), settings->password);
    c.setParamValue(q("Database"), settings->database);
    c.Open();
    return true;
}

// Whether server s can be reached: SQLite always is.
bool running(const Server& s)
{
    return !s.settings || testsupport::serverSettings(q(s.settings)).has_value();
}

void tryExec(plat::Connection& c, const QString& sql)
{
    try {
        c.ExecSQL(sql);
    } catch (const plat::Error&) {
        // Not there.
    }
}

struct Pair {
    Server from, to;
};

std::vector<Pair> pairs()
{
    std::vector<Pair> out;
    for (const Server& a : kServers)
        for (const Server& b : kServers)
            if (QLatin1String(a.name) != QLatin1String(b.name))
                out.push_back({ a, b });
    return out;
}

class TraslateAcross : public ::testing::TestWithParam<Pair> {
protected:
    void SetUp() override
    {
        const Pair& p = GetParam();
        for (const Server* s : { &p.from, &p.to })
            if (!running(*s))
                SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s->settings);
        ASSERT_TRUE(openServer(p.from, org, dir.path(), false));
        stem = q("T86_") + q(p.from.code) + q(p.to.code);
        cli = stem + q("_CLI");
        ord = stem + q("_ORD");
        dropOrigin();
        org.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                      "PREZZO NUMERIC(15,2))")
                        .arg(cli));
        org.ExecSQL(q("CREATE INDEX %1_IX ON %2 (NOME)").arg(stem, cli));
        org.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, CLI_ID INTEGER, "
                      "NOTA VARCHAR(20))")
                        .arg(ord));
        made = true;
    }
    void TearDown() override
    {
        if (dest.Connected()) {
            if (dest.InTransaction())
                dest.Rollback();
            dropDestination();
            dest.Close();
        }
        if (made)
            dropOrigin();
    }
    void dropOrigin()
    {
        if (org.InTransaction())
            org.Rollback();
        tryExec(org, q("DROP TABLE %1").arg(ord));
        tryExec(org, q("DROP TABLE %1").arg(cli));
    }
    void dropDestination()
    {
        for (const QStringList* lines :
            { &core.out.triggerDrop, &core.out.sequenceDrop, &core.out.tableDrop })
            for (const QString& sql : TraslateCore::statementsOf(*lines, dest.DriverName()))
                tryExec(dest, sql);
    }
    QTemporaryDir dir;
    plat::Connection org, dest;
    TraslateCore core;
    QString stem, cli, ord;
    bool made = false;
};

TEST_P(TraslateAcross, ConvertedSchemaRunsInAFreshDestination)
{
    const Pair& p = GetParam();
    core.origin = &org;
    core.start();
    ASSERT_TRUE(core.setDriver(q(p.to.driver)));
    // The origin's own names, as the catalogue lists them.
    QStringList tables;
    for (const QString& t : core.TableNames)
        if (t.compare(cli, Qt::CaseInsensitive) == 0 || t.compare(ord, Qt::CaseInsensitive) == 0)
            tables << t;
    ASSERT_EQ(tables.size(), 2) << core.TableNames.join(u',').toStdString();
    TraslatePhase phase;
    phase.NOMEFASE = q("F");
    phase.FORMATO = 1;
    phase.Ladd = cli.toUpper() + q(";ID\n");
    core.generate(phase, tables);
    ASSERT_EQ(core.createdPairs.size(), 2u);

    ASSERT_TRUE(openServer(p.to, dest, dir.path(), true));
    dropDestination();
    const TraslateRunReport r = core.runInDestination(dest, [](const auto&) { return false; });
    std::string errors;
    for (const TraslateRunError& e : r.errors)
        errors += e.message.toStdString() + " | " + e.statement.toStdString() + "\n";
    ASSERT_TRUE(r.completed) << errors;

    // Tables, with their index, read back from the destination's catalogue.
    TraslateCore back;
    back.origin = &dest;
    const QStringList names = back.readTableNames();
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(dest.DriverName());
    QString destCli;
    for (const QString& n : names)
        if (plat::unquoteIdentifier(syntax, n.section(u'.', -1)).compare(cli, Qt::CaseInsensitive)
            == 0)
            destCli = n;
    ASSERT_FALSE(destCli.isEmpty()) << names.join(u',').toStdString();
    const dbobjects::DdlStructure s = back.structureOf(destCli);
    ASSERT_EQ(s.fields.size(), 3u);
    EXPECT_EQ(s.fields[1].name.toUpper(), q("NOME"));
    ASSERT_EQ(s.indexes.size(), 2u);
    EXPECT_EQ(s.indexes[0].fields.toUpper(), q("ID"));
    EXPECT_EQ(s.indexes[1].fields.toUpper(), q("NOME"));
    if (QLatin1String(p.to.driver) != QLatin1String("SQLite")) {
        EXPECT_FALSE(dest.GetGeneratorNames({}, {}).isEmpty());
    }

    // The trigger gives an inserted row its key.
    const QString quoted = plat::quoteIdentifier(syntax, core.createdPairs[0].second);
    // The columns by the origin's names, unquoted.
    const QString id = q("ID"), nome = q("NOME"), prezzo = q("PREZZO");
    dest.ExecSQL(q("INSERT INTO %1 (%2, %3) VALUES ('uno', 1.5)").arg(quoted, nome, prezzo));
    dest.ExecSQL(q("INSERT INTO %1 (%2, %3) VALUES ('due', 2.5)").arg(quoted, nome, prezzo));
    const QList<QVariantList> rows
        = dest.queryRows(q("SELECT %2, %3 FROM %1 ORDER BY %3").arg(quoted, id, nome));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_GT(rows[0][0].toInt(), 0);
    EXPECT_GT(rows[1][0].toInt(), 0);
    EXPECT_NE(rows[0][0].toInt(), rows[1][0].toInt());
}

std::string pairName(const ::testing::TestParamInfo<Pair>& info)
{
    return std::string(info.param.from.name) + "To" + info.param.to.name;
}

INSTANTIATE_TEST_SUITE_P(Servers, TraslateAcross, ::testing::ValuesIn(pairs()), pairName);

// A schema of lower-case names with what the generator does not build from a table's
// columns (a view, NOT NULL outside the key, a default, a CHECK) and a foreign key that sets
// null on delete and cascades on update, converted into each other server's dialect. The
// destination is then reached by the origin's names, the constraint script runs there after
// the data, and the log's list of what was not carried is the difference between the two
// catalogues.
class TraslateNamesAcross : public ::testing::TestWithParam<Pair> {
protected:
    void SetUp() override
    {
        const Pair& p = GetParam();
        for (const Server* s : { &p.from, &p.to })
            if (!running(*s))
                SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s->settings);
        ASSERT_TRUE(openServer(p.from, org, dir.path(), false));
        stem = (q("t105_") + q(p.from.code) + q(p.to.code)).toLower();
        cli = stem + q("_cli");
        ord = stem + q("_ord");
        vw = stem + q("_vw");
        dropOrigin();
        org.ExecSQL(q("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(40) NOT "
                      "NULL, citta VARCHAR(20) DEFAULT 'Roma', qta INTEGER, CONSTRAINT %2_ck "
                      "CHECK (qta >= 0))")
                        .arg(cli, stem));
        org.ExecSQL(q("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, cli_id INTEGER, nota "
                      "VARCHAR(20), CONSTRAINT %2_fk FOREIGN KEY (cli_id) REFERENCES %3 (id) "
                      "ON DELETE SET NULL ON UPDATE CASCADE)")
                        .arg(ord, stem, cli));
        org.ExecSQL(q("CREATE VIEW %1 AS SELECT id, nome FROM %2").arg(vw, cli));
        if (org.InTransaction())
            org.Commit();
        made = true;
    }
    void TearDown() override
    {
        if (dest.Connected()) {
            if (dest.InTransaction())
                dest.Rollback();
            dropDestination();
            dest.Close();
        }
        if (made)
            dropOrigin();
    }
    void dropOrigin()
    {
        if (org.InTransaction())
            org.Rollback();
        tryExec(org, q("DROP VIEW %1").arg(vw));
        tryExec(org, q("DROP TABLE %1").arg(ord));
        tryExec(org, q("DROP TABLE %1").arg(cli));
    }
    void dropDestination()
    {
        for (const QStringList* lines : { &core.out.constraintsDrop, &core.out.tableDrop })
            for (const QString& sql : TraslateCore::statementsOf(*lines, dest.DriverName()))
                tryExec(dest, sql);
        if (dest.InTransaction())
            dest.Commit();
    }
    // The objects of a table of c as the generator's list names them, upper-cased.
    static QStringList present(plat::Connection& c, const QString& table)
    {
        TraslateCore reader;
        reader.origin = &c;
        QStringList out;
        for (const QString& line : reader.notCarried(table, true))
            out << line.toUpper();
        return out;
    }
    QTemporaryDir dir;
    plat::Connection org, dest;
    TraslateCore core;
    QString stem, cli, ord, vw;
    bool made = false;
};

TEST_P(TraslateNamesAcross, TheOriginsNamesReachTheDestinationAndNothingIsLeftOutInSilence)
{
    const Pair& p = GetParam();
    const bool keys = QLatin1String(p.to.driver) != QLatin1String("SQLite");
    QStringList logged;
    core.onLog = [&logged](const QString& line) { logged << line; };
    core.origin = &org;
    core.start();
    ASSERT_TRUE(core.setDriver(q(p.to.driver)));
    QStringList tables;
    for (const QString& name : { cli, ord, vw })
        for (const QString& t : core.TableNames)
            if (plat::unquoteIdentifier(plat::sqlSyntaxOf(org.DriverName()), t)
                    .compare(name, Qt::CaseInsensitive)
                == 0)
                tables << t;
    ASSERT_EQ(tables.size(), 3) << core.TableNames.join(u',').toStdString();
    // The names as the origin's catalogue holds them, written unquoted.
    const QString oc = plat::unquoteIdentifier(plat::sqlSyntaxOf(org.DriverName()), tables[0]);
    const QString oo = plat::unquoteIdentifier(plat::sqlSyntaxOf(org.DriverName()), tables[1]);
    TraslatePhase phase;
    phase.NOMEFASE = q("F");
    phase.FORMATO = 0;
    phase.ConstrainsON = true;
    core.generate(phase, tables);
    const QString script = core.out.table.join(u'\n');
    // A name is quoted once at most, never with quotes inside.
    EXPECT_FALSE(script.contains(q("\"\"")) || script.contains(q("``"))) << script.toStdString();

    ASSERT_TRUE(openServer(p.to, dest, dir.path(), true));
    dropDestination();
    const TraslateRunReport r = core.runInDestination(dest, [](const auto&) { return false; });
    std::string errors;
    for (const TraslateRunError& e : r.errors)
        errors += e.message.toStdString() + " | " + e.statement.toStdString() + "\n";
    ASSERT_TRUE(r.completed) << errors << script.toStdString();

    // The data first, by the origin's names, then the constraint script.
    dest.ExecSQL(q("INSERT INTO %1 (id, nome, qta) VALUES (1, 'uno', 2)").arg(oc));
    dest.ExecSQL(q("INSERT INTO %1 (id, cli_id, nota) VALUES (10, 1, 'x')").arg(oo));
    if (dest.InTransaction())
        dest.Commit();
    if (keys) {
        ASSERT_FALSE(core.out.constraints.isEmpty());
        EXPECT_TRUE(logged.contains(q("Vincoli in ConstraingCreate.sql: da eseguire dopo i dati")));
        for (const QString& sql :
            TraslateCore::statementsOf(core.out.constraints, dest.DriverName()))
            EXPECT_NO_THROW(dest.ExecSQL(sql)) << sql.toStdString();
        if (dest.InTransaction())
            dest.Commit();
    } else {
        EXPECT_TRUE(core.out.constraints.isEmpty());
    }
    const QList<QVariantList> rows = dest.queryRows(
        q("SELECT c.nome, o.nota FROM %1 o JOIN %2 c ON c.id = o.cli_id").arg(oo, oc));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString(), q("uno"));
    if (keys) {
        // The key's actions came along: deleting the client leaves the order without one.
        dest.ExecSQL(q("DELETE FROM %1 WHERE id = 1").arg(oc));
        if (dest.InTransaction())
            dest.Commit();
        EXPECT_TRUE(dest.ExecSQLScalar(q("SELECT cli_id FROM %1").arg(oo)).isNull());
    }

    // What the log lists is what the destination's catalogue lacks of the origin's.
    QStringList difference, listed;
    for (size_t i = 0; i < core.createdPairs.size(); ++i) {
        const QStringList there = present(dest, core.createdPairs[i].second);
        for (const QString& item : present(org, core.createdPairs[i].first))
            if (!there.contains(item))
                difference << core.createdPairs[i].first.toUpper() + q(": ") + item;
    }
    for (const QString& line : logged)
        if (line.startsWith(q("Non riportato: ")))
            listed << line.mid(15).toUpper();
    if (!keys)
        difference << ord.toUpper() + q(": FOREIGN KEY ") + stem.toUpper() + q("_FK");
    difference.sort();
    listed.sort();
    EXPECT_EQ(listed, difference);
    // The view, the NOT NULL, the default and (where the catalogue names checks) the CHECK.
    const QString all = listed.join(u'\n');
    EXPECT_TRUE(all.contains(q("VIEW"))) << all.toStdString();
    EXPECT_TRUE(all.contains(q("NOT NULL NOME"))) << all.toStdString();
    EXPECT_TRUE(all.contains(q("DEFAULT CITTA"))) << all.toStdString();
    if (QLatin1String(p.from.driver) != QLatin1String("SQLite")) {
        EXPECT_TRUE(all.contains(q("CHECK "))) << all.toStdString();
    }
    // And each is said in the script, before the CREATE TABLE it concerns.
    EXPECT_TRUE(script.contains(q("-- Non riportato: NOT NULL "))) << script.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, TraslateNamesAcross, ::testing::ValuesIn(pairs()), pairName);

// Creating a Firebird database the server refuses (the test user has no right to create
// one) is a DatabaseError that names the file and never the password.
TEST(TraslateFirebirdCreate, ARefusedCreationIsReportedWithoutThePassword)
{
    const auto fb = testsupport::serverSettings(q("FB"));
    SKIP_OR_FAIL_WITHOUT(fb, "FB");
    QTemporaryDir dir;
    plat::Connection c;
    c.setDriverName(q("FB"));
    c.setParamValue(q("Server"), fb->host);
    c.setParamValue(q("Port"), QString::number(fb->port));
    c.setParamValue(q("User_Name"), fb->user);
    c.setParamValue(q("Password"), fb->password);
    c.setParamValue(q("Database"), dir.filePath(q("T86_NEW.FDB")));
    c.setParamValue(q("OpenMode"), q("OpenOrCreate"));
    try {
        TraslateCore::openCreation(c);
        c.Close();
        SUCCEED() << "this server lets the test user create databases";
    } catch (const plat::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(q("T86_NEW.FDB"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(fb->password));
    }
    EXPECT_FALSE(c.Connected());
}

// The dialects without a server here, generated from the same schema on SQLite.
TEST(TraslateText, OtherDialectsAreWrittenAsExpected)
{
    QTemporaryDir dir;
    plat::Connection org;
    org.setDriverName(q("SQLite"));
    org.setParamValue(q("Database"), dir.filePath(q("org.db")));
    org.Open();
    org.ExecSQL(q("CREATE TABLE T86_CLI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                  "PREZZO NUMERIC(15,2))"));
    org.ExecSQL(q("CREATE INDEX T86_IX ON T86_CLI (NOME)"));
    struct Case {
        const char* driver;
        const char* expected;
    };
    // SQLite reports its one-field integer key as an auto-increment column. The program
    // ships no Oracle map: every column says it is not mapped. The origin's plain names need
    // no quotes in any of them.
    const Case cases[] = {
        { "MSSQL",
            "CREATE TABLE T86_CLI\n(\nID INT IDENTITY(1,1) NOT NULL\n,NOME NVARCHAR(40)\n"
            ",PREZZO DECIMAL(18,2)\n,PRIMARY KEY (ID)\n)\nGO\n"
            "CREATE INDEX T86_CLINOME ON T86_CLI (NOME) \nGO" },
        { "Ora",
            "CREATE TABLE T86_CLI\n(\nID ftAutoIncErrore campo non mappato DEFAULT 0 "
            "NOT NULL\n,NOME ftWideStringErrore campo non mappato\n,PREZZO "
            "ftBCDErrore campo non mappato\n,PRIMARY KEY (ID)\n)\nGO\n\nGO" },
        { "IB",
            "CREATE TABLE T86_CLI\n(\nID INTEGER DEFAULT 0 NOT NULL\n,NOME "
            "VARCHAR(40)\n,PREZZO NUMERIC(18,2)\n,PRIMARY KEY (ID)\n)\nGO\n"
            "CREATE INDEX T86_CLINOME ON T86_CLI (NOME) \nGO\n"
            "CREATE GENERATOR G_T86_CLIID\nGO\n"
            "CREATE TRIGGER T_T86_CLIID FOR T86_CLI\nACTIVE BEFORE INSERT POSITION 0\n"
            "AS\nBEGIN\n  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_T86_CLIID, 1);"
            "\nEND\nGO" },
        { "MDB",
            "CREATE TABLE T86_CLI\n(\nID COUNTER DEFAULT 0 NOT NULL\n,NOME TEXT(40)\n"
            ",PREZZO DECIMAL(18,2)\n,PRIMARY KEY (ID)\n)\nGO\n"
            "CREATE INDEX T86_CLINOME ON T86_CLI (NOME) \nGO" },
    };
    for (const Case& c : cases) {
        TraslateCore core;
        core.origin = &org;
        core.start();
        ASSERT_TRUE(core.setDriver(q(c.driver)));
        TraslatePhase phase;
        phase.FORMATO = 1;
        phase.Ladd = q("T86_CLI;ID\n");
        core.generate(phase, { q("T86_CLI") });
        const QString all
            = (core.out.table + core.out.index + core.out.sequence + core.out.trigger).join(u'\n');
        EXPECT_EQ(all.toStdString(), c.expected) << c.driver;
    }
}

} // namespace

} // namespace traslateserverstest
