// Running the query model's text: parameter rows and their values, the query-or-command
// test, local SQL over a delimited file, an XML file and a table of each database server
// (reloaded in the background), the failures a run reports, stored procedures with output
// parameters, and the distinct values of a field.

#include "common/TestFiles.h"
#include "endpoints/OpenSaveSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryParamRows.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TGeneric.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace queryexectest {

using paramrows::Row;
using paramrows::RowType;
using plat::FieldType;
using querytest::rowsOf;
using querytest::Server;
using testsupport::writeFile;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// A random number from 100000 to 999998, since the upper bound is exclusive. It goes at the end of
// a table name so that runs sharing one database server are unlikely to create the same table.
QString suffix()
{
    return QString::number(QRandomGenerator::global()->bounded(100000, 999999));
}

} // namespace

// ---- Parameter rows ----

TEST(ParamRows, RowTypeOfEachFieldType)
{
    const struct {
        FieldType field;
        RowType row;
        // The rule code expected for the row type, as ruleTypeCode gives it. Several field types
        // share a code, for example ftInteger and ftLargeint both lead to 5.
        int rule;
    } cases[] = {
        { FieldType::ftWideString, RowType::String, 0 },
        { FieldType::ftMemo, RowType::String, 0 },
        { FieldType::ftInteger, RowType::Integer, 5 },
        { FieldType::ftLargeint, RowType::Integer, 5 },
        // Single takes decimals; it had a digits-only row.
        { FieldType::ftSingle, RowType::Float, 6 },
        { FieldType::ftFMTBcd, RowType::Float, 6 },
        { FieldType::ftLongWord, RowType::Float, 6 },
        { FieldType::ftDate, RowType::Date, 1 },
        // Times and time stamps keep their time.
        { FieldType::ftTime, RowType::Time, 3 },
        { FieldType::ftDateTime, RowType::DateTime, 2 },
        { FieldType::ftTimeStamp, RowType::DateTime, 2 },
        { FieldType::ftBoolean, RowType::Bool, 4 },
        { FieldType::ftUnknown, RowType::Variant, 0 },
        { FieldType::ftBlob, RowType::Variant, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paramrows::rowTypeOf(c.field), c.row)
            << plat::fieldTypeName(c.field).toStdString();
        EXPECT_EQ(paramrows::ruleTypeCode(c.row), c.rule)
            << plat::fieldTypeName(c.field).toStdString();
        // Variant and String both have code 0, and code 0 reads back as String. The way back from
        // code to row type therefore holds only for the other types, and Variant is left out.
        if (c.row != RowType::Variant) {
            EXPECT_EQ(paramrows::rowTypeOfRuleCode(c.rule), c.row);
        }
    }
}

// Each row's editor value goes through boundValue under a given locale. Text is parsed strictly:
// "1,5" under the Italian settings gives 1.5, while "4.2" in an Integer row is refused and not cut
// down to 4. Dates, times and booleans already come typed from their editors and must pass
// unchanged.
TEST(ParamRows, ValuesBindByTheirTypeInTheLocalesForm)
{
    const plat::FormatSettings it = plat::FormatSettings::italian();
    plat::FormatSettings dot = plat::FormatSettings::invariant();
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 30, 15));
    const struct {
        RowType type;
        QVariant editor;
        const plat::FormatSettings* fs;
        QVariant bound; // invalid: refused
    } cases[] = {
        { RowType::Float, q("1,5"), &it, 1.5 },
        { RowType::Float, q("1.5"), &dot, 1.5 },
        { RowType::Float, q("abc"), &it, QVariant() },
        { RowType::Integer, q("-42"), &it, qlonglong(-42) },
        { RowType::Integer, q("4.2"), &it, QVariant() },
        { RowType::String, q("O'Neil"), &it, q("O'Neil") },
        { RowType::Date, QDate(2024, 3, 5), &it, QDate(2024, 3, 5) },
        { RowType::Time, QTime(14, 30, 15), &it, QTime(14, 30, 15) },
        { RowType::DateTime, stamp, &it, stamp },
        { RowType::Bool, true, &it, true },
    };
    for (const auto& c : cases) {
        Row r { q("P"), c.type, 0, c.editor };
        QVariant out;
        QString error;
        const bool ok = paramrows::boundValue(r, *c.fs, out, &error);
        // An invalid QVariant in the table marks a refusal, so one comparison covers both
        // outcomes. The value is compared only on success.
        EXPECT_EQ(ok, c.bound.isValid()) << c.editor.toString().toStdString();
        if (ok) {
            EXPECT_EQ(out, c.bound) << c.editor.toString().toStdString();
        } else {
            // The message must name the parameter, so that the user of a form with several rows
            // knows which one to correct.
            EXPECT_TRUE(error.contains(q("P"))) << error.toStdString();
        }
    }
}

