// The database-object inspector over an endpoint: which object kinds each kind of endpoint
// can list, and its answers on a fixture schema (a table with a key, an index and an exact
// numeric, and a stored routine) created on SQLite and on each test server, read from the
// server's own catalogue. A file endpoint falls back to its own field lists.

#include "dbobjects/core/TImportInfo.h"

#include "common/TestSupport.h"
#include "endpoints/EndpointFixture.h"
#include "endpoints/core/DataSourceLink.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests what TImportInfo reports about an endpoint's tables, keys, indexes and routines. An
// EndpointFixture supplies the endpoint, chooseKind selects its kind, and SetImportInfo ties the
// inspector to it before any question is asked. The first tests need no server: one checks the
// capability flags per kind, the other a CSV file whose answers come from its header line.
// InspectorOnServer creates a real table, index and routine, and compares the catalogue's answers
// with what it created. The last test reads one SQLite file both natively and over ODBC and
// expects the same result.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Takes the list by value, so the caller's list keeps the server's spelling for failure messages.
// Names are compared in upper case because the servers store unquoted names in different cases.
QStringList upper(QStringList list)
{
    for (QString& s : list)
        s = s.toUpper();
    return list;
}

// The smallest link that an endpoint can hand its open dataset to. It keeps a bare pointer and
// does not own the dataset.
struct Source : DataSourceLink {
    plat::DataSet* ds = nullptr;
    void setDataSet(plat::DataSet* d) override { ds = d; }
    plat::DataSet* dataSet() const override { return ds; }
};

