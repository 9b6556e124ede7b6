#include "endpoints/core/EndpointKind.h"

#include <iterator>

namespace endpoint {

namespace {

constexpr bool y = true;
constexpr bool n = false;

using K = Kind;
using D = Driver;

// kind, text, driver, tax, folder, listsFolder, selectsFile, fileKind, delimited, json
const KindInfo kKinds[] = {
    // A kind code of no row is read as a database kind: it has a connection to renew.
    { K::Other, "", D::Connection, n, n, n, n, n, n, n },
    { K::Database, "", D::Connection, n, n, n, n, n, n, n },
    { K::Alder, "ALDER", D::ClientDataSet, y, y, y, n, y, n, n },
    { K::Birch, "BRC", D::ClientDataSet, y, y, y, n, y, n, n },
    { K::Cedar, "CDQ", D::ClientDataSet, y, y, y, n, y, n, n },
    { K::Dogwood, "DGX", D::ClientDataSet, y, y, y, n, y, n, n },
    { K::Elm, "ELX", D::ClientDataSet, y, y, y, n, y, n, n },
    { K::Csv, "CSV", D::Memory, n, y, y, n, y, y, n },
    // Named by the extension of its file, not offered as a folder kind.
    { K::Txt, "TXT", D::Memory, n, n, n, n, y, y, n },
    { K::DotTxt, ".TXT", D::Connection, n, n, n, n, n, y, n },
    { K::Track, "TRC", D::Memory, n, y, y, n, y, n, n },
    { K::MemTable, "BIN", D::Memory, n, y, y, n, y, n, n },
    { K::ClientDataSet, "CDC", D::ClientDataSet, n, y, y, n, y, n, n },
    { K::ClientDataSetCds, "CDS", D::ClientDataSet, n, y, y, n, y, n, n },
    // A JSON folder lists its tables as any file kind but through the JSON reader.
    { K::Json, "JSON", D::Memory, n, y, n, n, y, n, y },
    { K::JsonStructure, "CJSON", D::Memory, n, y, y, n, y, n, y },
    // XML, Firebase and the remote table have no connection to renew, yet they are not
    // folders of files: the code that moves their path knows them by kind.
    { K::Xml, "XML", D::Memory, n, y, y, n, n, n, n },
    { K::Firebase, "FBC", D::Memory, n, n, n, n, n, n, n },
    { K::Remote, "QVREST", D::Remote, n, n, n, n, n, n, n },
    { K::Firebird, "FDB", D::Connection, n, n, n, n, n, n, n },
    { K::Access, "mdb", D::Connection, n, n, n, y, n, n, n },
    { K::Interbase, "IB", D::Connection, n, n, n, y, n, n, n },
    { K::SQLite, "*", D::Connection, n, n, n, y, n, n, n },
    { K::Paradox, "DB", D::Connection, n, n, n, n, n, n, n },
};

static_assert(std::size(kKinds) == size_t(Kind::Paradox) + 1, "one row per kind, in order");

struct DriverRow {
    Driver driver;
    const char* text;
};

const DriverRow kDrivers[] = {
    { D::Connection, "CON" },
    { D::Memory, "MEM" },
    { D::ClientDataSet, "CDS" },
    { D::ClientDataSetCdc, "CDC" },
    { D::Remote, "QVREST" },
};

} // namespace

const KindInfo& kindInfo(const QString& text)
{
    // Row 0 is Other: its empty text must not claim the empty kind code.
    for (size_t i = 1; i < std::size(kKinds); ++i)
        if (text == QLatin1String(kKinds[i].text))
            return kKinds[i];
    return kKinds[0];
}

const KindInfo& kindInfo(Kind kind)
{
    const size_t i = size_t(kind);
    return i < std::size(kKinds) ? kKinds[i] : kKinds[0];
}

QString kindText(Kind kind)
{
    if (kind == Kind::Other)
        return QString();
    return QString::fromLatin1(kindInfo(kind).text);
}

Driver driverOf(const QString& text)
{
    for (const DriverRow& r : kDrivers)
        if (text == QLatin1String(r.text))
            return r.driver;
    return Driver::Other;
}

QString driverText(Driver driver)
{
    for (const DriverRow& r : kDrivers)
        if (r.driver == driver)
            return QString::fromLatin1(r.text);
    return QString();
}

} // namespace endpoint
