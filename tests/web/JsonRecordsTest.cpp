// The streamed JSON records against the tree: every text gives, from a file and from a text in
// memory, the records the tree reader finds at the same path, or is left to the tree reader
// (which then names the fault or reads it); the converters give the same table and the same
// message from a file as from its text, with a file in another encoding, and a cancel leaves
// no table.

#include "web/core/JsonRecords.h"
#include "web/core/JsonTree.h"
#include "web/core/TJSONtoDataSet.h"
#include "web/core/TJsonToMemDataSet.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace jsonrecordstest {

namespace {

// Reads up to the first zero byte, so a text with zero bytes inside, such as UTF-16, cannot go
// through it.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The outcome of one reading in a form that can be compared: the records as strings with their
// index, so that order, numbering and content are checked together.
struct Pass {
    bool refused = false;
    JsonRecordsFound found;
    QStringList records; // "index:json"
};

// Reads by the stream and turns its refusal into a flag; other exceptions reach the test. Records
// handed over before a refusal stay in the list and found keeps its defaults, so a refused pass
// must not be compared.
Pass streamed(const JsonSource& source, const QString& path)
{
    Pass p;
    try {
        p.found = streamJsonRecords(source, path, [&p](const JsonNode& r, qint64 k) {
            p.records << QString::number(k) + u':' + r.toJson();
        });
    } catch (const JsonStreamRefused&) {
        p.refused = true;
    }
    return p;
}

// Gives the expected result by parsing the whole text first. An exception from the parser is not
// caught, so it is used with texts the tree reader accepts.
Pass fromTree(const QString& text, const QString& path)
{
    Pass p;
    const JsonNode document = parseJson(text);
    p.found = treeJsonRecords(document, path,
        [&p](const JsonNode& r, qint64 k) { p.records << QString::number(k) + u':' + r.toJson(); });
    return p;
}

// Truncate removes the longer text of an earlier case, and the file is closed on return, so a
// reader that opens it next sees all the bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The first row holds the field names, so an open table without records gives one row and a
// missing or closed one gives none. A null cell is written as "<null>" to tell it from empty text.
// The table's cursor is left at the end.
std::vector<QStringList> rowsOf(plat::MemTable* t)
{
    std::vector<QStringList> rows;
    if (!t || !t->Active())
        return rows;
    rows.push_back(t->GetFieldNames());
    t->First();
    while (!t->Eof()) {
        QStringList cells;
        for (int i = 0; i < t->FieldCount(); ++i)
            cells << (t->Fields(i)->IsNull() ? QStringLiteral("<null>") : t->Fields(i)->AsString());
        rows.push_back(cells);
        t->Next();
    }
    return rows;
}

// Gives the message of a plat::Error, or an empty string when the call succeeds, so that two calls
// can be compared in one expression.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(JsonRecords, TheStreamGivesTheTreesRecordsOrLeavesTheTextToTheTree)
{
    struct Case {
        const char* name;
        QByteArray json;
        const char* path;
        bool refused;
    };
    const QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
    // Repeated names are taken when they lie off the path, but a second "a" on the path a.b comes
    // after records under the first one were read, so the stream leaves that text to the tree. The
    // last case opens 1 + 505 = 506 arrays and closes as many: it is valid JSON, only too deep for
    // the stream.
    const std::vector<Case> cases = {
        { "records of every kind", R"([{"a":1},{"b":[1,2,{"c":null}]},3,"x",true,null])", "",
            false },
        { "a path through objects", R"({"d":{"items":[{"id":12345678901234567890}]},"e":[{}]})",
            "d.items", false },
        { "numbers as written", "[-0, 1.50, 1E+2, 2e-3, 0.1e10]", "", false },
        { "escapes and pairs", R"(["\ud83d\ude00", "a\"b\\c\/\n\t", "é€𝄞"])", "", false },
        { "a byte order mark", "\xEF\xBB\xBF {\"x\": {\"y\": \"z\"}} ", "", false },
        { "an object at the path", R"({"a":{"b":{"c":[1]}}})", "a.b", false },
        { "a scalar at the root", "42", "", false },
        { "an empty array", " [ ] ", "", false },
        { "a path naming nothing", R"({"a":{"b":1}})", "a.c", false },
        { "a path through a scalar", R"({"a":5,"b":[1]})", "a.b", false },
        { "a path under an array", R"({"a":[{"b":1}]})", "a.b", false },
        { "repeated names off the path", R"([{"k":1,"k":2}])", "", false },
        { "a repeated member of the path", R"({"a":{"b":[1]},"a":{"c":2}})", "a.b", true },
        { "a lone surrogate", R"(["\ud800"])", "", true },
        { "nesting past the stream's depth", "[" + QByteArray(505, '[') + QByteArray(506, ']'), "",
            true },
    };
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("r.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.json);
        const QString text = u8(c.json.constData());
        // The tree reads the refused cases too, so those texts have to be ones it accepts.
        const Pass tree = fromTree(text, u8(c.path));
        // The same content by three ways in: a file, decoded text and UTF-8 bytes. The stream has
        // to treat them alike, refusals included.
        for (const JsonSource& source :
            { JsonSource::file(file), JsonSource::text(text), JsonSource::utf8(c.json) }) {
            SCOPED_TRACE(source.isFile() ? "file" : source.isUtf8() ? "bytes" : "text");
            const Pass stream = streamed(source, u8(c.path));
            EXPECT_EQ(stream.refused, c.refused);
            if (stream.refused)
                continue;
            EXPECT_EQ(stream.records, tree.records);
            EXPECT_EQ(stream.found.found, tree.found.found);
            EXPECT_EQ(stream.found.kind, tree.found.kind);
            EXPECT_EQ(stream.found.records, tree.found.records);
        }
    }
    // Texts that are not JSON are the tree reader's to name.
    for (const char* bad : { "[1,]", "", "{\"a\" 1}", "[1] x", "[\"a\x01\"]" }) {
        SCOPED_TRACE(bad);
        writeFile(file, bad);
        // A trailing comma, an empty text, a missing colon, text after the value and a bare
        // control character in a string: the stream reports the same refusal for each and raises
        // no error of its own.
        EXPECT_TRUE(streamed(JsonSource::file(file), QString()).refused);
        EXPECT_TRUE(streamed(JsonSource::text(u8(bad)), QString()).refused);
    }
    EXPECT_TRUE(streamed(JsonSource::text(u8(deep.constData())), QString()).refused);
}

