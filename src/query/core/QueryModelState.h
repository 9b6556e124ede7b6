#pragma once
// QueryModelState: what the query model holds, the first part of TQueryManagerQV (see there):
// its published properties and events, the rule map, the windows' states and their table
// sources, the statement of the last run and its rows, and the names and literals of the
// dialect the text is written in. TQueryManagerQV adds the work on them.

#include "endpoints/core/QueryModelLink.h"
#include "query/core/QueryRuleMap.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QDate;
class RemoteTableClient;
class RuleLineList;
struct GenericReload;
class SchemaCanvas;
class TGeneric;
class TImporter;
class TQueryManagerQV;
class TTableFieldsDlgCore;
class DataSourceLink;

namespace plat {
class Connection;
class DataSet;
class Field;
class LocalSql;
class MemTable;
class PagedTable;
class Query;
class SpillView;
struct SqlSyntax;
enum class FieldType : unsigned char;
} // namespace plat

class QueryModelState : public QObject, public QueryModelLink {
public:
    explicit QueryModelState(QObject* owner);
    ~QueryModelState() override;

    QueryModelState(const QueryModelState&) = delete;
    QueryModelState& operator=(const QueryModelState&) = delete;

    // ==== Published properties ====
    SchemaCanvas* WindowSchema = nullptr; // not owned; set through SetWindowSchema
    bool UseLocalSQL = false;
    plat::Connection* OrigineConnection = nullptr; // not owned
    DataSourceLink* DataSource = nullptr; // shows the query's result; not owned
    bool CampiIncollonati = true; // the generated select list one item a line
    RuleLineList* ListRuleSQL = nullptr; // not owned; set through SetListRuleSQL
    // The schema check before a query runs; while false that check always passes.
    bool CheckValidateSchema = false;
    QString Tracciato; // record layout of fixed-layout text sources
    QTRules DisegnoSchema = qtQuery;
    bool UseAliasQuery = false;
    int ScaleFactor = 0;

    // ==== Events (sender first) ====
    using NotifyEvent = std::function<void(QObject* sender)>;
    using TextEvent = std::function<void(QObject* sender, const QString& text)>;
    NotifyEvent OnStateChange; // after every change of the model
    NotifyEvent OnActiveFormChild; // sender: the model; GetActiveWin() is the new active one
    NotifyEvent OnEnableSchema;
    std::function<void(QObject* sender, QTRules mode)> OnBeforeAddRules;
    NotifyEvent OnForceUpdateQuery;
    NotifyEvent OnForceUpdateTextQuery; // a rule was deleted or edited from the rule list
    NotifyEvent OnForceShowSchema;
    NotifyEvent OnCloseChildStored;
    TextEvent OnBeforeExecStored;
    TextEvent OnAfterExecStored;
    // The importer whose table is to be shown, and the table.
    std::function<void(TImporter* importer, const QString& table)> OnShowTable;
    std::function<void(plat::DataSet* dataSet, const QString& table, const QString& field)>
        OnClickField;
    FixNameTableEvent OnFixNameTable;
    // The substitution dialog's value list ("name=value" lines).
    std::function<void(QObject* sender, const QStringList& values)> OnUpdateVar;

    // ==== Members ====
    std::map<QString, QString> TableAlias; // table name to its short alias
    int NextTop = 0;
    int NextLeft = 0;
    QString MasterDriver; // driver class of the tables being added
    TImporter* Importer = nullptr; // the origin endpoint; not owned
    QueryRuleMap Rules;
    QString DataBaseName;
    int ActiveWin = -1;
    bool NestedIn = false;
    bool NestedUnion = false;
    TQueryManagerQV* RootManager = nullptr; // the top-level model; not owned
    int RelationKind = trqRelation1To1;
    // External origins by name; the model owns their endpoints.
    std::map<QString, std::unique_ptr<TImporter>> OriginiEsterne;
    // The host's panel the parameter form docks into (the query editor's); not owned. Null:
    // the form is modal. Docked, the form stays beside the result grid: its "Esegui" runs the
    // statement and shows the rows, and a run of a text with parameters reuses it.
    QObject* DockPanel = nullptr;
    // The child forms docked into the host's dock panel (the parameter form); not owned.
    std::vector<QPointer<QObject>> FormDock;
    // Hides the host's dock panel (DeleteFormDock); may be empty.
    std::function<void()> HideDockPanel;
    // The last ExecuteSQL left the statement to the docked parameter form: nothing ran, and
    // MemTable holds the rows of an earlier run.
    bool WaitsForParamForm() const { return m_waitsForForm; }

    // ==== Execution state ====
    // The statement that runs: on OrigineConnection, or (under local SQL) an unconnected
    // query that names the parameters of a text LocalSQL runs. Made by the first run.
    std::unique_ptr<plat::Query> Query;
    // The rows of the last query that ran; DataSource shows them.
    std::unique_ptr<plat::MemTable> MemTable;
    // The local-SQL engine of the last local-SQL run (CreateLocalFD, DeleteLocalFD).
    std::unique_ptr<plat::LocalSql> LocalSQL;
    // The remote-table client of the last run on a remote-table origin.
    std::unique_ptr<RemoteTableClient> WebTable;
    // The host's result grid, told to narrow its columns again after a run; not owned.
    QObject* ResultGrid = nullptr;
    bool TextChanged = false;
    // The host's SQL text (the parameter form compares it when it is activated).
    std::function<QString()> MemoSQL;

