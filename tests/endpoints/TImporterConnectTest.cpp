// Activating, deactivating and connecting an endpoint: the run-time objects it makes and
// frees, the drivers it reaches, the selection dialog and the connection's error handler.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/DriverLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include "common/TestSupport.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace timporterconnecttest {

namespace {

using plat::ScopedScriptedUi;
using plat::ScriptedUi;
using plat::Ui;

// An endpoint with an owner, a name and a kind chooser; deactivated at the end so that
// nothing it made outlives the test.
struct Endpoint {
    // The name has to be set before activation, since each driver identifier is a base code
    // followed by it: "FB" and "ImporterOrg" give "FBImporterOrg". SetOrgDriver ties the endpoint
    // to the chooser that chooseKind works on.
    explicit Endpoint(const char* name = "ImporterOrg", TTipoLista side = tlOrigine)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
    }
    // Runs before any member is destroyed, so the owner and the kind list are still there while
    // the endpoint frees its objects.
    ~Endpoint() { imp.SetActive(false); }

    void chooseKind(const char* caption)
    {
        // A failed ASSERT leaves this helper, not the calling test, which carries on with the kind
        // unchanged.
        ASSERT_TRUE(kinds.choose(QString::fromLatin1(caption)));
    }

    // The order of these members matters. The endpoint is a child of owner but not allocated on
    // its own; destroyed first, it takes itself off owner's child list. Were owner destroyed
    // first, it would try to delete a member of this struct.
    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};

// Lists the links in the same order as kBaseCodes, so that entry i of one belongs to entry i of
// the other. A link added here needs its code at the same position there.
std::vector<DriverLink*> namedLinks(const TImporter& t)
{
    return { t.LinkFB, t.LinkMSAccess, t.LinkIB, t.LinkODBC, t.LinkMSSQL, t.LinkMySQL, t.LinkMongo,
        t.LinkInformix, t.LinkDB2, t.LinkOracle, t.LinkSQLite, t.LinkPostgres, t.LinkASA,
        t.LinkTData, t.LinkDS };
}

// Compared with case, in the spelling the links use, such as "SQLLite" with a double L.
const char* const kBaseCodes[] = { "FB", "MSACC", "IB", "ODBC", "MSSQL", "MYSQL", "Mongo", "IF",
    "DB2", "Ora", "SQLLite", "PG", "SYB", "TR", "DS" };

// Takes the password apart from the other settings so that a test can log in with a wrong one and
// keep the rest valid.
void applyServer(plat::Connection& c, const testsupport::ServerSettings& s, const QString& password)
{
    c.setParamValue(QStringLiteral("Server"), s.host);
    c.setParamValue(QStringLiteral("Port"), QString::number(s.port));
    c.setParamValue(QStringLiteral("Database"), s.database);
    c.setParamValue(QStringLiteral("User_Name"), s.user);
    c.setParamValue(QStringLiteral("Password"), password);
}

// ---- Drivers ----

struct DriverCase {
    // Becomes the suffix of the generated test name, so it may hold only characters googletest
    // allows there: letters, digits and underscores.
    const char* name;
    const char* caption; // the kind chosen
    const char* baseCode; // the driver identifier's base code
    const char* server; // test server; nullptr for SQLite
    const char* probe; // a statement every open connection answers
};

// Lets googletest print a failing case by its name; without it the parameter would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const DriverCase& c)
{
    return os << c.name;
}

// SQLite must stay first: the refused-login suite starts from the second entry to leave out the
// one driver without a server. Firebird has its own probe because its SELECT needs a FROM clause,
// and RDB$DATABASE holds exactly one row.
const DriverCase kDrivers[] = {
    { "SQLite", "SQLLite Native", "SQLLite", nullptr, "SELECT 1" },
    { "PostgreSQL", "PostgreSQL Native", "PG", "PG", "SELECT 1" },
    { "MariaDB", "MYSQL Native", "MYSQL", "MARIADB", "SELECT 1" },
    { "Firebird", "Firebird Native", "FB", "FB", "SELECT 1 FROM RDB$DATABASE" },
};

