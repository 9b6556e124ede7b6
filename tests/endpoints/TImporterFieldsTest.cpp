// Field lists of every file kind in both forms: which kinds answer, what a missing file
// gives, where the file is looked for, and the text of the full form.

#include "common/TestFiles.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace timporterfieldstest {

using testsupport::writeFile;

namespace {

using plat::FieldType;

// The same binary table is written whatever the extension. The cases thus differ in how the file
// is found and reported, not in its content.
void writeTable(const QString& path)
{
    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("NAME"), FieldType::ftWideString, 100);
    t.FieldDefs().Add(QStringLiteral("DAY"), FieldType::ftDate);
    t.CreateDataSet();
    t.SaveToFile(path, plat::MemTable::StorageFormat::sfBinary);
}

// One case per file kind. The name asked for often differs from the file on disk, in case or by a
// missing extension, so that the lookup itself is tested.
struct KindCase {
    const char* kind;
    const char* file; // written into the folder; empty: none
    const char* table; // the name asked for
    bool missingResult; // the result when the file is removed
    QStringList names;
    QStringList full;
};

class FieldLists : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        // The trailing slash is deliberate: the test checks that joining folder and name gives no
        // double slash.
        imp.PathDatabase = dir.path() + QLatin1Char('/');
        imp.TipoFile = QString::fromLatin1(GetParam().kind);
        const QString layout = dir.filePath(QStringLiteral("rec.trc"));
        plat::MemTable l;
        // The layout for the TRC case holds one row per field, with name and width. The data file
        // carries no field names, so these rows are the only source of its list.
        l.FieldDefs().Add(QStringLiteral("Nome"), FieldType::ftString, 255);
        l.FieldDefs().Add(QStringLiteral("Size"), FieldType::ftInteger);
        l.CreateDataSet();
        l.AppendRecord({ QStringLiteral("NAME"), 100 });
        l.AppendRecord({ QStringLiteral("DAY"), 10 });
        l.SaveToFile(layout, plat::MemTable::StorageFormat::sfBinary);
        imp.FileTracciato = layout;
        imp.DisableCSVOptimize = true;
        // CSV text has no column widths, so this value is what both columns show as (100) in the
        // full form.
        imp.CVSFieldSize = 100;
    }
    QTemporaryDir dir;
    TImporter imp;
    plat::ScopedScriptedUi ui;
};

TEST_P(FieldLists, ListBothFormsAndHandleAMissingFile)
{
    const KindCase& c = GetParam();
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    // CSV takes its fields from the header line, and TRC from the layout, so its data can be just
    // "x". The other kinds get the binary table.
    if (QByteArray(c.kind) == "CSV")
        writeFile(path, "NAME;DAY\nx;2024-01-01\n");
    else if (QByteArray(c.kind) == "TRC")
        writeFile(path, "x\n");
    else
        writeTable(path);

    // A successful call replaces the list, so "stale" must not show up in front of the fields.
    QStringList list { QStringLiteral("stale") };
    EXPECT_TRUE(imp.GetFieldNames(QString::fromLatin1(c.table), list));
    EXPECT_EQ(list, c.names);
    EXPECT_TRUE(imp.GetFullFieldNames(QString::fromLatin1(c.table), list));
    EXPECT_EQ(list, c.full);
    // FileTable ends with the name as it is on disk, not as asked for: "T.CSV" gives "t.csv", and
    // "ANAG" gives "ANAG.BRC". For TRC it does not point to the data file.
    EXPECT_EQ(imp.FileTable.endsWith(QString::fromLatin1(c.file)), QByteArray(c.kind) != "TRC");
    EXPECT_FALSE(imp.FileTable.contains(QStringLiteral("//")));

    QFile::remove(path);
    list = QStringList { QStringLiteral("kept") };
    EXPECT_EQ(imp.GetFieldNames(QString::fromLatin1(c.table), list), c.missingResult);
    // Two outcomes are allowed for a missing file: true with the list emptied, or false with the
    // list untouched. A caller can therefore trust the old list only after false.
    EXPECT_EQ(list, c.missingResult ? QStringList() : QStringList { QStringLiteral("kept") });
}

const QStringList kNames { "NAME", "DAY" };
// A size is shown only for types that have one, so the date stands without brackets.
const QStringList kFull { "NAME [ftWideString] (100)", "DAY [ftDate]" };

