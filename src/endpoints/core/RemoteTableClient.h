#pragma once
// What the endpoints need of the remote-table client (the client of the maker's REST server,
// kind "QVREST"): one request that runs a statement on the server and loads its rows. The
// client itself belongs to the web data sources; it installs its factory here, and until it
// does a remote-table request fails with a clear error instead of returning nothing.

#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class ProgressSink;
class TMemoReport;

namespace plat {
class Aes;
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
    // The rows of the last successful wGet.
    virtual plat::MemTable* Table() = 0;

    // Transfer settings the endpoints hand over.
    bool Compress = true;
    int PageSize = 0;
    int PagingThreads = 5;
    int TipoLista = 0;
    QNetworkAccessManager* NetHTTPRequest = nullptr;
    plat::Aes* bDES = nullptr;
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
