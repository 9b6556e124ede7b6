// The REST tester's core against the loopback peer of HttpPeer.h: requests fed to the real
// engine from a setup (methods, parameters, headers, multipart), the authorisation kinds, the
// proxy and time-out of the "Connessione" tab, an OAuth2 flow through the real listener with
// the token taken back into the next request; configuration files saved and reopened with no
// secret in clear on disk, older clear-text files read; the URL history and URL segments;
// the extraction of a Base64 document from a reply.
#include "tools/core/TEstraiFromDatasetCore.h"
#include "tools/core/TRestTesterCore.h"

#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RowCipher.h"
#include "web/core/TOAut2JSON.h"
#include "web/core/TWebModule1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace resttestertest {

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;

namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// A failed open is recorded as a test failure but does not stop the test; the result is then
// empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// An engine and its core wired to text sinks in place of the window's controls. The engine is
// declared before the core, which is built on it. The engine also holds the addresses of the sinks
// in this object, so a Tester must not be copied.
struct Tester {
    TOAut2JSON engine;
    TRestTesterCore core { engine };
    RestStringSink result, headers, info;
    Tester()
    {
        engine.MemoResult = &result;
        engine.MemoHader = &headers;
        engine.LabelInfo = &info;
    }
    // Follows the order of one request: hand the setup to the engine, clear the headers of the
    // last reply, send, then record the address. Navigate throws on failure, so the history line
    // is reached only by a request that went through.
    void send(const RestSetup& s)
    {
        core.HandOver(s);
        headers.setText({});
        engine.Navigate(s.URL, s.Resource);
        core.AddUrlHistory(s.URL);
    }
};

} // namespace

TEST(RestTester, EachMethodSendsItsParametersHeadersAndBody)
{
    HttpPeer peer;
    peer.handler = [](const Recorded&) {
        return Answer { 200, R"({"id":7,"nome":"Anna"})", { { "X-Reply", "yes" } } };
    };
    // The index is the position in Methods() and also what RestSetup::Method holds. All five
    // methods share one peer, so each pass counts the requests from where it started.
    for (int method = 0; method < 5; ++method) {
        SCOPED_TRACE(TRestTesterCore::Methods().at(method).toStdString());
        Tester t;
        RestSetup s;
        s.Method = method;
        s.URL = peer.base() + q("/orders/{id}");
        s.ContentType = q("application/json");
        s.Body = q("{\"a\": 1}");
        // Adds one row for {id} to the parameter table with its value still open. Without the
        // value filled in below there would be nothing to put in place of {id}.
        t.core.CheckUrlSegments(s.URL);
        // The segment row the check added gets its value, as the user types it.
        plat::MemTable& p = t.core.tblParam();
        ASSERT_EQ(p.RecordCount(), 1);
        p.First();
        p.Edit();
        p.FieldByName(q("Value"))->setAsString(q("42"));
        p.Post();
        // The accents and the blank check the encoding of the query: the peer must decode the same
        // text again.
        t.core.AddParam(q("GET/POST"), q("filtro"), q("è sì"));
        t.core.AddParam(q("HEADER"), q("X-Trace"), q("t-1"));
        const int before = int(peer.requests.size());
        t.send(s);
        ASSERT_EQ(peer.requests.size(), before + 1);
        const Recorded& r = peer.requests.last();
        EXPECT_EQ(r.method, TRestTesterCore::Methods().at(method).toLatin1());
        EXPECT_EQ(r.path(), "/orders/42");
        // A GET/POST parameter travels in the query string for each of the five methods, also for
        // those that send a body.
        EXPECT_EQ(r.queryValue(q("filtro")), q("è sì"));
        EXPECT_EQ(r.headers.value("x-trace"), "t-1");
        // GET and DELETE go without a body (the DELETE warning says why).
        if (method != 2 && method != 3) {
            // The body arrives with a line break added after the text of the setup.
            EXPECT_EQ(r.body, "{\"a\": 1}\n");
            EXPECT_TRUE(r.headers.value("content-type").startsWith("application/json"));
        }
        EXPECT_TRUE(t.result.text().contains(q("Anna")));
        EXPECT_TRUE(t.headers.text().contains(q("X-Reply=yes")));
        // The status is the first line of the headers' sink and the reply's headers follow as
        // name=value.
        EXPECT_TRUE(t.headers.text().startsWith(q("Status=200")));
        // Trimmed first, because ShowsInGrid judges the text by its opening characters.
        EXPECT_TRUE(TRestTesterCore::ShowsInGrid(t.result.text().trimmed()));
        // The history keeps the address as typed, with {id} in it, and not the one that was sent
        // with 42.
        EXPECT_EQ(t.core.UrlHistory, QStringList { s.URL });
    }
}

TEST(RestTester, MultipartFieldsAndConfirmedFilesGoInOneBody)
{
    HttpPeer peer;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(q("allegato.txt"));
    {
        // The inner block closes the file, so its text is on disk before the engine reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("contenuto del file");
    }
    Tester t;
    RestSetup s;
    s.Method = 0;
    s.URL = peer.base() + q("/upload");
    s.Body = q("{\"x\":1}");
    // The value of this row is the word BODY, and the body received is checked for the setup's own
    // text, {"x":1}.
    t.core.AddParam(q("MULTIPART-FIELD"), q("meta"), q("BODY"));
    t.core.AddParam(q("MULTIPART-FILE"), q("doc"), path);
    // A file named by a row is sent only once confirmed.
    EXPECT_EQ(t.core.UnconfirmedFiles(), QStringList { path });
    // The refusal has to come before the connection: the peer must not have seen a request at all,
    // not even one without the file.
    EXPECT_THROW(t.send(s), plat::Error);
    EXPECT_TRUE(peer.requests.isEmpty());
    // Confirming means putting the paths into the engine's ConfirmedFiles. UnconfirmedFiles()
    // leaves out what is in that list, so it is empty from here on and the same setup can be sent.
    t.engine.ConfirmedFiles = t.core.UnconfirmedFiles();
    EXPECT_TRUE(t.core.UnconfirmedFiles().isEmpty());
    t.send(s);
    ASSERT_EQ(peer.requests.size(), 1);
    const Recorded& r = peer.requests.first();
    EXPECT_TRUE(r.headers.value("content-type").startsWith("multipart/form-data"));
    EXPECT_TRUE(r.body.contains("name=\"meta\""));
    EXPECT_TRUE(r.body.contains("{\"x\":1}"));
    EXPECT_TRUE(r.body.contains("contenuto del file"));
}

