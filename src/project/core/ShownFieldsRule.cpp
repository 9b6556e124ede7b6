/*
 * Splits and joins field names at ";": "A;;B" decodes to A and B, which encode as "A;B".
 */
#include "project/core/ShownFieldsRule.h"

namespace shownfields {

QStringList Decode(const QString& sideText)
{
    return sideText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString Encode(const QStringList& names)
{
    return names.join(QLatin1Char(';'));
}

} // namespace shownfields
