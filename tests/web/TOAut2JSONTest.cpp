// The REST engine against the loopback peer of HttpPeer.h: addresses built from parameter
// tables, the authorisation header of each kind, replies read into RESPONSE rows, paging,
// batch extraction, API files, and the OAuth2 browser step with the peer as the
// authorisation server and the test as the browser (through the listener's real port).
#include "web/core/TOAut2JSON.h"
#include "web/core/TWebModule1.h"

#include "common/HttpPeer.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;

// Literals are read as UTF-8, so text such as "città~" in the address cases reaches the engine
// with its accent whatever the platform's own code page is.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// The members are in the order of the table's columns, and the last three have defaults, so a
// plain row needs only kind, name and value. The value is a QString because some tests compute it
// at run time, for example a path in a temporary directory.
struct Row {
    const char* kind;
    const char* name;
    QString value;
    // "NEXTPAGE" here marks the row that drives paging, and the following member then gives the
    // parameter name to send. A value of 2 with the name "page" ends up as page=2 in the address.
    const char* special = "";
    const char* replaceWith = "";
    // Only the upload test sets this. There 2, together with the value BODY, is expected to send
    // the request body as Base64 text.
    int converson = 0;
};

// The host's parameter table, with the columns the engine reads.
std::unique_ptr<plat::MemTable> paramTable(const std::vector<Row>& rows)
{
    // The caller owns the table, and the engine is handed just the raw pointer, so the returned
    // pointer has to be kept alive for as long as the engine is used with it.
    auto table = std::make_unique<plat::MemTable>();
    table->FieldDefs().Add(q("Kind"), plat::FieldType::ftString, 15);
    table->FieldDefs().Add(q("Name"), plat::FieldType::ftWideString, 255);
    table->FieldDefs().Add(q("Value"), plat::FieldType::ftWideString, 255);
    table->FieldDefs().Add(q("SpecialTag"), plat::FieldType::ftString, 20);
    table->FieldDefs().Add(q("ReplaceWith"), plat::FieldType::ftWideString, 50);
    table->FieldDefs().Add(q("Converson"), plat::FieldType::ftSmallint);
    // The columns must be defined before the data set is created, and the data set must exist
    // before a row can be appended.
    table->CreateDataSet();
    // AppendRecord takes its values by position, so this list has to follow the order of the
    // FieldDefs calls above.
    for (const Row& row : rows)
        table->AppendRecord({ q(row.kind), q(row.name), row.value, q(row.special),
            q(row.replaceWith), row.converson });
    return table;
}

QString responseValue(plat::MemTable& table, const QString& name)
{
    for (table.First(); !table.Eof(); table.Next())
        if (table.FieldByName(q("Kind"))->AsString() == q("RESPONSE")
            && table.FieldByName(q("Name"))->AsString() == name)
            return table.FieldByName(q("Value"))->AsString();
    return q("<none>");
}

QString variable(TOAut2JSON& engine, const QString& name)
{
    plat::MemTable* vars = engine.getAllParams();
    // A filter left on the table would hide rows from the scan and make a registered variable look
    // missing. The filter stays off afterwards.
    vars->setFiltered(false);
    for (vars->First(); !vars->Eof(); vars->Next())
        if (vars->FieldByName(q("Variable"))->AsString() == name)
            return vars->FieldByName(q("Value"))->AsString();
    return q("<none>");
}

// Runs a nested event loop so that network replies and timers can proceed, and tests the condition
// every 5 ms. It returns both when the condition holds and when the time is up, without saying
// which, so callers have to assert the outcome themselves.
void spinUntil(const std::function<bool()>& done, int ms = 10000)
{
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.start(ms);
    // The condition is tested once before the loop starts, so a result that is already there costs
    // no wait. The lambdas hold references to locals, which is sound because the timers and the
    // loop end with this function.
    if (!done())
        loop.exec();
}

// ---- Addresses ----

struct UrlCase {
    // The label is printed when a case fails, since every case runs through the same assertion
    // line.
    const char* label;
    std::vector<Row> rows;
    const char* templ;
    const char* expected;
};

TEST(TOAut2JSON, PutParamsBuildsTheAddressFromTheRows)
{
    // The cases fix how each kind of row changes the address. Form pairs go before an existing
    // query, so "/x?c=3" becomes "/x?a=1&b=2&c=3". The {NEXTPAGE} mark turns into "&page=2" when
    // the address has a question mark, into "/page=2" when it has none, and vanishes when the
    // value is empty. Values are percent-encoded, so "a&b/c" cannot split into two parameters.
    const std::vector<UrlCase> cases = {
        { "segment with a space", { { "URL-SEGMENT", "id", q("a b") } }, "/api/{id}",
            "/api/a%20b" },
        { "two query rows", { { "QUERY", "a", q("1") }, { "QUERY", "b", q("2") } }, "/x?",
            "/x?a=1&b=2" },
        { "form pairs, trailing slash",
            { { "GET/POST", "a", q("1") }, { "GET/POST", "b", q("2") } }, "/x/", "/x?a=1&b=2" },
        { "form pairs before the query",
            { { "GET/POST", "a", q("1") }, { "GET/POST", "b", q("2") } }, "/x?c=3",
            "/x?a=1&b=2&c=3" },
        { "next page after a query", { { "RESPONSE", "next", q("2"), "NEXTPAGE", "page" } },
            "/x?q=1{NEXTPAGE}", "/x?q=1&page=2" },
        { "next page without a query", { { "RESPONSE", "next", q("2"), "NEXTPAGE", "page" } },
            "/x{NEXTPAGE}", "/x/page=2" },
        { "empty next page", { { "RESPONSE", "next", q(""), "NEXTPAGE", "page" } },
            "/x?q=1{NEXTPAGE}", "/x?q=1" },
        { "a segment not in the address", { { "URL-SEGMENT", "nope", q("v") } }, "/x", "/x" },
        { "ampersand and slash in a query value", { { "QUERY", "q", q("a&b/c") } }, "/s?",
            "/s?q=a%26b%2Fc" },
        { "non-ASCII and tilde", { { "QUERY", "q", q("città~") } }, "/s?", "/s?q=citt%C3%A0%7E" },
        { "ampersand in a form value", { { "GET/POST", "q", q("x&admin=1") } }, "/s",
            "/s?q=x%26admin%3D1" },
        { "next-page value from a reply", { { "RESPONSE", "next", q("p&2"), "NEXTPAGE", "page" } },
            "/x?{NEXTPAGE}", "/x?&page=p%262" },
        { "percent sign in a segment", { { "URL-SEGMENT", "id", q("50%") } }, "/v/{id}",
            "/v/50%25" },
        { "ignored kinds", { { "COOKIE", "c", q("1") }, { "BODY", "b", q("2") } }, "/x", "/x" },
    };
    for (const UrlCase& c : cases) {
        // A new engine for each case keeps one case's rows and state from affecting the next.
        TOAut2JSON engine;
        auto table = paramTable(c.rows);
        engine.tblParamGetPost = table.get();
        EXPECT_EQ(engine.PutParams(q(c.templ), QString()), q(c.expected)) << c.label;
    }
}

