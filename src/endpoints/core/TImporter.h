#pragma once
// TImporter: one side of an import, the origin, the destination or a lookup source. It knows
// its kind (a database behind a driver, a folder of table files, a single file, the remote
// table server, a Firebase node), its connection and driver links, the current table or
// saved query, the name lists of its database, the options of delimited text and the cache
// of lookup tables. Every other subsystem reaches an origin or destination through it.
//
// The object is a QObject so that it has an owner and a component name: the owner is the
// owner of everything it creates at run time, and the component name ends every driver
// identifier it builds. Controls are reached through the small interfaces of this folder
// (ChoiceList, StatusSink, ProgressSink, ValueListSink, DataSourceLink); the window binds
// the real controls to them. All members are used on the main thread only, except that
// query-rule worker threads read MasterDriver while the kind and connection stay unchanged.
//
// The implementation is split by concern: TImporter.cpp (construction, accessors, memo
// display), TImporter_Kinds.cpp (kind captions, kind table, drivers).

#include "endpoints/core/ComponentEvents.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <vector>

namespace plat {
class Connection;
class DataSet;
class Field;
class LocalSql;
class MemTable;
class Query;
class Transaction;
class Aes;
} // namespace plat

class ChoiceList;
class DataSourceLink;
class DriverLink;
class ProgressSink;
class SortedStringList;
class StatusSink;
class ValueListSink;
class QNetworkAccessManager;

// Other subsystems' classes the endpoint is bound to.
class TImportInfo;
class TImportManager;
class TListBoxField;
class TMemoReport;
class TQueryEdiitor_dlg;
class TQueryManagerQV;
class TTableLocateList;
class TTreeViewImp;
class TWebMemTable;
class TXmlToDataset;

// The side an endpoint plays.
enum TTipoLista { tlOrigine = 0, tlDestinazione = 1, tlLookup = 2 };

// A variable of the active saved query.
struct tRuleParam {
    QString Testo; // the table's name for a table variable, the variable text otherwise
    QString Valore; // the replacement the user chose
    int Tipo = 0; // 1 table variable, 2 value variable
};

using TOnExternalBachMove = std::function<void(QObject* Sender, plat::MemTable* dest,
    const QString& sCSVOrg, bool WithFieldname, int AnalizeCount)>;
using TOnFixCSVErrorNRecord
    = std::function<void(QObject* Sender, const QString& sFileName, int NRecordBlock)>;
using TOnSaveCriptFile
    = std::function<void(QObject* Sender, const QString& sFileNameIn, const QString& sFileNameOut)>;
using TOnCloseForm = std::function<void(QObject* Sender, QObject* form)>;
using TOnRestError = std::function<void(QObject* Sender, int iTipoOrgDest)>;
using TOpenFBC = std::function<void(QObject* Sender, plat::MemTable* dest, QString& sUser,
    QString& sPass, QString& sApy, QString& sDB, QString& sRoot, int idepht)>;

class TImporter : public QObject {
public:
    // The owner becomes OwnerComponent and the QObject parent. Nothing is connected or
    // opened; the kind is unset.
    explicit TImporter(QObject* Owner = nullptr);
    ~TImporter() override;

    TImporter(const TImporter&) = delete;
    TImporter& operator=(const TImporter&) = delete;

