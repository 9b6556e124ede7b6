// Table sources: the SQL names (FixTableName, SetAlias), each opening kind on a small fixture
// (fixed-layout cutting as a table, the line-end field included), the missing files, and the
// remote table through the endpoint tests' in-process stand-in of the remote-table client.

#include "query/core/TGeneric.h"
#include "common/TestFiles.h"
#include "endpoints/OpenSaveSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "query/QueryTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tgenerictest {

using querytest::rowsOf;
using testsupport::writeFile;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The driver decides whether a name is rewritten. CDS, MEM and an empty driver cut the name at its
// first dot and turn blanks and apostrophes into underscores, so "o'hara.2021.csv" loses both
// "2021" and "csv". CON and QVREST return the name untouched, because there the dot separates an
// owner from a table.
TEST(TGenericNames, FixTableNameAsATable)
{
    struct Case {
        const char* driverClass;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        { "CDS", "my data.cds", "my_data" },
        { "CDS", "o'hara.2021.csv", "o_hara" },
        { "MEM", "a b ", "a_b " }, // the last character is never replaced
        { "MEM", "plain", "plain" },
        { "CON", "dbo.my table", "dbo.my table" },
        { "QVREST", "sales.my table", "sales.my table" },
        { "", "x y.txt", "x_y" },
    };
    for (const Case& c : cases) {
        TGeneric g;
        // The driver must be set before the call, since FixTableName takes no other hint of the
        // kind of source.
        g.MasterDriver = q(c.driverClass);
        EXPECT_EQ(g.FixTableName(q(c.name)), q(c.expected)) << c.driverClass << " " << c.name;
    }
}

// Only the first occurrence of each mark goes: "a#b#c" becomes "ab#c", and "50%&more&" loses its
// percent sign and first ampersand but keeps the last one.
TEST(TGenericNames, SetAliasStripsOneOfEachMark)
{
    struct Case {
        const char* name;
        const char* alias;
    };
    const Case cases[] = {
        { "[Sheet1$]", "Sheet1" },
        { "a#b#c", "ab#c" },
        { "50%&more&", "50more&" },
        { "plain", "plain" },
    };
    for (const Case& c : cases) {
        TGeneric g;
        g.SetAlias(q(c.name));
        // SetAlias keeps both forms: SQLName holds the raw name and AliasName the stripped one.
        // The flag of GetTableName picks between them, true for the alias.
        EXPECT_EQ(g.SQLName, q(c.name));
        EXPECT_EQ(g.AliasName, q(c.alias));
        EXPECT_EQ(g.GetTableName(true), q(c.alias));
        EXPECT_EQ(g.GetTableName(false), q(c.name));
    }
    // Without an alias, GetTableName(true) falls back to SQLName instead of returning an empty
    // text.
    TGeneric none;
    none.SQLName = q("ORDERS");
    EXPECT_EQ(none.GetTableName(true), q("ORDERS"));
}

class FileSources : public ::testing::Test {
protected:
    // Each test gets a new fixture object, hence its own empty folder, so the same file names can
    // be used again without clashing.
    QTemporaryDir dir;
    plat::ScopedScriptedUi ui;
};

TEST_F(FileSources, FixedLayoutCuttingAsATable)
{
    querytest::writeLayout(dir.filePath(q("rec.trc")), { { "A", 3 }, { "B", 2 }, { "C", 4 } });
    struct Case {
        const char* line;
        const char* row;
    };
    // The widths 3, 2 and 4 put the field ends at 3, 5 and 9. "ABCDEFG" has 7 characters, so A and
    // B fit, while C would end at 9 and comes out empty, not as the partial "FG".
    const Case cases[] = {
        { "ABCDEFGHIJK", "ABC|DE|FGHI" }, // longer than the layout
        { "ABCDEFGHI", "ABC|DE|FGHI" }, // the last field ends at the line's end
        { "ABCDEFG", "ABC|DE|" }, // the line does not reach the third field's end
        { "ABCDE", "ABC|DE|" }, // the second field ends at the line's end
        { " A  B X  ", "A|B|X" }, // blanks trimmed at both ends
        { "", "||" },
    };
    for (const Case& c : cases) {
        // The CRLF must not count as data: "ABCDEFGHI" has to give "FGHI" in the last field,
        // without a trailing carriage return.
        writeFile(dir.filePath(q("data.txt")), QByteArray(c.line) + "\r\n");
        TGeneric g;
        // OpenTrack rewrites this argument from the file name to the table name, so it has to be
        // set afresh for every case.
        QString file = q("data.txt");
        g.OpenTrack(dir.path(), file, dir.filePath(q("rec.trc")), q("TRC"));
        ASSERT_NE(g.GetDataSet(), nullptr);
        EXPECT_EQ(rowsOf(*g.GetDataSet()), QStringList { q(c.row) }) << c.line;
        // The recorded type is TXT although TRC is passed. Name keeps the extension, while SQLName
        // and the rewritten argument lose it.
        EXPECT_EQ(g.TipoFile, q("TXT"));
        EXPECT_EQ(file, q("data"));
        EXPECT_EQ(g.Name, q("data.txt"));
        EXPECT_EQ(g.SQLName, q("data"));
        EXPECT_EQ(g.DataBaseName, dir.path());
    }
}

