#pragma once
// The hidden change-tracking columns of a remote table: the row's state ("xyzcodedit": 0
// unchanged, 1 edited, 2 inserted, 3 deleted) and its column mask ("xyzcodeditpos"). One
// definition for the table that builds them and for the windows that leave them out.

#include <QLatin1String>
#include <QString>

namespace remotetable {

inline QLatin1String editStateField()
{
    return QLatin1String("xyzcodedit");
}
inline QLatin1String editMaskField()
{
    return QLatin1String("xyzcodeditpos");
}
// The prefix of the columns that keep a key's value from before the row was edited.
inline QLatin1String oldKeyPrefix()
{
    return QLatin1String("OLD_");
}

inline bool isChangeTracking(const QString& name)
{
    return name.compare(editStateField(), Qt::CaseInsensitive) == 0
        || name.compare(editMaskField(), Qt::CaseInsensitive) == 0;
}

} // namespace remotetable
