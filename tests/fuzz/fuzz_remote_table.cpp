// The remote-table client's reading of a reply (every reply form of the remote-table
// protocol) on any bytes. The first byte picks the form the client's settings would ask for:
// bit 0 a table stream, bit 1 under the cipher (with a fixed key), bit 2 the row format with
// the change-tracking columns; the rest is the reply's body.

#include "FuzzSupport.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "web/core/RemoteTableWire.h"
#include "web/core/TAES256.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    if (size == 0)
        return 0;
    static const TAES256 cipher = [] {
        TAES256 c;
        c.Type = TAES256Type::t256CompressCript;
        c.SetKey(QStringLiteral("fuzz-remote-table-key"));
        return c;
    }();
    remotetable::ReplyForm form;
    form.compress = data[0] & 1;
    form.encrypted = data[0] & 2;
    form.qvFormat = data[0] & 4;
    const QByteArray body = fuzz::bytesOf(data + 1, size - 1);
    plat::MemTable table;
    QString error;
    try {
        (void)remotetable::readReply(body, form, &cipher, table, error, QStringLiteral("fuzz"));
    } catch (const plat::Error&) {
    }
    return 0;
}
