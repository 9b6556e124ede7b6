// A calculated field composed from a field's distinct values, an aggregate that groups the
// query and a CAST, kept as rules of the query model and run on each server; the table
// window's own source is left as it was.

#include "endpoints/core/TImporter.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "query/QueryTestSupport.h"
#include "query/core/FieldDistinctValues.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/TGeneric.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace queryfieldrulesservertest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

const auto& kServers = querytest::kAllServers;

// GoogleTest builds a new fixture for each test, so every test and server gets its own connection,
// folder, model and table. Members die in reverse order of declaration: the model goes before the
// importer and connection it points at, and the temporary folder goes last. Keep that order when
// adding members.
class FieldRulesOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, m_conn, m_dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        // quoted() reads this syntax, so it must be set before the first statement is composed.
        m_syn = plat::sqlSyntaxOf(m_conn.DriverName());
        // The random suffix keeps runs that share one server from meeting in the same table.
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        m_table = q("Qf_Clienti_") + n; // mixed case: every text must quote it
        m_conn.ExecSQL(
            q("CREATE TABLE %1 (%2 VARCHAR(20), %3 INTEGER, %4 DATE)")
                .arg(quoted(m_table), quoted(q("CITY")), quoted(q("IMPORTO")), quoted(q("DATA"))));
        // Each entry fills the first two columns and the date the third, giving VALUES ('Rome',
        // 10, '2024-03-05'). Rome comes twice so that the distinct values and the sum (10 + 5 =
        // 15) differ from the plain rows. O'Hara tests quoting, and the NULL city tests a value no
        // WHEN can match.
        const char* rows[] = { "'Rome', 10", "'Rome', 5", "'O''Hara', 7", "NULL, 1" };
        for (const char* r : rows)
            m_conn.ExecSQL(
                q("INSERT INTO %1 VALUES (%2, %3)").arg(quoted(m_table), q(r), dateLiteral()));
        m_imp.Connection = &m_conn;
        m_imp.MasterDriver = q("CON");
        m_model.Importer = &m_imp;
        m_model.OrigineConnection = &m_conn;
        m_model.RootManager = &m_model;
    }
    void TearDown() override
    {
        // The model is emptied while the connection is still open and before the table under its
        // queries is dropped.
        m_model.ClearAll(true);
        m_imp.Connection = nullptr;
        // TearDown also runs when SetUp left early for want of a server; then there is no table to
        // drop.
        if (!m_conn.Connected())
            return;
        // A drop that fails is swallowed, so it can't hide the result of the test itself.
        try {
            m_conn.ExecSQL(q("DROP TABLE ") + quoted(m_table));
        } catch (const plat::Error&) {
        }
    }
    // The Firebird entry gets a typed DATE literal, the others a plain string.
    QString dateLiteral() const
    {
        return QLatin1String(GetParam().name) == QLatin1String("Firebird") ? q("DATE '2024-03-05'")
                                                                           : q("'2024-03-05'");
    }
    QString quoted(const QString& name) const { return plat::quoteIdentifier(m_syn, name); }

    QTemporaryDir m_dir;
    plat::Connection m_conn;
    plat::SqlSyntax m_syn;
    TImporter m_imp;
    TQueryManagerQV m_model;
    QString m_table;
};

} // namespace

TEST_P(FieldRulesOnServer, TheDistinctValuesComeFromAQueryOfTheirOwn)
{
    m_model.AddTable(q("CON"), QString(), m_table, 0, false, {}, {}, false);
    TGeneric& source = *m_model.GetQueryList().front();
    // Taken before the distinct query runs, to prove below that the source's statement didn't
    // change.
    const QString sourceSql = source.Query->SQL();
    auto values = FieldDistinctValues(source, q("CITY"), false);
    QStringList got = querytest::rowsOf(*values);
    // Sorted here because the servers needn't agree on where NULL or mixed case falls. Four rows
    // give three values, the NULL one read back as an empty string.
    got.sort();
    EXPECT_EQ(got, (QStringList { QString(), q("O'Hara"), q("Rome") }));
    // The window's source still holds the structure only, under its own statement.
    EXPECT_EQ(source.Query->SQL(), sourceSql);
    EXPECT_TRUE(source.Query->Active());
    EXPECT_EQ(source.Query->RecordCount(), 0);
}

