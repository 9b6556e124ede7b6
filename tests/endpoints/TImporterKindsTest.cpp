// The kind captions of both sides and what each one makes of an endpoint.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/DriverLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace timporterkindstest {

namespace {

// Packing the flags into one number lets a single comparison cover all six, so a flag left on by
// mistake fails as well as one that is missing. A failure prints the sum: F | L is 1 + 2 = 3, and
// D | FD | N is 4 + 8 + 16 = 28.
enum : unsigned {
    F = 1u << 0, // IsFile
    L = 1u << 1, // bUseLocalSQL
    D = 1u << 2, // IsDatabase
    FD = 1u << 3, // IsFileDatabase
    N = 1u << 4, // NativeDriver
    O = 1u << 5, // IsODBC
};

// One row holds what choosing a caption must leave in the endpoint. The flags and the two folder
// answers are separate columns because one does not follow from the other: "Firebase Cloud" has
// the same F | L as "CSV,TXT", yet AsFolder() is false for it.
struct KindCase {
    const char* caption;
    int origin; // 1-based position in the origin list
    // The two numberings agree up to 17. Here JSON and Firebase Cloud take 18 and 19, which moves
    // PostgreSQL from 18 to 20. XML Connector is then left out, so from Sybase on the shift is
    // one: 22 becomes 23.
    int dest; // in the destination and lookup list; 0 when not offered
    const char* tipoFile;
    const char* filtro;
    const char* master;
    const char* mapping;
    const char* driverBase; // DriverID without the component name; "" for none
    unsigned flags;
    bool asFolder;
    bool asSelectFolder;
};

// Rows stand in origin order, so the origin column runs from 1 to 29 without gaps. A new kind
// needs a row here, new positions for the captions after it in both columns, and new totals in
// EachSideOffersItsCaptionsInOrder.
const KindCase kCases[] = {
    { "ALDER Export DB", 1, 1, "ALDER", "ALDER files (*.alder)|*.ALDER", "CDS", "CDS", "", F | L,
        true, false },
    { "BIRCH Export DB", 2, 2, "BRC", "BIRCH files (*.brc)|*.BRC", "CDS", "CDS", "", F | L, true,
        false },
    { "CEDAR Export DB", 3, 3, "CDQ", "CEDAR files (*.cdq)|*.CDQ", "CDS", "CDS", "", F | L, true,
        false },
    { "DOGWOOD Export DB", 4, 4, "DGX", "DOGWOOD files (*.dgx)|*.DGX", "CDS", "CDS", "", F | L,
        true, false },
    { "ELM Export DB", 5, 5, "ELX", "ELM files (*.elx)|*.ELX", "CDS", "CDS", "", F | L, true,
        false },
    { "CSV,TXT", 6, 6, "CSV", "CSV files (*.csv)|*.CSV", "MEM", "MEM", "", F | L, true, false },
    { "TXT with track", 7, 7, "TRC", "TXT files (*.TXT)|*.TXT", "MEM", "MEM", "", F | L, true,
        false },
    { "Firebird Native", 8, 8, "FDB", "firebird files (*.fdb)|*.FDB", "CON", "FB", "FB", D | FD | N,
        false, false },
    { "MS SQLSERVER Native", 9, 9, "", "", "CON", "MSSQL", "MSSQL", D | N, false, false },
    { "MS Access Native", 10, 10, "mdb",
        "MS Access files (*.mdb)|*.mdb|MS Access files (*.accdb)|*.accdb|All files (*.*)|*.*",
        "CON", "MDB", "MSACC", D | FD | N, false, true },
    { "Oracle Native", 11, 11, "", "", "CON", "Ora", "Ora", D | N, false, false },
    { "Interbase Native", 12, 12, "IB", "Interbase files (*.IB)|*.IB", "CON", "IB", "IB",
        D | FD | N, false, true },
    { "MYSQL Native", 13, 13, "", "", "CON", "MYSQL", "MYSQL", D | N, false, false },
    { "SQLLite Native", 14, 14, "*", "SQLLite files (*.*)|*.*", "CON", "SQLLite", "SQLLite",
        D | FD | N, false, true },
    // Without an ODBC link (an endpoint never activated) the ODBC kind has no identifier.
    { "ODBC", 15, 15, "", "", "CON", "ODBC", "", D | FD, false, false },
    { "FDMemDataSet *.bin", 16, 16, "BIN", "FDMemDataSet (*.bin)|*.BIN", "MEM", "MEM", "", F | L,
        true, false },
    { "ClientDataSet *.cdc *.cds", 17, 17, "CDC", "ClientDataSet (*.cdc)|*.CDC|(*.cds)|*.CDS",
        "CDC", "CDC", "", F | L, true, false },
    { "PostgreSQL Native", 18, 20, "", "", "CON", "PG", "PG", D | N, false, false },
    { "REST BRENVALE", 19, 21, "QVREST", "*", "QVREST", "REST", "", L, false, false },
    { "CData Connector", 20, 22, "", "", "CON", "CDATA", "CDataExcel", D | N, false, false },
    { "XML Connector", 21, 0, "XML", "XML files (*.xml)|*.XML", "MEM", "XML", "", F | L, true,
        false },
    { "Sybase Native", 22, 23, "", "", "CON", "SYB", "SYB", D | N, false, false },
    { "DataSnap Server", 23, 24, "", "", "CON", "DS", "DS", D | N, false, false },
    { "Teradata Native", 24, 25, "", "", "CON", "TR", "TR", D | N, false, false },
    { "Mongo Native", 25, 26, "", "", "CON", "Mongo", "Mongo", D | N, false, false },
    { "DB2 Native", 26, 27, "", "", "CON", "DB2", "DB2", D | N, false, false },
    { "Informix Native", 27, 28, "", "", "CON", "IF", "IF", D | N, false, false },
    { "JSON", 28, 18, "CJSON", "Struttura file JSON files (*.cjson)|*.CJSON", "MEM", "JSON", "",
        F | L, true, false },
    { "Firebase Cloud", 29, 19, "FBC", "Struttura file FBC files (*.FBC)|*.FBC", "MEM", "FBC", "",
        F | L, false, false },
};

unsigned flagsOf(const TImporter& imp)
{
    return (imp.IsFile ? F : 0u) | (imp.bUseLocalSQL ? L : 0u) | (imp.IsDatabase ? D : 0u)
        | (imp.IsFileDatabase ? FD : 0u) | (imp.NativeDriver ? N : 0u) | (imp.IsODBC ? O : 0u);
}

// The CData kind names its identifier without the component name.
QString expectedDriverID(const KindCase& c, const QString& component)
{
    // An empty base has to stay empty. Without that test a file kind would be expected to have the
    // identifier "ImporterOrg" instead of none.
    const QString base = QString::fromLatin1(c.driverBase);
    if (base.isEmpty() || base.startsWith(QLatin1String("CData")))
        return base;
    return base + component;
}

// An endpoint with its kind chooser bound, as the selection dialogs set it up.
struct Endpoint {
    // The side is set before the chooser is bound, because binding fills the list and the captions
    // depend on the side. The name matters too: it becomes the tail of the driver identifiers, as
    // in "FBImporterOrg".
    explicit Endpoint(TTipoLista side, const char* name = "ImporterOrg")
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
        imp.Driver = &odbc;
    }
    // The endpoint keeps the addresses of the two lists beside it, so an Endpoint is built in
    // place and used there, not copied or moved.
    TImporter imp;
    ChoiceListModel kinds;
    ChoiceListModel odbc;
};

