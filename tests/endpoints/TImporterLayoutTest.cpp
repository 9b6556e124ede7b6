// Fixed-layout text: cutting lines by the record layout (complete, incomplete and empty
// lines, blank fields), finding the data file, choosing another layout, and what the
// layout editor's two save buttons write.

#include "common/TableRows.h"
#include "common/TestFiles.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace timporterlayouttest {

using testsupport::rowsOf;
using testsupport::writeFile;

namespace {

using plat::FieldType;

// A layout is itself a saved table with one row per field, in cutting order, and SIZE is the
// field's width in characters. IDTIPO and Precision are left at 0, and the fields still come out
// as text. An empty list gives a readable table without rows.
void writeLayout(const QString& path, const std::vector<std::pair<QString, int>>& fields)
{
    plat::MemTable l;
    l.FieldDefs().Add(QStringLiteral("Nome"), FieldType::ftString, 255);
    l.FieldDefs().Add(QStringLiteral("IDTIPO"), FieldType::ftInteger);
    l.FieldDefs().Add(QStringLiteral("SIZE"), FieldType::ftInteger);
    l.FieldDefs().Add(QStringLiteral("Precision"), FieldType::ftInteger);
    l.CreateDataSet();
    for (const auto& [name, size] : fields)
        l.AppendRecord({ name, 0, size, 0 });
    l.SaveToFile(path, plat::MemTable::StorageFormat::sfBinary);
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout = dir.filePath(QStringLiteral("rec.trc"));
        // The widths add up to 3 + 4 + 2 = 9, so a nine-character line fills the record exactly.
        writeLayout(layout, { { "A", 3 }, { "B", 4 }, { "C", 2 } });
        imp.FileTracciato = layout;
        imp.PathDatabase = dir.path();
        // ChangeTracciato() and SaveTracciato() are not handed a target table. They cut the data
        // again into this one.
        imp.DataSet = &data;
    }
    QTemporaryDir dir;
    QString layout;
    // Members are destroyed in reverse order, so the endpoint goes before the table it points to,
    // and the folder is removed last.
    plat::MemTable data;
    TImporter imp;
    plat::ScopedScriptedUi ui;
};

TEST_F(Layout, CutsCompleteLeadingFieldsOnly)
{
    // 9 characters fill all three; 8 leave the incomplete last field empty; an empty line
    // gives a record of nulls; a blank field is an empty text; characters past the last
    // field are ignored.
    writeFile(dir.filePath(QStringLiteral("D.TXT")),
        "abcdefghi\r\nabcdefgh\n\n   x   yy\nabcdefghiEXTRA");
    imp.OpenTableTracciato(QStringLiteral("D.TXT"), &data, false, false);
    EXPECT_EQ(data.GetFieldNames(), (QStringList { "A", "B", "C" }));
    EXPECT_EQ(data.Fields(0)->DataType(), FieldType::ftString);
    EXPECT_EQ(data.Fields(1)->Size(), 4);
    // In the expected rows "~" is a null and nothing between bars is an empty text. The line "   x
    // yy" is cut into three blanks, "x   " and "yy", and trailing blanks are dropped. Of
    // "abcdefgh" only one character is left for the two-wide last field, which becomes null and
    // not "h".
    EXPECT_EQ(rowsOf(data),
        (QStringList { "abc|defg|hi", "abc|defg|~", "~|~|~", "|x|yy", "abc|defg|hi" }));
}

TEST_F(Layout, DataFileIsFoundInTheFolderCaseInsensitively)
{
    writeFile(dir.filePath(QStringLiteral("d.txt")), "123456789\n");
    imp.OpenTableTracciato(QStringLiteral("D.TXT"), &data, false, false);
    EXPECT_EQ(rowsOf(data), QStringList { QStringLiteral("123|4567|89") });
}

TEST_F(Layout, MissingDataFileKeepsTheTable)
{
    // The table gets a structure that differs from the layout, so the test also shows that the
    // lookup of the file comes before the fields are rebuilt. A missing file is not an error here.
    data.FieldDefs().Add(QStringLiteral("OLD"), FieldType::ftInteger);
    data.CreateDataSet();
    data.AppendRecord({ 1 });
    imp.OpenTableTracciato(QStringLiteral("NONE.TXT"), &data, true, true);
    EXPECT_EQ(data.GetFieldNames(), QStringList { QStringLiteral("OLD") });
    EXPECT_EQ(data.RecordCount(), 1);
}