// CJSON, BIN and CSV answer false when the file is gone, the others true. The full form follows
// each kind's own source: DAY is a date in the binary tables, text of width 100 in CSV and of
// width 10 from the TRC layout.
INSTANTIATE_TEST_SUITE_P(Kinds, FieldLists,
    ::testing::Values(KindCase { "BRC", "ANAG.BRC", "ANAG", true, kNames, kFull },
        KindCase { "ELX", "anag.elx", "ANAG.ELX", true, kNames, kFull },
        KindCase { "CJSON", "t.CJSON", "t.CJSON", false, kNames, kFull },
        KindCase { "CDC", "t.cdc", "T.CDC", true, kNames, kFull },
        KindCase { "CDS", "t.cds", "t.cds", true, kNames, kFull },
        KindCase { "BIN", "t.bin", "T.BIN", false, kNames, kFull },
        KindCase { "CSV", "t.csv", "T.CSV", false, kNames,
            { "NAME [ftWideString] (100)", "DAY [ftWideString] (100)" } },
        KindCase { "TRC", "d.txt", "D.TXT", true, kNames,
            { "NAME [ftString] (100)", "DAY [ftString] (10)" } }),
    [](const auto& info) { return std::string(info.param.kind); });

TEST(FieldListsOther, OtherKindsAnswerFalseAndKeepTheList)
{
    // The empty kind is included: an importer without a file type set must leave the list alone as
    // well.
    for (const char* kind : { "FB", "JSON", "QVREST", "PG", "" }) {
        TImporter imp;
        imp.TipoFile = QString::fromLatin1(kind);
        QStringList list { QStringLiteral("kept") };
        EXPECT_FALSE(imp.GetFieldNames(QStringLiteral("T"), list)) << kind;
        EXPECT_FALSE(imp.GetFullFieldNames(QStringLiteral("T"), list)) << kind;
        EXPECT_EQ(list, QStringList { QStringLiteral("kept") });
    }
}

TEST(FieldListsOther, FirebaseListsTheNodeInMemory)
{
    TImporter imp;
    imp.TipoFile = QStringLiteral("FBC");
    plat::MemTable node;
    node.FieldDefs().Add(QStringLiteral("Anno"), FieldType::ftWideString, 4);
    node.CreateDataSet();
    imp.DataSet = &node;
    QStringList list;
    // The name asked for plays no part here: the fields come from the table bound as DataSet,
    // whatever node is named.
    EXPECT_TRUE(imp.GetFullFieldNames(QStringLiteral("another/node"), list));
    EXPECT_EQ(list, QStringList { QStringLiteral("Anno [ftWideString] (4)") });
}

TEST(FieldListsOther, TaxExtensionIsNotAddedToANameWithOne)
{
    QTemporaryDir dir;
    // The folder has a dot of its own and is set without a trailing slash, so the path expected
    // below also shows that the separator is put in.
    const QString folder = dir.filePath(QStringLiteral("my.data"));
    QDir().mkpath(folder);
    writeTable(folder + QStringLiteral("/ANAG.XYZ"));
    TImporter imp;
    imp.TipoFile = QStringLiteral("BRC");
    imp.PathDatabase = folder;
    QStringList list;
    EXPECT_TRUE(imp.GetFieldNames(QStringLiteral("ANAG.XYZ"), list));
    EXPECT_EQ(list, kNames);
    EXPECT_EQ(imp.FileTable, folder + QStringLiteral("/ANAG.XYZ"));
}

TEST(FieldListsOther, XmlListingLeavesTheCurrentDataAlone)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("t.xml")),
        "<rows><row><CODE>1</CODE><NAME>a</NAME></row><row><CODE>2</CODE><NAME>b</NAME></row></"
        "rows>");
    TImporter imp;
    imp.TipoFile = QStringLiteral("XML");
    imp.PathDatabase = dir.path();
    plat::MemTable current;
    current.FieldDefs().Add(QStringLiteral("CUR"), FieldType::ftInteger);
    current.CreateDataSet();
    // Bound so the test can prove that reading the XML fields does not load into this table; its
    // single field CUR must still be there at the end.
    imp.DataSet = &current;
    QStringList list { QStringLiteral("kept") };
    // A missing XML file is the false case: the list keeps its content.
    EXPECT_FALSE(imp.GetFieldNames(QStringLiteral("none.xml"), list));
    EXPECT_EQ(list, QStringList { QStringLiteral("kept") });
    // "T.XML" finds t.xml, so case is ignored here too. The checks ask only whether CODE and NAME
    // are in the list, leaving order and further fields open.
    EXPECT_TRUE(imp.GetFieldNames(QStringLiteral("T.XML"), list));
    EXPECT_TRUE(list.contains(QStringLiteral("CODE"))) << list.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("NAME")));
    EXPECT_EQ(current.GetFieldNames(), QStringList { QStringLiteral("CUR") });
}

} // namespace

} // namespace timporterfieldstest