TEST_F(FileSources, MissingFixedLayoutFileIsAskedForOnceThenNamed)
{
    const QString layout = dir.filePath(q("rec.trc"));
    querytest::writeLayout(layout, { { "A", 2 } });
    const QString other = writeFile(dir.filePath(q("moved.txt")), "ab\ncd\n");
    {
        // The answer has to be queued before the open, which asks for the file while it runs.
        ui->answerFile(other);
        TGeneric g;
        QString file = q("gone.txt");
        g.OpenTrack(dir.path(), file, layout, q("TRC"));
        // The rows come from the file given as the answer: two lines cut by a single field of
        // width 2.
        EXPECT_EQ(rowsOf(*g.GetDataSet()), (QStringList { q("ab"), q("cd") }));
        ASSERT_EQ(ui->questions().size(), 1u);
        EXPECT_TRUE(ui->questions().front().title.contains(q("gone.txt")));
    }
    // Nobody to answer: the open fails, naming the file, and leaves no dataset.
    ui->answerFile(QString());
    TGeneric g;
    QString file = q("gone.txt");
    try {
        g.OpenTrack(dir.path(), file, layout, q("TRC"));
        // FAIL returns from the test at once, so the dataset check after the catch is reached only
        // when the open has thrown.
        FAIL() << "a missing data file opened";
    } catch (const plat::FileError& e) {
        EXPECT_TRUE(e.file().endsWith(q("gone.txt"))) << e.file().toStdString();
        EXPECT_TRUE(e.message().contains(q("gone.txt")));
    }
    EXPECT_EQ(g.GetDataSet(), nullptr);
}