// The same row is tested once for each side that offers it, so the side travels with the row
// instead of being a column of the table.
struct SideCase {
    KindCase kind;
    TTipoLista side;
};

// Every caption on every side that offers it.
std::vector<SideCase> sideCases()
{
    // The dest column serves both the destination and the lookup side, and 0 drops the row there.
    // That makes 29 + 28 + 28 = 85 cases.
    std::vector<SideCase> out;
    for (TTipoLista side : { tlOrigine, tlDestinazione, tlLookup })
        for (const KindCase& c : kCases)
            if ((side == tlOrigine ? c.origin : c.dest) > 0)
                out.push_back({ c, side });
    return out;
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SideCase. Without it a failing case would be shown as raw bytes instead of its caption and
// side.
void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << '"' << c.kind.caption << "\" side " << int(c.side);
}

class KindTable : public ::testing::TestWithParam<SideCase> { };

TEST_P(KindTable, CaptionSetsItsCodesFlagsAndPosition)
{
    const KindCase& c = GetParam().kind;
    const TTipoLista side = GetParam().side;
    const int position = side == tlOrigine ? c.origin : c.dest;

    Endpoint e(side, side == tlOrigine ? "ImporterOrg" : "ImporterDest");
    // Positions in the table count from 1 and list rows from 0. value() gives an empty string for
    // a row past the end, so a short list fails here with a readable message, and the assertion
    // stops the case before a wrong row is chosen.
    ASSERT_EQ(e.kinds.items().value(position - 1), QString::fromLatin1(c.caption));

    // Choosing must run the kind change even when the row does not move. "ALDER Export DB" is row
    // 0, which binding has already selected, and its codes are still expected to appear after
    // choose(0).
    e.kinds.choose(position - 1);
    const TImporter& imp = e.imp;
    EXPECT_EQ(imp.TipoFile, QString::fromLatin1(c.tipoFile));
    EXPECT_EQ(imp.FiltroFile, QString::fromLatin1(c.filtro));
    EXPECT_EQ(imp.GetMasterDriver(), QString::fromLatin1(c.master));
    EXPECT_EQ(imp.GetMappingName(), QString::fromLatin1(c.mapping));
    // With the destination name, "Firebird Native" gives "FB" + "ImporterDest", so the expectation
    // follows the name set on the endpoint and not a fixed string.
    EXPECT_EQ(imp.GetDriverID(), expectedDriverID(c, imp.Name()));
    EXPECT_EQ(imp.GetDriver(), imp.GetDriverID());
    EXPECT_EQ(flagsOf(imp), c.flags);
    EXPECT_EQ(imp.AsFolder(), c.asFolder);
    EXPECT_EQ(imp.AsSelectFolder(), c.asSelectFolder);
}

