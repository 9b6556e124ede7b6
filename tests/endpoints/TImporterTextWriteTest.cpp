// The delimited text writers: enclosing by column type, doubled delimiters, booleans and
// regional numbers, no delimiter, replacing (never appending to) an old file, the save
// dialog, and a round trip through the reader.

#include "common/TestFiles.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Abort.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace timportertextwritetest {

using testsupport::readAll;

namespace {

// Exports a small in-memory table to delimited text and checks the raw bytes, or loads the file
// again and compares the values. Each test starts from the same two rows, one filled and one null
// except for OK, with format settings that a test may change because they are put back afterwards.
// ExportToCSV works with the importer's own options, while ExportCSV takes header, separator and
// delimiter as arguments. The reading tests pass the file to CaricaCSVTXT and look at a second
// table, so writer and reader have to agree on separator, enclosing and number format.
class TextWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are shared beyond this fixture, so the copy is taken before anything
        // changes them; without it the Italian settings of one test would leak into later ones.
        m_saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::invariant();
        using plat::FieldType;
        t.FieldDefs().Add(QStringLiteral("NAME"), FieldType::ftWideString, 40);
        t.FieldDefs().Add(QStringLiteral("QTY"), FieldType::ftInteger);
        t.FieldDefs().Add(QStringLiteral("PRICE"), FieldType::ftFloat);
        t.FieldDefs().Add(QStringLiteral("OK"), FieldType::ftBoolean);
        t.FieldDefs().Add(QStringLiteral("DAY"), FieldType::ftDate);
        t.CreateDataSet();
        // The quotes inside NAME are what exercise the doubling: say "hi" has to be written as
        // "say ""hi""".
        t.AppendRecord({ QStringLiteral("say \"hi\""), 3, 1.5, true, QDate(2024, 1, 31) });
        t.AppendRecord({ QVariant(), QVariant(), QVariant(), false, QVariant() });
        file = dir.filePath(QStringLiteral("out.csv"));
    }
    void TearDown() override { plat::formatSettings() = m_saved; }

    QTemporaryDir dir;
    plat::MemTable t;
    TImporter imp;
    QString file;
    plat::ScopedScriptedUi ui;

private:
    plat::FormatSettings m_saved;
};

TEST_F(TextWriter, DefaultOptionsEncloseTextsOnlyAndDoubleQuotes)
{
    // A null text is still written as an enclosed empty value, while null numbers and dates leave
    // nothing between the separators. Each row ends in CR LF, the last one included.
    imp.ExportToCSV(file, &t);
    EXPECT_EQ(readAll(file),
        "\"NAME\";\"QTY\";\"PRICE\";\"OK\";\"DAY\"\r\n"
        "\"say \"\"hi\"\"\";3;1.5;T;31/01/2024\r\n"
        "\"\";;;F;\r\n");
}

TEST_F(TextWriter, NumbersHoldingTheSeparatorAreEnclosed)
{
    // With a decimal comma 1.5 is written as 1,5, which holds the comma separator and would split
    // into two columns if it were not enclosed.
    plat::formatSettings() = plat::FormatSettings::italian();
    // The false leaves out the header row, so the file starts directly with the first record.
    imp.ExportCSV(file, &t, false, QLatin1Char(','), QLatin1Char('"'));
    const QByteArray text = readAll(file);
    EXPECT_TRUE(text.startsWith("\"say \"\"hi\"\"\",3,\"1,5\",T,31/01/2024\r\n"))
        << text.constData();
}

// Any value that holds the separator is enclosed, an integer too (a minus sign as the
// separator), and reads back whole.
TEST_F(TextWriter, IntegersHoldingTheSeparatorAreEnclosedAndReadBack)
{
    // Written bare, -3 would read back as an empty column followed by 3, shifting the columns
    // after it.
    t.AppendRecord({ QStringLiteral("x"), -3, -1.5, true, QDate(2024, 2, 1) });
    imp.ExportCSV(file, &t, true, QLatin1Char('-'), QLatin1Char('"'));
    const QByteArray text = readAll(file);
    EXPECT_TRUE(text.endsWith("\"x\"-\"-3\"-\"-1.5\"-T-01/02/2024\r\n")) << text.constData();
    plat::MemTable back;
    // The writer got its separator as an argument, but the reader takes it from this member, so it
    // has to be set before loading.
    imp.CSVSeparator = QStringLiteral("-");
    imp.DisableCSVOptimize = false;
    imp.CaricaCSVTXT(file, &back);
    ASSERT_EQ(back.RecordCount(), 3);
    // The two rows of SetUp come first, so the negative values are in the last one.
    back.Last();
    EXPECT_EQ(back.FieldByName(QStringLiteral("QTY"))->AsInteger(), -3);
    EXPECT_DOUBLE_EQ(back.FieldByName(QStringLiteral("PRICE"))->AsFloat(), -1.5);
}

