// Datasets as SQLite tables: reading in cursor order, joins, and writes that go through the
// dataset's own editing (events, required fields, change log).

#include "SqlTestData.h"

#include "platform/db/DataSetVirtualTable.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat;
using sqltest::ids;
using sqltest::makePeople;

namespace datasetvtabletest {

namespace {

// One in-memory connection; query() gives the rows as "a|b|c" texts ("<null>" for NULL).
class Sql {
public:
    // Every Sql object opens its own private in-memory database, so no table registered in one
    // test can be seen by another.
    Sql() { sqlite3_open(":memory:", &db); }
    ~Sql() { sqlite3_close(db); }

    // A failing statement is handled according to the error argument: without one it fails the
    // test on the spot, with one the message is handed back and the test goes on. On success
    // *error is set to an empty string, so one variable can serve several calls in a row. Rows
    // read before a failure are still returned.
    QStringList query(const QString& sql, QString* error = nullptr)
    {
        QStringList rows;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        // A successful prepare leaves SQLITE_OK, which lets the loop take its first step. A failed
        // prepare skips the loop, and its code then reaches the same error handling as a failed
        // step.
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(st)) != SQLITE_ROW)
                break;
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The type is asked before the text, because sqlite3_column_text may convert the
                // value and returns a null pointer for NULL, which must not reach fromUtf8.
                cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                        ? QStringLiteral("<null>")
                        : QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // SQLITE_DONE is the sole good ending. SQLITE_ROW can't be left over here, since the loop
        // goes on for as long as rows arrive.
        const bool ok = rc == SQLITE_DONE;
        // The message belongs to the connection and can be replaced by its next call, so it is
        // copied before the statement is finalized. Finalizing a null statement, as after a failed
        // prepare, does nothing.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        if (error)
            *error = ok ? QString() : msg;
        else if (!ok)
            ADD_FAILURE() << sql.toStdString() << ": " << msg.toStdString();
        return rows;
    }

    sqlite3* db = nullptr;
};

class VTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dataset has to be created and open before it is registered; registering a closed one
        // throws, as the last test shows.
        makePeople(people);
        DataSetVirtualTable::registerDataSet(sql.db, "people", people);
    }

    sqltest::ScopedEngine engine;
    // Italian settings write dates as 31/12/2024 and decimals with a comma. The ISO dates and
    // decimal points expected from the queries therefore show that the SQL side does not follow
    // the user's format settings.
    dbtest::ScopedSettings settings { FormatSettings::italian() };
    MemTable people;
    // Declared after people, so it is destroyed first: the connection closes while the dataset its
    // table reads from still exists.
    Sql sql;
};

} // namespace

TEST_F(VTable, SelectsWithWhereOrderAndTheDocumentedValueForms)
{
    // The rows come back by falling age, and typeof(AGE) shows that integers reach SQLite as
    // integers and not as text.
    EXPECT_EQ(sql.query("SELECT NAME, DATA, TS, FLAG, PRICE, typeof(AGE) FROM people "
                        "WHERE CITY = 'Roma' ORDER BY AGE DESC"),
        QStringList({ "O'Brien|2019-06-01|2019-06-01 08:00:00.000|1|0.5|integer",
            "Rossi|2020-12-31|2020-12-31 10:30:00.000|1|10.5|integer",
            QString::fromUtf8("élise|2022-02-28|2022-02-28 12:00:00.000|1|5.25|integer") }));
    // ISO texts compare in time order.
    EXPECT_EQ(sql.query("SELECT ID FROM people WHERE DATA > '2020-12-31' ORDER BY ID"),
        QStringList({ "2", "5", "6" }));
    // ID 1 has exactly this timestamp and is left out by the strict comparison. The milliseconds
    // matter in the literal: as text, '2020-12-31 10:30:00' is shorter and sorts before
    // '2020-12-31 10:30:00.000'.
    EXPECT_EQ(sql.query("SELECT ID FROM people WHERE TS < '2020-12-31 10:30:00.000' ORDER BY ID"),
        QStringList({ "2", "3" }));
    // count(column) skips NULL, so of the 6 records two have no NOTE and one has no DATA. Empty
    // fields must arrive as NULL and not as empty text for these numbers to hold.
    EXPECT_EQ(sql.query("SELECT count(*), sum(AGE), count(NOTE), count(DATA) FROM people"),
        QStringList({ "6|195|4|5" }));
    // The rows follow the order of the table's columns, not that of the IN list, which is why
    // 'Ragione Sociale' comes first. The types are the ones declared to SQLite for each field
    // kind.
    EXPECT_EQ(sql.query("SELECT name, type FROM pragma_table_info('people') "
                        "WHERE name IN ('DATA', 'TS', 'FLAG', 'NOTE', 'PRICE', 'Ragione Sociale')"),
        QStringList({ "Ragione Sociale|TEXT", "DATA|DATE", "TS|DATETIME", "FLAG|BOOLEAN",
            "NOTE|TEXT", "PRICE|REAL" }));
}

