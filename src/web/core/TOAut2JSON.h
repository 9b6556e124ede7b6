#pragma once
// TOAut2JSON: the REST request engine. It sends HTTP requests described by a parameter table
// (URL segments, query rows, headers, form pairs, files, multipart fields, reply rows), runs
// the authentication items of an API description file (an OAuth2 authorisation in the
// user's browser with a loopback redirect, PKCE S256 and a fresh state per step; token
// requests), refreshes tokens, follows next-page links and extracts values from JSON
// replies. It owns no window: the host hands it its tables, text and progress sinks; the
// variables dialog is asked for through plat::Ui by the name "TParamRequest"; the browser is
// opened through OpenBrowser (the desktop's handler unless a host or test replaces it).
//
// Secrets never leave in clear: every text written to a sink or put into an error goes
// through plat::maskSecretAssignments, and the tokens, passwords and keys the engine holds
// are remembered for masking. Values put into URLs are percent-encoded (UTF-8; letters,
// digits, "-", "." and "_" stay). TLS is verified on every https request.
//
// Main thread only, except the batch extraction tasks, which each use a client of their own.

#include "web/core/RestSinks.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class QHttpMultiPart;
class QSslConfiguration;
class TJSONtoDataSet;
class TWebModule1;
struct JsonNode;

namespace plat {
class DataSet;
class MemTable;
}

using RestHeaders = QList<QPair<QByteArray, QByteArray>>;

// What the class library kept in its request component: the accept values, the custom
// headers of one request, its address and method name.
struct TRestRequest {
    QString Accept;
    QString AcceptCharSet;
    QString AcceptEncoding;
    QString AcceptLanguage;
    RestHeaders CustomHeaders;
    QString URL;
    QString MethodString;
    void setHeader(const QByteArray& name, const QByteArray& value);
};

// What it kept in its client component: content type, accept-encoding, the client's custom
// headers, the proxy and the time-out.
struct TRestClient {
    QString ContentType;
    QString AcceptEncoding;
    RestHeaders CustomHeaders;
    QNetworkProxy Proxy { QNetworkProxy::NoProxy };
    int TimeoutMs = 60000; // no byte for this long abandons a request
    // The whole request at most (0: ten times TimeoutMs; -1: the user's setting) and the
    // largest reply body (0: no limit; -1: the user's setting, 256 MiB unless changed).
    int TotalTimeoutMs = -1;
    qint64 MaxReplyBytes = -1;
    // Set by the engine's Cancel: every request of this client (the batch's copies too)
    // ends within a few tens of milliseconds.
    std::shared_ptr<std::atomic<bool>> CancelFlag;
    // The TLS protocols and client certificate of https requests, when the host chooses
    // them; the server's certificate is verified whatever this holds.
    std::shared_ptr<const QSslConfiguration> Tls;
};

// One HTTP answer.
struct TRestReply {
    int status = 0;
    QString reason;
    RestHeaders headers;
    QByteArray body;
    QString text() const; // the body as text (its charset, UTF-8 unless named)
    bool ok() const { return status >= 200 && status < 300; }
};

class TOAut2JSON : public QObject {
public:
    explicit TOAut2JSON(QObject* owner = nullptr);
    ~TOAut2JSON() override;

    // ---- Published properties ----
    TRestRequest NetHTTPRequest;
    TRestClient NetHTTPClient;
    std::function<void()> OnStartWeb;
    std::function<void()> OnEndWeb;
    std::function<void()> OnUpdateControlText;
    RestTextSink* MemoDebug = nullptr;
    RestTextSink* MemoHader = nullptr;
    plat::MemTable* tblListURL = nullptr;
    plat::MemTable* tblParamGetPost = nullptr;
    plat::MemTable* ConfigTBL = nullptr; // stored for the host only
    std::function<void(const QString&)> OnSetAuth;
    int AutoryzeIndex = 0;
    QStringList JsonBody;
    QString MethodString;
    int Method = 0; // 0 POST, 1 PUT, 2 GET, 3 DELETE, 4 PATCH
    RestTextSink* LabelInfo = nullptr;
    RestTextSink* MemoResult = nullptr;
    plat::DataSet* FDMemTableResult = nullptr;
    RestProgressSink* ProgressBar = nullptr;
    RestTextSink* Memo2 = nullptr;
    int AutoryzeRefreshMethod = 0; // 0 refresh before every OAuth2 request, 1 on demand
    bool Action_enabled = false; // stored for the host only