TEST(TOAut2JSON, HeaderRowsSetAcceptOrAddClientHeaders)
{
    TOAut2JSON engine;
    auto table = paramTable(
        { { "HEADER", "Accept", q("application/json") }, { "HEADER", "X-Trace", q("t-1") } });
    engine.tblParamGetPost = table.get();
    HttpPeer peer;
    // Method is a number, and 2 stands for GET; the verb test further down pins the whole mapping
    // from 0 to 4.
    engine.Method = 2;
    engine.MethodString = q("GET");
    engine.Navigate(peer.base() + q("/h"), QString());
    ASSERT_EQ(peer.requests.size(), 1);
    // The peer's headers are looked up by lower-case name, although the rows write "Accept" and
    // "X-Trace".
    EXPECT_EQ(peer.requests[0].headers.value("accept"), "application/json");
    EXPECT_EQ(peer.requests[0].headers.value("x-trace"), "t-1");
}

TEST(TOAut2JSON, RequestsGoThroughTheHostsProxy)
{
    // The peer plays the proxy here. The target host ends in .invalid, a reserved domain that
    // never resolves, so the request can arrive only if the engine really goes through the proxy.
    HttpPeer proxy;
    TOAut2JSON engine;
    engine.NetHTTPClient.Proxy
        = QNetworkProxy(QNetworkProxy::HttpProxy, q("127.0.0.1"), proxy.port());
    engine.Method = 2;
    engine.Navigate(q("http://api.example.invalid/v1/items"), QString());
    ASSERT_EQ(proxy.requests.size(), 1);
    // A client sends a proxy the absolute address for plain HTTP. A server reached directly would
    // have seen only "/v1/items", so this also shows that the request was made in proxy form.
    EXPECT_EQ(proxy.requests[0].target, "http://api.example.invalid/v1/items");
}

TEST(TOAut2JSON, TextConverters)
{
    // Each byte becomes eight binary digits and a space, the last one included: A is 65, hence
    // 01000001, and B is 66, hence 01000010.
    EXPECT_EQ(TOAut2JSON::TextToBinaryString(q("AB")), q("01000001 01000010 "));
    EXPECT_EQ(TOAut2JSON::TextToBinaryString(QString()), QString());
    const QString long100(100, u'x');
    const QString encoded = TOAut2JSON::EncodeBase64(long100);
    // 100 bytes encode to 136 Base64 characters, enough to pass the 76-character line limit once,
    // so the first line break must sit at index 76.
    EXPECT_EQ(encoded.indexOf(q("\r\n")), 76);
    // The decoder has to skip the line break the encoder inserted, otherwise the long text would
    // not come back whole.
    EXPECT_EQ(TOAut2JSON::Base64ToBytes(encoded), long100.toUtf8());
}

// ---- Extraction ----

TEST(TOAut2JSON, FindPropertyCases)
{
    // Two elements share the name "Received" so that the cases can tell a first match from a list:
    // the filter with a colon must give "A" alone, while the plain key must collect both names.
    const QString doc = q(R"({"payload":{"headers":[{"name":"Received","value":"A"},)"
                          R"({"name":"Received","value":"B"}]},"id":5,"ids":[1,2],"a":{"c":1}})");
    struct Case {
        const char* label;
        QString json;
        // The root is a dotted path into the document. Empty segments are ignored, so
        // "..payload..headers." leads to the same array as "payload.headers".
        const char* root;
        // A filter such as "name:Received?value" picks the array element whose name is Received
        // and returns its value member. A bare key returns a scalar from an object, or fills the
        // list when the root is an array.
        const char* filter;
        // When false, the call gets a null list pointer, which FindProperty must accept; the
        // expected list is then empty.
        bool withList;
        const char* result;
        QStringList list;
    };
    // The failing inputs at the end share one rule: a missing member, an array at the root and
    // text that is not JSON all give an empty result instead of an error.
    const std::vector<Case> cases = {
        { "match in an array", doc, "payload.headers", "name:Received?value", true, "A", {} },
        { "key in an array", doc, "payload.headers", "name", true, "",
            { q("Received"), q("Received") } },
        { "leading ? with a list", doc, "payload.headers", "?name", true, "",
            { q("Received"), q("Received") } },
        { "object by one segment", doc, "payload", "", false,
            R"({"headers":[{"name":"Received","value":"A"},{"name":"Received","value":"B"}]})",
            {} },
        { "root scalar", doc, "", "id", false, "5", {} },
        { "root array of numbers", doc, "", "ids", true, "", {} },
        { "missing member", doc, "a.b", "", false, "", {} },
        { "doubled dots", doc, "..payload..headers.", "name:Received?value", false, "A", {} },
        { "no brace", q("[1,2]"), "", "x", false, "", {} },
        { "array root", q(R"([{"a":1}])"), "", "a", false, "", {} },
        { "not JSON", q("{oops"), "", "a", false, "", {} },
    };
    for (const Case& c : cases) {
        QStringList list;
        const QString result = TOAut2JSON::FindProperty(
            c.json, q(c.root), q(c.filter), c.withList ? &list : nullptr);
        EXPECT_EQ(result, q(c.result)) << c.label;
        EXPECT_EQ(list, c.list) << c.label;
    }
}

