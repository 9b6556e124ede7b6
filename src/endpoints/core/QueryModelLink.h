#pragma once
// What an endpoint needs of the visual query model (TQueryManagerQV of the query library):
// the members it sets before it runs a saved query through the model, and the model's
// table-name event, which it points at its own handler (QueryManagerQV1FixNameTable) while
// the model reads a saved query's table sources. The model implements this interface; an
// endpoint stores it through TImporter::SetQueryManager, never owns it and never names the
// model's class, so the endpoints stay below the query library.
//
// A saved query that runs through local SQL is opened by the endpoint in this order: the
// external origins (LoadOriginiEsterne), the table sources (LoadSchema), the run (ExecuteSQL),
// its rows (GetQuery), then ClearAll.

#include <QString>
#include <QStringList>
#include <functional>

class ProjectLink;
class QObject;
class TImporter;

namespace plat {
class Connection;
class DataSet;
} // namespace plat

class QueryModelLink {
public:
    virtual ~QueryModelLink() = default;

    // The endpoint whose tables the model shows and opens; not owned. Null for none.
    virtual TImporter* GetImporter() const = 0;
    virtual void SetImporter(TImporter* importer) = 0;
    // The query runs as local SQL over in-memory copies of the table sources.
    virtual bool GetUseLocalSQL() const = 0;
    virtual void SetUseLocalSQL(bool on) = 0;
    // The origin's database connection (not owned; may be null): table sources of a database
    // origin are opened on it while it is connected.
    virtual void SetOrigineConnection(plat::Connection* connection) = 0;
    // The record-layout file of fixed-layout text sources.
    virtual void SetTracciato(const QString& layoutFile) = 0;

    // Raised for every table name a saved query's table-source list names, so that its
    // handler may give the table another name (in and out). An empty handler unhooks it.
    using FixNameTableEvent = std::function<void(QObject* sender, QString& tableName)>;
    virtual void SetOnFixNameTable(FixNameTableEvent handler) = 0;

    // Empties the model: every table window and table source, and every rule.
    virtual void ClearAll(bool freeWindows) = 0;

    // ---- A saved query as the endpoint's source ----

    // Replaces the external origins by one endpoint per record of origins (fields "Name" and
    // "ORIGINE", the origin's settings block as the project stores text, its secrets
    // protected by the project), each restored and connected. Returns how many the model
    // holds. An origin that cannot be restored throws, naming it.
    virtual int LoadOriginiEsterne(ProjectLink& project, plat::DataSet& origins) = 0;
    // Replaces the table sources by those of a saved query's table-source list and opens
    // them, without windows. A table or file that is not there throws, naming it.
    virtual void LoadSchema(const QStringList& lines) = 0;
    // Runs the text over the table sources; false when it did not run, GetRunError saying
    // why. Errors of the engine pass to the caller.
    virtual bool ExecuteSQL(const QString& sql) = 0;
    virtual QString GetRunError() const = 0;
    // The rows of the last query that ran; null before the first.
    virtual plat::DataSet* GetQuery() const = 0;
};