    // ---- What the host adds ----
    // The loopback listener of browser steps (the host owns it and sets its port).
    TWebModule1* RedirectListener = nullptr;
    // Opens an address in the user's browser; plat::Process::openDocument unless replaced.
    std::function<bool(const QString& url)> OpenBrowser;
    // How long a browser step waits for its redirect.
    int BrowserTimeoutMs = 300000;
    // Files the user has confirmed for upload; FILE and MULTIPART-FILE rows name no other.
    QStringList ConfirmedFiles;
    // Next pages followed at most by one Navigate.
    int MaxPages = 1000;
    // Batch requests in flight at most.
    int MaxTasks = 51;

    // ---- Project model ----
    void InitChild();
    // Asks for an API description file and loads it; see LoadFromText.
    bool LoadFromFile();
    // Loads an API description file: whole or not at all (an error names the missing
    // member). True when no variable needs a value or the user confirmed the dialog.
    bool LoadFromText(const QString& text);
    void CaricaListaApi(const QString& text);
    bool ShowParams();
    // params.prt in the user's data folder, when present.
    void LoadParams();
    plat::MemTable* getTableProject() const { return TableProject.get(); }
    plat::MemTable* getAllParams() const { return tblAllParams.get(); }
    // Keeping tables inside a blob field of the host's configuration record (the record in
    // insert or edit state for SaveTableInProject).
    static void SaveTableInProject(
        plat::MemTable& table, plat::DataSet& record, const QString& fieldName);
    static void LoadTableFromProject(
        plat::MemTable& table, plat::DataSet& record, const QString& fieldName);
    static void SaveToStream(
        plat::MemTable& table, plat::DataSet& record, const QString& fieldName);
    static void LoadFromStream(
        plat::MemTable& table, plat::DataSet& record, const QString& fieldName);

    // ---- Response extraction ----
    bool CheckResponseParams(const QString& reply);
    void ResetResponseParams();
    static QString FindProperty(const QString& json, const QString& rootPath,
        const QString& keyFilter, QStringList* list = nullptr);
    static QString Identa(const QString& json);

    // ---- Authorisation ----
    void SetApyKeyOAut(const QString& key);
    void SetSimpleOAut(
        const QString& url, const QString& user, const QString& password, const QString& token);
    void SetBasicOAut(const QString& user, const QString& password);
    void SetOAut2(const QString& prefix, const QString& token);
    void SetCertificate(const QString& name, const QString& signature);
    QString getToken() const { return BearerToken; }
    void CheckAutorize();
    void getSimple();
    void Start();
    bool GetAndRefreshCurrent();
    void ExecuteCurrent();
    void GetQueryFields(const QString& name, const QString& value);
    void Stop();
    // Ends a browser step's wait and the request under way; the run stops with
    // "cancelled". Safe to call from a click while the engine waits.
    void Cancel();
    // True while a request, a sign-in or a batch of this engine runs (the host must neither
    // start another nor free the engine then).
    bool Busy() const { return m_depth > 0 || Running.load(); }
    void RefreshToken();
    bool IsRunning() const { return Running.load(); }
    // The authorisation kinds' captions, in order.
    static QStringList AutorizeCaptions();

