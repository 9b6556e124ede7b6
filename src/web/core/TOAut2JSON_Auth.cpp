// Authorisation of requests and the authentication run of an API description file: browser
// steps through the loopback listener (state, PKCE S256), token requests, token refresh.

#include "web/core/TOAut2JSON.h"

#include "platform/crypto/SecureRandom.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/ui/LangText.h"
#include "web/core/JsonTree.h"
#include "web/core/TJSONtoDataSet.h"
#include "web/core/TJsonToMemDataSet.h"
#include "web/core/TOAut2JSON_Parts.h"
#include "web/core/TWebModule1.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

using namespace oaut2;

namespace {

// Leaves quoting to JsonNode::toJson, so callers can join the results with ": " and "," into an
// object as they stand.
QString jsonString(const QString& text)
{
    JsonNode node;
    node.kind = JsonNode::Kind::String;
    node.text = text;
    return node.toJson();
}

// Base64 in the URL alphabet without padding, so the result can stand in a query without escaping:
// the bytes FB FF give "-_8" where plain base64 gives "+/8=". 32 bytes always give 43 characters.
QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// A caption's position is its AutoryzeIndex: CheckAutorize switches on the same numbers, so a
// caption added anywhere but at the end shifts the meaning of those after it.
QStringList TOAut2JSON::AutorizeCaptions()
{
    return { QStringLiteral("None"), QStringLiteral("Apy Key"), QStringLiteral("Bearer Token"),
        QStringLiteral("Basic Auth"), QStringLiteral("Digest Auth"), QStringLiteral("OAUTH 1"),
        QStringLiteral("OAUTH2"), QStringLiteral("Hawk"), QStringLiteral("AWS Signature"),
        QStringLiteral("NTLM Aut"), QStringLiteral("Akamai EdgeGrid"),
        QStringLiteral("Certificate SSL") };
}

void TOAut2JSON::SetApyKeyOAut(const QString& key)
{
    ApyKeyOAut = key;
    plat::rememberSecret(key);
}

// A non-empty token is used by getSimple as it is; with an empty one, getSimple logs in at url
// with the user and password first.
void TOAut2JSON::SetSimpleOAut(
    const QString& url, const QString& user, const QString& password, const QString& token)
{
    BearerURL = url;
    BearerUser = user;
    BearerPassword = password;
    BearerToken = token;
    plat::rememberSecret(password);
    plat::rememberSecret(token);
}

void TOAut2JSON::SetBasicOAut(const QString& user, const QString& password)
{
    BasicUser = user;
    BasicPassword = password;
    plat::rememberSecret(password);
}

// Used by kind 6 only. RefreshToken later replaces both values when the variables table holds new
// ones.
void TOAut2JSON::SetOAut2(const QString& prefix, const QString& token)
{
    OAut2Prefix = prefix;
    OAut2Token = token;
    plat::rememberSecret(token);
}

void TOAut2JSON::SetCertificate(const QString& name, const QString& signature)
{
    CertName = name;
    CertSignature = signature;
}

// Puts the header of the chosen kind into NetHTTPRequest, so it has to run before that request is
// sent. Kind 2 may itself send a login request first, and so can throw on a network failure.
void TOAut2JSON::CheckAutorize()
{
    switch (AutoryzeIndex) {
    case 0:
    case 11: // the host picks the client certificate when the server asks for one
        return;
    case 1:
        NetHTTPRequest.setHeader("X-API-KEY", ApyKeyOAut.toUtf8());
        return;
    case 2:
        getSimple();
        if (OnUpdateControlText)
            OnUpdateControlText();
        return;
    case 3:
        // User and password are joined by a colon and base64-encoded as UTF-8: "user" and "pass"
        // give "Basic dXNlcjpwYXNz".
        NetHTTPRequest.setHeader(
            "Authorization", "Basic " + (BasicUser + u':' + BasicPassword).toUtf8().toBase64());
        return;
    case 6:
        // Without a token no header is set and the request goes on unauthorised. Prefix "Bearer"
        // and token "abc" give "Bearer abc".
        if (!OAut2Token.isEmpty())
            NetHTTPRequest.setHeader("Authorization", (OAut2Prefix + u' ' + OAut2Token).toUtf8());
        return;
    // Reached by kinds that have a caption but no code here, such as 4, reported as "Digest Auth".
    // An index outside the list is reported as its number.
    default:
        // Sending the request without the authorisation the user chose would only fail later
        // and less clearly.
        throw plat::Error(
            plat::txt("TOAut2JSON_NoKind", "L'autorizzazione \"%1\" non è disponibile")
                .arg(AutorizeCaptions().value(AutoryzeIndex, QString::number(AutoryzeIndex))));
    }
}

// Sets the Bearer header, fetching the token by a JSON login only when none is held. The fetched
// token is kept in BearerToken, so later requests skip the login until SetSimpleOAut replaces it.
void TOAut2JSON::getSimple()
{
    if (!BearerToken.isEmpty()) {
        NetHTTPRequest.setHeader("Authorization", "Bearer " + BearerToken.toUtf8());
        return;
    }
    const QString body = u'{' + jsonString(QStringLiteral("username")) + QStringLiteral(": ")
        + jsonString(BearerUser) + u',' + jsonString(QStringLiteral("password"))
        + QStringLiteral(": ") + jsonString(BearerPassword) + u'}';
    NetHTTPClient.ContentType = QStringLiteral("application/json");
    NetHTTPClient.AcceptEncoding = QStringLiteral("UTF-8");
    // A request of its own, so that the login does not disturb the URL, method and headers already
    // prepared in NetHTTPRequest.
    TRestRequest request;
    request.Accept = kAccept;
    request.URL = BearerURL;
    request.MethodString = QStringLiteral("POST");
    const TRestReply reply = send(NetHTTPClient, request, "POST", body.toUtf8());
    const QString text = reply.text().trimmed();
    // A refused login stops here, before the reply is read for a token; the message names only the
    // host of the login address.
    if (!reply.ok())
        throw plat::Error(plat::txt(
            "TOAut2JSON_TokenStatus", "La richiesta del token a %1 ha avuto la risposta %2 %3")
                              .arg(QUrl(BearerURL).host())
                              .arg(reply.status)
                              .arg(reply.reason));
    // Only an object or an array of objects is turned into a table; the token is then the "Token"
    // field of its first row. Other text is just shown.
    if (text.startsWith(u'{') || text.startsWith(QLatin1String("[{"))) {
        TJsonToMemDataSet converter;
        converter.LoadFromString(text, QString());
        plat::MemTable* table = converter.GetTable();
        if (table && table->Active() && table->RecordCount() > 0) {
            table->First();
            if (plat::Field* token = table->FindField(QStringLiteral("Token"))) {
                BearerToken = token->AsString();
                plat::rememberSecret(BearerToken);
                NetHTTPRequest.setHeader("Authorization", "Bearer " + BearerToken.toUtf8());
            }
        }
    }
    // Shown after the token is known, so that it is masked wherever it stands.
    if (MemoResult)
        MemoResult->append(mask(text));
}

// Returns a copy, or a default node when the item has no "request" member, so callers need no null
// check.
JsonNode TOAut2JSON::itemRequest(const JsonNode& item)
{
    const JsonNode* request = memberCi(item, QStringLiteral("request"));
    return request ? *request : JsonNode();
}

// The item of the current row of TableProject, as the file held it.
static JsonNode currentItem(plat::MemTable& table)
{
    JsonNode item;
    item.kind = JsonNode::Kind::Object;
    for (plat::Field* field : table.Fields()) {
        // A null field is left out, so looking it up later finds no member rather than an empty
        // text.
        if (field->IsNull())
            continue;
        const QString text = field->AsString();
        JsonNode value;
        // Nested parts such as "request" and "response" are held in the table as JSON text and are
        // told apart by their first character. Everything else comes back as a string, numbers
        // included.
        if (text.startsWith(u'{') || text.startsWith(u'[')) {
            value = parseJson(text);
        } else {
            value.kind = JsonNode::Kind::String;
            value.text = text;
        }
        item.members.emplace_back(field->FieldName(), std::move(value));
    }
    return item;
}

// KEY is a member name expected in the reply, VALUE the variable that receives it, for instance
// "access_token" and "@access_token". A missing or non-array "response" gives an empty list.
QList<QPair<QString, QString>> TOAut2JSON::responseRowsOf(const JsonNode& item) const
{
    QList<QPair<QString, QString>> rows;
    const JsonNode* response = memberCi(item, QStringLiteral("response"));
    if (response && response->isArray())
        for (const JsonNode& row : response->items)
            rows.append({ textOf(memberCi(row, QStringLiteral("KEY"))),
                textOf(memberCi(row, QStringLiteral("VALUE"))) });
    return rows;
}

// The parameter rows of a request ("query" for GET, "params" otherwise) as (KEY, VALUE).
static QList<QPair<QString, QString>> rawParams(const JsonNode& request, const QString& member)
{
    // File order and duplicate keys are kept, since they end up in the query or body as listed.
    QList<QPair<QString, QString>> rows;
    const JsonNode* list = memberCi(request, member);
    if (list && list->isArray())
        for (const JsonNode& row : list->items)
            rows.append({ textOf(memberCi(row, QStringLiteral("KEY"))),
                textOf(memberCi(row, QStringLiteral("VALUE"))) });
    return rows;
}

static QString paramsMember(const JsonNode& request)
{
    // The comparison is case-sensitive: "GET" reads "query", while any other text, or no method at
    // all, reads "params".
    return textOf(memberCi(request, QStringLiteral("method"))) == QLatin1String("GET")
        ? QStringLiteral("query")
        : QStringLiteral("params");
}

// Registers each "@" variable once, under the key of the first parameter that uses it. Items have
// to be passed in file order, because a variable counts as coming from a reply only if this item
// or an earlier one lists it in its reply rows.
void TOAut2JSON::getRequestResponseParams(const JsonNode& item)
{
    const auto responses = responseRowsOf(item);
    m_responseAll.append(responses);
    const JsonNode request = itemRequest(item);
    for (const auto& [key, value] : rawParams(request, paramsMember(request))) {
        if (!value.startsWith(u'@') || variableRow(kVariable, value) >= 0)
            continue;
        // A variable found in the reply rows is marked as waiting, and itemParams leaves it out
        // until a value arrives. The others are the ones that need a value from elsewhere, such as
        // the variables dialog.
        bool fromReply = false;
        for (const auto& row : m_responseAll)
            if (row.second == value)
                fromReply = true;
        tblAllParams->Append();
        tblAllParams->FieldByName(kKey)->setAsString(key);
        tblAllParams->FieldByName(kVariable)->setAsString(value);
        tblAllParams->FieldByName(kResponse)->setAsBoolean(fromReply);
        tblAllParams->Post();
    }
}

// The rows with their variables put in: a variable still waiting for a reply leaves its row
// out; a row whose value names no variable goes as written.
QList<QPair<QString, QString>> TOAut2JSON::itemParams(const JsonNode& request) const
{
    QList<QPair<QString, QString>> out;
    for (const auto& [key, value] : rawParams(request, paramsMember(request))) {
        if (value.startsWith(u'@') && variableRow(kVariable, value) >= 0) {
            if (tblAllParams->FieldByName(kResponse)->AsBoolean())
                continue;
            out.append({ tblAllParams->FieldByName(kKey)->AsString(),
                tblAllParams->FieldByName(kValue)->AsString() });
        } else {
            out.append({ key, value });
        }
    }
    return out;
}

// Runs the items in table order and skips those whose reply variables all have values, so a second
// run sends only what is still missing. A failing item throws and ends the run, and OnEndWeb is
// then not called.
void TOAut2JSON::Start()
{
    const EngineOperation operation(*this);
    Running = false;
    if (!TableProject || !TableProject->Active())
        return;
    for (TableProject->First(); !TableProject->Eof(); TableProject->Next()) {
        // Checked between items, so that a Cancel made during one item keeps the next from
        // starting.
        if (m_cancelled)
            throw plat::Error(plat::txt("TOAut2JSON_Cancelled", "Autorizzazione annullata"));
        trace(TableProject->FieldValue(QStringLiteral("NAME")).toString());
        // The row is restored after the step so that Next goes on from this item, wherever the
        // step or its callbacks left the table.
        const int row = TableProject->RecNo();
        if (!GetAndRefreshCurrent())
            ExecuteCurrent();
        TableProject->setRecNo(row);
    }
    if (OnEndWeb)
        OnEndWeb();
}

// Sends nothing: it tells whether the current item can be skipped. With a reply row for
// "@access_token", it is false while that variable is unregistered, null or empty, and true once
// it has a value. An item without reply rows also counts as done.
bool TOAut2JSON::GetAndRefreshCurrent()
{
    const auto rows = responseRowsOf(currentItem(*TableProject));
    if (rows.isEmpty())
        return true;
    for (const auto& row : rows)
        if (variableRow(kVariable, row.second) < 0 || tblAllParams->FieldByName(kValue)->IsNull()
            || tblAllParams->FieldByName(kValue)->AsString().isEmpty())
            return false;
    return true;
}

void TOAut2JSON::ExecuteCurrent()
{
    const JsonNode item = currentItem(*TableProject);
    const JsonNode request = itemRequest(item);
    // The browser is used only when "response_from" is exactly "browser"; every other value, or
    // none, makes a direct request.
    if (textOf(memberCi(item, QStringLiteral("response_from"))) == QLatin1String("browser"))
        browserStep(item, request);
    else
        requestStep(item, request);
}

// Starts the listener, opens the authorisation address in the browser and waits in a local event
// loop until onRedirect, Cancel or the time-out ends it. The verifier and redirect address stay in
// the members for the requestStep that exchanges the code.
void TOAut2JSON::browserStep(const JsonNode& item, const JsonNode& request)
{
    Q_UNUSED(item);
    if (!RedirectListener)
        throw plat::Error(plat::txt(
            "TOAut2JSON_NoListener", "Nessun ascoltatore locale per la risposta del browser"));
    Running = true;
    m_redirectDone = false;
    m_redirectError.clear();
    if (OnStartWeb)
        OnStartWeb();

    auto params = itemParams(request);
    QUrl redirect;
    for (const auto& [key, value] : params)
        if (key == QLatin1String("redirect_uri"))
            redirect = QUrl(value);
    // State and verifier are drawn separately: the state travels in the address, while only the
    // verifier's hash does. 32 random bytes make 43 characters, the shortest verifier PKCE allows.
    const QString state = base64Url(plat::SecureRandom::bytes(32));
    m_codeVerifier = base64Url(plat::SecureRandom::bytes(32));
    // The verifier goes in the code exchange's body, which the trace shows.
    plat::rememberSecret(m_codeVerifier);
    const QString challenge = base64Url(
        QCryptographicHash::hash(m_codeVerifier.toLatin1(), QCryptographicHash::Sha256));

    // The listener is given a path even when the redirect address names none or the item has no
    // redirect_uri row.
    const QString path = redirect.path().isEmpty() ? QStringLiteral("/") : redirect.path();
    quint16 port = 0;
    // Listening starts before the browser opens, because the address needs the port that Expect
    // returns and the redirect may come back at once.
    try {
        port = RedirectListener->Expect(
            path, state, [this](const TWebModule1::Fields& fields) { onRedirect(fields); });
    } catch (...) {
        // Left set, Running would make Busy report work under way after the failure.
        Running = false;
        throw;
    }
    // Cleared first, so that an item without redirect_uri does not hand an earlier step's address
    // to the code exchange.
    m_redirectUri.clear();
    if (redirect.isValid() && !redirect.isEmpty()) {
        redirect.setPort(port);
        m_redirectUri = redirect.toString(QUrl::FullyEncoded);
    }

    // The address: the request's URL, then its parameters, the state and the PKCE challenge,
    // every value percent-encoded.
    QString address = textOf(memberCi(request, QStringLiteral("URL")));
    QStringList pairs;
    bool hasState = false;
    for (auto& [key, value] : params) {
        if (key == QLatin1String("redirect_uri") && !m_redirectUri.isEmpty())
            value = m_redirectUri;
        // A state written in the file is overridden, since the listener was told to expect the
        // fresh one.
        if (key == QLatin1String("state")) {
            value = state;
            hasState = true;
        }
        pairs.append(key + u'=' + percentEncode(value));
    }
    if (!hasState)
        pairs.append(QStringLiteral("state=") + state);
    pairs.append(QStringLiteral("code_challenge=") + challenge);
    pairs.append(QStringLiteral("code_challenge_method=S256"));
    // A URL that already has a query is extended with "&" rather than given a second "?".
    address += (address.contains(u'?') ? u'&' : u'?') + pairs.join(u'&');
    trace(address);

    const auto finish = [this] {
        RedirectListener->Close();
        Running = false;
    };
    if (!OpenBrowser || !OpenBrowser(address)) {
        finish();
        throw plat::Error(plat::txt(
            "TOAut2JSON_NoBrowser", "Impossibile aprire il browser per l'autorizzazione"));
    }
    // The redirect or a Cancel may already have come in while OpenBrowser ran; the wait is then
    // skipped.
    if (!m_redirectDone && !m_cancelled) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer poll;
        // Neither onRedirect nor Cancel knows this loop: they only set flags, which are looked at
        // every 20 ms. Stop alone does not end the wait.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_redirectDone || m_cancelled)
                loop.quit();
        });
        poll.start(20);
        timeout.start(BrowserTimeoutMs);
        loop.exec();
    }
    // Comes before the checks, so the listener is closed and Running cleared whichever of them
    // throws.
    finish();
    // Cancellation is tested first: it also leaves m_redirectDone false and would otherwise be
    // reported as a time-out.
    if (m_cancelled)
        throw plat::Error(plat::txt("TOAut2JSON_Cancelled", "Autorizzazione annullata"));
    if (!m_redirectDone)
        throw plat::Error(
            plat::txt("TOAut2JSON_BrowserTimeout", "Nessuna risposta dal browser entro %1 secondi")
                .arg(BrowserTimeoutMs / 1000));
    if (!m_redirectError.isEmpty())
        throw plat::Error(
            plat::txt("TOAut2JSON_Refused", "Il server di autorizzazione ha risposto: %1")
                .arg(mask(m_redirectError)));
}