class DriverConnectTest : public ::testing::TestWithParam<DriverCase> {
protected:
    // Activates the endpoint, chooses the kind and fills the parameters as the selection
    // dialog would; `password` replaces the server's one.
    void configure(const QString* password = nullptr)
    {
        const DriverCase& c = GetParam();
        // Activation comes first because it creates the connection that the chosen kind then names
        // a driver for.
        ep.imp.SetActive(true);
        ep.chooseKind(c.caption);
        plat::Connection* con = ep.imp.Connection;
        ASSERT_NE(con, nullptr);
        // For PostgreSQL this is "PG" followed by the endpoint's name, "PGImporterOrg".
        ASSERT_EQ(
            con->DriverName(), QString::fromLatin1(c.baseCode) + QStringLiteral("ImporterOrg"));
        // SQLite needs just a file path. settings stays empty on this path, so tests must not take
        // that alone as a reason to skip.
        if (!c.server) {
            ASSERT_TRUE(dir.isValid());
            con->setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("e.db")));
            return;
        }
        settings = testsupport::serverSettings(QString::fromLatin1(c.server));
        // Without settings for this server the connection is left unfilled; the test that called
        // must check settings before it opens.
        if (!settings)
            return;
        applyServer(*con, *settings, password ? *password : settings->password);
    }

    ScopedScriptedUi ui;
    // Declared before the endpoint, so the endpoint goes first and the database file is closed by
    // the time its directory is removed.
    QTemporaryDir dir;
    std::optional<testsupport::ServerSettings> settings;
    Endpoint ep;
};

TEST_P(DriverConnectTest, ConnectsThroughItsLinkIdentifier)
{
    configure();
    // Asked only of drivers with a server; SQLite has empty settings here and still has to run.
    if (GetParam().server)
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);

    ep.imp.Connection->Open();
    EXPECT_TRUE(ep.imp.Connection->Connected());
    // Reads a value back through the connection, which shows more than the Connected flag does.
    EXPECT_EQ(ep.imp.Connection->ExecSQLScalar(QString::fromLatin1(GetParam().probe)).toInt(), 1);
    EXPECT_FALSE(ep.imp.ErroreConnessione);
    // A connection that succeeds must not put any question or warning to the user.
    EXPECT_TRUE(ui->questions().empty());

    QStringList params;
    ep.imp.GetParams(params);
    // While the connection is open, GetParams returns its complete parameter list, with the
    // database among the entries.
    EXPECT_EQ(params, ep.imp.Connection->Params());
    EXPECT_TRUE(params.contains(
        QStringLiteral("Database=") + ep.imp.Connection->paramValue(QStringLiteral("Database"))));
}

// The drivers with a login: the servers of kDrivers.
class RefusedLoginTest : public DriverConnectTest { };

TEST_P(RefusedLoginTest, WarnsOnceWithoutThePassword)
{
    // A distinctive text, so that finding it in the warning could not be a coincidence.
    const QString wrong = QStringLiteral("Wr0ng-Secret-77");
    configure(&wrong);
    // No test for a null server is needed first, because this suite is instantiated without the
    // SQLite case.
    SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);

    // The error both reaches the caller as an exception and sets ErroreConnessione, and the user
    // sees one warning for it.
    EXPECT_THROW(ep.imp.Connection->Open(), plat::DatabaseError);
    EXPECT_FALSE(ep.imp.Connection->Connected());
    EXPECT_TRUE(ep.imp.ErroreConnessione);

    ASSERT_EQ(ui->questions().size(), 1u);
    const ScriptedUi::Question& q = ui->questions().front();
    EXPECT_EQ(q.kind, ScriptedUi::Kind::Warn);
    EXPECT_FALSE(q.text.isEmpty());
    // The warning may be built from the driver's text or the connection's parameters; neither may
    // carry the password to the screen.
    EXPECT_FALSE(q.text.contains(wrong)) << q.text.toStdString();
    EXPECT_TRUE(ui->failures().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverConnectTest, ::testing::ValuesIn(kDrivers),
    [](const auto& info) { return std::string(info.param.name); });
