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
// display), TImporter_Kinds.cpp (kind captions, kind table, drivers), TImporter_Text.cpp
// and TImporter_TextWrite.cpp (delimited text), TImporter_Copy.cpp (copies, structure files),
// TImporter_Layout.cpp (fixed-layout text), TImporter_Fields.cpp (field lists).

#include "endpoints/core/ComponentEvents.h"
#include "endpoints/core/TextBlocks.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace plat {
class BatchMove;
class Connection;
class Error;
class DataSet;
class Field;
class LocalSql;
class MemTable;
class Query;
class Transaction;
class Aes;
enum class FieldType : unsigned char;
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
class ProjectLink;
class TFDBatchMoveMappingItemQV;
class TImportInfo;
class TListBoxField;
class TMemoReport;
class TQueryEdiitor_dlg;
class TQueryManagerQV;
class TTableLocateList;
class TTreeViewImp;
class TWebMemTable;
class TXmlToDataset;
class RemoteTableClient;
struct TableViewer;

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
    QString RuleProfileRest; // profile of the phase's REST-profile rule; empty for none
    QString KeyRest; // key fields posted with changed rows to the remote server
    bool bUseLocalSQL = false; // the kind is read into memory and takes local SQL
    QString MasterDriver; // driver class: "CON", "MEM", "CDS", "CDC", "QVREST"
    QString MappingName; // kind family and name of the type-mapping file
    bool ErroreConnessione = false;
    // The logged text (secrets masked) of the connect the last SetParams saw fail; empty
    // when it did not fail. A table on the connection that did not open fails with it, not
    // as a table that is "not there".
    QString ConnectError;
    // The failure last told in the log; the same one again is not told twice (a phase
    // loaded again for its run). Emptied by a connect that succeeds and when a project opens.
    QString ConnectErrorTold;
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
    // The project, bound by TImportManager::SetImporter; may be null. Not owned.
    ProjectLink* ImportManager = nullptr;
    QString FileTracciato;
    // Firebase settings: key, URL, root, e-mail, obscured password, depth; each followed by
    // U+0004 (see FirebaseField).
    QString ConfigFirebase;
    QString ConnessioneRest;
    int NumRiga = 0;
    // The lines the last delimited load left out because they hold no record (no separator,
    // not blank); each is told in the run log, and the run's summary counts them.
    qint64 LinesLeftOut = 0;
    // Records per block of the next delimited load when it may read the file a block at a
    // time (the batch path of a phase that reads its origin once, in order); 0 loads it
    // whole. The load takes the setting and sets it back to 0.
    int TextBlockRows = 0;
    // A delimited file of this many bytes or more has its first pass read in parts, on threads
    // of their own (the tests set it high to compare with one pass).
    static inline qint64 TextPartsFrom = qint64(16) << 20;
    // The block read of the last delimited load, while its table holds one block of the file;
    // null when the table holds the whole file.
    TextBlocks* TextBlockRead() const { return m_textBlocks.get(); }
    // Ends a block read: the file is let go and the table, which holds only the last block,
    // is closed, so that whoever reads the table next loads it whole.
    void EndTextBlocks();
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
    // The profile the remote table is fitted with: a phase's REST-profile rule, while it
    // holds one, in place of the stored ProfiloRest. Not saved with the settings block.
    QString RemoteProfile() const
    {
        return RuleProfileRest.isEmpty() ? ProfiloRest : RuleProfileRest;
    }
    // Sets (or, with an empty text, drops) the rule's profile; a remote table already made
    // is fitted with it at once, every one made later too.
    void SetRemoteProfile(const QString& profile);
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

    // ---- Activation and connecting ----

    // The setter of Active. True creates the run-time objects, all owned by OwnerComponent
    // (datasets, the Connection when there is none yet, Query, MetaInfoQuery, the fifteen
    // named driver links and the CData links); false frees them, a connection kept by
    // DeActiveTable included. Setting the current value again changes nothing, except that
    // false on an inactive endpoint still drops a kept connection. A Connection that the
    // caller set before activating is used but stays the caller's: the endpoint forgets it
    // on deactivation and never closes or frees it. The destructor deactivates.
    void SetActive(bool value);
    // Frees the run-time objects; with FreeConnection false, Connection and Transaction
    // survive (closed or not). Every freed member is set to null; a connection is freed
    // only when the endpoint made it.
    void Delete(bool FreeConnection);
    // Deactivates the endpoint but keeps Connection and Transaction for the next
    // activation.
    void DeActiveTable();
    // Lets the user choose the database through the "TSelectDB_DLG" dialog (asked of the
    // Ui port). Inputs: "importer" (QObject*, this endpoint), "mode" ("origin" or
    // "destination"), "entry" (only when Entry >= 0). On OK, the dialog's outputs are read
    // back (an output the dialog does not return leaves its member as it is): "VK_TAB"
    // (bool), "Separator", "Delimiter", "Ignora le prime N.righe" (int), "1 riga nomi campi",
    // "Analize Text", "Tag Check duplicati", "oppure che contengono il testo",
    // "disabilita analyze file ", "Solo le righe che iniziano con il testo",
    // "Field size" (int), "Correggi il file con lo stesso num. di speratori",
    // "File with script". Returns whether the user confirmed. If anything fails, the
    // endpoint is deactivated and the exception re-thrown.
    bool Connect(bool ClearTable, int Entry);
    // Points this endpoint at an existing connection without showing the dialog: runs
    // "TSelectDB_DLG" with "SelectDriver" true, "driver" (the driver code), the connection's
    // "connectionDriverName" and "connectionParams", and "params". Exceptions pass through;
    // the endpoint stays active.
    void SetNewDest(const QString& DriverCode, plat::Connection* ExistingConnection,
        const QStringList& ConnectionParams);
    // The connection's error event: warns through the Ui port (never a blocking box), with
    // the password masked, and sets ErroreConnessione. The error still reaches the caller.
    void FDConnection1Error(plat::Connection& ASender, const plat::Error& AException);
    // Empties list, then copies the open connection's "name=value" parameter lines into it.
    void GetParams(QStringList& list) const;

    // ---- Table lists ----

    // Refills ListTable, ListView and ListSysTable for the current kind. Folder kinds list
    // the files directly in PathDatabase whose extension is the kind's (or a TextFilter
    // mask), upper-cased in ListTable and as on disk in ListFileDB; a missing or unreadable
    // folder throws FileError. Databases list through the open Connection (closed or
    // missing: empty lists); listing errors propagate. The remote table server asks
    // RestTableNames: false when it lists nothing or fails (the user is told, and
    // OnRestError sees a failure); true otherwise.
    bool GetTableNames();
    // Whether the stored table can be used when a project phase is restored. A saved query
    // (sQueryName not empty) always can; a mask ("*.csv") takes the first listed table; a
    // listed name is kept; otherwise the "TReselecTable" dialog is asked through the Ui
    // port (inputs "importer" (QObject*), "ListBox1" (the table names), "Ltable" (the missing
    // name); output "ItemIndex", -1 when none) and on OK its table replaces TableName.
    bool CheckTableValid(const QString& sQueryName, const QString& sTableName);
    // True when the lookup table exists as named. False when it was replaced (table is
    // rewritten, changed set true) by the replacement remembered in MapLookupRename or chosen
    // in "TReselecTable" (as above, with "Caption"), or when the user cancelled (table and
    // changed untouched). The user is asked once per missing name until MapLookupRename is
    // emptied; a cancel is remembered as an empty replacement. Without mayAsk nothing is
    // asked: a missing table is remembered as missing and false returned.
    bool CheckTableValidLookup(QString& table, bool& changed, bool mayAsk = true);
    // True when "*" + ext equals one of the TextFilter masks (";"-separated, upper-cased, a
    // "*" put in front when missing); whole-text equality, no wildcards. Empty ext: false.
    bool InFiltroTxt(const QString& ext) const;
    // Builds FileTable from PathDatabase and TableName (adding "." + TipoFile when the table
    // name has no extension) and returns the path of that file as it is on disk (matched
    // case-insensitively, since listed names are upper-cased); empty when it does not exist.
    // A TableName that leads outside PathDatabase throws FileError.
    QString FileTableName();
    // Asks the remote table server for its table names; bound by the remote-table client.
    // Unbound, the server is unreachable and lists nothing.
    std::function<QStringList()> RestTableNames;

    // ---- SQL text helpers ----

    // The row-limit clause for TipoDriver's kind (clause is set only for kinds that have
    // one) and where it goes: -1 none, 1 behind SELECT, 2 a WHERE condition, 3 at the end.
    // The remote-table kind asks RemoteAsLimit; unbound, it has no clause.
    int AsLimit(QString& clause, int rows);
    // The table name quoted for the SQL editor: on a database connection by the driver's
    // rules, each part of a qualified name that holds a blank; for file kinds (local SQL)
    // by SQLite's rules when it holds "." or a blank; for remote tables between
    // apostrophes when it holds "." or a blank and no apostrophe.
    QString FixTableName(const QString& name) const;
    // The name without the quotes FixTableName or the user put around it.
    QString RestoreTableName(const QString& name) const;
    // Each project variable replaced by its value wherever its name stands as a whole name
    // (ProjectLink::IndexOfVarName).
    QString FixTableNameVarSost(const QString& text) const;
    // The saved query's variables (MapParamQuery), every occurrence, and then the project
    // variables as FixTableNameVarSost puts them, replaced in sql, never re-searching
    // inserted text. schema is not read.
    QString FixMacro(const QStringList* schema, const QString& sql) const;
    // OnFixNameTable of the query model: a table name that is a table variable of the
    // active saved query becomes the user's replacement; other names stay.
    void QueryManagerQV1FixNameTable(QObject* Sender, QString& sTableName) const;
    // "<FIELD>" placeholders (upper-case field names) filled with the current record's
    // values as text, unquoted: the result is a parameter value, never SQL text.
    QString MergeFields(plat::DataSet* dataSet, const QString& text) const;
    // A name usable as a local SQL table: cut at the first ".", blanks, "-" and "'" as "_",
    // "T" in front of a leading digit.
    static QString FixName(const QString& name);
    // A delimited-text header usable as a column name.
    static QString FixFieldName(const QString& name);
    // A field name without blanks, "\" and "/".
    static QString FixNomeField(const QString& name);
    // An upper-case field name for a new table ("%" is "PERC", "." is "_").
    static QString CheckFieldName(QString name);
    // The schema-script dialect of TipoDriver's kind ("FB", "MSSQL", ...), "" for others.
    QString GetTraslateExt() const;

    // Asks the remote-table server for its row-limit clause (endpoint, clause in and out,
    // code in and out, rows); bound once by the remote-table client. Exceptions pass to the
    // caller of AsLimit.
    static inline std::function<void(const TImporter&, QString&, int&, int)> RemoteAsLimit;

    // ---- Connection parameters ----

    // Turns a chosen database into the endpoint's driver class and connection: PathDatabase
    // (variables substituted) and TipoDriver are set, MasterDriver follows TipoFile
    // (MasterDriverOf). Database kinds rebuild Connection's parameters (database or the
    // cloud connector's file parameters, user, password, catalog and schema, then params
    // without repeated lines; params itself loses its repeats) and connect unless sDB is
    // "0", " " or empty. A failed connection asks "TReSelectDB_DLG" (inputs "importer",
    // "kinds", "Caption", "TipoLista", "TipoFile", "MappingName", "ODBCDriver", "params",
    // "connectionParams") and the result is whether the user confirmed it; a cloud
    // connector that fails stays configured and closed, with true.
    bool SetParams(const QString& sDB, const QString& sUser, const QString& sPass,
        QStringList* params, const QString& sTipoDriver);
    // Keeps the first of equal lines (compared with case), in order.
    static void FixDupParams(QStringList& params);
    // Moves the endpoint to another path (one of at most one character, or "0", changes no
    // path) and table ("0" or empty: none), and reconnects a database kind on the new path
    // unless bNoConnect. Connecting errors reach the caller.
    void UpdatePathDatabase(const QString& path, bool bNoConnect, const QString& table);
    // The text windows show for the database: PathDatabase, or for the remote table its
    // address (masked with bMaschera), port and profile, never its key.
    QString GetDataBaseName(bool bMaschera) const;
    // The file key through "TCriptaDlg" (input "hasKey", output "Edit1"); a key of blanks
    // only (or none) is kept as one blank, which means none. False when cancelled.
    bool SetChiave();
    // A file key is set: ChiaveCriptaggio holds more than blanks.
    bool HasChiave() const;
    // The server-side REST profile through "TProfili_Rest_dlg" (inputs "importer",
    // "Button3Visible"; output "profile"); empty when cancelled. Does not set ProfiloRest.
    QString LoadProfiloRest(bool bSoloProfilo);
    // The delimited-text options through "TParamImp" (its control names as keys).
    void EditParams();
    // Closes and forgets the connection's parameters and driver name when connected, and
    // closes DataSet.
    void Disconnect();
    // The database text of the table tree: PathDatabase with " [profile]", " [catalog]"
    // and " [schema]" for each that is set.
    QString TreeDisplayText() const;
    // The driver class of a kind code: "CDS", "MEM", "QVREST" or "CON".
    static QString MasterDriverOf(const QString& tipoFile);
    // Kinds whose path is a folder or file of tables and needs no reconnection.
    static bool IsFileKind(const QString& tipoFile);

    // ---- Settings block ----

    // Writes the block of an active endpoint into list (empty for an inactive one). Sets
    // PathDatabaseOld when unset, empties DriverID, MasterDriver and TipoFile of an
    // endpoint without a location, and turns an empty TableName into TAB and an empty
    // QueryName into BS.
    void GetParamsSave(QStringList& list, bool flag2 = false);
    // Restores the endpoint from a block (see the format in docs/formats.md); false when
    // the block is too short or the restore stopped early (path not repaired, no table,
    // connecting or listing failed).
    bool SetParamsSave(
        const QStringList& block, bool bSoloParametri, bool bAnalisi, bool bPulisciListe);
    // For the project editor: members and connection parameters without connecting.
    bool SetParamsSaveEditor(const QStringList& block, bool bMantieniListe);
    // For the rule printing: members only; nothing is created.
    bool SetParamsSaveReadOnly(const QStringList& block, bool flag2 = false);
    // Empties the lookup caches at the start of a run.
    void ClearParamsList();

    // ==== Delimited text reader (TImporter_Text.cpp) ====

    // Loads a delimited text file into dest, or with FileTextScript every line of any text
    // file into the single field SCRIPT (wide string, 2000). One pass over the file: lines
    // before IgnoreTextRowNum are dropped, the first line holding CSVSeparator fixes the
    // column count (NumSeparatori + 1), CSVTextFilter keeps lines, CorreggiFileCSV repairs
    // them, and every kept line is counted in NumRiga (a header line included). A line ends
    // at LF, CR LF or CR outside a quoted value, so quoted line breaks stay in their value.
    // The encoding follows the text-file rule (BOM, else UTF-8, else Windows-1252).
    // The table is replaced only once the whole file was read. String mode
    // (DisableCSVOptimize): every column a wide string of CVSFieldSize; analysed mode:
    // types guessed from every value (integer, large integer, float, date, time, date-time,
    // else wide string). Values keep the blanks around them (a number or a date is read
    // without them); an empty value is null. A line with fewer fields than the first has its
    // missing fields null, one with more loses the extra ones: both are logged with their
    // line, as are repairs, cut values and unterminated quotes. A missing file changes
    // nothing; an unreadable one throws FileError; an empty one shows "CSV is empty or file
    // in use" and leaves dest untouched; any other failure is logged and ends in
    // plat::Abort, dest untouched.
    void CaricaCSVTXT(const QString& FileName, plat::MemTable* dest);
    // True when the line holds CSVSeparator and passes the line filter (the header of a
    // file with names, nKept 0, passes without the filter).
    bool CheckLine(const QString& line, int nKept) const;
    // The separators outside quoted text (any quote character flips the quoted state).
    int ContaSeparatori(const QString& line) const;
    // The line split, each field trimmed of blanks and tabs, quoted when the delimiter is
    // active (a quote inside a value doubled), joined with a separator after every field.
    QString formatCSV(const QString& line) const;
    // Cuts the line right after the separator that goes past expected, or pads it with
    // separator-and-blank pairs up to expected. Returns the number of fields cut.
    int CoreggiRigaSepCSV(QString& line, int expected) const;
    // Fills names from the header line (or the generated "Field_i" names without
    // CSVWithFieldNames, whose header line is returned).
    QString FitListaCampi(QStringList& names, const QString& line, int nFields) const;
    // The error handler of the endpoint's batch moves: logs "[E74] Error:" + message and
    // "Disable analyze file" to the run log and skips the row (returns true).
    bool FDBatchMove1Error(plat::BatchMove& Sender, qint64 rowNo, const QString& message);
    // A name for a scratch copy of FileName in the private temporary folder, unpredictable
    // and not yet taken.
    QString GetTempSaveFile(const QString& FileName) const;

    // ==== Delimited text writers (TImporter_TextWrite.cpp) ====

    // Writes dataSet (null: the dataset shown through DataSource) with the endpoint's
    // options. An empty FileName asks for one ("CSV files (*.csv)|*.CSV"); cancelling writes
    // nothing. A failure is logged and ends in plat::Abort; the old file stays.
    void ExportToCSV(const QString& FileName, plat::DataSet* dataSet = nullptr);
    // Writes dataSet with the given options (QChar() for no separator or delimiter).
    // Failures throw; the old file stays.
    void ExportCSV(const QString& FileName, plat::DataSet* dataSet, bool withFieldNames,
        QChar separator, QChar delimiter);
    // Told of a value the writer leaves out (record from 1, the field, the value).
    using RefusedValue
        = std::function<void(qint64 record, const QString& field, const QString& value)>;
    // The file as both writers make it: UTF-8, CR LF, text columns always enclosed, any other
    // value enclosed when it holds the separator, the delimiter, a tab or a line break (the
    // delimiter doubled inside), booleans "T"/"F", numbers and dates in the process-wide
    // format settings. Without a delimiter a value holding the separator or a line break
    // would not read back: it is left out (the field empty) and refused is told. The file is
    // replaced atomically (never appended to).
    static void WriteCSVFile(const QString& FileName, plat::DataSet& dataSet, bool withFieldNames,
        QChar separator, QChar delimiter, const RefusedValue& refused = {});

    // ==== Table copies and structure files (TImporter_Copy.cpp) ====

    // Empties target (keeping its fields) and appends every source row by field position,
    // over the positions both tables have; a null source value is not written.
    void CopyDataSet(plat::MemTable* source, plat::MemTable* target, bool disableControls);
    // As CopyDataSet from any dataset, by position or by name; shows progress.
    void CopyClientDataSet(plat::DataSet* source, plat::MemTable* target, bool byName);
    // target re-created with the source's fields (type, name, size), then the rows copied.
    void CreaCopiaTabella(plat::DataSet* source, plat::MemTable* target);
    // Asks for a name ("F6") and writes folder/name.CJSON: DataSet's structure, no rows.
    // A name leading outside folder throws FileError.
    void CreaTabellaJSON(const QString& folder);
    // The add-columns dialog ("TAddColonneDlg" through the Ui port, inputs "grid",
    // "importer", "ListFieldDB"); false when it was cancelled.
    bool AddColonne(QObject* grid);
    // Same number of fields and every name of a found in b (ignoring case).
    static bool CompareTable(plat::DataSet* a, plat::DataSet* b);
    // Every blank shown as ".".
    static QString MostraSpazi(const QString& text);
    // An object of objects (a Firebase reply) as an array of its child objects, each
    // copied whole, nested objects included.
    static QString FixJSON1(const QString& json);

    // ==== Fixed-layout text (TImporter_Layout.cpp) ====

    // Reads a fixed-layout text file (an existing path, else PathDatabase/name) into table,
    // cut by the record layout FileTracciato. A missing data file changes nothing.
    void OpenTableTracciato(const QString& sFileName, plat::MemTable* table, bool bindDataSources,
        bool prepareScartati);
    // table re-created empty with one ftString field (Nome, Size) per layout row.
    void CreaTableTracciato(plat::MemTable* layout, plat::MemTable* table);
    // Fills the current record of table from line by the layout's widths; cutting stops at
    // the first field that does not end within the line.
    void AppendSchema(const QString& line, plat::DataSet* layout, plat::DataSet* table);
    // Lets the user choose another layout file ("Tracciato|*.trc"); true when one that
    // exists was chosen, which then becomes FileTracciato and re-reads the data file.
    bool ChangeTracciato();
    // The record-layout editor ("TEditTrack" through the Ui port, inputs "importer",
    // "FileTracciato"); nothing when the layout file does not exist.
    void EditTracciato(const QString& path);
    // What "Conferma" of the editor does: layout written over path (atomically); when path
    // is the endpoint's own layout, the current data file is read again with it.
    void SaveTracciato(const QString& path, plat::MemTable& layout);
    // What "Salva nel template" does after SaveTracciato: the template file (*.TTD, a
    // one-record dataset file) gets TRACCIATONAME (the layout's file name) and TRACCIATO
    // (the layout table). Throws on failure.
    void SaveTracciatoInTemplate(
        const QString& templateFile, const QString& layoutPath, plat::MemTable& layout);
    // The field widths of a layout table, in row order.
    static std::vector<int> LayoutWidths(plat::DataSet& layout);

    // ==== Field lists (TImporter_Fields.cpp) ====

    // The field names of a table of a file kind (TipoFile), or of the Firebase node in
    // DataSet. False, list untouched, for other kinds and missing files (except the tax
    // export, client dataset and layout kinds, which give true and an empty list).
    bool GetFieldNames(const QString& table, QStringList& list);
    // As GetFieldNames with entries "NAME [ftWideString] (255)".
    bool GetFullFieldNames(const QString& table, QStringList& list);
    static QString FullFieldEntry(const plat::Field& field);

    // ==== Hooks into the subsystems above the endpoints ====
    // Bound by the library that owns the class; unbound, the step is skipped.

    // TListBoxField::ReFitField of ListFieldDB.
    static inline std::function<void(TListBoxField&)> ReFitFieldHook;
    // TTreeViewImp::RefreshDestinazione.
    static inline std::function<void(TTreeViewImp&)> RefreshDestinazioneHook;

    // ---- Lookups ----

    // The cached lookup table of that name (loaded on first use, see TTableLocateList) and
    // its position in the cache. Load errors pass to the caller; null when no loader
    // applies to the name.
    plat::MemTable* GetTable(const QString& name, int& index);
    // value cut before the first terminator of the list (U+0003 between them, at most six;
    // the first one that occurs wins) and right-trimmed.
    static QVariant Terminate(const QString& value, const QString& terminators);
    // The lookups. Each reads the key value(s), searches the lookup table case-insensitively
    // on its key fields (several key fields and origin fields each followed by U+0001; any
    // number of them), and on success puts the result field's value into result and
    // returns the table; null when nothing was found (result untouched) or an origin key is
    // NULL. Not-found and NULL lines ("[E60]", "[E61]") go to the project's run log.
    // Field lists, cached table: a single key not found leaves the searched value, as text,
    // in tableName.
    plat::MemTable* Locate(bool quiet, QString& tableName, plat::DataSet* origin,
        const QString& keyFields, const QString& originFields, const QString& resultField,
        QVariant& result, const QString& terminators, int maxLength, bool trim,
        QStringList* unused = nullptr);
    // Key values given by the caller (count of them), cached table.
    plat::MemTable* Locate(plat::DataSet* origin, bool quiet, const QString& tableName,
        const QString& keyFields, const QVariantList& keyValues, int count,
        const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
        bool trim, QStringList* unused = nullptr);
    // Field lists on a table the caller holds (no cache).
    plat::MemTable* Locate(bool quiet, const QString& tableName, plat::MemTable* table,
        plat::DataSet* origin, const QString& keyFields, const QString& originFields,
        const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
        bool trim, QStringList* unused = nullptr);
    // Field lists for a batch mapping item: every origin value first passes the item's
    // sub-rules (ProjectLink::CheckSubRegoleOrg).
    plat::MemTable* Locate(TFDBatchMoveMappingItemQV* item, const QString& tableName,
        plat::DataSet* origin, const QString& keyFields, const QString& originFields,
        const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
        bool trim);

    // ==== Opening the run's tables (TImporter_Open.cpp) ====

    // Makes the table name the current source (callers set TableName to name first): raises
    // OnTableChange, reads the table of the endpoint's kind into its datasets, binds the data
    // sources, gives TableDup and TableScartati its structure on the destination side, and
    // raises OnAfterTableChange. limit, where a statement is sent: below 0 every row (the
    // remote table pages with PaginazioneRest), 0 the structure only, above 0 at most that
    // many rows; file kinds read the whole file. Database and remote names must be listed
    // (ListTable, and ListSysTable on the destination side) and are sent quoted, in the case
    // the listing gives. Returns false when nothing could be opened (a missing file, a table
    // that is not listed, a failed remote fetch): OpenError says why, the run log has the
    // line, the user is warned unless the project runs hidden, and OnAfterTableChange is not
    // raised. Read and database errors throw, also without OnAfterTableChange. The writes to
    // a database destination (through Query, EmpyDB, GetFDQuery) go into one transaction of
    // its connection, begun by the first of them and committed by Save.
    bool OpenTableR(const QString& name, int limit);
    // Reads a JSON file into dest as one flat table of wide-string columns (see
    // TJsonToMemDataSet); a text that is not JSON throws FileError naming the file and the
    // position, dest untouched. logTo: the endpoint whose run log is told of the elements
    // that are not objects.
    static void LoadJsonFile(
        const QString& path, plat::MemTable* dest, const TImporter* logTo = nullptr);
    // Closes DBClient and DataSet and opens TableName again (nothing when it is empty).
    void ReopenCurTable(int limit);
    // A new remote table (RemoteTableClient::create) configured from the endpoint.
    void RebuildWebTable();
    // Why the last OpenTableR or save failed; empty after one that worked.
    QString OpenError;
    // The remote table of the kind "QVREST", recreated by every open.
    std::shared_ptr<RemoteTableClient> RemoteTable;
    // The statement of the last remote open, sent again when the remote table is reloaded.
    QString RemoteStatement;
    // The listed spelling of a database or remote table name: the entry equal to name, else
    // the one equal ignoring case; empty when neither list (ListSysTable only withSystem)
    // holds it.
    QString ListedTableName(const QString& name, bool withSystem) const;
    // The listed name quoted by the connection driver's rules (each part of a qualified ODBC
    // name); empty when it is not listed.
    QString QuotedTableName(const QString& name, bool withSystem) const;
    // "SELECT * FROM " + the quoted name, with the row limit applied as described above.
    QString OpenStatement(const QString& quotedName, int limit);
    // Fills the key-field list of ListFieldDB; bound by the field-list library.
    static inline std::function<void(TListBoxField&, const QStringList&)> SetKeyFieldsHook;
    // Refills the items of ListFieldDB with field names; bound by the field-list library.
    static inline std::function<void(TListBoxField&, const QStringList&)> SetFieldItemsHook;

    // ==== Current dataset and saving (TImporter_Save.cpp) ====

    // The dataset that holds the current rows: the remote table for "QVREST", DataSet for a
    // file table, the live Query for a database destination, DataSet otherwise.
    plat::DataSet* GetDB(bool& isMemory);
    // Sets the index field names (";"-separated) of the dataset that holds the rows.
    void OrderBy(const QString& fields);
    // A database destination: its table reopened through Query, then ListFieldDB refitted.
    void Refresh();
    // Reopens table through Query and copies it into DataSet (the structure only for the
    // "CON" destination, whose rows stay in Query). An unlisted name opens nothing and
    // returns false with OpenError set and a run-log line.
    bool RefreshDestQuery(const QString& table);
    // Reloads a tax-export file into DataSet and refills the field lists.
    void RefreshLoadDB();
    // Writes a file table back to its file, or commits the database destination's
    // transaction (writing pending cached changes of Query first). A file is written to a
    // temporary file and renamed over the old one only when complete; the old file stays
    // when writing fails, SalvaFile is cleared and the error passes to the caller.
    bool Save();
    // Posts pending edits of the shown dataset (the current one when nothing is shown) and
    // stores them per kind; the remote table's post message for "QVREST", else "".
    QString SaveChange(ProgressSink* bar, bool showMessage);
    // Empties the current table; the rows removed.
    int EmpyDB();
    // The last emptying of a database table by EmpyDB inside its connection's transaction:
    // the statement and that transaction's serial (plat::Connection::transactionSerial).
    // While the transaction is still open, the batch run makes the emptying final with its
    // first block, and makes the statement again when it has to roll back before that.
    QString EmptiedInTransaction;
    quint64 EmptiedTransaction = 0;
    // Records the key fields (";"-separated) used for updates and marks them on the open
    // table; a name the open table lacks throws.
    void SetKeyUpdate(const QString& keys, bool unused = false);
    // Lets the user choose the remote key fields ("TWebkeys" through the Ui port).
    void UpdateKeyRest();
    // Query prepared as "SELECT * FROM " + the quoted TableName (closed), after deleting every
    // row of the table when emptyFirst; native receives NativeDriver.
    plat::Query* GetFDQuery(bool emptyFirst, bool& native);
    // Query reopened on TableName, on its first row; sets QueryUpdate.
    plat::Query* GetQueryUpdate();
    // The file of the current table: PathDatabase and TableName joined.
    QString GetFullTableName() const;

    // ==== Statements run on the endpoint (TImporter_Statements.cpp) ====

    // Runs sql, its parameters bound by name, on the endpoint: as a command on the database
    // connection of a "CON" endpoint (on a destination inside the run's transaction, so that
    // a failed run takes it back), otherwise as local SQL over the endpoint's current table
    // on an engine made for this call. The current table is known by its registered name
    // (SqlName) or by its table name in upper case, which is rewritten to it; every other
    // table of ListTable that the statement names as a word is read from the folder for this
    // statement only. With reloadDataSet, a database statement that names TableName rebuilds
    // DataSet (when there is one) from the table and refreshes an open Query. Returns the
    // rows changed. Throws DatabaseError when the endpoint has no open connection or no
    // open table; a local failure is also written to the run log.
    int ExecuteQuery(
        const QString& sql, const QVariantMap& params = {}, bool reloadDataSet = false);
    // A start or end statement of the run: the project variables it names become bound
    // parameters of their values (escaped text inside a string literal), then it runs on the
    // database ("CON", reloading DataSet as above) or on the engine InitLocalSQL prepared
    // (without one, on an engine made for the call). A failure is written to the run log and
    // passes on.
    int ExecuteLocalSQL(const QString& sql, const QVariantMap& params = {});
    // Prepares the endpoint's own local-SQL engine (LocalSQL) over its current table; a
    // database or remote endpoint has none. A failure is shown ("FileName error:" and the
    // message) and passes on; RelaseLocalSQL frees what was made.
    void InitLocalSQL();
    // Frees the engine; harmless without one.
    void RelaseLocalSQL();
    // The "Query" window ("TQueryLocale" through the Ui port, inputs "importer", "tables",
    // "Memo1" = "UPDATE " + TableName; output "Memo1"); on OK its statement runs through
    // ExecuteQuery with the reload and is committed (rolled back when it fails, the error
    // going on to the caller); a query's rows are shown instead (ShowQueryRows).
    void LocalQuery();
    // The rows a query gives, shown in the table window (a database endpoint asks its
    // database, a file endpoint its table).
    void ShowQueryRows(const QString& sql);
    // Whether the endpoint's kind runs its statements on a local-SQL engine.
    bool HasLocalEngine() const;
    // The project variables of sql as parameters ":calpurna_varN" added to params (every
    // whole-name occurrence of each, as the project substitutes, one parameter per
    // occurrence); inside a string literal the escaped value.
    QString BindVariables(const QString& sql, QVariantMap& params) const;
    // sql with the upper-cased TableName (outside literals) as the registered name.
    QString LocalStatement(const QString& sql) const;
    // The name the endpoint's statements know its current table by: the table name, or for
    // the tables local SQL holds the name it registers them under (FixName of the name in
    // upper case).
    QString SqlName() const;
    // A table name as the statements of this endpoint write it, quoted by their rules: the
    // listed name (else each part of the name) by the connection driver's for a "CON"
    // endpoint, the remote server's form for a remote table, SQLite's for local SQL.
    QString SqlTableName(const QString& table) const;
    QString SqlTableName() const { return SqlTableName(SqlName()); }

    // ==== Table definitions and DDL (TImporter_Ddl.cpp) ====

    // The name of a field type as the mapping files key it: one of 36 names, else "ftunkow".
    static QString GetDataType(plat::FieldType type);
    // The field's type name; with withPrecision a BCD or FMT-BCD field as "ftBCD(18,4)"
    // (precision, size).
    static QString GetDataType(const plat::Field* field, bool withPrecision);
    // The type an exact name of the 36 gives; ftUnknown for any other text.
    static plat::FieldType GetDataType(const QString& name);
    // The column type of the kind's type map (MappingName + ".txt" of the mapping folder,
    // else "generic.txt"), loaded anew into ValueListEditor; "" without ValueListEditor or
    // when the map has no value for the type. A missing generic map throws FileError.
    QString GetTypeMapping(plat::FieldType type);
    // The ALTER TABLE text that adds a column to TableName, names quoted by the driver's
    // rules; an unmapped type is written "Unknown". The default value is a quoted literal,
    // or bare when size <= 0 and it is a number or an SQL value keyword.
    QString GetAlterSQLTable(const QString& column, plat::FieldType type, int size, bool notNull,
        const QString& defaultValue);
    // The ALTER TABLE text that drops column (its name as the table has it) from TableName,
    // both names quoted as GetAlterSQLTable quotes them.
    QString GetDropSQLTable(const QString& column);
    // Runs a DDL text on the endpoint's connection (opened when closed) after closing Query,
    // which the caller reopens. The connection is not closed, so pending work stays. True;
    // errors pass to the caller.
    bool AlterSQLTableText(const QString& sql);
    // Whether the named table of the same folder or database has the open table's structure
    // (CompareTable against DataSet). CSV is always true; a database name that is not listed
    // is false without a query.
    bool CheckValidTable(const QString& table);
    // A database endpoint's script with parameters: a kind-73 variable of the parameter's
    // name ("<FIELD>" filled from the record), else the record's field of that name. An
    // error is shown and ends the run (plat::Abort). Nothing on other kinds.
    void ExecuteScript(plat::DataSet* dataSet, plat::Query* query, const QString& script);
    // A database endpoint's plain statement; an error is shown and the call returns.
    void ExecuteScript(const QString& statement, plat::Query* query);
    // The new-table dialog ("TNewTable_dlg" through the Ui port, inputs "importer", "mode",
    // "name"; output "name"); "" unless confirmed.
    QString NewTable(const QString& name, int mode);
    QString NewTable();
    // The record-layout dialog ("TNewTable_dlgSK"); FileTracciato when confirmed, else "".
    QString NewTableSchema();
    // The query editor ("TQueryEdiitor_dlg" through the Ui port) on this endpoint.
    void NewQuery(const QString& filter);
    void CreateQueryTable(
        const QString& filter, const QString& table, bool textOnly, const QString& sql);

    // ==== Saved queries as sources (TImporter_Query.cpp) ====

    // Makes the saved query at the current record of queries ("REGOLE", "QUERY") the
    // current source: OnTableChange, QueryName; an empty "REGOLE" ends there. Otherwise the
    // project is marked modified, TableName becomes the name with the project variables,
    // and a database query (line 0 "0") runs with its macros filled in; parameters left
    // without a value are asked of "TFitsParamQV" (input "params"; outputs by name). Its
    // rows replace DataSet, which DataSource then shows; Query ends closed. Where nobody can
    // be asked (ProjectLink::MayAsk), or the window gives no value, a parameter without a
    // value throws plat::Error naming the query and the parameters. A local-SQL query needs
    // the query model, which this version lacks: it throws plat::Error saying so, before
    // the current source changes. Raises OnAfterTableChange. Database errors pass to the
    // caller.
    void OpenQuery(plat::DataSet* queries, const QString& name, bool refresh);
    // Opens the name (project variables substituted) as the project's saved query of that
    // name (ignoring case), else as a table with its structure only.
    void ForceOpenTableR(const QString& name, bool refresh);
    // Reopens the current saved query after its parameters changed; nothing when it is gone.
    void UpdateQueryAttiva();
    // Every "&" as "%26".
    static QString sFixSQLText(const QString& text);

    // ==== Query parameters (TImporter_Query.cpp) ====

    // The variables of the saved query at the current record of queries ("EDITOR": line 0
    // the first rule line; rule lines "9" U+0004 subject [U+0004 "1" for a table]) asked
    // of "TTableParamDLG" (inputs "importer", "table", "tables"; output "table") or
    // "TParamReplaceDLG" (input "Edit1"; output "Edit2"); a changed answer goes into
    // MapParamQuery unless its key is there already. Nothing is asked in a run without a
    // user. A line 0 that is not a number throws ConvertError. External origins
    // ("NumEsterne") switch the endpoint to local SQL when it has a query model.
    void CaricaParams(plat::DataSet* queries);
    // Fills the query's parameters from the project (ProjectLink::GetParamQuery); on the
    // remote kind they become request parameters of remote instead. True when every
    // parameter got a value and none asks for a confirmation. The names of the parameters
    // the project has no value for are added to unsupplied, when given.
    bool CheckParamQuery(
        plat::Query* query, RemoteTableClient* remote = nullptr, QStringList* unsupplied = nullptr);
    // Filters the dataset DataSource shows by filter, unless it is already filtered so.
    void SetFiltroIniziale(const QString& filter);

    // ==== Browsing opens (TImporter_Browse.cpp) ====

    // Reads name into the viewer (the endpoint's datasets untouched) and returns whether it
    // was read; without a viewer makes it the current source (OpenTableR), refills the field
    // list and returns false. When TableName is empty it is set first (OnTableChange raised,
    // the project marked modified).
    bool OpenTable(const QString& name, TableViewer* viewer, int limit, bool bAutoLink);
    // Opens name (equal to TableName) as the current source for its structure, as OpenTableR
    // does but: at most one row from a database or the remote server, a database table only
    // when it is one of the user's tables (also on the destination side, which then reads it
    // as an origin does), no OnTableChange, Firebase handled as a database kind, the remote
    // table reused with its paging, the start caption and the progress bar left alone, and
    // delimited files checked for their row count (NumRiga not reset first). OpenError says
    // why nothing opened.
    void OpenTableCheck(const QString& name);
    // More than two rows between the table and the lines the reader kept (NumRiga): raises
    // OnFixCSVErrorNRecord (FileTable, the record count) or warns "F8".
    void CheckRowCount(plat::DataSet& table);

    // ==== Tool commands (TImporter_Tools.cpp) ====
    // Each dialog is asked for by name through the Ui port with input "importer" (this
    // endpoint) unless said otherwise.

    // "TTrovaDlg" (input "dataSet") on the shown dataset: 1 confirmed, 2 cancelled, 0 when
    // nothing is shown.
    int Trova();
    void ShowHideFields(); // "TShowHide_dlg"
    // The table viewer ("TExploreTable_Dlg", inputs "importer", "table", "field") on the
    // current table, or on table, with fieldName's column selected; shown without waiting.
    void ShowTable(const QString& fieldName);
    void ShowTable(const QString& table, const QString& fieldName);
    void EseguiScript(); // "TScriptDlg"
    void StampaSchema(); // "TPrtSchema"
    // "TExportCDCDLG" with "Tag": 100 from the origin menu, 101 from the destination, 0 from
    // the start dialog.
    void ExportDB(int tag);
    // "TREDIDEZE" (inputs "mode", "category": the item category minus 1).
    void Tutor(int mode, int category);
    // "TChangeDBNameDlg" (input "names": ListTable, then the saved queries; output "name"):
    // the chosen entry becomes the current source (ForceOpenTableR). False when cancelled.
    bool ChangeDBName();
    // The tax-file utility ("TUtilityDlg", input "dataSet"); DataSet is then written to its
    // file. Nothing for other kinds or without a shown dataset.
    void Utility();
    // Every field of the shown dataset visible exactly when its name (ignoring case) is in
    // the ";"-separated list; the field list refits.
    void SetHideShow(const QString& fields);
    // Loads the list file into ListaFiltro and filters the shown dataset by field with
    // MyFilterRecord; nothing when the dataset lacks the field. A list file that cannot be
    // read throws FileError naming it, the filter left as it was.
    void FiltroLista(const QString& fileName, const QString& field, bool unused, bool include);
    // Rejects a null value; accepts a value found in ListaFiltro exactly when FiltroIncludi.
    void MyFilterRecord(plat::DataSet* dataSet, bool& accept);
    // The setter of ImportInfo: the inspector is pointed at this endpoint.
    void SetImportInfo(TImportInfo* info);
    // TImportInfo's endpoint setter; bound by the inspector's library.
    static inline std::function<void(TImportInfo&, TImporter&)> SetImportInfoHook;