    // The name that ends every driver identifier of this endpoint (the QObject name).
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }

    // ---- Published properties and events ----

    // The kind chooser: binding one makes it a pick-only list, fills it with this side's
    // captions, selects the first and routes its change to DriverChange. Selecting by
    // program does not change the kind; only the user's choice (or DriverChange) does.
    // nullptr unbinds. Not owned.
    void SetOrgDriver(ChoiceList* value);
    ChoiceList* GetOrgDriver() const { return OrgineDriver; }

    ChoiceList* Driver = nullptr; // the ODBC driver chooser; not owned
    bool Active = false; // the run-time objects exist
    TOnAfterClientLogin OnChangeDriver; // raised at the end of every DriverChange
    TOnAfterClientLogin OnStateChange; // assignable; not raised by the endpoint
    TOnExternalBachMove OnExternalBachMove; // assignable; not raised by the endpoint
    ChoiceList* ListFileDB = nullptr; // optional list showing the table names; not owned
    TListBoxField* ListFieldDB = nullptr; // this side's field list; not owned

    void SetTipoLista(TTipoLista value) { TipoLista = value; }
    TTipoLista GetTipoLista() const { return TipoLista; }

    QString CSVSeparator = QStringLiteral(";");
    QString CSVTextDelimitaror = QStringLiteral("\"");
    // Extra masks ("*.run;*.x") whose files also count as tables of a folder.
    QString TextFilter;
    bool CSVWithFieldNames = true;
    TOnClickField OnFixCSVError; // assignable; not raised by the endpoint
    TOnFixCSVErrorNRecord OnFixCSVErrorNRecord;
    TOnAfterClientLogin OnTableChange; // a table or saved query is about to become current
    TOnAfterClientLogin OnAfterTableChange; // a table or saved query became current
    TOnAfterClientLogin OnGetProfileRest; // before the remote server is asked for tables
    TImportInfo* ImportInfo = nullptr; // the object inspector bound here; not owned
    TOnSaveCriptFile OnSaveCriptFile; // after a file table was written
    int IgnoreTextRowNum = 0; // leading lines of a text file to skip
    StatusSink* LabelInfo = nullptr; // not owned
    bool FileTextScript = false; // delimited files are read as scripts
    plat::Aes* bDES = nullptr; // handed to the remote table; not owned
    ProgressSink* ProgressBar = nullptr; // not owned
    TOnCloseForm OnCloseForm; // assignable; not raised by the endpoint
    TOnCloseForm AfterCreateForm; // assignable; not raised by the endpoint
    TOnRestError OnRestError; // the remote server failed to list its tables
    TOnAfterClientLogin OnEstrai; // assignable; not raised by the endpoint
    bool DisableCSVOptimize = false;
    QString CSVTextFilter; // only lines holding this text are loaded
    bool CSVFiltroInizio = false; // CSVTextFilter must start the line
    bool CorreggiFileCSV = false; // repair lines with a wrong separator count
    int CVSFieldSize = 255; // width of every text field of delimited text
    DataSourceLink* DataSource = nullptr; // shows the current dataset; not owned
    DataSourceLink* DataSourceDup = nullptr; // shows TableDup; not owned
    DataSourceLink* DataSourceScartati = nullptr; // shows TableScartati; not owned
    ValueListSink* ValueListEditor = nullptr; // receives the type-mapping file; not owned
    QNetworkAccessManager* NetHTTPRequest = nullptr; // handed to the remote table; not owned
    TMemoReport* MemoInfo = nullptr; // the run log; not owned
    TOpenFBC OnOpenFBC; // fills the table of a Firebase node

    // ---- Other members ----

    QString FileTable; // full file name of the current file table
    int NumSeparatori = 0; // separators on the first usable line of delimited text
    TQueryEdiitor_dlg* QueryEditor = nullptr;
    bool FiltroIncludi = false; // list filter keeps values in ListaFiltro (else the others)
    QString CampoFiltro; // field tested by the list filter
    TXmlToDataset* XmlToDataset = nullptr; // XML reader, made on first use
    QString ChiaveCriptaggio = QStringLiteral(" "); // key of an encrypted file; " " is none
    QString Catalogo;
    QString Schema;
    QString ProfiloRest;
    QString KeyRest; // key fields posted with changed rows to the remote server
    bool bUseLocalSQL = false; // the kind is read into memory and takes local SQL
    QString MasterDriver; // driver class: "CON", "MEM", "CDS", "CDC", "QVREST"
    QString MappingName; // kind family and name of the type-mapping file
    bool ErroreConnessione = false;
    std::map<QString, tRuleParam> MapParamQuery; // variables of the active saved query
    bool SalvaFile = false; // an open destination file table is written back by Save
    TQueryManagerQV* QueryManager = nullptr;
    QObject* OwnerComponent = nullptr; // owner of everything made at run time
    plat::Connection* Connection = nullptr;
    plat::MemTable* DataSet = nullptr; // table of file kinds read into memory
    TWebMemTable* WebTable = nullptr;
    plat::MemTable* TableDup = nullptr;
    plat::MemTable* TableScartati = nullptr;
    plat::MemTable* DBClient = nullptr; // client-dataset and tax-export files

    DriverLink* LinkODBC = nullptr;
    DriverLink* LinkMSAccess = nullptr;
    DriverLink* LinkIB = nullptr;
    DriverLink* LinkFB = nullptr;
    DriverLink* LinkMSSQL = nullptr;
    DriverLink* LinkOracle = nullptr;
    DriverLink* LinkSQLite = nullptr;
    DriverLink* LinkMySQL = nullptr;
    DriverLink* LinkMongo = nullptr;
    DriverLink* LinkPostgres = nullptr;
    DriverLink* LinkInformix = nullptr;
    DriverLink* LinkDB2 = nullptr;
    // The CData links by CDataIndex; see CDataDriverName.
    static constexpr int CDataCount = 15;
    std::array<DriverLink*, CDataCount> LinkCData {};
    DriverLink* LinkASA = nullptr; // SQL Anywhere
    DriverLink* LinkTData = nullptr; // Teradata
    DriverLink* LinkDS = nullptr; // DataSnap

    plat::Query* MetaInfoQuery = nullptr;
    plat::Query* Query = nullptr;
    plat::Query* QueryAlter = nullptr;
    plat::Transaction* Transaction = nullptr;
    QString TableName;
    QString QueryName; // the saved query that is the source; empty when none
    QString DriverID; // driver identifier of the connection; empty for files
    SortedStringList* ListTable = nullptr; // owned
    SortedStringList* ListSysTable = nullptr; // owned
    SortedStringList* ListView = nullptr; // owned
    bool NativeDriver = false; // a database reached through one of the named links
    plat::Connection* LocalConnection = nullptr;
    plat::Transaction* LocalTransaction = nullptr;
    plat::LocalSql* LocalSQL = nullptr;
    plat::Query* QueryLocalSQL = nullptr;
    std::vector<plat::DataSet*> LocalTables;
    std::map<QString, QString> MapLookupRename; // replacements for missing lookup tables
    SortedStringList* ListaFiltro = nullptr; // owned
    bool AnalizeText = false;
    int CDataIndex = 0; // the CData link in use, 0 to 14
    QString FileCriptato = QStringLiteral(" "); // " " is none
    bool QueryUpdate = false;
    bool IsODBC = false;
    bool IsDatabase = false;
    bool IsFile = false;
    bool IsFileDatabase = false;
    bool TabellaFile = false;
    QString TipoFile; // kind code; for file kinds the extension without the dot
    QString FiltroFile; // file dialog filter, "description|mask|..."
    TTableLocateList* TableLocateList = nullptr;
    QString PathDatabase;
    QString PathDatabaseOld;
    QString TipoDriver; // the kind caption as the settings block keeps it
    TTreeViewImp* TreeViewImp = nullptr;
    TImportManager* ImportManager = nullptr;
    QString FileTracciato;
    // Firebase settings: key, URL, root, e-mail, obscured password, depth; each followed by
    // U+0004 (see FirebaseField).
    QString ConfigFirebase;
    QString ConnessioneRest;
    int NumRiga = 0;
    QString TagDuplicati;
    bool CompressRest = true;
    int PaginazioneRest = 0;
    int ThreadRest = 5;
    bool KeyUpdate = false;

    // The installed ODBC drivers offered for the ODBC kind. Defaults to the unixODBC list of
    // the connection layer; a caller may supply another source.
    std::function<QStringList()> ListODBCDrivers;

    // ---- Accessors ----

    plat::Connection* GetConnection() const { return Connection; }
    plat::Transaction* GetTransaction() const { return Transaction; }
    plat::MemTable* GetDataSet() const { return DataSet; }
    plat::MemTable* GetDBClient() const { return DBClient; }
    bool IsOpenClientDataSet() const;
    TWebMemTable* GetWebTable() const { return WebTable; }
    QString GetTableName() const { return TableName; }
    QString GetActiveTableName() const { return TableName; }
    void ChangeTableName(const QString& s) { TableName = s; }
    void SetActiveTableName(const QString& s) { TableName = s; }
    void ChangeQueryName(const QString& s) { QueryName = s; }
    void ClearQueryName() { QueryName.clear(); }
    QString GetMasterDriver() const { return MasterDriver; }
    void SetMasterDriver(const QString& s) { MasterDriver = s; }
    QString GetMappingName() const { return MappingName; }
    void SetMappingName(const QString& s) { MappingName = s; }
    QString GetDriverID() const { return DriverID; }
    QString GetDriver() const { return DriverID; }
    QString GetProfiloRest() const { return ProfiloRest; }
    void SetProfiloRest(const QString& s) { ProfiloRest = s; }
    QString GetCatalogo() const { return Catalogo; }
    void SetCatalogo(const QString& s) { Catalogo = s; }
    QString GetSchema() const { return Schema; }
    void SetSchema(const QString& s) { Schema = s; }
    QString GetChiaveCriptaggio() const { return ChiaveCriptaggio; }
    bool GetUseLocalSQL() const { return bUseLocalSQL; }
    void UseLocalSQL(bool b) { bUseLocalSQL = b; }
    void SetQueryManager(TQueryManagerQV* q) { QueryManager = q; }
    TTreeViewImp* GetTreeViewImp() const { return TreeViewImp; }
    // The lists themselves: callers read and may fill them.
    SortedStringList* GetListTable() const { return ListTable; }
    SortedStringList* GetListView() const { return ListView; }
    SortedStringList* GetListSysTable() const { return ListSysTable; }
    // An endpoint never runs in preview mode.
    bool AsAnteprima() const { return false; }

    // Field of the Firebase settings text by position (1 = API key ... 6 = depth); empty
    // when the text has fewer fields.
    QString FirebaseField(int position) const;

    // ---- Memo display ----

    // Makes every memo, formatted memo and wide memo field of dataSet show its text in grids
    // (instead of a memo marker). Called after every open of a table or query.
    void FixMemoDisplay(plat::DataSet* dataSet);
    // The get-text handler FixMemoDisplay installs: the field's value as text.
    void MyOnGetText(plat::Field& Sender, QString& Text, bool DisplayText);

    // ---- Kinds and drivers ----

    // Fills list with this side's kind captions (29 for an origin, 28 for a destination or
    // a lookup).
    void FitLista(ChoiceList* list) const;
    // The captions FitLista offers for a side.
    static QStringList KindCaptions(TTipoLista side);

    // Applies the caption shown in OrgineDriver: kind code, filter, driver class, mapping
    // family, driver identifier and flags; a caption of no kind leaves the endpoint without
    // a kind. Always raises OnChangeDriver.
    void DriverChange(QObject* Sender = nullptr);
    // The change handler of Driver: rebuilds the ODBC link for the driver shown and derives
    // the file filter from the driver's name.
    void DriverODBCChange(QObject* Sender = nullptr);

    // The database is a folder whose files are its tables.
    bool AsFolder() const;
    // The database is one file chosen from a folder.
    bool AsSelectFolder() const;
    // Sets the kind flags of a caption (and only them), for a kind restored without
    // DriverChange.
    void UpdateLocalSQL(const QString& caption);
    // The connection's driver is an ODBC one; false without a connection.
    bool IsODBCDriver() const;

    // The file filter that DriverODBCChange derives from an ODBC driver name.
    static QString ODBCFileFilter(const QString& odbcDriverName);
    // The CData link at index (0 to 14): "Excel", "Excel Online", ...; empty out of range.
    static QString CDataDriverName(int index);

private:
    ChoiceList* OrgineDriver = nullptr;
    TTipoLista TipoLista = tlOrigine;

    void closeConnection();
    void raise(const TOnAfterClientLogin& event)
    {
        if (event)
            event(this);
    }
};
