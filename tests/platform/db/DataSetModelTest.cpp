// The grid model over a dataset: what it shows, how it follows the dataset, batching under
// DisableControls, writes through the cursor and fetching on demand.

#include "SqlTestData.h"

#include "platform/db/DataSetModel.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;
using sqltest::makePeople;

namespace datasetmodeltest {

namespace {

// Counts the model's change signals.
struct ModelSignals {
    explicit ModelSignals(DataSetModel& m)
    {
        // The lambdas hold this object's address and the connections last as long as the model
        // does. So it must stay in place, uncopied, for as long as the model can still emit; the
        // tests declare it after the model and use it in the same scope.
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(
            &m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
                inserted.push_back({ first, last });
            });
        // Only the first row of a removed range is kept, so a removal of several rows would look
        // the same here as a removal of one.
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int) { removed.push_back(first); });
        // Only the top row of the changed range is kept. The tests use this to see that a change
        // was announced, not how far it reached.
        QObject::connect(&m, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& a, const QModelIndex&) { changed.push_back(a.row()); });
        QObject::connect(
            &m, &DataSetModel::currentRowChanged, [this](int r) { current.push_back(r); });
        QObject::connect(
            &m, &DataSetModel::editFailed, [this](const QString& s) { failures << s; });
    }
    int resets = 0;
    std::vector<std::pair<int, int>> inserted;
    std::vector<int> removed;
    std::vector<int> changed;
    std::vector<int> current;
    QStringList failures;
};

class Model : public ::testing::Test {
protected:
    // Leaves five records, sorted by AGE descending, with Torino filtered out. One field has a
    // display label and one is hidden, so model columns and dataset fields no longer line up after
    // TS. The row and column numbers in the tests below depend on this setup.
    void SetUp() override
    {
        makePeople(t);
        t.FieldByName("Ragione Sociale")->setDisplayLabel("Company");
        t.FieldByName("TS")->setVisible(false);
        t.setIndexFieldNames("AGE:D");
        t.setFilter("CITY <> 'Torino'");
        t.setFiltered(true);
    }

    // Reads through the model and not through the cursor, so the result is what a grid would show,
    // in the grid's row order.
    QStringList column(const DataSetModel& m, int col, int role = Qt::DisplayRole) const
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, col), role).toString();
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the engine and the Italian
    // settings are in place before the table exists and outlast it.
    sqltest::ScopedEngine engine;
    dbtest::ScopedSettings settings { FormatSettings::italian() };
    MemTable t;
};

} // namespace

TEST_F(Model, ShowsVisibleFieldsAndRowsInCursorOrder)
{
    DataSetModel m(&t);
    ASSERT_EQ(m.columnCount(), 10);
    ASSERT_EQ(m.rowCount(), 5);
    // The header takes the display label where one is set and otherwise the field name, as the
    // next two columns show.
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Company");
    EXPECT_EQ(m.headerData(5, Qt::Horizontal).toString(), "DATA");
    EXPECT_EQ(m.headerData(6, Qt::Horizontal).toString(), "FLAG"); // TS is hidden
    EXPECT_EQ(column(m, 1),
        QStringList({ "O'Brien", "Rossi", QString::fromUtf8("élise"), "Rosa", "Bianchi" }));
    // Display text in the process settings, edit role the typed value.
    EXPECT_EQ(m.data(m.index(1, 5)).toString(), "31/12/2020");
    EXPECT_EQ(m.data(m.index(1, 5), Qt::EditRole), QVariant(QDate(2020, 12, 31)));
    EXPECT_EQ(m.data(m.index(1, 9)).toString(), "10,5");
    // An empty date gives an invalid QVariant in the edit role, not a default date.
    EXPECT_EQ(m.data(m.index(3, 5), Qt::EditRole), QVariant());
    // Row 5 is one past the last of the five rows, so there is nothing to return.
    EXPECT_FALSE(m.data(m.index(5, 1)).isValid());

    // All rows were read through the model above, yet the cursor is still on the first record:
    // reading data must leave the current record where it was.
    EXPECT_TRUE(m.data(m.index(0, 0), DataSetModel::IsCurrentRole).toBool());
    ModelSignals s(m);
    t.setRecNo(3);
    // RecNo counts from 1 and model rows from 0, so record 3 is announced as row 2, once.
    EXPECT_EQ(s.current, std::vector<int>({ 2 }));
    EXPECT_FALSE(m.data(m.index(0, 0), DataSetModel::IsCurrentRole).toBool());
    EXPECT_TRUE(m.data(m.index(2, 0), DataSetModel::IsCurrentRole).toBool());
}

TEST_F(Model, FollowsInsertsDeletesAndEdits)
{
    DataSetModel m(&t);
    ModelSignals s(m);

    // The index, not the order of appending, decides the row: age 40 sorts after 45 and before 30,
    // which gives row 1, and the model reports that one row instead of resetting.
    t.AppendRecord({ 7, "Neri", QVariant(), "Roma", 40 });
    ASSERT_EQ(s.inserted.size(), 1u);
    EXPECT_EQ(s.inserted[0], std::make_pair(1, 1)); // between 45 and 30
    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "Neri");

    // A record the filter hides does not appear.
    t.AppendRecord({ 8, "Gialli", QVariant(), "Torino", 50 });
    // At age 50 this record would sort to row 0, so a filter that was ignored would show up as a
    // second insertion.
    EXPECT_EQ(s.inserted.size(), 1u);

    // Delete acts on the current record, so a failed search has to stop the test before another
    // record is removed.
    ASSERT_TRUE(t.Locate("ID", 2));
    t.Delete();
    // The removed record was last: row 4 at the start, and row 5 since the insertion above it. The
    // signal carries the row as it was before removal.
    EXPECT_EQ(s.removed, std::vector<int>({ 5 }));
    EXPECT_EQ(m.rowCount(), 5);

    // While editing, the current row shows the edited value; posting keeps it.
    ASSERT_TRUE(t.Locate("ID", 1));
    t.Edit();
    t.FieldByName("NAME")->setAsString("Rossini");
    // Row 2, not 1, because the record appended earlier still sits above this one.
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "Rossini");
    t.Post();
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "Rossini");
    EXPECT_FALSE(s.changed.empty());
    // Insert, delete and edit were all passed on as single steps, so a view can keep its selection
    // and scroll position, which a reset would lose.
    EXPECT_EQ(s.resets, 0);
}