TEST(TOAut2JSON, CheckResponseParamsCases)
{
    // CheckResponseParams does two things at once: it rewrites the RESPONSE rows from the reply
    // and returns whether a further page exists. Each case therefore states the return value as
    // well as the stored values.
    struct Case {
        const char* label;
        const char* reply;
        bool next;
        // A JSON null is stored as the text "null" but does not count as a next page, so the
        // stored value alone cannot tell whether paging goes on.
        const char* nextValue;
        const char* other;
    };
    const std::vector<Case> cases = {
        { "next value", R"({"next":"p2","o":{"x":1}})", true, "p2", "" },
        { "no next member", R"({"n":1,"o":null})", false, "", "null" },
        { "next is null", R"({"next":null})", false, "null", "" },
        { "next is empty", R"({"next":"","o":7})", false, "", "7" },
        { "not JSON", "<html>", false, "", "" },
        { "array root", R"([{"next":"p2"}])", false, "", "" },
    };
    for (const Case& c : cases) {
        TOAut2JSON engine;
        // Every row starts as "old", which makes it visible that a member missing from the reply
        // clears its row. This holds even when the reply is not JSON. The third row differs from
        // the first in one capital letter and must never receive its value.
        auto table = paramTable({ { "RESPONSE", "next", q("old"), "NEXTPAGE", "page" },
            { "RESPONSE", "o", q("old") }, { "RESPONSE", "Next", q("old") } });
        engine.tblParamGetPost = table.get();
        EXPECT_EQ(engine.CheckResponseParams(q(c.reply)), c.next) << c.label;
        EXPECT_EQ(responseValue(*table, q("next")), q(c.nextValue)) << c.label;
        EXPECT_EQ(responseValue(*table, q("o")), q(c.other)) << c.label;
        EXPECT_EQ(responseValue(*table, q("Next")), QString()) << c.label << " (letter case)";
    }
}

TEST(TOAut2JSON, IdentaIndentsOrKeepsText)
{
    // The indentation is four spaces per level with no line break after the last brace. Text that
    // cannot be parsed comes back unchanged, so a reply in another format is still readable.
    EXPECT_EQ(TOAut2JSON::Identa(q(R"({"a":[1,{"b":"x"}]})")),
        q("{\n    \"a\": [\n        1,\n        {\n            \"b\": \"x\"\n        }\n    ]\n}"));
    EXPECT_EQ(TOAut2JSON::Identa(q("not json")), q("not json"));
}

// ---- Authorisation ----

TEST(TOAut2JSON, AuthorisationHeaderPerKind)
{
    struct Case {
        // The number selects the scheme: 1 sends the bare key in X-API-KEY, 2 a bearer token, 3
        // Basic with user and password, and 6 the token type and access token given to SetOAut2.
        // Kinds 0 and 11 are expected to send no Authorization header.
        int kind;
        const char* header; // expected Authorization or X-API-KEY value; empty: none
        const char* name;
    };
    // The length matters for Basic: 300 characters plus ":pa:ss" make 306 bytes and 408 Base64
    // characters. That is well past 76, so an encoder that wraps its lines would put a line break
    // inside the header.
    const QString user = QString(300, u'u');
    const std::vector<Case> cases = {
        { 0, "", "authorization" },
        { 1, "key-123", "x-api-key" },
        { 2, "Bearer given-token", "authorization" },
        { 3, "", "authorization" }, // computed below
        { 6, "Bearer access-1", "authorization" },
        { 11, "", "authorization" },
    };
    for (const Case& c : cases) {
        HttpPeer peer;
        TOAut2JSON engine;
        engine.Method = 2;
        engine.MethodString = q("GET");
        engine.AutoryzeIndex = c.kind;
        engine.AutoryzeRefreshMethod = 1;
        // Every credential is set for every kind, so the kind alone decides what the request
        // carries, not which setter happened to be called.
        engine.SetApyKeyOAut(q("key-123"));
        engine.SetSimpleOAut(QString(), QString(), QString(), q("given-token"));
        // The password contains a colon on purpose. In Basic authentication the first colon
        // separates user from password, so later ones belong to the password and must pass
        // unchanged.
        engine.SetBasicOAut(user, q("pa:ss"));
        engine.SetOAut2(q("Bearer"), q("access-1"));
        engine.Navigate(peer.base() + q("/r"), QString());
        ASSERT_EQ(peer.requests.size(), 1) << c.kind;
        const QByteArray got = peer.requests[0].headers.value(c.name);
        if (c.kind == 3) {
            EXPECT_EQ(got, "Basic " + (user + q(":pa:ss")).toUtf8().toBase64());
            // A line break in a header value would end the header early, so the wrapped form that
            // EncodeBase64 produces cannot be used here.
            EXPECT_FALSE(got.contains('\n'));
        } else {
            EXPECT_EQ(got, QByteArray(c.header)) << c.kind;
        }
    }
    // OAuth2 with no token yet sends no header.
    HttpPeer peer;
    TOAut2JSON engine;
    engine.Method = 2;
    engine.AutoryzeIndex = 6;
    engine.AutoryzeRefreshMethod = 1;
    engine.Navigate(peer.base() + q("/r"), QString());
    ASSERT_EQ(peer.requests.size(), 1);
    // This asks for the header's presence, not its value, because an absent header and an empty
    // one both compare equal to an empty byte array.
    EXPECT_FALSE(peer.requests[0].headers.contains("authorization"));
}

TEST(TOAut2JSON, KindsWithoutImplementationSaySoAndSendNothing)
{
    // These kinds can be selected but must throw before any connection is made; otherwise a
    // request would go out without the authorisation the user chose.
    for (int kind : { 4, 5, 7, 8, 9, 10 }) {
        HttpPeer peer;
        TOAut2JSON engine;
        engine.Method = 2;
        engine.AutoryzeIndex = kind;
        EXPECT_THROW(engine.Navigate(peer.base() + q("/r"), QString()), plat::Error) << kind;
        EXPECT_TRUE(peer.requests.isEmpty()) << kind;
    }
}

