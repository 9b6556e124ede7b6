// The XML-to-table converter: column typing, keys and row splitting, header values, the
// parser's reading of entities, CDATA, attributes and encodings, long texts, duplicate
// control, and bad input.

#include "web/core/TXmlToDataset.h"

#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::FieldType;

namespace {

// The file closes when the function returns, so the bytes are on disk before the caller uses the
// path. The open is checked with EXPECT because a fatal assertion cannot be used in a function
// that returns a value. Writing the same name again replaces the earlier content.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// No table gives an empty list, so a comparison fails with readable output instead of a crash.
QStringList columnNames(plat::MemTable* table)
{
    return table ? table->GetFieldNames() : QStringList();
}

// Every row as the texts of its cells, in field order.
std::vector<QStringList> rowTexts(plat::MemTable* table)
{
    // Walks the table with its own cursor and leaves it at the end; a test that reads fields
    // afterwards must call First() again.
    std::vector<QStringList> rows;
    if (!table)
        return rows;
    for (table->First(); !table->Eof(); table->Next()) {
        QStringList row;
        for (plat::Field* field : table->Fields())
            row << field->AsString();
        rows.push_back(row);
    }
    return rows;
}

// A literal with its zero bytes.
template <size_t N> QByteArray bytesOf(const char (&text)[N])
{
    // N counts the literal's closing zero, hence N - 1. Without a length, QByteArray would stop at
    // the first zero byte, which in UTF-16 text comes right after the first Latin letter.
    return QByteArray(text, qsizetype(N - 1));
}

// One element <v> per text inside records <i> of a root <r>, one record per text.
QByteArray recordsOf(const QStringList& texts)
{
    // The line breaks and indents between the elements are white space that must not turn into
    // values.
    QByteArray xml = "<r>\n";
    for (const QString& text : texts)
        xml += "  <i><v>" + text.toUtf8() + "</v></i>\n";
    return xml + "</r>\n";
}

// Each test gets its own folder and its own reader, so options set on the reader do not carry
// over. The usual path is: set the options, call load(), which writes the XML to a file and has
// the reader convert it, then inspect the table.
class XmlToDatasetTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TXmlToDataset reader;

    // The table belongs to the reader: CloseXml() or a failed read takes it away, so the pointer
    // must not be kept across them. Options must be set before the call, since the conversion
    // takes place inside it.
    plat::MemTable* load(const QByteArray& xml, const QString& name = QStringLiteral("t.xml"))
    {
        reader.ProcessFileName(writeFile(dir, name, xml));
        return reader.GetDataSet();
    }
};

} // namespace

// ---- Column typing ----

struct TypingCase {
    const char* label;
    QStringList texts;
    FieldType type;
    QVariantList values; // what each row holds, by the column's own type
};

// GoogleTest finds this by the type of its argument and prints the label in place of the raw bytes
// of the structure.
void PrintTo(const TypingCase& c, std::ostream* os)
{
    *os << c.label;
}

class XmlTyping : public XmlToDatasetTest, public ::testing::WithParamInterface<TypingCase> { };

// Loads one column from the texts of a case and checks both the type chosen and each value read
// through that type.
TEST_P(XmlTyping, EveryTextReadsInTheColumnType)
{
    const TypingCase& c = GetParam();
    reader.CheckFieldType = true;
    plat::MemTable* table = load(recordsOf(c.texts));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->FieldCount(), 1);
    plat::Field* field = table->Fields(0);
    EXPECT_EQ(field->DataType(), c.type) << plat::fieldTypeName(field->DataType()).toStdString();
    // Fatal, because the loop below uses the row number as an index into the expected values.
    ASSERT_EQ(table->RecordCount(), c.values.size());
    int row = 0;
    for (table->First(); !table->Eof(); table->Next(), ++row) {
        SCOPED_TRACE(row);
        // Compares through the getter of the expected type, so that 1.5 read from "1,5" is checked
        // as a number and a date as a date, not by their texts.
        switch (c.type) {
        case FieldType::ftLargeint:
            EXPECT_EQ(field->AsLargeInt(), c.values[row].toLongLong());
            break;
        case FieldType::ftFloat:
            EXPECT_DOUBLE_EQ(field->AsFloat(), c.values[row].toDouble());
            break;
        case FieldType::ftDate:
            EXPECT_EQ(field->AsDate(), c.values[row].toDate());
            break;
        default:
            EXPECT_EQ(field->AsString(), c.values[row].toString());
        }
    }
}

