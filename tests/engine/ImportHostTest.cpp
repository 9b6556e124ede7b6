// The project document as every host builds it: the sample project run through it writes
// its rows, a missing project names its path, and a protected row that does not open stops
// the run with the row named.

#include "engine/core/ImportHost.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace importhosttest {

using testsupport::q;

namespace {

struct DefaultRowKey {
    DefaultRowKey() { RowCipher::setKey({}); }
    ~DefaultRowKey() { RowCipher::setKey({}); }
};

TEST(ImportHost, EndpointsPlayTheirSidesWithTheDelimitedTextDefaults)
{
    ImportHost host;
    EXPECT_EQ(host.origin().GetTipoLista(), tlOrigine);
    EXPECT_EQ(host.destination().GetTipoLista(), tlDestinazione);
    for (TImporter* e : { &host.origin(), &host.destination() }) {
        EXPECT_EQ(e->CSVSeparator, q(";"));
        EXPECT_EQ(e->CSVTextDelimitaror, q("\""));
        EXPECT_TRUE(e->CSVWithFieldNames);
        EXPECT_NE(e->GetOrgDriver(), nullptr);
        EXPECT_NE(e->DataSource, nullptr);
        EXPECT_EQ(e->ImportManager, &host.manager());
    }
    EXPECT_NE(host.destination().DataSourceDup, nullptr);
    EXPECT_EQ(host.manager().GetImporterOrg(), &host.origin());
    EXPECT_EQ(host.manager().GetImporterDest(), &host.destination());
    EXPECT_TRUE(host.chooseKind(host.destination(), q("SQLLite Native")));
    EXPECT_FALSE(host.chooseKind(host.destination(), q("no such kind")));
}

TEST(ImportHost, SampleProjectRunWritesItsRows)
{
    testsupport::ScopedFolders folders;
    DefaultRowKey key;
    const QString folder = folders.root() + q("/sample");
    const QString project = SampleProject::write(folder, 20);
    ImportHost host;
    QStringList log;
    ASSERT_TRUE(host.runProject(project, {}, &log)) << log.join(q("\n")).toStdString();
    EXPECT_EQ(SampleProject::destinationRows(folder), 15);
    EXPECT_TRUE(log.join(q("\n")).contains(q("Importare n.15"))) << log.join(q("\n")).toStdString();
}

// A project saved while its destination database has no table chosen yet opens again on that
// database: its connection names the file, so a table made before one is chosen goes there,
// never into a temporary database.
TEST(ImportHost, ADestinationWithoutATableOpensAgainOnItsOwnDatabase)
{
    testsupport::ScopedFolders folders;
    DefaultRowKey key;
    const QString folder = folders.root() + q("/sample");
    const QString project = SampleProject::write(folder, 3);
    QString database;
    {
        ImportHost host;
        host.openProject(project);
        TImportManager& pm = host.manager();
        database = host.destination().PathDatabase;
        ASSERT_FALSE(database.isEmpty());
        ASSERT_FALSE(pm.PhaseNames().isEmpty());
        host.destination().TableName.clear();
        pm.SaveCurImport(pm.PhaseNames().front());
        ASSERT_TRUE(pm.Save(false, true));
    }
    ImportHost again;
    again.openProject(project);
    plat::Connection* c = again.destination().GetConnection();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(QFileInfo(c->paramValue(q("Database"))).canonicalFilePath(),
        QFileInfo(database).canonicalFilePath())
        << c->paramValue(q("Database")).toStdString();
}

TEST(ImportHost, MissingProjectIsNamedWithItsPath)
{
    testsupport::ScopedFolders folders;
    ImportHost host;
    const QString missing = folders.root() + q("/nessuno.tsp");
    for (const QString& path : { missing, folders.root() }) {
        try {
            host.runProject(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const plat::FileError& e) {
            EXPECT_EQ(e.file(), path);
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
}

// A project moves between installations that set the same pass phrase; under another key
// its protected rows are an error naming the row, never cipher text handed to the
// connection.
TEST(ImportHost, ProtectedRowsOpenElsewhereOrStopTheRunNamingTheRow)
{
    DefaultRowKey key;
    QString folder;
    QString project;
    testsupport::ScopedFolders first;
    folder = first.root() + q("/sample");
    project = SampleProject::write(folder, 8);
    const QString phrase = plat::SettingsStore().readString(
        RowCipher::settingsKeyPath(), RowCipher::settingsValueName());
    ASSERT_FALSE(phrase.isEmpty());
    {
        testsupport::ScopedFolders second;
        plat::SettingsStore().writeString(
            RowCipher::settingsKeyPath(), RowCipher::settingsValueName(), phrase);
        RowCipher::setKey({});
        ImportHost host;
        EXPECT_TRUE(host.runProject(project)) << host.manager().RunError.toStdString();
        EXPECT_EQ(SampleProject::destinationRows(folder), 6);
    }
    RowCipher::setKey(QByteArray(32, 'w'));
    ImportHost host;
    try {
        host.runProject(project);
        ADD_FAILURE() << "the project opened under another key";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(q("fase Clienti, destinazione, riga 7")))
            << e.message().toStdString();
    }
}

} // namespace

} // namespace importhosttest
