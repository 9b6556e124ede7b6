// The joins a user draws through the real join dialog and join list stay valid SQL: A joined
// to C and then C to B, the first join deleted in the join list and drawn again; each time the
// generated statement runs on the database (SQLite and PostgreSQL) and its rows are read back.

#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryRuleMap.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/QueryJoinDialogs.h"
#include "query/ui/TJOIN_DLG.h"
#include "query/ui/TLinkTable.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace jointrapsuitest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The null second field marks the entry that needs no server. The name becomes the suffix of the
// test's name and is what the schema test compares to leave SQLite out.
const querytest::Server kServers[] = {
    { "SQLite", nullptr, "SQLite" },
    { "PostgreSQL", "PG", "PG" },
};

// Runs generated joins against three small tables that form a chain: ACID of a matches CID of c,
// and CBID of c matches BID of b. Each test fills the model m with windows, draws joins through
// join() and compares what rows() reads back.
class JoinTraps : public ::testing::TestWithParam<querytest::Server> {
protected:
    void SetUp() override
    {
        const querytest::Server& s = GetParam();
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        const plat::SqlSyntax syntax = plat::sqlSyntaxOf(conn.DriverName());
        // A random six-digit suffix keeps the tables of runs that share a server apart; the upper
        // bound itself is not drawn.
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        // Folding gives the model the spelling that the unquoted names in the statements below end
        // up with on this server.
        a = plat::foldIdentifierCase(syntax, q("J76_A_") + n);
        b = plat::foldIdentifierCase(syntax, q("J76_B_") + n);
        c = plat::foldIdentifierCase(syntax, q("J76_C_") + n);
        conn.ExecSQL(q("CREATE TABLE %1 (AID INTEGER, ACID INTEGER)").arg(a));
        conn.ExecSQL(q("CREATE TABLE %1 (BID INTEGER, BNAME VARCHAR(10))").arg(b));
        conn.ExecSQL(q("CREATE TABLE %1 (CID INTEGER, CBID INTEGER)").arg(c));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 10)").arg(a));
        // ACID 20 has no partner in c, so this row survives a LEFT JOIN and vanishes in an INNER
        // JOIN. The other row, 1 and 10, runs through c (10, 100) to b (100, 'cento').
        conn.ExecSQL(q("INSERT INTO %1 VALUES (2, 20)").arg(a));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (10, 100)").arg(c));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (100, 'cento')").arg(b));
        m.Importer = &imp;
        m.RootManager = &m;
        m.OrigineConnection = &conn;
        m.CampiIncollonati = false;
    }
    void TearDown() override
    {
        // The model lets go of its windows before the tables are dropped. The connection and the
        // names are tested because SetUp can end before they are set.
        m.ClearAll(false);
        if (!conn.Connected())
            return;
        for (const QString& t : { a, b, c })
            if (!t.isEmpty())
                conn.ExecSQL(q("DROP TABLE %1").arg(t));
    }
    // Drags row from of window x onto row to of window y, choosing the join by its button.
    void join(testsupport::WindowUi& ui, int x, int from, int y, int to, int button)
    {
        // The answer has to be queued before the drop, since the dialog opens while DropOn is
        // still running. Button 0 makes a LEFT JOIN and button 1 an INNER JOIN.
        ui.drive([button](QWidget* w) {
            auto* d = qobject_cast<TJOIN_DLG*>(w);
            ASSERT_TRUE(d);
            QPushButton* buttons[] = { d->Button1, d->Button2, d->Button3, d->Button4 };
            QTest::mouseClick(buttons[button], Qt::LeftButton);
        });
        TTableFieldsDlgCore& wx = *m.GetFormTable()[size_t(x)];
        TTableFieldsDlgCore& wy = *m.GetFormTable()[size_t(y)];
        // ItemIndex is the source row of the drag; DropOn gets only the target window and row.
        wx.ItemIndex = from;
        wx.DropOn(wy, to);
    }
    QStringList rows()
    {
        QStringList lines;
        m.GetSQL(lines);
        // SQL promises no row order, so the result is sorted on its first column, here AID.
        const QString sql = lines.join(u' ') + q(" ORDER BY 1");
        // A refused statement is reported with its text, and the empty list then also fails the
        // caller's comparison.
        if (!m.ExecuteSQL(sql)) {
            ADD_FAILURE() << sql.toStdString();
            return {};
        }
        return m.MemTable ? querytest::rowsOf(*m.MemTable) : QStringList {};
    }

    QTemporaryDir dir;
    plat::Connection conn;
    TImporter imp;
    // Declared after conn and imp, so it is destroyed before the objects its pointers refer to.
    TQueryManagerQV m;
    QString a, b, c;
};

} // namespace

