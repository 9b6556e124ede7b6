#pragma once
// What the REST tester (TRestTester) does without its window: the configuration table of a
// *.rest file and the moves between it and the window's controls (FormToConfig,
// ConfigToForm), the parameter table and the API list stored inside it, the URL history
// (url_list.txt), the URL-segment check, the hand-over of a request's controls to the REST
// engine before each send (authorisation kind and credentials, body, method, proxy,
// time-outs, TLS protocols, client certificate) and the token taken back after an OAuth2
// flow. The window only binds its controls to a RestSetup and calls these.
//
// Secrets in a configuration file (the passwords, the tokens, the API key and the OAuth2
// variables' stream) are sealed with the project rows' cipher (RowCipher) and opened when
// read; a value stored in the clear by an older file is read as it is. The OAuth2 access
// token is stored only when the setup asks for it (SaveToken), and then the variables'
// stream keeps the token values too; otherwise they are blanked in the stored copy. The file
// is written atomically, readable by its owner only.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class TOAut2JSON;
struct TRestClient;

namespace plat {
class MemTable;
}

// The controls of the window that a configuration keeps, by their names in the window.
struct RestSetup {
    int Method = 2; // cboMethod: 0 POST, 1 PUT, 2 GET, 3 DELETE, 4 PATCH
    QString URL;
    QString ContentType = QStringLiteral("application/atom+xml");
    QString Body;
    int AMethod = 0; // cboAutorize, the authorisation kind
    // Kind 1, "Apy Key".
    QString KeyName;
    QString KeyValue;
    int AddTo = 1;
    // Kind 2, "Bearer Token".
    QString Token;
    bool TokenFromUser = false; // cboBearer
    QString URL_Bearer;
    QString User_Bearer;
    QString Pass_Bearer;
    // Kind 3, "Basic Auth".
    QString UserName;
    QString Password;
    // Kind 6, "OAUTH2".
    QString HeaderPrefix = QStringLiteral("Bearer");
    QString AccesToken;
    bool SaveToken = false; // cboSaveToken
    int OAut2Method = 0; // cboOAut2_metrhod: 0 AutoRefreshToken, 1 ManualRefresh
    QString Port = QStringLiteral("8080"); // EditPort, the listener's port
    QString Resource; // eResource
    // SSL2, SSL3, TLS1, TLS11, TLS12, TLS13.
    std::array<bool, 6> Protocols {};
    QString Root;
    int ActionMethod = 0;
    QString ActionURL = QStringLiteral("URL");
    QString ActionRoot;
    QString ActionKey;
    bool ActionEnabled = false;
    QString Swagger; // Edit1
    QString Referente; // Edit2
    QString CerName; // Edit3, the client certificate's name
    QString Signature; // Edit4
    bool UnixStyle = false;
};

// The "Connessione" tab: proxy and time-outs.
struct RestConnection {
    bool UseProxy = false;
    QString Url;
    QString Port;
    QString User;
    QString Password;
    bool UseTimeout = false;
    QString Response = QStringLiteral("60000");
    QString Send = QStringLiteral("60000");
};

class TRestTesterCore {
public:
    explicit TRestTesterCore(TOAut2JSON& engine);
    ~TRestTesterCore();
    TRestTesterCore(const TRestTesterCore&) = delete;
    TRestTesterCore& operator=(const TRestTesterCore&) = delete;

    TOAut2JSON& engine() const { return m_engine; }
    plat::MemTable& tblConfig() const { return *m_config; }
    plat::MemTable& tblParam() const { return *m_params; }
    plat::MemTable& tbl_URLList() const { return *m_urls; }

    // The combos' items.
    static QStringList Methods(); // "POST", "PUT", "GET", "DELETE", "PATCH"
    static QStringList ContentTypes();
    static QStringList ParamKinds();
    static QStringList HeaderNames();
    // The name suggestions of a parameter kind (cbo2), by the kind's item index.
    static QStringList NameSuggestions(int kindIndex);
    // The kinds whose authorisation is built (the others say so when a request is sent).
    static bool KindImplemented(int kind);

