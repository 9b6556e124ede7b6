// The schema-script generator's project file (*.trs) as the generator window opens it: any
// bytes read or are refused with plat::Error, and what reads keeps its phases inside the
// folder it came from.

#include "FuzzSupport.h"

#include "platform/rtl/Error.h"
#include "sql/core/TraslateProject.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::writeFile(QStringLiteral("fuzz.trs"), fuzz::bytesOf(data, size));
    TraslateProject project;
    QStringList warnings;
    try {
        project.load(path, &warnings);
    } catch (const plat::Error&) {
        return 0;
    }
    const QString base = QFileInfo(path).absolutePath();
    for (const TraslatePhase& phase : project.phases) {
        if (phase.PATH != QLatin1String("<TEMP>") && !phase.PATH.isEmpty()
            && !traslate::isInsideFolder(phase.PATH, base)) {
            std::fprintf(stderr, "fuzz: a phase's folder lies outside the project's folder\n");
            std::abort();
        }
        for (int o = 0; o < TraslatePhase::OutputCount; ++o) {
            const QString name = phase.outputName(TraslatePhase::Output(o));
            if (!name.isEmpty() && !traslate::isPlainFileName(name)) {
                std::fprintf(stderr, "fuzz: an output name is not a plain file name\n");
                std::abort();
            }
        }
    }
    return 0;
}