TEST_F(VTable, ScansWalkTheCursorOrderWithoutMovingTheCursor)
{
    // Descending name order plus the filter gives a sequence that differs from storage order. ID 2
    // is 17 years old, so AGE >= 18 hides it and five rows remain.
    people.setIndexFieldNames("NAME:D");
    people.setFilter("AGE >= 18");
    people.setFiltered(true);
    people.setRecNo(2);
    const Bookmark here = people.GetBookmark();
    int scrolls = 0;
    // Hooked up after the cursor has been placed, so the moves of the setup are not counted.
    people.AfterScroll = [&](DataSet&) { ++scrolls; };

    // There is no ORDER BY on purpose: the result shows the order in which the scan itself
    // delivers the records.
    EXPECT_EQ(sql.query("SELECT ID FROM people"),
        QStringList({ QStringLiteral("6"), "5", "1", "4", "3" }));
    EXPECT_EQ(people.GetBookmark(), here);
    EXPECT_EQ(scrolls, 0);

    // rowid is the storage row; a row the filter hides is not found by it either.
    ASSERT_TRUE(people.Locate("ID", 1));
    EXPECT_EQ(sql.query("SELECT rowid FROM people WHERE ID = 1"),
        QStringList({ QString::number(people.activeRow()) }));
    EXPECT_EQ(
        sql.query(
            QStringLiteral("SELECT NAME FROM people WHERE rowid = %1").arg(people.activeRow())),
        QStringList({ "Rossi" }));
    // The filter is lifted just long enough to learn the row id of ID 2, then set again so that
    // the lookup by rowid meets a record that exists but is hidden.
    people.setFiltered(false);
    ASSERT_TRUE(people.Locate("ID", 2));
    const RowId hidden = people.activeRow();
    people.setFiltered(true);
    EXPECT_TRUE(sql.query(QStringLiteral("SELECT NAME FROM people WHERE rowid = %1").arg(hidden))
                    .isEmpty());
}

TEST_F(VTable, JoinsTwoDatasets)
{
    MemTable cities;
    cities.FieldDefs().Add("CITY", FieldType::ftString, 20);
    cities.FieldDefs().Add("REGION", FieldType::ftString, 20);
    cities.CreateDataSet();
    cities.AppendRecord({ "Roma", "Lazio" });
    cities.AppendRecord({ "Milano", "Lombardia" });
    cities.AppendRecord({ "Napoli", "Campania" });
    // Registered as "Cities" and queried as cities: table names are matched without regard to
    // case.
    DataSetVirtualTable::registerDataSet(sql.db, "Cities", cities);

    // ORDER BY p.ID is needed because SQLite chooses which table drives the join. Four of the six
    // people remain: one lives in Napoli, and one has a city that matches no row of cities.
    EXPECT_EQ(sql.query("SELECT p.NAME, c.REGION FROM people p JOIN cities c ON c.CITY = p.CITY "
                        "WHERE c.REGION <> 'Campania' ORDER BY p.ID"),
        QStringList({ "Rossi|Lazio", "Bianchi|Lombardia", "O'Brien|Lazio",
            QString::fromUtf8("élise|Lazio") }));
    // count(p.ID) does not count the NULLs a LEFT JOIN supplies for a city without people. Milano
    // and Napoli tie at 1, so the second sort key decides their order.
    EXPECT_EQ(sql.query("SELECT c.CITY, count(p.ID) FROM cities c LEFT JOIN people p "
                        "ON p.CITY = c.CITY GROUP BY c.CITY ORDER BY 2 DESC, 1"),
        QStringList({ "Roma|3", "Milano|1", "Napoli|1" }));
    // The list gives the names in the spelling used at registration, and here not in the order of
    // registration, since people was registered first.
    EXPECT_EQ(DataSetVirtualTable::registeredTables(sql.db), QStringList({ "Cities", "people" }));
}