TEST_F(FileSources, DelimitedTextThroughTheEndpointsReader)
{
    writeFile(dir.filePath(q("Clienti 2024.txt")), "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    TImporter imp;
    // The reader takes its separator and header setting from the importer. With field names on,
    // "ID;NOME" names the columns and does not appear among the rows.
    imp.CSVSeparator = q(";");
    imp.CSVWithFieldNames = true;
    TGeneric g;
    QString file = q("Clienti 2024.txt");
    g.OpenCSV(dir.path(), file, imp, q("TXT"));
    // The type becomes CSV even though TXT is passed, and the blank in the file name becomes an
    // underscore in the table name.
    EXPECT_EQ(g.TipoFile, q("CSV"));
    EXPECT_EQ(file, q("Clienti_2024"));
    EXPECT_EQ(rowsOf(*g.GetDataSet()), (QStringList { q("1|Anna"), q("2|Bruno") }));
}

TEST_F(FileSources, MissingDelimitedOrXmlFileIsReportedByName)
{
    TImporter imp;
    // The four openers share one contract for a missing file: they throw a FileError that names
    // it, and no dataset is left behind.
    for (const char* kind : { "CSV", "XML", "BIN", "CDS" }) {
        TGeneric g;
        QString file = q("nowhere.") + q(kind).toLower();
        try {
            if (q(kind) == q("CSV"))
                g.OpenCSV(dir.path(), file, imp, q(kind));
            else if (q(kind) == q("XML"))
                g.OpenXML(dir.path(), file, false, q(kind));
            else if (q(kind) == q("BIN"))
                g.OpenMemTableFile(dir.path(), file, q("MEM"), q(kind));
            else
                g.OpenClientDataSet(dir.path(), file, q("CDS"), q(kind));
            FAIL() << kind << ": a missing file opened as an empty table";
        } catch (const plat::FileError& e) {
            EXPECT_TRUE(e.message().contains(q("nowhere."))) << kind;
        }
        EXPECT_EQ(g.GetDataSet(), nullptr) << kind;
    }
}

TEST_F(FileSources, XmlMemoryTableClientDataSetAndCopy)
{
    writeFile(dir.filePath(q("ordini.xml")),
        "<?xml version=\"1.0\"?><r><o><id>1</id><n>a</n></o><o><id>2</id><n>b</n></o></r>");
    TGeneric x;
    QString file = q("ordini.xml");
    // Each repeated element becomes a row and its child elements the columns, so the two "o"
    // elements give "1|a" and "2|b".
    x.OpenXML(dir.path(), file, false, q("XML"));
    EXPECT_EQ(x.TipoFile, q("XML"));
    EXPECT_EQ(file, q("ordini"));
    EXPECT_EQ(rowsOf(*x.GetDataSet()), (QStringList { q("1|a"), q("2|b") }));

    plat::MemTable t;
    opensave::fillCustomers(t, { q("Anna"), q("Bruno") });
    // Both files hold the same binary content and differ only in extension, so any difference seen
    // below comes from the opener used.
    t.SaveToFile(dir.filePath(q("clienti.bin")), plat::MemTable::StorageFormat::sfBinary);
    t.SaveToFile(dir.filePath(q("clienti.cds")), plat::MemTable::StorageFormat::sfBinary);
    TGeneric m;
    file = q("clienti.bin");
    m.OpenMemTableFile(dir.path(), file, q("MEM"), q("BIN"));
    EXPECT_EQ(m.MasterDriver, q("MEM"));
    // Exactly one of the two holders is filled, depending on the opener, and GetDataSet serves
    // either of them.
    EXPECT_TRUE(m.MemTable && !m.ClientDataSet);
    EXPECT_EQ(rowsOf(*m.GetDataSet()), (QStringList { q("1|Anna"), q("2|Bruno") }));
    TGeneric c;
    file = q("CLIENTI.CDS"); // found whatever its case on disk
    c.OpenClientDataSet(dir.path(), file, q("CDS"), q("CDS"));
    EXPECT_TRUE(c.ClientDataSet && !c.MemTable);
    // The table name keeps the caller's upper case, not the case of the file found on disk.
    EXPECT_EQ(file, q("CLIENTI"));
    EXPECT_EQ(rowsOf(*c.GetDataSet()), (QStringList { q("1|Anna"), q("2|Bruno") }));

    // This opening takes its rows from a table in memory, not from a file. The type is here the
    // extension in capitals with its dot, ".BIN", unlike the "XML" recorded above.
    TGeneric copy;
    copy.OpenMemTable(q("Copia.bin"), t);
    EXPECT_EQ(copy.TipoFile, q(".BIN"));
    EXPECT_EQ(copy.SQLName, q("Copia"));
    EXPECT_EQ(rowsOf(*copy.GetDataSet()), (QStringList { q("1|Anna"), q("2|Bruno") }));
}

TEST_F(FileSources, NameLeadingOutsideTheFolderIsRefused)
{
    QTemporaryDir other;
    writeFile(other.filePath(q("x.csv")), "A\n1\n");
    TImporter imp;
    TGeneric g;
    // Both temporary folders lie side by side in the system's temporary folder, so this name leads
    // to a file that exists. The error is therefore about leaving the folder, not about a missing
    // file.
    QString file = q("../") + QFileInfo(other.path()).fileName() + q("/x.csv");
    EXPECT_THROW(g.OpenCSV(dir.path(), file, imp, q("CSV")), plat::FileError);
    EXPECT_EQ(g.GetDataSet(), nullptr);
}

// ---- The remote table ----

TEST(TGenericRemote, OpensReloadsAndQuotesThroughTheClient)
{
    opensave::ScopedRemote remote;
    opensave::fillCustomers(*remote.script->rows, { q("Anna") });
    TImporter imp;
    // The connection text has three parts separated by the character with code 4.
    imp.ConnessioneRest = q("http://srv") + QChar(4) + q("8080") + QChar(4) + q("key");
    TGeneric g;
    QString table = q("my orders");
    // The false flag opens the table for its structure only, with "WHERE 1 = 0"; Reload then sends
    // the statement without that condition.
    g.OpenRest(imp.ConnessioneRest, q("srv:8080"), false, imp, q("QVREST"), q("QVREST"), table);
    EXPECT_EQ(table, q("my orders")); // the remote kind keeps its names
    EXPECT_EQ(g.RestName, imp.ConnessioneRest);
    EXPECT_EQ(remote.script->connection, imp.ConnessioneRest);
    EXPECT_EQ(rowsOf(*g.GetDataSet()), QStringList { q("1|Anna") });

    opensave::fillCustomers(*remote.script->rows, { q("Anna"), q("Bruno") });
    EXPECT_TRUE(g.Reload());
    EXPECT_EQ(rowsOf(*g.GetDataSet()), (QStringList { q("1|Anna"), q("2|Bruno") }));
    // A name with a blank is put in double quotes in the SQL, whereas the plain ORDERS of the next
    // test is not.
    EXPECT_EQ(remote.script->statements,
        (QStringList {
            q("SELECT * FROM \"my orders\" WHERE 1 = 0"), q("SELECT * FROM \"my orders\"") }));

    // A failed fetch is the reload's failure, with the server's text.
    remote.script->fail = true;
    QString error;
    // Reload reports a failed fetch through its result and the error argument, while OpenRest
    // throws.
    EXPECT_FALSE(g.Reload(&error));
    EXPECT_EQ(error, remote.script->error);
}

TEST(TGenericRemote, FailedOpeningPassesTheServersError)
{
    opensave::ScopedRemote remote;
    remote.script->fail = true;
    TImporter imp;
    TGeneric g;
    QString table = q("ORDERS");
    try {
        // With the flag true the opening fetches the rows at once, so the only statement sent has
        // no "WHERE 1 = 0".
        g.OpenRest(q("x"), q("x"), true, imp, q("QVREST"), q("QVREST"), table);
        FAIL() << "a failed fetch opened";
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), remote.script->error);
    }
    EXPECT_EQ(g.GetDataSet(), nullptr);
    EXPECT_EQ(remote.script->statements, QStringList { q("SELECT * FROM ORDERS") });
}

} // namespace tgenerictest
