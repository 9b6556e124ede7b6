// A remote-table origin through the real client: the endpoint lists the server's tables,
// opens one (in one reply and in pages) and the run imports it into SQLite, read back from
// the destination; the analysis of an analysis project runs on the server.

#include "RunBench.h"
#include "common/RemoteTableServer.h"
#include "endpoints/core/TableViewer.h"
#include "engine/core/WebRemoteTableClient.h"
#include "grid/core/RemoteAnalysis.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "web/core/TAES256.h"

using namespace runtest;

namespace remoteorigintest {

namespace {

class RemoteOrigin : public RunTest {
protected:
    RemoteOrigin()
        : server(dir.filePath(qs("remote.db")))
    {
        WebRemoteTableClient::install();
        server.exec(qs("CREATE TABLE CLIENTI (ID INTEGER, NOME VARCHAR(40))"));
        server.exec(qs("INSERT INTO CLIENTI VALUES (1, 'Anna'), (2, 'O''Brien & Co'), "
                       "(3, 'Carla #3'), (4, 'Dario + Elio'), (5, 'Fabio')"));
    }
    ~RemoteOrigin() override { WebRemoteTableClient::uninstall(); }

    void openOrigin(bool compress, int pageSize)
    {
        org.kind("REST BRENVALE");
        org.imp.ConnessioneRest = server.connection();
        org.imp.CompressRest = compress;
        org.imp.PaginazioneRest = pageSize;
        org.imp.ThreadRest = 2;
        org.imp.bDES = &cipher;
        ASSERT_TRUE(org.imp.GetTableNames());
        org.imp.TableName = qs("CLIENTI");
        ASSERT_TRUE(org.imp.OpenTableR(qs("CLIENTI"), -1)) << org.imp.OpenError.toStdString();
    }

