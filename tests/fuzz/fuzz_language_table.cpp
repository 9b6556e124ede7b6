// The language table reader (data/lang/<code>.lang) on any bytes: every identifier it keeps
// is trimmed and not empty.

#include "FuzzSupport.h"

#include "platform/ui/Lang.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QHash<QString, QString> table = plat::Lang::parseTable(fuzz::bytesOf(data, size));
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.key().isEmpty() || it.key() != it.key().trimmed()) {
            std::fprintf(stderr, "fuzz: a language table kept an identifier untrimmed or empty\n");
            std::abort();
        }
    return 0;
}
