// Query rules before and after each post on a real SQLite destination: record values reach
// the statement only as bound parameters, direct and threaded runs log their failures with
// the record.
#include "EngineFixture.h"

#include "endpoints/core/TImporter.h"
#include "engine/core/RunThreads.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "web/core/FirebaseNodePath.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace queryruletest {

namespace {

using enginetest::table;
using plat::FieldType;

const QString kSep = QString(QChar(0x0004));

QString params(const QString& sql, bool origin, bool threaded)
{
    return sql + kSep + (origin ? "1" : "0") + kSep + (threaded ? "1" : "0") + kSep;
}

class QueryRule : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        db.setDriverName(QStringLiteral("SQLite"));
        db.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("dest.db")));
        db.Open();
        db.ExecSQL(QStringLiteral("CREATE TABLE audit (v TEXT, n INTEGER)"));
        dest.Connection = &db;
        dest.SetMasterDriver(QStringLiteral("CON"));
        pm.SetImporter(nullptr, &dest, nullptr);
        pm.ThreadWaitMs = 30000;
        org = table({ { "NAME", FieldType::ftWideString, 80 }, { "QTY", FieldType::ftInteger } });
        org->FieldByName("NAME")->setAsString(QStringLiteral("O'Brien\"; DROP TABLE audit; --"));
        org->FieldByName("QTY")->setAsInteger(3);
        org->Post();
        rec.orgDs = org.get();
        out = table({ { "CODE", FieldType::ftWideString, 20 } });
        out->FieldByName("CODE")->setAsString(QStringLiteral("x'1"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(pm.Threads().waitAll());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pm.SetImporter(nullptr, nullptr, nullptr);
        dest.Connection = nullptr;
        EngineTest::TearDown();
    }
    QStringList audit()
    {
        QStringList rows;
        for (const QVariantList& r :
            db.queryRows(QStringLiteral("SELECT v, n FROM audit ORDER BY rowid")))
            rows << r.value(0).toString() + "|" + r.value(1).toString();
        return rows;
    }

    QTemporaryDir dir;
    plat::Connection db;
    TImporter dest;
    std::unique_ptr<plat::MemTable> org;
    std::unique_ptr<plat::MemTable> out;
};

TEST_F(QueryRule, ValueWithQuotesAndSemicolonStaysData)
{
    // Quoted as a whole literal, bare, and a destination reference: all three bound.
    writer().WriteRegolaQueryBeforePost(org.get(), out.get(),
        params(QStringLiteral("INSERT INTO audit (v, n)\u0003VALUES ('org.(NAME)', org.(QTY))"),
            false, false));
    writer().WriteRegolaQueryAfterPost(org.get(), out.get(),
        params(QStringLiteral("INSERT INTO audit (v, n) VALUES (dest.(CODE), 0)"), false, false));
    EXPECT_EQ(audit(),
        (QStringList {
            QStringLiteral("O'Brien\"; DROP TABLE audit; --|3"), QStringLiteral("x'1|0") }));
    // The log shows the statement with the values, under each writer's label.
    EXPECT_EQ(linesWith("QueryBeforePost:").size(), 1);
    EXPECT_EQ(linesWith("QueryAfterPost:").size(), 1);
}

TEST_F(QueryRule, ValueInsideALongerLiteralIsRefusedWhenItCouldEndIt)
{
    const QString rule = params(
        QStringLiteral("INSERT INTO audit (v, n) VALUES ('name: org.(NAME)', 1)"), false, false);
    EXPECT_THROW(writer().WriteRegolaQueryBeforePost(org.get(), out.get(), rule), plat::Error);
    EXPECT_TRUE(audit().isEmpty());
    EXPECT_EQ(linesWith("[E51] Record [Org.P1].(1)").size(), 1);

    // A plain value may go inside the literal.
    org->Edit();
    org->FieldByName("NAME")->setAsString(QStringLiteral("Rossi"));
    org->Post();
    writer().WriteRegolaQueryBeforePost(org.get(), out.get(), rule);
    EXPECT_EQ(audit(), QStringList { QStringLiteral("name: Rossi|1") });
}

TEST_F(QueryRule, FailingDirectStatementIsLoggedWithTheRecordAndThrown)
{
    EXPECT_THROW(
        writer().WriteRegolaQueryBeforePost(org.get(), out.get(),
            params(QStringLiteral("INSERT INTO missing VALUES (org.(QTY))"), false, false)),
        plat::Error);
    const QStringList failed = linesWith("[E51] Record [Org.P1].(1) QueryBeforePost:");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains("missing"));
}