TEST_F(VTable, UpdateGoesThroughEditAndPost)
{
    // With the change log on, ChangeCount shows whether the SQL writes were recorded as edits,
    // which a write straight to storage would bypass.
    people.setLogChanges(true);
    int posts = 0;
    people.BeforePost = [&](DataSet&) { ++posts; };

    // One statement touches two records, and each goes through its own edit and post: two
    // BeforePost events, two log entries, and two changes reported by SQLite.
    sql.query("UPDATE people SET CITY = 'Parma', DATA = '2000-01-02' WHERE ID IN (1, 3)");
    EXPECT_EQ(sqlite3_changes(sql.db), 2);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(people.ChangeCount(), 2);
    ASSERT_TRUE(people.Locate("ID", 3));
    EXPECT_EQ(people.FieldByName("CITY")->AsString(), "Parma");
    EXPECT_EQ(people.FieldByName("DATA")->AsDateTime().date(), QDate(2000, 1, 2));
    // Columns the statement does not set keep their values.
    EXPECT_EQ(people.FieldByName("NAME")->AsString(), "O'Brien");
    EXPECT_EQ(people.FieldByName("TS")->AsDateTime(), QDateTime(QDate(2019, 6, 1), QTime(8, 0)));
    EXPECT_EQ(people.updateStatus(), UpdateStatus::usModified);

    // The record of ID 6 has a price of 5.25, so PRICE * 2 stores 10.5. The 0 becomes a false
    // boolean and the SQL NULL a null field.
    sql.query("UPDATE people SET FLAG = 0, PRICE = PRICE * 2, NOTE = NULL WHERE ID = 6");
    ASSERT_TRUE(people.Locate("ID", 6));
    EXPECT_FALSE(people.FieldByName("FLAG")->AsBoolean());
    EXPECT_DOUBLE_EQ(people.FieldByName("PRICE")->AsFloat(), 10.5);
    EXPECT_TRUE(people.FieldByName("NOTE")->IsNull());
}

TEST_F(VTable, InsertAndDeleteGoThroughTheDataSet)
{
    // The INSERT below does not name Categoria, so finding 9 there proves two things: the
    // new-record event ran, and unnamed columns did not overwrite what it set.
    people.OnNewRecord = [](DataSet& ds) { ds.FieldByName("Categoria")->setAsInteger(9); };
    sql.query("INSERT INTO people (ID, NAME, CITY, DATA, TS, FLAG) "
              "VALUES (7, 'Neri', 'Roma', '2023-05-06', '2023-05-06 07:08:09.010', 1)");
    EXPECT_EQ(people.RecordCount(), 7);
    ASSERT_TRUE(people.Locate("ID", 7));
    // The rowid SQLite reports for the insert is the storage row of the new record, so it can be
    // used as a RowId at once.
    EXPECT_EQ(RowId(sqlite3_last_insert_rowid(sql.db)), people.activeRow());
    EXPECT_EQ(people.FieldByName("DATA")->AsDateTime().date(), QDate(2023, 5, 6));
    EXPECT_EQ(
        people.FieldByName("TS")->AsDateTime(), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 10)));
    EXPECT_TRUE(people.FieldByName("FLAG")->AsBoolean());
    EXPECT_EQ(people.FieldByName("Categoria")->AsInteger(), 9);

    int deletes = 0;
    people.BeforeDelete = [&](DataSet&) { ++deletes; };
    sql.query("DELETE FROM people WHERE CITY = 'Roma'");
    // Four records go: the three that lived in Roma from the start (1, 3 and 6) and the one
    // inserted above. The event fires once for each, although a single statement deletes them
    // while scanning.
    EXPECT_EQ(deletes, 4);
    EXPECT_EQ(ids(people), std::vector<int>({ 2, 4, 5 }));
}

