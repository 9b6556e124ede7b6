/*
 * Writes the type maps and templates of the mapping editor and supplies the driver names and type
 * keys it works with. Both public writers pass the mapping name through checkName before they
 * build a path from it, then hand their lines to writeLines, which replaces one file at a time.
 */
#include "dbobjects/core/MappingFiles.h"

#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"

#include <QIODevice>

namespace dbobjects {

namespace {

const char* const kDefaultDrivers = "FB,Ora,MSSQL,SQLLite,IB,MYSQL,MDB,MSAC,IF,DB2,Mongo,PG,SYB,TR";

// A mapping name names files of the mapping folder: it must stay inside it.
void checkName(const QString& name)
{
    // "FB" passes and becomes FB.txt; "../FB", a blank name or one with a null character throws
    // before a path is built.
    if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\')
        || name.contains(QLatin1String("..")) || name.contains(QChar(0)))
        throw plat::Error(QStringLiteral("Not a mapping name: \"") + name + u'"');
}

void writeLines(const QString& path, const QStringList& lines)
{
    // The folder has to exist before the save, as a user without own mappings may not have it yet.
    plat::Folders::ensureFolder(MappingSet::userFolder());
    plat::saveFileAtomically(
        path,
        [&lines](QIODevice& out) {
            for (const QString& line : lines)
                out.write((line + QStringLiteral("\r\n")).toUtf8());
        },
        QStringLiteral("mapping file"));
}

} // namespace

QStringList driverSqlNames(const QString& iniFile)
{
    const plat::IniFile ini(iniFile);
    const QString value = ini.ReadString(
        QStringLiteral("Main"), QStringLiteral("Driver_SQL"), QString::fromLatin1(kDefaultDrivers));
    return value.split(u',', Qt::SkipEmptyParts);
}

QStringList driverSqlNames()
{
    return driverSqlNames(plat::joinPath(plat::Folders::userDir(), QStringLiteral("lotrax.ini")));
}

QStringList typeMapKeys()
{
    QStringList out;
    // Both ends are included. The placeholder name "ftunkow" is left out, and a name shared by
    // several types is listed once, so that no key stands twice in the file.
    for (int t = int(plat::FieldType::ftString); t <= int(plat::FieldType::ftSingle); ++t) {
        const QString name = MappingSet::typeName(plat::FieldType(t));
        if (name != QLatin1String("ftunkow") && !out.contains(name))
            out << name;
    }
    return out;
}

QString writeEmptyTypeMap(const QString& mappingName)
{
    checkName(mappingName);
    QStringList lines;
    for (const QString& key : typeMapKeys())
        lines << key + u'=';
    const QString path
        = plat::joinPath(MappingSet::userFolder(), mappingName + QStringLiteral(".txt"));
    writeLines(path, lines);
    return path;
}

void saveMappingSet(const QString& mappingName, const QStringList& typeMap,
    const std::vector<std::pair<MappingSet::Template, QStringList>>& templates)
{
    checkName(mappingName);
    const QString folder = MappingSet::userFolder();
    // Each file is replaced on its own: an error at a later template leaves the type map and
    // earlier templates already written.
    writeLines(plat::joinPath(folder, mappingName + QStringLiteral(".txt")), typeMap);
    for (const auto& [kind, lines] : templates)
        writeLines(plat::joinPath(folder, mappingName + MappingSet::templateSuffix(kind)), lines);
}

} // namespace dbobjects
