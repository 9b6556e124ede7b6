/*
 * Picks the badge by looking for fixed method words in a file name, ignoring case.
 */
#include "web/core/RestBadge.h"

namespace restbadge {

Badge of(const QString& fileName)
{
    struct Row {
        const char* word;
        unsigned char r, g, b;
    };
    static const Row rows[] = { { "DELETE", 255, 0, 0 }, { "GET", 60, 157, 255 },
        { "POST", 40, 150, 37 }, { "PUT", 255, 165, 74 }, { "PATCH", 255, 221, 187 } };
    const QString upper = fileName.toUpper();
    Badge b;
    b.blackText = upper.contains(QLatin1String("PATCH"));
    // The first row found wins, so the row order decides: "get_delete.txt" gives DELETE, though
    // GET stands first in the name.
    for (const Row& r : rows)
        if (upper.contains(QLatin1String(r.word))) {
            b.word = QString::fromLatin1(r.word);
            b.red = r.r;
            b.green = r.g;
            b.blue = r.b;
            break;
        }
    return b;
}

} // namespace restbadge
