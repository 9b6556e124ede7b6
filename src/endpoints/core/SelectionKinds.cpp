/*
 * Turns what an endpoint or caller supplies (a caption, button tag, kind code, driver identifier
 * or preset number) into list positions, captions and pages by searching small fixed tables. The
 * table in kinds() is the central one: kindByCaption, indexForButton and indexForCode scan it,
 * while help, indexForDriverId and reconnectCaption carry smaller tables whose captions or
 * positions have to agree with it by hand. Lookups that find nothing give -1, a null pointer, an
 * empty text or Page::None. No changing state is kept between calls; the login and REST defaults
 * are read from the settings files each time.
 */
#include "endpoints/core/SelectionKinds.h"

#include "endpoints/core/EndpointKind.h"

#include "platform/rtl/Error.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "web/core/RestClientConfig.h"
#include "web/core/TAES256.h"

#include <QFileInfo>

#include <iterator>

namespace selection {

namespace {

// origin, destination and button are neighbouring ints, so swapped arguments still compile; check
// their order when adding a row. A row without codes is a kind that no kind code can preselect.
Kind row(const char* caption, int origin, int destination, int button, const char* buttonText,
    Page page, Browse browse, QStringList codes = {})
{
    Kind k;
    k.caption = QString::fromLatin1(caption);
    k.origin = origin;
    k.destination = destination;
    k.button = button;
    k.buttonText = QString::fromLatin1(buttonText);
    k.page = page;
    k.browse = browse;
    k.codes = std::move(codes);
    return k;
}

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// Origin positions run from 0 to 28 in step with the rows, but destination positions part from
// them after 16: JSON and Firebase take 17 and 18 there, which moves PostgreSQL from 17 to 19, and
// XML has -1. A new or moved row needs both numbers set by hand, along with the positions in
// indexForDriverId. The table is built on the first call and lives until the program ends, so
// pointers into it stay valid.
const std::vector<Kind>& kinds()
{
    using P = Page;
    using B = Browse;
    // Firebird's endpoints carry the kind code "FDB": both spellings preselect it.
    static const std::vector<Kind> table = {
        row("ALDER Export DB", 0, 0, -1, "", P::None, B::Folder, { s("ALDER") }),
        row("BIRCH Export DB", 1, 1, -1, "", P::None, B::Folder, { s("BRC") }),
        row("CEDAR Export DB", 2, 2, -1, "", P::None, B::Folder, { s("CDQ") }),
        row("DOGWOOD Export DB", 3, 3, -1, "", P::None, B::Folder, { s("DGX") }),
        row("ELM Export DB", 4, 4, -1, "", P::None, B::Folder, { s("ELX") }),
        row("CSV,TXT", 5, 5, 10, "CSV File", P::Csv, B::Folder, { s("CSV"), s("TXT") }),
        row("TXT with track", 6, 6, 11, "TXT con tracciato", P::Txt, B::Folder,
            { s("TRC"), s("TRAC") }),
        row("Firebird Native", 7, 7, 0, "Firebird", P::Firedac, B::File, { s("FB"), s("FDB") }),
        row("MS SQLSERVER Native", 8, 8, 2, "SQL Server", P::Firedac, B::None, { s("MSSQL") }),
        row("MS Access Native", 9, 9, 7, "MS Access", P::Firedac, B::File, { s("mdb") }),
        row("Oracle Native", 10, 10, 3, "Oracle", P::Firedac, B::None, { s("ORA") }),
        row("Interbase Native", 11, 11, 6, "Interbase", P::Firedac, B::File, { s("IB") }),
        row("MYSQL Native", 12, 12, 5, "My SQL", P::Firedac, B::None, { s("MYSQL") }),
        row("SQLLite Native", 13, 13, 4, "SQLite", P::Firedac, B::File, { s("*") }),
        row("ODBC", 14, 14, 8, "ODBC", P::Firedac, B::File, { s("ODBC") }),
        row("FDMemDataSet *.bin", 15, 15, 12, "BIN File", P::MemTable, B::Folder, { s("BIN") }),
        row("ClientDataSet *.cdc *.cds", 16, 16, 13, "CDC/CDS File", P::MemTable, B::Folder,
            { s("CDC") }),
        row("PostgreSQL Native", 17, 19, 1, "PostgreSQL", P::Firedac, B::None, { s("PG") }),
        row("REST BRENVALE", 18, 20, 15, "Rest", P::Rest, B::None, { s("QVREST") }),
        row("CData Connector", 19, 21, 17, "CData Cconnector", P::CData, B::None, { s("CDATA") }),
        row("XML Connector", 20, -1, 16, "XML ", P::Xml, B::Folder),
        row("Sybase Native", 21, 22, 18, "Sybase", P::Firedac, B::None),
        row("DataSnap Server", 22, 23, 19, "DataSnap Server", P::Firedac, B::None),
        row("Teradata Native", 23, 24, 20, "Teradata Native", P::Firedac, B::None),
        row("Mongo Native", 24, 25, 21, "Mongo Native", P::Firedac, B::None),
        row("DB2 Native", 25, 26, 22, "DB2 Native", P::Firedac, B::None),
        row("Informix Native", 26, 27, 23, "Informix Native", P::Firedac, B::None),
        row("JSON", 27, 17, 24, "json", P::Json, B::Folder, { s("JSON"), s("CJSON") }),
        row("Firebase Cloud", 28, 18, 14, "Firebase Cloud", P::Firebase, B::FolderOnDestination,
            { s("FBC") }),
    };
    return table;
}

// The comparison is exact, letter case included. The pointer leads into the static table, so the
// caller does not own it, and it is null for an unknown caption.
const Kind* kindByCaption(const QString& caption)
{
    for (const Kind& k : kinds())
        if (k.caption == caption)
            return &k;
    return nullptr;
}

// Tag 24 (JSON) gives 27 on the origin side and 17 on the destination side. Tag 16 (XML) gives 20
// as origin but -1 as destination, taken straight from its row.
int indexForButton(int tag, bool destination)
{
    // The first five rows carry button -1, so without the tag >= 0 test a tag of -1 would match
    // the first of them and select position 0.
    for (const Kind& k : kinds())
        if (k.button == tag && tag >= 0)
            return destination ? k.destination : k.origin;
    return -1;
}

int indexForCode(const QString& code)
{
    // A row with no destination is passed over and cannot end the search with its -1. Letter case
    // counts: "mdb" gives 9, "MDB" gives -1.
    for (const Kind& k : kinds())
        if (k.destination >= 0 && k.codes.contains(code))
            return k.destination;
    return -1;
}

// value is an index into buttons, which has 26 entries (0 to 25): preset 4 gives button 0,
// Firebird. Anything outside that range, kNoPreset (28) included, returns button -1 and no filter.
Preset preset(int value)
{
    // preset -> button tag of the tool bar
    static const int buttons[] = { 10, 11, 13, 8, 0, 2, 4, 6, 5, 1, 7, 16, 12, 3, 13, 5, 2, 24, 15,
        23, 22, 17, 18, 20, 19, 21 };
    Preset p;
    if (value < 0 || value >= int(std::size(buttons)))
        return p;
    p.button = buttons[value];
    // Presets 2 and 14 both click button 13, the ClientDataSet kind, and come with this list of
    // extensions; preset 12 clicks button 12 with its own single one.
    if (value == 2 || value == 14)
        p.memFilter = QStringLiteral("*.ALDER;*.BRC;*.ELX;*.CDQ;*.DGX");
    else if (value == 12)
        p.memFilter = QStringLiteral("*.MEM");
    return p;
}

// The captions must match those in kinds() letter for letter, "SQLLite Native" included. A
// mismatch leaves the suffix empty, and helpFile then returns no path.
Help help(const QString& caption)
{
    struct Row {
        const char* caption;
        const char* suffix;
    };
    static const Row rows[] = {
        { "Firebird Native", "_fb.txt" },
        { "MS SQLSERVER Native", "_mssql.txt" },
        { "MS Access Native", "_access.txt" },
        { "Oracle Native", "_ora.txt" },
        { "Interbase Native", "_IB.txt" },
        { "MYSQL Native", "_MySQL.txt" },
        { "SQLLite Native", "_SQLLite.txt" },
        { "ODBC", "_ODBC.txt" },
        { "PostgreSQL Native", "_PostgreSQL.txt" },
    };
    Help h;
    for (const Row& r : rows)
        if (caption == QLatin1String(r.caption))
            h.suffix = QString::fromLatin1(r.suffix);
    // Oracle alone gets a database and a user to start from; for the other kinds these fields come
    // back empty.
    if (caption == QLatin1String("Oracle Native")) {
        h.database = QStringLiteral("localhost:1521/ORCL");
        h.user = QStringLiteral("SYSTEM");
    }
    return h;
}

QString languageCode(int languageNumber)
{
    return plat::Lang::helpFileCode(languageNumber);
}

QString helpFile(const QString& programDir, int languageNumber, const QString& suffix)
{
    // An empty suffix marks a kind without help, so no path is built and the disk is not
    // consulted.
    if (suffix.isEmpty())
        return QString();
    // With the code "it" and the suffix "_fb.txt" the name is "it_fb.txt", and mid(3) below leaves
    // "fb.txt". That works only while the code has two letters and the suffix starts with a single
    // separator.
    const QString folder = plat::joinPath(programDir, QStringLiteral("Required"));
    const QString name = languageCode(languageNumber) + suffix;
    QString full = plat::joinPath(folder, name);
    if (QFileInfo(full).isFile())
        return full;
    // Without a file of the language, the name without its first three characters.
    const QString shorter = plat::joinPath(folder, name.mid(3));
    return QFileInfo(shorter).isFile() ? shorter : QString();
}

// User and password fall back separately: a settings file that holds only one of them is combined
// with the built-in value of the other.
Login defaultFirebirdLogin(const QString& settingsFile)
{
    const plat::IniFile ini(settingsFile);
    return { ini.ReadString(
                 QStringLiteral("Firebird"), QStringLiteral("User"), QStringLiteral("SYSDBA")),
        ini.ReadString(
            QStringLiteral("Firebird"), QStringLiteral("Password"), QStringLiteral("plumtower")) };
}

// Only the key can be changed through the settings file; the address and port are fixed here.
RestDefaults defaultRest(const QString& settingsFile)
{
    const plat::IniFile ini(settingsFile);
    return { QStringLiteral("http://127.0.0.1"), QStringLiteral("8080"),
        ini.ReadString(QStringLiteral("Rest"), QStringLiteral("ApiKey"),
            QStringLiteral("7c2e9f1a-5d6b-4a30-9c8e-1f4b2a6d0e75")) };
}

// aes may be null. That case, no file found, no values, fewer than three values and a plat::Error
// all end in defaultRest. The three values are taken together or not at all, so an address from
// the connector file is never paired with the default key. Exceptions of other types pass on to
// the caller.
RestDefaults connectorRest(
    const QString& settingsFile, const QString& sharedFolder, const TAES256* aes)
{
    const QString file = restclientcfg::find(sharedFolder);
    if (aes && !file.isEmpty()) {
        try {
            const std::optional<QStringList> values
                = restclientcfg::readValues(file, *aes, aes->KeyCert());
            if (values && values->size() >= 3)
                return { values->at(0), values->at(1), values->at(2) };
        } catch (const plat::Error&) {
            // A file written under another certificate key gives the defaults.
        }
    }
    return defaultRest(settingsFile);
}

// These are positions in the destination list, so "PG" gives 19 and not its origin position 17.
// The spelling differs from the kind codes in places: "Ora" here, "ORA" in kinds().
int indexForDriverId(const QString& id)
{
    struct Row {
        const char* id;
        int index;
    };
    static const Row rows[]
        = { { "FB", 7 }, { "SQLite", 13 }, { "MSSQL", 8 }, { "Ora", 10 }, { "IB", 11 },
              { "MySQL", 12 }, { "FBC", 18 }, { "PG", 19 }, { "QVREST", 20 }, { "CDATA", 21 } };
    for (const Row& r : rows)
        if (id == QLatin1String(r.id))
            return r.index;
    return -1;
}

// The kind code is tested first and settles Firebird, Access and Interbase whatever the mapping
// name says. The others are told apart by their exact mapping name, and last by "ODBC" anywhere
// inside it. An Access endpoint whose mapping name contains "ODBC" therefore gives "MS Access
// Native" and leaves odbc false.
QString reconnectCaption(const QString& kindCode, const QString& mappingName, bool* odbc)
{
    // Cleared before the tests so that every return except the ODBC one reports false; callers
    // that do not need the flag pass null.
    if (odbc)
        *odbc = false;
    const endpoint::Kind kind = endpoint::kindOf(kindCode);
    if (kind == endpoint::Kind::Firebird)
        return QStringLiteral("Firebird Native");
    if (kind == endpoint::Kind::Access)
        return QStringLiteral("MS Access Native");
    if (kind == endpoint::Kind::Interbase)
        return QStringLiteral("Interbase Native");
    struct Row {
        const char* mapping;
        const char* caption;
    };
    static const Row rows[] = { { "SQLLite", "SQLLite Native" }, { "MSSQL", "MS SQLSERVER Native" },
        { "Ora", "Oracle Native" }, { "MYSQL", "MYSQL Native" }, { "PG", "PostgreSQL Native" },
        { "SYB", "Sybase Native" }, { "DS", "DataSnap Server" }, { "TR", "Teradata Native" },
        { "DB2", "DB2 Native" }, { "Mongo", "Mongo Native" }, { "IF", "Informix Native" } };
    for (const Row& r : rows)
        if (mappingName == QLatin1String(r.mapping))
            return QString::fromLatin1(r.caption);
    if (mappingName.contains(QLatin1String("ODBC"))) {
        if (odbc)
            *odbc = true;
        return QStringLiteral("ODBC");
    }
    return QString();
}

Page pageFor(const QString& kindCode, const QString& mappingName, bool usesConnection)
{
    // Has to come before the usesConnection test, or a CData endpoint that uses a connection would
    // get the Firedac page.
    if (mappingName == QLatin1String(endpoint::kCDataMapping))
        return Page::CData;
    if (usesConnection)
        return Page::Firedac;
    // Reached only by endpoints without a connection; for the others the kind code plays no part
    // in the choice.
    switch (endpoint::kindOf(kindCode)) {
    case endpoint::Kind::Csv:
        return Page::Csv;
    case endpoint::Kind::Remote:
        return Page::Rest;
    case endpoint::Kind::Firebase:
        return Page::Firebase;
    case endpoint::Kind::Xml:
        return Page::Xml;
    case endpoint::Kind::Track:
        return Page::Txt;
    case endpoint::Kind::ClientDataSet:
    case endpoint::Kind::MemTable:
        return Page::MemTable;
    default:
        break;
    }
    // JSON is recognised by its mapping name, and only when the kind has no case above: a Csv kind
    // has already returned Page::Csv, whatever its mapping name.
    if (mappingName == QLatin1String("JSON"))
        return Page::Json;
    return Page::None;
}

} // namespace selection