// Starts one past the beginning to drop SQLite, for which configure returns before it would use a
// password.
INSTANTIATE_TEST_SUITE_P(Servers, RefusedLoginTest,
    ::testing::ValuesIn(std::begin(kDrivers) + 1, std::end(kDrivers)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TImporterConnect, DriverWithoutClientFailsClearly)
{
    ScopedScriptedUi ui;
    Endpoint ep;
    ep.imp.SetActive(true);
    ep.chooseKind("Oracle Native");
    // Choosing the kind succeeds and names the driver even without its client; the failure belongs
    // to Open.
    ASSERT_EQ(ep.imp.Connection->DriverName(), QStringLiteral("OraImporterOrg"));
    ep.imp.Connection->setParamValue(QStringLiteral("Database"), QStringLiteral("orcl"));

    try {
        ep.imp.Connection->Open();
        // Reached only when Open returns normally. An exception of a type other than DatabaseError
        // is not caught here and fails the test too.
        FAIL() << "an Oracle connection opened without a client";
    } catch (const plat::DatabaseError& e) {
        // The message has to name the database concerned, so that the user can tell which client
        // is missing.
        EXPECT_TRUE(e.message().contains(QLatin1String("Oracle"))) << e.what();
    }
    EXPECT_TRUE(ep.imp.ErroreConnessione);
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions().front().kind, ScriptedUi::Kind::Warn);
}

// ---- Activation ----

TEST(TImporterConnect, ActivationMakesEveryLinkWithItsIdentifier)
{
    // Both endpoints are active at the same time, as their driver identifiers must be able to
    // exist side by side.
    Endpoint org("ImporterOrg");
    Endpoint dest("ImporterDest", tlDestinazione);
    org.imp.SetActive(true);
    dest.imp.SetActive(true);

    for (Endpoint* ep : { &org, &dest }) {
        const TImporter& t = ep->imp;
        EXPECT_TRUE(t.Active);
        EXPECT_NE(t.Connection, nullptr);
        EXPECT_NE(t.Query, nullptr);
        EXPECT_NE(t.MetaInfoQuery, nullptr);
        // The query is bound to the endpoint's connection by the activation itself; the test does
        // not link them.
        EXPECT_EQ(t.Query->connection(), t.Connection);
        EXPECT_NE(t.DataSet, nullptr);
        EXPECT_NE(t.TableDup, nullptr);
        EXPECT_NE(t.TableScartati, nullptr);
        EXPECT_NE(t.DBClient, nullptr);
        // With the login prompt off, opening a connection does not stop to ask for credentials.
        EXPECT_FALSE(t.Connection->LoginPrompt());

        const std::vector<DriverLink*> links = namedLinks(t);
        for (size_t i = 0; i < links.size(); ++i) {
            // An assertion rather than an expectation, because the lines below read through the
            // pointer.
            ASSERT_NE(links[i], nullptr) << kBaseCodes[i];
            EXPECT_EQ(links[i]->BaseDriverID, QString::fromLatin1(kBaseCodes[i]));
            EXPECT_EQ(links[i]->DriverID, QString::fromLatin1(kBaseCodes[i]) + t.Name());
            // The links belong to the endpoint's owner, not to the endpoint, so deactivation has
            // to free them explicitly.
            EXPECT_EQ(links[i]->parent(), &ep->owner);
            // Every identifier names a driver the connection layer knows.
            EXPECT_NE(plat::findDriver(links[i]->DriverID), nullptr) << kBaseCodes[i];
        }
        // These links are kept in an array of their own, outside namedLinks, and need a separate
        // pass.
        for (int i = 0; i < TImporter::CDataCount; ++i) {
            ASSERT_NE(t.LinkCData[size_t(i)], nullptr);
            EXPECT_NE(plat::findDriver(t.LinkCData[size_t(i)]->DriverID), nullptr)
                << t.LinkCData[size_t(i)]->DriverID.toStdString();
        }
    }
    const std::vector<DriverLink*> a = namedLinks(org.imp);
    const std::vector<DriverLink*> b = namedLinks(dest.imp);
    // Same base code but different endpoint names, as in "FBImporterOrg" and "FBImporterDest", so
    // no two identifiers clash.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NE(a[i]->DriverID, b[i]->DriverID);
    EXPECT_NE(org.imp.Connection, dest.imp.Connection);
}

