// Local SQL over memory tables: joins and aggregates come back typed, writes reach the
// registered tables, and a table whose dataset died is gone rather than dangling.

#include "DbTestUtil.h"

#include "platform/db/Field.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;

namespace localsqltest {

namespace {

// Runs SQL statements over two small memory tables registered under names and checks both the
// result sets and the tables themselves. SetUp builds, fills and registers the tables again for
// each test, so a test may update, insert or delete without affecting the next. Reads come back as
// separate datasets, while writes land in the fixture's own tables, which the tests then inspect
// directly.
class LocalSqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_customers.FieldDefs().Add("ID", FieldType::ftInteger);
        // The last argument makes NAME required; the refused insert in the write test depends on
        // it.
        m_customers.FieldDefs().Add("NAME", FieldType::ftString, 20, true);
        m_customers.CreateDataSet();
        m_customers.AppendRecord({ 1, "Ann" });
        m_customers.AppendRecord({ 2, "Bob O'Hara" });
        m_customers.AppendRecord({ 3, "Cy" });

        m_orders.FieldDefs().Add("ID", FieldType::ftInteger);
        m_orders.FieldDefs().Add("CUST_ID", FieldType::ftInteger);
        m_orders.FieldDefs().Add("AMOUNT", FieldType::ftBCD).size = 2;
        m_orders.FieldDefs().Add("DAY", FieldType::ftDate);
        m_orders.CreateDataSet();
        // Customer 1 has two orders adding up to 9.75, customer 2 has one and customer 3 none; the
        // expected counts and sums below rest on this.
        m_orders.AppendRecord({ 10, 1, 5.5, QDate(2024, 1, 5) });
        m_orders.AppendRecord({ 11, 1, 4.25, QDate(2024, 3, 1) });
        m_orders.AppendRecord({ 12, 2, 100.0, QDate(2023, 12, 31) });

        m_sql.registerDataSet("customers", m_customers);
        m_sql.registerDataSet("orders", m_orders);
    }

    // Members are destroyed in reverse order, so m_sql goes before the tables registered with it.
    MemTable m_customers;
    MemTable m_orders;
    LocalSql m_sql;
};

TEST_F(LocalSqlTest, JoinsTwoTablesWithTypedColumns)
{
    auto t
        = m_sql.open("SELECT c.NAME, SUM(o.AMOUNT) AS total, COUNT(*) AS n, MAX(o.DAY) AS last_day "
                     "FROM customers c JOIN orders o ON o.CUST_ID = c.ID "
                     "GROUP BY c.NAME ORDER BY c.NAME");
    // The inner join drops Cy, who has no orders, which leaves two groups.
    ASSERT_EQ(t->RecordCount(), 2);
    // A plain column keeps its source field's definition; aggregates are typed by value.
    EXPECT_EQ(t->FieldByName("NAME")->DataType(), FieldType::ftString);
    EXPECT_EQ(t->FieldByName("NAME")->Size(), 20);
    EXPECT_EQ(t->FieldByName("total")->DataType(), FieldType::ftFloat);
    EXPECT_EQ(t->FieldByName("n")->DataType(), FieldType::ftLargeint);
    EXPECT_EQ(dbtest::column(*t), (QStringList { "Ann", "Bob O'Hara" }));
    t->First();
    EXPECT_DOUBLE_EQ(t->FieldByName("total")->AsFloat(), 9.75);
    EXPECT_EQ(t->FieldByName("n")->AsInteger(), 2);
    EXPECT_EQ(t->FieldByName("last_day")->AsString().isEmpty(), false);

    // The parameter is written :c but supplied as "C", so this also needs names to match
    // regardless of case.
    auto plain = m_sql.open("SELECT DAY, AMOUNT FROM orders WHERE CUST_ID = :c ORDER BY DAY",
        QVariantMap { { "C", 1 } });
    ASSERT_EQ(plain->RecordCount(), 2);
    EXPECT_EQ(plain->FieldByName("DAY")->DataType(), FieldType::ftDate);
    EXPECT_EQ(plain->FieldByName("AMOUNT")->DataType(), FieldType::ftBCD);
    // Read without calling First: the result opens on its first row, the earlier of customer 1's
    // two days.
    EXPECT_EQ(plain->FieldByName("DAY")->AsDate(), QDate(2024, 1, 5));
    EXPECT_DOUBLE_EQ(plain->FieldByName("AMOUNT")->AsCurrency(), 5.5);
    // The sources' cursors did not move.
    EXPECT_EQ(m_orders.RecNo(), 3);
}

