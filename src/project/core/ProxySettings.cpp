/*
 * Keeps the proxy settings in an ini file, with the password passing through RowCipher on the way
 * in and out. Reading fills a fresh object and turns a password that does not open into an empty
 * one, so the other settings still load. Writing replaces all five values together, then narrows
 * the file's permissions.
 */
#include "project/core/ProxySettings.h"

#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "project/core/RowCipher.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {
const QString kSection = QStringLiteral("Main");
}

QString ProxySettings::fileName()
{
    return plat::joinPath(plat::Folders::userDir(), QStringLiteral("proxy.ini"));
}

ProxySettings ProxySettings::read(const QString& fileName)
{
    ProxySettings s;
    const plat::IniFile ini(fileName);
    s.UseProxy = ini.ReadBool(kSection, QStringLiteral("UseProxy"), false);
    s.URL = ini.ReadString(kSection, QStringLiteral("URL"));
    // The port stays text, and nothing here checks that it is a number.
    s.Port = ini.ReadString(kSection, QStringLiteral("Port"), QStringLiteral("80"));
    s.User = ini.ReadString(kSection, QStringLiteral("User"));
    const QString sealed = ini.ReadString(kSection, QStringLiteral("Password"));
    if (!sealed.isEmpty()) {
        // A sealed text of another key is refused; a text that is no sealed text at all comes
        // back as it is: neither is the password.
        try {
            // decode tries the installation's key, then the built-in one, and throws when neither
            // opens the text.
            const QString plain = RowCipher::decode(sealed);
            if (plain != sealed)
                s.Password = plain;
        } catch (const std::exception&) {
            s.Password.clear();
        }
    }
    return s;
}

void ProxySettings::write(const QString& fileName) const
{
    // The folder comes first, because a file cannot be created in a folder that does not exist.
    plat::Folders::ensureFolder(QFileInfo(fileName).absolutePath());
    {
        plat::IniFile ini(fileName);
        ini.WriteBool(kSection, QStringLiteral("UseProxy"), UseProxy);
        ini.WriteString(kSection, QStringLiteral("URL"), URL);
        ini.WriteString(kSection, QStringLiteral("Port"), Port);
        ini.WriteString(kSection, QStringLiteral("User"), User);
        ini.WriteString(kSection, QStringLiteral("Password"),
            Password.isEmpty() ? QString() : RowCipher::encode(Password));
        ini.UpdateFile();
    }
    // This comes after the block, when the file has been written and ini is gone, since
    // permissions can only be set on an existing file.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
