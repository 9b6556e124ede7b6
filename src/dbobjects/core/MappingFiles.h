#pragma once
// The files of the mapping-file editor: the mapping names it offers (the "Driver_SQL" key of
// lotrax.ini), and the type maps and templates it writes. It writes only into the user's
// mapping folder (MappingSet::userFolder()), which the mapping lookup reads before the
// program's folder, each file replaced whole or not at all.

#include "endpoints/core/MappingSet.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace dbobjects {

// Section "Main", key "Driver_SQL" of lotrax.ini in the user data folder, split at commas
// (empty pieces dropped); the default list when the file or the key is missing.
QStringList driverSqlNames();
QStringList driverSqlNames(const QString& iniFile);

// The type-map keys of an empty type map, in the field types' order ("ftString" ...
// "ftSingle"): the names a type map is looked up by.
QStringList typeMapKeys();

// Writes "<name>.txt" into the user's mapping folder with one line "key=" per type-map key;
// returns its path. Throws plat::Error for a name that is not a plain file-name stem and
// plat::FileError when the file cannot be written.
QString writeEmptyTypeMap(const QString& mappingName);

// Writes the set's type map and the given templates into the user's mapping folder, lines
// ended by CR LF. Throws as writeEmptyTypeMap.
void saveMappingSet(const QString& mappingName, const QStringList& typeMap,
    const std::vector<std::pair<MappingSet::Template, QStringList>>& templates);

} // namespace dbobjects
