// The rule-line reader (rule files, the clipboard, phase rows). A rule that reads is written
// and read again: it must come back the same.

#include "FuzzSupport.h"

#include "platform/rtl/Error.h"
#include "project/core/RuleLine.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool same(const tRegola& a, const tRegola& b)
{
    return a.Origine == b.Origine && a.Destinazione == b.Destinazione && a.Tipo == b.Tipo
        && a.Colore == b.Colore && a.Font == b.Font && a.Parametri == b.Parametri
        && a.Collegamento == b.Collegamento && a.Attiva == b.Attiva;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    for (const QString& line : RuleLine::SplitLines(text)) {
        tRegola rule;
        try {
            if (!RuleLine::Read(line, rule))
                continue;
        } catch (const plat::Error&) {
            continue;
        }
        tRegola again;
        if (!RuleLine::Read(RuleLine::Write(rule), again) || !same(rule, again)) {
            std::fprintf(stderr, "fuzz: a rule line does not read back as written\n");
            std::abort();
        }
    }
    return 0;
}