TEST(TImporterConnect, ActivatingAnActiveEndpointKeepsItsObjects)
{
    Endpoint ep;
    ep.imp.SetActive(true);
    plat::Query* query = ep.imp.Query;
    plat::Connection* con = ep.imp.Connection;
    // A QPointer turns null when its object is deleted. It therefore catches a link that was freed
    // and made again, even if the new one got the same address.
    QPointer<DriverLink> fb = ep.imp.LinkFB;
    // DeActiveTable overwrites this field with a space, so finding the key intact shows that the
    // second activation did not reset the endpoint.
    ep.imp.ChiaveCriptaggio = QStringLiteral("key");

    ep.imp.SetActive(true);
    EXPECT_EQ(ep.imp.Query, query);
    EXPECT_EQ(ep.imp.Connection, con);
    EXPECT_EQ(ep.imp.LinkFB, fb.data());
    EXPECT_FALSE(fb.isNull());
    EXPECT_EQ(ep.imp.ChiaveCriptaggio, QStringLiteral("key"));
}

// A kind chosen while inactive names the driver of the connection activation makes.
TEST(TImporterConnect, KindChosenBeforeActivationNamesTheNewConnectionsDriver)
{
    Endpoint ep;
    ep.chooseKind("PostgreSQL Native");
    ep.imp.SetActive(true);
    ASSERT_NE(ep.imp.Connection, nullptr);
    EXPECT_EQ(ep.imp.Connection->DriverName(), QStringLiteral("PGImporterOrg"));
    // Resolves the identifier to the driver itself: "PGImporterOrg" has to lead to the PostgreSQL
    // kind and not just be stored as text.
    EXPECT_EQ(ep.imp.Connection->driver().kind, plat::DriverKind::PostgreSQL);
}

// What survives each way of deactivating, and what the next activation finds.
TEST(TImporterConnect, DeactivationFreesLinksAndDecidesTheConnection)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Endpoint ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.Connection->setParamValue(
        QStringLiteral("Database"), dir.filePath(QStringLiteral("k.db")));
    ep.imp.Connection->Open();
    // A mark on this one connection object. Found again after an activation, it proves the object
    // was reused; missing, it proves a new one was made.
    ep.imp.Connection->setParamValue(QStringLiteral("Marker"), QStringLiteral("kept"));
    ep.imp.FileCriptato = QStringLiteral("f.bin");
    ep.imp.ChiaveCriptaggio = QStringLiteral("key");

    // Collected while the links still exist, so that each pointer can report afterwards whether
    // its object was deleted.
    std::vector<QPointer<DriverLink>> links;
    for (DriverLink* l : namedLinks(ep.imp))
        links.emplace_back(l);
    for (DriverLink* l : ep.imp.LinkCData)
        links.emplace_back(l);

    // Keeping the connection: it stays open, everything else goes.
    ep.imp.DeActiveTable();
    EXPECT_FALSE(ep.imp.Active);
    ASSERT_NE(ep.imp.Connection, nullptr);
    EXPECT_TRUE(ep.imp.Connection->Connected());
    EXPECT_EQ(ep.imp.Query, nullptr);
    EXPECT_EQ(ep.imp.MetaInfoQuery, nullptr);
    EXPECT_EQ(ep.imp.DataSet, nullptr);
    EXPECT_EQ(ep.imp.DBClient, nullptr);
    // The two encryption fields are reset to a single space, not to an empty string; code that
    // tests them for emptiness must allow for that.
    EXPECT_EQ(ep.imp.FileCriptato, QStringLiteral(" "));
    EXPECT_EQ(ep.imp.ChiaveCriptaggio, QStringLiteral(" "));
    for (const QPointer<DriverLink>& l : links)
        EXPECT_TRUE(l.isNull());
    // The endpoint's own pointers must be cleared too, since the freed links would otherwise still
    // be reachable through them.
    for (DriverLink* l : namedLinks(ep.imp))
        EXPECT_EQ(l, nullptr);
    for (DriverLink* l : ep.imp.LinkCData)
        EXPECT_EQ(l, nullptr);

    // The next activation reuses it, with links of the same identifiers.
    ep.imp.SetActive(true);
    ASSERT_NE(ep.imp.Connection, nullptr);
    EXPECT_EQ(ep.imp.Connection->paramValue(QStringLiteral("Marker")), QStringLiteral("kept"));
    // Still connected without another Open: the kept connection went through the change of links
    // with its session intact.
    EXPECT_TRUE(ep.imp.Connection->Connected());
    EXPECT_EQ(ep.imp.Query->connection(), ep.imp.Connection);
    // The kept connection still names its driver by identifier, so the new SQLite link must
    // register under the same one.
    EXPECT_EQ(ep.imp.LinkSQLite->DriverID, QStringLiteral("SQLLiteImporterOrg"));

    // A full deactivation and activation builds a new connection.
    ep.imp.SetActive(false);
    EXPECT_EQ(ep.imp.Connection, nullptr);
    ep.imp.SetActive(true);
    ASSERT_NE(ep.imp.Connection, nullptr);
    // The mark is gone and the connection is closed, so this is a new object with none of the
    // earlier parameters.
    EXPECT_TRUE(ep.imp.Connection->paramValue(QStringLiteral("Marker")).isEmpty());
    EXPECT_FALSE(ep.imp.Connection->Connected());
    EXPECT_TRUE(ui->questions().empty());
}

