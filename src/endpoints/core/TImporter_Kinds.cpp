// The endpoint's kinds: the captions each side offers, what a caption sets (kind code, file
// filter, driver class, mapping family, driver identifier, flags), the ODBC driver choice
// and the predicates other subsystems ask about the kind.

#include "endpoints/core/TImporter.h"

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/DriverLink.h"
#include "platform/db/Connection.h"

#include <algorithm>

namespace {

// One bit per flag, so a row can combine them with |. DriverChange and UpdateLocalSQL turn each
// bit back into a separate member of the endpoint.
enum KindFlag : unsigned {
    fIsFile = 1u << 0,
    fUseLocalSQL = 1u << 1,
    fIsDatabase = 1u << 2,
    fIsFileDatabase = 1u << 3,
    fNativeDriver = 1u << 4,
    fIsODBC = 1u << 5,
};

// How a kind reaches its driver.
enum class LinkUse { None, Named, ODBC, CData };

// The rows of kKinds are initialised by position, so a field added or moved here must be added or
// moved in every row too.
struct KindRow {
    const char* caption;
    int destPos; // position in the destination and lookup list, 1-based; 0 when not offered
    const char* tipoFile;
    const char* filtroFile;
    const char* masterDriver;
    const char* mappingName;
    LinkUse link;
    // Must not be null when link is Named, because DriverChange follows it without a test. The
    // ODBC case does not read it and uses LinkODBC directly.
    DriverLink* ImporterLinks::*member; // the link of a Named kind
    // Read only when the link object does not exist yet; the identifier is then this code followed
    // by the endpoint's name.
    const char* baseCode; // the base code of that link's identifier
    unsigned flags;
};

// Kinds read from plain files, with queries run by the local SQL engine instead of a server.
constexpr unsigned kFileFlags = fIsFile | fUseLocalSQL;
constexpr unsigned kDbFlags = fIsDatabase | fNativeDriver;
// Database kinds whose database is itself a file, so they carry a file filter as well as a driver
// link.
constexpr unsigned kFileDbFlags = fIsDatabase | fIsFileDatabase | fNativeDriver;

// In the order of the origin list.
const KindRow kKinds[] = {
    { "ALDER Export DB", 1, "ALDER", "ALDER files (*.alder)|*.ALDER", "CDS", "CDS", LinkUse::None,
        nullptr, "", kFileFlags },
    { "BIRCH Export DB", 2, "BRC", "BIRCH files (*.brc)|*.BRC", "CDS", "CDS", LinkUse::None,
        nullptr, "", kFileFlags },
    { "CEDAR Export DB", 3, "CDQ", "CEDAR files (*.cdq)|*.CDQ", "CDS", "CDS", LinkUse::None,
        nullptr, "", kFileFlags },
    { "DOGWOOD Export DB", 4, "DGX", "DOGWOOD files (*.dgx)|*.DGX", "CDS", "CDS", LinkUse::None,
        nullptr, "", kFileFlags },
    { "ELM Export DB", 5, "ELX", "ELM files (*.elx)|*.ELX", "CDS", "CDS", LinkUse::None, nullptr,
        "", kFileFlags },
    { "CSV,TXT", 6, "CSV", "CSV files (*.csv)|*.CSV", "MEM", "MEM", LinkUse::None, nullptr, "",
        kFileFlags },
    { "TXT with track", 7, "TRC", "TXT files (*.TXT)|*.TXT", "MEM", "MEM", LinkUse::None, nullptr,
        "", kFileFlags },
    { "Firebird Native", 8, "FDB", "firebird files (*.fdb)|*.FDB", "CON", "FB", LinkUse::Named,
        &TImporter::LinkFB, "FB", kFileDbFlags },
    { "MS SQLSERVER Native", 9, "", "", "CON", "MSSQL", LinkUse::Named, &TImporter::LinkMSSQL,
        "MSSQL", kDbFlags },
    { "MS Access Native", 10, "mdb",
        "MS Access files (*.mdb)|*.mdb|MS Access files (*.accdb)|*.accdb|All files (*.*)|*.*",
        "CON", "MDB", LinkUse::Named, &TImporter::LinkMSAccess, "MSACC", kFileDbFlags },
    { "Oracle Native", 11, "", "", "CON", "Ora", LinkUse::Named, &TImporter::LinkOracle, "Ora",
        kDbFlags },
    { "Interbase Native", 12, "IB", "Interbase files (*.IB)|*.IB", "CON", "IB", LinkUse::Named,
        &TImporter::LinkIB, "IB", kFileDbFlags },
    { "MYSQL Native", 13, "", "", "CON", "MYSQL", LinkUse::Named, &TImporter::LinkMySQL, "MYSQL",
        kDbFlags },
    { "SQLLite Native", 14, "*", "SQLLite files (*.*)|*.*", "CON", "SQLLite", LinkUse::Named,
        &TImporter::LinkSQLite, "SQLLite", kFileDbFlags },
    { "ODBC", 15, "", "", "CON", "ODBC", LinkUse::ODBC, &TImporter::LinkODBC, "ODBC",
        fIsODBC | fIsDatabase | fIsFileDatabase },
    { "FDMemDataSet *.bin", 16, "BIN", "FDMemDataSet (*.bin)|*.BIN", "MEM", "MEM", LinkUse::None,
        nullptr, "", kFileFlags },
    { "ClientDataSet *.cdc *.cds", 17, "CDC", "ClientDataSet (*.cdc)|*.CDC|(*.cds)|*.CDS", "CDC",
        "CDC", LinkUse::None, nullptr, "", kFileFlags },
    { "PostgreSQL Native", 20, "", "", "CON", "PG", LinkUse::Named, &TImporter::LinkPostgres, "PG",
        kDbFlags },
    { "REST BRENVALE", 21, "QVREST", "*", "QVREST", "REST", LinkUse::None, nullptr, "",
        fUseLocalSQL },
    { "CData Connector", 22, "", "", "CON", "CDATA", LinkUse::CData, nullptr, "", kDbFlags },
    { "XML Connector", 0, "XML", "XML files (*.xml)|*.XML", "MEM", "XML", LinkUse::None, nullptr,
        "", kFileFlags },
    { "Sybase Native", 23, "", "", "CON", "SYB", LinkUse::Named, &TImporter::LinkASA, "SYB",
        kDbFlags },
    { "DataSnap Server", 24, "", "", "CON", "DS", LinkUse::Named, &TImporter::LinkDS, "DS",
        kDbFlags },
    { "Teradata Native", 25, "", "", "CON", "TR", LinkUse::Named, &TImporter::LinkTData, "TR",
        kDbFlags },
    { "Mongo Native", 26, "", "", "CON", "Mongo", LinkUse::Named, &TImporter::LinkMongo, "Mongo",
        kDbFlags },
    { "DB2 Native", 27, "", "", "CON", "DB2", LinkUse::Named, &TImporter::LinkDB2, "DB2",
        kDbFlags },
    { "Informix Native", 28, "", "", "CON", "IF", LinkUse::Named, &TImporter::LinkInformix, "IF",
        kDbFlags },
    { "JSON", 18, "CJSON", "Struttura file JSON files (*.cjson)|*.CJSON", "MEM", "JSON",
        LinkUse::None, nullptr, "", kFileFlags },
    { "Firebase Cloud", 19, "FBC", "Struttura file FBC files (*.FBC)|*.FBC", "MEM", "FBC",
        LinkUse::None, nullptr, "", kFileFlags },
};

// The cloud connectors, by CDataIndex: caption and the code of their driver identifier.
struct CDataRow {
    const char* caption;
    // Stands in for the link's own DriverID while the matching entry of LinkCData is null.
    const char* code;
};
// Indexed by CDataIndex in step with LinkCData, so the order of the rows is part of the contract.
// Too many rows do not compile, but too few would leave null captions and codes at the end.
const CDataRow kCData[TImporter::CDataCount] = {
    { "Excel", "CDataExcel" },
    { "Excel Online", "CDataExcelOnline" },
    { "Gmail", "CDataGmail" },
    { "Google Sheets", "CDataGoogleSheets" },
    { "Google Calendar", "CDataGoogleCalendar" },
    { "MailChimp", "CDataMailChimp" },
    { "CSV", "CDataCSV" },
    { "Access", "CDataAccess" },
    { "LinkedIn", "CDataLinkedIn" },
    { "XML", "CDataXML" },
    { "JSON", "CDataJSON" },
    { "Salesforce", "CDataSalesforce" },
    { "Amazon S3", "CDataAmazonS3" },
    { "Amazon DynamoDB", "CDataAmazonDynamoDB" },
    { "Azure Tables", "CDataAzureTables" },
};

// The match is exact and case-sensitive. An empty or unknown caption gives null, which callers
// take as "no kind". The pointer refers to the static table and stays valid.
const KindRow* findKind(const QString& caption)
{
    for (const KindRow& k : kKinds)
        if (caption == QLatin1String(k.caption))
            return &k;
    return nullptr;
}

QString str(const char* s)
{
    return QString::fromLatin1(s);
}

} // namespace

