#pragma once
// The silent cancel of the data-access library: a Before* event handler throws Abort to
// stop the operation it precedes (the dataset stays as it was). It propagates to the caller
// like any error; top-level handlers ignore it instead of showing a message.

#include "platform/rtl/Error.h"

#include <utility>

namespace plat {

class Abort : public Error {
public:
    Abort()
        : Error(QStringLiteral("Operation aborted"))
    {
    }
    // A cancel whose cause was told already (in a log): the message keeps it for whoever
    // reports the failure of a larger operation (a run).
    explicit Abort(QString cause)
        : Error(std::move(cause))
    {
    }
};

} // namespace plat
