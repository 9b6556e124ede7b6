// The delimited text reader: a table of small files and the rows they must give, the line
// options (skipped lines, filter, repair, names), bad input (ragged lines, open quotes, NUL
// bytes, encodings, empty and unreadable files) and the line helpers.

#include "FakeProject.h"
#include "common/DelimitedTextSnippets.h"
#include "common/TableRows.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TextBlockRecord.h"
#include "endpoints/core/TextBlocks.h"
#include "platform/db/Abort.h"
#include "platform/db/BatchMove.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ScriptedUi.h"
#include "runlog/core/TMemoReport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace timportertexttest {

using testsupport::rowsOf;

namespace {

class LoggingProject : public FakeProject {
public:
    TMemoReport memo;
    TMemoReport* GetMemoInfo() const override { return const_cast<TMemoReport*>(&memo); }
};

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes, const char* name = "t.csv")
{
    QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

class TextReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::invariant();
        imp.ImportManager = &project;
        imp.DisableCSVOptimize = true;
    }
    void TearDown() override { plat::formatSettings() = m_saved; }

    QStringList load(const QByteArray& bytes)
    {
        table = std::make_unique<plat::MemTable>();
        imp.CaricaCSVTXT(writeFile(dir, bytes), table.get());
        return rowsOf(*table);
    }
    // "name type size" of each field of t, then the lines the load logged.
    std::string structureAndLog(plat::MemTable& t, QStringList found = {}) const
    {
        for (int i = 0; i < t.FieldCount(); ++i)
            found << QStringLiteral("%1 %2 %3")
                         .arg(t.Fields(i)->FieldName())
                         .arg(int(t.Fields(i)->DataType()))
                         .arg(t.Fields(i)->Size());
        return (found + project.memo.FullList()).join(u'\n').toStdString();
    }
    bool logged(const QString& part) const
    {
        for (const QString& l : project.memo.FullList())
            if (l.contains(part))
                return true;
        return false;
    }

    QTemporaryDir dir;
    LoggingProject project;
    TImporter imp;
    std::unique_ptr<plat::MemTable> table;
    plat::ScopedScriptedUi ui;

private:
    plat::FormatSettings m_saved;
};

// The snippets both readers share: the endpoint's rows, names and counts.
TEST_F(TextReader, SharedSnippetsGiveTheirRows)
{
    for (const testdata::DelimitedSnippet& s : testdata::delimitedSnippets()) {
        SCOPED_TRACE(s.name);
        imp.CSVSeparator = QString(QLatin1Char(s.separator));
        imp.CSVWithFieldNames = s.names;
        if (s.endpointRefuses) {
            EXPECT_THROW(load(s.bytes), plat::FileError);
            continue;
        }
        EXPECT_EQ(load(s.bytes), s.endpointRows);
        if (s.names) {
            EXPECT_EQ(table->GetFieldNames(), s.fields);
        }
        // The opening paths compare the record count with NumRiga: every kept line is a
        // record but the header.
        EXPECT_EQ(imp.NumRiga, s.endpointRows.size() + (s.names ? 1 : 0));
        EXPECT_EQ(table->RecordCount(), s.endpointRows.size());
    }
}

struct Snippet {
    const char* name;
    QByteArray bytes;
    QStringList fields;
    QStringList rows;
    int numRiga;
};

class TextSnippets : public TextReader, public ::testing::WithParamInterface<Snippet> { };

TEST_P(TextSnippets, GiveTheirRows)
{
    const Snippet& s = GetParam();
    EXPECT_EQ(load(s.bytes), s.rows);
    EXPECT_EQ(table->GetFieldNames(), s.fields);
    EXPECT_EQ(imp.NumRiga, s.numRiga);
    EXPECT_EQ(table->RecordCount(), imp.NumRiga - 1);
}

TEST_F(TextReader, TabSeparatorKeepsEmptyFieldsBeforeQuotedOnes)
{
    imp.CSVSeparator = QStringLiteral("\t");
    EXPECT_EQ(load("A\tB\tC\na\t\t\"c\"\n"), (QStringList { "a|~|c" }));
}