INSTANTIATE_TEST_SUITE_P(BothSides, KindTable, ::testing::ValuesIn(sideCases()));

TEST(KindLists, EachSideOffersItsCaptionsInOrder)
{
    Endpoint org(tlOrigine), dest(tlDestinazione), look(tlLookup);
    // The sizes are asserted, not just expected, because first(), last() and at() below need a
    // list that is long enough.
    ASSERT_EQ(org.kinds.count(), 29);
    EXPECT_EQ(org.kinds.items().first(), QStringLiteral("ALDER Export DB"));
    EXPECT_EQ(org.kinds.items().last(), QStringLiteral("Firebase Cloud"));

    ASSERT_EQ(dest.kinds.count(), 28);
    EXPECT_FALSE(dest.kinds.items().contains(QStringLiteral("XML Connector")));
    // Index 17 is position 18 of the dest column, the first place where the two lists differ.
    EXPECT_EQ(dest.kinds.items().at(17), QStringLiteral("JSON"));
    EXPECT_EQ(look.kinds.items(), dest.kinds.items());

    // Every caption of the table is offered, and nothing else.
    for (const KindCase& c : kCases) {
        // With the sizes checked above, one hit for each of the 29 captions leaves no room for a
        // duplicate or an unknown entry in the origin list.
        EXPECT_EQ(org.kinds.items().count(QString::fromLatin1(c.caption)), 1) << c.caption;
        EXPECT_EQ(dest.kinds.items().count(QString::fromLatin1(c.caption)), c.dest ? 1 : 0)
            << c.caption;
    }
}