TEST(TOAut2JSON, BearerTokenIsFetchedOnceAndNeverShownInClear)
{
    HttpPeer peer;
    // The login path hands out the token, and any other path answers as the protected resource, so
    // the order of the recorded requests shows the login coming first.
    peer.handler = [](const Recorded& r) {
        if (r.path() == "/login")
            return Answer { 200, R"({"Token":"tok-SECRET-991","user":"ada"})" };
        return Answer { 200, R"({"ok":true})" };
    };
    TOAut2JSON engine;
    RestStringSink result, debug;
    engine.MemoResult = &result;
    engine.MemoDebug = &debug;
    engine.Method = 2;
    engine.AutoryzeIndex = 2;
    // The last argument, the token, is empty, which makes the engine log in at the given address
    // first. In the header test above the token is supplied and just one request is sent.
    engine.SetSimpleOAut(peer.base() + q("/login"), q("ada"), q("pw-Hidden-7"), QString());
    engine.Navigate(peer.base() + q("/data"), QString());
    ASSERT_EQ(peer.requests.size(), 2);
    // The comparison is exact, spaces included, so a change in how the login body is written shows
    // up here.
    EXPECT_EQ(peer.requests[0].body, R"({"username": "ada","password": "pw-Hidden-7"})");
    EXPECT_EQ(peer.requests[1].headers.value("authorization"), "Bearer tok-SECRET-991");
    EXPECT_EQ(engine.getToken(), q("tok-SECRET-991"));
    engine.Navigate(peer.base() + q("/data"), QString());
    // One login and two data requests make three. A fourth would mean that the second Navigate had
    // logged in again.
    EXPECT_EQ(peer.requests.size(), 3) << "the token is not fetched again";
    // The token must not reach the result memo, where replies are shown, and the password must not
    // reach the debug trace.
    EXPECT_FALSE(result.text().contains(q("tok-SECRET-991")));
    EXPECT_FALSE(debug.text().contains(q("pw-Hidden-7")));
}

// ---- Requests, status, paging ----

TEST(TOAut2JSON, EveryMethodSendsItsVerbAndStatusIsShown)
{
    // These numbers are the meaning of Method throughout the tests. Changing the order in the
    // engine would silently turn one verb into another for its callers.
    const std::vector<std::pair<int, QByteArray>> methods
        = { { 0, "POST" }, { 1, "PUT" }, { 2, "GET" }, { 3, "DELETE" }, { 4, "PATCH" } };
    for (const auto& [method, verb] : methods) {
        HttpPeer peer;
        // The peer answers 404 to show that Navigate does not throw on an error status: the status
        // is kept and shown, and the reply body still reaches the result memo.
        peer.handler = [](const Recorded&) { return Answer { 404, R"({"error":"none"})" }; };
        TOAut2JSON engine;
        RestStringSink headers, result;
        engine.MemoHader = &headers;
        engine.MemoResult = &result;
        engine.Method = method;
        engine.JsonBody = QStringList { q("{\"a\":1}") };
        engine.ContentType = q("application/json");
        engine.Navigate(peer.base() + q("/m"), QString());
        ASSERT_EQ(peer.requests.size(), 1) << verb.constData();
        EXPECT_EQ(peer.requests[0].method, verb);
        // JsonBody is set for all five verbs but only POST, PUT and PATCH send it. Its lines are
        // joined with a newline after each one, which is why a single line arrives with "\n" at
        // its end.
        if (method == 0 || method == 1 || method == 4)
            EXPECT_EQ(peer.requests[0].body, "{\"a\":1}\n");
        else
            EXPECT_TRUE(peer.requests[0].body.isEmpty());
        EXPECT_EQ(engine.LastStatus(), 404);
        EXPECT_TRUE(headers.text().startsWith(q("Status=404"))) << headers.text().toStdString();
        EXPECT_TRUE(result.text().contains(q("none")));
    }
}

TEST(TOAut2JSON, PagingFollowsThreePagesAndStopsOnARepeat)
{
    // The first run walks through distinct next values until a reply has none. In the second run
    // every reply names p2, which would loop for ever without a check for repeats.
    for (const bool repeat : { false, true }) {
        HttpPeer peer;
        peer.handler = [&](const Recorded& r) {
            const QString page = r.queryValue(q("page"));
            if (repeat)
                return Answer { 200, R"({"items":[1],"next":"p2"})" };
            // The value in the request decides the reply, giving the chain p1 to p2 to p3. The
            // reply for p3 has no next member, and that ends the paging.
            if (page.isEmpty() || page == q("p1"))
                return Answer { 200, R"({"items":[1],"next":"p2"})" };
            if (page == q("p2"))
                return Answer { 200, R"({"items":[2],"next":"p3"})" };
            return Answer { 200, R"({"items":[3]})" };
        };
        TOAut2JSON engine;
        RestStringSink label, result;
        engine.LabelInfo = &label;
        engine.MemoResult = &result;
        // The row already holds p1, so the first address becomes "/list?x=1&page=p1". A start
        // value in the row is what makes Navigate follow further pages.
        auto table = paramTable({ { "RESPONSE", "next", q("p1"), "NEXTPAGE", "page" } });
        engine.tblParamGetPost = table.get();
        engine.Method = 2;
        engine.Navigate(peer.base() + q("/list?x=1{NEXTPAGE}"), QString());
        // The event loop has to run while pages are being followed, so the test waits on Paging()
        // before it counts the requests.
        spinUntil([&] { return !engine.Paging(); });
        if (!repeat) {
            ASSERT_EQ(peer.requests.size(), 3);
            EXPECT_EQ(peer.requests[0].queryValue(q("page")), q("p1"));
            EXPECT_EQ(peer.requests[1].queryValue(q("page")), q("p2"));
            EXPECT_EQ(peer.requests[2].queryValue(q("page")), q("p3"));
            EXPECT_TRUE(result.text().contains(q("3")));
            // The last reply has no next member, so the row is cleared and no stale page value
            // remains for a later Navigate.
            EXPECT_EQ(responseValue(*table, q("next")), QString());
        } else {
            // p1 was sent, then p2; the reply names p2 again, which is not sent twice.
            ASSERT_EQ(peer.requests.size(), 2);
            // The user is told which page value came back twice, not merely that the paging ended.
            EXPECT_TRUE(label.text().contains(q("p2"))) << label.text().toStdString();
        }
    }
}