TEST(TImportInfo, WhatEachKindCanList)
{
    struct Case {
        const char* caption;
        const char* masterDriver; // nullptr: as the kind sets it
        bool named; // triggers, constraints, sequences, procedures
        bool keys; // keys, indexes and statement templates
    };
    // The kinds fall into three groups: those that list everything asked here, DB2 and ODBC with
    // keys and indexes but no named objects, and file kinds with neither.
    const Case cases[] = {
        { "PostgreSQL Native", nullptr, true, true },
        { "Firebird Native", nullptr, true, true },
        { "MYSQL Native", nullptr, true, true },
        { "SQLLite Native", nullptr, true, true },
        { "Interbase Native", nullptr, true, true },
        { "DB2 Native", nullptr, false, true },
        { "ODBC", nullptr, false, true },
        { "REST BRENVALE", nullptr, true, true },
        { "CSV,TXT", nullptr, false, false },
        { "JSON", nullptr, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // A new endpoint for each row, so that nothing set by one kind carries over to the next.
        EndpointFixture ep;
        ep.imp.SetActive(true);
        ep.chooseKind(c.caption);
        TImportInfo info;
        ep.imp.SetImportInfo(&info);
        // SetImportInfo also sets the link back from the inspector to its endpoint.
        ASSERT_EQ(info.Importer(), &ep.imp);
        EXPECT_EQ(info.AsTriggerRead(), c.named);
        EXPECT_EQ(info.AsConstraintsRead(), c.named);
        EXPECT_EQ(info.AsGenerator(), c.named);
        EXPECT_EQ(info.AsStoredRead(), c.named);
        EXPECT_EQ(info.AsKeyRead(), c.keys);
        EXPECT_EQ(info.AsSpeedQuery(), c.keys);
    }
}

TEST(TImportInfo, FileEndpointsFallBackToTheirOwnLists)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    // The file name is in lower case while the questions below use CLIENTI.CSV, so the table has
    // to be found whatever the case.
    QFile f(dir.filePath(q("clienti.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID;NOME\r\n1;Anna\r\n");
    // Closing writes the buffered text to disk before the endpoint reads the file.
    f.close();
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("CSV,TXT");
    ep.imp.PathDatabase = dir.path();
    TImportInfo info;
    ep.imp.SetImportInfo(&info);

    QStringList fields;
    // False means that no catalogue answered, not that the list is empty: the names still come
    // from the header line.
    EXPECT_FALSE(info.GetFieldNames(q("CLIENTI.CSV"), fields));
    EXPECT_EQ(fields, (QStringList { q("ID"), q("NOME") }));
    // The marker entries show that a question answered with false leaves the caller's list alone.
    QStringList list { q("untouched") }, keys { q("untouched") };
    EXPECT_FALSE(info.GetKeyFieldNames(q("CLIENTI.CSV"), list));
    EXPECT_FALSE(info.GetIndexes(q("CLIENTI.CSV"), list));
    EXPECT_FALSE(info.GetStoredProc(list));
    EXPECT_EQ(list, QStringList { q("untouched") });
    plat::MemTable layout;
    EXPECT_FALSE(info.GetTableSchema(q("CLIENTI.CSV"), layout));
    QStringList lines;
    // Here the fallback counts as an answer: one line for each of the two columns, with the key
    // list left as it was.
    EXPECT_TRUE(info.GetFullFieldNames(q("CLIENTI.CSV"), lines, keys));
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(keys, QStringList { q("untouched") });
    EXPECT_EQ(info.GetStringFields(q("CLIENTI.CSV")), q("ID,NOME"));
    // No open dataset: every name bare.
    EXPECT_EQ(info.GetStringValues(q("CLIENTI.CSV")), q("ID,NOME"));
    info.ExecuteProcedure(q("P"));
    // On a file endpoint the procedure call must return without putting a question to the user.
    EXPECT_TRUE(ui->questions().empty());
}

struct Server {
    const char* name;
    const char* caption;
    const char* driver;
    const char* server; // nullptr: an SQLite file
    std::vector<const char*> routine; // statements creating the stored routine; none on SQLite
    const char* dropRoutine;
};

// Firebird's DROP PROCEDURE has no IF EXISTS here, so it fails when the routine is absent;
// dropFixture catches that. SQLite has no stored routines, hence the empty list and the null drop
// statement.
const Server kServers[] = {
    { "SQLite", "SQLLite Native", "SQLite", nullptr, {}, nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG", "PG",
        { "CREATE FUNCTION insp_proc(x integer) RETURNS integer AS $$ SELECT x + 1 $$ "
          "LANGUAGE sql" },
        "DROP FUNCTION IF EXISTS insp_proc(integer)" },
    { "MariaDB", "MYSQL Native", "MySQL", "MARIADB",
        { "CREATE PROCEDURE insp_proc(IN x INT) BEGIN SELECT x; END" },
        "DROP PROCEDURE IF EXISTS insp_proc" },
    { "Firebird", "Firebird Native", "FB", "FB",
        { "CREATE PROCEDURE INSP_PROC (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X + 1; "
          "SUSPEND; END" },
        "DROP PROCEDURE INSP_PROC" },
};

// Holds a connected endpoint and the objects to inspect. Their names are fixed, so leftovers of an
// earlier run would make the CREATE statements fail unless they are dropped first.
class InspectorOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        ep.imp.SetActive(true);
        ep.chooseKind(s.caption);
        plat::Connection& c = *ep.imp.Connection;
        if (s.server) {
            const auto settings = testsupport::serverSettings(q(s.server));
            SKIP_OR_FAIL_WITHOUT(settings, s.server);
            c.setParamValue(q("Server"), settings->host);
            c.setParamValue(q("Port"), QString::number(settings->port));
            c.setParamValue(q("Database"), settings->database);
            c.setParamValue(q("User_Name"), settings->user);
            c.setParamValue(q("Password"), settings->password);
        } else {
            c.setParamValue(q("Database"), dir.filePath(q("insp.db")));
        }
        c.Open();
        dropFixture();
        c.ExecSQL(q("CREATE TABLE insp_t (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                    "PREZZO NUMERIC(15,2))"));
        c.ExecSQL(q("CREATE INDEX insp_idx_nome ON insp_t (NOME)"));
        for (const char* sql : s.routine)
            c.ExecSQL(q(sql));
        // The table list is read after the CREATE statements so that it can include insp_t.
        ep.imp.GetTableNames();
        ep.imp.SetImportInfo(&info);
        // Set last: when SetUp was skipped or stopped early, TearDown leaves the connection alone.
        created = true;
    }
    void TearDown() override
    {
        if (created && ep.imp.Connection && ep.imp.Connection->Connected())
            dropFixture();
    }
    void dropFixture()
    {
        plat::Connection& c = *ep.imp.Connection;
        // A test that stops between StartTransaction and Commit leaves a transaction open, which
        // is ended before the drops.
        if (c.InTransaction())
            c.Rollback();
        for (const char* sql : { GetParam().dropRoutine, "DROP TABLE insp_t" }) {
            if (!sql)
                continue;
            // Caught separately for each statement, so a missing routine does not keep the table
            // from being dropped.
            try {
                c.ExecSQL(q(sql));
            } catch (const plat::Error&) {
                // Not there yet.
            }
        }
    }

    QTemporaryDir dir;
    EndpointFixture ep;
    TImportInfo info;
    bool created = false;
};

TEST_P(InspectorOnServer, AnswersFromTheCatalogue)
{
    const Server& s = GetParam();
    plat::Connection& c = *ep.imp.Connection;

    QStringList keys, fields, indexes, procs;
    ASSERT_TRUE(info.GetKeyFieldNames(q("insp_t"), keys));
    EXPECT_EQ(upper(keys), QStringList { q("ID") });
    ASSERT_TRUE(info.GetFieldNames(q("insp_t"), fields));
    EXPECT_EQ(upper(fields), (QStringList { q("ID"), q("NOME"), q("PREZZO") }));

    // The index read keeps the work of an open transaction.
    c.StartTransaction();
    c.ExecSQL(q("INSERT INTO insp_t (ID, NOME) VALUES (?, ?)"), QVariantList { 1, q("Anna") });
    ASSERT_TRUE(info.GetIndexes(q("insp_t"), indexes));
    // Asks whether the index is contained, since a server may also list the index it made for the
    // primary key.
    EXPECT_TRUE(upper(indexes).contains(q("INSP_IDX_NOME"))) << indexes.join(u' ').toStdString();
    ASSERT_TRUE(c.InTransaction());
    // The uncommitted row is still visible and the transaction still open, so the index read
    // neither committed nor rolled back.
    EXPECT_EQ(c.ExecSQLScalar(q("SELECT COUNT(*) FROM insp_t")).toInt(), 1);
    c.Commit();

    // A name that names nothing is an empty answer.
    QStringList none { q("x") };
    ASSERT_TRUE(info.GetIndexes(q("insp_missing"), none));
    // The marker "x" must be gone: unlike on a file endpoint, a catalogue answer replaces the
    // caller's list.
    EXPECT_TRUE(none.isEmpty());

    ASSERT_TRUE(info.GetStoredProc(procs));
    if (s.routine.empty()) {
        EXPECT_TRUE(procs.isEmpty()) << procs.join(u' ').toStdString();
    } else {
        // The server may hold other routines, so the list is not compared as a whole.
        EXPECT_TRUE(upper(procs).contains(q("INSP_PROC"))) << procs.join(u' ').toStdString();
    }

    QStringList lines, lineKeys;
    // Each line is the name, the type in brackets, then a length in brackets for text or precision
    // and scale in parentheses for an exact numeric. VARCHAR(40) ends in "] [40]" and
    // NUMERIC(15,2) in " (15,2)", while the integer has no parentheses.
    ASSERT_TRUE(info.GetFullFieldNames(q("insp_t"), lines, lineKeys));
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(upper(lineKeys), QStringList { q("ID") });
    EXPECT_TRUE(lines[0].toUpper().startsWith(q("ID ["))) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(u'(')) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].toUpper().startsWith(q("NOME ["))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(q("] [40]"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].toUpper().startsWith(q("PREZZO ["))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(q(" (15,2)"))) << lines[2].toStdString();

    plat::MemTable layout;
    // The caller defines the columns it wants filled, and GetTableSchema adds one row per field of
    // the table, in table order.
    layout.FieldDefs().Add(q("NOME"), plat::FieldType::ftWideString, 100);
    layout.FieldDefs().Add(q("Size"), plat::FieldType::ftInteger);
    layout.FieldDefs().Add(q("PRECISION"), plat::FieldType::ftInteger);
    layout.CreateDataSet();
    ASSERT_TRUE(info.GetTableSchema(q("insp_t"), layout));
    ASSERT_EQ(layout.RecordCount(), 3);
    layout.First();
    // Steps over the row of ID to that of NOME, whose Size is its length of 40.
    layout.Next();
    EXPECT_EQ(layout.FieldByName(q("Size"))->AsInteger(), 40);
    layout.Next();
    EXPECT_EQ(layout.FieldByName(q("PRECISION"))->AsInteger(), 15);
    // For an exact numeric, Size carries the scale: NUMERIC(15,2) gives PRECISION 15 and Size 2.
    EXPECT_EQ(layout.FieldByName(q("Size"))->AsInteger(), 2);

    // The INSERT template's lists: text fields of the open table quoted.
    Source source;
    ep.imp.DataSource = &source;
    ep.imp.TableName = ep.imp.ListedTableName(q("insp_t"), false);
    // The values list needs the open dataset to know which fields are text. Without one, names
    // stay bare, as the CSV test shows.
    ASSERT_TRUE(ep.imp.OpenTableR(ep.imp.TableName, 0)) << ep.imp.OpenError.toStdString();
    EXPECT_EQ(info.GetStringFields(q("insp_t")).toUpper(), q("ID,NOME,PREZZO"));
    EXPECT_EQ(info.GetStringValues(q("insp_t")).toUpper(), q("ID,'NOME',PREZZO"));
    // source is local and is destroyed before the fixture's endpoint, which must not keep a
    // pointer to it.
    ep.imp.DataSource = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Servers, InspectorOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// An SQLite file read through the SQLite3 ODBC driver: the inspector lists the same indexes
