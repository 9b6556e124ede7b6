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
// The class is declared in layers, each header by role, so that none is long: its settings
// (ImporterOptions.h: kind, text options, remote options), its driver links (ImporterLinks.h),
// what windows and libraries bind to it (ImporterBindings.h), its functions that need no
// endpoint (ImporterHelpers.h), the core of kind, connection, table lists, SQL names and
// connection parameters (ImporterCore.h), the table reads and writes (ImporterTableIO.h), and
// here the settings block, statements, DDL, saved queries, browsing and tool commands. Code that
// only names the side or the event types includes ImporterTypes.h; the kinds are in
// EndpointKind.h. Every member is TImporter's: the layers are bases, never used on their own.
//
// The implementation is split by concern: TImporter.cpp (construction, accessors, memo
// display), TImporter_Kinds.cpp (kind captions, kind table, drivers), TImporter_Text.cpp
// and TImporter_TextWrite.cpp (delimited text), TImporter_Copy.cpp (copies, structure files),
// TImporter_Layout.cpp (fixed-layout text), TImporter_Fields.cpp (field lists), and one file
// for each section named in the headers.

#include "endpoints/core/ImporterTableIO.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace plat {
class DataSet;
class MemTable;
class Query;
} // namespace plat

class RemoteTableClient;
struct TableViewer;

class TImporter : public ImporterTableIO {
public:
    // The owner becomes OwnerComponent and the QObject parent. Nothing is connected or
    // opened; the kind is unset.
    explicit TImporter(QObject* Owner = nullptr);
    ~TImporter() override;

    TImporter(const TImporter&) = delete;
    TImporter& operator=(const TImporter&) = delete;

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
    // going on to the caller); a query's rows are shown instead (ShowQueryRows). After a
    // statement that changes the schema (CREATE, DROP, ALTER, RENAME) the table list is read
    // again (RefreshTableList).
    void LocalQuery();
    // A statement a user typed in a window, run through ExecuteQuery with the reload (with
    // showRows, a query's rows are shown instead, ShowQueryRows) and committed when it
    // succeeds, rolled back when it fails (the error going on to the caller); a transaction
    // that was open before is left as it was.
    void RunUserStatement(const QString& sql, bool showRows);
    // Reads the table names again (GetTableNames) and refreshes this side of the table tree,
    // as its "Refresh lista" does.
    void RefreshTableList();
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
    // The field names of the named table of the same folder or database, read by its kind
    // (a folder's file, or the table's empty query); empty for the delimited-text kinds, whose
    // fields are known only once a file is opened, and for a database name that is not listed.
    // Errors of the reading pass to the caller.
    QStringList TableFieldNames(const QString& table);
    // A database endpoint's script with parameters: a kind-73 variable of the parameter's
    // name ("<FIELD>" filled from the record), else the record's field of that name. An
    // error is shown and ends the run (plat::Abort). Nothing on other kinds.
    void ExecuteScript(plat::DataSet* dataSet, plat::Query* query, const QString& script);
    // A database endpoint's plain statement; an error is shown and the call returns.
    void ExecuteScript(const QString& statement, plat::Query* query);
    // The new-table dialog ("TNewTable_dlg" through the Ui port, inputs "importer", "mode",
    // "name" the folder; output "name", the table or file made); "" unless confirmed. Without
    // arguments the dialog starts from the open table's structure (input "copyStructure").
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
    // value throws plat::Error naming the query and the parameters. A local-SQL query (line 0
    // anything else) runs through the query model (QueryManager): its external origins and
    // table sources are loaded, the macro-filled text runs as local SQL and its rows replace
    // DataSet; the model is emptied afterwards. Without a model it throws plat::Error before
    // the current source changes; a text that is no query, a table or file that is not
    // there or a run that did not run throw plat::Error naming the query or the table.
    // Raises OnAfterTableChange. Database errors pass to the caller.
    void OpenQuery(plat::DataSet* queries, const QString& name, bool refresh);
    // The saved query on the current record of queries previewed in viewer, this endpoint's
    // own source left as it is: a database query runs its stored text (no parameters, no
    // macros) on the connection, read-only; a local-SQL query runs through the query model,
    // which is emptied afterwards. False when the record holds no query (or, for local SQL,
    // there is no model); a text that is no query or a run that fails throws plat::Error.
    bool PreviewQuery(plat::DataSet* queries, const QString& name, TableViewer& viewer);
    // Opens the name (project variables substituted) as the project's saved query of that
    // name (ignoring case), else as a table with `limit` rows (OpenTableR: 0 its structure
    // only, below 0 all).
    void ForceOpenTableR(const QString& name, bool refresh, int limit = 0);
    // The saved query of an analysis project on a remote-table origin, run by the server:
    // with localSql empty only its fields arrive (the statement selects no row); otherwise
    // the request carries "ComputerName" (this computer's name, recorded in
    // AnalysisComputerName), "GroupBy" (groupBy) and localSql as the remote local SQL, with
    // params ("name" -> value) as further request parameters, and the rows are the server's
    // result of localSql over the query's result. The rows land in DataSet as OpenQuery's
    // do; a failed fetch is told and leaves DataSet closed. On the other kinds the query's
    // own rows land in DataSet (the field list is not refreshed), for the analysis to read
    // as its table "QueryQV1".
    void OpenQueryAnalisi(plat::DataSet* queries, const QString& name, const QString& groupBy,
        const QString& localSql, const QList<QPair<QString, QString>>& params = {});
    // The distinct values of field in the result of the last remote analysis, asked of the
    // server ("GetFileNames" with the recorded computer name); empty on failure (told).
    std::unique_ptr<plat::MemTable> RemoteAnalysisValues(const QString& field);
    QString AnalysisComputerName;
    // Reopens the current saved query after its parameters changed; nothing when it is gone.
    void UpdateQueryAttiva();
    // A saved query is the current source and the project's rule list holds query-parameter
    // rules; the list then shows only those.
    bool IsQueryAttiva();
    // The saved query at the current record of queries in the query editor ("TQueryEdiitor_dlg",
    // "mode" "EDIT", shown modally). The project is marked modified. On OK the text comes back
    // into "QUERY" and is posted; with reopen, and when the query is the current source, the
    // query is opened again and the field list refilled. Errors pass to the caller; the record
    // changes only on OK.
    void EditQuery(plat::DataSet* queries, const QString& name, bool reopen);