// A column takes the narrowest type that reads all its texts: "12", "1.5", "7" become floats,
// while a word, mixed decimal separators or two date formats make it text. Text also preserves
// what a number would lose: "0012" keeps its zeros, and 12345678901234567890 is above the 64-bit
// limit of 9223372036854775807. The labels become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, XmlTyping,
    ::testing::Values(TypingCase { "integers", { "1", "22" }, FieldType::ftLargeint, { 1, 22 } },
        // A float met between integers widens the column instead of failing the load.
        TypingCase { "intThenFloat", { "12", "1.5", "7" }, FieldType::ftFloat, { 12, 1.5, 7 } },
        TypingCase { "commaDecimal", { "1,5", "2" }, FieldType::ftFloat, { 1.5, 2 } },
        TypingCase { "mixedSeparators", { "1.5", "2,5" }, FieldType::ftString, { "1.5", "2,5" } },
        TypingCase { "leadingZeros", { "0012", "0013" }, FieldType::ftString, { "0012", "0013" } },
        TypingCase { "zeroFloatInInts", { "12", "0.5" }, FieldType::ftFloat, { 12, 0.5 } },
        TypingCase { "zeroCodeInInts", { "12", "0A" }, FieldType::ftString, { "12", "0A" } },
        TypingCase { "tooLongForInt64", { "12345678901234567890", "5" }, FieldType::ftString,
            { "12345678901234567890", "5" } },
        TypingCase { "wordThenNumber", { "abc", "12" }, FieldType::ftString, { "abc", "12" } },
        TypingCase { "dmyDates", { "31/12/2020", "01/01/2021" }, FieldType::ftDate,
            { QDate(2020, 12, 31), QDate(2021, 1, 1) } },
        TypingCase { "isoDates", { "2020-12-31" }, FieldType::ftDate, { QDate(2020, 12, 31) } },
        TypingCase { "dmyDashDates", { "31-12-2020" }, FieldType::ftDate, { QDate(2020, 12, 31) } },
        TypingCase {
            "ymdSlashDates", { "2020/12/31" }, FieldType::ftDate, { QDate(2020, 12, 31) } },
        TypingCase {
            "dateThenNumber", { "31/12/2020", "12" }, FieldType::ftString, { "31/12/2020", "12" } },
        TypingCase { "dateThenWord", { "31/12/2020", "abcdefghij" }, FieldType::ftString,
            { "31/12/2020", "abcdefghij" } },
        // Each text is a date in a format of its own: no one format reads both.
        TypingCase { "twoDateFormats", { "31/12/2020", "2020-12-31" }, FieldType::ftString,
            { "31/12/2020", "2020-12-31" } }),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.label; });

// Type detection is off unless asked for. The field size is the length of the longest text, here
// the 10 characters of "2020-12-31".
TEST_F(XmlToDatasetTest, WithoutTypeCheckEveryColumnIsText)
{
    plat::MemTable* table = load(recordsOf({ "1", "2020-12-31" }));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Fields(0)->DataType(), FieldType::ftString);
    EXPECT_EQ(table->Fields(0)->Size(), 10);
    EXPECT_EQ(rowTexts(table), (std::vector<QStringList> { { "1" }, { "2020-12-31" } }));
}

// ---- Keys, rows and header values ----

struct RowCase {
    const char* label;
    QByteArray xml;
    QStringList columns;
    std::vector<QStringList> rows;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.label;
}

class XmlRows : public XmlToDatasetTest, public ::testing::WithParamInterface<RowCase> { };

// Checks the column names and all the rows together, as the choice of row element decides both.
TEST_P(XmlRows, SplitsRowsAtTheMostRepeatedElement)
{
    const RowCase& c = GetParam();
    plat::MemTable* table = load(c.xml);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(columnNames(table), c.columns);
    EXPECT_EQ(rowTexts(table), c.rows);
}

