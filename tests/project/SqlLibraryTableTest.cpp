// The SQL example library's table file: the layout a missing file is made with, the ID rule
// (largest ID + 1, whatever the cursor, the filter or a deleted row), the copy of a row that
// leaves its ID and null values out, and a whole-table save.
#include "project/core/SqlLibraryTable.h"

#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sqllibrarytabletest {

using testsupport::q;

namespace {

// A library table of the full layout holding one row per ID, the text "T<id>".
void fill(plat::MemTable& t, const QList<int>& ids)
{
    SqlLibraryTable::createEmpty(t);
    for (int id : ids) {
        t.Append();
        t.FieldByName(q("ID"))->setAsInteger(id);
        t.FieldByName(q("TESTO"))->setAsString(q("T%1").arg(id));
        t.FieldByName(q("TIPO"))->setAsInteger(id % 2 ? 1 : 2);
        t.Post();
    }
}

} // namespace

TEST(SqlLibraryTable, AMissingFileIsMadeWithTheFullLayoutAndItsFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(q("REDIDEZE/PRIVATE/PRIVATE.BIN"));
    plat::MemTable t;
    EXPECT_TRUE(SqlLibraryTable::loadOrCreate(t, file));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.GetFieldNames(), SqlLibraryTable::fieldNames());
    EXPECT_EQ(t.FieldByName(q("DRIVER"))->Size(), 60);
    EXPECT_EQ(t.FieldByName(q("DRIVER1"))->Size(), 100);
    EXPECT_EQ(t.FieldByName(q("CHIAVI"))->Size(), 255);
    EXPECT_EQ(t.FieldByName(q("TIPO"))->DataType(), plat::FieldType::ftSmallint);
    EXPECT_EQ(t.FieldByName(q("ID"))->DataType(), plat::FieldType::ftAutoInc);
    EXPECT_EQ(t.FieldByName(q("DESCRIZIONE_RU"))->DataType(), plat::FieldType::ftWideMemo);
    // An existing file is read as it is, never made again.
    fill(t, { 4 });
    SqlLibraryTable::save(t, file);
    plat::MemTable again;
    EXPECT_FALSE(SqlLibraryTable::loadOrCreate(again, file));
    EXPECT_EQ(again.RecordCount(), 1);
}

TEST(SqlLibraryTable, TheNextIdIsTheLargestPlusOne)
{
    plat::installSqliteFilterEvaluator();
    const struct {
        QList<int> ids;
        qint64 next;
    } cases[] = {
        { {}, 1 },
        { { 1, 2, 3 }, 4 },
        { { 7, 2, 5 }, 8 }, // not the last row's + 1
        { { 3, 3 }, 4 },
    };
    for (const auto& c : cases) {
        plat::MemTable t;
        fill(t, c.ids);
        EXPECT_EQ(SqlLibraryTable::nextId(t), c.next) << c.ids.size();
    }

    // After the row of the largest ID went, the next one is the largest left + 1; a row
    // the filter hides still counts, and the cursor stays where it was.
    plat::MemTable t;
    fill(t, { 1, 6, 2, 9 });
    ASSERT_TRUE(t.Locate(q("ID"), 9));
    t.Delete();
    EXPECT_EQ(SqlLibraryTable::nextId(t), 7);
    t.setFilter(q("TIPO = 1"));
    t.setFiltered(true);
    ASSERT_EQ(t.RecordCount(), 1); // only ID 1
    EXPECT_EQ(SqlLibraryTable::nextId(t), 7);
    EXPECT_EQ(t.RecordCount(), 1);
    t.setFiltered(false);
    ASSERT_TRUE(t.Locate(q("ID"), 2));
    EXPECT_EQ(SqlLibraryTable::nextId(t), 7);
    EXPECT_EQ(t.FieldByName(q("ID"))->AsInteger(), 2);
}

TEST(SqlLibraryTable, ACopiedRowTakesANewIdAndLeavesNullsAndForeignFieldsOut)
{
    plat::MemTable source;
    source.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    source.FieldDefs().Add(q("testo"), plat::FieldType::ftMemo);
    source.FieldDefs().Add(q("DESCRIZIONE"), plat::FieldType::ftString, 40);
    source.FieldDefs().Add(q("GENERE"), plat::FieldType::ftString, 1);
    source.CreateDataSet();
    source.AppendRecord({ 41, q("SELECT 1"), QVariant(), q("P") });

    plat::MemTable t;
    fill(t, { 3 });
    EXPECT_EQ(SqlLibraryTable::appendCopy(t, source), 4);
    EXPECT_EQ(SqlLibraryTable::appendCopy(t, source, 10), 10);
    t.First();
    t.Next();
    EXPECT_EQ(t.FieldByName(q("ID"))->AsInteger(), 4);
    EXPECT_EQ(t.FieldByName(q("TESTO"))->AsString(), q("SELECT 1"));
    EXPECT_TRUE(t.FieldByName(q("DESCRIZIONE"))->IsNull());
    EXPECT_EQ(t.FindField(q("GENERE")), nullptr);
}

TEST(SqlLibraryTable, TheDescriptionColumnFollowsTheLanguageNumber)
{
    EXPECT_EQ(SqlLibraryTable::descriptionColumn(1), q("DESCRIZIONE"));
    EXPECT_EQ(SqlLibraryTable::descriptionColumn(2), q("DESCRIZIONE_EN"));
    EXPECT_EQ(SqlLibraryTable::descriptionColumn(7), q("DESCRIZIONE_RU"));
    EXPECT_EQ(SqlLibraryTable::descriptionColumn(0), q("DESCRIZIONE"));
    EXPECT_EQ(SqlLibraryTable::descriptionColumn(8), q("DESCRIZIONE"));
}

TEST(SqlLibraryTable, ASaveWritesEveryRowWhateverTheFilter)
{
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString file = dir.filePath(q("PRIVATE.BIN"));
    plat::MemTable t;
    fill(t, { 1, 2, 3 });
    t.setFilter(q("TIPO = 2"));
    t.setFiltered(true);
    SqlLibraryTable::save(t, file);
    EXPECT_TRUE(t.Filtered());
    EXPECT_EQ(t.RecordCount(), 1);
    plat::MemTable back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.RecordCount(), 3);
}

} // namespace sqllibrarytabletest