// The origin side gets all rows in table order. Any other side gets only rows with a position,
// sorted by it: "JSON" is 28th in the origin list but 18th in the destination list, and "XML
// Connector", with position 0, appears only as an origin.
QStringList ImporterHelpers::KindCaptions(TTipoLista side)
{
    QStringList out;
    if (side == tlOrigine) {
        for (const KindRow& k : kKinds)
            out << str(k.caption);
        return out;
    }
    std::vector<const KindRow*> rows;
    for (const KindRow& k : kKinds)
        if (k.destPos > 0)
            rows.push_back(&k);
    // std::sort does not keep the order of equal elements, so two rows sharing a destPos would
    // come out in no defined order; each position must be unique.
    std::sort(rows.begin(), rows.end(),
        [](const KindRow* a, const KindRow* b) { return a->destPos < b->destPos; });
    for (const KindRow* k : rows)
        out << str(k->caption);
    return out;
}

// An index outside the table gives an empty string, so a caller can walk upwards until the name is
// empty.
QString ImporterHelpers::CDataDriverName(int index)
{
    if (index < 0 || index >= ImporterLinks::CDataCount)
        return QString();
    return str(kCData[index].caption);
}

// Rebuilds the list from scratch for the side this endpoint is on; a null list is ignored.
void ImporterCore::FitLista(ChoiceList* list) const
{
    if (!list)
        return;
    list->clear();
    for (const QString& c : KindCaptions(TipoLista))
        list->addItem(c);
}