// In headerValue, t stands once outside the records, so its "T" is repeated on each row. A second
// column of the same name gets a number: code, then code1. Field names ignore case, so Code and
// code collide as well. In the last case the leading white space goes from both texts, but the
// trailing blanks go only from the one that ends with a line break and indent: "one" against "two
// ".
INSTANTIATE_TEST_SUITE_P(Documents, XmlRows,
    ::testing::Values(RowCase { "records", "<r><i><a>1</a><b>x</b></i><i><a>2</a><b>y</b></i></r>",
                          { "a", "b" }, { { "1", "x" }, { "2", "y" } } },
        RowCase { "headerValue", "<r><t>T</t><i><a>1</a><b>x</b></i><i><a>2</a><b>y</b></i></r>",
            { "t", "a", "b" }, { { "T", "1", "x" }, { "T", "2", "y" } } },
        RowCase { "sameNameUnderTwoParents",
            "<r><i><code>A</code><s><code>B</code></s></i><i><code>C</code><s><code>D</code>"
            "</s></i></r>",
            { "code", "code1" }, { { "A", "B" }, { "C", "D" } } },
        // Names differing only in case are different elements but would be one field name.
        RowCase { "namesDifferingInCase", "<r><i><Code>A</Code><code>b</code></i></r>",
            { "Code", "code1" }, { { "A", "b" } } },
        // Indentation by tabs is white space, not the text of the enclosing element.
        RowCase { "tabIndentation",
            "<r>\n\t<i>\n\t\t<a>1</a>\n\t</i>\n\t<i>\n\t\t<a>2</a>\n\t</i>\n</r>", { "a" },
            { { "1" }, { "2" } } },
        // Empty and self-closing elements make no column; attributes are not read.
        RowCase { "emptyElements",
            "<r><i id=\"1\"><a>1</a><e></e><s/><w>   </w></i><i id=\"2\"><a>2</a></i></r>", { "a" },
            { { "1" }, { "2" } } },
        RowCase { "surroundingWhiteSpace", "<r><i><a>\n      one  \n   </a><b> two  </b></i></r>",
            { "a", "b" }, { { "one", "two  " } } }),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.label; });

// Loads a document that does not fit into rows completely and checks that the reader tells what it
// dropped.
TEST_F(XmlToDatasetTest, WhatTheRuleLeavesOutIsReported)
{
    // Two orders, each with an id attribute and two notes; "item" is the most repeated
    // element, "note" repeats within a row and keeps only its last text.
    plat::MemTable* table = load("<r><o id=\"1\" kind=\"a\"><item>x</item><note>n1</note>"
                                 "<note>n2</note></o><o id=\"2\"><item>y</item><item>z</item>"
                                 "</o></r>");
    ASSERT_NE(table, nullptr);
    // Counts occurrences: id and kind on the first order plus id on the second make 3. The names
    // below are listed once each, as element@attribute.
    EXPECT_EQ(reader.AttributesLeftOut(), 3);
    EXPECT_EQ(reader.AttributeNamesLeftOut(), (QStringList { "o@id", "o@kind" }));
    // Each note is a second text for one cell of the same row. The two items of the second order
    // are not reported, since item is what splits the rows.
    EXPECT_EQ(reader.RepeatedLeftOut(), QStringList { "note" });
    const QString report = reader.LeftOutReport();
    EXPECT_TRUE(report.contains("3 attributi")) << report.toStdString();
    EXPECT_TRUE(report.contains("o@kind")) << report.toStdString();
    EXPECT_TRUE(report.contains("note")) << report.toStdString();

    // A second read with the same reader must start its report afresh instead of adding to the
    // last one.
    ASSERT_NE(load("<r><i><a>1</a></i><i><a>2</a></i></r>"), nullptr);
    EXPECT_EQ(reader.AttributesLeftOut(), 0);
    EXPECT_TRUE(reader.RepeatedLeftOut().isEmpty());
    EXPECT_TRUE(reader.LeftOutReport().isEmpty()) << "nothing left out, nothing said";
}

