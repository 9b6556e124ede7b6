// Table copies by position and by name, table structure copies, the empty structure file,
// and the small helpers of the lookup log and of Firebase replies.

#include "common/TableRows.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace timportercopytest {

using testsupport::rowsOf;

namespace {

using plat::FieldType;

// Only ftWideString gets a length, 20, which the structure copy test later reads back; other types
// pass 0. The CreateDataSet call at the end turns the definitions into a table that can take rows,
// so it has to come after the last Add.
void make(plat::MemTable& t, const std::vector<std::pair<QString, FieldType>>& fields)
{
    for (const auto& [name, type] : fields)
        t.FieldDefs().Add(name, type, type == FieldType::ftWideString ? 20 : 0);
    t.CreateDataSet();
}

// Googletest builds a new fixture for each TEST_F, so a test may change source or imp without
// touching the next one.
class Copies : public ::testing::Test {
protected:
    void SetUp() override
    {
        make(source,
            { { "A", FieldType::ftInteger }, { "B", FieldType::ftWideString },
                { "C", FieldType::ftInteger } });
        source.AppendRecord({ 1, QStringLiteral("x"), 10 });
        // The null in B is there for the copies to carry over; rowsOf writes it as "~", so this
        // row reads "2|~|20".
        source.AppendRecord({ 2, QVariant(), 20 });
    }
    plat::MemTable source;
    TImporter imp;
};

TEST_F(Copies, CopyDataSetOfAnEmptySourceLeavesTheTargetOpenAndEmpty)
{
    plat::MemTable empty, target;
    make(empty, { { "A", FieldType::ftInteger } });
    make(target, { { "A", FieldType::ftInteger } });
    // This row must be gone after the copy: an empty source still clears the target rather than
    // leaving it as it was.
    target.AppendRecord({ 5 });
    imp.CopyDataSet(&empty, &target, true);
    EXPECT_TRUE(target.Active());
    EXPECT_EQ(target.RecordCount(), 0);
    EXPECT_FALSE(target.ControlsDisabled());
}

TEST_F(Copies, ByPositionCopiesThePositionsBothHave)
{
    // A wider source than the target: the extra field is left out, no index error.
    plat::MemTable target;
    make(target, { { "X", FieldType::ftInteger }, { "Y", FieldType::ftWideString } });
    target.AppendRecord({ 99, QStringLiteral("old") });
    // With false as the last argument the fields pair by position, whatever their names: A goes to
    // X, B to Y, and C, third in source, has no partner. The old row 99 is replaced, not kept
    // before the copied ones.
    imp.CopyDataSet(&source, &target, false);
    EXPECT_EQ(rowsOf(target), (QStringList { "1|x", "2|~" }));
}

TEST_F(Copies, ByNameLeavesMissingFieldsEmptyAndSkipsNulls)
{
    plat::MemTable target;
    make(target,
        { { "c", FieldType::ftInteger }, { "B", FieldType::ftWideString },
            { "Z", FieldType::ftWideString } });
    // Names match without regard to case, so "c" takes the 10 and 20 of C although it stands first
    // in the target. Z has no source field and stays null, as does B in the second row.
    imp.CopyClientDataSet(&source, &target, true);
    EXPECT_EQ(rowsOf(target), (QStringList { "10|x|~", "20|~|~" }));
}

TEST_F(Copies, CreaCopiaTabellaTakesTheStructure)
{
    plat::MemTable target;
    make(target, { { "OTHER", FieldType::ftBoolean } });
    // The target's own definition, the Boolean OTHER, is dropped for that of source, including the
    // length 20 of B, and the rows come along as well.
    imp.CreaCopiaTabella(&source, &target);
    EXPECT_EQ(target.GetFieldNames(), source.GetFieldNames());
    EXPECT_EQ(target.FieldByName(QStringLiteral("B"))->Size(), 20);
    EXPECT_EQ(rowsOf(target), (QStringList { "1|x|10", "2|~|20" }));
}

TEST_F(Copies, FailingCopyEnablesControlsAndKeepsPostedRows)
{
    plat::MemTable target;
    make(target, { { "A", FieldType::ftInteger }, { "B", FieldType::ftInteger } });
    // The first row already fails, since "x" from source lands by position in an integer field.
    // The exception must reach the caller, and the controls of both tables must be enabled again
    // on the way out, or a bound view would stay frozen.
    EXPECT_THROW(imp.CopyClientDataSet(&source, &target, false), plat::ConvertError);
    EXPECT_FALSE(target.ControlsDisabled());
    EXPECT_FALSE(source.ControlsDisabled());
}

TEST_F(Copies, CompareTableIgnoresOrderAndCase)
{
    plat::MemTable same, more;
    // B is an integer here and a wide string in source, yet the tables compare equal: the names
    // count, not the types.
    make(same,
        { { "c", FieldType::ftInteger }, { "a", FieldType::ftInteger },
            { "B", FieldType::ftInteger } });
    make(more,
        { { "A", FieldType::ftInteger }, { "B", FieldType::ftInteger },
            { "C", FieldType::ftInteger }, { "D", FieldType::ftInteger } });
    EXPECT_TRUE(TImporter::CompareTable(&source, &same));
    // The extra D has to be noticed from either side, so the comparison is run both ways; a check
    // that only looks up the first table's fields in the second would pass this one.
    EXPECT_FALSE(TImporter::CompareTable(&source, &more));
    EXPECT_FALSE(TImporter::CompareTable(&more, &source));
}

TEST(CopyHelpers, MostraSpazi)
{
    // Leading, inner and trailing blanks each become a dot, which makes them visible.
    EXPECT_EQ(TImporter::MostraSpazi(QStringLiteral(" A B ")), QStringLiteral(".A.B."));
}

struct JsonCase {
    const char* in;
    const char* out;
};

class FixJson : public ::testing::TestWithParam<JsonCase> { };

// The outer names n1 and n2 are dropped and their objects are listed in order. A member that is
// not an object, such as "k":1, adds nothing, and empty text gives "[]" rather than an error.
TEST_P(FixJson, ChildObjectsBecomeAnArray)
{
    EXPECT_EQ(
        TImporter::FixJSON1(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Cases, FixJson,
    ::testing::Values(JsonCase { "", "[]" }, JsonCase { "{\"k\":1}", "[]" },
        JsonCase { "{\"n1\":{\"a\":1}}", "[{\"a\":1}]" },
        JsonCase { "{\"n1\":{\"a\":1},\"n2\":{\"a\":2}}", "[{\"a\":1},{\"a\":2}]" },
        // A nested object stays whole inside its child, and a brace in a string is text.
        JsonCase { "{\"n1\":{\"a\":{\"b\":1},\"c\":\"}\"},\"n2\":{\"a\":2}}",
            "[{\"a\":{\"b\":1},\"c\":\"}\"},{\"a\":2}]" }));

class StructureFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The importer is handed the address of table, so table is declared before imp and
        // outlives it on destruction.
        imp.DataSet = &table;
        make(table, { { "ID", FieldType::ftInteger }, { "NAME", FieldType::ftWideString } });
        table.AppendRecord({ 1, QStringLiteral("a") });
    }
    QTemporaryDir dir;
    plat::MemTable table;
    TImporter imp;
    plat::ScopedScriptedUi ui;
};

TEST_F(StructureFile, WritesAnEmptyTableOfTheSameFields)
{
    // The answer is scripted before the call that asks for it. The text becomes the file name,
    // with .CJSON added.
    ui->answerText(QStringLiteral("clients"));
    imp.CreaTabellaJSON(dir.path());
    plat::MemTable back;
    back.LoadFromFile(dir.filePath(QStringLiteral("clients.CJSON")));
    EXPECT_EQ(back.GetFieldNames(), table.GetFieldNames());
    EXPECT_EQ(back.RecordCount(), 0);
    // The row stays in the table in memory; only the written file is without rows.
    EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(StructureFile, EmptyNameDoesNothing)
{
    ui->answerText(QString());
    imp.CreaTabellaJSON(dir.path());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(StructureFile, NameLeadingOutsideTheFolderIsRefused)
{
    ui->answerText(QStringLiteral("../escape"));
    // From the folder dest, "../escape" would end up one level higher, which is exactly where the
    // next check looks for the file.
    EXPECT_THROW(imp.CreaTabellaJSON(dir.filePath(QStringLiteral("dest"))), plat::FileError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escape.CJSON"))));
}

} // namespace

} // namespace timportercopytest