    remoteserver::RemoteTableServer server;
    TAES256 cipher;
};

TEST_F(RemoteOrigin, ImportsEveryRowIntoSqliteInEveryReplyForm)
{
    const struct {
        bool compress;
        int pageSize;
        TAES256Type type;
    } cases[] = {
        { false, 0, TAES256Type::t256None },
        { true, 0, TAES256Type::t256None },
        { true, 2, TAES256Type::t256None },
        { true, 2, TAES256Type::t256CompressCript },
    };
    for (const auto& c : cases) {
        cipher.Type = c.type;
        cipher.SetKey(qs("remote phrase"));
        server.passPhrase = c.type == TAES256Type::t256None ? QString() : cipher.Key();
        openOrigin(c.compress, c.pageSize);
        ASSERT_NE(org.imp.RemoteTable, nullptr);
        EXPECT_EQ(org.imp.RemoteTable->Table()->RecordCount(), 5)
            << c.compress << " " << c.pageSize;
        ScratchTable table(qs("SQLite"), path("dest.sqlite"), std::nullopt,
            qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)"));
        dest.database(kSqlite.caption, path("dest.sqlite"), std::nullopt, table.name);
        pm.MapRegole.clear();
        copy("ID", "ID");
        copy("NOME", "NOME");
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        EXPECT_EQ(table.column("NOME", "ID"),
            (QStringList {
                qs("Anna"), qs("O'Brien & Co"), qs("Carla #3"), qs("Dario + Elio"), qs("Fabio") }))
            << c.compress << " " << c.pageSize;
        dest.imp.SetActive(false);
        org.imp.SetActive(false);
    }
    // The paged cases asked the server for pages after the first.
    bool paged = false;
    for (const remoteserver::Request& r : server.received)
        paged = paged || r.values.value(qs("offset")).toInt() == 4;
    EXPECT_TRUE(paged);
}

TEST_F(RemoteOrigin, AFailedPageFailsTheOpenNamingIt)
{
    server.intercept = [](const remoteserver::Request& r) {
        if (r.values.value(qs("offset")) == qs("2"))
            return std::optional<httppeer::Answer>(httppeer::Answer { 200, "ERROR: disk" });
        return std::optional<httppeer::Answer>();
    };
    org.kind("REST BRENVALE");
    org.imp.ConnessioneRest = server.connection();
    org.imp.CompressRest = true;
    org.imp.PaginazioneRest = 2;
    ASSERT_TRUE(org.imp.GetTableNames());
    EXPECT_FALSE(org.imp.OpenTableR(qs("CLIENTI"), -1));
    EXPECT_TRUE(org.imp.OpenError.contains(qs("offset 2"))) << org.imp.OpenError.toStdString();
}

TEST_F(RemoteOrigin, ViewerReadsTheWholeTableInOneRequest)
{
    org.kind("REST BRENVALE");
    org.imp.ConnessioneRest = server.connection();
    org.imp.PaginazioneRest = 2;
    ASSERT_TRUE(org.imp.GetTableNames());
    plat::MemTable rows;
    TableViewer viewer { &rows, nullptr, nullptr };
    ASSERT_TRUE(org.imp.OpenTable(qs("clienti"), &viewer, -1, true));
    EXPECT_EQ(rows.RecordCount(), 5);
    EXPECT_EQ(server.received.last().command, qs("SELECT * FROM CLIENTI"));
    EXPECT_FALSE(server.received.last().values.contains(qs("page")));
}

TEST_F(RemoteOrigin, ARowLimitTakesTheServersClause)
{
    org.kind("REST BRENVALE");
    org.imp.ConnessioneRest = server.connection();
    ASSERT_TRUE(org.imp.GetTableNames());
    ASSERT_TRUE(org.imp.OpenTableR(qs("CLIENTI"), 3)) << org.imp.OpenError.toStdString();
    EXPECT_EQ(server.received.last().command, qs("SELECT * FROM CLIENTI LIMIT 3"));
    EXPECT_EQ(org.imp.RemoteTable->Table()->RecordCount(), 3);
}

TEST_F(RemoteOrigin, LookupTableNamesReachTheServerQuoted)
{
    server.exec(qs("CREATE TABLE \"KEEP; DROP TABLE KEEP\" (X INTEGER)"));
    server.exec(qs("INSERT INTO \"KEEP; DROP TABLE KEEP\" VALUES (9)"));
    org.kind("REST BRENVALE");
    org.imp.ConnessioneRest = server.connection();
    int index = 0;
    plat::MemTable* t = org.imp.GetTable(qs("KEEP; DROP TABLE KEEP"), index);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->RecordCount(), 1);
    t->First();
    EXPECT_EQ(t->FieldByName(qs("X"))->AsInteger(), 9);
    EXPECT_EQ(server.received.last().command, qs("SELECT * FROM \"KEEP; DROP TABLE KEEP\""));
    EXPECT_TRUE(server.db().tables().contains(qs("CLIENTI")));
}

TEST_F(RemoteOrigin, ListingFailsClearlyOnAWrongKey)
{
    server.apiKey = qs("another key");
    org.kind("REST BRENVALE");
    org.imp.ConnessioneRest = server.connection().replace(qs("another key"), qs("wrong"));
    EXPECT_FALSE(org.imp.GetTableNames());
}

// A run from SQLite into a remote-table destination: the rows the run appended are posted
// to the server when it saves, read back from the server's own file.
TEST_F(RemoteOrigin, AnImportIntoARemoteDestinationReachesTheServersFile)
{
    for (const bool compress : { false, true }) {
        server.exec(qs("DROP TABLE IF EXISTS DEST"));
        server.exec(qs("CREATE TABLE DEST (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))"));
        server.exec(qs("INSERT INTO DEST VALUES (100, 'Already there')"));
        ScratchTable source(qs("SQLite"), path("source.sqlite"), std::nullopt,
            qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)"));
        source.exec(qs("INSERT INTO ") + source.quoted()
            + qs(" VALUES (1, 'Anna'), (2, 'O''Brien & Co'), (3, 'Carla #3')"));
        org.database(kSqlite.caption, path("source.sqlite"), std::nullopt, source.name, -1);
        dest.kind("REST BRENVALE");
        dest.imp.ConnessioneRest = server.connection();
        dest.imp.CompressRest = compress;
        dest.imp.bDES = &cipher;
        ASSERT_TRUE(dest.imp.GetTableNames());
        dest.imp.TableName = qs("DEST");
        ASSERT_TRUE(dest.imp.OpenTableR(qs("DEST"), -1)) << dest.imp.OpenError.toStdString();
        pm.MapRegole.clear();
        copy("ID", "ID");
        copy("NOME", "NOME");
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        QSqlQuery r(server.db());
        r.exec(qs("SELECT NOME FROM DEST ORDER BY ID"));
        QStringList names;
        while (r.next())
            names << r.value(0).toString();
        EXPECT_EQ(names,
            (QStringList { qs("Anna"), qs("O'Brien & Co"), qs("Carla #3"), qs("Already there") }))
            << compress;
        bool posted = false;
        for (const remoteserver::Request& sent : server.received)
            posted = posted || (sent.method == "POST" && sent.command == qs("PostTable"));
        EXPECT_TRUE(posted);
        server.received.clear();
        dest.imp.SetActive(false);
        org.imp.SetActive(false);
    }
}

// A destination the server refuses to write fails the run with the server's error.
TEST_F(RemoteOrigin, ARefusedPostFailsTheRun)
{
    server.exec(qs("CREATE TABLE DEST (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))"));
    ScratchTable source(qs("SQLite"), path("source.sqlite"), std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)"));
    source.exec(qs("INSERT INTO ") + source.quoted() + qs(" VALUES (1, 'Anna')"));
    org.database(kSqlite.caption, path("source.sqlite"), std::nullopt, source.name, -1);
    dest.kind("REST BRENVALE");
    dest.imp.ConnessioneRest = server.connection();
    dest.imp.CompressRest = false;
    ASSERT_TRUE(dest.imp.GetTableNames());
    dest.imp.TableName = qs("DEST");
    ASSERT_TRUE(dest.imp.OpenTableR(qs("DEST"), -1)) << dest.imp.OpenError.toStdString();
    server.intercept = [](const remoteserver::Request& r) -> std::optional<httppeer::Answer> {
        if (r.command == qs("PostTable"))
            return httppeer::Answer { 200, "[{\"RESULT\":\"error: read-only database\"}]" };
        return std::nullopt;
    };
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed) << text().toStdString();
    EXPECT_TRUE((pm.RunError + text()).contains(qs("read-only database")))
        << pm.RunError.toStdString() << text().toStdString();
    QSqlQuery r(server.db());
    r.exec(qs("SELECT COUNT(*) FROM DEST"));
    r.next();
    EXPECT_EQ(r.value(0).toInt(), 0);
}