// A record layout in the XML form nested far too deep (a crafted or broken file) is a clear
// error naming the layout, not a crash.
TEST_F(Layout, ALayoutNestedTooDeepIsAnErrorNamingIt)
{
    // The only field is itself a dataset, so each value can hold another whole document. Repeating
    // the opening and closing parts gives 50000 levels of properly closed XML.
    const QByteArray open = "<dataset format=\"calpurna-dataset\" version=\"1\"><fields><field "
                            "name=\"N\" type=\"ftDataSet\"/></fields><rows><row><v>";
    const QByteArray close = "</v></row></rows></dataset>";
    layout = dir.filePath(QStringLiteral("deep.trc"));
    writeFile(layout, open.repeated(50000) + close.repeated(50000));
    imp.FileTracciato = layout;
    // The data file has to exist: when it is missing the call returns quietly, and the layout's
    // error would not be seen.
    writeFile(dir.filePath(QStringLiteral("D.TXT")), "abcdefghi\r\n");
    try {
        imp.OpenTableTracciato(QStringLiteral("D.TXT"), &data, false, false);
        ADD_FAILURE() << "the layout was read";
    } catch (const plat::FileError& e) {
        // The error must name the layout and not the data file, since two files take part in the
        // call.
        EXPECT_EQ(e.file(), layout);
        EXPECT_TRUE(e.message().contains(layout)) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("nested"))) << e.what();
    }
}

TEST_F(Layout, NameLeadingOutsideTheFolderIsRefused)
{
    // A name that climbs out of the folder throws, whereas a name that is merely not found in the
    // folder leaves the table alone without an error.
    EXPECT_THROW(
        imp.OpenTableTracciato(QStringLiteral("../x.txt"), &data, false, false), plat::FileError);
}

TEST_F(Layout, BindingShowsTheTableAndPreparesTheDiscardedRows)
{
    // A minimal link that only remembers its dataset, so the test can see what the endpoint binds
    // or unbinds.
    struct Link : DataSourceLink {
        plat::DataSet* ds = nullptr;
        void setDataSet(plat::DataSet* d) override { ds = d; }
        plat::DataSet* dataSet() const override { return ds; }
    } shown, dup, discarded;
    plat::MemTable scartati, other;
    // The duplicates link starts out bound, so the null expected below shows that it was released.
    dup.ds = &other;
    imp.DataSource = &shown;
    imp.DataSourceDup = &dup;
    imp.DataSourceScartati = &discarded;
    imp.TableScartati = &scartati;
    writeFile(dir.filePath(QStringLiteral("D.TXT")), "123456789\n");
    imp.OpenTableTracciato(QStringLiteral("D.TXT"), &data, true, true);
    EXPECT_EQ(shown.ds, &data);
    EXPECT_EQ(dup.ds, nullptr);
    EXPECT_EQ(discarded.ds, &scartati);
    // The table for discarded rows takes the same fields as the data but starts empty.
    EXPECT_EQ(scartati.GetFieldNames(), data.GetFieldNames());
    EXPECT_EQ(scartati.RecordCount(), 0);
}

TEST_F(Layout, ChangeTracciatoRefusesAMissingLayoutAndKeepsTheOld)
{
    // Two answers are queued, one for each call below: an empty path, then a path to a file that
    // does not exist. Both must return false and leave FileTracciato as it was.
    ui->answerFile(QString()).answerFile(dir.filePath(QStringLiteral("none.trc")));
    EXPECT_FALSE(imp.ChangeTracciato());
    EXPECT_FALSE(imp.ChangeTracciato());
    EXPECT_EQ(imp.FileTracciato, layout);
    EXPECT_EQ(ui->questions()[0].file.filter, QStringLiteral("Tracciato|*.trc"));
}