// One authorisation kind and what the peer should receive for it. A refused kind has to throw
// before anything is sent, so its header stays null.
struct AuthCase {
    const char* label;
    int kind;
    const char* header; // the Authorization or X-API-KEY value expected; null: none
    bool refused; // the kind has no implementation and says so
};

TEST(RestTester, AuthorisationKindsAsATable)
{
    // The basic value is the Base64 form of "utente:pass:è" in UTF-8, where the last letter
    // becomes the two bytes C3 A8. The colon inside the password is harmless, since the user name
    // ends at the first one.
    const AuthCase cases[] = {
        { "none", 0, nullptr, false },
        { "api key", 1, "k-123", false },
        { "bearer", 2, "Bearer tok-2", false },
        { "basic", 3, "Basic dXRlbnRlOnBhc3M6w6g=", false },
        { "digest", 4, nullptr, true },
        { "oauth 1", 5, nullptr, true },
        { "oauth2", 6, "Bearer at-9", false },
        { "hawk", 7, nullptr, true },
        { "aws", 8, nullptr, true },
        { "ntlm", 9, nullptr, true },
        { "akamai", 10, nullptr, true },
    };
    HttpPeer peer;
    for (const AuthCase& c : cases) {
        SCOPED_TRACE(c.label);
        Tester t;
        RestSetup s;
        s.URL = peer.base() + q("/a");
        s.AMethod = c.kind;
        // The credentials of all kinds are filled in for each case, so a header with the right
        // value shows that the kind chose its own one and ignored the rest.
        s.KeyValue = q("k-123");
        s.Token = q("tok-2");
        s.UserName = q("utente");
        s.Password = q("pass:è");
        s.AccesToken = q("at-9");
        s.OAut2Method = 1;
        EXPECT_EQ(TRestTesterCore::KindImplemented(c.kind), !c.refused);
        const int before = int(peer.requests.size());
        if (c.refused) {
            EXPECT_THROW(t.send(s), plat::Error);
            EXPECT_EQ(peer.requests.size(), before);
            continue;
        }
        t.send(s);
        ASSERT_EQ(peer.requests.size(), before + 1);
        const Recorded& r = peer.requests.last();
        // The API key has a header of its own; the other kinds use Authorization. For "none" the
        // missing header reads as an empty value, which is what a null expectation stands for.
        const QByteArray got
            = c.kind == 1 ? r.headers.value("x-api-key") : r.headers.value("authorization");
        EXPECT_EQ(got, c.header ? QByteArray(c.header) : QByteArray());
        // The credentials never reach what the window shows.
        EXPECT_FALSE(t.info.text().contains(q("k-123")));
    }
}

TEST(RestTester, BearerFromUserAndPasswordIsFetchedOnceAndShown)
{
    HttpPeer peer;
    int logins = 0;
    peer.handler = [&](const Recorded& r) {
        if (r.path() == "/login") {
            // Counts the logins, so that a second one caused by the second send would show.
            ++logins;
            return Answer { 200, R"({"Token":"fetched-1"})" };
        }
        return Answer { 200, "{}" };
    };
    Tester t;
    QString shown;
    // Stands in for the window: when the engine reports a change, the new token is read back from
    // it.
    t.engine.OnUpdateControlText = [&] { shown = t.engine.getToken(); };
    RestSetup s;
    s.URL = peer.base() + q("/data");
    s.AMethod = 2;
    s.TokenFromUser = true;
    s.URL_Bearer = peer.base() + q("/login");
    s.User_Bearer = q("u");
    s.Pass_Bearer = q("p");
    t.send(s);
    EXPECT_EQ(shown, q("fetched-1"));
    EXPECT_EQ(peer.requests.last().headers.value("authorization"), "Bearer fetched-1");
    s.Token = shown; // the window's Token took it
    t.send(s);
    // The second setup already carries the token, so the user and password are not sent to the
    // login address again.
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(peer.requests.last().headers.value("authorization"), "Bearer fetched-1");
}

TEST(RestTester, ProxyAndTimeoutOfTheConnectionTabAreUsed)
{
    HttpPeer proxy;
    Tester t;
    RestConnection c;
    c.UseProxy = true;
    c.Url = q("127.0.0.1");
    // The port is text, as typed in the tab, and is checked only when the connection is applied.
    c.Port = QString::number(proxy.port());
    TRestTesterCore::ApplyConnection(c, {}, t.engine.NetHTTPClient);
    RestSetup s;
    // Names under .invalid never resolve, so this request can succeed only by way of the proxy.
    s.URL = q("http://service.invalid/v1/items");
    t.send(s);
    ASSERT_EQ(proxy.requests.size(), 1);
    // A proxy gets the whole address in the request line, not just the path, since it has to know
    // where to forward the request.
    EXPECT_EQ(proxy.requests.first().target, "http://service.invalid/v1/items");

    HttpPeer stalled;
    stalled.silent = true;
    RestConnection slow;
    slow.UseTimeout = true;
    slow.Response = q("300");
    slow.Send = q("200");
    // The same client is used again, and slow names no proxy. If the earlier proxy stayed in
    // force, the request would reach a peer that answers and would not time out.
    TRestTesterCore::ApplyConnection(slow, {}, t.engine.NetHTTPClient);
    // The 300 is the Response value, not the Send value of 200.
    EXPECT_EQ(t.engine.NetHTTPClient.TimeoutMs, 300);
    s.URL = stalled.base() + q("/slow");
    EXPECT_THROW(t.send(s), plat::Error);
    EXPECT_EQ(t.core.UrlHistory.size(), 1) << "a failed send adds no URL";

    RestConnection bad = c;
    // Starts from the settings that worked, so the port is the only reason to refuse. It must not
    // be read as 80 with the letter dropped.
    bad.Port = q("80a");
    EXPECT_THROW(TRestTesterCore::ApplyConnection(bad, {}, t.engine.NetHTTPClient), plat::Error);
}

