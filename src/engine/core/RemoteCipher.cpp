#include "engine/core/RemoteCipher.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"
#include "web/core/TAES256.h"

#include <QFile>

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

bool applyConnectorSettings(TAES256& aes, const QString& folder)
{
    const QString name = QStringLiteral("restclient.cfg");
    QString file = plat::findFileCaseInsensitive(folder, name);
    if (file.isEmpty())
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    aes.Type = TAES256Type::t256CompressCript;
    const QStringList lines = plat::decodeText(f.readAll()).split(QLatin1Char('\n'));
    if (lines.size() > 3) {
        try {
            aes.SetKey(aes.DecryptString(lines.at(3).trimmed(), aes.KeyCert()));
        } catch (const plat::Error& e) {
            throw plat::FileError(file,
                QStringLiteral("%1: the key line cannot be read (%2)").arg(file, e.message()));
        }
    }
    return true;
}

} // namespace remotecipher
