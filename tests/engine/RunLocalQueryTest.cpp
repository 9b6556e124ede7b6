// A saved query that joins a delimited file, the origin's SQLite database and a table of each
// database server through local SQL, as the origin of an unattended run (the road the
// command line and the scheduler service take): its rows are read back from the destination,
// the project keeps the server's password of the external origin only protected, and the
// query chosen by name opens again as the origin's source.

#include "common/SavedQueryProject.h"

#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/DataSetStream.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <gtest/gtest.h>

namespace runlocalquerytest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

struct ServerCase {
    const char* name;
    const char* settings; // serverSettings' kind
    testsupport::SavedQueryProject::Server server;
};

const ServerCase kServers[] = {
    { "PostgreSQL", "PG", testsupport::SavedQueryProject::kPostgres },
    { "MariaDB", "MARIADB", { "MySQL", "MYSQL Native" } },
    { "Firebird", "FB", { "FB", "Firebird Native" } },
};

void PrintTo(const ServerCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunLocalQuery : public ::testing::TestWithParam<ServerCase> { };

} // namespace

TEST_P(RunLocalQuery, TheRunImportsTheJoinOfTheFileAndBothDatabases)
{
    const ServerCase& c = GetParam();
    const auto settings = testsupport::serverSettings(q(c.settings));
    SKIP_OR_FAIL_WITHOUT(settings, c.settings);
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    testsupport::SavedQueryProject p(*settings, {}, c.server);
    {
        ImportHost host;
        QStringList log;
        const bool ok = host.runProject(p.project, {}, &log);
        const std::string said
            = (host.manager().RunError + q("\n") + log.join(q("\n"))).toStdString();
        EXPECT_TRUE(ok) << said;
        EXPECT_EQ(p.rows(), testsupport::SavedQueryProject::imported()) << said;
    }

    // The external origins' blocks as the project file keeps them: no password line in clear.
    ImportHost host;
    host.openProject(p.project);
    plat::MemTable& queries = *host.manager().tblQuery;
    ASSERT_TRUE(queries.Locate(q("Name"), q(testsupport::SavedQueryProject::kQuery)));
    plat::MemTable origins;
    plat::DataSetStream::fromBytes(origins, queries.FieldByName(q("Esterne"))->AsBytes());
    ASSERT_EQ(origins.RecordCount(), 2);
    for (origins.First(); !origins.Eof(); origins.Next()) {
        const QString block = plat::decodeText(origins.FieldByName(q("ORIGINE"))->AsBytes());
        EXPECT_FALSE(block.contains(q("Password=") + settings->password));
    }
    // Chosen by name, in another letter case, the query becomes the origin's source again.
    TImporter& org = host.origin();
    org.DataSet->Close();
    org.ForceOpenTableR(q("ORDINI CLIENTI"), false);
    ASSERT_TRUE(org.DataSet->Active());
    EXPECT_EQ(org.DataSet->RecordCount(), 2);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, RunLocalQuery, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace runlocalquerytest