TEST(RestTester, OAuth2FlowThroughTheListenerPutsTheTokenIntoTheNextRequest)
{
    for (const bool rightState : { true, false }) {
        SCOPED_TRACE(rightState ? "right state" : "wrong state");
        HttpPeer peer;
        QString lastState;
        // Plays both servers of the flow. /authorize sends the browser back to the redirect_uri it
        // was given, with a code and either the state it received or a false one; /token answers
        // with the access token.
        peer.handler = [&](const Recorded& r) {
            if (r.path() == "/authorize") {
                QUrl to(r.queryValue(q("redirect_uri")));
                QUrlQuery query;
                query.addQueryItem(q("code"), q("c-77"));
                query.addQueryItem(q("state"), rightState ? r.queryValue(q("state")) : q("forged"));
                to.setQuery(query);
                return Answer { 302, "", { { "Location", to.toEncoded() } } };
            }
            if (r.path() == "/token")
                return Answer { 200, R"({"access_token":"tok-OK","token_type":"Bearer"})" };
            return Answer { 200, "{}" };
        };
        Tester t;
        TWebModule1 listener;
        t.engine.RedirectListener = &listener;
        // Bounds the wait for the browser's answer, so the pass with the wrong state ends in an
        // error soon and does not hang.
        t.engine.BrowserTimeoutMs = 1500;
        QNetworkAccessManager browser;
        bool listening = false;
        QHostAddress bound;
        // Replaces the desktop browser with a network request that follows the redirect by itself.
        // The listener's state is noted at this moment, because it has to be listening before the
        // browser is sent off. get() returns at once; the traffic runs while the flow waits.
        t.engine.OpenBrowser = [&](const QString& url) {
            listening = listener.IsListening();
            bound = listener.address();
            browser.get(QNetworkRequest(QUrl(url)));
            return true;
        };
        RestSetup s;
        s.AMethod = 6;
        s.OAut2Method = 1;
        s.HeaderPrefix = q("none");
        // Runs when the flow ends and writes the token and its prefix into s, which it holds by
        // reference. The prefix starts as "none", so the "Bearer" found later must come from the
        // reply's token_type.
        t.engine.OnEndWeb
            = [&] { TRestTesterCore::TakeToken(t.engine, s.AccesToken, s.HeaderPrefix); };
        {
            plat::ScopedScriptedUi ui;
            // Accepts the parameter dialog in advance with no values of its own. The script is in
            // force for this block only, so it covers loading the description and not Start().
            ui->answerDialog(q("TParamRequest"), { true, {} });
            // Two steps joined by variables. Step "a" goes through the browser and stores the
            // returned code, c-77 in the right pass, as @code. Step "t" posts @code to /token and
            // stores access_token and token_type for TakeToken.
            const QString api = q(R"({"info":{"name":"t"},"authenticate-item":[)"
                                  R"({"NAME":"a","response_from":"browser","request":)"
                                  R"({"method":"GET","URL":")")
                + peer.base()
                + q(R"(/authorize","query":[{"KEY":"client_id","VALUE":"cid"},)"
                    R"({"KEY":"redirect_uri","VALUE":"http://127.0.0.1:8080/cb"}],"header":[]},)"
                    R"("response":[{"KEY":"code","VALUE":"@code"}]},)"
                    R"({"NAME":"t","request":{"method":"POST","URL":")")
                + peer.base()
                + q(R"(/token","params":[{"KEY":"code","VALUE":"@code"}],"header":[]},)"
                    R"("response":[{"KEY":"access_token","VALUE":"@access_token"},)"
                    R"({"KEY":"token_type","VALUE":"@token_type"}]}]})");
            ASSERT_TRUE(t.engine.LoadFromText(api));
        }
        if (rightState) {
            t.engine.Start();
        } else {
            EXPECT_THROW(t.engine.Start(), plat::Error);
        }
        EXPECT_TRUE(listening);
        // The listener must accept connections from this machine only.
        EXPECT_TRUE(bound.isLoopback());
        EXPECT_FALSE(listener.IsListening()) << "active only while the flow waits";
        if (!rightState) {
            // An answer with another state is no answer to this request: no token may be taken
            // from the flow.
            EXPECT_TRUE(s.AccesToken.isEmpty());
            continue;
        }
        EXPECT_EQ(s.AccesToken, q("tok-OK"));
        EXPECT_EQ(s.HeaderPrefix, q("Bearer"));
        s.URL = peer.base() + q("/me");
        // Kind 6 builds its header from the two values that the flow left in s, so no further step
        // is needed between the flow and the request.
        t.send(s);
        EXPECT_EQ(peer.requests.last().path(), "/me");
        EXPECT_EQ(peer.requests.last().headers.value("authorization"), "Bearer tok-OK");
    }
}