private:
    ChoiceList* OrgineDriver = nullptr;
    TTipoLista TipoLista = tlOrigine;

    // The connection SetActive made, which the endpoint frees; a connection handed in from
    // outside (Connection set by the caller) is never closed or freed by the endpoint.
    plat::Connection* m_ownConnection = nullptr;
    std::unique_ptr<TextBlocks> m_textBlocks;

    void closeConnection();
    // The run-log line of a value the delimited writer leaves out of fileName.
    RefusedValue refusedValueLog(const QString& fileName) const;
    bool reselectDatabase(QStringList* params);
    // A connect that failed: ErroreConnessione set, a line in the run log naming the side
    // (the secrets masked), and the message shown when the connection's own error event did
    // not show it.
    void reportConnectFailure(const QString& message);
    // The project's run log for the lookup lines, watched or not; null without one.
    TMemoReport* lookupLog() const;
    QVariant lookupKeyValue(const plat::Field& field, const QString& terminators, int maxLength,
        bool trim, bool single, TFDBatchMoveMappingItemQV* item) const;
    plat::MemTable* locateFields(int form, bool quiet, QString* tableNameOut,
        const QString& tableName, plat::MemTable* table, plat::DataSet* origin,
        const QString& keyFields, const QString& originFields, const QString& resultField,
        QVariant& result, const QString& terminators, int maxLength, bool trim,
        TFDBatchMoveMappingItemQV* item);
    // Line 0 of a settings block; true when it was the remote-table form.
    bool readLine0(const QString& line, const QString& line2);
    void readLine3(const QString& line);
    // Forgets Connection (and its transaction), closing and freeing it when it is the
    // endpoint's own.
    void dropConnection();
    void LogStatementError(const QString& message) const;
    bool readIntoViewer(const QString& name, TableViewer& viewer, int limit);
    bool readRemoteIntoViewer(const QString& name, TableViewer& viewer, int limit);
    void raise(const TOnAfterClientLogin& event)
    {
        if (event)
            event(this);
    }
};