    // ==== Query parameters (TImporter_Query.cpp) ====

    // The variables of the saved query at the current record of queries ("EDITOR": line 0
    // the first rule line; rule lines "9" U+0004 subject [U+0004 "1" for a table]) asked
    // of "TTableParamDLG" (inputs "importer", "table", "tables"; output "table") or
    // "TParamReplaceDLG" (input "Edit1"; output "Edit2"); a changed answer goes into
    // MapParamQuery unless its key is there already. Nothing is asked in a run without a
    // user. A line 0 that is not a number throws ConvertError. External origins
    // ("NumEsterne" above 0, the table of "Esterne") are loaded into the query model, when
    // there is one, and once it holds any the endpoint and the model work in local SQL.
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
    // the chosen entry becomes the current source (ForceOpenTableR), a table with all its
    // rows, as the table tree opens one, so that its grid shows what it holds. False when
    // cancelled.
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

private:
    // The query model set up to run local SQL over this endpoint (its connection opened when
    // it is a database endpoint).
    QueryModelLink& bindLocalSqlModel();
    void openLocalQuery(
        plat::DataSet* queries, const QString& name, const QStringList& list, bool refresh);
    struct RemoteAnalysis {
        bool on = false;
        QString groupBy;
        QString localSql;
        QList<QPair<QString, QString>> params;
    } m_remoteAnalysis;
    // Line 0 of a settings block; true when it was the remote-table form.
    bool readLine0(const QString& line, const QString& line2);
    void readLine3(const QString& line);
    void LogStatementError(const QString& message) const;
    bool readIntoViewer(const QString& name, TableViewer& viewer, int limit);
    bool readRemoteIntoViewer(const QString& name, TableViewer& viewer, int limit);
    // The named table of the database's folder, read whole into `into` (a name that leads
    // outside the folder is refused); false, reading nothing, when the file is missing.
    bool loadFolderTable(const QString& table, plat::MemTable& into);
    // The named database table opened with no rows, for its fields.
    void openEmptyTable(const QString& table, plat::Query& q);
};