// Covers the two directions between editor and parameter: blank text becomes NULL when bound, and
// a parameter's present value becomes the starting content of its row.
TEST(ParamRows, EmptyRowBindsNullAndAFilledOneKeepsItsValueInTheEditor)
{
    const plat::FormatSettings it = plat::FormatSettings::italian();
    for (RowType t : { RowType::String, RowType::Integer, RowType::Float, RowType::Variant }) {
        // Two blanks, not an empty string: text made only of spaces counts as no value, even in a
        // String row.
        Row r { q("P"), t, 0, q("  ") };
        EXPECT_FALSE(paramrows::hasValue(r));
        // Starts as 7 so that the null check proves boundValue overwrote the output, not merely
        // left it alone.
        QVariant out = 7;
        ASSERT_TRUE(paramrows::boundValue(r, it, out, nullptr));
        EXPECT_TRUE(out.isNull());
    }
    // A boolean row starts from the parameter's value (it always started unticked).
    EXPECT_TRUE(paramrows::editorValue(RowType::Bool, true, it).toBool());
    // A boolean parameter may hold the text "1", which is also the form ruleValueText writes for a
    // ticked row.
    EXPECT_TRUE(paramrows::editorValue(RowType::Bool, q("1"), it).toBool());
    EXPECT_FALSE(paramrows::editorValue(RowType::Bool, false, it).toBool());
    // A time row starts from the parameter's time, not from now.
    EXPECT_EQ(paramrows::editorValue(RowType::Time, QTime(8, 15), it).toTime(), QTime(8, 15));
    // A number is shown with the decimal separator of the settings, so that the same settings can
    // parse it back when the row is bound.
    EXPECT_EQ(paramrows::editorValue(RowType::Float, 2.5, it).toString(), q("2,5"));
}

// Checks the round trip of a value kept in a rule: editor value, locale-free text, value again.
// "1234,5" typed under the Italian settings is stored as "1234.5" and reads back as 1234.5 under
// the invariant ones. A project can therefore be opened under another locale without its
// parameters changing.
TEST(ParamRows, RuleValuesAreWrittenLocaleFreeAndOlderLocaleFormsStillRead)
{
    const plat::FormatSettings it = plat::FormatSettings::italian();
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 30, 15));
    const struct {
        RowType type;
        QVariant editor;
        const char* written;
    } cases[] = {
        { RowType::Float, q("1234,5"), "1234.5" },
        { RowType::Integer, q("12"), "12" },
        { RowType::Date, QDate(2024, 3, 5), "2024-03-05" },
        { RowType::DateTime, stamp, "2024-03-05T14:30:15" },
        { RowType::Time, QTime(14, 30, 15), "14:30:15" },
        { RowType::Bool, true, "1" },
        { RowType::String, q("a,b"), "a,b" },
    };
    for (const auto& c : cases) {
        const Row r { q("P"), c.type, 0, c.editor };
        const QString text = paramrows::ruleValueText(r, it);
        EXPECT_EQ(text, q(c.written));
        QVariant back;
        // The value a run would bind from the same row is the reference, so a stored rule and a
        // direct run must agree.
        QVariant bound;
        ASSERT_TRUE(paramrows::boundValue(r, it, bound, nullptr));
        // Read back under another locale: the same value.
        ASSERT_TRUE(ruleparams::QueryParamParams::readValue(
            text, paramrows::ruleTypeCode(c.type), plat::FormatSettings::invariant(), back))
            << c.written;
        // Integers are compared as numbers, so the test does not depend on which integer type each
        // variant holds.
        if (c.type == RowType::Integer) {
            EXPECT_EQ(back.toLongLong(), bound.toLongLong());
        } else {
            EXPECT_EQ(back, bound) << c.written;
        }
    }
    // Texts older projects hold in the Italian forms.
    QVariant v;
    // The second argument is the rule code from the row type table: 6 is Float, 1 is Date and 4 is
    // Bool. Changing those codes would make stored rules read as another type.
    ASSERT_TRUE(ruleparams::QueryParamParams::readValue(q("1,5"), 6, it, v));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
    ASSERT_TRUE(ruleparams::QueryParamParams::readValue(q("05/03/2024"), 1, it, v));
    EXPECT_EQ(v.toDate(), QDate(2024, 3, 5));
    ASSERT_TRUE(ruleparams::QueryParamParams::readValue(q("TRUE"), 4, it, v));
    EXPECT_TRUE(v.toBool());
    // A text that is no date is refused, so the caller learns that the stored value cannot be
    // used.
    EXPECT_FALSE(ruleparams::QueryParamParams::readValue(q("domani"), 1, it, v));
}

