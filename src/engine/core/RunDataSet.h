#pragma once
// The run's origin or destination dataset, which the run sets once both endpoints are
// open; a writer called without it fails with the message that says which one is missing.

#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"

inline plat::DataSet* requiredRunDataSet(plat::DataSet* ds, bool origin)
{
    if (!ds)
        throw plat::DataSetError(origin ? plat::Lang::tr(QStringLiteral("IDS_RUNORG"),
                                     QStringLiteral("Tabella origine non aperta"))
                                        : plat::Lang::tr(QStringLiteral("IDS_RUNDEST"),
                                            QStringLiteral("Tabella destinazione non aperta")));
    return ds;
}