    // The reason of the last run that did not run (empty after a success).
    QString RunError;
    QString GetRunError() const override { return RunError; }
    // On OrigineConnection, the statement and the fetch of its rows run on a worker thread
    // lent the connection (plat::Connection::runOnWorker) while this thread's event loop runs;
    // the rows reach MemTable here afterwards. Local SQL and the remote table run here.
    // With it, a local-SQL statement calls KeepPainting about every tenth of a second while it
    // runs (the window paints and takes the Stop there), and CancelStatement ends it.
    bool StatementsOnWorker = false;
    std::function<void()> KeepPainting;
    // On a worker: the rows read with the statement (shown at once), and those read at a
    // time after them, between two looks at the window (the rest of a large result).
    int FirstRows = 1000;
    int FillRows = 5000;
    // A result of more rows than ResultRows (0: the setting, ResultSpill::settingResultRows)
    // goes to a file of the session as it is read, and is shown from there a block at a time:
    // Spilled is its view (MemTable is closed then), null for a result in memory. ShowPaged
    // puts a spilled result's table in the host's grid, null the grid back on DataSource's
    // dataset; it may be empty.
    int ResultRows = 0;
    std::shared_ptr<plat::SpillView> Spilled;
    std::function<void(plat::PagedTable*)> ShowPaged;
    // After a generation: the last window that no join reaches and that the text leaves out
    // (empty when none); SqlLeftOutText is the line that tells the user so.
    QString SqlLeftOut;

    // ==== Accessors ====
    const std::vector<std::unique_ptr<TTableFieldsDlgCore>>& GetFormTable() const
    {
        return FormTable;
    }
    const std::vector<std::unique_ptr<TGeneric>>& GetQueryList() const { return QueryList; }
    bool IsEditSchema() const { return FEditSchema; }
    bool IsSchemaChange() const { return FSchemaChange; }

    void SetWindowSchema(SchemaCanvas* canvas) { WindowSchema = canvas; }
    void SetListRuleSQL(RuleLineList* list) { ListRuleSQL = list; }
    void SetDrawRules(QTRules mode) { DisegnoSchema = mode; }
    // A rule of kind 7 exists (the query groups).
    bool AsGroupByRules() const { return Rules.HasKind(trqAggregate); }

    // ==== QueryModelLink ====
    TImporter* GetImporter() const override { return Importer; }
    void SetImporter(TImporter* importer) override { Importer = importer; }
    bool GetUseLocalSQL() const override { return UseLocalSQL; }
    void SetUseLocalSQL(bool on) override { UseLocalSQL = on; }
    void SetOrigineConnection(plat::Connection* connection) override
    {
        OrigineConnection = connection;
    }
    void SetTracciato(const QString& layoutFile) override { Tracciato = layoutFile; }
    void SetOnFixNameTable(FixNameTableEvent handler) override
    {
        OnFixNameTable = std::move(handler);
    }
    // ==== Names and literals of the dialect ====
    plat::SqlSyntax SqlSyntax() const;
    // The identifier rule (QuerySql::CheckValidFieldName) with the dialect's quotes.
    QString CheckValidFieldName(const QString& name, bool skip = false) const;
    // A table name part by part (QuerySql::TableName).
    QString QuoteTableName(const QString& name) const;
    // The inside of a text literal: every "'" doubled, and on MariaDB/MySQL every "\" too;
    // the caller adds the enclosing quotes.
    QString FixValueSQL(const QString& value) const;
    // The boolean literal for value 1 (true) or any other (false), as the dialect reads it:
    // TRUE/FALSE on Firebird and InterBase; 1/0 on SQLite, local SQL, MariaDB/MySQL, Oracle
    // and SQL Server; 'TRUE'/'FALSE' without a connection and on every other dialect.
    QString BoolToSQL(int value) const;
    // The date literal of a calendar date: '2024-03-05' on SQLite, in local SQL and without a
    // connection; '03/05/2024' on Firebird and InterBase; to_date('2024-03-05','YYYY-MM-DD')
    // on Oracle; #03/05/2024# on Access; '20240305' on every other dialect.
    QString DateToSQL(const QDate& date) const;
    // The field class a condition dialog chooses its value editor by: 0 text, 1 integer,
    // 2 date and time, 3 boolean, 5 decimal, 6 large object, 7 other.
    static int GetTipoCampo(const plat::Field& field);
    // The type of the field a WHERE rule compares with the parameter (its name in Fn, or in a
    // ";" list there), the last such rule in map order winning; ftUnknown when none.
    plat::FieldType GetFieldType(const QString& param) const;

protected:
    bool m_localRunning = false;
    bool m_localCancel = false;
    bool m_filling = false;
    bool m_fillCancel = false;
    std::vector<std::unique_ptr<GenericReload>> m_reloads;
    std::vector<std::unique_ptr<TTableFieldsDlgCore>> FormTable;
    std::vector<std::unique_ptr<TGeneric>> QueryList;
    bool FEditSchema = false;
    bool FSchemaChange = false;
    bool m_waitsForForm = false;
};
