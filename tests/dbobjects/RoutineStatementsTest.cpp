// The trigger skeletons of the wizard and the routine editor's proposed statements: the
// three written forms as text, and each server's own skeleton created on that server and
// found in its catalogue.
#include "dbobjects/core/RoutineStatements.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/RoutineParameters.h"
#include "dbobjects/core/TImportInfo.h"

namespace routinestatementstest {

using routines::TriggerForm;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// One expected skeleton. An empty text means that no trigger can be written from the given input.
struct WrittenCase {
    const char* name;
    TriggerForm form;
    plat::DriverKind kind;
    bool before;
    QStringList events;
    // Appears only in the Firebird text of these cases, as "POSITION 5"; the SQL Server and Oracle
    // texts have no such clause.
    int position;
    const char* text;
};

class WrittenSkeleton : public ::testing::TestWithParam<WrittenCase> { };

TEST_P(WrittenSkeleton, HasItsFormsLines)
{
    // Name and table are plain upper-case words, so no quoting or folding enters the compared
    // text; those rules have their own test further down.
    const WrittenCase& c = GetParam();
    routines::TriggerSkeleton s;
    s.name = q("T_BI");
    s.table = q("T");
    s.before = c.before;
    s.events = c.events;
    s.position = c.position;
    EXPECT_EQ(routines::buildTrigger(c.form, plat::sqlSyntaxOf(c.kind), s), q(c.text));
}

// Events are joined with " OR " for Firebird and Oracle but with a comma for SQL Server, which
// also writes FOR where before is set and AFTER where it is not. With no events, or with no form,
// the result is an empty string and not a partial statement.
const WrittenCase kWritten[] = {
    { "Firebird", TriggerForm::Firebird, plat::DriverKind::Firebird, true,
        { q("INSERT"), q("UPDATE"), q("DELETE") }, 5,
        "CREATE TRIGGER T_BI FOR T\nACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 5\n"
        "AS BEGIN\n/*enter trigger code*/ \nEND;" },
    { "MSSQL", TriggerForm::MSSQL, plat::DriverKind::MSSQL, false, { q("UPDATE") }, 0,
        "CREATE TRIGGER T_BI ON T\nAFTER UPDATE\nAS\nBEGIN\nSET NOCOUNT ON;\nEND" },
    { "MSSQLFor", TriggerForm::MSSQL, plat::DriverKind::MSSQL, true, { q("INSERT"), q("DELETE") },
        0, "CREATE TRIGGER T_BI ON T\nFOR INSERT,DELETE\nAS\nBEGIN\nSET NOCOUNT ON;\nEND" },
    { "Oracle", TriggerForm::Oracle, plat::DriverKind::Oracle, true, { q("INSERT"), q("DELETE") },
        0, "CREATE TRIGGER T_BI\nBEFORE INSERT OR DELETE ON T\nFOR EACH ROW\nBEGIN\nNULL;\nEND;" },
    { "NoEvents", TriggerForm::Firebird, plat::DriverKind::Firebird, true, {}, 0, "" },
    { "NoForm", TriggerForm::None, plat::DriverKind::Firebird, true, { q("INSERT") }, 0, "" },
};

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Forms, WrittenSkeleton, ::testing::ValuesIn(kWritten),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoutineStatements, TheWizardCodeAndTheServerPickTheForm)
{
    using D = dbobjects::Dialect;
    // Code 1 leaves the choice to the server's dialect, while 2 and 3 fix the form themselves,
    // even for an unlisted dialect. Code 0 gives no form whatever the server is.
    EXPECT_EQ(routines::triggerFormOf(1, D::Firebird), TriggerForm::Firebird);
    EXPECT_EQ(routines::triggerFormOf(1, D::MySQL), TriggerForm::MySQL);
    EXPECT_EQ(routines::triggerFormOf(1, D::SQLite), TriggerForm::SQLite);
    EXPECT_EQ(routines::triggerFormOf(1, D::PostgreSQL), TriggerForm::PostgreSQL);
    EXPECT_EQ(routines::triggerFormOf(2, D::Other), TriggerForm::MSSQL);
    EXPECT_EQ(routines::triggerFormOf(3, D::Other), TriggerForm::Oracle);
    EXPECT_EQ(routines::triggerFormOf(0, D::Firebird), TriggerForm::None);
    EXPECT_TRUE(routines::hasPosition(TriggerForm::Firebird));
    EXPECT_FALSE(routines::hasPosition(TriggerForm::PostgreSQL));
}

