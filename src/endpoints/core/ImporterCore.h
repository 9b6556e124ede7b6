#pragma once
// The core of an endpoint (see TImporter.h): its kind, its connection and driver links, the
// name lists of its database, the names its statements use and the parameters of its
// connection. The settings, bindings and helpers are bases of their own; ImporterTableIO and
// TImporter build the table reads and writes and the rest on this class.

#include "endpoints/core/ImporterBindings.h"
#include "endpoints/core/ImporterHelpers.h"
#include "endpoints/core/ImporterLinks.h"
#include "endpoints/core/ImporterOptions.h"
#include "endpoints/core/ImporterTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace plat {
class Connection;
class Error;
class DataSet;
class Field;
class LocalSql;
class MemTable;
class Query;
class Transaction;
} // namespace plat

class ChoiceList;
class SortedStringList;
class TTableLocateList;
class TWebMemTable;
class TXmlToDataset;

class ImporterCore : public QObject,
                     public ImporterBindings,
                     public ImporterKindState,
                     public ImporterTextOptions,
                     public ImporterRemoteOptions,
                     public ImporterLinks,
                     public ImporterHelpers {
public:
    ImporterCore(const ImporterCore&) = delete;
    ImporterCore& operator=(const ImporterCore&) = delete;

    // The name that ends every driver identifier of this endpoint (the QObject name).
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }

    // The kind chooser: binding one makes it a pick-only list, fills it with this side's
    // captions, selects the first and routes its change to DriverChange. Selecting by
    // program does not change the kind; only the user's choice (or DriverChange) does.
    // nullptr unbinds. Not owned.
    void SetOrgDriver(ChoiceList* value);
    ChoiceList* GetOrgDriver() const { return OrgineDriver; }

    bool Active = false; // the run-time objects exist

    void SetTipoLista(TTipoLista value) { TipoLista = value; }
    TTipoLista GetTipoLista() const { return TipoLista; }

    // ---- Run-time state ----

    QString FileTable; // full file name of the current file table
    bool FiltroIncludi = false; // list filter keeps values in ListaFiltro (else the others)
    QString CampoFiltro; // field tested by the list filter
    TXmlToDataset* XmlToDataset = nullptr; // XML reader, made on first use
    QString ChiaveCriptaggio = QStringLiteral(" "); // key of an encrypted file; " " is none
    QString Catalogo;
    QString Schema;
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
    QObject* OwnerComponent = nullptr; // owner of everything made at run time
    plat::Connection* Connection = nullptr;
    plat::MemTable* DataSet = nullptr; // table of file kinds read into memory
    TWebMemTable* WebTable = nullptr;
    plat::MemTable* TableDup = nullptr;
    plat::MemTable* TableScartati = nullptr;
    plat::MemTable* DBClient = nullptr; // client-dataset and tax-export files

    plat::Query* MetaInfoQuery = nullptr;
    plat::Query* Query = nullptr;
    plat::Query* QueryAlter = nullptr;
    plat::Transaction* Transaction = nullptr;
    QString TableName;
    QString QueryName; // the saved query that is the source; empty when none
    SortedStringList* ListTable = nullptr; // owned
    SortedStringList* ListSysTable = nullptr; // owned
    SortedStringList* ListView = nullptr; // owned
    plat::Connection* LocalConnection = nullptr;
    plat::Transaction* LocalTransaction = nullptr;
    plat::LocalSql* LocalSQL = nullptr;
    plat::Query* QueryLocalSQL = nullptr;
    std::vector<plat::DataSet*> LocalTables;
    std::map<QString, QString> MapLookupRename; // replacements for missing lookup tables
    SortedStringList* ListaFiltro = nullptr; // owned
    QString FileCriptato = QStringLiteral(" "); // " " is none
    bool QueryUpdate = false;
    bool TabellaFile = false;
    TTableLocateList* TableLocateList = nullptr;
    QString PathDatabase;
    QString PathDatabaseOld;
    bool KeyUpdate = false;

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
    QString GetCatalogo() const { return Catalogo; }
    void SetCatalogo(const QString& s) { Catalogo = s; }
    QString GetSchema() const { return Schema; }
    void SetSchema(const QString& s) { Schema = s; }
    QString GetChiaveCriptaggio() const { return ChiaveCriptaggio; }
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
    // Points the linked query model's OnFixNameTable at QueryManagerQV1FixNameTable (on), or
    // unhooks it (off), as a saved query's table sources are read; nothing without a model.
    void LinkFixNameTable(bool on) const;
    // "<FIELD>" placeholders (upper-case field names) filled with the current record's
    // values as text, unquoted: the result is a parameter value, never SQL text.
    QString MergeFields(plat::DataSet* dataSet, const QString& text) const;
    // The schema-script dialect of TipoDriver's kind ("FB", "MSSQL", ...), "" for others.
    QString GetTraslateExt() const;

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
    // "Button3Visible", and "connection" when not empty: the server to ask in place of the
    // endpoint's own; output "profile"); empty when cancelled. Does not set ProfiloRest.
    QString LoadProfiloRest(bool bSoloProfilo, const QString& connection = {});
    // The delimited-text options through "TParamImp" (its control names as keys).
    void EditParams();
    // Closes and forgets the connection's parameters and driver name when connected, and
    // closes DataSet.
    void Disconnect();
    // The database text of the table tree: PathDatabase with " [profile]", " [catalog]"
    // and " [schema]" for each that is set.
    QString TreeDisplayText() const;

protected:
    // Only TImporter is made: the owner becomes OwnerComponent and the QObject parent.
    explicit ImporterCore(QObject* Owner);
    ~ImporterCore() override = default;

    // The endpoint this core is part of, for the code here that hands the whole endpoint on.
    TImporter& self();
    const TImporter& self() const;

    ChoiceList* OrgineDriver = nullptr;
    TTipoLista TipoLista = tlOrigine;

    // The connection SetActive made, which the endpoint frees; a connection handed in from
    // outside (Connection set by the caller) is never closed or freed by the endpoint.
    plat::Connection* m_ownConnection = nullptr;

    void closeConnection();
    bool reselectDatabase(QStringList* params);
    // A connect that failed: ErroreConnessione set, a line in the run log naming the side
    // (the secrets masked), and the message shown when the connection's own error event did
    // not show it.
    void reportConnectFailure(const QString& message);
    // Forgets Connection (and its transaction), closing and freeing it when it is the
    // endpoint's own.
    void dropConnection();
    void raise(const TOnAfterClientLogin& event)
    {
        if (event)
            event(this);
    }
};