// Reads a whole document from a fixture file, where keys, typing, header values and text decoding
// have to work together.
TEST_F(XmlToDatasetTest, NestedDocumentWithHeaderAndNamespace)
{
    reader.CheckFieldType = true;
    reader.ProcessFileName(testsupport::fixturePath("web", "orders.xml"));
    plat::MemTable* table = reader.GetDataSet();
    ASSERT_NE(table, nullptr);

    // The namespace-declaring root stays out of the keys; the declaration and the comment
    // are no elements.
    QStringList keys;
    // Keys are built from the parent's name and the element's own, which keeps order_code and
    // orderline_code apart although both elements are called code.
    for (const auto& item : reader.ColumnsByKey())
        keys << item.first;
    EXPECT_EQ(keys,
        (QStringList { "customer", "issued", "order_code", "order_note", "order_price", "order_qty",
            "orderline_code" }));
    // The columns follow the order of the keys but carry the short names, so order_code becomes
    // code and orderline_code, coming later, becomes code1.
    EXPECT_EQ(columnNames(table),
        (QStringList { "customer", "issued", "code", "note", "price", "qty", "code1" }));
    // Each column is typed by itself. The codes, such as "A-10", are no numbers and stay text.
    EXPECT_EQ(table->FieldByName("issued")->DataType(), FieldType::ftDate);
    EXPECT_EQ(table->FieldByName("qty")->DataType(), FieldType::ftLargeint);
    EXPECT_EQ(table->FieldByName("price")->DataType(), FieldType::ftFloat);
    EXPECT_EQ(table->FieldByName("code")->DataType(), FieldType::ftString);

    ASSERT_EQ(table->RecordCount(), 2);
    table->First();
    EXPECT_EQ(table->FieldByName("customer")->AsString(), QString::fromUtf8("Caffè & Co."));
    EXPECT_EQ(table->FieldByName("issued")->AsDate(), QDate(2024, 3, 5));
    EXPECT_EQ(table->FieldByName("code")->AsString(), "A-10");
    EXPECT_EQ(table->FieldByName("note")->AsString(), "<fragile> & \"urgent\"");
    EXPECT_DOUBLE_EQ(table->FieldByName("price")->AsFloat(), 12.5);
    EXPECT_EQ(table->FieldByName("qty")->AsLargeInt(), 3);
    EXPECT_EQ(table->FieldByName("code1")->AsString(), "L1");
    table->Next();
    // The customer and the date are header values, so the second row repeats them.
    EXPECT_EQ(table->FieldByName("customer")->AsString(), QString::fromUtf8("Caffè & Co."));
    EXPECT_EQ(table->FieldByName("issued")->AsDate(), QDate(2024, 3, 5));
    EXPECT_EQ(table->FieldByName("code")->AsString(), "A-11");
    // A line break inside a text is kept, unlike the white space around it.
    EXPECT_EQ(table->FieldByName("note")->AsString(), "two\nlines");
    // The column is a float because of the 12.5 in the first row, so this 7 is read as a float
    // too.
    EXPECT_DOUBLE_EQ(table->FieldByName("price")->AsFloat(), 7);
    EXPECT_EQ(table->FieldByName("qty")->AsLargeInt(), 12);
    EXPECT_EQ(table->FieldByName("code1")->AsString(), "L2");
}

// With this option the header value t makes no column; without it the same document would have t
// beside a, as in the headerValue case above.
TEST_F(XmlToDatasetTest, OnlyDatiKeepsTheMostRepeatedElements)
{
    reader.bOnlyDati = true;
    plat::MemTable* table = load("<r><t>T</t><i><a>1</a></i><i><a>2</a></i></r>");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(columnNames(table), QStringList { "a" });
    EXPECT_EQ(rowTexts(table), (std::vector<QStringList> { { "1" }, { "2" } }));
}

// ---- What the parser reads that a byte scanner would not ----

struct EncodingCase {
    // The label names the test, bytes are the file exactly as written to disk, and value is the
    // single cell expected from it.
    const char* label;
    QByteArray bytes;
    QString value;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.label;
}

class XmlEncoding : public XmlToDatasetTest, public ::testing::WithParamInterface<EncodingCase> { };

// The bytes reach the file untouched, so the reader alone decides how to decode them.
TEST_P(XmlEncoding, ReadsTheTextAsWritten)
{
    plat::MemTable* table = load(GetParam().bytes);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(rowTexts(table), (std::vector<QStringList> { { GetParam().value } }));
}