TEST_F(TextReader, MultiByteSeparator)
{
    imp.CSVSeparator = QString::fromUtf8("\xC2\xA6");
    EXPECT_EQ(load("A\xC2\xA6"
                   "B\n1\xC2\xA6\"x\xC2\xA6y\"\n"),
        (QStringList { QString::fromUtf8("1|x\xC2\xA6y") }));
}

// The endpoint's own: the names of its string mode.
INSTANTIATE_TEST_SUITE_P(Csv, TextSnippets,
    ::testing::Values(
        // The header's names go through the name cleaning of the string mode; an empty name
        // becomes "_" and a missing last one Field_<n>.
        Snippet { "header_names_cleaned", "a b;;c.d;\n1;2;3;4\n", { "a_b", "_", "c_d", "Field_3" },
            { "1|2|3|4" }, 2 },
        Snippet { "duplicate_names_renamed", "A;a\n1;2\n", { "A", "a_1" }, { "1|2" }, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextReader, RaggedLineWithMoreFieldsIsLoggedNotSilentlyCut)
{
    EXPECT_EQ(load("A;B\n1;2;3\n4;5;\n"), (QStringList { "1|2", "4|5" }));
    EXPECT_TRUE(logged(QStringLiteral("1 lines have more than 2 fields")));
    EXPECT_TRUE(logged(QStringLiteral("line 2")));
}

TEST_F(TextReader, UnterminatedQuoteEndsWithItsLineAndIsLogged)
{
    EXPECT_EQ(load("A;B\n\"abc;1\n2;3\n4;5\n"), (QStringList { "abc;1|~", "2|3", "4|5" }));
    EXPECT_TRUE(logged(QStringLiteral("line 2: a quoted value is not closed")));
}

// A file with NUL bytes is no delimited text, after a UTF-8 mark too: it is refused, naming
// the file and the line of the first one, and nothing is loaded.
TEST_F(TextReader, NulBytesRefuseTheFile)
{
    for (const QByteArray& bytes : { QByteArray("A;B\n1\0;2\n", 9),
             QByteArray("\xEF\xBB\xBF"
                        "A;B\n1\0"
                        "2;3\n",
                 13) }) {
        table = std::make_unique<plat::MemTable>();
        const QString file = writeFile(dir, bytes);
        try {
            imp.CaricaCSVTXT(file, table.get());
            ADD_FAILURE() << "loaded";
        } catch (const plat::FileError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("NUL (riga 2)")))
                << e.message().toStdString();
        }
        EXPECT_EQ(table->FieldCount(), 0);
    }
}

// What the reader repairs or leaves out is told in the run log with its line.
TEST_F(TextReader, RepairsAndLeftOutLinesAreLoggedWithTheirLine)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList rows;
        const char* logged;
    } cases[] = {
        { "quoted value merging lines", "A;B\n\"one\ntwo\";z\n3;4\n", { "one\ntwo|z", "3|4" },
            "line 2: a quoted value holds line ends; lines 2 to 3 are one record" },
        { "text after a closing quote", "A;B\n\"ab\"cd;2\n", { "abcd|2" },
            "line 2: the text after the closing quote of field 1 is kept in the value" },
        { "line without separator", "A;B\n1;2\nlost line\n3;4\n", { "1|2", "3|4" },
            "line 3: the line holds no separator and is not loaded: \u00ABlost line\u00BB" },
        { "UTF-8 and Windows-1252 lines mixed", "A;B\n\xC3\xA4;1\n\xE4;2\n",
            { QStringLiteral("\u00E4|1"), QStringLiteral("\u00E4|2") },
            "not valid UTF-8 from line 3: 1 lines are read as Windows-1252" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project.memo.ClearR();
        EXPECT_EQ(load(c.bytes), c.rows);
        EXPECT_TRUE(logged(QString::fromUtf8(c.logged)))
            << project.memo.FullList().join('\n').toStdString();
    }
}