TEST(RoutineStatements, AnEmptiedNameGetsTheProposedOneAndNamesAreQuotedByTheDriversRules)
{
    const plat::SqlSyntax fb = plat::sqlSyntaxOf(plat::DriverKind::Firebird);
    routines::TriggerSkeleton s;
    s.table = q("ORDINI");
    s.events = { q("INSERT") };
    // A name made only of spaces counts as empty, so the proposal takes over: the table name plus
    // "_BI".
    s.name = q("   ");
    EXPECT_TRUE(routines::buildTrigger(TriggerForm::Firebird, fb, s)
                    .startsWith(q("CREATE TRIGGER ORDINI_BI FOR ORDINI\n")));
    // A catalogue name in mixed case keeps its case between quotes; a typed name is folded.
    s.table = q("Ordini Righe");
    // The typed name is folded to ORD_LOG, whereas the table, with its mixed case and its space,
    // is kept exactly and quoted.
    s.name = q("ord_log");
    EXPECT_TRUE(routines::buildTrigger(TriggerForm::Firebird, fb, s)
                    .startsWith(q("CREATE TRIGGER ORD_LOG FOR \"Ordini Righe\"\n")));
    // The proposal takes the table's own name, without schema or quotes.
    const plat::SqlSyntax pg = plat::sqlSyntaxOf(plat::DriverKind::PostgreSQL);
    EXPECT_EQ(routines::proposedTriggerName(pg, q("public.\"Righe\"")), q("Righe_BI"));
    EXPECT_EQ(routines::dropProcedureText(fb, q("P_TEST")), q("DROP PROCEDURE P_TEST"));
    // The semicolon and spaces make the whole text one quoted identifier, so the result stays a
    // single DROP statement and the second "drop" is merely part of a name.
    EXPECT_EQ(routines::dropProcedureText(fb, q("p;drop table x")),
        q("DROP PROCEDURE \"p;drop table x\""));
    const plat::SqlSyntax my = plat::sqlSyntaxOf(plat::DriverKind::MySQL);
    // A quote character inside the name is doubled, or it would end the identifier early: a`b
    // becomes `a``b`.
    EXPECT_EQ(routines::dropProcedureText(my, q("a`b")), q("DROP PROCEDURE `a``b`"));
    EXPECT_EQ(routines::newProcedureText(), q("CREATE PROCEDURE procName"));
}

// Each server's skeleton, the wizard's code 1 as the inspector gives it for all four,
// created on the server through the dialogs' one run function and found in the catalogue.
class ServerSkeleton : public OnServer { };