TEST(TOAut2JSON, PagingStopsAfterItsBound)
{
    HttpPeer peer;
    int served = 0;
    peer.handler = [&](const Recorded&) {
        // Each reply names a value not seen before (n1, n2, n3 and so on), so the check for
        // repeats never applies and only the page limit can stop the run.
        ++served;
        return Answer { 200, "{\"next\":\"n" + QByteArray::number(served) + "\"}" };
    };
    TOAut2JSON engine;
    RestStringSink label;
    engine.LabelInfo = &label;
    // The limit counts the pages followed after the first one, so 4 allows five requests in all.
    engine.MaxPages = 4;
    auto table = paramTable({ { "RESPONSE", "next", q("n0"), "NEXTPAGE", "page" } });
    engine.tblParamGetPost = table.get();
    engine.Method = 2;
    engine.Navigate(peer.base() + q("/list?{NEXTPAGE}"), QString());
    spinUntil([&] { return !engine.Paging(); });
    EXPECT_EQ(peer.requests.size(), 5); // the first page and four next ones
    EXPECT_EQ(engine.PagesFollowed(), 4);
    EXPECT_TRUE(label.text().contains(q("4"))) << label.text().toStdString();
}

TEST(TOAut2JSON, FirstNavigateWithoutNextValueDoesNotPage)
{
    HttpPeer peer;
    peer.handler = [](const Recorded&) { return Answer { 200, R"({"next":"p2"})" }; };
    TOAut2JSON engine;
    // With an empty start value the {NEXTPAGE} mark is dropped and only one page is fetched. The
    // p2 from the reply is still stored in the row, ready for the next Navigate.
    auto table = paramTable({ { "RESPONSE", "next", q(""), "NEXTPAGE", "page" } });
    engine.tblParamGetPost = table.get();
    engine.Method = 2;
    engine.Navigate(peer.base() + q("/list{NEXTPAGE}"), QString());
    spinUntil([&] { return !engine.Paging(); });
    EXPECT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(responseValue(*table, q("next")), q("p2"));
}

TEST(TOAut2JSON, FileRowsUploadOnlyConfirmedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(q("up.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("file-content-77");
    // Closing flushes the text to disk before the engine opens the same path.
    file.close();
    HttpPeer peer;
    TOAut2JSON engine;
    engine.Method = 0;
    // The first row sends the file itself, and the second is a form field whose value BODY stands
    // for the engine's JsonBody, encoded as Base64.
    auto table
        = paramTable({ { "FILE", "doc", path }, { "MULTIPART-FIELD", "f", q("BODY"), "", "", 2 } });
    engine.tblParamGetPost = table.get();
    engine.JsonBody = QStringList { q("hello") };
    // A file row alone is not enough to upload: until its path is listed in ConfirmedFiles the
    // call throws, and nothing is sent, not even the other fields.
    EXPECT_THROW(engine.Navigate(peer.base() + q("/up"), QString()), plat::FileError);
    EXPECT_TRUE(peer.requests.isEmpty());
    engine.ConfirmedFiles = QStringList { path };
    engine.Navigate(peer.base() + q("/up"), QString());
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_TRUE(peer.requests[0].body.contains("file-content-77"));
    EXPECT_TRUE(peer.requests[0].body.contains(TOAut2JSON::EncodeBase64(q("hello")).toUtf8()));
    // A missing multipart file adds nothing; a missing FILE fails.
    auto missing = paramTable({ { "MULTIPART-FILE", "m", dir.filePath(q("none")) } });
    engine.tblParamGetPost = missing.get();
    engine.Navigate(peer.base() + q("/up"), QString());
    // The count includes the confirmed upload above, so 2 means that this request went out despite
    // the missing file.
    EXPECT_EQ(peer.requests.size(), 2);
}

TEST(TOAut2JSON, BatchExtractionOverTwoHundredRowsWithSomeFailing)
{
    HttpPeer peer;
    peer.handler = [](const Recorded& r) {
        const int id = r.queryValue(q("id")).toInt();
        // Ids that are multiples of 10 fail: 20 of the 200 rows, which leaves 180 good replies.
        if (id % 10 == 0)
            return Answer { 500, "{\"error\":1}" };
        return Answer { 200, QByteArray("{\"id\":") + QByteArray::number(id) + "}" };
    };
    plat::MemTable rows;
    rows.FieldDefs().Add(q("id"), plat::FieldType::ftInteger);
    rows.CreateDataSet();
    for (int i = 1; i <= 200; ++i)
        rows.AppendRecord({ i });
    TOAut2JSON engine;
    RestStringSink memo2;
    engine.Memo2 = &memo2;
    engine.FDMemTableResult = &rows;
    // The {id} in the address is filled from the column of that name, once per row of the result
    // table.
    engine.GetResult(peer.base() + q("/item?id={id}"));
    EXPECT_EQ(peer.requests.size(), 200);
    EXPECT_EQ(engine.BatchFailures(), 20);
    const QStringList lines = memo2.text().split(u'\n');
    // Each good reply adds two lines, its JSON and a comma, so 180 replies give 360. A line break
    // after the last comma would make the split return 361.
    EXPECT_EQ(lines.size(), 360);
    QSet<QString> seen;
    // The loop steps over pairs of lines and gathers the replies in a set, so the test does not
    // depend on the order in which they arrive. The set's size then proves that no reply was
    // written twice.
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        EXPECT_EQ(lines[i + 1], q(",")) << "the two lines of one reply stay together";
        seen.insert(lines[i]);
    }
    EXPECT_EQ(seen.size(), 180);
    EXPECT_TRUE(seen.contains(q("{\"id\":7}")));
    // The body of a failed request must not be mixed into the extracted data; failures show only
    // in BatchFailures().
    EXPECT_FALSE(seen.contains(q("{\"error\":1}")));
}

TEST(TOAut2JSON, BatchOverAnEmptyTableSendsNothing)
{
    plat::MemTable rows;
    rows.FieldDefs().Add(q("id"), plat::FieldType::ftInteger);
    rows.CreateDataSet();
    HttpPeer peer;
    TOAut2JSON engine;
    RestStringSink memo2;
    // Old text is put in first to show that a batch clears the memo even when there are no rows to
    // fetch.
    memo2.setText(q("old"));
    engine.Memo2 = &memo2;
    engine.FDMemTableResult = &rows;
    engine.GetResult(peer.base() + q("/item?id={id}"));
    EXPECT_TRUE(peer.requests.isEmpty());
    EXPECT_EQ(memo2.text(), QString());
}

// A server whose certificate nobody signed: the request fails, nothing is read as a reply.
TEST(TOAut2JSON, HttpsCertificatesAreVerified)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(q("key.pem"));
    const QString cert = dir.filePath(q("cert.pem"));
    QProcess openssl;
    openssl.start(q("openssl"),
        { q("req"), q("-x509"), q("-newkey"), q("rsa:2048"), q("-nodes"), q("-keyout"), key,
            q("-out"), cert, q("-days"), q("1"), q("-subj"), q("/CN=127.0.0.1") });
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);
    QFile certFile(cert), keyFile(key);
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    // This counts requests that arrive decrypted. If the client breaks off during the TLS
    // handshake, the handler below never sees any data and the count stays 0.
    int served = 0;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // The socket is also the context object of the connection, so the handler goes away
            // together with the socket it captured.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                socket->readAll();
                ++served;
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                socket->disconnectFromHost();
            });
        }
    });
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the address
    // below asks the server which one it got.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TOAut2JSON engine;
    RestStringSink result;
    engine.MemoResult = &result;
    engine.Method = 2;
    EXPECT_THROW(engine.Navigate(q("https://127.0.0.1:%1/x").arg(server.serverPort()), QString()),
        plat::Error);
    EXPECT_EQ(served, 0);
    EXPECT_EQ(result.text(), QString());
}