// Manual pages (a page size of -1): the run reads the origin row by row and every page of
// 100 rows after the first is fetched as the reader reaches the last loaded row.
TEST_F(RemoteOrigin, AManuallyPagedOriginImportsEveryRow)
{
    server.exec(qs("CREATE TABLE MANY (ID INTEGER, NOME VARCHAR(40))"));
    server.exec(qs("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 250) "
                   "INSERT INTO MANY SELECT x, 'n' || x FROM c"));
    org.kind("REST BRENVALE");
    org.imp.ConnessioneRest = server.connection();
    org.imp.CompressRest = true;
    org.imp.PaginazioneRest = -1;
    org.imp.bDES = &cipher;
    ASSERT_TRUE(org.imp.GetTableNames());
    org.imp.TableName = qs("MANY");
    ASSERT_TRUE(org.imp.OpenTableR(qs("MANY"), -1)) << org.imp.OpenError.toStdString();
    EXPECT_EQ(org.imp.RemoteTable->Table()->RecordCount(), 100);
    ScratchTable table(qs("SQLite"), path("dest.sqlite"), std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)"));
    dest.database(kSqlite.caption, path("dest.sqlite"), std::nullopt, table.name);
    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    const QStringList names = table.column("NOME", "ID");
    ASSERT_EQ(names.size(), 250);
    EXPECT_EQ(names.first(), qs("n1"));
    EXPECT_EQ(names.last(), qs("n250"));
    QList<int> offsets;
    for (const remoteserver::Request& r : server.received)
        if (r.values.contains(qs("offset")))
            offsets << r.values.value(qs("offset")).toInt();
    EXPECT_EQ(offsets, (QList<int> { 100, 200 }));
}

// The parameters of a server procedure, through the endpoints' client: its table becomes
// the parameter table, one row per parameter; a procedure the server does not know fails.
TEST_F(RemoteOrigin, AProceduresParametersComeThroughTheClient)
{
    server.procedures.insert(qs("CALC"),
        { { qs("AMOUNT"), qs("ftInteger"), qs("10") }, { qs("AMOUNT_MAX"), qs("ftFloat"), {} } });
    std::unique_ptr<RemoteTableClient> client = RemoteTableClient::create();
    client->FitsRest(server.connection(), QString());
    client->bDES = &cipher;
    plat::MemTable* params = client->GetParamStoredProc(qs("CALC"));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params, client->Table());
    QStringList rows;
    for (params->First(); !params->Eof(); params->Next())
        rows << params->FieldByName(qs("ParamsName"))->AsString() + u'|'
                + params->FieldByName(qs("NameType"))->AsString() + u'|'
                + params->FieldByName(qs("Value1"))->AsString();
    EXPECT_EQ(rows, (QStringList { qs("AMOUNT|ftInteger|10"), qs("AMOUNT_MAX|ftFloat|") }));
    EXPECT_NE(params->FindField(qs("Value2")), nullptr);
    EXPECT_EQ(server.received.last().values.value(qs("Procname")), qs("CALC"));
    try {
        client->GetParamStoredProc(qs("MISSING"));
        ADD_FAILURE() << "an unknown procedure gave parameters";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(qs("no procedure MISSING"))) << e.message().toStdString();
    }
}

} // namespace

} // namespace remoteorigintest