// A real package list quotes freely: every quote pair that spans lines is one record, and
// each such record is in the log, so no line goes missing in silence.
TEST_F(TextReader, EveryLineIsARecordOrInTheLog)
{
    QByteArray file = "NAME;DESCRIPTION\n";
    int expectedRows = 0;
    for (int i = 0; i < 300; ++i) {
        if (i % 10 == 3) {
            file += "pkg" + QByteArray::number(i) + ";\"opens a quote\n";
            file += "pkg" + QByteArray::number(i) + "b;closes it\" here\n";
        } else {
            file += "pkg" + QByteArray::number(i) + ";plain\n";
        }
        ++expectedRows;
    }
    const QStringList rows = load(file);
    EXPECT_EQ(rows.size(), expectedRows);
    EXPECT_EQ(imp.NumRiga, expectedRows + 1);
    int merged = 0;
    for (const QString& l : project.memo.FullList())
        if (l.contains(QStringLiteral("are one record")))
            ++merged;
    EXPECT_EQ(merged, 20);
    EXPECT_TRUE(logged(QStringLiteral("30 lines in all begin a quoted value that holds line ends "
                                      "(the first: line 5)")));
}

// A blank as the separator with two blanks in a row in the header once made the header's
// clean-up run forever.
TEST_F(TextReader, BlankSeparatorWithDoubleBlankInTheHeaderEnds)
{
    imp.CSVSeparator = QStringLiteral(" ");
    EXPECT_EQ(load("A  B\n1 2 3\n"), (QStringList { "1|2|3" }));
    EXPECT_EQ(table->FieldCount(), 3);
    QStringList names;
    imp.FitListaCampi(names, QStringLiteral("x   y"), 4);
    EXPECT_EQ(names, (QStringList { "x", "y" }));
}

// Many header columns: the names and the structure grow linearly (this took a minute).
TEST_F(TextReader, ManyColumnsLoad)
{
    const int n = 40000;
    QByteArray header, row;
    for (int i = 0; i < n; ++i) {
        header += (i ? ";" : "") + QByteArray(i % 2 ? "c" : "C") + QByteArray::number(i / 2);
        row += (i ? ";" : "") + QByteArray::number(i);
    }
    load(header + "\n" + row + "\n");
    ASSERT_EQ(table->FieldCount(), n);
    EXPECT_EQ(table->Fields(1)->FieldName(), QStringLiteral("c0_1"));
    EXPECT_EQ(table->RecordCount(), 1);
    EXPECT_EQ(table->Fields(n - 1)->AsString(), QString::number(n - 1));
}

// A long line of short fields under a short header is one record, its extra fields told.
TEST_F(TextReader, LongLineOfShortFieldsIsOneRecord)
{
    const QByteArray line = QByteArray("a;").repeated(2000000);
    EXPECT_EQ(load("A;B\n" + line + "\n"), (QStringList { "a|a" }));
    EXPECT_TRUE(logged(QStringLiteral("1 lines have more than 2 fields")));
}

TEST_F(TextReader, EmptyFileSaysSoAndLeavesTheTable)
{
    for (const bool names : { true, false }) {
        imp.CSVWithFieldNames = names;
        plat::MemTable t;
        t.FieldDefs().Add(QStringLiteral("KEEP"), plat::FieldType::ftInteger);
        t.CreateDataSet();
        t.AppendRecord({ 7 });
        imp.CaricaCSVTXT(writeFile(dir, ""), &t);
        EXPECT_EQ(rowsOf(t), QStringList { QStringLiteral("7") }) << names;
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(ui->questions().back().text, QStringLiteral("CSV is empty or file in use"));
    }
}

TEST_F(TextReader, MissingFileChangesNothing)
{
    imp.NumSeparatori = 5;
    plat::MemTable t;
    imp.CaricaCSVTXT(dir.filePath(QStringLiteral("none.csv")), &t);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(imp.NumSeparatori, 5);
}

TEST_F(TextReader, UnreadableFileIsAnErrorNotAnEmptyFile)
{
    const QString path = writeFile(dir, "A;B\n1;2\n");
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    plat::MemTable t;
    EXPECT_THROW(imp.CaricaCSVTXT(path, &t), plat::FileError);
    for (const auto& q : ui->questions())
        EXPECT_NE(q.text, QStringLiteral("CSV is empty or file in use"));
}