// ---- API files ----

QString apiFile(const QString& authBase, const QString& tokenUrl)
{
    // The file describes two steps. The browser step stores the returned code in @code, and the
    // token step sends it on and stores the tokens. A value starting with @ is a variable, filled
    // in when sent or assigned from a response. The redirect address names port 8080, but the
    // engine must replace it with the listener's real port. The scope contains a space and an
    // ampersand to test the encoding.
    return q(R"({"info":{"name":"t"},"authenticate-method":"OAUTH2",)"
             R"("ApiList":[{"URL":"https://api.example/v1","Nome":"one"}],)"
             R"("authenticate-item":[)"
             R"({"NAME":"authorise","response_from":"browser",)"
             R"("request":{"method":"GET","URL":")")
        + authBase
        + q(R"(/authorize","query":[{"KEY":"client_id","VALUE":"@client_id"},)"
            R"({"KEY":"redirect_uri","VALUE":"http://127.0.0.1:8080/callback"},)"
            R"({"KEY":"scope","VALUE":"read write&admin"}],"header":[]},)"
            R"("response":[{"KEY":"code","VALUE":"@code"}]},)"
            R"({"NAME":"token","request":{"method":"POST","URL":")")
        + tokenUrl
        + q(R"(","params":[{"KEY":"grant_type","VALUE":"authorization_code"},)"
            R"({"KEY":"code","VALUE":"@code"},{"KEY":"client_id","VALUE":"@client_id"},)"
            R"({"KEY":"redirect_uri","VALUE":"http://127.0.0.1:8080/callback"},)"
            R"({"KEY":"refresh_token","VALUE":"@refresh_token"}],"header":[]},)"
            R"("response":[{"KEY":"access_token","VALUE":"@access_token"},)"
            R"({"KEY":"token_type","VALUE":"@token_type"},)"
            R"({"KEY":"refresh_token","VALUE":"@refresh_token"}]}]})");
}

TEST(TOAut2JSON, ApiFileMissingAMemberLoadsNothingAndNamesIt)
{
    plat::ScopedScriptedUi ui;
    TOAut2JSON engine;
    // Loading asks for the user's variables in the TParamRequest dialog. The script accepts it
    // with no values; without an accepted answer the load returns false, as the next test shows.
    ui->answerDialog(q("TParamRequest"), { true, {} });
    ASSERT_TRUE(engine.LoadFromText(apiFile(q("http://a"), q("http://t"))));
    const int items = engine.getTableProject()->RecordCount();
    // Two is the number of entries under "authenticate-item": the browser step and the token step.
    ASSERT_EQ(items, 2);
    // The POST request has an address and headers but no "params" member, so the file is valid
    // JSON and fails only on its structure.
    const QString broken
        = q(R"({"info":1,"authenticate-item":[{"NAME":"x","request":{"method":"POST",)"
            R"("URL":"http://t","header":[]},"response":[]}]})");
    // The exception is caught by hand because its text matters: it has to name the missing member
    // so that the user can find it in the file.
    try {
        engine.LoadFromText(broken);
        FAIL() << "a file without params loaded";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(q("\"params\""))) << e.what();
    }
    EXPECT_EQ(engine.getTableProject()->RecordCount(), items) << "the first file stays";
    // Neither "info" nor "authenticate-item": rejected with a message.
    EXPECT_FALSE(engine.LoadFromText(q(R"({"other":1})")));
}

TEST(TOAut2JSON, LoadingRegistersVariablesOnceAndAsksForTheUsersOnes)
{
    plat::ScopedScriptedUi ui;
    TOAut2JSON engine;
    plat::MemTable list;
    list.FieldDefs().Add(q("URL"), plat::FieldType::ftWideString, 255);
    list.CreateDataSet();
    engine.tblListURL = &list;
    QString method;
    engine.OnSetAuth = [&](const QString& text) { method = text; };
    // The answer maps variable names to values, so the dialog's result is matched by name and not
    // by position.
    ui->answerDialog(q("TParamRequest"),
        { true, { { q("values"), QVariantMap { { q("@client_id"), q("cid-1") } } } } });
    ASSERT_TRUE(engine.LoadFromText(apiFile(q("http://a"), q("http://t"))));
    EXPECT_EQ(method, q("OAUTH2"));
    EXPECT_EQ(list.RecordCount(), 1);
    // Each variable used as a request value is registered once, although @client_id appears in
    // both steps. @access_token and @token_type occur only in responses and are not in the count.
    EXPECT_EQ(engine.getAllParams()->RecordCount(), 3); // @client_id, @code, @refresh_token
    EXPECT_EQ(variable(engine, q("@client_id")), q("cid-1"));
    // Cancelling the dialog makes the load return false without an exception.
    ui->answerDialog(q("TParamRequest"), { false, {} });
    EXPECT_FALSE(engine.LoadFromText(apiFile(q("http://a"), q("http://t"))));
}

// ---- The OAuth2 browser step ----

