#include "SettingsStore.h"

#include "Folders.h"
#include "IniFile.h"
#include "Paths.h"

namespace plat {

SettingsStore::SettingsStore()
    : m_fileName(defaultFileName())
{
}

SettingsStore::SettingsStore(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString SettingsStore::defaultFileName()
{
    return joinPath(Folders::sharedDir(), QStringLiteral("registry.ini"));
}

QString SettingsStore::sectionOf(const QString& keyPath)
{
    QString section = keyPath;
    section.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (section.startsWith(QLatin1Char('\\')))
        section.remove(0, 1);
    while (section.endsWith(QLatin1Char('\\')))
        section.chop(1);
    return section;
}

QString SettingsStore::encodeName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool edge = i == 0 || i == name.size() - 1;
        const bool reserved = c == QLatin1Char('=') || c == QLatin1Char('%')
            || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || (i == 0 && (c == QLatin1Char(';') || c == QLatin1Char('[')))
            || (edge && (c == QLatin1Char(' ') || c == QLatin1Char('\t')));
        if (reserved)
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    // An empty name is the key's default value, which the registry allows.
    return out.isEmpty() ? QStringLiteral("%") : out;
}

QString SettingsStore::readString(
    const QString& keyPath, const QString& name, const QString& def) const
{
    const IniFile ini(m_fileName);
    return ini.ReadString(sectionOf(keyPath), encodeName(name), def);
}

void SettingsStore::writeString(const QString& keyPath, const QString& name, const QString& value)
{
    IniFile ini(m_fileName);
    ini.setPrivate(true);
    ini.WriteString(sectionOf(keyPath), encodeName(name), value);
    ini.UpdateFile();
}

int SettingsStore::readInteger(const QString& keyPath, const QString& name, int def) const
{
    const IniFile ini(m_fileName);
    return ini.ReadInteger(sectionOf(keyPath), encodeName(name), def);
}

void SettingsStore::writeInteger(const QString& keyPath, const QString& name, int value)
{
    IniFile ini(m_fileName);
    ini.setPrivate(true);
    ini.WriteInteger(sectionOf(keyPath), encodeName(name), value);
    ini.UpdateFile();
}

bool SettingsStore::valueExists(const QString& keyPath, const QString& name) const
{
    const IniFile ini(m_fileName);
    return ini.ValueExists(sectionOf(keyPath), encodeName(name));
}

void SettingsStore::deleteValue(const QString& keyPath, const QString& name)
{
    IniFile ini(m_fileName);
    ini.setPrivate(true);
    ini.DeleteKey(sectionOf(keyPath), encodeName(name));
    ini.UpdateFile();
}

} // namespace plat