    // ---- Configuration ----
    // The controls into tblConfig (one row), the parameters and the API list into its blobs.
    // A value the table refuses fails with the field's error and no row is kept.
    void FormToConfig(const RestSetup& setup);
    // tblConfig's row into a setup; what the row does not set stays as in current (the
    // listener's port outside kind 6). Fills tblParam and tbl_URLList and, for kind 6, the
    // engine's two OAuth2 tables.
    RestSetup ConfigToForm(const RestSetup& current);
    // FormToConfig, then the table written to fileName.
    void SaveConfig(const RestSetup& setup, const QString& fileName);
    // Reads fileName into tblConfig (fields matched by name, those the file lacks null) and
    // returns ConfigToForm(current). A file that is not a configuration throws and leaves
    // everything as it was.
    RestSetup OpenConfig(const QString& fileName, const RestSetup& current);

    // ---- Parameters ----
    // Appends a row of that kind, name and value.
    void AddParam(const QString& kind, const QString& name, const QString& value);
    // A "URL-SEGMENT" row for the name unless a row of that name (any case) exists.
    void AddUrlSegment(const QString& name);
    // The names the URL-segment check finds in a URL text, in order (Button5Click).
    static QStringList UrlSegmentNames(const QString& url);
    void CheckUrlSegments(const QString& url);
    // Files named by FILE and MULTIPART-FILE rows that the engine does not have as confirmed.
    QStringList UnconfirmedFiles() const;

    // ---- API list ----
    // The current row of tbl_URLList taken into the setup ("Conferma"): method (only an exact
    // item), URL, body, content type, root; then the URL-segment check. False with no row.
    bool TakeApiRow(RestSetup& setup);

    // ---- URL history ----
    QStringList UrlHistory;
    // Adds a sent URL: the newest first, at most 31, an exact repeat changes nothing. True
    // when the list changed.
    bool AddUrlHistory(const QString& url);
    static QString urlHistoryFile(); // url_list.txt in the user's data folder
    // One line per URL, sealed as the project rows are (RowCipher); lines of a file in clear
    // are read as they are.
    void LoadUrlHistory(const QString& fileName);
    void SaveUrlHistory(const QString& fileName) const;

    // ---- Sending ----
    // Whether a reply is shown in the grid: it begins with "{" or "[{".
    static bool ShowsInGrid(const QString& text);
    // Steps 4 and 5 of a send: the authorisation kind and its credentials, the body, method,
    // content type, refresh method, actions and Unix style go to the engine.
    void HandOver(const RestSetup& setup);
    // The proxy, the time-out and the TLS protocols of the tab into the engine's client (a
    // fresh TLS configuration, without the client certificate of an earlier send). A
    // port or time-out that is not a number throws plat::Error naming it.
    static void ApplyConnection(const RestConnection& connection,
        const std::array<bool, 6>& protocols, TRestClient& client);
    // The client certificate of kind 11: the PKCS#12 file of that name ("<name>.p12" or
    // "<name>.pfx" in the "certificates" folder of the user's data folder) opened with the
    // password, put into the client's TLS settings. An expired certificate is not used:
    // throws "Certificato expired"; a missing file or a wrong password throws too.
    static void ApplyCertificate(const QString& name, const QString& password, TRestClient& client);
    static QString certificateFile(const QString& name);
    // After an OAuth2 flow (OnEndWeb): the "@access_token" and "@token_type" variables of
    // the engine into token and prefix; a missing variable leaves its text unchanged.
    static void TakeToken(TOAut2JSON& engine, QString& token, QString& prefix);

    // Whether "Apri" may open the text: an http or https address.
    static bool isWebAddress(const QString& text);

    // Sealing of one stored value and of a stored table stream (see the header).
    static QString sealSecret(const QString& plain);
    static QString openSecret(const QString& stored);
    static QByteArray sealStream(const QByteArray& plain);
    static QByteArray openStream(const QByteArray& stored);

private:
    TOAut2JSON& m_engine;
    std::unique_ptr<plat::MemTable> m_config;
    std::unique_ptr<plat::MemTable> m_params;
    std::unique_ptr<plat::MemTable> m_urls;
};