// The test's browser: follows the authorisation address (the peer answers with a redirect
// to the listener), or sends a request of its own to the listener.
class Browser {
public:
    QNetworkAccessManager manager;
    // Both lists grow in the order in which replies finish, not in the order of the calls, and the
    // entries at one index belong to the same reply.
    QList<int> statuses;
    QList<QByteArray> pages;
    // Returns at once; the request proceeds only while an event loop runs, here the one inside the
    // engine's Start() or spinUntil. A redirect is followed by the manager, so the recorded status
    // is that of the last address reached.
    void get(const QString& url)
    {
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            pages.append(reply->readAll());
            // The reply cannot be deleted directly here, because this code runs inside one of its
            // own signals.
            reply->deleteLater();
        });
    }
};

// Ties the engine, the listener, the peer as authorisation server and the browser together. The
// peer's handler captures this object's address, so a fixture must stay where it was created and
// not be copied or moved.
struct OAuthFixture {
    HttpPeer peer;
    TOAut2JSON engine;
    TWebModule1 listener;
    Browser browser;
    RestStringSink debug;
    QUrl address; // what the engine opened
    // While this is null the peer returns the state it was given, as a proper server does. Setting
    // it makes the redirect carry another state.
    QString redirectedState;
    int tokenCalls = 0;
    QByteArray tokenBody;
    // When false, only the first token reply contains a refresh token, as with servers that keep
    // the old one valid.
    bool rotate = true;

    OAuthFixture()
    {
        engine.RedirectListener = &listener;
        engine.MemoDebug = &debug;
        peer.handler = [this](const Recorded& r) {
            if (r.path() == "/authorize") {
                QUrl to(r.queryValue(q("redirect_uri")));
                QUrlQuery query;
                query.addQueryItem(q("code"), q("the-code-42"));
                query.addQueryItem(q("state"),
                    redirectedState.isNull() ? r.queryValue(q("state")) : redirectedState);
                to.setQuery(query);
                // The redirect goes to whatever redirect_uri the engine sent, so it reaches the
                // listener only if the engine put the listener's real port there.
                return Answer { 302, "", { { "Location", to.toEncoded() } } };
            }
            if (r.path() == "/token") {
                ++tokenCalls;
                tokenBody = r.body;
                // Tokens are numbered by call (at-1, at-2), so a test can tell which exchange a
                // stored token came from.
                QByteArray reply = R"({"access_token":"at-)" + QByteArray::number(tokenCalls)
                    + R"(","token_type":"Bearer")";
                if (rotate || tokenCalls == 1)
                    reply += R"(,"refresh_token":"rt-)" + QByteArray::number(tokenCalls) + '"';
                return Answer { 200, reply + '}' };
            }
            return Answer { 404, "{}" };
        };
    }
    void load()
    {
        plat::Ui::install(nullptr);
        auto scripted = std::make_unique<plat::ScriptedUi>();
        scripted->answerDialog(q("TParamRequest"),
            { true, { { q("values"), QVariantMap { { q("@client_id"), q("cid-1") } } } } });
        // The scripted dialog has to be installed before the load, which asks for @client_id, and
        // it is taken out again once the file is in.
        plat::Ui::install(std::move(scripted));
        ASSERT_TRUE(engine.LoadFromText(apiFile(peer.base(), peer.base() + q("/token"))));
        plat::Ui::install(nullptr);
    }
};