// Drives the form's logic without a window: BuildRows makes one row per statement parameter, the
// test edits the rows as a user would, and Execute binds them and then calls RunStatement.
TEST(ParamRows, FormCoreBindsAStatementsParametersAndKeepsThemAsRules)
{
    plat::Query statement;
    statement.setSQL(q("SELECT * FROM T WHERE A = :A AND B = :B AND C = :C"));
    // Types and values are set before BuildRows, because the rows take their type and starting
    // value from the parameters at that moment.
    statement.Params().ParamByName(q("A")).setDataType(FieldType::ftInteger);
    statement.Params().ParamByName(q("B")).setDataType(FieldType::ftDate);
    statement.Params().ParamByName(q("C")).setValue(q("old"));
    TFitsParamQVCore core;
    core.Settings = plat::FormatSettings::italian();
    // The core holds a pointer to the statement's own parameters, so Execute changes them in
    // place. The statement must outlive the core.
    core.Statement = &statement.Params();
    core.BuildRows();
    ASSERT_EQ(core.Rows.size(), 3u);
    EXPECT_EQ(core.Rows[0].type, RowType::Integer);
    EXPECT_EQ(core.Rows[1].type, RowType::Date);
    EXPECT_EQ(core.Rows[2].value.toString(), q("old"));
    core.Rows[0].value = q("7");
    core.Rows[1].value = QDate(2024, 1, 2);
    core.Rows[2].value = QString();
    int ran = 0;
    // Counts the runs, so the test can tell a refused Execute, which must not reach the statement,
    // from a successful one.
    core.RunStatement = [&ran] { ++ran; };
    QString error;
    ASSERT_TRUE(core.Execute(&error)) << error.toStdString();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(statement.Params().ParamByName(q("A")).Value().toLongLong(), 7);
    EXPECT_EQ(statement.Params().ParamByName(q("B")).Value().toDate(), QDate(2024, 1, 2));
    // An empty row binds NULL, not the value of the run before.
    EXPECT_TRUE(statement.Params().ParamByName(q("C")).IsNull());

    // "x" is no integer. Execute must fail before running anything: the count stays 1 and A still
    // holds the 7 of the earlier run.
    core.Rows[0].value = q("x");
    EXPECT_FALSE(core.Execute(&error));
    EXPECT_TRUE(error.contains(q("A")));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(statement.Params().ParamByName(q("A")).Value().toLongLong(), 7);
}

// A Float row whose text does not read as a number is refused naming its row, and the
// parameter rule keeps the last valid value, never the text.
TEST(ParamRows, AFloatTextThatIsNoNumberIsRefusedAndTheRuleKeepsItsLastValue)
{
    // Declared before the core, which keeps a pointer to it, so the project is destroyed after the
    // core.
    TImportManager project;
    plat::Query statement;
    statement.setSQL(q("SELECT * FROM T WHERE F = :F"));
    statement.Params().ParamByName(q("F")).setDataType(FieldType::ftFloat);
    TFitsParamQVCore core;
    core.Settings = plat::FormatSettings::italian();
    core.Statement = &statement.Params();
    core.ImportManager = &project;
    // With this set, a successful Execute also stores the row values in the project, where
    // GetParamQuery finds them by parameter name.
    core.SaveAsRules = true;
    core.RunStatement = [] {};
    core.BuildRows();
    ASSERT_EQ(core.Rows.size(), 1u);
    ASSERT_EQ(core.Rows[0].type, RowType::Float);
    core.Rows[0].value = q("1,5");
    QString error;
    ASSERT_TRUE(core.Execute(&error)) << error.toStdString();
    QVariant v;
    bool ask = true;
    ASSERT_TRUE(project.GetParamQuery(q("F"), v, ask));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
    // Three texts that start like a number or a sign but do not parse as a whole: two decimal
    // commas, a trailing letter, and a lone minus. A parser that stopped at the first bad
    // character would accept the first two.
    for (const char* text : { "1,2,5", "1,5x", "-" }) {
        SCOPED_TRACE(text);
        core.Rows[0].value = q(text);
        EXPECT_FALSE(core.Execute(&error));
        EXPECT_TRUE(error.contains(q("F"))) << error.toStdString();
        EXPECT_FALSE(core.Confirm(&error));
        // Kept directly too: the invalid text is never the rule's value.
        core.SaveRules();
        // Still 1.5 from the valid run, after Execute, Confirm and a direct SaveRules have all
        // seen the bad text.
        ASSERT_TRUE(project.GetParamQuery(q("F"), v, ask));
        EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
    }
}