TEST(KindLists, BindingSelectsTheFirstWithoutChangingTheKind)
{
    TImporter imp;
    int raised = 0;
    imp.OnChangeDriver = [&](QObject*) { ++raised; };
    ChoiceListModel kinds;
    // An entry put in beforehand shows that binding replaces the content: had it only appended,
    // "stale" would be the text at index 0.
    kinds.addItem(QStringLiteral("stale"));
    imp.SetOrgDriver(&kinds);
    EXPECT_TRUE(kinds.dropDownList());
    EXPECT_EQ(kinds.currentIndex(), 0);
    EXPECT_EQ(kinds.currentText(), QStringLiteral("ALDER Export DB"));
    // Selecting the first row during binding is silent. The chooser then shows a caption while the
    // endpoint has no kind, and this lasts until a choice is made or DriverChange() is called.
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(imp.TipoFile.isEmpty());
    EXPECT_TRUE(imp.GetMasterDriver().isEmpty());

    // Unbinding leaves the list alone and forgets it.
    imp.SetOrgDriver(nullptr);
    EXPECT_EQ(imp.GetOrgDriver(), nullptr);
    // The list still has "ALDER Export DB" selected. If the endpoint had kept its pointer, this
    // call would read that caption and fill TipoFile.
    imp.DriverChange();
    EXPECT_TRUE(imp.TipoFile.isEmpty());
}

TEST(DriverChange, RaisesOnChangeDriverForEveryCaptionWithTheEndpointAsSender)
{
    Endpoint e(tlOrigine);
    std::vector<QObject*> senders;
    e.imp.OnChangeDriver = [&](QObject* s) { senders.push_back(s); };

    e.kinds.choose(QStringLiteral("Firebird Native"));
    e.kinds.choose(QStringLiteral("CSV,TXT"));
    // A caption of no kind still raises, and leaves the endpoint without a kind.
    e.kinds.choose(QStringLiteral("Firebird Native"));
    // Emptying and refilling the bound list must not count as a kind change. The four senders
    // expected below are the four choose() calls alone.
    e.kinds.clear();
    e.kinds.addItem(QStringLiteral("No such kind"));
    e.kinds.choose(0);

    ASSERT_EQ(senders.size(), 4u);
    for (QObject* s : senders)
        EXPECT_EQ(s, &e.imp);
    // The kind before was Firebird, which had filled these codes and set three flags, so empty
    // values here mean they were cleared and not just left unset.
    EXPECT_TRUE(e.imp.TipoFile.isEmpty());
    EXPECT_TRUE(e.imp.FiltroFile.isEmpty());
    EXPECT_TRUE(e.imp.GetDriverID().isEmpty());
    EXPECT_TRUE(e.imp.GetMasterDriver().isEmpty());
    EXPECT_TRUE(e.imp.GetMappingName().isEmpty());
    EXPECT_EQ(flagsOf(e.imp), 0u);
}

TEST(DriverChange, DriverIdentifiersAreDistinctPerEndpointAndReachTheConnection)
{
    Endpoint org(tlOrigine, "ImporterOrg"), dest(tlDestinazione, "ImporterDest");
    plat::Connection conn;
    // Only the origin endpoint gets a connection, so the name that conn shows can come only from
    // it. The destination still builds its identifier without one.
    org.imp.Connection = &conn;
    org.kinds.choose(QStringLiteral("Firebird Native"));
    dest.kinds.choose(QStringLiteral("Firebird Native"));
    EXPECT_EQ(org.imp.GetDriverID(), QStringLiteral("FBImporterOrg"));
    EXPECT_EQ(dest.imp.GetDriverID(), QStringLiteral("FBImporterDest"));
    EXPECT_EQ(conn.DriverName(), QStringLiteral("FBImporterOrg"));
    // The identifier resolves to the driver of the kind.
    EXPECT_EQ(conn.driver().kind, plat::DriverKind::Firebird);

    // A bound link's identifier is the one used.
    org.imp.LinkPostgres = new DriverLink(&org.imp, QStringLiteral("PG"), QStringLiteral("X"));
    // The link was built from "PG" and "X", so the identifier becomes "PGX" where the endpoint's
    // own name would have given "PGImporterOrg".
    org.kinds.choose(QStringLiteral("PostgreSQL Native"));
    EXPECT_EQ(org.imp.GetDriverID(), QStringLiteral("PGX"));
    EXPECT_EQ(conn.DriverName(), QStringLiteral("PGX"));
    EXPECT_FALSE(org.imp.IsODBCDriver());
}