namespace remoteanalysistest {

using namespace runtest;

// The analysis of an analysis project over a remote origin: the server runs its statements
// over the saved query's result and lists the grouping values; a value ticked off filters the
// totals through a bound parameter, whatever quote the value holds.
class RemoteAnalysis : public RunTest {
protected:
    RemoteAnalysis()
        : server(dir.filePath(qs("remote.db")))
    {
        WebRemoteTableClient::install();
        server.exec(qs("CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20), AMOUNT DOUBLE)"));
        server.exec(qs("INSERT INTO SALES VALUES (1, 'North', 10), (2, 'O''South', 5), "
                       "(3, 'North', 7)"));
        org.kind("REST BRENVALE");
        org.imp.ConnessioneRest = server.connection();
        org.imp.CompressRest = false;
        pm.CreateProjectTables();
        pm.tblQuery->Append();
        pm.tblQuery->FieldByName(qs("Name"))->setValue(qs("Vendite"));
        pm.tblQuery->FieldByName(qs("QUERY"))->setValue(qs("SELECT * FROM SALES"));
        pm.tblQuery->FieldByName(qs("REGOLE"))->setAsBytes(plat::encodeText(qs("0\r\n")));
        pm.tblQuery->Post();
    }
    ~RemoteAnalysis() override { WebRemoteTableClient::uninstall(); }

    remoteserver::RemoteTableServer server;
};

TEST_F(RemoteAnalysis, TheServerRunsTheAnalysisAndListsTheValues)
{
    TAnalisiDataSetCore core;
    plat::MemTable structure;
    remoteanalysis::bind(core, org.imp, pm.tblQuery, qs("Vendite"), structure);
    EXPECT_EQ(structure.GetFieldNames().mid(0, 3),
        (QStringList { qs("ID"), qs("REGION"), qs("AMOUNT") }));
    EXPECT_EQ(structure.RecordCount(), 0);
    // The structure open sent no analysis parameters.
    EXPECT_FALSE(server.received.last().values.contains(qs("ComputerName")));

    core.StartAnalisi(structure, qs("SUM(AMOUNT) AS TOT"), qs("REGION"));
    ASSERT_EQ(core.Query().RecordCount(), 1);
    core.Query().First();
    EXPECT_DOUBLE_EQ(core.Query().FieldByName(qs("TOT"))->AsFloat(), 22.0);
    // The analysis ran first, then the server listed the values of its result.
    ASSERT_GE(server.received.size(), 3);
    const remoteserver::Request& last = server.received.at(server.received.size() - 2);
    EXPECT_EQ(last.command, qs("SELECT * FROM SALES"));
    EXPECT_EQ(
        last.values.value(qs("RemoteLocalSQL")), qs("SELECT SUM(AMOUNT) AS TOT FROM QueryQV1"));
    EXPECT_EQ(last.values.value(qs("ComputerName")), org.imp.AnalysisComputerName);
    EXPECT_FALSE(org.imp.AnalysisComputerName.isEmpty());

    bool listed = false;
    for (const remoteserver::Request& r : server.received)
        listed = listed
            || (r.command == qs("GetFileNames") && r.values.value(qs("GroupBy")) == qs("REGION"));
    EXPECT_TRUE(listed);
    ASSERT_EQ(core.ValueWindows().size(), 1u);
    TRaggruppaSelectCore& regions = *core.ValueWindows().front();
    EXPECT_EQ(regions.CheckedItems(), (QStringList { qs("North"), qs("O'South") }));

    // Only "O'South" ticked: the total of its rows.
    regions.SetChecked(0, false);
    ASSERT_TRUE(core.UpdateAnalisi());
    core.Query().First();
    EXPECT_DOUBLE_EQ(core.Query().FieldByName(qs("TOT"))->AsFloat(), 5.0);
    EXPECT_EQ(server.received.last().values.value(qs("AP1")), qs("O'South"));
}

TEST(RemoteAnalysisParameters, QuestionMarksOutsideQuotesBecomeNamedParameters)
{
    const struct {
        const char* sql;
        QVariantList params;
        const char* out;
    } cases[] = {
        { "SELECT a FROM t WHERE x IN (?, ?)", { 1, qs("b") },
            "SELECT a FROM t WHERE x IN (:AP1, :AP2)" },
        { "SELECT '?' AS q, \"?\" FROM t WHERE y = ?", { 3 },
            "SELECT '?' AS q, \"?\" FROM t WHERE y = :AP1" },
        { "SELECT 1", {}, "SELECT 1" },
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QString>> named;
        EXPECT_EQ(remoteanalysis::namedParameters(qs(c.sql), c.params, named), qs(c.out));
        ASSERT_EQ(named.size(), c.params.size());
        for (int i = 0; i < named.size(); ++i)
            EXPECT_EQ(named[i].second, c.params[i].toString());
    }
    QList<QPair<QString, QString>> named;
    EXPECT_THROW(remoteanalysis::namedParameters(qs("SELECT ?"), {}, named), plat::Error);
}

} // namespace remoteanalysistest