TEST_F(TextReader, NamesOffGivesGeneratedNamesAndCountsDataLines)
{
    imp.CSVWithFieldNames = false;
    EXPECT_EQ(load("1;2\n3;4\n"), (QStringList { "1|2", "3|4" }));
    EXPECT_EQ(table->GetFieldNames(), (QStringList { "Field_0", "Field_1" }));
    EXPECT_EQ(imp.NumRiga, 2);
    EXPECT_EQ(imp.NumSeparatori, 1);
}

TEST_F(TextReader, SkippedLinesComeBeforeTheHeader)
{
    imp.IgnoreTextRowNum = 2;
    EXPECT_EQ(load("title;x\nA;B\nnoise\nC;D\n1;2\n"), (QStringList { "1|2" }));
    EXPECT_EQ(table->GetFieldNames(), (QStringList { "C", "D" }));
}

struct FilterCase {
    bool atStart;
    QStringList rows;
};

class TextFilter : public TextReader, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(TextFilter, KeepsMatchingLinesAndAlwaysTheHeader)
{
    imp.CSVTextFilter = QStringLiteral("K");
    imp.CSVFiltroInizio = GetParam().atStart;
    EXPECT_EQ(load("A;B\nK1;x\nZ;K\n\"K2\";y\n"), GetParam().rows);
    EXPECT_EQ(table->GetFieldNames(), (QStringList { "A", "B" }));
}

INSTANTIATE_TEST_SUITE_P(Modes, TextFilter,
    ::testing::Values(
        FilterCase { true, { "K1|x", "K2|y" } }, FilterCase { false, { "K1|x", "Z|K", "K2|y" } }));

TEST_F(TextReader, RepairPadsShortLinesAndLogsCutFields)
{
    imp.CorreggiFileCSV = true;
    EXPECT_EQ(load("A;B;C\n1;2\n1;2;3;4;5\n  x ; y ;\"z\"\"q\"\r\n"),
        (QStringList { "1|2|~", "1|2|3", "x|y|z\"q" }));
    EXPECT_EQ(table->GetFieldNames(), (QStringList { "A", "B", "C" }));
    EXPECT_TRUE(logged(QStringLiteral("the repair cut fields from 1 lines (the first: line 3)")));
}

TEST_F(TextReader, RepairTreatsCrLfAsLf)
{
    imp.CorreggiFileCSV = true;
    const QStringList lf = load("A;B;C\n1;2;\n");
    EXPECT_EQ(load("A;B;C\r\n1;2;\r\n"), lf);
    EXPECT_FALSE(logged(QStringLiteral("repair cut")));
}

TEST_F(TextReader, StringModeCutsLongValuesAndSaysSo)
{
    imp.CVSFieldSize = 3;
    EXPECT_EQ(load("A;B\nabcdef;xy\n"), (QStringList { "abc|xy" }));
    EXPECT_EQ(table->Fields(0)->Size(), 3);
    EXPECT_TRUE(logged(QStringLiteral("1 values longer than 3 characters were cut")));
}

TEST_F(TextReader, AnalysedModeGuessesTypesFromEveryValue)
{
    imp.DisableCSVOptimize = false;
    load("I;L;F;D;DT;T;S;Z;X\n"
         "1;1;1.5;2024-01-31;2024-01-31 10:20:30;10:20:30;007;;a\n"
         "-20;12345678901;2;2023-12-01;2023-12-01 00:00:00;23:59;08;;1\n");
    using plat::FieldType;
    const std::vector<FieldType> expected { FieldType::ftInteger, FieldType::ftLargeint,
        FieldType::ftFloat, FieldType::ftDate, FieldType::ftDateTime, FieldType::ftTime,
        FieldType::ftWideString, FieldType::ftWideString, FieldType::ftWideString };
    ASSERT_EQ(table->FieldCount(), int(expected.size()));
    for (int i = 0; i < table->FieldCount(); ++i)
        EXPECT_EQ(table->Fields(i)->DataType(), expected[size_t(i)]) << i;
    table->Last();
    EXPECT_EQ(table->Fields(0)->AsInteger(), -20);
    EXPECT_EQ(table->Fields(1)->AsLargeInt(), 12345678901LL);
    EXPECT_DOUBLE_EQ(table->Fields(2)->AsFloat(), 2.0);
    EXPECT_EQ(table->Fields(3)->AsDate(), QDate(2023, 12, 1));
    EXPECT_EQ(table->Fields(5)->AsTime(), QTime(23, 59));
    EXPECT_EQ(table->Fields(6)->AsString(), QStringLiteral("08"));
    EXPECT_TRUE(table->Fields(7)->IsNull());
}