    // ---- Requests and paging ----
    void Navigate(const QString& urlTemplate, const QString& resource);
    QString PutParams(const QString& urlTemplate, const QString& resource);
    void NextRequest();
    void Timer1NextTimer();
    // True while a next page waits to be fetched.
    bool Paging() const;
    void GetResult(const QString& urlTemplate);
    QString PutParamsResult(const QString& urlTemplate);
    void DecrementThreadIndex() { --ThreadIndex; }
    static QString EncodeBase64(const QString& text);
    static QByteArray Base64ToBytes(const QString& text);
    static QString TextToBinaryString(const QString& text);
    static QString percentEncode(const QString& text);
    // The status of the last request Navigate or NextRequest sent; 0 before any.
    int LastStatus() const { return m_lastStatus; }
    // The reason phrase that came with it.
    QString LastReason() const { return m_lastReason; }
    // Pages fetched by the last Navigate's chain after its first reply.
    int PagesFollowed() const { return m_pages; }
    // Batch requests of the last GetResult that failed (no answer, or not 2xx).
    int BatchFailures() const { return m_batchFailures; }

    // Sends one request with this engine's client settings; throws plat::Error on a
    // transport failure or time-out (the message names the host, never the address).
    static TRestReply send(const TRestClient& client, const TRestRequest& request,
        const QByteArray& verb, const QByteArray& body, QHttpMultiPart* multipart = nullptr);

private:
    QString LastURL;
    QString LastResource;
    std::atomic<bool> Running { false };
    std::unique_ptr<plat::MemTable> TableProject;
    std::unique_ptr<plat::MemTable> tblAllParams;
    bool NextPagePending = false;
    QTimer* Timer1Next = nullptr;
    QString ApyKeyOAut;
    QString BasicUser, BasicPassword;
    QString OAut2Prefix, OAut2Token;
    QString BearerToken;
    QString BearerURL, BearerUser, BearerPassword;
    std::atomic<int> ThreadIndex { 0 };
    QHttpMultiPart* MultipartData = nullptr;
    QString CertName, CertSignature;

public:
    QString ContentType; // given to the client before each request
    bool UnixStyle = false; // line feeds removed from the body before sending

private:
    std::unique_ptr<TJSONtoDataSet> m_converter;
    // The PKCE verifier and redirect address of the last browser step, sent with the code
    // exchange that follows it.
    QString m_codeVerifier;
    QString m_redirectUri;
    bool m_cancelled = false;
    int m_depth = 0; // operations under way (Navigate inside a sign-in counts twice)
    friend struct EngineOperation;
    bool m_redirectDone = false;
    QString m_redirectError;
    int m_lastStatus = 0;
    QString m_lastReason;
    int m_pages = 0;
    int m_batchFailures = 0;
    QStringList m_pageValues; // next-page values already sent in this chain

    bool m_fetching = false; // a next page is being fetched
    int m_queryRows = 0; // QUERY rows applied by the PutParams under way
    QString m_nextValue; // the next-page value the last PutParams put in
    QList<QPair<QString, QString>> m_responseAll; // (KEY, VALUE) of every item's reply rows

    // Items and variables.
    static JsonNode itemRequest(const JsonNode& item);
    QList<QPair<QString, QString>> itemParams(const JsonNode& request) const;
    QList<QPair<QString, QString>> responseRowsOf(const JsonNode& item) const;
    // Keeps an item's reply rows and registers the variables its parameters use.
    void getRequestResponseParams(const JsonNode& item);
    // Puts the variables table on the first row whose column equals value (case ignored);
    // its record number, -1 when none.
    int variableRow(const QString& column, const QString& value) const;
    void UpdateParamsWithResponse(const QList<QPair<QString, QString>>& members);
    void browserStep(const JsonNode& item, const JsonNode& request);
    void requestStep(const JsonNode& item, const JsonNode& request);
    void onRedirect(const QList<QPair<QString, QString>>& fields);

    // Requests.
    void applyRow(QString& url, const QString& kind, const QString& name, const QString& value,
        const QString& special, const QString& replaceWith, int converson, QStringList& pairs);
    QHttpMultiPart* multipart();
    void addFilePart(const QString& field, const QString& path, bool mustExist);
    TRestReply sendByMethod(const QByteArray& body, bool& sent);
    void showReply(QString&& text);
    QString mask(const QString& text) const;
    void trace(const QString& line) const;
};
