// The conversion tools without their windows: JSON as a table through both converters (a
// root element, a drill-down into a value, one cut at the field size, "Home"), reformatting,
// the Base64 and binary views, the extraction; a JSON save with non-Latin text; an XML
// document reformatted and converted; the JSON file check; the extension change; and the
// extraction of a delimited file's lines with a filter and a line to start from.

#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "tools/core/TCheckJSONDlgCore.h"
#include "tools/core/TExtraiDaFileTxtCore.h"
#include "tools/core/TFChangeExtCore.h"
#include "tools/core/TJSON_CCore.h"
#include "tools/core/TXML_CCore.h"
#include "web/core/TJSONtoDataSet.h"
#include "web/core/TXmlToDataset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace conversiontoolstest {

using testsupport::q;

namespace {

// Names come in the table's own field order, so comparing with a list checks the order as well as
// the names.
QStringList fieldNames(const plat::DataSet& t)
{
    QStringList out;
    for (const plat::Field* f : t.Fields())
        out << f->FieldName();
    return out;
}

// Reads the current record, so the caller must move the table first. An unknown field gives a
// marker text, which turns a null pointer into a readable mismatch.
QString value(plat::DataSet& t, const char* field)
{
    const plat::Field* f = t.FindField(q(field));
    return f ? f->AsString() : q("<no field>");
}

// The file is opened without text mode, so line ends reach the disk exactly as given. A failed
// assertion returns from this helper only, and the calling test continues.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* kNested = R"({"a": 1, "b": {"c": 2}})";

} // namespace

TEST(JsonAsTable, NestedObjectStaysTextAndADrillDownShowsItsMembers)
{
    TJSON_CCore core;
    core.Convert(q(kNested), QString(), false);
    // The reference stays bound to the core's one table, which each conversion and drill-down
    // fills again, so it is not fetched anew below.
    plat::MemTable& t = core.FDMemTable1();
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(fieldNames(t), (QStringList { q("a"), q("b") }));
    EXPECT_EQ(value(t, "a"), q("1"));
    // The nested object comes back as compact text: the space after the colon in the source is
    // gone.
    EXPECT_EQ(value(t, "b"), q(R"({"c":2})"));
    EXPECT_EQ(t.FindField(q("b"))->Size(), 8192);

    EXPECT_FALSE(core.DrillDown(q("a"))) << "a number holds no JSON";
    // This works after the refused drill-down into "a" only because the refusal left the table and
    // its record as they were.
    ASSERT_TRUE(core.DrillDown(q("b")));
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(fieldNames(t), QStringList { q("c") });
    EXPECT_EQ(value(t, "c"), q("2"));

    // "Home" converts what the converter holds now (the value drilled into), 4096 wide.
    ASSERT_TRUE(core.Home(QString()));
    EXPECT_EQ(fieldNames(t), QStringList { q("c") });
    EXPECT_EQ(t.FindField(q("c"))->Size(), 4096);
}

TEST(JsonAsTable, TheRootElementIsWhereBothConvertersStart)
{
    // The flag selects the converter. Starting at "b" must give the same single field and record
    // from both, so one set of checks serves the two.
    for (const bool expand : { false, true }) {
        TJSON_CCore core;
        core.Convert(q(kNested), q("b"), expand);
        plat::MemTable& t = core.FDMemTable1();
        ASSERT_TRUE(t.Active()) << expand;
        ASSERT_EQ(t.RecordCount(), 1) << expand;
        EXPECT_EQ(fieldNames(t), QStringList { q("c") }) << expand;
        EXPECT_EQ(value(t, "c"), q("2")) << expand;
    }
    // Expanding sub records makes rows of an array of objects, the record's values repeated.
    TJSON_CCore core;
    core.Convert(q(R"({"id": 7, "items": [{"q": 1}, {"q": 2}]})"), QString(), true);
    plat::MemTable& t = core.FDMemTable1();
    // One object with two items gives two rows. The inner member takes the name of its path,
    // "items.q".
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(value(t, "id"), q("7"));
    EXPECT_EQ(value(t, "items.q"), q("1"));
    t.Next();
    EXPECT_EQ(value(t, "items.q"), q("2"));
}