// Null detaches the list, after which DriverChange sees an empty caption. The callback captures
// this, so the list must not call it once the endpoint is gone.
void ImporterCore::SetOrgDriver(ChoiceList* value)
{
    OrgineDriver = value;
    if (!OrgineDriver)
        return;
    OrgineDriver->setDropDownList(true);
    // Installed before the list is filled and an entry chosen, so a change reported by those steps
    // already reaches DriverChange.
    OrgineDriver->setOnChange([this] { DriverChange(this); });
    FitLista(OrgineDriver);
    OrgineDriver->setCurrentIndex(0);
}

// Does nothing without a connection or with one already closed, so callers need no test of their
// own.
void ImporterCore::closeConnection()
{
    if (Connection && Connection->Connected())
        Connection->Close();
}

// Works in three steps: clear everything the previous kind set, copy the row of the new caption,
// then prepare its driver link. An unknown caption stops after the first step, with all flags off
// and all strings empty, and OnChangeDriver is still raised.
void ImporterCore::DriverChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    const QString caption = OrgineDriver ? OrgineDriver->currentText() : QString();

    if (Active)
        closeConnection();

    // No flag of the previous kind survives a change, NativeDriver included: a file kind
    // chosen after a database kind is not reached through a driver.
    IsODBC = false;
    IsDatabase = false;
    IsFile = false;
    IsFileDatabase = false;
    bUseLocalSQL = false;
    NativeDriver = false;
    // The list of ODBC drivers is hidden for every kind; only the ODBC case below shows it again.
    if (Driver)
        Driver->setVisible(false);
    TipoFile.clear();
    FiltroFile.clear();
    DriverID.clear();
    MasterDriver.clear();
    MappingName.clear();

    if (const KindRow* k = findKind(caption)) {
        // These values come first because the ODBC case may replace some of them: DriverODBCChange
        // derives FiltroFile, TipoFile and IsFile from the chosen driver.
        TipoFile = str(k->tipoFile);
        FiltroFile = str(k->filtroFile);
        MasterDriver = str(k->masterDriver);
        MappingName = str(k->mappingName);
        IsFile = k->flags & fIsFile;
        bUseLocalSQL = k->flags & fUseLocalSQL;
        IsDatabase = k->flags & fIsDatabase;
        IsFileDatabase = k->flags & fIsFileDatabase;
        NativeDriver = k->flags & fNativeDriver;

        switch (k->link) {
        case LinkUse::None:
            break;
        case LinkUse::Named:
        case LinkUse::CData: {
            // Without run-time links (an inactive endpoint) the identifier is still the one
            // the link will carry, so the kind can be stored and shown before connecting.
            QString id;
            if (k->link == LinkUse::Named) {
                // For "Firebird Native" on an endpoint named Imp1 without a link, the identifier
                // is "FB" + "Imp1" = "FBImp1".
                const DriverLink* link = this->*(k->member);
                id = link ? link->DriverID : str(k->baseCode) + Name();
            } else {
                // An index out of range is pulled to the nearest row instead of failing: -1
                // becomes 0, the Excel connector, and an index past the end becomes the last one.
                const int i = std::clamp(CDataIndex, 0, CDataCount - 1);
                id = LinkCData[size_t(i)] ? LinkCData[size_t(i)]->DriverID : str(kCData[i].code);
            }
            // The driver name is changed on a closed connection only. The earlier close depends on
            // Active, so it does not cover a connection opened while the endpoint was inactive.
            closeConnection();
            if (Connection)
                Connection->setDriverName(id);
            DriverID = id;
            break;
        }
        case LinkUse::ODBC:
            // Both the driver list and an existing link are needed; otherwise the choice of driver
            // is skipped and only the flags and identifier are set.
            if (Driver && LinkODBC) {
                Driver->clear();
                Driver->setOnChange([this] { DriverODBCChange(this); });
                // The hook may be unset, in which case the list is shown empty.
                const QStringList drivers = ListODBCDrivers ? ListODBCDrivers() : QStringList();
                for (const QString& d : drivers)
                    Driver->addItem(d);
                Driver->setVisible(true);
                Driver->setCurrentIndex(0);
                // Called directly, so the link, filter and file type fit the first driver without
                // relying on the list to report the selection.
                DriverODBCChange(this);
            }
            // The connection's driver name comes with the connection parameters.
            IsODBC = LinkODBC != nullptr;
            // Must be read after DriverODBCChange, which deletes the old LinkODBC and puts a new
            // one in its place.
            DriverID = LinkODBC ? LinkODBC->DriverID : QString();
            break;
        }
    }

    // Raised last, so a handler finds the flags, strings and identifier of the new kind complete.
    raise(OnChangeDriver);
}

