#pragma once
// The values the system keeps in place of registry entries (the user folder "UserDir" under
// the maker's key, the interface-language override, ...). They live in one ini file,
// "registry.ini" in the shared folder, so that the program and the scheduler service, which
// run as the same user, see the same values.
//
// A key path such as "Software\Brenvale\Tessiro" becomes the section of that name (leading
// and trailing "\" dropped, "/" read as "\"); key paths and value names compare
// case-insensitively, as the registry does. Value names may hold any character: the ones the
// ini format reserves ("=", "%", a leading ";" or "[", spaces at the ends) are
// percent-encoded in the file. Every call reads the file afresh and every change is written
// at once, since another process may change it in between. The store holds keys: the file
// has mode 0600 and its folder mode 0700.

#include <QString>

namespace plat {

class SettingsStore {
public:
    // The store in the shared folder as the environment names it now.
    SettingsStore();
    // A store in another file (tests, a portable install).
    explicit SettingsStore(QString fileName);

    const QString& fileName() const { return m_fileName; }
    static QString defaultFileName();

    QString readString(const QString& keyPath, const QString& name, const QString& def = {}) const;
    // Values cannot hold line breaks (plat::Error).
    void writeString(const QString& keyPath, const QString& name, const QString& value);
    int readInteger(const QString& keyPath, const QString& name, int def = 0) const;
    void writeInteger(const QString& keyPath, const QString& name, int value);
    bool valueExists(const QString& keyPath, const QString& name) const;
    // Removing a value that does not exist is not an error.
    void deleteValue(const QString& keyPath, const QString& name);

    static QString sectionOf(const QString& keyPath);
    static QString encodeName(const QString& name);

private:
    QString m_fileName;
};

} // namespace plat