// Called by the listener with the redirect's query fields. Each value goes to the variables row
// whose KEY has the field's name, so a "code" received here is what the next item's itemParams
// puts in.
void TOAut2JSON::onRedirect(const TWebModule1::Fields& fields)
{
    QString error, description;
    for (const auto& [name, value] : fields) {
        if (name == QLatin1String("error"))
            error = value;
        else if (name == QLatin1String("error_description"))
            description = value;
        if (plat::isSecretName(name) || name == QLatin1String("code"))
            plat::rememberSecret(value);
        GetQueryFields(name, value);
    }
    // "access_denied" with the description "Refused" becomes "access_denied (Refused)". It is only
    // kept here; browserStep throws it once its wait has ended.
    if (!error.isEmpty())
        m_redirectError
            = description.isEmpty() ? error : error + QStringLiteral(" (") + description + u')';
    m_redirectDone = true;
    Stop();
}

// Sends one item directly and stores the members of its reply as variables for later items. It
// throws on any status outside 200 to 299, and on methods other than GET and POST.
void TOAut2JSON::requestStep(const JsonNode& item, const JsonNode& request)
{
    auto params = itemParams(request);
    bool exchange = false;
    for (auto& [key, value] : params) {
        // OAuth2 requires the exchange to repeat the redirect address of the authorisation
        // request, which carries the listener's port and so differs from the one in the file.
        if (key == QLatin1String("redirect_uri") && !m_redirectUri.isEmpty())
            value = m_redirectUri;
        if (key == QLatin1String("code"))
            exchange = true;
    }
    // The code exchange carries the verifier of the browser step's challenge.
    if (exchange && !m_codeVerifier.isEmpty())
        params.append({ QStringLiteral("code_verifier"), m_codeVerifier });
    const QString method = textOf(memberCi(request, QStringLiteral("method")));
    QString url = textOf(memberCi(request, QStringLiteral("URL")));

    // All values are written as JSON strings, giving for example {"code": "abc","state": "x"}. The
    // body is traced for every method but sent only with POST.
    QStringList members;
    for (const auto& [key, value] : params)
        members.append(jsonString(key) + QStringLiteral(": ") + jsonString(value));
    const QString body = u'{' + members.join(u',') + u'}';
    trace(QStringLiteral("Params required"));
    trace(body);
    trace(QStringLiteral("End Params required"));

    TRestRequest http;
    http.AcceptEncoding = QStringLiteral("UTF-8");
    http.Accept = kAccept;
    http.MethodString = method;
    // The item's header rows go with it (a token endpoint may want a client's credentials).
    const JsonNode* headers = memberCi(request, QStringLiteral("header"));
    if (headers && headers->isArray())
        for (const JsonNode& row : headers->items) {
            QString value = textOf(memberCi(row, QStringLiteral("VALUE")));
            // Only a header value that is a variable as a whole is replaced; "Basic @key" goes out
            // as written.
            if (value.startsWith(u'@') && variableRow(kVariable, value) >= 0)
                value = tblAllParams->FieldByName(kValue)->AsString();
            const QString name = textOf(memberCi(row, QStringLiteral("KEY")));
            if (!name.isEmpty())
                http.setHeader(name.toUtf8(), value.toUtf8());
        }
    // The copy keeps the proxy, time-outs, TLS settings and the shared CancelFlag, so Cancel still
    // reaches this request. The custom headers are dropped to keep those meant for ordinary
    // requests away from this address.
    TRestClient client = NetHTTPClient;
    client.CustomHeaders.clear();
    client.ContentType = QStringLiteral("application/json");
    TRestReply reply;
    if (method == QLatin1String("GET")) {
        QStringList pairs;
        // Keys are encoded as well as values, so a "&" or "=" inside either cannot split a pair.
        for (const auto& [key, value] : params)
            pairs.append(percentEncode(key) + u'=' + percentEncode(value));
        if (!pairs.isEmpty())
            url += (url.contains(u'?') ? u'&' : u'?') + pairs.join(u'&');
        http.URL = url;
        reply = send(client, http, "GET", {});
    } else if (method == QLatin1String("POST")) {
        http.URL = url;
        reply = send(client, http, "POST", body.toUtf8());
    } else {
        throw plat::Error(plat::txt("TOAut2JSON_ItemMethod",
            "Il metodo \"%1\" dell'elemento %2 non è previsto per l'autenticazione")
                              .arg(method, textOf(memberCi(item, QStringLiteral("NAME")))));
    }
    // Stored before the status is judged, so LastStatus and LastReason also describe a refused
    // item. If send throws, the earlier values stay.
    m_lastStatus = reply.status;
    m_lastReason = reply.reason;
    const QString text = reply.text().trimmed();
    if (reply.ok()) {
        const JsonNode document = parseJson(text);
        const auto rows = TJSONtoDataSet::rowsOf(document, QString(), 1);
        // Secrets of the reply have to be remembered before its text is traced below, or the
        // masking would not know them yet.
        if (!rows.empty())
            for (const auto& [name, value] : rows.front())
                if (plat::isSecretName(name))
                    plat::rememberSecret(TJSONtoDataSet::cellText(*value));
        // The query is cut off because for GET it holds the item's parameters.
        trace(QUrl(url).toString(QUrl::RemoveQuery));
        trace(text);
        if (!rows.empty()) {
            QList<QPair<QString, QString>> members;
            // A null member is stored as empty text, which GetAndRefreshCurrent treats as missing,
            // so the item runs again on the next Start.
            for (const auto& [name, value] : rows.front())
                members.append(
                    { name, value->isNull() ? QString() : TJSONtoDataSet::cellText(*value) });
            UpdateParamsWithResponse(members);
        }
        return;
    }
    trace(QUrl(url).toString(QUrl::RemoveQuery));
    trace(text);
    // Later items would run on half values.
    throw plat::Error(
        plat::txt("TOAut2JSON_ItemStatus", "L'elemento \"%1\" ha avuto la risposta %2 %3: %4")
            .arg(textOf(memberCi(item, QStringLiteral("NAME"))))
            .arg(reply.status)
            .arg(reply.reason, mask(text.left(500))));
}

