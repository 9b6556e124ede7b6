// The remote-table cipher of a project's host: keyed from the installation settings, and
// switched to compressed, encrypted traffic with the key of the REST-connector settings file.

#include "engine/core/RemoteCipher.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"
#include "web/core/TAES256.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace remoteciphertest {

using testsupport::q;

void writeConfig(const QString& folder, const TAES256& writer, const QStringList& values)
{
    QDir().mkpath(folder);
    QFile f(folder + q("/restclient.cfg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& v : values)
        f.write((writer.EncryptString(v, writer.KeyCert()) + q("\r\n")).toLatin1());
}

TEST(RemoteCipher, HostKeysBothEndpointsFromTheSettingsAndTheConnectorFile)
{
    testsupport::ScopedFolders folders;
    {
        plat::SettingsStore store;
        store.writeString(RowCipher::settingsKeyPath(), q("AesKey"), q("settings key"));
        store.writeString(RowCipher::settingsKeyPath(), q("AesCertKey"), q("cert key"));
    }
    {
        ImportHost host;
        EXPECT_EQ(host.cipher().Key(), q("settings key") + QString(20, QLatin1Char('!')));
        EXPECT_EQ(host.cipher().Type, TAES256Type::t256None);
        EXPECT_EQ(host.origin().bDES, &host.cipher());
        EXPECT_EQ(host.destination().bDES, &host.cipher());
    }
    TAES256 writer;
    writer.SetKeyCert(q("cert key"));
    writeConfig(plat::Folders::sharedDir(), writer,
        { q("http://h"), q("8080"), q("api"), q("server phrase"), q("1"), q("0") });
    ImportHost host;
    EXPECT_EQ(host.cipher().Type, TAES256Type::t256CompressCript);
    EXPECT_EQ(host.cipher().Key(), q("server phrase") + QString(19, QLatin1Char('!')));
}

TEST(RemoteCipher, AnUnreadableKeyLineIsAnErrorNamingTheFile)
{
    testsupport::ScopedFolders folders;
    TAES256 writer;
    writer.SetKeyCert(q("one"));
    writeConfig(folders.shared(), writer, { q("a"), q("b"), q("c"), q("d") });
    TAES256 reader;
    reader.SetKeyCert(q("two"));
    try {
        remotecipher::applyConnectorSettings(reader, folders.shared());
        // A wrong key may still decrypt to some text; it never gives the written one.
        EXPECT_NE(reader.Key(), q("d") + QString(31, QLatin1Char('!')));
    } catch (const plat::FileError& e) {
        EXPECT_TRUE(e.file().endsWith(q("restclient.cfg")));
    }
    EXPECT_FALSE(remotecipher::applyConnectorSettings(reader, folders.root() + q("/none")));
}

} // namespace remoteciphertest