TEST(JsonAsTable, AValueLongerThanTheFieldIsReadAgainFromTheDocument)
{
    QString items;
    // Each element takes 37 to 39 characters, so 400 of them with their commas come to nearly
    // 16,000, well beyond the field size of 8192.
    for (int i = 0; i < 400; ++i)
        items += (i ? q(",") : QString())
            + QStringLiteral(R"({"n": %1, "t": "%2"})").arg(i).arg(q("x").repeated(20));
    const QString doc = q(R"({"head": "h", "items": [)") + items + q("]}");
    TJSON_CCore core;
    core.Convert(doc, QString(), false);
    plat::MemTable& t = core.FDMemTable1();
    ASSERT_EQ(t.RecordCount(), 1);
    ASSERT_GT(core.JSONtoDataSet1().StringJson().size(), 8192);
    // The field's own text is cut in the middle of the array and would not parse. Getting all 400
    // rows, the last with n = 399, shows that the full value was used.
    ASSERT_TRUE(core.DrillDown(q("items")));
    ASSERT_EQ(t.RecordCount(), 400);
    t.Last();
    EXPECT_EQ(value(t, "n"), q("399"));
    EXPECT_EQ(value(t, "t"), q("x").repeated(20));
}

TEST(JsonAsTable, TextThatIsNoJsonIsSaidAndLeavesTheTableClosed)
{
    TJSON_CCore core;
    EXPECT_THROW(core.Convert(q("{\"a\": "), QString(), false), plat::Error);
    EXPECT_FALSE(core.FDMemTable1().Active());
    // The expanding converter must refuse broken text too, so the unfinished array is tried with
    // the flag set.
    EXPECT_THROW(core.Convert(q("[1, "), QString(), true), plat::Error);
    EXPECT_THROW(TJSON_CCore::IndentaJSON(QString()), plat::Error);
    EXPECT_THROW(TJSON_CCore::IndentaJSON(q("{x}")), plat::Error);
}