// ---- Query or command ----

TEST(QueryText, WhatReturnsRowsAsATable)
{
    // The main statement decides, once leading blanks, comments and WITH definitions are passed
    // over. A DELETE inside a definition followed by SELECT returns rows, while a SELECT inside a
    // definition followed by INSERT does not.
    const struct {
        const char* sql;
        bool select;
    } cases[] = {
        { "  select * from t", true },
        { "-- note\n/* c */ SELECT 1", true },
        { "WITH x AS (SELECT 1 AS a) SELECT a FROM x", true },
        { "with x(a) as (select 1), y as (select 2) select * from x, y", true },
        { "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", true },
        { "WITH x AS (SELECT 1) INSERT INTO t SELECT * FROM x", false },
        { "UPDATE t SET a = 1", false },
        { "DELETE FROM t", false },
        { "EXECUTE PROCEDURE p", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQueryManagerQV::IsSelectText(q(c.sql)), c.select) << c.sql;
}

// ---- Local SQL over files and a database table ----

const auto& kServers = querytest::kAllServers;

// Runs each test once per database server. The model gets one table from the server, one from a
// delimited file and one from an XML file, each with its own importer. Tests either switch to
// local SQL, which joins all three in memory, or send the text to the origin's connection.
class LocalSqlOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        syntax = plat::sqlSyntaxOf(conn.DriverName());
        // Servers differ in how they fold unquoted names: PostgreSQL lowers them, Oracle raises
        // them. Folding the name first keeps the string used by the model equal to the name the
        // server stores.
        table = plat::foldIdentifierCase(syntax, q("qx_items_") + suffix());
        conn.ExecSQL(q("CREATE TABLE %1 (CUST INTEGER, AMOUNT INTEGER)").arg(table));
        // Customer 1 has 10 + 5 = 15 and customer 2 has 7, so the total is 22. The expected
        // results of the tests below are built on these sums.
        conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 10)").arg(table));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 5)").arg(table));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (2, 7)").arg(table));
        writeFile(dir.filePath(q("clienti.csv")), "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
        writeFile(dir.filePath(q("zone.xml")),
            "<?xml version=\"1.0\"?><r><z><cid>1</cid><zona>Nord</zona></z>"
            "<z><cid>2</cid><zona>Sud</zona></z></r>");
        csv.TipoFile = q("CSV");
        csv.PathDatabase = dir.path();
        csv.CSVSeparator = q(";");
        csv.CSVWithFieldNames = true;
        xml.TipoFile = q("XML");
        xml.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
        m.OrigineConnection = &conn;
    }
    void TearDown() override
    {
        m.ClearAll(false);
        // GoogleTest calls TearDown even when SetUp was skipped or failed. The name is then still
        // empty or the connection closed, and there is no table to drop.
        if (conn.Connected() && !table.isEmpty())
            conn.ExecSQL(q("DROP TABLE %1").arg(table));
    }
    // In SQL the file tables go by their file name without extension, clienti and zone. The
    // server's table keeps its own name.
    void addAll()
    {
        m.AddTable(q("CON"), q("CON"), table, 0, false, {}, {}, false);
        m.AddTableEsternal(
            q("files"), &csv, q("CSV"), q("CSV"), q("clienti.csv"), 0, false, {}, {}, false);
        m.AddTableEsternal(
            q("xml"), &xml, q("XML"), q("XML"), q("zone.xml"), 0, false, {}, {}, false);
    }

    // Members are destroyed in reverse order, so the model goes before the importers and
    // connection it points to, and the directory is removed last, after its users are gone.
    QTemporaryDir dir;
    plat::Connection conn;
    plat::SqlSyntax syntax;
    QString table;
    TImporter imp;
    TImporter csv;
    TImporter xml;
    TQueryManagerQV m;
};