// A large file's first pass reads it in parts at once, whether the file is then read a block at
// a time or loaded whole: the columns' types and sizes, the record count, the log (each problem
// with its line) and the rows are what one pass gives, also for a column that turns into text,
// or gets its longest value, only near the end, for quoted values holding line ends, which
// part beginnings may fall inside (also one so long that it holds whole parts), and for lines
// with fields missing in later parts and at the end.
TEST_F(TextReader, ALargeFileReadInPartsFindsWhatOnePassFinds)
{
    imp.DisableCSVOptimize = false;
    for (const bool lineEnds : { false, true }) {
        SCOPED_TRACE(lineEnds ? "quoted line ends everywhere" : "a few problems");
        const int rows = 280000;
        QByteArray csv = "ID;NAME;AMOUNT;DAY;NOTE\n";
        for (int i = 1; i <= rows; ++i) {
            if (i % 60000 == 30000) { // a line with fields missing, in a later part
                csv += QByteArray::number(i) + ";short\n";
                continue;
            }
            csv += QByteArray::number(i) + ";customer name, with padding "
                + QByteArray::number(i % 977) + ";"
                + (i == rows - 10 ? QByteArray("n/a") : QByteArray::number(i % 1000) + ".25")
                + ";2024-" + QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-"
                + QByteArray::number(1 + i % 28).rightJustified(2, '0') + ";";
            if (lineEnds || i % 40000 == 0)
                csv += "\"two\nlines " + QByteArray::number(i) + "\"";
            else if (i == 100000) // lines like records, over more than one part
                csv += "\"big\n" + QByteArray("x;y;z\n").repeated(900000) + "end\"";
            else if (i % 50000 == 0)
                csv += "x;extra";
            else if (i == rows - 5)
                csv += QByteArray(300, 'L');
            else
                csv += "note";
            csv += '\n';
            if (i % 70000 == 0)
                csv += "a line without the separator\n\n";
        }
        csv += "0;cut"; // the last line, cut short
        ASSERT_GE(csv.size(), 16 << 20);
        const QString path = writeFile(dir, csv, "large.csv");

        auto loadAs = [&](bool blocks, bool parts, plat::MemTable& t) {
            project.memo.ClearR();
            imp.DataSet = blocks ? &t : nullptr;
            imp.TextBlockRows = blocks ? 5000 : 0;
            TImporter::TextPartsFrom
                = parts ? qint64(16) << 20 : std::numeric_limits<qint64>::max();
            imp.CaricaCSVTXT(path, &t);
            TImporter::TextPartsFrom = qint64(16) << 20;
            const qint64 records
                = blocks && imp.TextBlockRead() ? imp.TextBlockRead()->records() : t.RecordCount();
            return structureAndLog(t, { QStringLiteral("records %1").arg(records) });
        };
        plat::MemTable onePass;
        const std::string expected = loadAs(false, false, onePass);
        plat::MemTable whole;
        EXPECT_EQ(loadAs(false, true, whole), expected);
        EXPECT_EQ(rowsOf(whole), rowsOf(onePass));
        plat::MemTable blocks;
        EXPECT_EQ(loadAs(true, true, blocks), expected);
        // Each record takes two lines where every one holds a quoted line end.
        EXPECT_NE(expected.find(std::string("large.csv: 5 righe hanno meno di 5 campi; i campi "
                                            "mancanti sono caricati vuoti (la prima: riga ")
                      + (lineEnds ? "60000)" : "30001)")),
            std::string::npos)
            << expected;
        EXPECT_NE(expected.find("l'ultima riga finisce senza fine riga con 2 campi su 5"),
            std::string::npos);
        // The late value made the amounts text.
        EXPECT_NE(
            expected.find(
                QStringLiteral("AMOUNT %1 ").arg(int(plat::FieldType::ftWideString)).toStdString()),
            std::string::npos);
        imp.EndTextBlocks();
        imp.DataSet = nullptr;
    }
}