TEST(JsonRecords, TheConvertersGiveTheSameTableAndMessageFromAFileAsFromItsText)
{
    struct Case {
        const char* name;
        QByteArray bytes; // the file
        const char* text; // the same text, decoded
    };
    // The code page case holds the single bytes E0 and E8, which are à and è in Windows-1252 and
    // not valid UTF-8 where they stand. The UTF-16 case is 2 bytes of mark and 9 characters of 2
    // bytes, 20 in all; the length is given because the text has zero bytes inside. Its literal is
    // split before the 1, as "\01" would be read as one octal escape.
    const std::vector<Case> cases = {
        { "records with nested arrays",
            R"([{"id":1,"r":[{"q":2},{"q":3}],"o":{"p":"x"}},{"id":2,"late":true}])",
            R"([{"id":1,"r":[{"q":2},{"q":3}],"o":{"p":"x"}},{"id":2,"late":true}])" },
        { "elements that are no objects", R"([1,{"a":"b"},[2]])", R"([1,{"a":"b"},[2]])" },
        { "the legacy code page", "[{\"citt\xE0\": \"caff\xE8\"}]", "[{\"città\": \"caffè\"}]" },
        { "UTF-16 with its mark",
            QByteArray("\xFF\xFE[\0{\0\"\0a\0\"\0:\0"
                       "1\0}\0]\0",
                20),
            "[{\"a\":1}]" },
        { "a repeated member", R"({"k":[{"a":1}],"k":[{"b":2}]})",
            R"({"k":[{"a":1}],"k":[{"b":2}]})" },
        { "not JSON", "[{\"a\":1},\n {\"b\": tru}]", "[{\"a\":1},\n {\"b\": tru}]" },
    };
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("c.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.bytes);
        const QString text = u8(c.text);

        TJsonToMemDataSet fromFile;
        TJsonToMemDataSet fromText;
        const QString fileError = errorOf([&] { fromFile.LoadFromFile(file, QString()); });
        const QString textError = errorOf([&] { fromText.LoadFromString(text, QString()); });
        // The whole message is compared, so a position named in it has to be the same for the file
        // as for its decoded text.
        EXPECT_EQ(fileError, textError);
        EXPECT_EQ(rowsOf(fromFile.GetTable()), rowsOf(fromText.GetTable()));
        EXPECT_EQ(fromFile.NotObjectCount, fromText.NotObjectCount);

        plat::MemTable a;
        plat::MemTable b;
        TJSONtoDataSet adapterFile;
        TJSONtoDataSet adapterText;
        adapterFile.DataSet = &a;
        adapterText.DataSet = &b;
        adapterFile.NestedElementsDepth = adapterText.NestedElementsDepth = 2;
        // The two calls may run in either order; each adapter has its own table, so the order does
        // not matter.
        EXPECT_EQ(errorOf([&] { adapterFile.ActiveFile(file); }),
            errorOf([&] { adapterText.Active(text); }));
        EXPECT_EQ(rowsOf(&a), rowsOf(&b));
        // One side is a std::string, so the names are compared by content and not by address.
        if (c.name == std::string("not JSON")) {
            EXPECT_TRUE(fileError.startsWith(u8("Invalid JSON at position ")))
                << fileError.toStdString();
            // The first record of this text is well formed and the error comes in the second. A
            // table begun from the first record must not remain: it is closed and has no fields.
            EXPECT_FALSE(a.Active());
            EXPECT_EQ(a.FieldDefs().Count(), 0);
        } else {
            EXPECT_TRUE(fileError.isEmpty()) << fileError.toStdString();
            EXPECT_FALSE(rowsOf(&a).empty());
        }
    }
}

