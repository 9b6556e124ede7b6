/*
 * Supplies the installation's two keys from the settings store, creating each on first request.
 */
#include "app/core/InstallationKeys.h"

#include "platform/crypto/SecureRandom.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"

namespace {
constexpr int kKeyLength = 32;
} // namespace

QString InstallationKeys::newKey()
{
    return plat::SecureRandom::alphanumeric(kKeyLength);
}

QString InstallationKeys::readOrCreate(const QString& name)
{
    plat::SettingsStore store;
    QString value = store.readString(RowCipher::settingsKeyPath(), name);
    // An empty value counts as missing. The new key is stored before it is returned, so later
    // calls read the same one.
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