TEST_P(ServerSkeleton, IsCreatedOnItsServer)
{
    const QString table = uniqueName("s85_trg_t");
    fresh(QStringLiteral("DROP TABLE ") + table);
    conn().ExecSQL(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (ID INTEGER)"));
    const TriggerForm form = routines::triggerFormOf(1, dbobjects::dialectOf(ep.imp));
    routines::TriggerSkeleton s;
    // The skeleton's name is left unset, so buildTrigger must propose one; the name looked for
    // later is built separately from the same table.
    s.table = plat::foldIdentifierCase(syntax, table);
    s.before = !is("SQLite");
    // Some forms accept one event per trigger and get UPDATE alone; the others are tried with all
    // three at once.
    s.events = routines::oneEventOnly(form) ? QStringList { q("UPDATE") }
                                            : QStringList { q("INSERT"), q("UPDATE"), q("DELETE") };
    const QString sql = routines::buildTrigger(form, syntax, s);
    ASSERT_FALSE(sql.isEmpty());
    // The suffix stays "_BI" whatever the timing and events, even on SQLite, where the trigger is
    // not a BEFORE one.
    const QString trigger = plat::foldIdentifierCase(syntax, table + q("_BI"));
    // On PostgreSQL the trigger's code lives in a separate function, which dropping the table does
    // not remove. Its drop is listed before the skeleton runs, and IF EXISTS keeps it harmless if
    // the function was never created.
    if (is("PostgreSQL"))
        drops << QStringLiteral("DROP FUNCTION IF EXISTS ") + trigger + q("_fn()");
    TImportInfo::RunStatement(ep.imp, sql);
    EXPECT_TRUE(catalogue::triggerNames(conn(), table).contains(trigger, Qt::CaseInsensitive))
        << sql.toStdString();
    // The table still takes rows: the skeleton's body lets every row through.
    conn().ExecSQL(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (ID) VALUES (1)"));
    conn().ExecSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ID = 2"));
    conn().ExecSQL(QStringLiteral("DELETE FROM ") + table);
    // A remaining row would mean that the trigger swallowed the delete. On PostgreSQL a BEFORE row
    // trigger that returns null skips the row without an error, and NEW is null in a delete.
    EXPECT_EQ(conn().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), 0);
}

// A procedure's parameters from the catalogue, inputs and outputs apart.
TEST_P(ServerSkeleton, AProceduresParametersComeFromTheCatalogue)
{
    if (is("SQLite"))
        GTEST_SKIP() << "SQLite has no stored procedures";
    // The name is folded once and then used to create, drop and look up the procedure, so all
    // three agree on its case.
    const QString name = folded(uniqueName("s85_par_p").toLatin1().constData());
    fresh(QStringLiteral("DROP PROCEDURE ") + name);
    // Each branch declares the same pair in its server's syntax, A read as an integer and B handed
    // back as text, so that the checks below can be shared. The last branch is Firebird's, whose
    // outputs stand in RETURNS.
    if (is("PostgreSQL"))
        conn().ExecSQL(q("CREATE PROCEDURE ") + name
            + q("(a integer, INOUT b text) LANGUAGE plpgsql AS $$ BEGIN b := a::text; END $$"));
    else if (is("MariaDB"))
        conn().ExecSQL(q("CREATE PROCEDURE ") + name
            + q("(IN a INT, OUT b VARCHAR(10)) BEGIN SET b = 'x'; END"));
    else
        conn().ExecSQL(q("CREATE PROCEDURE ") + name
            + q(" (A INTEGER) RETURNS (B VARCHAR(10)) AS BEGIN B = 'x'; SUSPEND; END"));
    // The new procedure is committed before the catalogue is queried for it.
    if (conn().InTransaction())
        conn().Commit();
    const std::vector<catalogue::RoutineParameter> params
        = catalogue::routineParameters(conn(), name);
    // Stops the test on a wrong count, because the checks below index both elements. Parameters
    // are expected in the order they were declared.
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].name.toUpper(), q("A"));
    EXPECT_TRUE(params[0].input);
    EXPECT_FALSE(params[0].output);
    // Searching for "int" in any case accepts both "int" and "INTEGER", since each catalogue
    // spells the type its own way.
    EXPECT_TRUE(params[0].type.contains(q("int"), Qt::CaseInsensitive))
        << params[0].type.toStdString();
    EXPECT_EQ(params[1].name.toUpper(), q("B"));
    EXPECT_TRUE(params[1].output);
    // PostgreSQL's INOUT is asked too; MariaDB's OUT and Firebird's RETURNS are not.
    EXPECT_EQ(params[1].input, is("PostgreSQL"));
    // An unknown procedure gives an empty list and not an error, so a caller cannot tell it from a
    // procedure without parameters.
    EXPECT_TRUE(catalogue::routineParameters(conn(), q("s85_no_such_proc")).empty());
}

// Both tests of the fixture run for each entry of kDbServers.
INSTANTIATE_TEST_SUITE_P(Servers, ServerSkeleton, ::testing::ValuesIn(kDbServers), serverName);

} // namespace

} // namespace routinestatementstest
