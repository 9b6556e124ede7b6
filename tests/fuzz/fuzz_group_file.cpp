// The project-group file (*.grtsp) as the group window opens it: any bytes read, every entry
// a path without line breaks, and the entries written back read the same.

#include "FuzzSupport.h"

#include "platform/rtl/Error.h"
#include "tools/core/GroupFile.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::writeFile(QStringLiteral("fuzz.grtsp"), fuzz::bytesOf(data, size));
    QList<GroupEntry> entries;
    try {
        entries = GroupFile::Read(path);
    } catch (const plat::Error&) {
        return 0;
    }
    for (const GroupEntry& e : entries)
        if (e.path.contains(QLatin1Char('\n')) || e.path.contains(QLatin1Char('\r'))) {
            std::fprintf(stderr, "fuzz: a group entry holds a line break\n");
            std::abort();
        }
    GroupFile::Write(path, entries);
    const QList<GroupEntry> again = GroupFile::Read(path);
    bool same = again.size() == entries.size();
    for (qsizetype i = 0; same && i < again.size(); ++i)
        same = again[i].path == entries[i].path && again[i].ticked == entries[i].ticked;
    if (!same) {
        std::fprintf(stderr, "fuzz: a group file does not read back as written\n");
        std::abort();
    }
    return 0;
}