TEST(RestTester, ConfigurationRoundTripKeepsNoSecretInClear)
{
    testsupport::ScopedFolders folders;
    // The key is static and shared by the whole program, so it is set to a fixed value here and
    // cleared again at the end of the test.
    RowCipher::setKey(QByteArray(32, 'k'));
    QTemporaryDir dir;
    // A kind and the texts that a file saved under it must not show.
    struct Kind {
        int kind;
        QStringList secrets;
    };
    for (const Kind& k : { Kind { 1, { q("KEYSECRET1") } },
             Kind { 2, { q("PASSBEARER2"), q("TOKENBEARER2") } }, Kind { 3, { q("PASSBASIC3") } },
             Kind { 6, { q("ACCESSTOKEN6"), q("CLIENTSECRET6") } } }) {
        SCOPED_TRACE(k.kind);
        Tester t;
        // The setup is filled for all kinds in each pass. What is read back below therefore
        // depends on the kind alone.
        RestSetup s;
        s.Method = 4;
        s.URL = q("https://api.example/v1/{id}");
        s.ContentType = q("text/plain");
        s.Body = q("{\"città\": \"Torino\"}");
        s.AMethod = k.kind;
        s.KeyName = q("chiave");
        s.KeyValue = q("KEYSECRET1");
        s.AddTo = 0;
        s.User_Bearer = q("ub");
        s.Pass_Bearer = q("PASSBEARER2");
        s.Token = q("TOKENBEARER2");
        s.URL_Bearer = q("https://login.example");
        s.UserName = q("ubasic");
        s.Password = q("PASSBASIC3");
        s.HeaderPrefix = q("Bearer");
        s.AccesToken = q("ACCESSTOKEN6");
        s.SaveToken = true;
        s.OAut2Method = 1;
        s.Port = q("9090");
        s.Resource = q("/res");
        s.Protocols = { false, false, false, true, true, false };
        s.Root = q("data");
        s.ActionMethod = 3;
        s.ActionURL = q("https://a/{k}");
        s.ActionKey = q("id");
        s.ActionEnabled = true;
        s.Swagger = q("https://api.example/swagger.json");
        s.Referente = q("Anna");
        s.CerName = q("cert1");
        s.UnixStyle = true;
        if (k.kind == 6) {
            // The table of the flow's variables is there only after InitChild(). The access token
            // is put both here and in the setup, so the search of the file's bytes covers two
            // places where it could leak.
            t.engine.InitChild();
            plat::MemTable* vars = t.engine.getAllParams();
            vars->AppendRecord(
                { q("client_secret"), q("CLIENTSECRET6"), q("@client_secret"), false });
            vars->AppendRecord({ q("access_token"), q("ACCESSTOKEN6"), q("@access_token"), true });
        }
        t.core.AddParam(q("HEADER"), q("X-A"), q("1"));
        t.core.tbl_URLList().AppendRecord({ q("GET"), q("https://x/y"), q("Elenco") });
        const QString file = QDir(dir.path()).filePath(QString::number(k.kind) + q(".rest"));
        t.core.SaveConfig(s, file);
        EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
        const QByteArray bytes = fileBytes(file);
        for (const QString& secret : k.secrets) {
            // Text may be stored in UTF-8 or, for wide fields, in UTF-16, so both forms are
            // searched for. The size is doubled because a QString unit takes two bytes.
            const QByteArray utf16(
                reinterpret_cast<const char*>(secret.utf16()), qsizetype(secret.size()) * 2);
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
            EXPECT_FALSE(bytes.contains(utf16)) << secret.toStdString();
        }

        Tester back;
        RestSetup current;
        // OpenConfig starts from the setup it is given. This port differs from the saved 9090,
        // which shows whether the value was kept or read.
        current.Port = q("7070");
        const RestSetup r = back.core.OpenConfig(file, current);
        EXPECT_EQ(r.Method, 4);
        EXPECT_EQ(r.URL, s.URL);
        EXPECT_EQ(r.ContentType, q("text/plain"));
        EXPECT_EQ(r.Body, s.Body);
        EXPECT_EQ(r.AMethod, k.kind);
        EXPECT_EQ(r.Resource, q("/res"));
        EXPECT_EQ(r.Protocols, s.Protocols);
        EXPECT_EQ(r.Root, q("data"));
        EXPECT_EQ(r.ActionMethod, 3);
        EXPECT_EQ(r.ActionURL, s.ActionURL);
        EXPECT_TRUE(r.ActionEnabled);
        EXPECT_EQ(r.Swagger, s.Swagger);
        EXPECT_EQ(r.Referente, q("Anna"));
        EXPECT_EQ(r.CerName, q("cert1"));
        EXPECT_TRUE(r.UnixStyle);
        EXPECT_EQ(back.core.tblParam().RecordCount(), 1);
        EXPECT_EQ(back.core.tbl_URLList().RecordCount(), 1);
        // Only the fields that belong to the saved kind are compared here; the checks above hold
        // for all four kinds.
        switch (k.kind) {
        case 1:
            EXPECT_EQ(r.KeyName, q("chiave"));
            EXPECT_EQ(r.KeyValue, q("KEYSECRET1"));
            EXPECT_EQ(r.AddTo, 0);
            EXPECT_EQ(r.Port, q("7070")) << "outside kind 6 the port stays";
            // The flow's variables are stored for kind 6 only; for a key the field stays null.
            EXPECT_TRUE(back.core.tblConfig().FieldByName(q("OAut2_params"))->IsNull());
            break;
        case 2:
            EXPECT_EQ(r.Pass_Bearer, q("PASSBEARER2"));
            EXPECT_EQ(r.Token, q("TOKENBEARER2"));
            EXPECT_EQ(r.URL_Bearer, s.URL_Bearer);
            break;
        case 3:
            EXPECT_EQ(r.UserName, q("ubasic"));
            EXPECT_EQ(r.Password, q("PASSBASIC3"));
            break;
        case 6:
            EXPECT_EQ(r.AccesToken, q("ACCESSTOKEN6"));
            EXPECT_EQ(r.Port, q("9090"));
            EXPECT_EQ(r.OAut2Method, 1);
            EXPECT_TRUE(r.SaveToken);
            // This Tester never called InitChild(), so opening the file has to create the
            // variables' table and fill both rows.
            ASSERT_NE(back.engine.getAllParams(), nullptr);
            EXPECT_EQ(back.engine.getAllParams()->RecordCount(), 2);
            break;
        }
    }
    RowCipher::setKey({});
}

