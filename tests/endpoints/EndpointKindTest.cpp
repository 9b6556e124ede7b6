// The table of endpoint kinds: every stored kind code names its kind and the kind gives the
// same text back, the endpoint's kind questions answer from it, and a text of no kind stays
// as it was stored, with none of the properties.

#include "endpoints/core/EndpointKind.h"
#include "EndpointFixture.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace endpointkindtest {

using endpoint::Driver;
using endpoint::Kind;
using testsupport::q;

namespace {

enum : unsigned {
    Tax = 1u << 0, // a tax export
    Folder = 1u << 1, // AsFolder
    Lists = 1u << 2, // the table list is the folder's files
    Select = 1u << 3, // AsSelectFolder
    File = 1u << 4, // IsFileKind
    Delim = 1u << 5, // delimited text
    Json = 1u << 6, // a JSON file
};

struct KindCase {
    const char* text; // the kind code as settings blocks store it
    Kind kind;
    const char* master; // MasterDriverOf
    unsigned props;
};

std::ostream& operator<<(std::ostream& os, const KindCase& c)
{
    return os << '"' << c.text << '"';
}

// Every stored kind code, with what the endpoint has always made of it.
const KindCase kCases[] = {
    { "", Kind::Database, "CON", 0 },
    { "ALDER", Kind::Alder, "CDS", Tax | Folder | Lists | File },
    { "BRC", Kind::Birch, "CDS", Tax | Folder | Lists | File },
    { "CDQ", Kind::Cedar, "CDS", Tax | Folder | Lists | File },
    { "DGX", Kind::Dogwood, "CDS", Tax | Folder | Lists | File },
    { "ELX", Kind::Elm, "CDS", Tax | Folder | Lists | File },
    { "CSV", Kind::Csv, "MEM", Folder | Lists | File | Delim },
    { "TXT", Kind::Txt, "MEM", File | Delim },
    { ".TXT", Kind::DotTxt, "CON", Delim },
    { "TRC", Kind::Track, "MEM", Folder | Lists | File },
    { "BIN", Kind::MemTable, "MEM", Folder | Lists | File },
    { "CDC", Kind::ClientDataSet, "CDS", Folder | Lists | File },
    { "CDS", Kind::ClientDataSetCds, "CDS", Folder | Lists | File },
    { "JSON", Kind::Json, "MEM", Folder | File | Json },
    { "CJSON", Kind::JsonStructure, "MEM", Folder | Lists | File | Json },
    { "XML", Kind::Xml, "MEM", Folder | Lists },
    { "FBC", Kind::Firebase, "MEM", 0 },
    { "QVREST", Kind::Remote, "QVREST", 0 },
    { "FDB", Kind::Firebird, "CON", 0 },
    { "mdb", Kind::Access, "CON", Select },
    { "IB", Kind::Interbase, "CON", Select },
    { "*", Kind::SQLite, "CON", Select },
    { "DB", Kind::Paradox, "CON", 0 },
};

unsigned propsOf(const endpoint::KindInfo& k)
{
    return (k.taxExport ? Tax : 0u) | (k.folder ? Folder : 0u) | (k.listsFolder ? Lists : 0u)
        | (k.selectsFile ? Select : 0u) | (k.fileKind ? File : 0u) | (k.delimited ? Delim : 0u)
        | (k.json ? Json : 0u);
}

class EndpointKindCodes : public ::testing::TestWithParam<KindCase> { };

} // namespace

TEST_P(EndpointKindCodes, TextNamesTheKindAndTheKindGivesTheTextBack)
{
    const KindCase& c = GetParam();
    const QString text = q(c.text);
    EXPECT_EQ(endpoint::kindOf(text), c.kind);
    EXPECT_EQ(endpoint::kindText(c.kind), text);
    EXPECT_EQ(endpoint::kindInfo(c.kind).kind, c.kind);
    EXPECT_EQ(propsOf(endpoint::kindInfo(text)), c.props);
    EXPECT_EQ(TImporter::MasterDriverOf(text), q(c.master));
    EXPECT_EQ(TImporter::IsFileKind(text), (c.props & File) != 0);

    TImporter imp;
    imp.TipoFile = text;
    EXPECT_EQ(imp.FileKind(), c.kind);
    EXPECT_EQ(imp.AsFolder(), (c.props & Folder) != 0);
    EXPECT_EQ(imp.AsSelectFolder(), (c.props & Select) != 0);
}