// A large file read a block at a time is checked by its first pass on the way: a clean file,
// and one with a NUL byte or a line that is not UTF-8 (in the first records, or deep inside a
// part), give the types, the log, the repairs and every row the whole load gives, which
// checks the file before it reads it.
TEST_F(TextReader, ALargeFileCheckedOnItsFirstPassIsRepairedAsWhenCheckedFirst)
{
    imp.DisableCSVOptimize = false;
    const struct {
        const char* name;
        int at; // the record given the odd bytes; 0: none
        QByteArray bytes;
    } cases[] = { { "clean", 0, {} }, { "a Latin-1 line deep inside", 120001, "Forl\xEC" },
        { "a Latin-1 line among the first records", 10, "caff\xE8" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int rows = 340000;
        QByteArray csv = "ID;NAME;AMOUNT;NOTE\n";
        for (int i = 1; i <= rows; ++i)
            csv += QByteArray::number(i) + ";customer name, with padding "
                + QByteArray::number(i % 977) + ";" + QByteArray::number(i % 1000) + ".5;"
                + (i == c.at ? c.bytes : QByteArray("note ") + QByteArray::number(i % 31)) + "\n";
        ASSERT_GE(csv.size(), 16 << 20);
        const QString path = writeFile(dir, csv, "checked.csv");
        auto loadAs = [&](bool blocks, plat::MemTable& t, QStringList& rows) {
            project.memo.ClearR();
            imp.DataSet = blocks ? &t : nullptr;
            imp.TextBlockRows = blocks ? 50000 : 0;
            imp.CaricaCSVTXT(path, &t);
            rows = rowsOf(t);
            TextBlocks* read = blocks ? imp.TextBlockRead() : nullptr;
            while (read && read->nextBlock())
                rows += rowsOf(t);
            return structureAndLog(t);
        };
        plat::MemTable whole;
        QStringList wholeRows;
        const std::string expected = loadAs(false, whole, wholeRows);
        ASSERT_EQ(wholeRows.size(), rows);
        plat::MemTable blocks;
        QStringList blockRows;
        EXPECT_EQ(loadAs(true, blocks, blockRows), expected);
        EXPECT_EQ(blockRows, wholeRows);
        if (c.at) {
            EXPECT_NE(expected.find(std::to_string(c.at + 1)), std::string::npos)
                << "the log names the repaired line";
        }
        imp.EndTextBlocks();
        imp.DataSet = nullptr;
    }
}

// Blocks read ahead on another thread, each written into a table of its own that then takes
// the endpoint table's place: the rows, their numbers in the whole file and the values cut
// (told once, with the last block) are those of the whole load, also for a block that comes
// while another cursor of the table edits a record (written into the table itself then), and
// a record of an earlier block is found again.
TEST_F(TextReader, BlocksReadAheadGiveTheWholeLoadsRowsNumbersAndCuts)
{
    imp.CVSFieldSize = 12;
    const int rows = 45000;
    QByteArray csv = "ID;NAME;NOTE\n";
    for (int i = 1; i <= rows; ++i)
        csv += QByteArray::number(i) + ";"
            + (i % 7 == 0 ? QByteArray() : "name " + QByteArray::number(i)) + ";"
            + (i % 1000 == 0 ? QByteArray("a note longer than twelve") : QByteArray("n")) + "\n";
    const QString path = writeFile(dir, csv, "blocks.csv");

    plat::MemTable whole;
    imp.CaricaCSVTXT(path, &whole);
    const QStringList wholeRows = rowsOf(whole);
    ASSERT_EQ(wholeRows.size(), rows);
    const QStringList wholeLog = project.memo.FullList();
    ASSERT_TRUE(logged(QStringLiteral("45 values longer than 12 characters were cut")));

    project.memo.ClearR();
    plat::MemTable t;
    imp.DataSet = &t;
    imp.TextBlockRows = 8000;
    imp.CaricaCSVTXT(path, &t);
    TextBlocks* read = imp.TextBlockRead();
    ASSERT_TRUE(read);
    QStringList blockRows;
    std::vector<int> bases;
    int blocks = 0;
    do {
        ++blocks;
        bases.push_back(t.RecNoBase());
        EXPECT_EQ(t.RecNoBase(), blockRows.size());
        blockRows += rowsOf(t);
        if (blocks == 3) {
            // Another cursor edits a record of this block while the next one is read.
            plat::MemTable other;
            other.CloneCursor(t);
            other.Edit();
            other.Fields(1)->setAsString(QStringLiteral("edited"));
            ASSERT_TRUE(read->nextBlock());
            other.Cancel();
            ++blocks;
            bases.push_back(t.RecNoBase());
            EXPECT_EQ(t.RecNoBase(), blockRows.size());
            blockRows += rowsOf(t);
        }
    } while (read->nextBlock());
    EXPECT_EQ(blockRows, wholeRows);
    EXPECT_GT(blocks, 5);
    EXPECT_EQ(project.memo.FullList(), wholeLog);
    // A record of an earlier block is shown again, with its number.
    ASSERT_TRUE(showTextRecord(*read, 9500));
    EXPECT_LE(t.RecNoBase(), 9499);
    EXPECT_EQ(rowsOf(t).value(9499 - t.RecNoBase()), wholeRows[9499]);
    imp.EndTextBlocks();
    imp.DataSet = nullptr;
}

// A NUL byte deep inside a large file, which the reader checks on its way, refuses the file
// as one found first does: read whole and read in blocks.
TEST_F(TextReader, ALargeFileWithANulByteDeepInsideIsRefusedReadWholeOrInBlocks)
{
    imp.DisableCSVOptimize = false;
    QByteArray csv = "ID;NAME;AMOUNT;NOTE\n";
    for (int i = 1; i <= 340000; ++i)
        csv += QByteArray::number(i) + ";customer name, with padding " + QByteArray::number(i % 977)
            + ";" + QByteArray::number(i % 1000) + ".5;"
            + (i == 150000 ? QByteArray("a\0b", 3) : QByteArray("note")) + "\n";
    ASSERT_GE(csv.size(), 16 << 20);
    const QString path = writeFile(dir, csv, "binary.csv");
    for (const bool blocks : { false, true }) {
        SCOPED_TRACE(blocks ? "in blocks" : "whole");
        plat::MemTable t;
        imp.DataSet = blocks ? &t : nullptr;
        imp.TextBlockRows = blocks ? 50000 : 0;
        try {
            imp.CaricaCSVTXT(path, &t);
            ADD_FAILURE() << "loaded";
        } catch (const plat::FileError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("150001")))
                << e.message().toStdString();
        }
        EXPECT_EQ(imp.TextBlockRead(), nullptr);
        imp.EndTextBlocks();
        imp.DataSet = nullptr;
    }
}

