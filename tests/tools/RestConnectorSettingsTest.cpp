// The REST-connector settings file written by "Crea certificato per ServerRest": its six
// encrypted lines, read back by the start-up reader (the remote-table cipher) and by the
// database selection's "Default Params"; its copy for the server; the stream key.

#include "common/TestSupport.h"
#include "endpoints/core/SelectionKinds.h"
#include "engine/core/RemoteCipher.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "tools/core/TDefFormCore.h"
#include "web/core/RestClientConfig.h"
#include "web/core/TAES256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace restconnectorsettingstest {

using testsupport::q;

// The folders member comes first because the constructor and settingsFile() need the scoped
// folders in place, and because it must be destroyed after everything that uses them.
struct Fixture {
    testsupport::ScopedFolders folders;
    TAES256 cipher;
    QString ini;
    Fixture()
    {
        // The cipher holds two keys: the certificate key encrypts the settings file, while Key()
        // is the stream key that a registration replaces. "old key" makes that replacement
        // visible.
        cipher.SetKeyCert(q("certificate key of the installation"));
        cipher.SetKey(q("old key"));
        ini = folders.user() + q("/lotrax.ini");
    }
    // Decrypts the file with the certificate key. A missing or unreadable file gives an empty
    // list, on which value(i) yields an empty string, so a test fails on its comparison instead of
    // crashing.
    QStringList values() const
    {
        return restclientcfg::readValues(TDefFormCore::settingsFile(), cipher, cipher.KeyCert())
            .value_or(QStringList());
    }
    QByteArray bytes() const
    {
        QFile f(TDefFormCore::settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// True for an empty text as well, so the callers also check the length.
bool inAlphabet(const QString& text)
{
    for (const QChar c : text)
        if (!TDefFormCore::alphabet().contains(c))
            return false;
    return true;
}

TEST(RestConnectorSettings, AlphabetAndGeneratedKeys)
{
    const QString& chars = TDefFormCore::alphabet();
    EXPECT_EQ(chars.size(), 82);
    // A set of the same size as the text means that no character occurs twice.
    EXPECT_EQ(QSet<QChar>(chars.begin(), chars.end()).size(), 82);
    const QString a = TDefFormCore::generateKey();
    const QString b = TDefFormCore::generateKey();
    EXPECT_EQ(a.size(), 32);
    EXPECT_TRUE(inAlphabet(a));
    EXPECT_NE(a, b);
}

TEST(RestConnectorSettings, ShortKeyAndEmptyFieldsAreCompletedAndWrittenEncrypted)
{
    Fixture f;
    // Stored before the registration, which takes the API key from here when the field is empty.
    plat::IniFile(f.ini).WriteString(q("Rest"), q("ApiKey"), q("site-api-key"));
    TDefFormCore::Fields fields;
    fields.streamKey = q("abcde");
    fields.maskIp = true;
    // An empty return text means success. The fields are passed in to be changed: defaults fill
    // the empty ones, and the five characters of "abcde" are followed by 27 generated ones to
    // reach 32.
    EXPECT_TRUE(TDefFormCore::registerSettings(fields, f.cipher, f.ini).isEmpty());
    EXPECT_EQ(fields.url, q("http://127.0.0.1"));
    EXPECT_EQ(fields.port, q("8080"));
    EXPECT_EQ(fields.apiKey, q("site-api-key"));
    ASSERT_EQ(fields.streamKey.size(), 32);
    EXPECT_TRUE(fields.streamKey.startsWith(q("abcde")));
    EXPECT_TRUE(inAlphabet(fields.streamKey));

    // The order of the lines is fixed: address, port, API key, stream key and two flags. The last
    // flag follows maskIp, "1" here and "0" in the next test, where it is not set; the one before
    // it is "1" in both.
    EXPECT_EQ(f.values(),
        (QStringList { q("http://127.0.0.1"), q("8080"), q("site-api-key"), fields.streamKey,
            q("1"), q("1") }));
    // Private, and no value in clear.
    const QFileInfo info(TDefFormCore::settingsFile());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());
    EXPECT_FALSE(f.bytes().contains("site-api-key"));
    EXPECT_FALSE(f.bytes().contains(fields.streamKey.toLatin1()));
    // The running program uses the new stream key at once.
    EXPECT_EQ(f.cipher.Key(), fields.streamKey);
}

TEST(RestConnectorSettings, LongKeyIsWrittenCutWhileTheFieldKeepsIt)
{
    Fixture f;
    TDefFormCore::Fields fields;
    fields.url = q("https://rest.example");
    fields.port = q("9443");
    fields.apiKey = q("k");
    fields.streamKey = q("0123456789012345678901234567890123456789");
    ASSERT_TRUE(TDefFormCore::registerSettings(fields, f.cipher, f.ini).isEmpty());
    EXPECT_EQ(fields.streamKey.size(), 40);
    // Of the 40 characters the file and the cipher get the first 32, ending in "8901". A field
    // that was also cut would hide from the user that part of the key is not used.
    EXPECT_EQ(f.values().value(3), fields.streamKey.left(32));
    EXPECT_EQ(f.values().value(4), q("1"));
    EXPECT_EQ(f.values().value(5), q("0"));
    EXPECT_EQ(f.cipher.Key(), fields.streamKey.left(32));
}

TEST(RestConnectorSettings, EmptyKeyIsRefusedAndNothingWritten)
{
    Fixture f;
    TDefFormCore::Fields fields;
    fields.url = q("https://rest.example");
    EXPECT_EQ(TDefFormCore::registerSettings(fields, f.cipher, f.ini), q("Insert password"));
    EXPECT_FALSE(QFileInfo::exists(TDefFormCore::settingsFile()));
    // The cipher keeps its former key. SetKey fills a short key with "!" up to 32 characters: 7
    // from "old key" and 25 added.
    EXPECT_EQ(f.cipher.Key(), q("old key") + QString(25, QLatin1Char('!')));
    // With no file to delete the result is false; the next test sees true for a file that was
    // there.
    EXPECT_FALSE(TDefFormCore::deleteSettings());
}

TEST(RestConnectorSettings, StartUpAndDatabaseSelectionReadTheWrittenFile)
{
    Fixture f;
    TDefFormCore::Fields fields;
    fields.url = q("https://rest.example");
    fields.port = q("9443");
    fields.apiKey = q("server-api-key");
    fields.streamKey = TDefFormCore::generateKey();
    ASSERT_TRUE(TDefFormCore::registerSettings(fields, f.cipher, f.ini).isEmpty());

    // Starts with the certificate key alone, as the stream key has to come out of the file.
    TAES256 startUp;
    startUp.SetKeyCert(q("certificate key of the installation"));
    ASSERT_TRUE(remotecipher::applyConnectorSettings(startUp, plat::Folders::sharedDir()));
    EXPECT_EQ(startUp.Type, TAES256Type::t256CompressCript);
    EXPECT_EQ(startUp.Key(), fields.streamKey);

    const selection::RestDefaults d
        = selection::connectorRest(f.ini, plat::Folders::sharedDir(), &startUp);
    EXPECT_EQ(d.url, q("https://rest.example"));
    EXPECT_EQ(d.port, q("9443"));
    EXPECT_EQ(d.apiKey, q("server-api-key"));
    // Under another certificate key, or without the file, the defaults.
    TAES256 other;
    other.SetKeyCert(q("another installation"));
    // A file that this key cannot decrypt is treated like a missing one: the reader falls back to
    // the default address and reports no failure.
    EXPECT_EQ(selection::connectorRest(f.ini, plat::Folders::sharedDir(), &other).url,
        q("http://127.0.0.1"));
    EXPECT_TRUE(TDefFormCore::deleteSettings());
    EXPECT_FALSE(QFileInfo::exists(TDefFormCore::settingsFile()));
    EXPECT_EQ(
        selection::connectorRest(f.ini, plat::Folders::sharedDir(), &startUp).port, q("8080"));
}

TEST(RestConnectorSettings, ServerCopyGoesIntoTheChosenFolderAsRestCfg)
{
    Fixture f;
    const QString target = f.folders.root() + q("/export");
    QDir().mkpath(target);
    // The returned text is the folder written to, so an empty one means that nothing was copied.
    EXPECT_TRUE(TDefFormCore::saveServerCopy(target + q("/server.cfg")).isEmpty())
        << "no settings file, no copy";
    EXPECT_FALSE(QFileInfo::exists(target + q("/rest.cfg")));

    TDefFormCore::Fields fields;
    fields.streamKey = TDefFormCore::generateKey();
    ASSERT_TRUE(TDefFormCore::registerSettings(fields, f.cipher, f.ini).isEmpty());
    // Only the folder of the chosen path counts; the name server.cfg is replaced by rest.cfg.
    EXPECT_EQ(TDefFormCore::saveServerCopy(target + q("/server.cfg")), target);
    EXPECT_FALSE(QFileInfo::exists(target + q("/server.cfg")));
    QFile copy(target + q("/rest.cfg"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // A byte-for-byte copy, still encrypted under the same certificate key, so the server needs
    // that key to read it.
    EXPECT_EQ(copy.readAll(), f.bytes());
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther),
        QFile::Permissions());
    // Decrypted with the certificate key, the copy holds the six values.
    const std::optional<QStringList> values
        = restclientcfg::readValues(copy.fileName(), f.cipher, f.cipher.KeyCert());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->size(), 6);
    EXPECT_EQ(values->value(3), fields.streamKey);
}

} // namespace restconnectorsettingstest