TEST_P(JoinTraps, RelinkedJoinsAndAJoinDrawnAgainAfterTheJoinListStillRun)
{
    // The order a, c, b fixes the window numbers used by join(): 0 is a, 1 is c and 2 is b.
    for (const QString& t : { a, c, b })
        m.AddTable(q("CON"), q("CON"), t, 0, false, {}, {}, false);
    ASSERT_EQ(m.GetFormTable().size(), 3u);
    testsupport::ScopedWindowUi ui({ q("TJOIN_DLG"), q("TLinkTable") }, registerQueryJoinDialogs);
    // A to C (LEFT), then C to B (LEFT).
    join(*ui, 0, 1, 1, 0, 0);
    join(*ui, 1, 1, 2, 0, 0);
    ASSERT_EQ(m.Rules.Count(), 2);
    // For AID 2 no row of c matches, so CID, CBID, BID and BNAME are null and show as four empty
    // fields after 20.
    const QStringList both = { q("1|10|10|100|100|cento"), q("2|20||||") };
    EXPECT_EQ(rows(), both);

    // The join list deletes A to C; drawn again as an INNER JOIN it still runs.
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TLinkTable*>(w);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->ListBox1->count(), 2);
        // The row is found by its text, not its position: only the join from a to c mentions ACID.
        // Case is ignored because a server may fold the column name.
        for (int i = 0; i < d->ListBox1->count(); ++i)
            if (d->ListBox1->item(i)->text().contains(q(" ON "))
                && d->ListBox1->item(i)->text().contains(q("ACID"), Qt::CaseInsensitive))
                d->ListBox1->setCurrentRow(i);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_EQ(d->ListBox1->count(), 1);
        QTest::mouseClick(d->Chiudi, Qt::LeftButton);
    });
    m.ShowLink();
    ASSERT_EQ(m.Rules.Count(), 1);
    // Drawn while the join from c to b still stands, so the statement has to fit a into a chain
    // that already exists. INNER then drops the row with ACID 20, leaving both[0].
    join(*ui, 0, 1, 1, 0, 1);
    ASSERT_EQ(m.Rules.Count(), 2);
    EXPECT_EQ(rows(), QStringList { both[0] });
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST_P(JoinTraps, AJoinToATableOfAnotherSchemaRuns)
{
    if (QLatin1String(GetParam().name) == QLatin1String("SQLite"))
        GTEST_SKIP() << "SQLite has no schemas";
    // Takes the digits after the last underscore, so a table ending in _123456 gives the schema
    // j76_s_123456.
    const QString schema = q("j76_s_") + a.section(u'_', -1);
    conn.ExecSQL(q("CREATE SCHEMA %1").arg(schema));
    // The destructor drops the schema with its table even when an ASSERT leaves the test early,
    // and it runs before TearDown, while the connection is still open.
    struct Drop {
        plat::Connection& c;
        QString schema;
        ~Drop() { c.ExecSQL(q("DROP SCHEMA %1 CASCADE").arg(schema)); }
    } drop { conn, schema };
    // The same table name in both schemas, the other schema's rows told apart.
    conn.ExecSQL(q("CREATE TABLE %1.%2 (CID INTEGER, CBID INTEGER)").arg(schema, c));
    // CID 20 matches only the second row of a, while the fixture's own c holds only CID 10. A
    // statement that lost the schema would therefore return 1|10|10|100 instead of 2|20|20|200.
    conn.ExecSQL(q("INSERT INTO %1.%2 VALUES (20, 200)").arg(schema, c));
    m.AddTable(q("CON"), q("CON"), a, 0, false, {}, {}, false);
    m.AddTable(q("CON"), q("CON"), schema + u'.' + c, 0, false, {}, {}, false);
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    testsupport::ScopedWindowUi ui({ q("TJOIN_DLG") }, registerQueryJoinDialogs);
    join(*ui, 0, 1, 1, 0, 1);
    ASSERT_EQ(m.Rules.Count(), 1);
    EXPECT_EQ(rows(), QStringList { q("2|20|20|200") });
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, JoinTraps, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace jointrapsuitest