TEST_F(Model, DisabledControlsGiveOneResetAtTheEnd)
{
    DataSetModel m(&t);
    ModelSignals s(m);
    t.DisableControls();
    // The calls nest: each DisableControls needs its own EnableControls, and only the last one
    // lets the model catch up.
    t.DisableControls();
    for (int i = 0; i < 50; ++i)
        t.AppendRecord({ 100 + i, QStringLiteral("n%1").arg(i), QVariant(), "Roma", i });
    ASSERT_TRUE(t.Locate("ID", 3));
    t.Delete();
    EXPECT_EQ(m.rowCount(), 5); // nothing new shown yet
    t.EnableControls();
    EXPECT_EQ(s.resets, 0);
    t.EnableControls();
    EXPECT_EQ(s.resets, 1);
    EXPECT_TRUE(s.inserted.empty());
    EXPECT_TRUE(s.removed.empty());
    // Five rows at the start, plus 50 appended that pass the filter, less the one deleted: 54.
    EXPECT_EQ(m.rowCount(), 54);
}

TEST_F(Model, SetDataWritesThroughTheCursor)
{
    DataSetModel m(&t);
    ModelSignals s(m);
    int posts = 0;
    t.AfterPost = [&](DataSet&) { ++posts; };

    EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    // One call covers the whole write: it moves the cursor to the row (row 1 is record 2), edits
    // the field and posts. That is why exactly one AfterPost is counted and the table is back in
    // browse state.
    EXPECT_TRUE(m.setData(m.index(1, 3), "Parma"));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.FieldByName("CITY")->AsString(), "Parma");
    EXPECT_EQ(m.data(m.index(1, 3)).toString(), "Parma");

    // Moving a row by its index key: it goes to its new place.
    EXPECT_TRUE(m.setData(m.index(4, 4), 99));
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "Bianchi");

    // A required field cannot be emptied: the edit is cancelled and the error reported.
    EXPECT_FALSE(m.setData(m.index(0, 1), QVariant()));
    EXPECT_EQ(t.State(), dsBrowse);
    // setData returns false and passes the error text on through editFailed, so no exception
    // reaches the caller.
    EXPECT_EQ(s.failures, QStringList({ "Il campo 'NAME' deve avere un valore" }));
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "Bianchi");

    // A read-only field loses its editable flag, and a direct setData is still refused. That
    // refusal is reported too, making two failures in all.
    t.FieldByName("ID")->setReadOnly(true);
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 0), 5));
    EXPECT_EQ(s.failures.size(), 2);
}

TEST(ModelFetch, FetchesBlocksOnDemandAndFollowsTheCursor)
{
    MemTable big;
    big.FieldDefs().Add("N", FieldType::ftInteger);
    big.CreateDataSet();
    big.DisableControls();
    for (int i = 0; i < 100000; ++i)
        big.AppendRecord({ i });
    big.EnableControls();
    // The model fetches up to the cursor's block, as shown further down, so the cursor must be at
    // the start for just one block to be expected.
    big.First();

    DataSetModel m(&big);
    EXPECT_EQ(m.rowCount(), DataSetModel::kFetchBlock);
    EXPECT_TRUE(m.canFetchMore(QModelIndex()));
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 2 * DataSetModel::kFetchBlock);
    EXPECT_EQ(m.data(m.index(511, 0)).toString(), "511");

    // Moving the cursor past the fetched rows fetches up to its block.
    ModelSignals s(m);
    big.setRecNo(50000);
    // Rows are fetched in whole blocks up to the one holding row 49999. With a block of 256, for
    // example, 49999 / 256 is 195, and 196 blocks make 50176 rows.
    EXPECT_EQ(m.rowCount(), (49999 / DataSetModel::kFetchBlock + 1) * DataSetModel::kFetchBlock);
    EXPECT_EQ(s.current, std::vector<int>({ 49999 }));
    EXPECT_EQ(m.data(m.index(49999, 0)).toString(), "49999");
    EXPECT_TRUE(m.canFetchMore(QModelIndex()));

    big.Last();
    // The final block is cut to the records that exist, so the count is exactly the record count
    // and nothing is left to fetch.
    EXPECT_EQ(m.rowCount(), 100000);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    EXPECT_EQ(s.current.back(), 99999);
    EXPECT_EQ(m.data(m.index(99999, 0)).toString(), "99999");

    // Fully fetched: an appended row shows at once, as one inserted row.
    s.inserted.clear();
    big.AppendRecord({ 100000 });
    EXPECT_EQ(m.rowCount(), 100001);
    EXPECT_EQ(s.inserted, (std::vector<std::pair<int, int>> { { 100000, 100000 } }));
}

} // namespace datasetmodeltest
