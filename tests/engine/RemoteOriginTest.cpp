// A remote-table origin through the real client: the endpoint lists the server's tables,
// opens one (in one reply and in pages) and the run imports it into SQLite, read back from
// the destination.

#include "RunBench.h"
#include "common/RemoteTableServer.h"
#include "endpoints/core/TableViewer.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/Field.h"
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
    ~RemoteOrigin() override { RemoteTableClient::factory() = nullptr; }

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

} // namespace

} // namespace remoteorigintest