// Whole numbers of up to 64 bits, nineteen digits included, make a column of whole numbers
// that keeps every digit; one beyond 64 bits makes it a column of texts, which keeps it as
// written (a double would lose its digits; a conversion into a number refuses it alone).
TEST_F(TextReader, AnalysedModeKeepsEveryDigitOfA64BitNumber)
{
    imp.DisableCSVOptimize = false;
    load("L;F\n9007199254740993;1\n-9223372036854775807;9223372036854775808\n"
         "9223372036854775807;2\n");
    EXPECT_EQ(table->Fields(0)->DataType(), plat::FieldType::ftLargeint);
    EXPECT_EQ(table->Fields(1)->DataType(), plat::FieldType::ftWideString);
    const qint64 expected[]
        = { 9007199254740993LL, -9223372036854775807LL, std::numeric_limits<qint64>::max() };
    table->First();
    for (const qint64 v : expected) {
        EXPECT_EQ(table->Fields(0)->AsLargeInt(), v);
        table->Next();
    }
}

TEST_F(TextReader, AnalysedModeReadsTheSettingsDecimalSeparator)
{
    plat::formatSettings() = plat::FormatSettings::italian();
    imp.DisableCSVOptimize = false;
    load("A;B\n1,25;x\n3;y\n");
    EXPECT_EQ(table->Fields(0)->DataType(), plat::FieldType::ftFloat);
    table->First();
    EXPECT_DOUBLE_EQ(table->Fields(0)->AsFloat(), 1.25);
}