TEST(JsonAsTable, ReformattingKeepsMembersInOrderAndNumbersAsWritten)
{
    // The number has 20 digits, more than a signed 64-bit integer or a double can hold exactly, so
    // it survives only if its text is kept. Placing "z" before "a" exposes a parser that sorts
    // members.
    const QString out = TJSON_CCore::IndentaJSON(q(R"({"z":12345678901234567890,"a":[1,2]})"));
    EXPECT_TRUE(out.contains(q("12345678901234567890"))) << out.toStdString();
    EXPECT_LT(out.indexOf(q("\"z\"")), out.indexOf(q("\"a\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(u'\n')) << out.toStdString();
}

TEST(JsonAsTable, SelectionViews)
{
    // "-" is read as "+"; "_" is left as it is (and skipped by the decoder).
    const QString text = q("è>?");
    // In UTF-8 the text is C3 A8 3E 3F, which encodes to "w6g+Pw==". The plus sign it contains is
    // needed, since without one the replacement below would test nothing.
    QByteArray b64 = text.toUtf8().toBase64();
    ASSERT_TRUE(b64.contains('+'));
    EXPECT_EQ(TJSON_CCore::Base64Selection(QString::fromLatin1(b64).replace(u'+', u'-')), text);
    // Each byte becomes eight bits followed by a space, the last one included: "A" is 65, or
    // 01000001.
    EXPECT_EQ(TJSON_CCore::BinarySelection(q("A")), q("01000001 "));
}

TEST(JsonAsTable, ExtractionSearchesAnArrayElementByElement)
{
    const QString one = q(R"({"payload": {"headers": [{"name": "Received", "value": "v1"}]}})");
    const QStringList a = TJSON_CCore::Estrai(one, q("payload.headers"), q("name:Received?value"));
    // The same document wrapped in an array must give the same result as it does alone, so the
    // path is followed inside each element and not from the array itself.
    const QStringList b = TJSON_CCore::Estrai(
        q("[") + one + q("]"), q("payload.headers"), q("name:Received?value"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    const QString two = q(R"({"payload": {"headers": [{"name": "Received", "value": "v2"}]}})");
    const QStringList c = TJSON_CCore::Estrai(
        q("[") + one + q(",") + two + q("]"), q("payload.headers"), q("name:Received?value"));
    // Two elements give two results in the order of the array. The size is asserted first because
    // both entries are indexed next.
    ASSERT_EQ(c.size(), 2);
    EXPECT_TRUE(c[0].contains(q("v1")));
    EXPECT_TRUE(c[1].contains(q("v2")));
    // Blank text gives an empty list here, unlike reformatting, which throws on empty text.
    EXPECT_TRUE(TJSON_CCore::Estrai(q("  "), q("x"), QString()).isEmpty());
}

TEST(JsonFile, NonLatinTextIsSavedAsUtf8LinesAndReadBack)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(q("città.json"));
    // The file exists beforehand with other content, so the save has to replace it rather than add
    // to it.
    writeFile(file, "old");
    const QString text = q("{\n  \"città\": \"Москва 東京\"\n}\n");
    TJSON_CCore::SaveFile(file, text);
    // Plain line feeds are written as CR LF. The comparison is byte for byte, so a byte order mark
    // at the start would fail it.
    EXPECT_EQ(readFile(file), q("{\r\n  \"città\": \"Москва 東京\"\r\n}\r\n").toUtf8());
    // Reading does not turn the line ends back, so text that is saved and read again differs from
    // the original in its line ends.
    EXPECT_EQ(TJSON_CCore::ReadFile(file), q("{\r\n  \"città\": \"Москва 東京\"\r\n}\r\n"));
    // A file that cannot be written keeps what it had.
    EXPECT_THROW(
        TJSON_CCore::SaveFile(QDir(dir.path()).filePath(q("none/x.json")), text), plat::FileError);
    EXPECT_THROW(
        TJSON_CCore::ReadFile(QDir(dir.path()).filePath(q("missing.json"))), plat::FileError);
}

TEST(XmlAsTable, AFixtureIsReformattedAndConverted)
{
    const QString xml = q("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<clienti><!-- elenco --><cliente id=\"1\"><nome>Anna</nome>"
                          "<citta>Roma</citta></cliente><cliente id=\"2\"><nome>Bruno</nome>"
                          "<citta>Milano &amp; dintorni</citta></cliente></clienti>");
    const QString formatted = TXML_CCore::Format(xml);
    EXPECT_TRUE(formatted.startsWith(
        q("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<clienti>")))
        << formatted.toStdString();
    // Four spaces means two for each level, as nome lies two levels below the root.
    EXPECT_TRUE(formatted.contains(q("\n    <nome>Anna</nome>"))) << formatted.toStdString();
    EXPECT_TRUE(formatted.contains(q("<!-- elenco -->")));
    EXPECT_TRUE(formatted.contains(q("<cliente id=\"2\">")));
    EXPECT_TRUE(formatted.contains(q("Milano &amp; dintorni")));

    TXML_CCore core;
    core.Convert(formatted);
    plat::MemTable& t = core.FDMemTable1();
    ASSERT_TRUE(t.Active());
    // The columns come in alphabetical order, although nome precedes citta in the document, and
    // the id attribute gives no column.
    EXPECT_EQ(fieldNames(t), (QStringList { q("citta"), q("nome") }));
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(value(t, "nome"), q("Anna"));
    t.Next();
    // The entity stays escaped in the reformatted text but is decoded in the table's value.
    EXPECT_EQ(value(t, "citta"), q("Milano & dintorni"));
    // The converter's own table was let go.
    EXPECT_EQ(core.XmlToDataset1().GetDataSet(), nullptr);

    EXPECT_THROW(TXML_CCore::Format(q("<a><b></a>")), plat::Error);
    EXPECT_THROW(core.Convert(q("<a><b></a>")), plat::Error);
}

TEST(JsonCheck, FieldsFollowTheFirstObjectAndWhatDoesNotFitIsSaid)
{
    TCheckJSONDlgCore core;
    plat::MemTable t;
    // The first object sets the fields. The second lacks "c", the third element is no object, and
    // the fourth has text where a number is expected.
    core.LoadText(q(R"([{"a": 1.5, "b": true, "c": "x"}, {"a": 2, "b": false}, 7,
                        {"a": "due", "b": true, "c": "y"}])"),
        t);
    ASSERT_TRUE(t.Active());
    EXPECT_EQ(fieldNames(t), (QStringList { q("a"), q("b"), q("c") }));
    EXPECT_EQ(t.FindField(q("a"))->DataType(), plat::FieldType::ftFloat);
    EXPECT_EQ(t.FindField(q("b"))->DataType(), plat::FieldType::ftBoolean);
    EXPECT_EQ(t.FindField(q("c"))->DataType(), plat::FieldType::ftString);
    EXPECT_EQ(t.FindField(q("c"))->Size(), 250);
    // Four elements give three records: only the bare 7 is dropped. Elements with a missing or
    // unfit member still get a row.
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(value(t, "c"), q("x"));
    t.Next();
    EXPECT_TRUE(t.FindField(q("c"))->IsNull());
    const QString said = core.Problems.join(u'\n');
    // One problem each for elements 2, 3 and 4. The messages count elements from 1.
    EXPECT_EQ(core.ProblemCount, 3) << said.toStdString();
    EXPECT_TRUE(said.contains(q("Elemento 2: manca il membro \"c\""))) << said.toStdString();
    EXPECT_TRUE(said.contains(q("Elemento 3: non è un oggetto"))) << said.toStdString();
    EXPECT_TRUE(said.contains(q("Elemento 4")) && said.contains(q("due"))) << said.toStdString();

    EXPECT_THROW(core.LoadText(q(R"({"a": 1})"), t), plat::Error);
    // The table was open from the successful load above, so a refused document must also close it
    // and not leave the old records on show.
    EXPECT_FALSE(t.Active());
    EXPECT_THROW(core.LoadText(q("[1, 2]"), t), plat::Error);
    // An empty array is accepted without an exception, while an array holding no object is
    // refused. Both end with the table closed.
    core.LoadText(q("[]"), t);
    EXPECT_FALSE(t.Active());
}

TEST(JsonCheck, WholeNumbersStayExactAndLaterMembersAreNamed)
{
    TCheckJSONDlgCore core;
    plat::MemTable t;
    // The first id is 2^53 + 1, the smallest positive whole number a double cannot hold, so any
    // passage through floating point would change it.
    core.LoadText(q(R"([{"id": 9007199254740993, "n": 1},
                        {"id": -9223372036854775807, "n": 2.5, "extra": "x"},
                        {"id": null, "n": 3, "extra": "y", "more": 1}])"),
        t);
    ASSERT_TRUE(t.Active());
    EXPECT_EQ(fieldNames(t), (QStringList { q("id"), q("n") }));
    EXPECT_EQ(t.FindField(q("id"))->DataType(), plat::FieldType::ftLargeint);
    // The first object has n = 1, yet the field is a float because of the 2.5 in the second, so
    // the type takes later elements into account.
    EXPECT_EQ(t.FindField(q("n"))->DataType(), plat::FieldType::ftFloat) << "2.5 is not whole";
    t.First();
    EXPECT_EQ(t.FindField(q("id"))->AsLargeInt(), Q_INT64_C(9007199254740993));
    EXPECT_EQ(t.FindField(q("id"))->AsString(), q("9007199254740993"));
    t.Next();
    EXPECT_EQ(t.FindField(q("id"))->AsLargeInt(), -Q_INT64_C(9223372036854775807));
    t.Next();
    EXPECT_TRUE(t.FindField(q("id"))->IsNull());
    const QString said = core.Problems.join(u'\n');
    EXPECT_TRUE(said.contains(q("Elemento 2: il membro \"extra\" non è nel primo oggetto")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(q("Elemento 3: il membro \"more\""))) << said.toStdString();
    // "extra" occurs in elements 2 and 3 but is reported for the first of them only.
    EXPECT_EQ(said.count(q("extra")), 1) << "each member is named once";
}

TEST(ExtensionChange, ListedFilesAreRenamedAndATakenNameIsToldByName)
{
    QTemporaryDir dir;
    for (const char* n : { "a.txt", "b.TXT", "c.txt", "c.csv", "d.dat", "noext" })
        writeFile(QDir(dir.path()).filePath(q(n)), "x");
    EXPECT_EQ(TFChangeExtCore::Files(dir.path(), QString(), false).size(), 6);
    // An empty extension with the filter on selects files that have no extension. With the filter
    // off, as above, the extension is ignored and all six are listed.
    EXPECT_EQ(TFChangeExtCore::Files(dir.path(), QString(), true), QStringList { q("noext") });
    const QStringList txt = TFChangeExtCore::Files(dir.path(), q("txt"), true);
    // Extensions are matched without regard to case, so b.TXT is found by "txt" and keeps its
    // spelling in the list.
    EXPECT_EQ(txt, (QStringList { q("a.txt"), q("b.TXT"), q("c.txt") }));

    const auto out = TFChangeExtCore::Change(dir.path(), txt, q("csv"));
    // a.txt and b.TXT are renamed. c.txt is not, because c.csv already exists, and the failure
    // does not stop or undo the others.
    EXPECT_EQ(out.renamed, 2);
    ASSERT_EQ(out.failed.size(), 1);
    EXPECT_TRUE(out.failed[0].startsWith(q("c.txt:"))) << out.failed[0].toStdString();
    EXPECT_EQ(TFChangeExtCore::Files(dir.path(), q("csv"), true),
        (QStringList { q("a.csv"), q("b.csv"), q("c.csv") }));
    // The refused file is still there with its content. readFile gives empty bytes for a missing
    // file, so this would catch a lost one.
    EXPECT_EQ(readFile(QDir(dir.path()).filePath(q("c.txt"))), QByteArray("x"));
    // Only the part after the last dot is replaced, and an empty new extension removes the dot as
    // well.
    EXPECT_EQ(TFChangeExtCore::NewName(q("x.tar.gz"), q("tgz")), q("x.tar.tgz"));
    EXPECT_EQ(TFChangeExtCore::NewName(q("x.dat"), QString()), q("x"));
}

TEST(TextExtraction, FilterAndStartLineChooseTheLines)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(q("righe.csv"));
    writeFile(file,
        "export del 2024\r\n"
        "CODICE;NOME;CITTA\r\n"
        "A1;Anna;Roma\r\n"
        "B2;Bruno;Roma Nord\r\n"
        "A3;Carla;Milano\r\n");
    TExtraiDaFileTxtCore core;
    TExtraiDaFileTxtCore::Options o;
    o.fromLine = 2;
    plat::MemTable* t = core.Estrai(file, o);
    ASSERT_TRUE(t && t->Active());
    EXPECT_EQ(fieldNames(*t), (QStringList { q("CODICE"), q("NOME"), q("CITTA") }));
    EXPECT_EQ(t->RecordCount(), 3);

    o.filter = q("A");
    t = core.Estrai(file, o);
    ASSERT_TRUE(t->Active());
    EXPECT_EQ(t->RecordCount(), 2) << "lines that begin with A";
    o.filter = q("Roma");
    // The filter now matches anywhere in the line, which finds "Roma" and "Roma Nord". Set back to
    // false, it matches the start of a line only and finds nothing.
    o.contains = true;
    t = core.Estrai(file, o);
    EXPECT_EQ(t->RecordCount(), 2) << "lines that contain Roma";
    o.contains = false;
    t = core.Estrai(file, o);
    EXPECT_EQ(t->RecordCount(), 0) << "no line begins with Roma";

    // Without the start line the first line is taken for the names, and has no separator.
    TExtraiDaFileTxtCore::Options fromTop;
    fromTop.withoutAnalysis = true;
    fromTop.fieldSize = 60;
    t = core.Estrai(file, fromTop);
    ASSERT_TRUE(t->Active());
    EXPECT_EQ(fieldNames(*t), (QStringList { q("CODICE"), q("NOME"), q("CITTA") }));
    // The width given in the options is applied to the field as it stands.
    EXPECT_EQ(t->FindField(q("NOME"))->Size(), 60);

    // Tab separated, the separator box ignored.
    const QString tabs = QDir(dir.path()).filePath(q("tab.txt"));
    writeFile(tabs, "X\tY\r\n1\t2\r\n");
    TExtraiDaFileTxtCore::Options tab;
    tab.tab = true;
    // A semicolon is set on purpose although the file has tabs, to show that the tab option wins.
    // The importer's separator is checked for this below.
    tab.separator = q(";");
    t = core.Estrai(tabs, tab);
    EXPECT_EQ(fieldNames(*t), (QStringList { q("X"), q("Y") }));
    EXPECT_EQ(core.Importer1().CSVSeparator, q("\t"));

    const QString bin = QDir(dir.path()).filePath(q("out.bin"));
    // Save writes the table of the latest extraction, here the single record of the tab file.
    // Another table reads it back.
    core.Save(bin);
    plat::MemTable back;
    back.LoadFromFile(bin);
    EXPECT_EQ(back.RecordCount(), 1);
    // After Free there is no table left to save, so Save throws. The pointer t must not be used
    // beyond this point either.
    core.Free();
    EXPECT_THROW(core.Save(bin), plat::Error);
}

} // namespace conversiontoolstest