// Matches each reply member, ignoring case, to the first reply row of any item with that KEY;
// members no row names are dropped.
void TOAut2JSON::UpdateParamsWithResponse(const QList<QPair<QString, QString>>& members)
{
    for (const auto& [name, value] : members) {
        const QPair<QString, QString>* row = nullptr;
        for (const auto& candidate : m_responseAll)
            if (candidate.first.compare(name, Qt::CaseInsensitive) == 0) {
                row = &candidate;
                break;
            }
        if (!row)
            continue;
        // A variable that no parameter uses has no row yet and is added with its value, which is
        // how "@access_token" can become available to RefreshToken.
        if (row->second.startsWith(u'@') && variableRow(kVariable, row->second) < 0) {
            tblAllParams->Append();
            tblAllParams->FieldByName(kKey)->setAsString(name);
            tblAllParams->FieldByName(kVariable)->setAsString(row->second);
            tblAllParams->FieldByName(kValue)->setAsString(value);
            tblAllParams->FieldByName(kResponse)->setAsBoolean(true);
            tblAllParams->Post();
        } else {
            GetQueryFields(name, value);
        }
    }
}

// Stores a value in the first variables row with this KEY and does nothing when there is none.
void TOAut2JSON::GetQueryFields(const QString& name, const QString& value)
{
    if (variableRow(kKey, name) < 0)
        return;
    tblAllParams->Edit();
    tblAllParams->FieldByName(kValue)->setAsString(value);
    // Ends the waiting mark, so that itemParams now includes the parameter instead of leaving it
    // out.
    tblAllParams->FieldByName(kResponse)->setAsBoolean(false);
    tblAllParams->Post();
}

