#pragma once
// The hidden change-tracking columns a remote table carries ("xyzcodedit", "xyzcodeditpos"):
// the analysis windows leave them out of the fields they offer and compute.

#include <QLatin1String>
#include <QString>

namespace analysis {

inline bool isChangeTracking(const QString& name)
{
    return name.compare(QLatin1String("xyzcodedit"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("xyzcodeditpos"), Qt::CaseInsensitive) == 0;
}

} // namespace analysis
