// The schema designer's file (*.isc) as the designer opens it: the drawing's record, its
// nested table windows and saved queries, and the query model's rule lines.

#include "FuzzSupport.h"

#include "designer/core/TDisegnaDlgCore.h"
#include "platform/rtl/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::writeFile(QStringLiteral("fuzz.isc"), fuzz::bytesOf(data, size));
    TDisegnaDlgCore designer;
    try {
        designer.LoadSchemaFile(path);
    } catch (const plat::Error&) {
    }
    return 0;
}
