#include "app/core/InstallationKeys.h"

#include "platform/crypto/SecureRandom.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"

namespace {
constexpr int kKeyLength = 32;
} // namespace

QString InstallationKeys::newKey()
{
    static const char kAlphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int alphabetSize = int(sizeof(kAlphabet)) - 1;
    QString key;
    while (key.size() < kKeyLength) {
        for (const char b : plat::SecureRandom::bytes(64)) {
            const int v = static_cast<unsigned char>(b);
            // Rejecting the top of the range keeps every character equally likely.
            if (v >= 256 - 256 % alphabetSize)
                continue;
            key += QLatin1Char(kAlphabet[v % alphabetSize]);
            if (key.size() == kKeyLength)
                break;
        }
    }
    return key;
}

QString InstallationKeys::readOrCreate(const QString& name)
{
    plat::SettingsStore store;
    QString value = store.readString(RowCipher::settingsKeyPath(), name);
    if (value.isEmpty()) {
        value = newKey();
        store.writeString(RowCipher::settingsKeyPath(), name, value);
    }
    return value;
}

QString InstallationKeys::aesKey()
{
    return readOrCreate(aesKeyName());
}

QString InstallationKeys::aesCertKey()
{
    return readOrCreate(aesCertKeyName());
}