TEST_F(LocalSqlTest, WritesGoThroughToTheRegisteredTables)
{
    // The subquery yields ID 2, which owns only order 12, so one row changes and its amount goes
    // from 100 to 200. The apostrophe in the name needs no escaping because it is bound as a
    // parameter.
    const int changed
        = m_sql.execSQL("UPDATE orders SET AMOUNT = AMOUNT * 2 "
                        "WHERE CUST_ID IN (SELECT ID FROM customers WHERE NAME = :name)",
            QVariantMap { { "name", "Bob O'Hara" } });
    EXPECT_EQ(changed, 1);
    ASSERT_TRUE(m_orders.Locate("ID", 12));
    EXPECT_DOUBLE_EQ(m_orders.FieldByName("AMOUNT")->AsCurrency(), 200.0);
    // Order 10 belongs to customer 1 and must keep its amount.
    ASSERT_TRUE(m_orders.Locate("ID", 10));
    EXPECT_DOUBLE_EQ(m_orders.FieldByName("AMOUNT")->AsCurrency(), 5.5);

    // Positional parameters come as a list, in the order of the question marks. The semicolon and
    // the words after it are stored as plain text.
    EXPECT_EQ(m_sql.execSQL("INSERT INTO customers (ID, NAME) VALUES (?, ?)",
                  QVariantList { 4, "Dee; DROP orders" }),
        1);
    EXPECT_EQ(m_customers.RecordCount(), 4);
    ASSERT_TRUE(m_customers.Locate("ID", 4));
    EXPECT_EQ(m_customers.FieldByName("NAME")->AsString(), "Dee; DROP orders");
    // Only order 12, dated 2023-12-31, lies before the limit, so two of the three orders remain.
    EXPECT_EQ(m_sql.execSQL("DELETE FROM orders WHERE DAY < '2024-01-01'"), 1);
    EXPECT_EQ(m_orders.RecordCount(), 2);

    // The dataset's own refusal (a required field) comes back as the statement's error;
    // a statement that does not parse fails before anything is written.
    try {
        m_sql.execSQL("INSERT INTO customers (ID) VALUES (5)");
        FAIL() << "a required field was left empty";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("NAME")) << e.what();
    }
    EXPECT_THROW(m_sql.execSQL("UPDATE nowhere SET x = 1"), DatabaseError);
    // A named parameter without a supplied value is an error, not a NULL.
    EXPECT_THROW(m_sql.open("SELECT * FROM orders WHERE ID = :missing"), DatabaseError);
    // Three original customers plus Dee: the refused insert left no partial row behind.
    EXPECT_EQ(m_customers.RecordCount(), 4);
}

TEST_F(LocalSqlTest, FillsAGivenTableWithTheResultStructure)
{
    MemTable target;
    // The target starts out with another structure and a row, both of which the open must replace.
    dbtest::makeNames(target, { "old" });
    m_sql.open(target, "SELECT ID * 10 AS tens, NAME || '!' AS shout FROM customers ORDER BY ID");
    ASSERT_TRUE(target.Active());
    EXPECT_EQ(target.GetFieldNames(), (QStringList { "tens", "shout" }));
    EXPECT_EQ(target.FieldByName("tens")->DataType(), FieldType::ftLargeint);
    EXPECT_EQ(target.FieldByName("shout")->DataType(), FieldType::ftWideString);
    // A computed text has no source field to take a size from; 11 is the length of the longest
    // value, "Bob O'Hara!".
    EXPECT_EQ(target.FieldByName("shout")->Size(), 11);
    EXPECT_EQ(dbtest::column(target, "shout"), (QStringList { "Ann!", "Bob O'Hara!", "Cy!" }));
    target.First();
    EXPECT_FALSE(target.Eof());
    EXPECT_EQ(target.FieldByName("tens")->AsInteger(), 10);
}

TEST_F(LocalSqlTest, ADestroyedDataSetLeavesNoTableBehind)
{
    // Held by pointer so that the dataset can be destroyed in mid-test while m_sql lives on.
    auto temp = std::make_unique<MemTable>();
    dbtest::makeNames(*temp, { "a", "b" });
    m_sql.registerDataSet("temp_names", *temp);
    EXPECT_EQ(m_sql.open("SELECT COUNT(*) AS n FROM temp_names")->FieldByName("n")->AsInteger(), 2);
    temp.reset();
    // Destroying the dataset is enough to drop its name; nothing calls unregisterDataSet here.
    EXPECT_FALSE(m_sql.isRegistered("temp_names"));
    EXPECT_THROW(m_sql.open("SELECT * FROM temp_names"), DatabaseError);
    // The others still work, and the name can be taken again.
    EXPECT_EQ(m_sql.open("SELECT * FROM customers")->RecordCount(), 3);
    MemTable again;
    dbtest::makeNames(again, { "x" });
    m_sql.registerDataSet("temp_names", again);
    // Getting "x" shows that the name now leads to the new dataset, not to the rows "a" and "b" of
    // the old one.
    EXPECT_EQ(m_sql.open("SELECT NAME FROM temp_names")->FieldByName("NAME")->AsString(), "x");
    // Here the dataset is still alive, so the failure that follows comes from unregistering alone.
    m_sql.unregisterDataSet("temp_names");
    EXPECT_THROW(m_sql.open("SELECT * FROM temp_names"), DatabaseError);
}

} // namespace

} // namespace localsqltest