TEST(DriverChange, CDataKindUsesTheConnectorAtCDataIndex)
{
    Endpoint e(tlOrigine);
    // The index is set before the kind is chosen because the identifier is built during the kind
    // change.
    e.imp.CDataIndex = 3;
    e.kinds.choose(QStringLiteral("CData Connector"));
    // The blank of "Google Sheets" is dropped in the identifier, while CDataDriverName(3) keeps
    // it.
    EXPECT_EQ(e.imp.GetDriverID(), QStringLiteral("CDataGoogleSheets"));
    EXPECT_EQ(TImporter::CDataDriverName(0), QStringLiteral("Excel"));
    EXPECT_EQ(TImporter::CDataDriverName(3), QStringLiteral("Google Sheets"));
    // Valid indexes run from 0 to 14. The next one gives an empty name instead of an error.
    EXPECT_EQ(TImporter::CDataDriverName(14), QStringLiteral("Azure Tables"));
    EXPECT_TRUE(TImporter::CDataDriverName(15).isEmpty());
}

// A kind change never keeps the flags of the kind before it: NativeDriver included, which a
// file kind chosen after a database kind would otherwise still claim.
TEST(DriverChange, NativeDriverDoesNotSurviveAKindChange)
{
    Endpoint e(tlOrigine);
    e.kinds.choose(QStringLiteral("Firebird Native"));
    // The flag is asserted as set first, otherwise its absence after the file kind would prove
    // nothing.
    ASSERT_TRUE(e.imp.NativeDriver);
    e.kinds.choose(QStringLiteral("CSV,TXT"));
    EXPECT_FALSE(e.imp.NativeDriver);
    EXPECT_FALSE(e.imp.IsDatabase);
    EXPECT_FALSE(e.imp.IsFileDatabase);
    EXPECT_TRUE(e.imp.GetDriverID().isEmpty());
    EXPECT_EQ(flagsOf(e.imp), F | L);
}

