// Stored procedures called on the database servers: the parameters as the catalogue gives
// them (inputs, outputs, the result of a function), the inputs bound and the outputs read
// back after the call.

#include "query/core/StoredProcCall.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "query/QueryTestSupport.h"
#include "query/core/TFitsParamQVCore.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace storedproccalltest {

using querytest::Server;
using Direction = StoredProcCall::Direction;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The order matters: PostgresFunctionGivesItsResult opens the first entry as PostgreSQL, so
// another server must be added after it. The first field also becomes the suffix of the
// parameterised test names, so it must be unique and hold only letters, digits and underscores.
const Server kServers[] = {
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL" },
    { "Firebird", "FB", "FB" },
};

} // namespace

// Each case gets a fresh procedure that does the same work in the server's own dialect: from A and
// B it gives their sum, and the text x followed by A. One set of expected values then holds on all
// three servers, though the outputs are named differently.
class ProcOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        // The suffix runs from 100000 to 999998, as the upper bound is excluded; it makes a name
        // clash between runs sharing a server unlikely.
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        kind = conn.driver().kind;
        if (kind == plat::DriverKind::PostgreSQL) {
            proc = q("qx_proc_") + n;
            conn.ExecSQL(q("CREATE PROCEDURE %1(IN a integer, INOUT b integer, OUT c varchar) "
                           "LANGUAGE plpgsql AS $$ BEGIN b := a + b; c := 'x' || a; END $$")
                             .arg(proc));
        } else if (kind == plat::DriverKind::MySQL) {
            proc = q("qx_proc_") + n;
            conn.ExecSQL(q("CREATE PROCEDURE %1(IN a INT, INOUT b INT, OUT c VARCHAR(20)) "
                           "BEGIN SET b = a + b; SET c = CONCAT('x', a); END")
                             .arg(proc));
        } else {
            // Firebird folds unquoted names to upper case, so the name handed to StoredProcCall
            // has to be upper case to equal the one stored. PostgreSQL folds to lower case
            // instead.
            proc = q("QX_PROC_") + n;
            // Firebird has no INOUT parameters, so the sum comes back in a separate S and B stays
            // an input.
            conn.ExecSQL(q("CREATE PROCEDURE %1 (A INTEGER, B INTEGER) RETURNS (S INTEGER, "
                           "C VARCHAR(20)) AS BEGIN S = A + B; C = 'x' || A; END")
                             .arg(proc));
        }
    }
    void TearDown() override
    {
        // When the server could not be opened, proc is still empty and there is nothing to drop.
        if (conn.Connected() && !proc.isEmpty())
            conn.ExecSQL(q("DROP PROCEDURE %1").arg(proc));
    }

    QTemporaryDir dir;
    plat::Connection conn;
    plat::DriverKind kind {};
    QString proc;
};

TEST_P(ProcOnServer, InputsBoundAndOutputsReadBack)
{
    StoredProcCall call(conn, proc);
    call.Prepare();
    ASSERT_TRUE(call.HasOutput());
    QStringList inputs;
    QStringList outputs;
    // An INOUT parameter counts on both sides, so B lands in both lists on PostgreSQL and MariaDB.
    for (const auto& p : call.Params()) {
        if (p.isInput())
            inputs << p.name.toUpper();
        if (p.isOutput())
            outputs << p.name.toUpper();
    }
    const bool firebird = kind == plat::DriverKind::Firebird;
    EXPECT_EQ(inputs, (QStringList { q("A"), q("B") }));
    const QStringList expected
        = firebird ? QStringList { q("S"), q("C") } : QStringList { q("B"), q("C") };
    EXPECT_EQ(outputs, expected);
    EXPECT_EQ(call.Params()[0].dataType, plat::FieldType::ftInteger);

    // The parameter form's rows: the inputs only, typed; then the call through it.
    TFitsParamQVCore form;
    form.StoredProc = &call;
    form.BuildRows();
    // C is output only, as is S on Firebird, so neither gets a row.
    ASSERT_EQ(form.Rows.size(), 2u);
    EXPECT_EQ(form.Rows[0].type, paramrows::RowType::Integer);
    form.Rows[0].value = q("4");
    form.Rows[1].value = q("3");
    QString error;
    ASSERT_TRUE(form.Execute(&error)) << error.toStdString();
    EXPECT_TRUE(form.HasOutputsToShow());
    QStringList values;
    for (const auto& p : call.Params())
        if (p.isOutput())
            values << p.value.toString();
    // With A = 4 and B = 3 the sum is 7 and the text is x4. They are read from call because the
    // form works on it through its pointer.
    EXPECT_EQ(values, (QStringList { q("7"), q("x4") }));
}

TEST_P(ProcOnServer, AnUnknownProcedureFailsNamingIt)
{
    StoredProcCall call(conn, q("qx_no_such_proc"));
    try {
        call.Prepare();
        // Reached only if Prepare does not throw; without it a silent success would pass.
        FAIL() << "an unknown procedure prepared";
    } catch (const plat::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(q("qx_no_such_proc")));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ProcOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredProcFunction, PostgresFunctionGivesItsResult)
{
    QTemporaryDir dir;
    plat::Connection conn;
    if (!querytest::openServer(kServers[0], conn, dir.path())) {
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), "PG");
    }
    const QString fn
        = q("qx_fn_") + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    conn.ExecSQL(
        q("CREATE FUNCTION %1(a integer) RETURNS integer AS 'SELECT a * 2' LANGUAGE sql").arg(fn));
    StoredProcCall call(conn, fn);
    call.Prepare();
    // The input comes first and the function's result second. The size is asserted because index 1
    // is read next.
    ASSERT_EQ(call.Params().size(), 2u);
    EXPECT_EQ(call.Params()[1].direction, Direction::Result);
    call.Params()[0].value = 21;
    call.ExecProc();
    EXPECT_EQ(call.Params()[1].value.toInt(), 42);
    conn.ExecSQL(q("DROP FUNCTION %1").arg(fn));
}

} // namespace storedproccalltest
