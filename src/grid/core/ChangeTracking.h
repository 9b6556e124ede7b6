#pragma once
// The hidden change-tracking columns a remote table carries: the analysis windows leave them
// out of the fields they offer and compute.

#include "web/core/RemoteTableFields.h"

namespace analysis {

inline bool isChangeTracking(const QString& name)
{
    return remotetable::isChangeTracking(name);
}

} // namespace analysis