// The ODBC kind with a link: the driver chooser is filled with the installed drivers, the
// first is taken, and the filter and kind code follow the driver's name.
TEST(DriverChange, OdbcKindFillsTheDriverListAndFollowsTheChosenDriver)
{
    QObject owner;
    // The endpoint is a child of owner and is deleted with it. The ODBC link is expected to get
    // that same parent, which makes it a sibling of the endpoint and not its child.
    auto* imp = new TImporter(&owner);
    imp->SetName(QStringLiteral("ImporterOrg"));
    ChoiceListModel kinds, odbc;
    imp->SetOrgDriver(&kinds);
    imp->Driver = &odbc;
    // The driver list comes through a replaceable function, so the result does not depend on what
    // is installed on the machine running the test.
    imp->ListODBCDrivers = [] {
        return QStringList { QStringLiteral("Paradox Driver (*.DB)"), QStringLiteral("SQLite3") };
    };
    // This has to come before the ODBC kind is chosen: without a link that kind has no identifier.
    // The driver list is still empty here, and the call must cope with that.
    imp->DriverODBCChange(); // the link the activation makes
    ASSERT_NE(imp->LinkODBC, nullptr);
    EXPECT_EQ(imp->LinkODBC->parent(), &owner);

    // Passing through a native kind first means a NativeDriver flag that was not cleared would
    // show up in the flags compared below.
    kinds.choose(QStringLiteral("Firebird Native"));
    kinds.choose(QStringLiteral("ODBC"));
    EXPECT_EQ(odbc.items(), imp->ListODBCDrivers());
    EXPECT_EQ(odbc.currentIndex(), 0);
    EXPECT_TRUE(odbc.visible());
    EXPECT_EQ(imp->LinkODBC->ODBCDriver, QStringLiteral("Paradox Driver (*.DB)"));
    EXPECT_EQ(imp->GetDriverID(), QStringLiteral("ODBCImporterOrg"));
    // The name is cut at the parenthesis, with the blank before it kept, and the pattern inside is
    // put in lower case: "Paradox Driver " and "*.db".
    EXPECT_EQ(imp->FiltroFile, QStringLiteral("Paradox Driver |*.db"));
    EXPECT_EQ(imp->TipoFile, QStringLiteral("DB"));
    // IsFile comes from the Paradox driver, not from the ODBC kind, whose own flags are D | FD and
    // O. Choosing the second driver below takes IsFile away again.
    EXPECT_EQ(flagsOf(*imp), O | D | FD | F);

    odbc.choose(1);
    EXPECT_EQ(imp->LinkODBC->ODBCDriver, QStringLiteral("SQLite3"));
    // A name without a parenthesis serves as both halves of the filter, the second one in lower
    // case.
    EXPECT_EQ(imp->FiltroFile, QStringLiteral("SQLite3|sqlite3"));
    EXPECT_TRUE(imp->TipoFile.isEmpty());
    EXPECT_FALSE(imp->IsFile);

    // A later file kind hides the driver chooser again.
    kinds.choose(QStringLiteral("CSV,TXT"));
    EXPECT_FALSE(odbc.visible());
}

struct FilterCase {
    const char* driverName;
    const char* filter;
    bool paradox;
};

// The pattern text ends at the first ")" or at the end of the name. After a "," blanks are dropped
// and the parts are joined with ";", but a blank before the first pattern stays, as in "First |
// *.a;*.b". Empty parentheses give no "|" at all. The word Paradox matches in any case, but
// standing only inside the parentheses is not enough.
const FilterCase kFilters[] = {
    { "Sample Driver (*.ABC, *.xyz)", "Sample Driver |*.abc;*.xyz", false },
    { "SQL Server", "SQL Server|sql server", false },
    // Only a split at "," that yields nothing falls back to ";".
    { "Semicolons (*.A;  *.B)", "Semicolons |*.a;  *.b", false },
    { "Unclosed (*.ONE, *.Two", "Unclosed |*.one;*.two", false },
    { "Empty ()", "Empty ", false },
    { "First ( *.a,   *.b)", "First | *.a;*.b", false },
    { "Trailing (*.a) rest (x)", "Trailing |*.a", false },
    { "Microsoft ParaDox Driver (*.db )", "Microsoft ParaDox Driver |*.db ", true },
    { "Driver for (Paradox files)", "Driver for |paradox files", false },
    { "", "", false },
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << '"' << c.driverName << '"';
}

class OdbcFilter : public ::testing::TestWithParam<FilterCase> { };

TEST_P(OdbcFilter, DriverNameGivesFilterAndKindCode)
{
    const FilterCase& c = GetParam();
    const QString name = QString::fromUtf8(c.driverName);
    EXPECT_EQ(TImporter::ODBCFileFilter(name), QString::fromUtf8(c.filter));

    TImporter imp;
    ChoiceListModel odbc;
    odbc.addItem(name);
    // The row is selected before the list is handed to the endpoint, so the explicit
    // DriverODBCChange() call below is what produces the results.
    odbc.setCurrentIndex(0);
    imp.Driver = &odbc;
    // Both values are set wrong on purpose. For a driver other than Paradox the call has to reset
    // them, and for Paradox it has to replace "stale" with "DB".
    imp.IsFile = true;
    imp.TipoFile = QStringLiteral("stale");
    imp.DriverODBCChange();
    EXPECT_EQ(imp.FiltroFile, QString::fromUtf8(c.filter));
    EXPECT_EQ(imp.IsFile, c.paradox);
    EXPECT_EQ(imp.TipoFile, c.paradox ? QStringLiteral("DB") : QString());
}