TEST_F(TextReader, ScriptModeReadsEveryLine)
{
    imp.FileTextScript = true;
    imp.NumRiga = 42;
    EXPECT_EQ(load("select 1;\nno separator\n\nlast"),
        (QStringList { "select 1;", "no separator", "", "last" }));
    EXPECT_EQ(table->GetFieldNames(), QStringList { QStringLiteral("SCRIPT") });
    EXPECT_EQ(table->Fields(0)->Size(), 2000);
    EXPECT_EQ(imp.NumRiga, 42);
}

TEST_F(TextReader, NoScratchFileIsLeftAndScratchNamesAreUnpredictable)
{
    const QString a = imp.GetTempSaveFile(QStringLiteral("/data/x.csv"));
    const QString b = imp.GetTempSaveFile(QStringLiteral("/data/x.csv"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(QStringLiteral("x.csv")));
    EXPECT_FALSE(a.startsWith(QStringLiteral("/tmp/~")));
}

// ---- The line helpers ----

TEST_F(TextReader, ContaSeparatoriSkipsQuotedText)
{
    EXPECT_EQ(imp.ContaSeparatori(QStringLiteral("a;\"b;c\";d")), 2);
    EXPECT_EQ(imp.ContaSeparatori(QStringLiteral("")), 0);
}

struct RepairCase {
    const char* line;
    const char* repaired;
    int cut;
};

class RepairLines : public TextReader, public ::testing::WithParamInterface<RepairCase> { };

TEST_P(RepairLines, FormatThenRepairToTwoSeparators)
{
    QString line = imp.formatCSV(QString::fromUtf8(GetParam().line));
    EXPECT_EQ(imp.CoreggiRigaSepCSV(line, 2), GetParam().cut);
    EXPECT_EQ(line, QString::fromUtf8(GetParam().repaired));
}

INSTANTIATE_TEST_SUITE_P(Examples, RepairLines,
    ::testing::Values(RepairCase { "a;b;c", "\"a\";\"b\";\"c\";", 0 },
        RepairCase { "a;b", "\"a\";\"b\";", 0 }, RepairCase { "a", "\"a\";; ", 0 },
        RepairCase { "1;2;3;4;5", "\"1\";\"2\";\"3\";", 2 },
        RepairCase { "\"x;y\";z", "\"x;y\";\"z\";", 0 }, RepairCase { "", ";; ", 0 },
        // An escaped quote survives the normalisation as an escaped quote.
        RepairCase { "\"say \"\"hi\"\"\";b", "\"say \"\"hi\"\"\";\"b\";", 0 }));

TEST_F(TextReader, CheckLineExemptsOnlyTheHeader)
{
    imp.CSVTextFilter = QStringLiteral("K");
    imp.CSVFiltroInizio = true;
    EXPECT_TRUE(imp.CheckLine(QStringLiteral("A;B"), 0));
    EXPECT_FALSE(imp.CheckLine(QStringLiteral("A;B"), 1));
    EXPECT_TRUE(imp.CheckLine(QStringLiteral("\"K;B"), 1));
    EXPECT_FALSE(imp.CheckLine(QStringLiteral("K"), 1));
    imp.CSVTextFilter = QString(QChar(0x0007));
    EXPECT_TRUE(imp.CheckLine(QStringLiteral("x;y"), 3));
}

TEST_F(TextReader, BatchMoveErrorsAreLoggedAndSkipped)
{
    plat::BatchMove move;
    EXPECT_TRUE(imp.FDBatchMove1Error(move, 3, QStringLiteral("bad value")));
    EXPECT_EQ(project.memo.FullList(),
        (QStringList { "[E74] Errore:bad value", "Analisi del file disattivata" }));
}

TEST_F(TextReader, FitListaCampiGeneratesAHeaderWithoutNames)
{
    QStringList names;
    imp.CSVWithFieldNames = false;
    EXPECT_EQ(
        imp.FitListaCampi(names, QStringLiteral("1;2"), 2), QStringLiteral("Field_0;Field_1;"));
    EXPECT_EQ(names, (QStringList { "Field_0", "Field_1" }));
}

} // namespace

} // namespace timportertexttest