// The three rules meet in one statement: CITY, the cast DATA, CITYCALC and the sum of IMPORTO. It
// must run on the server, not merely look right, since quoting and CAST spelling differ between
// them.
TEST_P(FieldRulesOnServer, CalculatedFieldAggregateAndCastRunAndReadBack)
{
    m_model.AddTable(q("CON"), QString(), m_table, 0, false, {}, {}, false);
    TTableFieldsDlgCore& w = *m_model.GetFormTable().front();
    TGeneric& source = *m_model.GetQueryList().front();
    const QString sourceSql = source.Query->SQL();
    m_model.SetActiveWin(m_table);

    // The calculated field: one WHEN line per distinct value, the result UPPER of the field.
    {
        TQueryFieldEditorDlgCore d(m_model);
        d.TableName = m_table;
        d.FieldName = q("CITY");
        d.StartNew();
        TQueryFieldEditorDlgCore::Compose c;
        // Item 9 is UPPER; with UseFields its argument is the field chosen here.
        c.Function = QueryFieldRules::FunctionItems().at(9);
        c.UseFields = true;
        c.Table = m_table;
        c.Field = q("CITY");
        c.Name = d.ProposedName();
        const QString text = d.ComposeText(c);
        const QString t
            = m_model.QuoteTableName(m_table) + q(".") + m_model.CheckValidFieldName(q("CITY"));
        EXPECT_TRUE(text.startsWith(q("CASE ") + t + q("\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(q("\tWHEN 'O''Hara' then UPPER(") + t + q(")")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(q("\nEND AS ") + m_model.CheckValidFieldName(q("CITYCALC"))))
            << text.toStdString();
        // Rome, O'Hara and the NULL city, which is written as an empty literal.
        EXPECT_EQ(text.count(q("WHEN")), 3);
        // Saving before Close is what keeps the rule; closing an editor that only stored or tested
        // takes its rule back.
        ASSERT_TRUE(d.Save(text, c.Name));
        d.Close();
    }
    // The aggregate over IMPORTO, which leaves the select list and makes the query group.
    {
        TFunc_sql_dlgCore d(m_model);
        d.TableName = m_table;
        d.FieldName = q("IMPORTO");
        d.Expression
            = m_model.QuoteTableName(m_table) + q(".") + m_model.CheckValidFieldName(q("IMPORTO"));
        ASSERT_TRUE(d.Confirm(d.Expression, q("SUM"), d.ProposedName()));
        d.Close();
    }
    // Left checked, IMPORTO would stand as a plain column beside its own sum, and the Rome rows
    // with 10 and 5 could not fall into one group.
    for (FieldCheck& f : w.CheckListBox1)
        if (f.Name.compare(q("IMPORTO"), Qt::CaseInsensitive) == 0)
            f.Checked = false;
    // The CAST of DATA, as the dialog proposes it.
    const QString cast
        = QueryFieldRules::CastProposal(QueryFieldRules::CastOpen(m_model.SqlSyntax()),
            QueryFieldRules::CastQualifier(m_model, m_table, w.AliasName),
            m_model.CheckValidFieldName(q("DATA")));
    // Stored straight under the cast key of this table and field, with no dialog core in between.
    m_model.Rules.Replace(QueryRuleKeys::cast(m_table, q("DATA")),
        tRuleQuery(trqCast, m_table, q("DATA"), QueryFieldRules::RuleText(cast), {}, {}));

    QStringList lines;
    ASSERT_EQ(m_model.GetSQL(lines), TQueryManagerQV::SqlGenResult::Generated);
    const QString sql = lines.join(q("\n"));
    EXPECT_TRUE(sql.contains(q("GROUP BY "))) << sql.toStdString();
    plat::Query run(&m_conn);
    // Caught here so that the failure shows the generated SQL beside the server's message.
    try {
        run.Open(sql);
    } catch (const plat::Error& e) {
        FAIL() << e.what() << "\n" << sql.toStdString();
    }
    // Fields are read by position below: 0 city, 1 cast date, 2 calculated field, 3 sum.
    ASSERT_EQ(run.FieldCount(), 4) << sql.toStdString();
    QStringList got;
    for (run.First(); !run.Eof(); run.Next()) {
        // NULL becomes "-" so that it can't be taken for an empty string.
        const QString city = run.Fields().at(0)->IsNull() ? q("-") : run.Fields().at(0)->AsString();
        const QString calc = run.Fields().at(2)->IsNull() ? q("-") : run.Fields().at(2)->AsString();
        // Only the year is compared, as the text of a date varies by server; SQLite's CAST to DATE
        // is numeric and leaves just 2024.
        EXPECT_TRUE(run.Fields().at(1)->AsString().contains(q("2024"))) << sql.toStdString();
        got << city + q("|") + calc + q("|") + run.Fields().at(3)->AsString();
    }
    run.Close();
    got.sort();
    // The NULL city matches no WHEN line ('' is not NULL).
    EXPECT_EQ(got, (QStringList { q("-|-|1"), q("O'Hara|O'HARA|7"), q("Rome|ROME|15") }))
        << sql.toStdString();
    // The table source is as it was.
    EXPECT_EQ(source.Query->SQL(), sourceSql);
    EXPECT_EQ(source.Query->RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, FieldRulesOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace queryfieldrulesservertest