// Builds a file dialog filter from the masks an ODBC driver carries in its name. "Microsoft Access
// Driver (*.mdb, *.accdb)" splits into the description before the bracket and "*.mdb, *.accdb",
// and returns "Microsoft Access Driver |*.mdb;*.accdb". The blank before the bracket stays in the
// description.
QString ImporterHelpers::ODBCFileFilter(const QString& odbcDriverName)
{
    const QString& n = odbcDriverName;
    QString description = n;
    QString masks = n;
    const qsizetype open = n.indexOf(QLatin1Char('('));
    if (open >= 0) {
        description = n.left(open);
        masks = n.mid(open + 1);
        const qsizetype close = masks.indexOf(QLatin1Char(')'));
        // A name without the closing bracket is accepted: the masks then run to its end.
        if (close >= 0)
            masks = masks.left(close);
    }

    // Masks already separated by semicolons contain no comma, so they pass as one token and come
    // out unchanged apart from lower case.
    QStringList tokens = masks.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        tokens = masks.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QString t = tokens.at(i);
        // Blanks follow the commas, so only tokens after the first lose their leading ones.
        if (i > 0) {
            qsizetype lead = 0;
            while (lead < t.size() && t.at(lead) == QLatin1Char(' '))
                ++lead;
            t.remove(0, lead);
        }
        tokens[i] = t.toLower();
    }
    // Empty brackets leave no mask, and the description is returned without the "|" part.
    if (tokens.isEmpty())
        return description;
    return description + QLatin1Char('|') + tokens.join(QLatin1Char(';'));
}