INSTANTIATE_TEST_SUITE_P(Names, OdbcFilter, ::testing::ValuesIn(kFilters));

// Restoring a kind from stored settings gives it the same flags a kind change would, for
// every caption, whatever kind the endpoint held before.
TEST(UpdateLocalSQL, RestoredKindHasTheFlagsOfItsCaptionOnly)
{
    // Between them the three earlier kinds set all six flags: the file kind F and L, Firebird D,
    // FD and N, ODBC O. A flag that was not cleared would therefore show for some caption.
    for (const char* before : { "CSV,TXT", "Firebird Native", "ODBC" }) {
        for (const KindCase& c : kCases) {
            TImporter imp;
            imp.UpdateLocalSQL(QString::fromLatin1(before));
            // Restoring touches the flags only. The file code is expected to survive, and the
            // master driver stays empty because no kind change ran.
            imp.TipoFile = QStringLiteral("keep");
            imp.UpdateLocalSQL(QString::fromLatin1(c.caption));
            // The ODBC kind is ODBC whether or not its link exists yet.
            const unsigned expected = c.flags | (QLatin1String(c.caption) == "ODBC" ? O : 0u);
            EXPECT_EQ(flagsOf(imp), expected) << c.caption << " after " << before;
            EXPECT_EQ(imp.TipoFile, QStringLiteral("keep"));
            EXPECT_TRUE(imp.GetMasterDriver().isEmpty());
        }
    }
    TImporter imp;
    imp.UpdateLocalSQL(QStringLiteral("Firebird Native"));
    imp.UpdateLocalSQL(QStringLiteral("No such kind"));
    // An unknown caption clears the flags of the kind before it instead of keeping them.
    EXPECT_EQ(flagsOf(imp), 0u);
}

TEST(KindPredicates, FolderAndSingleFileCodes)
{
    // The code is written straight into a new endpoint, so the answers depend on TipoFile alone.
    // The comparison is case-sensitive: "CSV" is a folder kind but "csv" is not, and "mdb" selects
    // a single file but "MDB" does not.
    struct {
        const char* code;
        bool folder;
        bool single;
    } const codes[] = { { "JSON", true, false }, { "CDS", true, false }, { "FBC", false, false },
        { "QVREST", false, false }, { "FDB", false, false }, { "DB", false, false },
        { "csv", false, false }, { "MDB", false, false }, { "", false, false } };
    for (const auto& c : codes) {
        TImporter imp;
        imp.TipoFile = QString::fromLatin1(c.code);
        EXPECT_EQ(imp.AsFolder(), c.folder) << c.code;
        EXPECT_EQ(imp.AsSelectFolder(), c.single) << c.code;
    }
}

TEST(KindPredicates, IsODBCDriverNeedsAConnectionWithAnOdbcDriverName)
{
    TImporter imp;
    // Without a connection the answer is simply false. Afterwards the driver name alone decides,
    // since no kind has been chosen on this endpoint.
    EXPECT_FALSE(imp.IsODBCDriver());
    plat::Connection conn;
    imp.Connection = &conn;
    conn.setDriverName(QStringLiteral("MSSQLImporterOrg"));
    EXPECT_FALSE(imp.IsODBCDriver());
    conn.setDriverName(QStringLiteral("ODBCImporterOrg"));
    EXPECT_TRUE(imp.IsODBCDriver());
}

} // namespace

} // namespace timporterkindstest
