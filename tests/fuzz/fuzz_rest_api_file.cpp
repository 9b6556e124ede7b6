// The REST API description file (*.json) as the OAuth2 window loads it: the file's bytes
// decoded by the text-file rule, then the description checked whole and read.

#include "FuzzSupport.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "web/core/TOAut2JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static TOAut2JSON* client = new TOAut2JSON;
    try {
        (void)client->LoadFromText(plat::decodeText(fuzz::bytesOf(data, size)));
    } catch (const plat::Error&) {
    }
    return 0;
}