TEST(JsonRecords, ACancelledReadLeavesNoTable)
{
    QByteArray big = "[";
    for (int i = 0; i < 200000; ++i)
        big += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + "}";
    big += "]";
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("big.json"));
    writeFile(file, big);

    TJsonToMemDataSet expander;
    int calls = 0;
    // Returning false cancels the reading. The first call gives 1 < 2 and goes on, the second
    // gives 2 < 2 and stops, so the text has to be long enough for two calls.
    expander.Progress = [&calls](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        return ++calls < 2;
    };
    EXPECT_THROW(expander.LoadFromFile(file, QString()), JsonReadCancelled);
    // The table object still exists after a cancel, but it is closed and its field definitions are
    // gone.
    ASSERT_NE(expander.GetTable(), nullptr);
    EXPECT_FALSE(expander.GetTable()->Active());
    EXPECT_EQ(expander.GetTable()->FieldDefs().Count(), 0);

    plat::MemTable t;
    TJSONtoDataSet adapter;
    adapter.DataSet = &t;
    // Set back so that this reading, too, is cancelled at its second call and not at its first. It
    // reads from memory, where the one above read from a file.
    calls = 0;
    adapter.Progress = [&calls](qint64, qint64) { return ++calls < 2; };
    EXPECT_THROW(adapter.Active(QString::fromLatin1(big)), JsonReadCancelled);
    EXPECT_FALSE(t.Active());
    // Uncancelled, the same file gives every record.
    adapter.Progress = nullptr;
    // The adapter and table of the cancelled reading are used again, so a cancel must leave
    // nothing behind that hinders the next one.
    adapter.ActiveFile(file);
    EXPECT_EQ(t.RecordCount(), 200000);
}

} // namespace jsonrecordstest
