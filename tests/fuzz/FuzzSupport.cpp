#include "FuzzSupport.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app
        = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

namespace {

using Format = plat::MemTable::StorageFormat;

Format formatOf(int form)
{
    switch (form) {
    case 1:
        return Format::sfXML;
    case 2:
        return Format::sfJSON;
    default:
        return Format::sfBinary;
    }
}

[[noreturn]] void fail(const char* what, const plat::Error* e)
{
    std::fprintf(stderr, "fuzz: %s%s%s\n", what, e ? ": " : "",
        e ? e->message().toLocal8Bit().constData() : "");
    std::abort();
}

} // namespace

void datasetRoundTrip(const QByteArray& bytes, int form)
{
    plat::MemTable table;
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        try {
            table.LoadFromStream(in, formatOf(form));
        } catch (const plat::Error&) {
            return;
        }
    }
    const int records = table.RecordCount();
    for (int to = 0; to < 3; ++to) {
        QByteArray written;
        {
            QBuffer out(&written);
            out.open(QIODevice::WriteOnly);
            try {
                table.SaveToStream(out, formatOf(to));
            } catch (const plat::DataSetError&) {
                // A value that the form cannot hold (a field name with control characters
                // in XML) is refused before anything is written.
                continue;
            }
        }
        plat::MemTable again;
        QBuffer in(&written);
        in.open(QIODevice::ReadOnly);
        try {
            again.LoadFromStream(in, formatOf(to));
        } catch (const plat::Error& e) {
            fail("our own output does not read back", &e);
        }
        if (again.RecordCount() != records)
            fail("our own output reads back with another number of records", nullptr);
    }
}

} // namespace fuzz
