/*
 * Lists the type maps a folder offers and writes an open dataset's create-table script through
 * TSQLConvert, which holds the chosen map and collects the lines.
 */
#include "dbobjects/core/CreateTableScript.h"

#include "dbobjects/core/TSQLConvert.h"
#include "platform/db/DataSet.h"
#include "platform/sys/Folders.h"

#include <QDir>

namespace dbobjects {

QStringList mappingNames(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? plat::Folders::mappingDir() : folder);
    QStringList out;
    for (const QString& file : dir.entryList({ QStringLiteral("*.txt") }, QDir::Files)) {
        const QString base = file.left(file.size() - 4);
        // An underscore marks a template, so "FB_index.txt" is dropped while "FB.txt" gives "FB".
        if (!base.contains(u'_') && base != QLatin1String("generic")
            && base != QLatin1String("vuoto"))
            out << base;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString createTableScript(const plat::DataSet& dataSet, const QString& table,
    const QString& mappingName, bool scriptTags, const QString& folder)
{
    if (!dataSet.Active() || dataSet.FieldCount() == 0)
        return {};
    TSQLConvert generator;
    // The mapping must load before SQLCreateTable runs, since the generator writes its types from
    // it.
    if (!generator.UpdateDriver(mappingName, folder))
        return {};
    generator.SQLCreateTable(DdlStructure::of(dataSet), table, scriptTags);
    return generator.TableScript.join(u'\n');
}

} // namespace dbobjects