// The same letter è is C3 A8 in UTF-8, E8 in Latin-1 and E8 00 in little-endian UTF-16, and each
// must give the same character. In the undeclared case E8 is followed by a blank, which UTF-8 does
// not allow, so the bytes are read as Windows-1252, where 80 is the euro sign. The remaining cases
// hold characters that look like markup: an angle bracket in an attribute or in CDATA, and
// comments inside a text.
INSTANTIATE_TEST_SUITE_P(Bytes, XmlEncoding,
    ::testing::Values(
        EncodingCase { "utf8", "<r><a>caff\xC3\xA8</a></r>", QString::fromUtf8("caffè") },
        EncodingCase {
            "utf8Bom", "\xEF\xBB\xBF<r><a>caff\xC3\xA8</a></r>", QString::fromUtf8("caffè") },
        EncodingCase { "declaredLatin1",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>caff\xE8</a></r>",
            QString::fromUtf8("caffè") },
        EncodingCase { "declaredWindows1252",
            "<?xml version='1.0' encoding='windows-1252'?><r><a>\x80 5</a></r>",
            QString::fromUtf8("€ 5") },
        // Undeclared bytes that are no UTF-8 are the legacy code page's.
        EncodingCase { "legacyWithoutDeclaration", "<r><a>caff\xE8 \x80</a></r>",
            QString::fromUtf8("caffè €") },
        EncodingCase { "utf16Bom",
            bytesOf("\xFF\xFE<\0r\0>\0<\0a\0>\0\xE8\0<\0/\0a\0>\0<\0/\0r\0>\0"),
            QString::fromUtf8("è") },
        EncodingCase { "entities", "<r><a>a &lt;b&gt; &amp; &#233;&#x20AC;</a></r>",
            QString::fromUtf8("a <b> & é€") },
        EncodingCase { "cdata", "<r><a><![CDATA[x<y>&z]]></a></r>", "x<y>&z" },
        EncodingCase { "attributeWithAngle", "<r><a note=\"1 > 0\" b='/'>v</a></r>", "v" },
        EncodingCase { "commentsAndPI",
            "<?xml version=\"1.0\"?><!-- c --><r><?p x?><a>v<!-- c --></a></r>", "v" }),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.label; });

// The lengths lie on both sides of the limit: up to 1019 characters a column is a string, from
// 1020 on it is a memo.
TEST_F(XmlToDatasetTest, LongTextsAreKept)
{
    const QString t1019(1019, u'a');
    const QString t1020(1020, u'b');
    const QString t5000(5000, u'c');
    plat::MemTable* table = load("<r><i><s>" + t1019.toUtf8() + "</s><l>" + t1020.toUtf8()
        + "</l></i><i><s>x</s><l>" + t5000.toUtf8() + "</l></i></r>");
    ASSERT_NE(table, nullptr);
    // The column l comes before s although s is written first in the document, and the expected
    // rows below follow that order.
    ASSERT_EQ(columnNames(table), (QStringList { "l", "s" }));
    EXPECT_EQ(table->FieldByName("s")->DataType(), FieldType::ftString);
    // Sized by its longest text, 1019, not by the "x" of the second row.
    EXPECT_EQ(table->FieldByName("s")->Size(), 1019);
    EXPECT_EQ(table->FieldByName("l")->DataType(), FieldType::ftMemo);
    // Compares the full texts, so a value cut at the string limit would show here.
    EXPECT_EQ(rowTexts(table), (std::vector<QStringList> { { t1020, t1019 }, { t5000, "x" } }));
}

// ---- Duplicate control ----

TEST_F(XmlToDatasetTest, DuplicatesKeepTheFirstRowOfEachValueInColumnOrder)
{
    // Names the column whose values must be unique. The four rows hold y, x, X, y, and x and X
    // count as one value.
    reader.CheckFiledDuplicati = QStringLiteral("b");
    plat::MemTable* table = load("<r><i><a>1</a><b>y</b></i><i><a>2</a><b>x</b></i>"
                                 "<i><a>3</a><b>X</b></i><i><a>4</a><b>y</b></i></r>");
    ASSERT_NE(table, nullptr);
    // The first row is meant in the order of column b, not of the document: X sorts before x, so
    // row 3 stays and row 2 goes. Of the two y rows the earlier one, row 1, stays.
    EXPECT_EQ(rowTexts(table), (std::vector<QStringList> { { "3", "X" }, { "1", "y" } }));
}

