// The JSON converters: the text parser (numbers kept as written, positions of errors), the
// dataset converter with its root path and nesting depth, and the flat memory table with
// arrays of objects expanded into rows, as a table of small texts and the rows they give.

#include "web/core/TJsonToMemDataSet.h"
#include "web/core/JsonTree.h"
#include "web/core/TJSONtoDataSet.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

namespace {

// Turns test text into a QString, reading the bytes as UTF-8, so literals can hold escapes such as
// \xc3\xa0. It must be called with parentheses, because u8 directly before a quote is the
// language's own literal prefix.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Every row as its cells' texts ("<null>" for a null cell), in field order.
std::vector<QStringList> rowsOf(plat::MemTable* t)
{
    std::vector<QStringList> rows;
    // A missing table and a closed one both give an empty list, so a row count of 0 here does not
    // prove that the table is open.
    if (!t || !t->Active())
        return rows;
    // The walk moves the table's own cursor and leaves it at the end. A test that reads a field
    // afterwards has to position the table first.
    t->First();
    while (!t->Eof()) {
        QStringList cells;
        // The null check comes first so that a null cell and an empty text stay distinct in the
        // result.
        for (int i = 0; i < t->FieldCount(); ++i)
            cells << (t->Fields(i)->IsNull() ? QStringLiteral("<null>") : t->Fields(i)->AsString());
        rows.push_back(cells);
        t->Next();
    }
    return rows;
}

// Field names in field order, or an empty list when there is no open table. That lets a case that
// expects no columns use the same comparison as the others.
QStringList columnsOf(plat::MemTable* t)
{
    return t && t->Active() ? t->GetFieldNames() : QStringList();
}

// One text and the table it should give. Each inner list of rows holds one cell per entry of
// columns, in the same order, with "<null>" spelled out as rowsOf writes it.
struct MemCase {
    const char* name;
    const char* json;
    std::vector<const char*> columns;
    std::vector<std::vector<const char*>> rows;
};

// Builds the same type that rowsOf returns, so one comparison checks the number of rows, their
// order and each cell.
std::vector<QStringList> expectedRows(const MemCase& c)
{
    std::vector<QStringList> out;
    for (const auto& r : c.rows) {
        QStringList cells;
        for (const char* v : r)
            cells << u8(v);
        out.push_back(cells);
    }
    return out;
}

// Loads each text from its root and compares names first, then cells. Side-by-side arrays add
// their rows and are not multiplied: two elements in A and one in D give 2 + 1 = 3 rows, each
// repeating k and leaving the other array's column null.
TEST(TJsonToMemDataSet, TextsGiveTheirRows)
{
    // The expected column order is part of the check. A record's own values come first, sorted by
    // key with capitals before small letters, and the columns of expanded arrays follow, which is
    // why k stands before A.x. A column named after the array itself, such as items, appears when
    // some record gives it null or [] instead of objects.
    const MemCase cases[] = {
        { "members in key order", R"({"b":"x","a":"1"})", { "a", "b" }, { { "1", "x" } } },
        // Field names ignore case: the later of two members that differ only in case is
        // numbered.
        { "case-only differences", R"({"b":1,"B":2,"a":3})", { "B", "a", "b_2" },
            { { "2", "3", "1" } } },
        { "array of objects expands",
            R"([{"id":1,"items":[{"q":2},{"q":3}]},{"id":4,"items":[{"q":5}]}])",
            { "id", "items.q" }, { { "1", "2" }, { "1", "3" }, { "4", "5" } } },
        { "a later record without the array", R"([{"id":1,"items":[{"q":2},{"q":3}]},{"id":4}])",
            { "id", "items.q" }, { { "1", "2" }, { "1", "3" }, { "4", "<null>" } } },
        { "a later record with a null array",
            R"([{"id":1,"items":[{"q":2}]},{"id":4,"items":null}])", { "id", "items", "items.q" },
            { { "1", "<null>", "2" }, { "4", "<null>", "<null>" } } },
        { "a later record with an empty array",
            R"([{"id":1,"items":[{"q":2}]},{"id":4,"items":[]}])", { "id", "items", "items.q" },
            { { "1", "<null>", "2" }, { "4", "[]", "<null>" } } },
        { "a member only a later record has", R"([{"a":"1"},{"a":"2","z":"y"}])", { "a", "z" },
            { { "1", "<null>" }, { "2", "y" } } },
        { "arrays nested in arrays", R"([{"a":[{"b":[{"c":1},{"c":2}]}]}])", { "a.b.c" },
            { { "1" }, { "2" } } },
        // Every array of objects gives its rows, each with the record's own values.
        { "two arrays side by side", R"({"A":[{"x":1},{"x":2}],"D":[{"y":3}],"k":"v"})",
            { "k", "A.x", "D.y" },
            { { "v", "1", "<null>" }, { "v", "2", "<null>" }, { "v", "<null>", "3" } } },
        { "element members after an inner array", R"([{"o":[{"in":[{"v":1}],"after":"z"}]}])",
            { "o.after", "o.in.v" }, { { "z", "1" } } },
        { "array of scalars stays a value", R"({"n":[1,2],"s":"t"})", { "n", "s" },
            { { "[1,2]", "t" } } },
        { "nested objects flattened", R"({"p":{"name":"x","addr":{"city":"R"}}})",
            { "p.addr.city", "p.name" }, { { "R", "x" } } },
        // Objects are never lost: deeper than the flattening, empty, or where another record
        // gives the member a value of another kind, an object is its compact JSON text.
        { "objects deeper than the flattening are their JSON text",
            R"({"id":1,"o":{"o":{"o":{"o":{"o":{"o":{"o":{"o":{"o":{"o":{"x": 1}}}}}}}}}}})",
            { "id", "o.o.o.o.o.o.o.o.o.o" }, { { "1", R"({"x":1})" } } },
        { "an empty object is its JSON text", R"([{"id":1,"e":{}},{"id":2,"e":null}])",
            { "e", "id" }, { { "{}", "1" }, { "<null>", "2" } } },
        { "an object where another record has a scalar",
            R"([{"o":5},{"o":{"a":1,"b":[1, {"c":null}]}}])", { "o", "o.a", "o.b" },
            { { "5", "<null>", "<null>" },
                { R"({"a":1,"b":[1,{"c":null}]})", "1", R"([1,{"c":null}])" } } },
        // Elements that are not objects are rows of their own, in the column "value".
        { "an array of scalars", R"([1, "x", true])", { "value" },
            { { "1" }, { "x" }, { "true" } } },
        { "a mixed array of records", R"([{"ID":1}, 5, null, [1, 2], {"ID":2}])", { "ID", "value" },
            { { "1", "<null>" }, { "<null>", "5" }, { "<null>", "<null>" }, { "<null>", "[1,2]" },
                { "2", "<null>" } } },
        { "a mixed array of objects in a record", R"({"k":"v","items":[{"q":1}, 7]})",
            { "k", "items.q", "items.value" }, { { "v", "1", "<null>" }, { "v", "<null>", "7" } } },
        { "numbers, booleans and nulls as written",
            R"({"big":12345678901234567890,"f":-1.5e3,"t":true,"n":null})",
            { "big", "f", "n", "t" }, { { "12345678901234567890", "-1.5e3", "<null>", "true" } } },
        { "unicode",
            "{\"citt\xc3\xa0\":\"Z\xc3\xbcrich \\ud83d\\ude00\",\"\\u00e9\":\"\\u4e2d\\n\"}",
            { "citt\xc3\xa0", "\xc3\xa9" },
            { { "Z\xc3\xbcrich \xf0\x9f\x98\x80", "\xe4\xb8\xad\n" } } },
        { "an object without members", R"({})", {}, {} },
        { "an empty array", R"([])", {}, {} },
    };
    for (const MemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh converter for each case keeps columns of one text from reaching the next.
        TJsonToMemDataSet conv;
        conv.LoadFromString(u8(c.json), QString());
        QStringList columns;
        for (const char* col : c.columns)
            columns << u8(col);
        EXPECT_EQ(columnsOf(conv.GetTable()), columns);
        EXPECT_EQ(rowsOf(conv.GetTable()), expectedRows(c));
        if (plat::MemTable* t = conv.GetTable(); t && t->Active()) {
            for (int i = 0; i < t->FieldCount(); ++i) {
                // Fields are wide strings even for numbers and booleans. That is how
                // 12345678901234567890, too large for a signed 64-bit integer, comes back digit
                // for digit.
                EXPECT_EQ(t->Fields(i)->DataType(), plat::FieldType::ftWideString);
            }
        }
    }
}

// Every element that is not an object is noted with where it stands, the first twenty with
// their text, all of them counted.
TEST(TJsonToMemDataSet, ElementsThatAreNotObjectsAreNotedWithTheirPosition)
{
    // Positions start at $ for the whole document and count elements from 0, so $[1].items[3] is
    // the fourth element of items in the second record. A null element is noted, an empty object
    // is not, and an inner array is noted once as a whole. An array of scalars that is a member's
    // value is not noted.
    const struct {
        const char* name;
        const char* json;
        const char* root;
        std::vector<std::pair<const char*, const char*>> noted;
    } cases[] = {
        { "records", R"([{"a":1}, 5, "x", null, [1,{"b":2}], {}])", "",
            { { "$[1]", "5" }, { "$[2]", "\"x\"" }, { "$[3]", "null" },
                { "$[4]", R"([1,{"b":2}])" } } },
        { "under a root", R"({"d":{"rows":[{"a":1},2]}})", "d.rows", { { "$.d.rows[1]", "2" } } },
        { "in an array of objects", R"([{"a":1},{"items":[{"q":1},3,{"q":2},"s"]}])", "",
            { { "$[1].items[1]", "3" }, { "$[1].items[3]", "\"s\"" } } },
        { "a scalar root", R"(42)", "", { { "$", "42" } } },
        { "objects only", R"([{"a":1},{"b":[1,2]},{}])", "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJsonToMemDataSet conv;
        // The root is a dotted path of member names. Noted positions still start from the
        // document, so d.rows gives $.d.rows[1].
        conv.LoadFromString(u8(c.json), u8(c.root));
        QStringList noted;
        for (const auto& n : conv.NotObjects())
            noted << n.position + u' ' + n.json;
        QStringList expected;
        for (const auto& [position, json] : c.noted)
            expected << u8(position) + u' ' + u8(json);
        // Joining the entries into one text checks their order and number together, and a failure
        // prints them readably.
        EXPECT_EQ(noted.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // The total equals the length of the list here because no case has more than twenty such
        // elements.
        EXPECT_EQ(conv.NotObjectCount, qint64(c.noted.size()));
    }
    QString many = QStringLiteral("[");
    for (int i = 0; i < 30; ++i)
        many += QString::number(i) + u',';
    // The closing object follows the last comma of the loop. Without it the text would end in a
    // trailing comma, which JSON does not allow.
    many += QStringLiteral("{\"a\":1}]");
    TJsonToMemDataSet conv;
    conv.LoadFromString(many, QString());
    EXPECT_EQ(conv.NotObjects().size(), 20u);
    EXPECT_EQ(conv.NotObjectCount, 30);
    // The limit on notes does not limit rows: 30 numbers and one object make 31.
    EXPECT_EQ(conv.GetTable()->RecordCount(), 31);
}

// A column is as wide as the longest value any record gives it; no value is cut.
TEST(TJsonToMemDataSet, ColumnsTakeTheLongestValue)
{
    // Both lengths exceed 255, and the longer value comes second, so a width taken from the first
    // record alone would fail.
    const QString first(300, u'a');
    const QString later(400, u'b');
    TJsonToMemDataSet conv;
    conv.LoadFromString(
        QStringLiteral(R"([{"v":"%1","s":"x"},{"v":"%2","s":"y"}])").arg(first, later), QString());
    plat::MemTable* t = conv.GetTable();
    ASSERT_TRUE(t && t->Active());
    EXPECT_EQ(t->FieldByName(QStringLiteral("v"))->Size(), 400);
    // One-letter values still give a width of 255, the size a column has when nothing longer needs
    // more.
    EXPECT_EQ(t->FieldByName(QStringLiteral("s"))->Size(), 255);
    t->Last();
    EXPECT_EQ(t->FieldByName(QStringLiteral("v"))->AsString(), later);
}

TEST(TJsonToMemDataSet, LoadsReplaceTheTableAndBadTextsNameThePosition)
{
    // One converter serves all the loads below, since the test is about what a load leaves behind
    // for the next one.
    TJsonToMemDataSet conv;
    EXPECT_EQ(conv.GetTable(), nullptr);
    conv.LoadFromString(QStringLiteral(R"({"a":1})"), QString());
    conv.LoadFromString(QStringLiteral(R"({"z":2})"), QString());
    // The column a of the first load is gone, so a load starts over and does not add to the
    // earlier table.
    EXPECT_EQ(columnsOf(conv.GetTable()), QStringList { QStringLiteral("z") });

    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        { "", "Invalid JSON at position 1 (line 1, column 1): a value is missing" },
        { R"({"a":1,})",
            "Invalid JSON at position 8 (line 1, column 8): a member name is missing" },
        { "[1,\n 2 x]", "Invalid JSON at position 8 (line 2, column 4): ',' or ']' expected" },
        { R"({"a":"b)", "Invalid JSON at position 8 (line 1, column 8): the string is not closed" },
        { "{} {}", "Invalid JSON at position 4 (line 1, column 4): text after the value" },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            conv.LoadFromString(u8(b.text), QString());
            // Reached when no exception was thrown; without it a bad text that loads would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const plat::Error& e) {
            EXPECT_EQ(e.message(), u8(b.message));
        }
        // The failed load leaves a table without columns.
        ASSERT_NE(conv.GetTable(), nullptr);
        EXPECT_FALSE(conv.GetTable()->Active());
    }
}

TEST(TJSONtoDataSet, RootPathsDepthsAndReloads)
{
    // The caller owns this table and the converter fills it through DataSet. Declared first, it is
    // destroyed after the converter that points to it.
    plat::MemTable table;
    TJSONtoDataSet conv;
    conv.DataSet = &table;
    EXPECT_EQ(conv.StringFieldSize, 255);
    EXPECT_EQ(conv.NestedElementsDepth, 0);

    const QString text = QStringLiteral(
        R"({"items":{"name":[{"n":"a","o":{"k":1}},{"n":"b","extra":"e"}]},"top":"t"})");
    // With no root set, the outer object is the single record, and at depth 0 its member items
    // stays one column.
    conv.Active(text);
    EXPECT_EQ(conv.FieldRoot(), QString());
    EXPECT_EQ(columnsOf(&table), (QStringList { QStringLiteral("items"), QStringLiteral("top") }));
    EXPECT_EQ(rowsOf(&table).size(), 1u);

    conv.ActiveField(QStringLiteral("items"));
    EXPECT_EQ(conv.FieldRoot(), QStringLiteral("items"));
    // The name is taken relative to the current root, so name after items gives items.name.
    conv.ActiveField(QStringLiteral("name"));
    EXPECT_EQ(conv.FieldRoot(), QStringLiteral("items.name"));
    EXPECT_EQ(conv.StringJson(), text);
    // Stepping down with ActiveField moves FieldRoot but leaves the RootElement setting as it was.
    EXPECT_EQ(conv.RootElement, QString());
    // Depth 0: the nested object stays text; a member only the second element has still
    // gets its column.
    EXPECT_EQ(columnsOf(&table),
        (QStringList { QStringLiteral("n"), QStringLiteral("o"), QStringLiteral("extra") }));
    EXPECT_EQ(rowsOf(&table),
        (std::vector<QStringList> {
            { u8("a"), u8(R"({"k":1})"), u8("<null>") }, { u8("b"), u8("<null>"), u8("e") } }));

    // These settings are made before Active is called, which loads the text with them: at depth 2
    // the column o gives way to o.k.
    conv.NestedElementsDepth = 2;
    conv.RootElement = QStringLiteral("items.name");
    conv.StringFieldSize = 10;
    conv.Active(text);
    EXPECT_EQ(columnsOf(&table),
        (QStringList { QStringLiteral("n"), QStringLiteral("o.k"), QStringLiteral("extra") }));
    EXPECT_EQ(table.FieldByName(QStringLiteral("n"))->Size(), 10);

    // A root that names nothing gives no rows; text that is not JSON leaves the table closed
    // without definitions, with the new text and root kept.
    conv.RootElement = QStringLiteral("missing");
    conv.Active(text);
    EXPECT_EQ(rowsOf(&table).size(), 0u);
    conv.RootElement = QStringLiteral("r");
    EXPECT_THROW(conv.Active(QString()), plat::Error);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.FieldDefs().Count(), 0);
    EXPECT_EQ(conv.FieldRoot(), QStringLiteral("r"));
    EXPECT_EQ(conv.StringJson(), QString());
}

TEST(JsonTree, KeepsOrderAndWritesCompactText)
{
    // The byte order mark, the space after it and the final line break are all accepted around the
    // value.
    const JsonNode n = parseJson(QString(QChar(0xFEFF))
        + QStringLiteral(" {\"z\":[1,2.50,{\"q\":\"a\\\"b\"}],\"a\":false}\n"));
    ASSERT_TRUE(n.isObject());
    // Members keep the order of the text, so z stays ahead of a.
    EXPECT_EQ(n.members.at(0).first, QStringLiteral("z"));
    // The number keeps its written form, 2.50 with its last zero, and the quote inside the string
    // is escaped again.
    EXPECT_EQ(n.toJson(), QStringLiteral(R"({"z":[1,2.50,{"q":"a\"b"}],"a":false})"));
}

} // namespace
