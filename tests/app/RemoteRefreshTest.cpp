// A remote-table side read again from the table tree ("Refresh" and "Refresh DB" of its menu)
// first tells the server to close the table it keeps open for the side, through the real
// remote-table client, against the tests' server on loopback.

#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "endpoints/EndpointFixture.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/SortedStringList.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/ui/ScriptedUi.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QTemporaryDir>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace remoterefreshtest {

using testsupport::q;

struct Source : DataSourceLink {
    plat::DataSet* ds = nullptr;
    void setDataSet(plat::DataSet* d) override { ds = d; }
    plat::DataSet* dataSet() const override { return ds; }
};

TEST(RemoteRefresh, ReadingARemoteSideAgainClosesTheServersTableFirst)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    remoteserver::RemoteTableServer server(dir.filePath(q("remote.db")));
    server.exec(q("CREATE TABLE Clienti (ID INTEGER, NOME VARCHAR(40))"));
    server.exec(q("INSERT INTO Clienti VALUES (1, 'Rossi')"));
    WebRemoteTableClient::install();
    struct Uninstall {
        ~Uninstall() { WebRemoteTableClient::uninstall(); }
    } uninstall;

    EndpointFixture ep;
    Source source;
    ep.imp.DataSource = &source;
    ep.imp.SetActive(true);
    ep.chooseKind("REST BRENVALE");
    ep.imp.PathDatabase = dir.path();
    ep.imp.ConnessioneRest = server.connection();
    ep.imp.ListTable->Add(q("Clienti"));
    ASSERT_TRUE(ep.imp.OpenTableR(q("Clienti"), -1)) << ep.imp.OpenError.toStdString();

    QWidget host;
    TTreeViewImp tree(&host);
    tree.SetImporterOrg(&ep.imp);
    tree.Init();
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        { "Refresh", [&] { tree.core().RefreshOrg(); } },
        { "RefreshDB", [&] { tree.core().RefreshDBOrg(); } },
    };
    for (const auto& s : steps) {
        server.received.clear();
        s.step();
        ASSERT_FALSE(server.received.isEmpty()) << s.name;
        EXPECT_EQ(server.received.front().command, q("CloseRest")) << s.name;
    }
}

} // namespace remoterefreshtest