// Dropping duplicates must not turn numbers and dates back into text. Key 2 occurs twice, and the
// row with the date 2020-01-02 is the one kept.
TEST_F(XmlToDatasetTest, DuplicatesKeepTypedValues)
{
    reader.CheckFieldType = true;
    reader.CheckFiledDuplicati = QStringLiteral("k");
    plat::MemTable* table = load("<r><i><k>2</k><d>2020-01-02</d><f>1.5</f></i>"
                                 "<i><k>10</k><d>2020-01-03</d><f>2</f></i>"
                                 "<i><k>2</k><d>2020-01-04</d><f>3</f></i></r>");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RecordCount(), 2);
    table->First();
    EXPECT_EQ(table->FieldByName("k")->AsLargeInt(), 2);
    EXPECT_EQ(table->FieldByName("d")->AsDate(), QDate(2020, 1, 2));
    EXPECT_DOUBLE_EQ(table->FieldByName("f")->AsFloat(), 1.5);
    table->Next();
    // 2 comes before 10, so the rows are ordered as numbers; as texts, "10" would come first.
    EXPECT_EQ(table->FieldByName("k")->AsLargeInt(), 10);
    EXPECT_EQ(table->FieldByName("d")->AsDate(), QDate(2020, 1, 3));
}

// The column name can be checked only once the columns are known, so the error comes from the load
// itself, and no table remains after it.
TEST_F(XmlToDatasetTest, DuplicateControlOnAMissingColumnFails)
{
    reader.CheckFiledDuplicati = QStringLiteral("nope");
    EXPECT_THROW(load("<r><i><a>1</a></i></r>"), plat::DataSetError);
    EXPECT_EQ(reader.GetDataSet(), nullptr);
}

// ---- Bad input ----

struct BadCase {
    const char* label;
    QByteArray bytes;
    // A part the message must contain. An empty text is contained in every message, so those cases
    // check only that the error is raised.
    const char* messagePart;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.label;
}

class XmlBadInput : public XmlToDatasetTest, public ::testing::WithParamInterface<BadCase> { };

// First reads a good file, then a bad one with the same reader: the error must name the file, and
// the table of the first read must not pass for the result of the second.
TEST_P(XmlBadInput, RaisesAFileErrorAndLeavesNoTable)
{
    int terminated = 0;
    // Counts the completed reads. It must be 1 after the good file and still 1 after the bad one.
    reader.Onterminate = [&](QObject*) { ++terminated; };
    load("<r><a>old</a></r>", "old.xml");
    ASSERT_NE(reader.GetDataSet(), nullptr);
    ASSERT_EQ(terminated, 1);

    const QString path = writeFile(dir, "bad.xml", GetParam().bytes);
    try {
        reader.ProcessFileName(path);
        // Reached only if no error was raised; without it a reader that accepts the file would
        // pass through the try block unnoticed.
        FAIL() << "no error";
    } catch (const plat::FileError& error) {
        EXPECT_EQ(error.file(), path);
        EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(GetParam().messagePart))
            << error.message().toStdString();
    }
    // The table of old.xml is gone too, so a caller who ignores the error finds nothing rather
    // than the data of another file.
    EXPECT_EQ(reader.GetDataSet(), nullptr);
    EXPECT_EQ(terminated, 1);
}

// Most of these break the rules of XML, and the message gives the line after the word "riga". The
// noTexts case is well formed, but its elements hold only attributes, which are not read, so there
// is no column to build and this is an error as well.
INSTANTIATE_TEST_SUITE_P(Files, XmlBadInput,
    ::testing::Values(BadCase { "empty", "", "" }, BadCase { "whiteSpace", " \r\n\t ", "" },
        BadCase { "truncated", "<r><i><a>1</a>", "riga" },
        BadCase { "mismatchedTags", "<r><a>1</b></r>", "riga 1" },
        BadCase { "twoRoots", "<a>1</a><b>2</b>", "riga 1" },
        BadCase { "undeclaredEntity", "<r><a>&nbsp;</a></r>", "nbsp" },
        BadCase { "unknownEncoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><r><a>1</a></r>",
            "x-none" },
        BadCase { "notXml", "name;qty\nA;1\n", "riga 1" },
        BadCase { "noTexts", "<r><i id=\"1\"/><i id=\"2\"/></r>", "" }),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.label; });