TEST(RestTester, TheTokenIsStoredOnlyWhenAskedAndTheBearerFromUserKeepsNone)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    Tester t;
    t.engine.InitChild();
    // The token lives in two places, the variables and AccesToken, and SaveToken = false has to
    // keep it out of the file in both.
    t.engine.getAllParams()->AppendRecord(
        { q("access_token"), q("SECRET-AT"), q("@access_token"), true });
    RestSetup s;
    s.AMethod = 6;
    s.AccesToken = q("SECRET-AT");
    s.SaveToken = false;
    const QString file = QDir(dir.path()).filePath(q("o.rest"));
    t.core.SaveConfig(s, file);
    Tester back;
    RestSetup r = back.core.OpenConfig(file, {});
    EXPECT_TRUE(r.AccesToken.isEmpty());
    plat::MemTable* vars = back.engine.getAllParams();
    vars->First();
    // The variable is still listed, but its value was dropped when the file was saved.
    EXPECT_EQ(vars->FieldByName(q("Value"))->AsString(), QString());

    RestSetup b;
    b.AMethod = 2;
    b.TokenFromUser = true;
    // This token came from a login with user and password and can be fetched again in the same
    // way, so it is not stored. The flag that says so is.
    b.Token = q("fetched");
    t.core.SaveConfig(b, file);
    r = back.core.OpenConfig(file, {});
    EXPECT_TRUE(r.TokenFromUser);
    EXPECT_TRUE(r.Token.isEmpty());
}

TEST(RestTester, AnOlderFileWithClearValuesAndMissingFieldsIsRead)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    // An older configuration: fewer fields, the password in the clear, "SSL" of four.
    plat::MemTable old;
    // The definitions have to be complete before CreateDataSet(), and the values of the record
    // below follow their order: Method 2, AMethod 3 for the basic kind, and "0001" for SSL.
    old.FieldDefs().Add(q("Method"), plat::FieldType::ftSmallint);
    old.FieldDefs().Add(q("URL"), plat::FieldType::ftString, 255);
    old.FieldDefs().Add(q("ContentType"), plat::FieldType::ftString, 255);
    old.FieldDefs().Add(q("AMethod"), plat::FieldType::ftSmallint);
    old.FieldDefs().Add(q("User"), plat::FieldType::ftWideString, 255);
    old.FieldDefs().Add(q("Password"), plat::FieldType::ftWideString, 255);
    old.FieldDefs().Add(q("SSL"), plat::FieldType::ftString, 10);
    old.CreateDataSet();
    old.AppendRecord({ 2, q("http://old/x"), q("application/json"), 3, q("vecchio"), q("chiaro123"),
        q("0001") });
    const QString file = QDir(dir.path()).filePath(q("old.rest"));
    old.SaveToFile(file);
    Tester t;
    const RestSetup r = t.core.OpenConfig(file, {});
    EXPECT_EQ(r.URL, q("http://old/x"));
    EXPECT_EQ(r.ContentType, q("application/json")) << "names match whatever their case";
    EXPECT_EQ(r.UserName, q("vecchio"));
    // A value that was never sealed is taken as it stands, so files with a clear password still
    // open.
    EXPECT_EQ(r.Password, q("chiaro123"));
    EXPECT_EQ(r.Protocols, (std::array<bool, 6> {})) << "four characters clear every box";
    // A field that the old file lacks exists in the table after opening, and is null.
    EXPECT_TRUE(t.core.tblConfig().FieldByName(q("swagger"))->IsNull());

    // Not a configuration file: an error, and the table keeps what it had.
    const QString junk = QDir(dir.path()).filePath(q("junk.rest"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a dataset");
    }
    EXPECT_ANY_THROW(t.core.OpenConfig(junk, {}));
    // The failed opening must not have touched the table: it still shows the address of the file
    // opened before.
    EXPECT_EQ(t.core.tblConfig().FieldByName(q("URL"))->AsString(), q("http://old/x"));
}