// and key fields as the native connection to that file.
TEST(TImportInfoOdbc, IndexesAndKeysOfAnSqliteFileThroughTheDriver)
{
    QString driver;
    for (const QString& name : plat::Connection::odbcDriverNames())
        if (name.startsWith(q("SQLite3"), Qt::CaseInsensitive))
            driver = name;
    if (driver.isEmpty()) {
        // With the variable set to 1 a missing driver fails the test; otherwise the test is
        // skipped.
        if (qEnvironmentVariableIntValue("CALPURNA_TEST_REQUIRE_SERVERS") == 1)
            FAIL() << "the unixODBC SQLite3 driver is not registered";
        GTEST_SKIP() << "the unixODBC SQLite3 driver is not registered";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(q("odbc.db"));
    QStringList native;
    {
        // The block ends the native connections before the same file is opened through ODBC.
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), file);
        c.Open();
        // A key of two columns, so that the order of the key fields can be checked as well as
        // their names.
        c.ExecSQL(q("CREATE TABLE o105 (id INTEGER NOT NULL, code VARCHAR(10) NOT NULL, "
                    "name VARCHAR(20), PRIMARY KEY (id, code))"));
        c.ExecSQL(q("CREATE INDEX o105_name ON o105 (name)"));
        // A unique index that shares the column code with the key; its other column, name, must
        // not turn up among the key fields below.
        c.ExecSQL(q("CREATE UNIQUE INDEX o105_code ON o105 (code, name)"));
        TImportInfo nativeInfo;
        EndpointFixture ep;
        ep.imp.SetActive(true);
        ep.chooseKind("SQLLite Native");
        ep.imp.Connection->setParamValue(q("Database"), file);
        ep.imp.SetImportInfo(&nativeInfo);
        ASSERT_TRUE(nativeInfo.GetIndexes(q("o105"), native));
        c.Close();
    }
    // Without this check two empty lists would compare equal below and prove nothing.
    ASSERT_TRUE(native.contains(q("o105_name")) && native.contains(q("o105_code")))
        << native.join(u',').toStdString();

    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("ODBC");
    ep.imp.Connection->setDriverName(q("ODBCImporterOrg"));
    ep.imp.Connection->setParamValue(q("ODBCDriver"), driver);
    ep.imp.Connection->setParamValue(q("Database"), file);
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    ASSERT_TRUE(info.AsKeyRead());
    EXPECT_FALSE(info.AsTriggerRead());
    QStringList indexes, keys;
    ASSERT_TRUE(info.GetIndexes(q("o105"), indexes));
    // Compares the order as well as the names.
    EXPECT_EQ(indexes, native);
    ASSERT_TRUE(info.GetKeyFieldNames(q("o105"), keys));
    EXPECT_EQ(keys, (QStringList { q("id"), q("code") }));
}

} // namespace