TEST(TOAut2JSON, BrowserStepAndTokenStepEndToEnd)
{
    OAuthFixture f;
    f.load();
    // The address is copied while the listener is open, because it is closed by the time Start()
    // returns.
    QHostAddress bound;
    // The engine calls this once the listener is bound, so its port is already known. The callback
    // only queues requests and returns; they are carried out while Start() waits for the redirect.
    f.engine.OpenBrowser = [&](const QString& url) {
        f.address = QUrl(url);
        bound = f.listener.address();
        // A stray request first: another path, then the right path without state, then a
        // wrong state. None of them ends the wait.
        const QString base = q("http://127.0.0.1:%1").arg(f.listener.port());
        f.browser.get(base + q("/favicon.ico"));
        f.browser.get(base + q("/callback?code=evil"));
        f.browser.get(base + q("/callback?code=evil&state=wrong"));
        // The right one goes once the three are answered (each refusal is counted before its
        // answer), however slow the machine.
        auto poll = new QTimer(&f.browser.manager);
        QObject::connect(poll, &QTimer::timeout, poll, [&f, url, poll] {
            if (f.browser.statuses.size() < 3)
                return;
            poll->stop();
            poll->deleteLater();
            f.browser.get(url);
        });
        poll->start(5);
        return true;
    };
    // Start() returns only after both steps have finished, which is why the variables can be read
    // directly below.
    f.engine.Start();
    EXPECT_TRUE(bound.isLoopback());
    EXPECT_FALSE(f.listener.IsListening()) << "the listener closes after its redirect";
    EXPECT_EQ(f.listener.Refused(), 3);
    EXPECT_EQ(variable(f.engine, q("@code")), q("the-code-42"));
    EXPECT_EQ(variable(f.engine, q("@access_token")), q("at-1"));
    EXPECT_EQ(variable(f.engine, q("@refresh_token")), q("rt-1"));

    const QUrlQuery sent(f.address);
    EXPECT_EQ(sent.queryItemValue(q("client_id")), q("cid-1"));
    // The query must be fully decoded here, since the ampersand in the scope is sent as %26 and
    // would otherwise stay encoded in the comparison.
    EXPECT_EQ(sent.queryItemValue(q("scope"), QUrl::FullyDecoded), q("read write&admin"));
    EXPECT_EQ(sent.queryItemValue(q("code_challenge_method")), q("S256"));
    const QUrl redirect(sent.queryItemValue(q("redirect_uri"), QUrl::FullyDecoded));
    // The port from the file has been replaced, while the path "/callback" is kept as written.
    EXPECT_NE(redirect.port(), 8080);
    EXPECT_EQ(redirect.path(), q("/callback"));
    EXPECT_FALSE(sent.queryItemValue(q("state")).isEmpty());

    // The code exchange carries the verifier of that challenge and the same redirect.
    const QString body = QString::fromUtf8(f.tokenBody);
    const int at = int(body.indexOf(q("\"code_verifier\": \"")));
    ASSERT_GE(at, 0) << body.toStdString();
    // 18 is the length of the text "code_verifier": " with its three quotes, the colon and the
    // space, so the copy starts at the verifier and runs to its closing quote.
    const QString verifier = body.mid(at + 18, body.indexOf(u'"', at + 18) - at - 18);
    // This is the S256 rule of PKCE: the challenge is the SHA-256 hash of the verifier in URL-safe
    // Base64 without padding. The server can check the exchange only if both come from the same
    // verifier.
    EXPECT_EQ(QString::fromLatin1(
                  QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
        sent.queryItemValue(q("code_challenge")));
    EXPECT_TRUE(body.contains(q("\"code\": \"the-code-42\"")));
    // JSON allows a slash to be written plain or as \/, so either form of the redirect address is
    // accepted.
    EXPECT_TRUE(body.contains(redirect.toString(QUrl::FullyEncoded).replace(u'/', q("\\/")))
        || body.contains(redirect.toString(QUrl::FullyEncoded)));

    // A second redirect after the wait reaches nothing.
    spinUntil([&] { return f.browser.statuses.size() == 4; });
    EXPECT_EQ(f.browser.statuses.mid(0, 3), (QList<int> { 400, 400, 400 }));
    EXPECT_EQ(f.browser.statuses[3], 200);
    // The closing page may be in Italian or in English, so a word from either is enough.
    EXPECT_TRUE(f.browser.pages[3].contains("chiusa") || f.browser.pages[3].contains("close"));

    // Tokens never appear in clear in the trace.
    EXPECT_FALSE(f.debug.text().contains(q("at-1")));
    EXPECT_FALSE(f.debug.text().contains(q("the-code-42")));
    EXPECT_FALSE(f.debug.text().contains(verifier)) << "the PKCE verifier is masked";
    EXPECT_TRUE(f.debug.text().contains(q("code_verifier"))) << "the exchange is traced";

    // A refresh keeps the refresh token the server does not rotate.
    f.rotate = false;
    // The second token reply has no refresh_token member. The access token moves on to at-2 while
    // @refresh_token keeps rt-1; clearing it would make the next refresh impossible.
    f.engine.RefreshToken();
    EXPECT_EQ(variable(f.engine, q("@access_token")), q("at-2"));
    EXPECT_EQ(variable(f.engine, q("@refresh_token")), q("rt-1"));
    EXPECT_TRUE(f.tokenBody.contains("rt-1"));
}

TEST(TOAut2JSON, BrowserStepWithTheWrongStateTimesOutAndCloses)
{
    OAuthFixture f;
    f.load();
    f.redirectedState = q("forged");
    // A refused redirect does not end the wait, so this test always runs into the time limit; 1.5
    // seconds keeps it short.
    f.engine.BrowserTimeoutMs = 1500;
    f.engine.OpenBrowser = [&](const QString& url) {
        f.browser.get(url);
        return true;
    };
    EXPECT_THROW(f.engine.Start(), plat::Error);
    EXPECT_FALSE(f.listener.IsListening());
    EXPECT_EQ(f.tokenCalls, 0) << "the token step does not run on a refused redirect";
    EXPECT_EQ(variable(f.engine, q("@code")), QString());
    EXPECT_FALSE(f.engine.IsRunning());
}

TEST(TOAut2JSON, BrowserStepCanBeCancelled)
{
    OAuthFixture f;
    f.load();
    f.engine.OpenBrowser = [&](const QString&) {
        // The cancel is delayed so that it arrives after this callback has returned and Start() is
        // waiting. It can fire only because that wait runs the event loop.
        QTimer::singleShot(50, [&f] { f.engine.Cancel(); });
        return true;
    };
    EXPECT_THROW(f.engine.Start(), plat::Error);
    EXPECT_FALSE(f.listener.IsListening());
    EXPECT_EQ(f.tokenCalls, 0);
}

TEST(TOAut2JSON, ListenerPortInUseIsAClearError)
{
    QTcpServer taken;
    // The socket keeps the port occupied until the end of the test, so the listener cannot bind
    // it.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    OAuthFixture f;
    f.load();
    f.listener.Port = taken.serverPort();
    bool opened = false;
    // The assignment also supplies the return value, so a call would both be recorded and report
    // success.
    f.engine.OpenBrowser = [&](const QString&) { return opened = true; };
    try {
        f.engine.Start();
        FAIL() << "a port in use was bound";
    } catch (const plat::Error& e) {
        // The message has to contain the port number, since the user needs it to find what is
        // holding the port.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::number(taken.serverPort())));
    }
    // The port must be bound before the browser opens; otherwise the user could log in and be
    // redirected to an address where nothing answers.
    EXPECT_FALSE(opened);
}

TEST(TOAut2JSON, ARequestStepAnsweredOtherThan2xxStopsTheRun)
{
    HttpPeer peer;
    peer.handler = [](const Recorded& r) {
        // The error reply also carries an access_token, to check that a refused answer is neither
        // used by the second step nor quoted in the error message.
        if (r.path() == "/first")
            return Answer { 401, R"({"error":"denied","access_token":"leak-1"})" };
        return Answer { 200, "{}" };
    };
    plat::ScopedScriptedUi ui;
    TOAut2JSON engine;
    // The second step sends the variable that the first one should have filled, so going on after
    // a failure would send a request with no valid token.
    const QString file = q(R"({"info":1,"authenticate-item":[)"
                           R"({"NAME":"one","request":{"method":"POST","URL":")")
        + peer.base()
        + q(R"(/first","params":[{"KEY":"a","VALUE":"1"}],"header":[]},)"
            R"("response":[{"KEY":"access_token","VALUE":"@access_token"}]},)"
            R"({"NAME":"two","request":{"method":"POST","URL":")")
        + peer.base()
        + q(R"(/second","params":[{"KEY":"t","VALUE":"@access_token"}],"header":[]},)"
            R"("response":[{"KEY":"x","VALUE":"@x"}]}]})");
    ui->answerDialog(q("TParamRequest"), { true, {} });
    ASSERT_TRUE(engine.LoadFromText(file));
    try {
        engine.Start();
        FAIL() << "a 401 was taken for success";
    } catch (const plat::Error& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(q("401"))) << e.what();
        EXPECT_FALSE(text.contains(q("leak-1"))) << e.what();
    }
    // Exactly one request shows that the run stopped at the first step and never reached the
    // second address.
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(peer.requests[0].body, R"({"a": "1"})");
}

} // namespace
