#pragma once
// TFitsParamQVCore: what the parameter form ("Imposta Parametri") does, without its window.
// It builds one row per input parameter of its source (a stored procedure, a statement's
// parameters, or the parameter records of a remote procedure, in this order of preference),
// binds the rows' values to the source, keeps them as the project's query-parameter rules,
// and runs the source ("Esegui") or only binds it ("Conferma").
//
// Rows bind through paramrows (an empty row binds NULL; a value that does not read as its
// row's type fails the binding, naming the parameter, and nothing is bound). Rules are added
// only for names that have none yet, their values locale-free (ruleparams::QueryParamParams).

#include "endpoints/core/RemoteTableClient.h"
#include "platform/rtl/FormatSettings.h"
#include "query/core/QueryParamRows.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

class ProjectEditor;
class StoredProcCall;
class TQueryManagerQV;

namespace plat {
class QueryParams;
}

class TFitsParamQVCore {
public:
    // One parameter record of a remote procedure (ParamsName, NameType, Value1, Value2); a
    // type name that is no field type reads as WideString.
    using RemoteParam = RemoteTableClient::ProcParam;

    // ---- Sources ----
    StoredProcCall* StoredProc = nullptr; // not owned
    plat::QueryParams* Statement = nullptr; // a statement's parameters; not owned
    // Of the statement's parameters only these (all when empty).
    QStringList Names;
    std::vector<RemoteParam>* RemoteProcTable = nullptr; // not owned
    QString RemoteProcName;
    // The client that runs the remote procedure (ExecProc); not owned.
    RemoteTableClient* RemoteProc = nullptr;
    // Asks the server for the remote procedure's records; BuildRows calls it once, to fill
    // RemoteProcTable. The form calls BuildRows once it is on screen, since the request
    // waits for the server.
    std::function<std::vector<RemoteParam>()> ReadRemoteParams;
    // A remote statement: the values go to it as name=value lines.
    RemoteTableClient* WebTable = nullptr; // not owned
    // Gives the type of untyped parameters, and runs the statement (RunStatement).
    TQueryManagerQV* Model = nullptr; // not owned
    // The statement and the remote statement are the model's as they are at each use (the
    // docked form, which outlives the model's runs, each of which may make them anew).
    bool FollowModel = false;
    // Runs the statement for "Esegui" when no model does.
    std::function<void()> RunStatement;
    ProjectEditor* ImportManager = nullptr; // receives the rules; not owned
    plat::FormatSettings Settings; // the locale the editors' texts are in

    std::vector<paramrows::Row> Rows;
    bool SaveAsRules = false;
    bool AskBeforeImport = false;

    TFitsParamQVCore();

    // Rebuilds Rows from the source.
    void BuildRows();
    // Binds every row's value to the source. False with *error (nothing bound) when a value
    // does not read as its row's type.
    bool Assign(QString* error);
    // The rows with a value as rules (SaveAsRules, a statement and an import manager).
    void SaveRules();
    // "Esegui": saves the rules, binds, runs the procedure, the statement, the remote
    // statement or the remote procedure. False with *error when a value is refused; errors
    // of the run pass to the caller.
    bool Execute(QString* error);
    // "Conferma": saves the rules and binds; a stored procedure runs, a remote procedure runs.
    bool Confirm(QString* error);
    // The stored procedure ran and has output or result parameters to show.
    bool HasOutputsToShow() const;
    // The bound value of every row by parameter name.
    QVariantMap Outputs() const;

    // The field type of a remote record's type name (WideString for a name not known).
    static plat::FieldType remoteFieldType(const QString& typeName);
    // Whether the rows stand for the statement's parameters as they are now (names, in
    // order); always true for other sources.
    bool RowsFollowStatement();

private:
    void followModel();
    bool bindTo(QString* error);
    bool m_ranProcedure = false;
};