TEST(RestTester, UrlSegmentCases)
{
    struct Case {
        const char* url;
        QStringList names;
    };
    // A name is taken when a closing brace is met and starts after the first opening one. So "{a"
    // gives nothing, "{a{b}" gives "a{b", and "x}y" gives one empty name.
    const Case cases[] = {
        { "orders/{a}/x/{b}", { q("a"), q("b") } },
        { "x}y", { QString() } },
        { "{a", {} },
        { "{a{b}", { q("a{b") } },
        { "plain", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRestTesterCore::UrlSegmentNames(q(c.url)), c.names) << c.url;
    Tester t;
    // Neither case nor kind matters when a segment looks for its row: this GET/POST row "A"
    // already serves {a}. Only {b} is added, which makes two rows.
    t.core.AddParam(q("GET/POST"), q("A"), q("1"));
    t.core.CheckUrlSegments(q("orders/{a}/x/{b}"));
    plat::MemTable& p = t.core.tblParam();
    ASSERT_EQ(p.RecordCount(), 2) << "the row named A stands for a";
    p.Last();
    EXPECT_EQ(p.FieldByName(q("Name"))->AsString(), q("b"));
    EXPECT_EQ(p.FieldByName(q("Kind"))->AsString(), q("URL-SEGMENT"));
}

TEST(RestTester, UrlHistoryKeepsTheNewestThirtyOneAndIsStored)
{
    testsupport::ScopedFolders folders;
    Tester t;
    // Each new address goes to the front and the list is cut at 31, so of 40 the numbers 40 down
    // to 10 remain.
    for (int i = 1; i <= 40; ++i)
        t.core.AddUrlHistory(q("http://h/%1").arg(i));
    ASSERT_EQ(t.core.UrlHistory.size(), 31);
    EXPECT_EQ(t.core.UrlHistory.first(), q("http://h/40"));
    EXPECT_EQ(t.core.UrlHistory.last(), q("http://h/10"));
    EXPECT_FALSE(t.core.AddUrlHistory(q("http://h/20")));
    EXPECT_EQ(t.core.UrlHistory.first(), q("http://h/40")) << "a repeat does not move";
    // Addresses are compared with their case, so this one counts as new although it differs from a
    // stored one only in the scheme's letters.
    EXPECT_TRUE(t.core.AddUrlHistory(q("HTTP://h/20")));
    EXPECT_EQ(t.core.UrlHistory.first(), q("HTTP://h/20"));
    const QString file = TRestTesterCore::urlHistoryFile();
    t.core.SaveUrlHistory(file);
    Tester back;
    back.core.LoadUrlHistory(file);
    EXPECT_EQ(back.core.UrlHistory, t.core.UrlHistory);
    // Loading a file that does not exist empties the list; the former entries are not kept.
    back.core.LoadUrlHistory(file + q(".missing"));
    EXPECT_TRUE(back.core.UrlHistory.isEmpty());
}

TEST(RestTester, UrlHistoryIsSealedAndAnOldPlainFileIsStillRead)
{
    testsupport::ScopedFolders folders;
    const QString file = TRestTesterCore::urlHistoryFile();
    {
        Tester t;
        t.core.AddUrlHistory(q("https://api.example/v1?api_key=K3Y-in-clear"));
        t.core.AddUrlHistory(q("https://api.example/v2"));
        t.core.SaveUrlHistory(file);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    f.close();
    // Keys are often part of the address, so the whole line has to be unreadable, host included.
    EXPECT_FALSE(stored.contains("K3Y-in-clear"));
    EXPECT_FALSE(stored.contains("api.example"));
    // One line for each address. The count also shows that the sealed form brings no line breaks
    // of its own, which would split an entry when it is read.
    EXPECT_EQ(stored.count('\n'), 2);
    Tester back;
    back.core.LoadUrlHistory(file);
    EXPECT_EQ(back.core.UrlHistory,
        (QStringList {
            q("https://api.example/v2"), q("https://api.example/v1?api_key=K3Y-in-clear") }));

    // A file written in clear by an older version.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The two line endings differ on purpose: the carriage return must not stay at the end of the
    // first address. The order of the lines is the order of the list, newest first.
    f.write("http://old/a\r\nhttp://old/b?key=1\n");
    f.close();
    back.core.LoadUrlHistory(file);
    EXPECT_EQ(back.core.UrlHistory, (QStringList { q("http://old/a"), q("http://old/b?key=1") }));
}

TEST(RestTester, ApiListRowIntoTheRequest)
{
    Tester t;
    // The values follow the order of the list's columns. The checks below read back the address,
    // the body, the content type and the root; the null in the sixth place must do no harm.
    t.core.tbl_URLList().AppendRecord(
        { q("delete"), q("http://h/{n}"), q("d"), q("b"), q("text/html"), QVariant(), q("items") });
    t.core.tbl_URLList().First();
    RestSetup s;
    s.Method = 0;
    ASSERT_TRUE(t.core.TakeApiRow(s));
    // The method is looked up with its case, so "delete" is not found and the setup keeps what it
    // had, while the rest of the row is still taken.
    EXPECT_EQ(s.Method, 0) << "a method in lower case is not an item";
    EXPECT_EQ(s.URL, q("http://h/{n}"));
    EXPECT_EQ(s.Body, q("b"));
    EXPECT_EQ(s.ContentType, q("text/html"));
    EXPECT_EQ(s.Root, q("items"));
    // The address contains {n}, so taking the row also adds the segment's parameter row.
    EXPECT_EQ(t.core.tblParam().RecordCount(), 1);
}

TEST(RestTester, OnlyWebAddressesOpenAndGridShowsObjectsAndArraysOfObjects)
{
    EXPECT_TRUE(TRestTesterCore::isWebAddress(q("https://api.example/swagger.json")));
    EXPECT_TRUE(TRestTesterCore::isWebAddress(q("http://h")));
    // Refused are a file address, a bare path, a script address, something that reads as a command
    // option, and an empty text.
    for (const char* no :
        { "file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "-e sh", "" })
        EXPECT_FALSE(TRestTesterCore::isWebAddress(q(no))) << no;
    EXPECT_TRUE(TRestTesterCore::ShowsInGrid(q("[{\"a\":1}]")));
    EXPECT_TRUE(TRestTesterCore::ShowsInGrid(q("{}")));
    // The brace has to follow the bracket directly; a line break between them is enough for the
    // text not to count as an array of objects.
    EXPECT_FALSE(TRestTesterCore::ShowsInGrid(q("[\n{\"a\":1}]")));
    EXPECT_FALSE(TRestTesterCore::ShowsInGrid(q("")));
}

namespace {

// Runs openssl in folder; false (and the output traced) when it fails.
bool openssl(const QString& folder, const QStringList& arguments)
{
    QProcess p;
    // The commands can then name their files without a path, and what they leave behind stays in
    // the caller's temporary folder.
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(q("openssl"), arguments);
    // A program that cannot be started also ends up here, because waitForFinished() returns false
    // for it. The output includes the error channel, which was merged above.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << arguments.join(u' ').toStdString() << ": " << p.readAll().toStdString();
        return false;
    }
    return true;
}

// "<name>.p12" in the certificates folder: a self-signed certificate for CN=name, valid now
// or expired in 2020, under the password "pw".
void makeCertificate(const QString& name, bool expired)
{
    // The folder is derived from certificateFile(), so the caller must have its ScopedFolders in
    // place first. The ASSERT lines leave only this function; the calling test goes on.
    const QString folder = QFileInfo(TRestTesterCore::certificateFile(name)).absolutePath();
    QDir().mkpath(folder);
    QTemporaryDir work;
    const QString w = work.path();
    if (!expired) {
        // One command makes the key and the certificate. With -nodes the key has no password, so
        // openssl does not stop to ask for one.
        ASSERT_TRUE(openssl(w,
            { q("req"), q("-x509"), q("-newkey"), q("rsa:2048"), q("-nodes"), q("-keyout"),
                q("k.pem"), q("-out"), q("c.pem"), q("-subj"), q("/CN=") + name, q("-days"),
                q("30") }));
    } else {
        // The ca command is used because it takes explicit start and end dates. In return it needs
        // a small database: an index file, which may be empty but must exist, and a serial file
        // with the first number.
        QDir(w).mkpath(q("db"));
        QFile index(w + q("/db/index.txt"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        QFile serial(w + q("/db/serial"));
        ASSERT_TRUE(serial.open(QIODevice::WriteOnly));
        serial.write("01\n");
        // Closing writes the number out before openssl reads it; the configuration file below is
        // closed for the same reason.
        serial.close();
        QFile cnf(w + q("/ca.cnf"));
        ASSERT_TRUE(cnf.open(QIODevice::WriteOnly));
        cnf.write("[ ca ]\ndefault_ca = t\n[ t ]\ndatabase = db/index.txt\nserial = db/serial\n"
                  "new_certs_dir = db\ndefault_md = sha256\npolicy = p\n[ p ]\n"
                  "commonName = supplied\n");
        cnf.close();
        ASSERT_TRUE(openssl(w,
            { q("req"), q("-new"), q("-newkey"), q("rsa:2048"), q("-nodes"), q("-keyout"),
                q("k.pem"), q("-out"), q("r.csr"), q("-subj"), q("/CN=") + name }));
        // The request is signed with its own key and is valid from 1 to 2 January 2020. With
        // -batch there are no questions to confirm.
        ASSERT_TRUE(openssl(w,
            { q("ca"), q("-config"), q("ca.cnf"), q("-selfsign"), q("-keyfile"), q("k.pem"),
                q("-in"), q("r.csr"), q("-out"), q("c.pem"), q("-startdate"), q("20200101000000Z"),
                q("-enddate"), q("20200102000000Z"), q("-batch") }));
    }
    ASSERT_TRUE(openssl(w,
        { q("pkcs12"), q("-export"), q("-in"), q("c.pem"), q("-inkey"), q("k.pem"), q("-out"),
            TRestTesterCore::certificateFile(name), q("-passout"), q("pass:pw") }));
}

} // namespace

TEST(RestTester, ClientCertificatesComeFromTheUsersFolderAndExpiredOnesAreNotUsed)
{
    testsupport::ScopedFolders folders;
    makeCertificate(q("buono"), false);
    makeCertificate(q("scaduto"), true);
    TRestClient client;
    TRestTesterCore::ApplyCertificate(q("buono"), q("pw"), client);
    ASSERT_TRUE(client.Tls);
    // The certificate reaches the client as part of its TLS configuration, along with the private
    // key, without which it could not be presented to a server.
    EXPECT_EQ(client.Tls->localCertificate().subjectInfo(QSslCertificate::CommonName),
        QStringList { q("buono") });
    EXPECT_FALSE(client.Tls->privateKey().isNull());
    // A later send's connection settings start again without the certificate.
    TRestTesterCore::ApplyConnection({}, {}, client);
    EXPECT_TRUE(client.Tls->localCertificate().isNull());

    TRestClient other;
    EXPECT_THROW(TRestTesterCore::ApplyCertificate(q("buono"), q("wrong"), other), plat::Error);
    // The error's text matters here, not only its type: the user has to learn that the certificate
    // has expired and that the password was not at fault.
    try {
        TRestTesterCore::ApplyCertificate(q("scaduto"), q("pw"), other);
        ADD_FAILURE() << "an expired certificate was taken";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(q("expired"))) << e.what();
    }
    EXPECT_THROW(TRestTesterCore::ApplyCertificate(q("none"), q("x"), other), plat::Error);
    // A name that leads out of the certificates' folder is refused in the same way as one that has
    // no file.
    EXPECT_THROW(TRestTesterCore::ApplyCertificate(q("../evil"), q("x"), other), plat::Error);
    // Four failures in a row have left no TLS configuration at all, so a refused certificate
    // changes nothing in the client.
    EXPECT_FALSE(other.Tls);
}

TEST(RestTester, TheClientCertificateReachesAServerThatAsksForIt)
{
    testsupport::ScopedFolders folders;
    makeCertificate(q("cliente"), false);
    QTemporaryDir dir;
    // The request names the server by its address, and the check of the host looks for that
    // address in the certificate, hence the IP entry in subjectAltName.
    ASSERT_TRUE(openssl(dir.path(),
        { q("req"), q("-x509"), q("-newkey"), q("rsa:2048"), q("-nodes"), q("-keyout"),
            q("key.pem"), q("-out"), q("cert.pem"), q("-days"), q("1"), q("-subj"),
            q("/CN=127.0.0.1"), q("-addext"), q("subjectAltName=IP:127.0.0.1") }));
    const QSslCertificate serverCert(fileBytes(QDir(dir.path()).filePath(q("cert.pem"))));
    // The server trusts the client's self-signed certificate and asks for it.
    TRestClient probe;
    // Serves only to read the client's certificate from its .p12 file, so that the server can be
    // told about it.
    TRestTesterCore::ApplyCertificate(q("cliente"), q("pw"), probe);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(serverCert);
    tls.setPrivateKey(QSslKey(fileBytes(QDir(dir.path()).filePath(q("key.pem"))), QSsl::Rsa));
    // A server does not ask for a certificate unless it is told to. As the client's one is
    // self-signed, it has to be listed as its own authority for the check to succeed.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setCaCertificates({ probe.Tls->localCertificate() });
    QSslServer server;
    server.setSslConfiguration(tls);
    QStringList peers;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // Data can be read only once the TLS handshake is over, so the peer's certificate is
            // known by then. The cast holds because QSslServer hands out its QSslSocket objects as
            // QTcpSocket.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&peers, socket] {
                socket->readAll();
                peers << static_cast<QSslSocket*>(socket)->peerCertificate().subjectInfo(
                    QSslCertificate::CommonName);
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                socket->disconnectFromHost();
            });
        }
    });
    // Port 0 lets the system choose a free port; the address below asks the server which one it
    // got.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    Tester t;
    // The connection has to be applied before the certificate, because it starts the TLS settings
    // anew and would drop a certificate set earlier.
    TRestTesterCore::ApplyConnection(
        {}, { false, false, false, false, true, true }, t.engine.NetHTTPClient);
    TRestTesterCore::ApplyCertificate(q("cliente"), q("pw"), t.engine.NetHTTPClient);
    // The test's server certificate is trusted as a system one would be.
    QSslConfiguration client = *t.engine.NetHTTPClient.Tls;
    client.addCaCertificate(serverCert);
    t.engine.NetHTTPClient.Tls = std::make_shared<const QSslConfiguration>(client);
    RestSetup s;
    s.AMethod = 11;
    s.CerName = q("cliente");
    s.URL = q("https://127.0.0.1:%1/x").arg(server.serverPort());
    t.send(s);
    // One name means one connection, and that the server saw the client's certificate on it.
    EXPECT_EQ(peers, QStringList { q("cliente") });
    EXPECT_EQ(t.engine.LastStatus(), 200);
}