TEST_P(LocalSqlOnServer, JoinsAFileAnXmlFileAndATableAfterTheBackgroundReload)
{
    plat::ScopedScriptedUi ui;
    addAll();
    ASSERT_EQ(m.GetQueryList().size(), 3u);
    // Rows written after the table was added come with the reload of the switch.
    conn.ExecSQL(q("INSERT INTO %1 VALUES (2, 1)").arg(table));
    // Counted after the extra insert, so it is 4. The same count at the end shows that the reload
    // only read from the server.
    const int rowsBefore = conn.ExecSQLScalar(q("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    // Starts the reload of the tables into memory. ExecuteSQL has to wait for it: the join needs
    // the reloaded rows, and no reload may be running when the call returns.
    m.ConvertForLocalSQL();
    const QString sql = q("SELECT c.NOME, z.zona, SUM(i.AMOUNT) AS TOT FROM %1 i "
                          "JOIN clienti c ON c.ID = i.CUST JOIN zone z ON z.cid = c.ID "
                          "GROUP BY c.NOME, z.zona ORDER BY c.NOME")
                            .arg(table);
    ASSERT_TRUE(m.ExecuteSQL(sql));
    EXPECT_FALSE(m.ReloadsRunning());
    ASSERT_TRUE(m.MemTable);
    // Bruno's 8 is 7 plus the 1 inserted after the table was added. Without the reload it would be
    // 7.
    EXPECT_EQ(rowsOf(*m.MemTable), (QStringList { q("Anna|Nord|15"), q("Bruno|Sud|8") }));
    for (const auto& question : ui->questions())
        EXPECT_NE(question.kind, plat::ScriptedUi::Kind::Error) << question.text.toStdString();
    // Read back: the reload took the table's rows into memory and wrote none into it.
    EXPECT_EQ(conn.ExecSQLScalar(q("SELECT COUNT(*) FROM %1").arg(table)).toInt(), rowsBefore);
}

TEST_P(LocalSqlOnServer, ParameterValuesFromTheFormRunTheQuery)
{
    plat::ScopedScriptedUi ui;
    addAll();
    m.ConvertForLocalSQL();
    plat::Ui::DialogResult answer;
    answer.accepted = true;
    answer.outputs.insert(q("values"), QVariantMap { { q("MINIMO"), 6 } });
    // The answer is queued before the run because the form opens inside ExecuteSQL. With MINIMO at
    // 6, the amounts 7 and 10 pass and 5 does not.
    ui->answerDialog(q("TFitsParamQV"), answer);
    ASSERT_TRUE(
        m.ExecuteSQL(q("SELECT AMOUNT FROM %1 WHERE AMOUNT > :MINIMO ORDER BY AMOUNT").arg(table)));
    EXPECT_EQ(rowsOf(*m.MemTable), (QStringList { q("7"), q("10") }));
    EXPECT_TRUE(ui->allAnswered());
    // A cancelled form runs nothing and says so by its result.
    m.MemTable->Close();
    ui->answerDialog(q("TFitsParamQV"), {});
    EXPECT_FALSE(m.ExecuteSQL(q("SELECT AMOUNT FROM %1 WHERE AMOUNT > :MINIMO").arg(table)));
    // The result was closed before this run, so an inactive table here proves that the cancelled
    // query did not fill it.
    EXPECT_FALSE(m.MemTable->Active());
}

// ConvertForLocalSQL is not called here, so the text goes to the server itself. The UPDATE is
// therefore visible through a separate query on the connection: 15 + 0 = 15.
TEST_P(LocalSqlOnServer, OnTheOriginsConnectionAQueryFillsTheResultAndACommandRuns)
{
    plat::ScopedScriptedUi ui;
    m.AddTable(q("CON"), q("CON"), table, 0, false, {}, {}, false);
    ASSERT_TRUE(m.ExecuteSQL(q("SELECT SUM(AMOUNT) FROM %1").arg(table)));
    EXPECT_EQ(rowsOf(*m.MemTable), QStringList { q("22") });
    ASSERT_TRUE(m.ExecuteSQL(q("UPDATE %1 SET AMOUNT = 0 WHERE CUST = 2").arg(table)));
    EXPECT_EQ(conn.ExecSQLScalar(q("SELECT SUM(AMOUNT) FROM %1").arg(table)).toInt(), 15);
    // An empty text runs nothing and is a success.
    EXPECT_TRUE(m.ExecuteSQL(q("   ")));
    // A database error is shown, then passes to the caller.
    EXPECT_THROW(m.ExecuteSQL(q("SELECT NOPE FROM %1").arg(table)), plat::Error);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
}

// The server's name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, so a new server entry must keep to that.
INSTANTIATE_TEST_SUITE_P(Servers, LocalSqlOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Failures ----

TEST(QueryRunFailures, AnEmptySourceOrAFailedFetchIsAFailureNamingIt)
{
    QTemporaryDir dir;
    // A header line and no data rows, so the table has its fields but is empty.
    writeFile(dir.filePath(q("vuota.csv")), "ID;NOME\r\n");
    writeFile(dir.filePath(q("piena.csv")), "ID;NOME\r\n1;Anna\r\n");
    TImporter csv;
    csv.TipoFile = q("CSV");
    csv.PathDatabase = dir.path();
    csv.CSVSeparator = q(";");
    csv.CSVWithFieldNames = true;
    TQueryManagerQV m;
    m.RootManager = &m;
    m.Importer = &csv;
    m.AddTable(q("CSV"), q("CSV"), q("vuota.csv"), 0, false, {}, {}, false);
    m.AddTable(q("CSV"), q("CSV"), q("piena.csv"), 0, false, {}, {}, false);
    m.UseLocalSQL = true;
    plat::ScopedScriptedUi ui;
    // The query reads only piena, which has a row, yet it fails: local SQL checks the whole
    // schema, and one empty table stops the run.
    EXPECT_FALSE(m.ExecuteSQL(q("SELECT * FROM piena")));
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions()[0].kind, plat::ScriptedUi::Kind::Error);
    // The message names the table without its extension and has two blanks after the name. The
    // comparison is exact.
    EXPECT_EQ(ui->questions()[0].text, q("Error: vuota  table in the schema is empty"));
    m.ClearAll(false);
}

TEST(QueryRunFailures, AFailedRemoteFetchIsAFailure)
{
    opensave::ScopedRemote remote;
    // Makes the scripted remote fail, so the error comes from the fetch and no real server is
    // needed.
    remote.script->fail = true;
    TImporter imp;
    imp.TipoFile = q("QVREST");
    imp.MasterDriver = q("QVREST");
    // The connection text is one string whose three parts, address, port and key, are joined by
    // the character with code 4.
    imp.ConnessioneRest = q("http://srv") + QChar(4) + q("8080") + QChar(4) + q("key");
    TQueryManagerQV m;
    m.RootManager = &m;
    m.Importer = &imp;
    plat::ScopedScriptedUi ui;
    EXPECT_FALSE(m.ExecuteSQL(q("SELECT * FROM ORDERS")));
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
}

// ---- Distinct values ----

// A field name that SQL would read as something else (a blank, a quote) is quoted: the
// values window is asked for, and the dataset is left as it was.
TEST(ShowValori, AFieldWhateverItsNameIsQuoted)
{
    plat::MemTable t;
    t.FieldDefs().Add(q("Citta d'origine"), FieldType::ftWideString, 20);
    t.CreateDataSet();
    for (const char* v : { "Roma", "Pisa", "Roma" })
        t.AppendRecord({ q(v) });
    plat::ScopedScriptedUi ui;
    // A default answer is not accepted, so the values window closes at once. It is queued first
    // because ShowValori opens the window before returning.
    ui->answerDialog(q("TShowFieldValue_dlg"), {});
    TQueryManagerQV::ShowValori(t, q("Citta d'origine"));
    // One question, and of the dialog kind, means that no error message came up on the way to the
    // window.
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions()[0].kind, plat::ScriptedUi::Kind::Dialog);
    EXPECT_EQ(ui->questions()[0].inputs.value(q("field")).toString(), q("Citta d'origine"));
    // Roma appears twice among the rows, so a count of 3 shows that the distinct values were taken
    // without reducing the dataset itself.
    EXPECT_EQ(t.RecordCount(), 3);
}

} // namespace queryexectest