TEST_F(TextWriter, BelDelimiterWritesNoDelimiters)
{
    // The BEL character stands for no delimiter at all. Quotes inside a text are then ordinary
    // characters and are not doubled.
    imp.CSVTextDelimitaror = QString(QChar(0x0007));
    imp.ExportToCSV(file, &t);
    EXPECT_TRUE(readAll(file).startsWith("NAME;QTY;PRICE;OK;DAY\r\nsay \"hi\";3;1.5;T;"));
}

TEST_F(TextWriter, WritingTwiceReplacesTheFile)
{
    imp.ExportToCSV(file, &t);
    // The first output is the reference: appending would give a longer file with a second header.
    const QByteArray first = readAll(file);
    imp.ExportToCSV(file, &t);
    EXPECT_EQ(readAll(file), first);
}

TEST_F(TextWriter, CancelledDialogWritesNothing)
{
    // An empty file name as the answer means the dialog was cancelled. It is queued before the
    // export, whose empty path is what brings the dialog up.
    ui->answerFile(QString());
    imp.ExportToCSV(QString(), &t);
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_EQ(ui->questions().size(), 1u);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(TextWriter, NoDatasetWritesTheOneShownAndWithoutOneAborts)
{
    // Holds a plain pointer without owning the table, so the same link can be tried first with no
    // dataset and then with one.
    struct Link : DataSourceLink {
        plat::DataSet* ds = nullptr;
        void setDataSet(plat::DataSet* d) override { ds = d; }
        plat::DataSet* dataSet() const override { return ds; }
    } link;
    imp.DataSource = &link;
    EXPECT_THROW(imp.ExportToCSV(file), plat::Abort);
    link.ds = &t;
    imp.ExportToCSV(file);
    EXPECT_TRUE(readAll(file).startsWith("\"NAME\""));
}

TEST_F(TextWriter, FailedWriteKeepsTheOldFile)
{
    imp.ExportToCSV(file, &t);
    const QByteArray old = readAll(file);
    plat::MemTable broken; // no fields: it cannot be opened
    // The two entry points fail differently on the same table: ExportToCSV ends in an Abort,
    // ExportCSV lets the Error through.
    EXPECT_THROW(imp.ExportToCSV(file, &broken), plat::Abort);
    EXPECT_THROW(
        imp.ExportCSV(file, &broken, true, QLatin1Char(';'), QLatin1Char('"')), plat::Error);
    // Compared after both failures, so neither call may have emptied or shortened the earlier file
    // before finding out that the table cannot be opened.
    EXPECT_EQ(readAll(file), old);
    // Missing folders are not created; the export fails instead.
    EXPECT_THROW(imp.ExportCSV(dir.filePath(QStringLiteral("no/such/dir/x.csv")), &t, true,
                     QLatin1Char(';'), QLatin1Char('"')),
        plat::Error);
}

TEST_F(TextWriter, RoundTripThroughTheReader)
{
    imp.ExportToCSV(file, &t);
    plat::MemTable back;
    imp.DisableCSVOptimize = false;
    imp.CaricaCSVTXT(file, &back);
    ASSERT_EQ(back.RecordCount(), 2);
    // The names come back from the header row, in the order of the original fields.
    EXPECT_EQ(back.GetFieldNames(), t.GetFieldNames());
    back.First();
    EXPECT_EQ(back.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(back.FieldByName(QStringLiteral("QTY"))->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(back.FieldByName(QStringLiteral("PRICE"))->AsFloat(), 1.5);
    EXPECT_EQ(back.FieldByName(QStringLiteral("DAY"))->AsDate(), QDate(2024, 1, 31));
    back.Next();
    // The empty, unenclosed column comes back as null and not as 0.
    EXPECT_TRUE(back.FieldByName(QStringLiteral("QTY"))->IsNull());
    EXPECT_EQ(back.FieldByName(QStringLiteral("OK"))->AsString(), QStringLiteral("F"));
}

} // namespace

} // namespace timportertextwritetest
