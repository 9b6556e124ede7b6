#include "endpoints/core/ProjectLink.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"

#include <QFileInfo>

using plat::FieldType;

ProjectLink::~ProjectLink() = default;

bool ProjectLink::EditPath(int side, const QString& message, const QString& path)
{
    Q_UNUSED(side);
    Q_UNUSED(message);
    Q_UNUSED(path);
    return false;
}

bool ProjectLink::CheckAnalisi(bool show)
{
    Q_UNUSED(show);
    return false;
}

QVariant ProjectLink::CheckSubRegoleOrg(
    TFDBatchMoveMappingItemQV* item, const QVariant& value, const QString& originField)
{
    Q_UNUSED(item);
    Q_UNUSED(originField);
    return value;
}

void ProjectLink::WriteTableJSONArray(plat::DataSet* dataSet, const QString& fileName)
{
    Q_UNUSED(dataSet);
    throw plat::FileError(
        fileName, QStringLiteral("JSON export is not available: %1").arg(fileName));
}

bool ProjectLink::CheckValidDatabase(const QString& path) const
{
    const QString p = FixVarSost(path);
    return !p.isEmpty() && QFileInfo::exists(p);
}

QString ProjectLink::VarValue(const QString& stored)
{
    const qsizetype semi = stored.indexOf(QLatin1Char(';'));
    return semi < 0 ? stored : stored.left(semi);
}

QString ProjectLink::FixQueryText(const QString& text, bool toOneLine)
{
    QString out = text;
    if (toOneLine)
        out.replace(QLatin1String("\r\n"), QString(plat::marks::LineBreak));
    else
        out.replace(plat::marks::LineBreak, QLatin1String("\r\n"));
    return out;
}

QString ProjectLink::ChangeQueryToOpenOnlyField(const QString& sql)
{
    QString s = sql.toUpper();
    const qsizetype where = s.indexOf(QLatin1String("WHERE"));
    if (where >= 0) {
        s.insert(where + 5, QLatin1String(" (1 = -1) AND "));
        return s;
    }
    const qsizetype group = s.indexOf(QLatin1String("GROUP BY"));
    if (group >= 0) {
        s.insert(group, QLatin1String(" WHERE (1 = -1)  "));
        return s;
    }
    return s + QLatin1String(" WHERE (1 = -1)");
}

QString ProjectLink::LimitRecord(const QString& sql, const QString& clause, int position)
{
    const QString upper = sql.toUpper();
    QString out = sql;
    switch (position) {
    case 1: {
        const qsizetype select = upper.indexOf(QLatin1String("SELECT"));
        if (select >= 0)
            out.insert(select + 6, QLatin1Char(' ') + clause);
        return out;
    }
    case 2:
        if (upper.contains(QLatin1String("WHERE")))
            return out + QLatin1String(" AND ") + clause;
        return out + QLatin1String(" WHERE ") + clause;
    case 3:
        return out + clause;
    default:
        return out;
    }
}

int ProjectLink::GetTipoCampo(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString:
    case FieldType::ftFixedWideChar:
    case FieldType::ftWideMemo:
        return 0;
    // ftSingle counts as an integer and ftVarBytes as a decimal: the query builder keeps
    // the same table, and stored rules rely on both.
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftLongWord:
    case FieldType::ftShortint:
    case FieldType::ftSingle:
        return 1;
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
    case FieldType::ftOraTimeStamp:
    case FieldType::ftTimeStampOffset:
        return 2;
    case FieldType::ftBoolean:
        return 3;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftVarBytes:
    case FieldType::ftFMTBcd:
        return 5;
    case FieldType::ftBlob:
    case FieldType::ftGraphic:
    case FieldType::ftParadoxOle:
    case FieldType::ftDBaseOle:
    case FieldType::ftTypedBinary:
    case FieldType::ftOraBlob:
    case FieldType::ftOraClob:
    case FieldType::ftStream:
    case FieldType::ftObject:
        return 6;
    default:
        return 7;
    }
}

int ProjectLink::GetTipoCampo(const plat::Field& field)
{
    return GetTipoCampo(field.DataType());
}
