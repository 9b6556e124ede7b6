#include "dbobjects/core/CreateTableScript.h"

#include "endpoints/core/MappingSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/sys/Folders.h"

#include <QDir>

namespace {

// The driver whose quoting rules a mapping's statements follow.
QString driverOfMapping(const QString& mapping)
{
    if (mapping == QLatin1String("MDB") || mapping == QLatin1String("MSAC"))
        return QStringLiteral("MSAcc");
    return mapping;
}

} // namespace

namespace dbobjects {

QStringList mappingNames(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? plat::Folders::mappingDir() : folder);
    QStringList out;
    for (const QString& file : dir.entryList({ QStringLiteral("*.txt") }, QDir::Files)) {
        const QString base = file.left(file.size() - 4);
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
    MappingSet set;
    if (!set.load(mappingName, folder))
        set.load(QStringLiteral("generic"), folder);
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(driverOfMapping(mappingName));
    QStringList lines;
    if (scriptTags)
        lines << QStringLiteral("<SCRIPT>");
    lines << QStringLiteral("CREATE TABLE ") + plat::quoteIdentifier(syntax, table)
            + QStringLiteral(" (");
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const plat::Field& f = *dataSet.Fields(i);
        lines << QStringLiteral("  ") + plat::quoteIdentifier(syntax, f.FieldName()) + u' '
                + set.columnType(f.DataType(), f.Size(), f.Precision(), f.FieldName())
                + (i + 1 < dataSet.FieldCount() ? QStringLiteral(",") : QString());
    }
    lines << QStringLiteral(");");
    if (scriptTags)
        lines << QStringLiteral("</SCRIPT>");
    return lines.join(u'\n');
}

} // namespace dbobjects