// Marks the browser step as no longer running; unlike Cancel, it interrupts no request.
void TOAut2JSON::Stop()
{
    Running = false;
}

// Only sets flags and returns at once; the "cancelled" error is thrown by the code that was
// waiting. The timer is stopped so that a next page already scheduled is not fetched.
void TOAut2JSON::Cancel()
{
    m_cancelled = true;
    if (NetHTTPClient.CancelFlag)
        NetHTTPClient.CancelFlag->store(true);
    if (Timer1Next)
        Timer1Next->stop();
}

// Runs the last item of the file again, even if its variables already have values, so that item
// has to be the one that yields the token. It then copies the token and its type to where
// CheckAutorize reads them for kind 6.
void TOAut2JSON::RefreshToken()
{
    const EngineOperation operation(*this);
    if (!TableProject || !TableProject->Active() || TableProject->RecordCount() == 0)
        return;
    TableProject->Last();
    ExecuteCurrent();
    if (OnEndWeb)
        OnEndWeb();
    // A variable that is not registered leaves the current token, or below the current prefix,
    // unchanged.
    if (variableRow(kVariable, QStringLiteral("@access_token")) >= 0)
        OAut2Token = tblAllParams->FieldByName(kValue)->AsString();
    if (variableRow(kVariable, QStringLiteral("@token_type")) >= 0)
        OAut2Prefix = tblAllParams->FieldByName(kValue)->AsString();
    plat::rememberSecret(OAut2Token);
}
