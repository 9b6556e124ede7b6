/*
 * Remembers the selection dialog's choices in an ini file, with origin and destination kept apart
 * by the section and key names that small helpers choose. Each read or write opens the file anew
 * from the stored path, so the object itself holds no settings. writeConfirmed fills the per-kind
 * sections that rememberedDatabase reads, while writeReconnected fills the PATH entry that
 * startFolder reads; both set the remembered kind. Database texts pass through withoutRestKey on
 * their way to the file.
 */
#include "endpoints/core/SelectionSettings.h"

#include "platform/rtl/TextMarks.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"

#include <algorithm>

namespace selection {

namespace {

const QString kPath = QStringLiteral("PATH");
const QString kCsv = QStringLiteral("CSV");
// Written in place of the separator when it is a tab. readOptions and writeConfirmed share it; if
// they differed, a saved tab would come back as literal text.
const QString kTab = QStringLiteral("VK_TAB");

// The name serves in two ways: as a section with one key per kind caption, and as a key inside
// PATH with a single text for that side. Changing it affects both and hides values already saved.
QString databaseSection(bool destination)
{
    return destination ? QStringLiteral("PATH_DATABASEDEST") : QStringLiteral("PATH_DATABASE");
}

QString kindKey(bool destination)
{
    return destination ? QStringLiteral("cboOrgDest") : QStringLiteral("cboOrgOrg");
}

QString odbcKey(bool destination)
{
    return destination ? QStringLiteral("cboODBCDest") : QStringLiteral("cboODBCOrg");
}

// An ini key cannot be empty: a choice without a kind has nothing to remember per kind.
void writeIfKey(plat::IniFile& ini, const QString& section, const QString& key, const QString& v)
{
    if (!key.isEmpty())
        ini.WriteString(section, key, v);
}

} // namespace

QString SelectionSettings::defaultFile()
{
    return plat::joinPath(plat::Folders::userDir(), QStringLiteral("lotrax.ini"));
}

SelectionSettings::SelectionSettings(QString file)
    : m_file(std::move(file))
{
}

// Any exception stops here, so a folder that cannot be made does not interrupt the caller.
void SelectionSettings::ensureFolder()
{
    try {
        plat::Folders::ensureUserDir();
    } catch (...) {
        // Reads then give the defaults.
    }
}

QString SelectionSettings::rememberedKind(bool destination) const
{
    return plat::IniFile(m_file).ReadString(kPath, kindKey(destination));
}

QString SelectionSettings::rememberedOdbcDriver(bool destination) const
{
    return plat::IniFile(m_file).ReadString(kPath, odbcKey(destination));
}

QString SelectionSettings::rememberedDatabase(bool destination, const QString& caption) const
{
    // The caption is the key, and writeConfirmed saves no database under an empty one, so there is
    // nothing to look up.
    if (caption.isEmpty())
        return QString();
    return plat::IniFile(m_file).ReadString(databaseSection(destination), caption);
}

QString SelectionSettings::startFolder(bool destination) const
{
    return plat::IniFile(m_file).ReadString(kPath, databaseSection(destination));
}

// Each read passes the field's initial value as the default, so a missing key leaves the option as
// TextOptions sets it.
TextOptions SelectionSettings::readOptions() const
{
    const plat::IniFile ini(m_file);
    TextOptions o;
    const QString sep = ini.ReadString(kCsv, QStringLiteral("Separator"), o.separator);
    if (sep == kTab)
        o.tab = true;
    else
        o.separator = sep;
    o.delimiter = ini.ReadString(kCsv, QStringLiteral("Delimiter"), o.delimiter);
    o.txtFilter = ini.ReadString(QStringLiteral("TXT"), QStringLiteral("Filter"), o.txtFilter);
    o.csvFilter = ini.ReadString(kCsv, QStringLiteral("Filter"), o.csvFilter);
    o.memFilter = ini.ReadString(QStringLiteral("MEM"), QStringLiteral("Filter"), o.memFilter);
    o.withNames = ini.ReadBool(kCsv, QStringLiteral("WithNames"), o.withNames);
    o.xmlAnalyze = ini.ReadBool(QStringLiteral("XML"), QStringLiteral("XmlAnalyze"), o.xmlAnalyze);
    o.disableOptimize = ini.ReadBool(kCsv, QStringLiteral("DisableOptimize"), o.disableOptimize);
    o.lineFilter = ini.ReadString(kCsv, QStringLiteral("FilterCSV"), o.lineFilter);
    o.filterAllPos = ini.ReadBool(kCsv, QStringLiteral("FilterAllPos"), o.filterAllPos);
    o.correct = ini.ReadBool(kCsv, QStringLiteral("FilterCSVCorrez"), o.correct);
    // Limits apply on reading only: a stored 10 becomes 50 and 9000 becomes 4000, while
    // writeConfirmed stores the number as given.
    o.fieldSize
        = std::clamp(ini.ReadInteger(kCsv, QStringLiteral("FieldSizeCSV"), o.fieldSize), 50, 4000);
    return o;
}

void SelectionSettings::writeConfirmed(bool destination, const Confirmed& c) const
{
    plat::IniFile ini(m_file);
    // With an empty caption this entry is skipped, but the kind below is still written, as an
    // empty text.
    writeIfKey(ini, databaseSection(destination), c.caption, withoutRestKey(c.database));
    ini.WriteString(kPath, kindKey(destination), c.caption);
    // The text options are saved from the origin side alone. Confirming a destination leaves them
    // as they were, except for the TXT filter, which both sides write.
    if (!destination) {
        const TextOptions& o = c.options;
        ini.WriteString(kCsv, QStringLiteral("Separator"), o.tab ? kTab : o.separator);
        ini.WriteString(kCsv, QStringLiteral("Delimiter"), o.delimiter);
        ini.WriteBool(kCsv, QStringLiteral("WithNames"), o.withNames);
        ini.WriteBool(QStringLiteral("XML"), QStringLiteral("XmlAnalyze"), o.xmlAnalyze);
        ini.WriteBool(kCsv, QStringLiteral("DisableOptimize"), o.disableOptimize);
        ini.WriteString(kCsv, QStringLiteral("FilterCSV"), o.lineFilter);
        ini.WriteBool(kCsv, QStringLiteral("FilterAllPos"), o.filterAllPos);
        ini.WriteInteger(kCsv, QStringLiteral("FieldSizeCSV"), o.fieldSize);
        ini.WriteBool(kCsv, QStringLiteral("FilterCSVCorrez"), o.correct);
        ini.WriteString(kCsv, QStringLiteral("Filter"), o.csvFilter);
        ini.WriteString(QStringLiteral("MEM"), QStringLiteral("Filter"), o.memFilter);
    }
    ini.WriteString(QStringLiteral("TXT"), QStringLiteral("Filter"), c.options.txtFilter);
    // Skipped while the driver list is hidden, so a driver remembered earlier stays.
    if (c.odbcVisible)
        ini.WriteString(kPath, odbcKey(destination), c.odbcDriver);
    ini.UpdateFile();
}

// Keeps one database text per side, whatever the kind, and leaves the per-kind entries and the
// text options untouched.
void SelectionSettings::writeReconnected(bool destination, const QString& database,
    const QString& caption, bool odbcVisible, const QString& odbcDriver) const
{
    plat::IniFile ini(m_file);
    ini.WriteString(kPath, databaseSection(destination), withoutRestKey(database));
    ini.WriteString(kPath, kindKey(destination), caption);
    if (odbcVisible)
        ini.WriteString(kPath, odbcKey(destination), odbcDriver);
    ini.UpdateFile();
}

// Empties the third field and keeps the marks: URL, port and key become URL, port and an empty
// field. A text with fewer than three fields, such as a plain path, comes back unchanged, and
// fields after the third are kept. Empty fields count in the split, so a missing port does not
// shift the key out of third place.
QString SelectionSettings::withoutRestKey(const QString& text)
{
    const QChar sep = plat::marks::TokenEnd;
    QStringList fields = text.split(sep);
    if (fields.size() < 3)
        return text;
    fields[2].clear();
    return fields.join(sep);
}

} // namespace selection