// Deactivating after DeActiveTable must not leave the kept connection behind.
TEST(TImporterConnect, DeactivatingAfterDeActiveTableDropsTheKeptConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Endpoint ep;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.Connection->setParamValue(
        QStringLiteral("Database"), dir.filePath(QStringLiteral("d.db")));
    ep.imp.Connection->Open();

    ep.imp.DeActiveTable();
    // Makes sure there is a kept connection to drop; otherwise the checks after SetActive(false)
    // would prove nothing.
    ASSERT_NE(ep.imp.Connection, nullptr);
    // The endpoint is already inactive at this point, so SetActive(false) must not return early
    // just because Active is false.
    ep.imp.SetActive(false);
    EXPECT_FALSE(ep.imp.Active);
    EXPECT_EQ(ep.imp.Connection, nullptr);
    EXPECT_EQ(ep.imp.Transaction, nullptr);
    // The owner starts with the endpoint as its one child. Finding just that child again means
    // that no link, query or connection was left behind.
    EXPECT_TRUE(ep.owner.children().size() == 1 && ep.owner.children().front() == &ep.imp)
        << "objects left with the owner: " << ep.owner.children().size();
}

// A connection the caller hands in stays the caller's: used while active, never closed or
// freed, also when the endpoint goes away while active.
TEST(TImporterConnect, ABorrowedConnectionOutlivesTheEndpoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plat::Connection conn;
    // The plain driver name, not one of the endpoint's identifiers, so the connection does not
    // depend on links that are freed on deactivation.
    conn.setDriverName(QStringLiteral("SQLite"));
    conn.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("b.db")));
    conn.Open();
    {
        TImporter imp;
        // Set before activation, which then takes this connection instead of making one.
        imp.Connection = &conn;
        imp.SetActive(true);
        EXPECT_EQ(imp.Query->connection(), &conn);
        imp.SetActive(false);
        // The endpoint forgets the borrowed connection but does not close it, as the next check
        // shows.
        EXPECT_EQ(imp.Connection, nullptr);
        EXPECT_TRUE(conn.Connected());
        // Has to be assigned again, because deactivation cleared the pointer. This second round
        // ends in the destructor instead of SetActive(false).
        imp.Connection = &conn;
        imp.SetActive(true);
    } // destroyed while active
    EXPECT_TRUE(conn.Connected());
    // Runs a statement to show that the connection still works and does not merely report itself
    // as connected.
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

TEST(TImporterConnect, GetParamsIsEmptyWhileTheConnectionIsClosed)
{
    Endpoint ep;
    // The list starts with an old entry, so an empty result shows that GetParams clears what it is
    // given, here with no connection at all.
    QStringList params { QStringLiteral("stale=1") };
    ep.imp.GetParams(params);
    EXPECT_TRUE(params.isEmpty());

    ep.imp.SetActive(true);
    // The connection now exists and has a parameter but is not open, and that must still give an
    // empty list.
    ep.imp.Connection->setParamValue(QStringLiteral("Database"), QStringLiteral("x.db"));
    // Put back because the first call emptied the list; without it the second check could not fail
    // on leftovers.
    params << QStringLiteral("stale=1");
    ep.imp.GetParams(params);
    EXPECT_TRUE(params.isEmpty());
}

// ---- The selection dialog ----

struct ConnectCase {
    const char* name;
    TTipoLista side;
    // Passed to Connect as its first argument. It takes effect only together with accept: a
    // cancelled dialog keeps the table.
    bool clear;
    // Passed as the second argument. A negative value means no entry, while 0 is a real one and
    // must reach the dialog.
    int entry;
    bool accept;
    // Asks for a tab as separator, which wins over the character given under "Separator".
    bool vkTab;
};

