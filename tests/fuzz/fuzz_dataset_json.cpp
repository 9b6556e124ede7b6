// The dataset reader on input in the JSON form, and our writers on whatever it accepts.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    fuzz::datasetRoundTrip(fuzz::bytesOf(data, size), 2);
    return 0;
}
