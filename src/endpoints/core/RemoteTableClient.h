#pragma once
// What the endpoints need of the remote-table client (the client of the maker's REST server,
// kind "QVREST"): one request that runs a statement on the server and loads its rows. The
// client itself belongs to the web data sources; it installs its factory here, and until it
// does a remote-table request fails with a clear error instead of returning nothing.

#include "platform/rtl/Error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class ProgressSink;
class TAES256;
class TMemoReport;

namespace plat {
class MemTable;
} // namespace plat

class RemoteTableClient {
public:
    virtual ~RemoteTableClient() = default;

    // The connection text (address, port and API key separated by U+0004) and the
    // server-side REST profile.
    virtual void FitsRest(const QString& connection, const QString& profile) = 0;
    virtual void ClearParams() = 0;
    virtual void AddParams(const QString& name, const QString& value) = 0;
    // Sends sql and loads the reply; false with LastError() on failure.
    virtual bool wGet(const QString& sql, bool flag) = 0;
    virtual QString LastError() const = 0;
    // The server's table names; throws plat::Error when the request fails. None by default.
    virtual QStringList GetTableNames() { return {}; }
    // The local SQL the server runs over the statement's result (the remote analysis); empty
    // for none.
    QString RemoteLocalSQL;
    // The rows of the last successful wGet.
    virtual plat::MemTable* Table() = 0;
    // The primary-key field names of a server table; none by default.
    virtual QStringList GetKeyFieldNames(const QString& table)
    {
        Q_UNUSED(table);
        return {};
    }
    // The catalogue of the server: its stored procedures, a table's indexes and fields;
    // none by default.
    virtual QStringList GetStoredProc() { return {}; }
    virtual QStringList GetIndexes(const QString& table)
    {
        Q_UNUSED(table);
        return {};
    }
    virtual QStringList GetFieldsNames(const QString& table)
    {
        Q_UNUSED(table);
        return {};
    }
    // Makes Table() the parameter table of a server procedure: the text columns
    // "ParamsName", "NameType", "Value1" and "Value2", one row per parameter the server
    // lists (name, type, value). Throws plat::Error when the server cannot list them.
    virtual plat::MemTable* GetParamStoredProc(const QString& procedure)
    {
        throw plat::Error(
            QStringLiteral("The remote server cannot list the parameters of %1").arg(procedure));
    }
    // Sends the inserted, changed and deleted rows of Table() to the server table, matched
    // on keys (";"-separated); returns the server's post message. Throws on failure.
    virtual QString PostTable(const QString& table, const QString& keys, const QString& fields)
    {
        Q_UNUSED(keys);
        Q_UNUSED(fields);
        throw plat::Error(QStringLiteral("The remote table %1 cannot be written").arg(table));
    }
    // Runs a statement that returns no rows on the server; the rows it affected. Throws on
    // failure.
    virtual int ExecSQL(const QString& sql)
    {
        Q_UNUSED(sql);
        throw plat::Error(QStringLiteral("The remote server cannot run statements"));
    }

    // One parameter record of a server's stored procedure: the name, a field type name
    // ("ftInteger"), the value and a second value.
    struct ProcParam {
        QString name;
        QString typeName;
        QString value1;
        QString value2;
    };
    // Runs the server's stored procedure with the records as its parameters. Throws
    // plat::Error on failure.
    virtual void ExecProc(const QString& procedure, const std::vector<ProcParam>& params)
    {
        Q_UNUSED(params);
        throw plat::Error(
            QStringLiteral("The remote server cannot run the procedure %1").arg(procedure));
    }

    // The server's REST profiles as it names them; throws plat::Error when it cannot list
    // them.
    virtual QStringList GetProfiliRest()
    {
        throw plat::Error(QStringLiteral("The remote server cannot list its REST profiles"));
    }
    // Makes profile the server's REST profile for this connection; throws plat::Error when
    // the server refuses it.
    // Tells the server to close the table it keeps open for this client; the reply is not
    // judged. Nothing by default.
    virtual void CloseRest() { }
    virtual void SetProfile(const QString& profile)
    {
        throw plat::Error(
            QStringLiteral("The remote server cannot use the profile %1").arg(profile));
    }

    // Transfer settings the endpoints hand over.
    bool Compress = true;
    int PageSize = 0;
    int PagingThreads = 5;
    int TipoLista = 0;
    QNetworkAccessManager* NetHTTPRequest = nullptr;
    TAES256* bDES = nullptr; // the protocol's cipher and its mode; not owned
    ProgressSink* PostBar = nullptr;
    TMemoReport* MemoInfo = nullptr;

    using Factory = std::function<std::unique_ptr<RemoteTableClient>()>;
    // The installed factory; empty until the remote-table client is linked in.
    static Factory& factory()
    {
        static Factory f;
        return f;
    }
    // A new client; throws plat::Error when none is installed.
    static std::unique_ptr<RemoteTableClient> create();
};