TEST_F(Layout, ChangeTracciatoReadsTheDataAgain)
{
    const QString other = dir.filePath(QStringLiteral("two.trc"));
    writeLayout(other, { { "X", 5 }, { "Y", 4 } });
    writeFile(dir.filePath(QStringLiteral("D.TXT")), "123456789\n");
    // The table name must be set first, because ChangeTracciato() takes no argument that says
    // which file to cut again.
    imp.TableName = QStringLiteral("D.TXT");
    ui->answerFile(other);
    EXPECT_TRUE(imp.ChangeTracciato());
    EXPECT_EQ(imp.FileTracciato, other);
    EXPECT_EQ(rowsOf(data), QStringList { QStringLiteral("12345|6789") });
}

TEST_F(Layout, ConfermaWritesTheLayoutAndRecutsTheOwnData)
{
    writeFile(dir.filePath(QStringLiteral("D.TXT")), "123456789\n");
    imp.TableName = QStringLiteral("D.TXT");
    imp.OpenTableTracciato(imp.TableName, &data, false, false);
    plat::MemTable edited;
    edited.LoadFromFile(layout);
    edited.First();
    edited.Edit();
    // The column was created as "SIZE", so this lookup relies on field names being matched without
    // regard to case. It narrows the first field, A, from 3 characters to 1.
    edited.FieldByName(QStringLiteral("Size"))->setAsInteger(1);
    edited.Post();
    imp.SaveTracciato(layout, edited);
    // With widths 1, 4 and 2 the record covers seven characters, so "123456789" loses its last
    // two.
    EXPECT_EQ(rowsOf(data), QStringList { QStringLiteral("1|2345|67") });

    // Another layout file is written, but the data stays cut by the endpoint's own.
    const QString other = dir.filePath(QStringLiteral("other.trc"));
    imp.SaveTracciato(other, edited);
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(rowsOf(data), QStringList { QStringLiteral("1|2345|67") });
}

TEST_F(Layout, SaveInTemplateStoresNameAndTable)
{
    const QString tmpl = dir.filePath(QStringLiteral("demo.TTD"));
    {
        plat::MemTable t;
        t.FieldDefs().Add(QStringLiteral("NOME"), FieldType::ftWideString, 50);
        t.FieldDefs().Add(QStringLiteral("TRACCIATONAME"), FieldType::ftWideString, 255);
        t.FieldDefs().Add(QStringLiteral("TRACCIATO"), FieldType::ftBlob);
        t.CreateDataSet();
        // Only NOME is given a value. The two layout columns start without one and are filled by
        // the save.
        t.AppendRecord({ QStringLiteral("demo") });
        t.SaveToFile(tmpl, plat::MemTable::StorageFormat::sfBinary);
    }
    plat::MemTable l;
    l.LoadFromFile(layout);
    // The row already in the template is updated: the layout's file name goes in without its
    // folder, the layout table goes into the blob, and NOME is kept.
    imp.SaveTracciatoInTemplate(tmpl, layout, l);
    plat::MemTable back;
    back.LoadFromFile(tmpl);
    EXPECT_EQ(
        back.FieldByName(QStringLiteral("TRACCIATONAME"))->AsString(), QStringLiteral("rec.trc"));
    EXPECT_EQ(back.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("demo"));
    QByteArray bytes = back.FieldByName(QStringLiteral("TRACCIATO"))->AsBytes();
    // The buffer reads from bytes without owning it, so bytes has to live as long as the load. The
    // three rows counted afterwards are the fields A, B and C.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    plat::MemTable stored;
    stored.LoadFromStream(buffer);
    EXPECT_EQ(stored.RecordCount(), 3);

    const QString notTemplate = dir.filePath(QStringLiteral("x.TTD"));
    // This file is a readable table but has the columns of a layout, not those of a template, so
    // the save must refuse it.
    writeLayout(notTemplate, {});
    EXPECT_THROW(imp.SaveTracciatoInTemplate(notTemplate, layout, l), plat::FileError);
}

TEST_F(Layout, EditTracciatoAsksForTheEditorOnlyForAnExistingLayout)
{
    // A missing layout is passed over without a question, so the single question counted below
    // belongs to the second call.
    imp.EditTracciato(dir.filePath(QStringLiteral("none.trc")));
    EXPECT_TRUE(ui->questions().empty());
    ui->answerDialog(QStringLiteral("TEditTrack"), {});
    imp.EditTracciato(layout);
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions()[0].inputs.value(QStringLiteral("FileTracciato")).toString(), layout);
}

} // namespace

} // namespace timporterlayouttest