INSTANTIATE_TEST_SUITE_P(EveryStoredCode, EndpointKindCodes, ::testing::ValuesIn(kCases));

TEST(EndpointKind, EveryKindHasOneStoredCode)
{
    // Other has no text of its own; every other kind is one case above, and no two kinds
    // share a text.
    int cases = 0;
    for (int i = int(Kind::Other) + 1; i <= int(Kind::Paradox); ++i) {
        const Kind kind = Kind(i);
        const QString text = endpoint::kindText(kind);
        EXPECT_EQ(endpoint::kindOf(text), kind) << "kind " << i;
        bool listed = false;
        for (const KindCase& c : kCases)
            listed = listed || c.kind == kind;
        EXPECT_TRUE(listed) << "kind " << i << " has no case";
        ++cases;
    }
    EXPECT_EQ(cases, int(std::size(kCases)));
    EXPECT_TRUE(endpoint::kindText(Kind::Other).isEmpty());
}

TEST(EndpointKind, UnknownCodeIsOtherAndStaysAsStored)
{
    // Kind codes are compared exactly: another case or blanks name no kind.
    for (const char* text : { "XYZ", "csv", "Cdc", " CSV", "CSV ", "qvrest", "FB", "MDB" }) {
        SCOPED_TRACE(text);
        const QString code = q(text);
        EXPECT_EQ(endpoint::kindOf(code), Kind::Other);
        EXPECT_EQ(propsOf(endpoint::kindInfo(code)), 0u);
        // Read as a database kind, as it always was.
        EXPECT_EQ(TImporter::MasterDriverOf(code), q("CON"));
        TImporter imp;
        imp.TipoFile = code;
        EXPECT_EQ(imp.FileKind(), Kind::Other);
        EXPECT_FALSE(imp.AsFolder());
        EXPECT_FALSE(imp.AsSelectFolder());
        EXPECT_EQ(imp.TipoFile, code);
    }

    // A settings block holding a code of no kind gives it back unchanged.
    const QString S4 = QString(QChar(0x0004));
    const QString S1 = QString(QChar(0x0001));
    const QStringList block = { q("/data"), q("ODBCImporterOrg"), q("Paradox7"),
        q("ODBC") + S4 + q("CON") + S4 + q("ODBC") + S4 + q(" ") + S4 + q(" ") + S4, q("drv"),
        q("T") + S1 + QString(QChar(0x0008)) + S1 + q(";") + S1 };
    TImporter printing;
    ASSERT_TRUE(printing.SetParamsSaveReadOnly(block));
    EXPECT_EQ(printing.TipoFile, q("Paradox7"));
    EXPECT_EQ(printing.FileKind(), Kind::Other);
}

TEST(EndpointKind, DriverClassesByTheirStoredText)
{
    const struct {
        const char* text;
        Driver driver;
    } cases[] = {
        { "CON", Driver::Connection },
        { "MEM", Driver::Memory },
        { "CDS", Driver::ClientDataSet },
        { "CDC", Driver::ClientDataSetCdc },
        { "QVREST", Driver::Remote },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(endpoint::driverOf(q(c.text)), c.driver);
        EXPECT_EQ(endpoint::driverText(c.driver), q(c.text));
        TImporter imp;
        imp.MasterDriver = q(c.text);
        EXPECT_EQ(imp.DriverKind(), c.driver);
    }
    for (const char* text : { "", "con", "Mem", "REST" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(endpoint::driverOf(q(text)), Driver::Other);
    }
    EXPECT_TRUE(endpoint::driverText(Driver::Other).isEmpty());
}

} // namespace endpointkindtest