// ---- Extraction ----

TEST(RestExtraction, ABase64PdfMemberIsDecodedAndWrittenWithoutExecute)
{
    QTemporaryDir dir;
    // The bytes above 7F are not valid UTF-8, so the document would be damaged if it passed
    // through a text conversion after decoding.
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    const QString reply = q("{\"nome\": \"Fattura è\", \"file\": \"")
        + QString::fromLatin1(pdf.toBase64()) + q("\", \"n\": 3}");
    const auto value = restextract::MemberValue(reply, q("file"));
    ASSERT_TRUE(value);
    const QByteArray bytes = restextract::DecodeBase64Text(*value);
    EXPECT_EQ(bytes, pdf);
    const QString target = QDir(dir.path()).filePath(q("fattura.pdf"));
    restextract::WriteDocument(target, bytes);
    EXPECT_EQ(fileBytes(target), pdf);
    const auto perms = QFileInfo(target).permissions();
    EXPECT_FALSE(perms & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
    EXPECT_TRUE(restextract::IsDocument(target, bytes));

    EXPECT_EQ(restextract::MemberValue(reply, q("nome")), q("Fattura è")) << "non-ASCII kept";
    // A member that is not a string comes back as its text.
    EXPECT_EQ(restextract::MemberValue(reply, q("n")), q("3"));
    EXPECT_FALSE(restextract::MemberValue(reply, q("manca")));
    // A reply without a member to look in, be it an array or no JSON at all, gives no value and
    // does not throw.
    EXPECT_FALSE(restextract::MemberValue(q("[1,2]"), q("file")));
    EXPECT_FALSE(restextract::MemberValue(q("not json"), q("file")));
    // Decoding is stricter: an empty text, or one with no Base64 in it, is an error. Line breaks
    // inside the text are skipped, so the last case is read as "SGVsbG8=".
    EXPECT_THROW(restextract::DecodeBase64Text(QString()), plat::Error);
    EXPECT_THROW(restextract::DecodeBase64Text(q("@@@")), plat::Error);
    EXPECT_EQ(restextract::DecodeBase64Text(q("SGVs\nbG8=")), QByteArray("Hello"));
}

TEST(RestExtraction, ProgramsScriptsAndDesktopEntriesAreNeverOpened)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool document;
    };
    // Name and content both have to fit: ZIP bytes are accepted as .docx but not as .pdf or .jar,
    // and a .pdf name does not help a script. A name without an extension is refused. The string
    // after "\x7f" is split because the E that follows would be read as part of the hexadecimal
    // number.
    const Case cases[] = {
        { "a.pdf", "%PDF-1.7", true },
        { "a.png", "\x89PNG", true },
        { "a.docx", "PK\x03\x04...", true },
        { "a.pdf",
            "\x7f"
            "ELF\x02\x01",
            false },
        { "a.pdf", "#!/bin/sh\nrm -rf ~", false },
        { "a.txt", "[Desktop Entry]\nExec=x", false },
        { "a.desktop", "x", false },
        { "a.sh", "echo", false },
        { "a.exe", "MZ", false },
        { "a.jar", "PK\x03\x04", false },
        { "a.pdf", "PK\x03\x04", false },
        { "noext", "%PDF", false },
        { "a.html", "<html>", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(restextract::IsDocument(q(c.name), c.bytes), c.document) << c.name;
}

} // namespace resttestertest