// The path lies in the test's own new folder and is never written, so it cannot exist by chance.
TEST_F(XmlToDatasetTest, MissingFileNamesIt)
{
    const QString path = dir.filePath("absent.xml");
    try {
        reader.ProcessFileName(path);
        FAIL() << "no error";
    } catch (const plat::FileError& error) {
        EXPECT_EQ(error.file(), path);
        EXPECT_TRUE(error.message().contains(path));
    }
    EXPECT_EQ(reader.GetDataSet(), nullptr);
}

// Text given as lines fails like a file does: the first list never closes its root, the second has
// no lines at all.
TEST_F(XmlToDatasetTest, MalformedTextFromLinesIsAnError)
{
    EXPECT_THROW(reader.LoadFromStringList({ "<r>", "<a>1</a>" }), plat::Error);
    EXPECT_EQ(reader.GetDataSet(), nullptr);
    EXPECT_THROW(reader.LoadFromStringList({}), plat::Error);
}

// ---- Life cycle ----

TEST_F(XmlToDatasetTest, CloseXmlFreesTheTableUntilTheNextRead)
{
    // Records each table handed to the callback, in order.
    std::vector<plat::MemTable*> bound;
    reader.DataSource = [&](plat::MemTable* table) { bound.push_back(table); };
    ASSERT_NE(load("<r><a>1</a></r>"), nullptr);
    reader.CloseXml();
    EXPECT_EQ(reader.GetDataSet(), nullptr);
    // Two calls so far: one with the table of the first read, one with null from CloseXml(). The
    // null tells whoever shows the table to let go of it.
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound.back(), nullptr);
    ASSERT_NE(load("<r><b>2</b></r>"), nullptr);
    EXPECT_EQ(columnNames(reader.GetDataSet()), QStringList { "b" });
    // The reader can be used again after closing, and the callback receives the new table.
    EXPECT_EQ(bound.back(), reader.GetDataSet());
}

TEST_F(XmlToDatasetTest, LinesAreConvertedWithoutATemporaryFile)
{
    testsupport::ScopedFolders folders;
    const QString temp = plat::Folders::tempDir();
    // The editor's text may still carry the declaration of the file it came from.
    reader.LoadFromStringList({ "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<r>",
        QString::fromUtf8("  <i><a>caffè</a></i>"), "  <i><a>tè</a></i>", "</r>" });
    ASSERT_NE(reader.GetDataSet(), nullptr);
    // The è is already a Unicode character in the list. Obeying the windows-1252 declaration on
    // its UTF-8 bytes C3 A8 would give two wrong characters instead.
    EXPECT_EQ(rowTexts(reader.GetDataSet()),
        (std::vector<QStringList> { { QString::fromUtf8("caffè") }, { QString::fromUtf8("tè") } }));
    // Hidden entries are listed as well, so a file left under a dotted name would also be noticed.
    EXPECT_TRUE(
        QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(temp).filePath("~xml.xml")));
}

// The file dialog is replaced by scripted answers, which have to be given before the call that
// asks for them.
TEST_F(XmlToDatasetTest, LoadFromFileAsksThroughThePort)
{
    plat::ScopedScriptedUi ui;
    const QString path = writeFile(dir, "chosen.xml", "<r><a>1</a></r>");
    ui->answerFile(path);
    reader.LoadFromFile();
    ASSERT_NE(reader.GetDataSet(), nullptr);
    EXPECT_EQ(rowTexts(reader.GetDataSet()), (std::vector<QStringList> { { "1" } }));

    // An empty answer means that the user cancelled. This is no error, and the table already
    // loaded stays, whereas a failed read removes it.
    ui->answerFile(QString());
    reader.LoadFromFile();
    EXPECT_NE(reader.GetDataSet(), nullptr);
    // Both answers have been used, so each call asked for a file.
    EXPECT_TRUE(ui->allAnswered());
}

// Progress may be reported in any number of steps, but it must not go back and must finish at 100.
TEST_F(XmlToDatasetTest, ProgressEndsAtOneHundred)
{
    std::vector<int> seen;
    reader.OnProgress = [&](int percent) { seen.push_back(percent); };
    load(recordsOf({ "1", "2", "3" }));
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}