// Runs when the user picks an ODBC driver and also from DriverChange. The connection is closed
// first because the link that defines its driver is about to be deleted.
void ImporterCore::DriverODBCChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    closeConnection();

    const QString odbcDriver = Driver ? Driver->currentText() : QString();

    // The ODBC side is a fresh link per driver: the old definition goes, whatever it held.
    if (LinkODBC) {
        // The definition is released before the object goes. A pointer to LinkODBC taken before
        // this call is dangling afterwards, so it has to be read again.
        LinkODBC->Release();
        delete LinkODBC;
    }
    LinkODBC
        = new DriverLink(OwnerComponent ? OwnerComponent : this, QStringLiteral("ODBC"), Name());
    LinkODBC->ODBCDriver = odbcDriver;

    FiltroFile = ODBCFileFilter(odbcDriver);

    // Only the text before the bracket decides the file type, so the masks cannot cause a match.
    // "Microsoft Paradox Driver (*.db )" sets IsFile and TipoFile "DB".
    const qsizetype open = odbcDriver.indexOf(QLatin1Char('('));
    const QString description = open >= 0 ? odbcDriver.left(open) : odbcDriver;
    TipoFile.clear();
    // Reset first, because the driver chosen before may have been a Paradox one.
    IsFile = false;
    if (description.toUpper().contains(QLatin1String("PARADOX"))) {
        IsFile = true;
        TipoFile = QStringLiteral("DB");
    }
}

// Folder or file handling is decided by the properties of the file kind, not by the IsFile flags
// set from kKinds.
bool ImporterCore::AsFolder() const
{
    return FileKindInfo().folder;
}

bool ImporterCore::AsSelectFolder() const
{
    return FileKindInfo().selectsFile;
}

// Sets the flags only: the file type, filter, identifiers and connection stay as they are, and
// OnChangeDriver is not raised.
void ImporterCore::UpdateLocalSQL(const QString& caption)
{
    // The flags are those DriverChange gives the caption, for every kind: a restored kind
    // must not keep the flags of the kind held before. A caption of no kind has none.
    const KindRow* k = findKind(caption);
    const unsigned flags = k ? k->flags : 0u;
    IsFile = flags & fIsFile;
    bUseLocalSQL = flags & fUseLocalSQL;
    IsDatabase = flags & fIsDatabase;
    IsFileDatabase = flags & fIsFileDatabase;
    NativeDriver = flags & fNativeDriver;
    IsODBC = flags & fIsODBC;
}

// Looks at the driver the connection really carries, not at the IsODBC flag, so the two can differ
// until the connection parameters are applied. The search is case-sensitive, and without a
// connection the answer is false.
bool ImporterCore::IsODBCDriver() const
{
    return Connection && Connection->DriverName().contains(QLatin1String("ODBC"));
}