TEST_F(QueryRule, OriginSideWithoutAnOriginRunsNothing)
{
    writer().WriteRegolaQueryBeforePost(org.get(), out.get(),
        params(QStringLiteral("INSERT INTO audit (v, n) VALUES ('a', 1)"), true, false));
    EXPECT_TRUE(audit().isEmpty());
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(QueryRule, ThreadedRulesWithAFailingStatementGoOnAndLogIt)
{
    pm.MaxThread = 1;
    const QString good = params(
        QStringLiteral("INSERT INTO audit (v, n) VALUES ('org.(NAME)', org.(QTY))"), false, true);
    const QString bad
        = params(QStringLiteral("INSERT INTO nowhere VALUES (org.(QTY))"), false, true);
    writer().WriteRegolaQueryBeforePost(org.get(), out.get(), good);
    writer().WriteRegolaQueryBeforePost(org.get(), out.get(), bad);
    writer().WriteRegolaQueryAfterPost(org.get(), out.get(), good);
    ASSERT_TRUE(pm.Threads().waitAll());
    EXPECT_EQ(pm.Threads().count(), 0);
    EXPECT_EQ(audit(),
        (QStringList { QStringLiteral("O'Brien\"; DROP TABLE audit; --|3"),
            QStringLiteral("O'Brien\"; DROP TABLE audit; --|3") }));
    const QStringList errors = linesWith("error thread:[E51-");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("nowhere"));
    EXPECT_TRUE(errors[0].contains("Record [Org.P1].(1)"));
    EXPECT_EQ(linesWith("finish").size(), 3);
}

TEST_F(QueryRule, FileOriginRunsTheStatementAsLocalSqlOverItsTable)
{
    auto stock
        = table({ { "NAME", FieldType::ftWideString, 80 }, { "QTY", FieldType::ftInteger } });
    stock->FieldByName("NAME")->setAsString(QStringLiteral("O'Brien\"; DROP TABLE audit; --"));
    stock->FieldByName("QTY")->setAsInteger(1);
    stock->Post();
    TImporter file;
    file.DataSet = stock.get();
    file.SetMasterDriver(QStringLiteral("MEM"));
    file.ChangeTableName(QStringLiteral("stock.csv"));
    pm.SetImporter(&file, &dest, nullptr);
    writer().WriteRegolaQueryBeforePost(org.get(), out.get(),
        params(QStringLiteral("UPDATE stock SET QTY = QTY + org.(QTY) WHERE NAME = 'org.(NAME)'"),
            true, false));
    EXPECT_EQ(stock->FieldByName("QTY")->AsInteger(), 4);
    pm.SetImporter(nullptr, &dest, nullptr);
    file.DataSet = nullptr;
}

struct RefCase {
    const char* text;
    const char* expected;
};

void PrintTo(const RefCase& c, std::ostream* os)
{
    *os << c.text;
}

class FieldRefs : public ::testing::TestWithParam<RefCase> { };

TEST_P(FieldRefs, ReplacedByTheCurrentValues)
{
    auto o = table({ { "A", FieldType::ftWideString, 20 } });
    o->FieldByName("A")->setAsString(QStringLiteral("Rome"));
    auto d = table({ { "B", FieldType::ftInteger } });
    d->FieldByName("B")->setAsInteger(12);
    EXPECT_EQ(RuleWriter::CheckCampiTabella(o.get(), d.get(), QString::fromUtf8(GetParam().text)),
        QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Texts, FieldRefs,
    ::testing::Values(RefCase { "org.(A)-dest.(B)", "Rome-12" },
        RefCase { "users/org.(A)/list", "users/Rome/list" }, RefCase { "x org.(NOPE) y", "x  y" },
        RefCase { "a org.(A", "a A" }, RefCase { "dest.(B)org.(A)dest.(B)", "12Rome12" }));

TEST(FirebaseNode, RecordValuesStayOneSegment)
{
    auto o = table({ { "CITY", FieldType::ftWideString, 40 } });
    o->FieldByName("CITY")->setAsString(QStringLiteral("../admin/x"));
    const FirebaseNodePath node
        = RuleWriter::ResolveNodePath(QStringLiteral("users/org.(CITY)/list"), o.get(), nullptr);
    EXPECT_EQ(node.segments(),
        (QStringList {
            QStringLiteral("users"), QStringLiteral("../admin/x"), QStringLiteral("list") }));
}

} // namespace

} // namespace queryruletest
