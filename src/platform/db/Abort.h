#pragma once
// The silent cancel of the data-access library: a Before* event handler throws Abort to
// stop the operation it precedes (the dataset stays as it was). It propagates to the caller
// like any error; top-level handlers ignore it instead of showing a message.

#include "platform/rtl/Error.h"

namespace plat {

class Abort : public Error {
public:
    Abort() : Error(QStringLiteral("Operation aborted")) {}
};

} // namespace plat