TEST_F(VTable, DataSetErrorsBecomeSqliteErrors)
{
    QString error;
    // NAME is required and missing. The refused post must also be undone: the dataset is back in
    // browse state and no half-made record is left among the 6.
    sql.query("INSERT INTO people (ID, CITY) VALUES (9, 'Roma')", &error);
    EXPECT_TRUE(error.contains("Il campo 'NAME' deve avere un valore")) << error.toStdString();
    EXPECT_EQ(people.State(), dsBrowse);
    EXPECT_EQ(people.RecordCount(), 6);

    sql.query("UPDATE people SET NAME = NULL WHERE ID = 2", &error);
    EXPECT_TRUE(error.contains("Il campo 'NAME' deve avere un valore")) << error.toStdString();
    EXPECT_EQ(people.State(), dsBrowse);
    ASSERT_TRUE(people.Locate("ID", 2));
    EXPECT_EQ(people.FieldByName("NAME")->AsString(), "Bianchi");

    // A text that is no number fails on conversion to the field's type, and the message names the
    // field.
    sql.query("UPDATE people SET AGE = 'old' WHERE ID = 2", &error);
    EXPECT_TRUE(error.contains("AGE")) << error.toStdString();

    // An exception thrown by an event handler stops the statement, and its text comes out as the
    // SQLite error word for word.
    people.BeforePost = [](DataSet&) { throw DataSetError("not today"); };
    sql.query("UPDATE people SET AGE = 1 WHERE ID = 2", &error);
    EXPECT_EQ(error, "not today");
    // Read without a new Locate: the cursor still stands on ID 2 from above, since the failed
    // updates do not move it. The age is the old 17.
    EXPECT_EQ(people.FieldByName("AGE")->AsInteger(), 17);
}

TEST_F(VTable, RegistrationReadOnlyAndClosedDataSets)
{
    MemTable other;
    dbtest::makeNames(other, { "a", "b" });
    DataSetVirtualTable::Options ro;
    ro.readOnly = true;
    DataSetVirtualTable::registerDataSet(sql.db, "names", other, ro);
    // The same name in other letters counts as taken. This is a DatabaseError, whereas registering
    // a closed dataset below gives a DataSetError.
    EXPECT_THROW(DataSetVirtualTable::registerDataSet(sql.db, "NAMES", other), DatabaseError);

    QString error;
    sql.query("DELETE FROM names", &error);
    EXPECT_TRUE(error.contains("read-only")) << error.toStdString();
    EXPECT_EQ(other.RecordCount(), 2);

    // Only registered datasets can be made tables, whatever SQL asks.
    sql.query("CREATE VIRTUAL TABLE temp.stray USING calpurna_dataset", &error);
    EXPECT_TRUE(error.contains("not a registered dataset")) << error.toStdString();

    // Closing the dataset does not drop its table: the name stays known to SQLite and a query
    // reports the closed dataset. Once reopened, the same table works again.
    other.Close();
    sql.query("SELECT * FROM names", &error);
    EXPECT_TRUE(error.contains("closed")) << error.toStdString();
    other.Open();
    // Zero rows, because this in-memory dataset does not keep its records across Close and Open.
    EXPECT_EQ(sql.query("SELECT count(*) FROM names"), QStringList({ "0" }));

    // Unregistering ignores case as well. Afterwards SQLite no longer knows the name, which is a
    // different error from the one for a closed dataset.
    DataSetVirtualTable::unregisterDataSet(sql.db, "Names");
    EXPECT_FALSE(DataSetVirtualTable::isRegistered(sql.db, "names"));
    sql.query("SELECT * FROM names", &error);
    EXPECT_TRUE(error.contains("no such table")) << error.toStdString();

    MemTable closed;
    // The field is defined but CreateDataSet is not called, so the dataset isn't open and can't
    // become a table.
    closed.FieldDefs().Add("A", FieldType::ftInteger);
    EXPECT_THROW(DataSetVirtualTable::registerDataSet(sql.db, "closed", closed), DataSetError);
}

} // namespace datasetvtabletest
