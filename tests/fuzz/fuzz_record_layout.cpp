// A record layout (*.trc) and the fixed-layout text it cuts, as an endpoint of kind "TRC"
// opens them. The input is the layout file, then the marker "\x01TEXT\x01", then the text
// file; without the marker the text is a few lines of its own.

#include "FuzzSupport.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QByteArray input = fuzz::bytesOf(data, size);
    static const QByteArray marker("\x01TEXT\x01");
    const qsizetype at = input.indexOf(marker);
    const QByteArray layout = at < 0 ? input : input.left(at);
    const QByteArray text = at < 0 ? QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n0123456789\n\r\n")
                                   : input.mid(at + marker.size());
    const QString layoutPath = fuzz::writeFile(QStringLiteral("fuzz.trc"), layout);
    const QString textPath = fuzz::writeFile(QStringLiteral("fuzz.txt"), text);

    static QObject owner;
    static TImporter* importer = new TImporter(&owner);
    importer->PathDatabase = QFileInfo(textPath).absolutePath();
    importer->FileTracciato = layoutPath;
    plat::MemTable table;
    try {
        importer->OpenTableTracciato(QFileInfo(textPath).fileName(), &table, false, false);
    } catch (const plat::Error&) {
        return 0;
    }
    // Every field of the record is a text no longer than its width.
    if (table.Active())
        for (table.First(); !table.Eof(); table.Next())
            for (const plat::Field* f : table.Fields())
                if (f->AsString().size() > qMax(0, f->Size())) {
                    std::fprintf(stderr, "fuzz: a value is longer than its field\n");
                    std::abort();
                }
    return 0;
}
