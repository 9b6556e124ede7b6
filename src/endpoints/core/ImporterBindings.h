#pragma once
// What the windows and the libraries above the endpoints bind to an endpoint: the controls it
// shows its state in, the events it raises, the project and the query model it works for, and
// the hooks through which it reaches the field lists, the table tree and the inspector. None
// of it is owned by the endpoint. TImporter has these members as its own (ImporterBindings is
// one of its bases).

#include "endpoints/core/ComponentEvents.h"
#include "endpoints/core/ImporterTypes.h"

#include <QString>
#include <QStringList>
#include <functional>

class ChoiceList;
class DataSourceLink;
class ProgressSink;
class ProjectLink;
class StatusSink;
class TImportInfo;
class TImporter;
class TListBoxField;
class TMemoReport;
class TQueryEdiitor_dlg;
class QueryModelLink;
class TTreeViewImp;
class ValueListSink;

struct ImporterBindings {
    ChoiceList* Driver = nullptr; // the ODBC driver chooser; not owned
    TOnAfterClientLogin OnChangeDriver; // raised at the end of every DriverChange
    TOnAfterClientLogin OnStateChange; // assignable; not raised by the endpoint
    TOnExternalBachMove OnExternalBachMove; // assignable; not raised by the endpoint
    ChoiceList* ListFileDB = nullptr; // optional list showing the table names; not owned
    TListBoxField* ListFieldDB = nullptr; // this side's field list; not owned
    TOnClickField OnFixCSVError; // assignable; not raised by the endpoint
    TOnFixCSVErrorNRecord OnFixCSVErrorNRecord;
    TOnAfterClientLogin OnTableChange; // a table or saved query is about to become current
    TOnAfterClientLogin OnAfterTableChange; // a table or saved query became current
    TOnAfterClientLogin OnGetProfileRest; // before the remote server is asked for tables
    TImportInfo* ImportInfo = nullptr; // the object inspector bound here; not owned
    TOnSaveCriptFile OnSaveCriptFile; // after a file table was written
    StatusSink* LabelInfo = nullptr; // not owned
    ProgressSink* ProgressBar = nullptr; // not owned
    TOnCloseForm OnCloseForm; // assignable; not raised by the endpoint
    TOnCloseForm AfterCreateForm; // assignable; not raised by the endpoint
    TOnRestError OnRestError; // the remote server failed to list its tables
    TOnAfterClientLogin OnEstrai; // assignable; not raised by the endpoint
    DataSourceLink* DataSource = nullptr; // shows the current dataset; not owned
    DataSourceLink* DataSourceDup = nullptr; // shows TableDup; not owned
    DataSourceLink* DataSourceScartati = nullptr; // shows TableScartati; not owned
    ValueListSink* ValueListEditor = nullptr; // receives the type-mapping file; not owned
    TMemoReport* MemoInfo = nullptr; // the run log; not owned
    TOpenFBC OnOpenFBC; // fills the table of a Firebase node
    TQueryEdiitor_dlg* QueryEditor = nullptr;
    // The query model this endpoint runs its saved local-SQL queries through; not owned.
    QueryModelLink* QueryManager = nullptr;
    TTreeViewImp* TreeViewImp = nullptr;
    // The project, bound by TImportManager::SetImporter; may be null. Not owned.
    ProjectLink* ImportManager = nullptr;
    // The installed ODBC drivers offered for the ODBC kind. Defaults to the unixODBC list of
    // the connection layer; a caller may supply another source.
    std::function<QStringList()> ListODBCDrivers;
    void SetQueryManager(QueryModelLink* q) { QueryManager = q; }
    TTreeViewImp* GetTreeViewImp() const { return TreeViewImp; }
    // Asks the remote table server for its table names; bound by the remote-table client.
    // Unbound, the server is unreachable and lists nothing.
    std::function<QStringList()> RestTableNames;
    // Asks the remote-table server for its row-limit clause (endpoint, clause in and out,
    // code in and out, rows); bound once by the remote-table client. Exceptions pass to the
    // caller of AsLimit.
    static inline std::function<void(const TImporter&, QString&, int&, int)> RemoteAsLimit;
    // ==== Hooks into the subsystems above the endpoints ====

    // Bound by the library that owns the class; unbound, the step is skipped.
    // TListBoxField::ReFitField of ListFieldDB.
    static inline std::function<void(TListBoxField&)> ReFitFieldHook;
    // The rule list of the endpoint's project: true when it holds query-parameter rules,
    // which it then shows alone (TListBoxRegole::AsParamQuery, FiltroParamsQuery).
    static inline std::function<bool(TImporter&)> ParamQueryRulesHook;
    // TTreeViewImp::RefreshDestinazione.
    static inline std::function<void(TTreeViewImp&)> RefreshDestinazioneHook;
    // TTreeViewImp::RefreshOrg.
    static inline std::function<void(TTreeViewImp&)> RefreshOrigineHook;
    // The table tree sets an endpoint that is not active up (ImpostaOrigine on the origin,
    // ImpostaDest on the other sides); true when the endpoint was set up.
    static inline std::function<bool(TTreeViewImp&, TImporter&)> SetUpSideHook;

    // Fills the key-field list of ListFieldDB; bound by the field-list library.
    static inline std::function<void(TListBoxField&, const QStringList&)> SetKeyFieldsHook;
    // Refills the items of ListFieldDB with field names; bound by the field-list library.
    static inline std::function<void(TListBoxField&, const QStringList&)> SetFieldItemsHook;
    // TImportInfo's endpoint setter; bound by the inspector's library.
    static inline std::function<void(TImportInfo&, TImporter&)> SetImportInfoHook;
};
