/*
 * Keys a TAES256 from the settings store, then from the connector file, whose key replaces the
 * stored one. The certificate pass phrase must be on the object before applyConnectorSettings,
 * which decrypts the file's lines with it.
 */
#include "engine/core/RemoteCipher.h"

#include "platform/rtl/Error.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"
#include "web/core/RestClientConfig.h"
#include "web/core/TAES256.h"

namespace remotecipher {

void keyFromSettings(TAES256& aes)
{
    const plat::SettingsStore store;
    const QString key = store.readString(RowCipher::settingsKeyPath(), QStringLiteral("AesKey"));
    const QString cert
        = store.readString(RowCipher::settingsKeyPath(), QStringLiteral("AesCertKey"));
    if (!key.isEmpty())
        aes.SetKey(key);
    if (!cert.isEmpty())
        aes.SetKeyCert(cert);
}

bool applyConnectorSettings(TAES256& aes, const QString& folder, bool* maskIp)
{
    // Cleared first, so the caller also gets false when no file is read.
    if (maskIp)
        *maskIp = false;
    const QString file = restclientcfg::find(folder);
    const std::optional<QStringList> lines = restclientcfg::readLines(file);
    if (!lines)
        return false;
    if (maskIp && lines->size() > 5) {
        try {
            *maskIp = aes.DecryptString(lines->at(5), aes.KeyCert()) == QLatin1String("1");
        } catch (const plat::Error&) {
            // Only a line that reads "1" masks; the key line below reports an unreadable file.
        }
    }
    // Set between the two decryptions: the sixth line is read under the caller's Type, the fourth
    // under this one.
    aes.Type = TAES256Type::t256CompressCript;
    // With three lines or fewer the earlier key stays, yet the result is true.
    if (lines->size() > 3) {
        try {
            aes.SetKey(aes.DecryptString(lines->at(3), aes.KeyCert()));
        } catch (const plat::Error& e) {
            // By now Type has already changed on aes.
            throw plat::FileError(file,
                QStringLiteral("%1: the key line cannot be read (%2)").arg(file, e.message()));
        }
    }
    return true;
}

} // namespace remotecipher