std::ostream& operator<<(std::ostream& os, const ConnectCase& c)
{
    return os << c.name;
}

// Between them the cases cover both results of the dialog, with and without clearing, a missing
// entry and the entries 0, 2 and 3, and each of the three sides.
const ConnectCase kConnectCases[] = {
    { "OkClearsTable", tlOrigine, true, -1, true, false },
    { "OkKeepsTable", tlOrigine, false, 3, true, false },
    { "CancelKeepsTable", tlOrigine, true, 0, false, false },
    { "TabSeparator", tlDestinazione, false, -1, true, true },
    { "LookupIsDestinationMode", tlLookup, true, 2, true, true },
};

class ConnectDialogTest : public ::testing::TestWithParam<ConnectCase> { };

TEST_P(ConnectDialogTest, AsksTheDialogAndReadsBackItsOptions)
{
    const ConnectCase& c = GetParam();
    ScopedScriptedUi ui;
    ChoiceListModel tables; // outlives the endpoint it is bound to
    Endpoint ep("ImporterOrg", c.side);
    tables.addItem(QStringLiteral("T1"));
    ep.imp.ListFileDB = &tables;
    // Gives the endpoint a table and a one-item list, so that clearing, or leaving alone, can be
    // seen in both.
    ep.imp.TableName = QStringLiteral("T1");

    // The keys are looked up exactly as written, trailing space and odd spellings included. Values
    // such as "," for ";", 80 for 255 and false for true differ from the endpoint's defaults, so
    // an option that is not read back is noticed.
    const QVariantMap out {
        { QStringLiteral("VK_TAB"), c.vkTab },
        { QStringLiteral("Separator"), QStringLiteral(",") },
        { QStringLiteral("Delimiter"), QStringLiteral("'") },
        { QStringLiteral("Ignora le prime N.righe"), 4 },
        { QStringLiteral("1 riga nomi campi"), false },
        { QStringLiteral("Analize Text"), true },
        { QStringLiteral("Tag Check duplicati"), QStringLiteral("DUP") },
        { QStringLiteral("oppure che contengono il testo"), false },
        { QStringLiteral("disabilita analyze file "), true },
        { QStringLiteral("Solo le righe che iniziano con il testo"), QStringLiteral("#") },
        { QStringLiteral("Field size"), 80 },
        { QStringLiteral("Correggi il file con lo stesso num. di speratori"), true },
        { QStringLiteral("File with script"), true },
    };
    // The options are returned for a cancelled dialog as well, so that case shows they are ignored
    // and not just absent.
    ui->answerDialog(QStringLiteral("TSelectDB_DLG"), { c.accept, out });

    // Connect is called on an inactive endpoint and activates it itself; it stays active even when
    // the dialog is cancelled.
    EXPECT_EQ(ep.imp.Connect(c.clear, c.entry), c.accept);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    EXPECT_TRUE(ep.imp.Active);

    ASSERT_EQ(ui->questions().size(), 1u);
    const QVariantMap& in = ui->questions().front().inputs;
    // Only the origin side gets its own mode. A lookup endpoint opens the dialog in the same mode
    // as a destination.
    EXPECT_EQ(in.value(QStringLiteral("mode")).toString(),
        c.side == tlOrigine ? QStringLiteral("origin") : QStringLiteral("destination"));
    EXPECT_EQ(in.value(QStringLiteral("importer")).value<QObject*>(), &ep.imp);
    // Without an entry the key is left out altogether rather than sent as a negative number.
    EXPECT_EQ(in.contains(QStringLiteral("entry")), c.entry >= 0);
    if (c.entry >= 0) {
        EXPECT_EQ(in.value(QStringLiteral("entry")).toInt(), c.entry);
    }

    // OkClearsTable has both true and loses T1; CancelKeepsTable also asks for clearing, but
    // without accept T1 stays in the name and in the list.
    const bool cleared = c.accept && c.clear;
    EXPECT_EQ(ep.imp.TableName.isEmpty(), cleared);
    EXPECT_EQ(tables.count() == 0, cleared);

    if (!c.accept) {
        // These are the defaults, so none of the cancelled dialog's options was copied.
        EXPECT_EQ(ep.imp.CSVSeparator, QStringLiteral(";"));
        EXPECT_EQ(ep.imp.CVSFieldSize, 255);
        EXPECT_TRUE(ep.imp.CSVWithFieldNames);
        return;
    }
    // The answer always holds "," as separator, so a tab here can come only from the VK_TAB
    // option.
    EXPECT_EQ(ep.imp.CSVSeparator, c.vkTab ? QStringLiteral("\t") : QStringLiteral(","));
    EXPECT_EQ(ep.imp.CSVTextDelimitaror, QStringLiteral("'"));
    EXPECT_EQ(ep.imp.IgnoreTextRowNum, 4);
    EXPECT_FALSE(ep.imp.CSVWithFieldNames);
    EXPECT_TRUE(ep.imp.AnalizeText);
    EXPECT_EQ(ep.imp.TagDuplicati, QStringLiteral("DUP"));
    EXPECT_TRUE(ep.imp.CSVFiltroInizio); // the "contains" box unticked: lines must start so
    EXPECT_TRUE(ep.imp.DisableCSVOptimize);
    EXPECT_EQ(ep.imp.CSVTextFilter, QStringLiteral("#"));
    EXPECT_EQ(ep.imp.CVSFieldSize, 80);
    EXPECT_TRUE(ep.imp.CorreggiFileCSV);
    EXPECT_TRUE(ep.imp.FileTextScript);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectDialogTest, ::testing::ValuesIn(kConnectCases),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog that cannot be run leaves the endpoint inactive, also one that was active.
TEST(TImporterConnect, FailedDialogDeactivatesAndRethrows)
{
    // An endpoint that was active before the call must not return to that state: both runs have to
    // end inactive, with connection and links gone.
    for (const bool activeBefore : { false, true }) {
        ScopedScriptedUi ui; // no answer queued: the dialog request fails
        Endpoint ep;
        if (activeBefore)
            ep.imp.SetActive(true);
        // The exception has to come through to the caller after the clean-up, not be turned into a
        // false result.
        EXPECT_THROW(ep.imp.Connect(true, -1), plat::Error);
        EXPECT_FALSE(ep.imp.Active);
        EXPECT_EQ(ep.imp.Connection, nullptr);
        EXPECT_EQ(ep.imp.LinkFB, nullptr);
    }
}

TEST(TImporterConnect, SetNewDestHandsTheExistingConnectionToTheDialog)
{
    ScopedScriptedUi ui;
    Endpoint ep("ImporterDest", tlDestinazione);
    plat::Connection existing;
    existing.setDriverName(QStringLiteral("PG"));
    existing.setParamValue(QStringLiteral("Database"), QStringLiteral("made"));
    // Differs from the connection's own parameters by the Server entry. Finding both entries in
    // the dialog's input shows that this list is passed on, not one read from the connection.
    const QStringList params { QStringLiteral("Database=made"), QStringLiteral("Server=h") };
    // One answer for two calls: the first SetNewDest uses it up, so the second finds none and its
    // dialog request fails.
    ui->answerDialog(QStringLiteral("TSelectDB_DLG"), { true, {} });

    // The endpoint has not been activated here, so SetNewDest has to do that before it shows the
    // dialog.
    ep.imp.SetNewDest(QStringLiteral("PG"), &existing, params);
    EXPECT_TRUE(ep.imp.Active);
    ASSERT_EQ(ui->questions().size(), 1u);
    const QVariantMap& in = ui->questions().front().inputs;
    EXPECT_TRUE(in.value(QStringLiteral("SelectDriver")).toBool());
    EXPECT_EQ(in.value(QStringLiteral("driver")).toString(), QStringLiteral("PG"));
    EXPECT_EQ(in.value(QStringLiteral("mode")).toString(), QStringLiteral("destination"));
    EXPECT_EQ(in.value(QStringLiteral("connectionDriverName")).toString(), QStringLiteral("PG"));
    EXPECT_EQ(in.value(QStringLiteral("params")).toStringList(), params);

    // Its failures pass through and leave the endpoint active.
    EXPECT_THROW(ep.imp.SetNewDest(QStringLiteral("PG"), &existing, params), plat::Error);
    // Unlike Connect, which deactivates the endpoint when the dialog fails, SetNewDest leaves it
    // as it was.
    EXPECT_TRUE(ep.imp.Active);
}

} // namespace

} // namespace timporterconnecttest
