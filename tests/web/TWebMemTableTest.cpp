#include "web/core/TWebMemTable.h"
#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/ScriptedUi.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/JsonTree.h"
#include "web/core/RemoteTableFields.h"
#include "web/core/RemoteTableWire.h"
#include "web/core/TAES256.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace twebmemtabletest {

using remoteserver::RemoteTableServer;
using testsupport::q;

// A server over a fresh SQLite file and a table configured to reach it.
struct Bench {
    Bench()
        : server(dir.filePath(q("remote.db")))
    {
        table.FitsRest(server.connection(), QString());
        // The table keeps a pointer to the Bench's own cipher, so a test can set a key or Type
        // after construction and the next request uses it.
        table.bDES = &cipher;
    }
    // Table "nums" with ids 1..n and their text.
    void numbers(int n)
    {
        server.exec(q("CREATE TABLE nums (id INTEGER, label VARCHAR(20))"));
        QSqlDatabase db = server.db();
        // One transaction around all the inserts: SQLite would otherwise commit each row to the
        // file separately, which is very slow for the 80000 rows one test asks for.
        db.transaction();
        QSqlQuery ins(db);
        ins.prepare(q("INSERT INTO nums VALUES (?, ?)"));
        for (int i = 1; i <= n; ++i) {
            ins.addBindValue(i);
            ins.addBindValue(QStringLiteral("n%1").arg(i));
            ins.exec();
        }
        db.commit();
    }
    // Reads the ids by walking the table, then puts the cursor back on the bookmarked row, so a
    // check does not disturb the position a test has set up. A table that is not open gives an
    // empty list, so a failed query shows up as a mismatch and not as an error here.
    QList<qint64> ids()
    {
        QList<qint64> out;
        if (!table.Active())
            return out;
        const plat::Bookmark at = table.GetBookmark();
        for (table.First(); !table.Eof(); table.Next())
            out << table.FieldByName(q("id"))->AsLargeInt();
        table.GotoBookmark(at);
        return out;
    }
    bool query(const QString& sql)
    {
        // Replaces the whole SQL text, so a second call on the same table starts from its own
        // statement and not from lines left by the first.
        table.SQL = QStringList { sql };
        return table.wGet(true);
    }

    // The declaration order matters: members are built from top to bottom, and the server's file
    // lies in dir. Destruction runs the other way, so the table goes first, while the cipher it
    // points to and the server it may still be talking to exist, and the folder goes last.
    QTemporaryDir dir;
    RemoteTableServer server;
    TAES256 cipher;
    TWebMemTable table;
};

// Both ends are included, and a "to" below "from" gives an empty list: range(1, 3) is 1, 2, 3 and
// range(1, 0) is empty. The paging test relies on this when a failed run may have loaded any
// number of rows.
QList<qint64> range(int from, int to)
{
    QList<qint64> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

TEST(RemoteTableWire, FixURLQueryEscapesEveryValueAndKeepsTheTrimSteps)
{
    // The percent sign is itself escaped, so "%2B" becomes "%252B" and text that already looks
    // escaped survives one decoding. Line breaks are handled before escaping: the inner one in the
    // SELECT case turns into a single space and the trailing one disappears. Letters go out as one
    // Windows-1252 byte each, so the euro sign is %80 and not the three bytes UTF-8 would give.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "SELECT a*b/c FROM t WHERE x LIKE '10%'",
            "SELECT%20a%2Ab%2Fc%20FROM%20t%20WHERE%20x%20LIKE%20%2710%25%27" },
        { "a+b", "a%2Bb" },
        { "%2B", "%252B" },
        { "SELECT *\r\nFROM T\r\n", "SELECT%20%2A%20FROM%20T" },
        { "  x\r", "x" },
        { "a&b=c#d?e", "a%26b%3Dc%23d%3Fe" },
        { "caf\u00e9 \u20ac", "caf%E9%20%80" },
        { "-._~", "-._~" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(remotetable::FixURLQuery(q(c.in)), q(c.out)) << c.in;
    // A character with no place in that single-byte set must raise an error; replacing it silently
    // would run a different query from the one written.
    EXPECT_THROW(remotetable::FixURLQuery(q("SELECT '\u4e2d'")), plat::Error);
}

// Puts the characters that separate URL parameters into the SQL, a bound value and the profile
// name, and expects each to reach the server as plain content.
TEST(RemoteTableWire, EveryValueArrivesAsWrittenAndAddsNoParameter)
{
    Bench b;
    b.server.exec(q("CREATE TABLE t (v TEXT)"));
    b.server.profiles = { q("p") };
    b.table.ProfileRest = q("pro&file=x");
    b.table.RemoteLocalSQL = q("0");
    const QString value = q("O'Brien & Co #1 + 2 = 3 caf\u00e9");
    b.table.AddParams(q("v"), value);
    ASSERT_TRUE(b.query(q("SELECT :v AS v, '#&+=' AS w FROM (SELECT 1)")))
        << b.table.LastError.toStdString();
    const remoteserver::Request& r = b.server.received.last();
    EXPECT_EQ(r.command, q("SELECT :v AS v, '#&+=' AS w FROM (SELECT 1)"));
    EXPECT_EQ(r.values.value(q("v")), value);
    EXPECT_EQ(r.values.value(q("ApyKey")), b.server.apiKey);
    EXPECT_EQ(r.values.value(q("ProfileQVRest")), q("pro&file=x"));
    EXPECT_EQ(r.values.value(q("QV")), q("1"));
    // The exact key list is the real check: an unescaped ampersand in the profile would add a key
    // "file". It also shows that the RemoteLocalSQL value "0" was left out of the request.
    EXPECT_EQ(r.values.keys(), (QStringList { q("ApyKey"), q("ProfileQVRest"), q("QV"), q("v") }));
    EXPECT_EQ(b.table.FieldByName(q("v"))->AsString(), value);
    EXPECT_EQ(b.table.FieldByName(q("w"))->AsString(), q("#&+="));
}

TEST(RemoteTableWire, ProfileAndLocalSqlOfZeroOrBlankAreNotSent)
{
    // A new Bench for each value, so last() cannot be a request made with the previous setting.
    for (const char* none : { "", " ", "0" }) {
        Bench b;
        b.table.ProfileRest = q(none);
        b.table.RemoteLocalSQL = q(none);
        ASSERT_TRUE(b.query(q("SELECT 1 AS one")));
        EXPECT_FALSE(b.server.received.last().values.contains(q("ProfileQVRest"))) << none;
        EXPECT_FALSE(b.server.received.last().values.contains(q("RemoteLocalSQL"))) << none;
    }
}

TEST(RemoteTableWire, FitsRestSplitsTheConnectionText)
{
    const QChar sep(0x0004);
    TWebMemTable t;
    t.ApyKey = q("old");
    t.FitsRest(q("http://h") + sep + q("81") + sep + q("key"), q("prof"));
    EXPECT_EQ(t.URL, q("http://h:81/"));
    EXPECT_EQ(t.ApyKey, q("key"));
    EXPECT_EQ(t.ProfileRest, q("prof"));
    t.ApyKey = q("old");
    // Empty pieces do not keep their place. With two separators in a row the key text becomes the
    // second piece and goes into the URL, and ApyKey is not written at all, which is why it is
    // reset to "old" just before.
    t.FitsRest(q("http://h") + sep + sep + q("key"), QString());
    EXPECT_EQ(t.URL, q("http://h:key/"));
    EXPECT_EQ(t.ApyKey, q("old"));
}

TEST(RemoteTableWire, EncryptedQueryCarriesOnlyTheCipherText)
{
    Bench b;
    b.cipher.SetKey(q("server phrase"));
    // Read back through Key() after SetKey, and not copied from the phrase, so the two sides agree
    // whatever form the cipher stores it in.
    b.server.passPhrase = b.cipher.Key();
    b.cipher.Type = TAES256Type::t256Cript;
    b.numbers(3);
    ASSERT_TRUE(b.query(q("SELECT * FROM nums ORDER BY id"))) << b.table.LastError.toStdString();
    EXPECT_EQ(b.ids(), range(1, 3));
    // Looks at the raw request target, before the server decrypts anything, because only this
    // shows what travels over the connection. Parameter names count as well as values: neither
    // ApyKey nor the word SELECT may be readable in it.
    const QByteArray target = b.server.peer.requests.last().target;
    EXPECT_TRUE(target.startsWith("/query?query=")) << target.constData();
    EXPECT_FALSE(target.contains("ApyKey")) << target.constData();
    EXPECT_FALSE(target.contains("SELECT")) << target.constData();
}

// Runs one query through combinations of compression, cipher type and TipoLista. The rows must be
// equal in all of them; only the extra columns around the rows may differ, and the "hidden" flag
// says whether the edit state column is expected.
TEST(RemoteTableWire, ReplyFormsAllGiveTheSameRows)
{
    const struct {
        bool compress;
        TAES256Type type;
        int side;
        bool hidden;
    } cases[] = {
        { false, TAES256Type::t256None, 0, true },
        { true, TAES256Type::t256None, 0, false },
        { true, TAES256Type::t256None, 1, true },
        { true, TAES256Type::t256CompressCript, 0, false },
        { true, TAES256Type::t256CompressCript, 1, true },
        { false, TAES256Type::t256Cript, 0, true },
    };
    for (const auto& c : cases) {
        Bench b;
        b.numbers(4);
        if (c.type != TAES256Type::t256None) {
            b.cipher.SetKey(q("p"));
            b.server.passPhrase = b.cipher.Key();
        }
        b.cipher.Type = c.type;
        b.table.Compress = c.compress;
        b.table.TipoLista = c.side;
        b.table.Chiave = q("id");
        ASSERT_TRUE(b.query(q("SELECT * FROM nums ORDER BY id")))
            << b.table.LastError.toStdString();
        EXPECT_EQ(b.ids(), range(1, 4));
        b.table.First();
        EXPECT_EQ(b.table.FieldByName(q("label"))->AsString(), q("n1"));
        const plat::Field* state = b.table.FindField(remotetable::editStateField());
        // The state column is missing only when the reply is compressed and TipoLista is 0. OLD_id
        // follows a narrower rule and needs compression together with a non-zero TipoLista, so the
        // uncompressed cases have the state column but no OLD_id.
        EXPECT_EQ(state != nullptr, c.hidden) << c.compress << " " << c.side;
        if (state) {
            EXPECT_FALSE(state->Visible());
        }
        EXPECT_EQ(b.table.FindField(q("OLD_id")) != nullptr, c.compress && c.side != 0);
    }
}

TEST(RemoteTableWire, ErrorFormsFailTheQueryWithTheirText)
{
    // The text kept in LastError depends on the form of the error: a plain ERROR reply is kept
    // whole, an "Internal Application Error" is taken out of its object, and a RESULT error keeps
    // the object around it. An empty array and a text that is not JSON fail with LastError empty,
    // so callers must go by the result of the query and not by the text.
    const struct {
        QByteArray body;
        const char* error;
    } cases[] = {
        { "ERROR: no such table: x", "ERROR: no such table: x" },
        { "[{\"a\":\"Internal Application Error\"}]", "Internal Application Error" },
        { "[{\"RESULT\":\"error: bad\"}]", "{\"RESULT\":\"error: bad\"}" },
        { "[]", "" },
        { "not json", "" },
    };
    for (const auto& c : cases) {
        Bench b;
        const QByteArray body = c.body;
        b.server.intercept = [body](const remoteserver::Request&) {
            return std::optional<httppeer::Answer>(httppeer::Answer { 200, body });
        };
        b.table.LastError = QString();
        EXPECT_FALSE(b.query(q("SELECT 1 AS a")));
        EXPECT_EQ(b.table.LastError, q(c.error));
        EXPECT_FALSE(b.table.Active());
        // A failed query must also undo any DisableControls it made; otherwise views bound to the
        // table would stay frozen after the error.
        EXPECT_FALSE(b.table.ControlsDisabled());
    }
}

TEST(RemoteTableWire, WrongKeysAndDamagedRepliesAreErrorsNamingTheRequest)
{
    {
        Bench b;
        b.server.apiKey = q("other");
        EXPECT_FALSE(b.query(q("SELECT 1 AS a")));
        EXPECT_TRUE(b.table.LastError.contains(q("error:"))) << b.table.LastError.toStdString();
    }
    {
        Bench b;
        b.numbers(2);
        b.cipher.SetKey(q("server"));
        // The server takes its phrase between the two SetKey calls. There is only one cipher
        // object, so with the second call placed first both sides would share a key and the reply
        // would decrypt.
        b.server.passPhrase = b.cipher.Key();
        b.cipher.SetKey(q("client"));
        b.cipher.Type = TAES256Type::t256CompressCript;
        b.table.Compress = true;
        EXPECT_FALSE(b.query(q("SELECT * FROM nums")));
        EXPECT_FALSE(b.table.LastError.isEmpty());
    }
    {
        Bench b;
        // With Compress on, a reply that cannot be parsed does leave a text, and it starts with
        // the name of the request that failed, so the user can tell which call went wrong.
        b.table.Compress = true;
        b.server.intercept = [](const remoteserver::Request&) {
            return std::optional<httppeer::Answer>(httppeer::Answer { 200, "{\"format\": broken" });
        };
        EXPECT_FALSE(b.query(q("SELECT 1 AS a")));
        EXPECT_TRUE(b.table.LastError.startsWith(q("the data query:")))
            << b.table.LastError.toStdString();
    }
}

// An error text can end up on screen or in a log, so neither the key nor the name of its parameter
// may appear in it, even though the failing URL contains both.
TEST(RemoteTableWire, TheApiKeyNeverAppearsInAnError)
{
    Bench b;
    b.server.intercept = [](const remoteserver::Request&) {
        return std::optional<httppeer::Answer>(httppeer::Answer { 0 });
    };
    // The intercepted request gets no reply, so this timeout, in milliseconds, is what ends the
    // query. A short one keeps the test quick.
    b.table.Timeout = 300;
    EXPECT_FALSE(b.query(q("SELECT 1")));
    EXPECT_FALSE(b.table.LastError.isEmpty());
    EXPECT_FALSE(b.table.LastError.contains(q("k&y"))) << b.table.LastError.toStdString();
    EXPECT_FALSE(b.table.LastError.contains(q("ApyKey"))) << b.table.LastError.toStdString();

    // A second table with a key of its own points to port 1 of the local machine, where no test
    // server is started, so the failure comes from another place than the wait above.
    TWebMemTable closed;
    closed.FitsRest(
        q("http://127.0.0.1") + QChar(0x0004) + q("1") + QChar(0x0004) + q("secretkey"), {});
    closed.SQL = QStringList { q("SELECT 1") };
    EXPECT_FALSE(closed.wGet(true));
    EXPECT_FALSE(closed.LastError.isEmpty());
    EXPECT_FALSE(closed.LastError.contains(q("secretkey"))) << closed.LastError.toStdString();
}

// Builds a header with one column for each field type. A header value is "ordinal;size", and the
// names run down from c99 for ordinal 0, so a reader that sorted its columns by name would reverse
// them and fail the loop below.
TEST(RemoteTableWire, HeaderAndRowReadersKnowAllFiftyTwoOrdinalsWithNulls)
{
    // Columns in descending name order: the reader keeps the header's order.
    QStringList header;
    QStringList nulls;
    for (int i = 0; i < plat::fieldTypeCount; ++i) {
        const QString name = QStringLiteral("c%1").arg(99 - i);
        // Ordinal 1 alone gets a size, 10, which shows that the number after the semicolon reaches
        // the field and is not confused with the ordinal.
        header << QStringLiteral("\"%1\":\"%2;%3\"").arg(name).arg(i).arg(i == 1 ? 10 : 0);
        nulls << QStringLiteral("\"%1\":null").arg(name);
    }
    plat::MemTable t;
    remotetable::readHeader(parseJson(u'{' + header.join(u',') + u'}'), t, true);
    // The two columns beyond the declared ones are the edit state and the edit mask, added because
    // the last argument of readHeader is true. The mask column is one character wider than the
    // number of data columns.
    ASSERT_EQ(t.FieldCount(), plat::fieldTypeCount + 2);
    for (int i = 0; i < plat::fieldTypeCount; ++i) {
        EXPECT_EQ(int(t.Fields(i)->DataType()), i);
        EXPECT_EQ(t.Fields(i)->FieldName(), QStringLiteral("c%1").arg(99 - i));
    }
    EXPECT_EQ(t.Fields(1)->Size(), 10);
    EXPECT_EQ(t.FieldByName(remotetable::editMaskField())->Size(), plat::fieldTypeCount + 1);
    remotetable::readRow(parseJson(u'{' + nulls.join(u',') + u'}'), t,
        QString(plat::fieldTypeCount, QLatin1Char('0')), 1);
    // A member with no matching column is skipped without an error, and the columns the row does
    // not mention need no value. The column c96 is ordinal 99 - 96 = 3.
    remotetable::readRow(parseJson(q("{\"nope\": 1, \"c96\": 7}")), t, QString(), 2);
    ASSERT_EQ(t.RecordCount(), 2);
    t.First();
    // An auto-increment column numbers its rows itself.
    for (int i = 0; i < plat::fieldTypeCount; ++i) {
        if (t.Fields(i)->DataType() != plat::FieldType::ftAutoInc) {
            EXPECT_TRUE(t.Fields(i)->IsNull()) << i;
        }
    }
    EXPECT_EQ(t.FieldByName(remotetable::editStateField())->AsInteger(), 0);
    t.Next();
    EXPECT_EQ(t.FieldByName(q("c96"))->AsInteger(), 7);

    // Ordinals start at 0, so 52 is the first one past the end. The second header has no
    // "number;number" form at all. Both must throw, since a guessed type would misread every value
    // of the column.
    EXPECT_THROW(remotetable::readHeader(parseJson(q("{\"x\": \"52;0\"}")), t, false), plat::Error);
    EXPECT_THROW(remotetable::readHeader(parseJson(q("{\"x\": \"int\"}")), t, false), plat::Error);
}

TEST(RemoteTableWire, AValueNotOfItsColumnsTypeFailsTheQueryNamingIt)
{
    Bench b;
    b.server.intercept = [](const remoteserver::Request&) {
        return std::optional<httppeer::Answer>(
            httppeer::Answer { 200, "[{\"n\":\"3;0\"},{\"n\":1},{\"n\":\"12abc\"}]" });
    };
    EXPECT_FALSE(b.query(q("SELECT 1")));
    // Rows are counted from 1 after the header element, so the bad value in the third element of
    // the reply is reported as row 2.
    EXPECT_TRUE(b.table.LastError.contains(q("row 2, column n")))
        << b.table.LastError.toStdString();
}

TEST(RemoteTableWire, ValuesSurviveEveryFormWhateverTheLocale)
{
    // A default-constructed QLocale takes the default in force at that moment, so it has to be
    // created before setDefault changes it. Italian writes the decimal separator as a comma, which
    // breaks any conversion that follows the locale: 0.1 would not read back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    for (const bool compress : { false, true }) {
        Bench b;
        b.server.exec(q("CREATE TABLE v (id INTEGER, big BIGINT, r DOUBLE, s SINGLE, d DATE, "
                        "ts DATETIME, ok BOOLEAN, t VARCHAR(10))"));
        // 9007199254740993 is 2 to the power 53 plus 1, the first whole number a double cannot
        // hold. If it passed through a double on the way it would come back ending in 992.
        b.server.exec(q("INSERT INTO v VALUES (1, 9007199254740993, 0.1, 1.5, '2024-02-29', "
                        "'2024-02-29T13:14:15.123', 1, 'x')"));
        b.server.exec(q("INSERT INTO v VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        b.table.Compress = compress;
        ASSERT_TRUE(b.query(q("SELECT * FROM v ORDER BY id"))) << b.table.LastError.toStdString();
        b.table.First();
        EXPECT_EQ(b.table.FieldByName(q("big"))->AsLargeInt(), 9007199254740993LL) << compress;
        EXPECT_DOUBLE_EQ(b.table.FieldByName(q("r"))->AsFloat(), 0.1);
        EXPECT_EQ(b.table.FieldByName(q("s"))->DataType(), plat::FieldType::ftSingle);
        EXPECT_DOUBLE_EQ(b.table.FieldByName(q("s"))->AsFloat(), 1.5);
        EXPECT_EQ(b.table.FieldByName(q("d"))->AsDate(), QDate(2024, 2, 29));
        EXPECT_EQ(b.table.FieldByName(q("ts"))->AsDateTime(),
            QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 123)));
        EXPECT_TRUE(b.table.FieldByName(q("ok"))->AsBoolean());
        b.table.Next();
        for (const char* name : { "big", "r", "s", "d", "ts", "ok", "t" })
            EXPECT_TRUE(b.table.FieldByName(q(name))->IsNull()) << name << " " << compress;
    }
    QLocale::setDefault(saved);
}

TEST(RemoteTableWire, RowCountAsksWithTheAliasAndReadsBothForms)
{
    for (const bool compress : { false, true }) {
        Bench b;
        b.numbers(7);
        b.table.Compress = compress;
        // The closing semicolon must be removed before the text goes inside the parentheses, or
        // the COUNT statement would be cut in two. The alias after them is required by several
        // database servers.
        EXPECT_EQ(b.table.GetNumRecordInQuery(q("SELECT id FROM nums ORDER BY id;")), 7);
        EXPECT_EQ(b.server.received.last().command,
            q("SELECT COUNT(*) FROM (SELECT id FROM nums ORDER BY id) AS t"));
        const int before = int(b.server.received.size());
        // Only a query that returns rows can be counted. An UPDATE, even behind a leading space,
        // gives 0 without contacting the server, so it cannot be executed by accident through this
        // call.
        EXPECT_EQ(b.table.GetNumRecordInQuery(q(" UPDATE nums SET id = 1")), 0);
        EXPECT_EQ(b.server.received.size(), before);
    }
}

TEST(RemoteTableWire, TableNamesInEveryForm)
{
    const struct {
        bool compress;
        TAES256Type type;
    } cases[] = { { false, TAES256Type::t256None }, { true, TAES256Type::t256None },
        { true, TAES256Type::t256CompressCript }, { false, TAES256Type::t256Cript } };
    for (const auto& c : cases) {
        Bench b;
        b.numbers(1);
        b.server.exec(q("CREATE TABLE \"o'ther\" (x INTEGER)"));
        if (c.type != TAES256Type::t256None) {
            b.cipher.SetKey(q("p"));
            b.server.passPhrase = b.cipher.Key();
        }
        b.cipher.Type = c.type;
        b.table.Compress = c.compress;
        QStringList names = b.table.GetTableNames();
        // The order in which the server lists its tables is not part of the check, so the names
        // are sorted first. The quote in one name tests that it survives each reply form.
        names.sort();
        EXPECT_EQ(names, (QStringList { q("nums"), q("o'ther") })) << c.compress;
    }
    Bench b;
    b.server.apiKey = q("x");
    // Here a refused request throws, where GetProfiliRest returns an empty list and fills
    // LastError; an empty result from this method therefore does mean a database without tables.
    EXPECT_THROW(b.table.GetTableNames(), plat::Error);
}

// Opening the master is enough to open the detail: its :NAME parameter is filled from the column
// of that name in the master's first row, and the value travels as a parameter, so the quote needs
// no doubling.
TEST(RemoteTableWire, DetailFollowsTheMasterRowWithAQuoteInItsValue)
{
    Bench b;
    b.server.exec(q("CREATE TABLE cust (ID INTEGER, NAME TEXT)"));
    b.server.exec(q("INSERT INTO cust VALUES (7, 'O''Brien'), (8, NULL)"));
    b.server.exec(q("CREATE TABLE orders (id INTEGER, NAME TEXT)"));
    b.server.exec(q("INSERT INTO orders VALUES (1, 'O''Brien'), (2, 'Smith'), (3, 'O''Brien')"));
    TWebMemTable detail;
    detail.FitsRest(b.server.connection(), QString());
    detail.SQL = QStringList { q("SELECT * FROM orders WHERE NAME = :NAME ORDER BY id") };
    b.table.DetailDataSet = &detail;
    ASSERT_TRUE(b.query(q("SELECT * FROM cust ORDER BY ID")));
    // Only the column the detail's SQL mentions becomes a parameter; the master's ID column is not
    // in the list.
    EXPECT_EQ(detail.Parametri, QStringList { q("NAME=O'Brien") });
    ASSERT_TRUE(detail.Active());
    QList<qint64> ids;
    for (detail.First(); !detail.Eof(); detail.Next())
        ids << detail.FieldByName(q("id"))->AsLargeInt();
    EXPECT_EQ(ids, (QList<qint64> { 1, 3 }));
}

// The mask holds one character per data column in column order, "0" for untouched and "1" for
// edited. With id and label, changing the label turns "00" into "01".
TEST(RemoteTableWire, EditingOneColumnMarksOnlyThatColumn)
{
    Bench b;
    b.numbers(2);
    ASSERT_TRUE(b.query(q("SELECT * FROM nums ORDER BY id")));
    b.table.First();
    EXPECT_EQ(b.table.FieldByName(remotetable::editMaskField())->AsString(), q("00"));
    b.table.Edit();
    b.table.FieldByName(q("label"))->setAsString(q("changed"));
    b.table.Post();
    EXPECT_EQ(b.table.FieldByName(remotetable::editMaskField())->AsString(), q("01"));
}

// ---- Paging ----

enum class Fault { None, TimeoutOnce, FailForGood, NewQuery };

TEST(RemoteTablePaging, TheReplyLimitCountsEachPage)
{
    testsupport::ScopedFolders folders;
    // The limit is read from the settings in MiB, so 1 is the 1048576 bytes the error names.
    // Written as plain objects such as {"id":80000,"label":"n80000"}, the rows take about 30 bytes
    // each: over 2 MB for all of them, but only about 150 KB for a page of 5000.
    plat::SettingsStore().writeInteger(q("Software\\Brenvale\\Tessiro\\Http"), q("MaxReplyMiB"), 1);
    Bench b;
    b.numbers(80000);
    // All the rows in one reply are over the limit: refused, with the limit and the size.
    EXPECT_FALSE(b.query(q("SELECT * FROM nums ORDER BY id")));
    EXPECT_TRUE(b.table.LastError.contains(q("larger than the limit of 1048576 bytes")))
        << b.table.LastError.toStdString();
    // In pages each reply is under it, and every row arrives in order.
    b.table.PageSize = 5000;
    b.table.ThreadCount = 3;
    b.table.Timeout = 5000;
    ASSERT_TRUE(b.query(q("SELECT * FROM nums ORDER BY id"))) << b.table.LastError.toStdString();
    EXPECT_TRUE(b.table.WaitPaging()) << b.table.LastError.toStdString();
    EXPECT_EQ(b.ids(), range(1, 80000));
}

// Covers paging in the background, where worker threads fetch pages that can finish in any order
// while the table must still receive them in sequence. The cases include no paging (page size 0),
// a last page that is not full, a row count that fits one page exactly, a single thread, and three
// kinds of disturbance.
TEST(RemoteTablePaging, PagesArriveWholeAndInOrder)
{
    const struct {
        int rows;
        int pageSize;
        int threads;
        Fault fault;
        bool ok;
    } cases[] = {
        { 10, 0, 5, Fault::None, true },
        { 2500, 1000, 5, Fault::None, true },
        { 10000, 1000, 5, Fault::None, true },
        { 3000, 1000, 1, Fault::None, true },
        { 1000, 1000, 5, Fault::None, true },
        { 2999, 300, 3, Fault::TimeoutOnce, true },
        { 2500, 500, 2, Fault::FailForGood, false },
        { 4000, 500, 4, Fault::NewQuery, true },
    };
    for (const auto& c : cases) {
        Bench b;
        b.numbers(c.rows);
        b.table.Compress = true;
        b.table.PageSize = c.pageSize;
        b.table.ThreadCount = c.threads;
        b.table.Timeout = 2000;
        TMemoReport log;
        b.table.MemoInfo = &log;
        int held = 0;
        // The disturbed page is the third one, so there are whole pages before it and, in the
        // fault cases, more after it. With 300 rows a page it is the page at offset 600.
        const int faultOffset = c.pageSize * 2;
        if (c.fault == Fault::TimeoutOnce)
            b.server.intercept = [&held, faultOffset](const remoteserver::Request& r) {
                // The count goes up only for requests at the fault offset, since the right side of
                // && is not evaluated for the others. The first such request is left waiting until
                // the timeout and the second is answered, so held ends at 2.
                if (r.values.value(q("offset")).toInt() == faultOffset && held++ == 0)
                    return std::optional<httppeer::Answer>(httppeer::Answer { 0 });
                return std::optional<httppeer::Answer>();
            };
        if (c.fault == Fault::FailForGood)
            b.server.intercept = [faultOffset](const remoteserver::Request& r) {
                if (r.values.value(q("offset")).toInt() == faultOffset)
                    return std::optional<httppeer::Answer>(
                        httppeer::Answer { 200, "ERROR: page lost" });
                return std::optional<httppeer::Answer>();
            };
        const QString info = QStringLiteral("rows %1 page %2").arg(c.rows).arg(c.pageSize);
        // The query succeeds even when a later page is going to fail, because wGet returns after
        // the first page. The outcome of the rest is known only from WaitPaging.
        ASSERT_TRUE(b.query(q("SELECT * FROM nums ORDER BY id"))) << info.toStdString();
        if (c.fault == Fault::NewQuery) {
            // A second query while the pages of the first are on their way.
            b.table.PageSize = 0;
            ASSERT_TRUE(b.query(q("SELECT * FROM nums WHERE id <= 3 ORDER BY id")));
            EXPECT_TRUE(b.table.WaitPaging());
            // Keeps the event loop running for a while after the second query, so a late page of
            // the first one has its chance to arrive. It must be dropped: any row beyond id 3
            // would come from the abandoned query.
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(b.ids(), range(1, 3)) << info.toStdString();
            continue;
        }
        EXPECT_EQ(b.table.WaitPaging(), c.ok) << info.toStdString();
        if (c.ok) {
            EXPECT_EQ(b.ids(), range(1, c.rows)) << info.toStdString();
        } else {
            // The error has to name the offset of the lost page, for example "offset 1000" with
            // 500 rows a page.
            EXPECT_TRUE(b.table.LastError.contains(QStringLiteral("offset %1").arg(faultOffset)))
                << b.table.LastError.toStdString();
            // No page is repeated and none comes out of order.
            const QList<qint64> got = b.ids();
            // The number of rows loaded before the failure is left open, since it depends on how
            // far the workers got. What must hold is that the rows are an unbroken run from 1.
            EXPECT_EQ(got, range(1, got.size()));
        }
        if (c.fault == Fault::TimeoutOnce) {
            EXPECT_EQ(held, 2);
            EXPECT_TRUE(log.Lines().join(q("\n")).contains(q("Restart Thread")));
        }
        // Each page offset was asked once, a restarted one twice.
        QMap<int, int> asked;
        // The first page is sent without an offset, so only the later pages are counted here.
        for (const remoteserver::Request& r : b.server.received)
            if (r.values.contains(q("offset")))
                ++asked[r.values.value(q("offset")).toInt()];
        for (auto it = asked.begin(); it != asked.end(); ++it) {
            // A page that keeps failing is asked once plus MaxRestarts more times; a page that
            // only timed out once is asked twice. All other offsets must appear once, since a
            // second request could append the same rows again.
            const int expected = it.key() != faultOffset || c.fault == Fault::None
                ? 1
                : (c.fault == Fault::TimeoutOnce ? 2 : b.table.MaxRestarts + 1);
            EXPECT_EQ(it.value(), expected) << info.toStdString() << " offset " << it.key();
        }
    }
}

// A table destroyed while its workers are waiting must end them before its destructor returns; a
// worker left running would later hand its page to an object that no longer exists.
TEST(RemoteTablePaging, NoWorkerOutlivesItsTable)
{
    QTemporaryDir dir;
    RemoteTableServer server(dir.filePath(q("r.db")));
    server.exec(q("CREATE TABLE nums (id INTEGER)"));
    // A recursive query produces the ids 1 to 3000 inside SQLite, so no insert loop is needed.
    server.exec(q("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                  "INSERT INTO nums SELECT x FROM c"));
    // The pages never come: their workers wait on the server when the table ends.
    server.intercept = [](const remoteserver::Request& r) {
        if (r.values.contains(q("offset")))
            return std::optional<httppeer::Answer>(httppeer::Answer { 0 });
        return std::optional<httppeer::Answer>();
    };
    {
        // The table has a scope of its own, inside that of the server, so it is destroyed while
        // the server still holds the unanswered page requests.
        TWebMemTable t;
        t.FitsRest(server.connection(), QString());
        t.Compress = true;
        t.PageSize = 500;
        t.ThreadCount = 3;
        t.SQL = QStringList { q("SELECT * FROM nums") };
        ASSERT_TRUE(t.wGet(true));
        ASSERT_TRUE(t.Paging());
        QElapsedTimer idle;
        idle.start();
        int asked = 0;
        // Pumps events until each of the three threads has a request waiting, with a limit of five
        // seconds. The count is restarted on each turn because server.received keeps growing and
        // is read again from its beginning.
        while (asked < 3 && idle.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            asked = 0;
            for (const remoteserver::Request& r : server.received)
                asked += r.values.contains(q("offset")) ? 1 : 0;
        }
        ASSERT_EQ(asked, 3);
        EXPECT_EQ(TThreadWGet::Running(), 3);
    }
    // Checked right after the closing brace with no waiting in between, so it passes only if the
    // destructor itself waited for the workers.
    EXPECT_EQ(TThreadWGet::Running(), 0);
    // A hand-back already queued finds no table.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Given a table name, wGet writes its own SQL and reads blocks of 5000 rows. The first block opens
// the table and the rest, up to PrefetchCount, collect in PrefetchTable: 12000 rows make 5000 in
// the table and 7000 to wait for.
TEST(RemoteTablePaging, TableNameBlocksCoverEveryRowOnce)
{
    Bench b;
    b.numbers(12000);
    b.table.Compress = true;
    b.table.PrefetchCount = 12000;
    b.table.wGet(q("nums"), true);
    ASSERT_TRUE(b.table.Active()) << b.table.LastError.toStdString();
    EXPECT_EQ(b.server.received.at(0).command, q("SELECT FIRST 5000 SKIP 0 * FROM \"nums\""));
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 3000 && b.table.PrefetchTable->RecordCount() < 7000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Walking to the end of the table can move prefetched rows into it, so the table is read first
    // and PrefetchTable second. The two lists together hold each row once whichever side it was
    // on, and sorting makes the comparison independent of that.
    QList<qint64> all = b.ids();
    for (b.table.PrefetchTable->First(); !b.table.PrefetchTable->Eof();
         b.table.PrefetchTable->Next())
        all << b.table.PrefetchTable->FieldByName(q("id"))->AsLargeInt();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, range(1, 12000));
}

} // namespace twebmemtabletest

namespace twebmemtabledetailtest {

using testsupport::q;

TEST(RemoteTableWire, AFailingDetailIsToldAndTheMasterStands)
{
    // Has to exist before the query runs, so the error message is recorded here and no real dialog
    // waits for someone to close it.
    plat::ScopedScriptedUi ui;
    twebmemtabletest::Bench b;
    b.server.exec(q("CREATE TABLE cust (NAME TEXT)"));
    b.server.exec(q("INSERT INTO cust VALUES ('x')"));
    TWebMemTable detail;
    detail.FitsRest(b.server.connection(), QString());
    detail.SQL = QStringList { q("SELECT * FROM missing WHERE NAME = :NAME") };
    b.table.DetailDataSet = &detail;
    // The detail's failure does not change the master's result: the query returns true and its row
    // stays, and the user learns of the broken detail from the message.
    EXPECT_TRUE(b.query(q("SELECT * FROM cust")));
    EXPECT_EQ(b.table.RecordCount(), 1);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(ui->questions().back().text.startsWith(q("Errore: ERROR:")))
        << ui->questions().back().text.toStdString();
}

} // namespace twebmemtabledetailtest

namespace twebmemtablecommandstest {

using testsupport::q;

TEST(RemoteTableWire, LimitAndProfilesAreTheServersOrLeftAsTheyWere)
{
    twebmemtabletest::Bench b;
    // AsLimit writes to both variables by reference. The starting values "given" and 9 are ones it
    // would not produce, so a call that changes nothing can be told from one that succeeded.
    QString clause = q("given");
    int kind = 9;
    b.table.AsLimit(clause, kind, 25);
    EXPECT_EQ(clause, q("LIMIT 25"));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(b.server.received.last().values.value(q("NRecord")), q("25"));
    EXPECT_EQ(b.table.GetProfiliRest(), (QStringList { q("default"), q("sales") }));
    b.table.CloseConnection();
    b.table.CloseRest();
    EXPECT_EQ(b.server.received.last().command, q("CloseRest"));

    // From here on the server refuses each request. AsLimit must then leave both arguments as they
    // were, and GetProfiliRest gives an empty list with the reason in LastError.
    b.server.apiKey = q("other");
    clause = q("given");
    kind = 9;
    b.table.AsLimit(clause, kind, 25);
    EXPECT_EQ(clause, q("given"));
    EXPECT_EQ(kind, 9);
    EXPECT_TRUE(b.table.GetProfiliRest().isEmpty());
    EXPECT_TRUE(b.table.LastError.contains(q("error:")));
}

} // namespace twebmemtablecommandstest

namespace twebmemtablesplittest {

using testsupport::q;

// The rows are read one element at a time: brackets, braces and escaped quotes inside texts
// do not end an element, and a damaged element fails the query naming it.
TEST(RemoteTableWire, RowsAreSplitByTheirOwnBrackets)
{
    // The first body holds a text ending in an escaped backslash, so the quote after it really
    // closes the text; a splitter that only looked one character back would take it as escaped and
    // run on. The second has a header and no rows, which is a success with an empty table. The
    // last lacks its closing bracket and fails although each element in it is complete.
    const struct {
        QByteArray body;
        bool ok;
        QStringList values;
        const char* error;
    } cases[] = {
        { "[{\"a\":\"1;0\"} , {\"a\":\"x],[\\\"{\"},{\"a\":\"y\\\\\"} ]", true,
            { q("x],[\"{"), q("y\\") }, "" },
        { " [ {\"a\":\"1;0\"} ] ", true, {}, "" },
        { "[{\"a\":\"1;0\"},{\"a\":}]", false, {},
            "the data query: element 1 of the reply is damaged" },
        { "[{\"a\":\"1;0\"},{\"a\":\"x\"}", false, {}, "" },
    };
    for (const auto& c : cases) {
        twebmemtabletest::Bench b;
        const QByteArray body = c.body;
        b.server.intercept = [body](const remoteserver::Request&) {
            return std::optional<httppeer::Answer>(httppeer::Answer { 200, body });
        };
        EXPECT_EQ(b.query(q("SELECT 1")), c.ok) << c.body.constData();
        // An empty expected text means LastError must be empty, so the first character of c.error
        // selects between the two checks. Elements are counted from 0 with the header included,
        // which is why the first row is called element 1.
        EXPECT_TRUE(
            *c.error ? b.table.LastError.startsWith(q(c.error)) : b.table.LastError.isEmpty())
            << b.table.LastError.toStdString();
        if (!c.ok)
            continue;
        QStringList values;
        for (b.table.First(); !b.table.Eof(); b.table.Next())
            values << b.table.FieldByName(q("a"))->AsString();
        EXPECT_EQ(values, c.values) << c.body.constData();
    }
}

} // namespace twebmemtablesplittest

namespace twebmemtablescrolltest {

using remoteserver::RemoteTableServer;
using testsupport::q;
using twebmemtabletest::Bench;
using twebmemtabletest::range;

// The ids of the table read row by row from its first row, as a reader of an origin does.
QList<qint64> readAll(TWebMemTable& t)
{
    QList<qint64> out;
    // The table can grow during this loop, because Next may fetch more rows when it reaches the
    // last loaded one. Unlike Bench::ids, the walk leaves the cursor at the end and expects the
    // table to be open.
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(q("id"))->AsLargeInt();
    return out;
}

QList<int> offsetsAsked(const RemoteTableServer& server)
{
    // Offsets come back in the order the server received them, with repeats kept, so a page asked
    // twice is visible. The first page has no offset and does not appear.
    QList<int> out;
    for (const remoteserver::Request& r : server.received)
        if (r.values.contains(q("offset")))
            out << r.values.value(q("offset")).toInt();
    return out;
}

// Manual pages (PageSize -1): the first page of 100 rows, then the next one each time the
// reader reaches the last loaded row, in both reply forms.
TEST(RemoteTableManualPages, ScrollingFetchesEveryPageOnceInOrder)
{
    for (const bool compress : { false, true }) {
        Bench b;
        b.numbers(350);
        b.table.Compress = compress;
        b.table.PageSize = -1;
        ASSERT_TRUE(b.query(q("SELECT * FROM nums ORDER BY id")))
            << b.table.LastError.toStdString();
        EXPECT_EQ(b.table.RecordCount(), 100);
        // The total is already known after the first page, so a view can show 350 rows while only
        // 100 are loaded.
        EXPECT_EQ(b.table.RecordTotal, 350);
        EXPECT_EQ(b.server.received.first().values.value(q("page")), q("100"));
        EXPECT_EQ(readAll(b.table), range(1, 350)) << compress;
        // For 350 rows the fetches are at 100, 200 and 300, the last one bringing 50 rows. After
        // it the table knows it is complete and does not ask at 350.
        EXPECT_EQ(offsetsAsked(b.server), (QList<int> { 100, 200, 300 })) << compress;
        for (const remoteserver::Request& r : b.server.received) {
            if (r.values.contains(q("offset"))) {
                EXPECT_EQ(r.values.value(q("page")), q("100"));
            }
        }
        // Read again: nothing more is asked.
        const qsizetype asked = b.server.received.size();
        EXPECT_EQ(readAll(b.table), range(1, 350));
        EXPECT_EQ(b.server.received.size(), asked);
    }
}

// A manual page the server fails stops the reader with the server's error instead of
// letting it believe it saw every row; the next scroll asks the same page again.
TEST(RemoteTableManualPages, AFailedPageStopsTheReaderAndIsAskedAgain)
{
    Bench b;
    b.numbers(250);
    b.table.Compress = true;
    b.table.PageSize = -1;
    TMemoReport log;
    b.table.MemoInfo = &log;
    // Captured by reference, so clearing it later repairs the server without installing another
    // intercept.
    bool fail = true;
    b.server.intercept = [&fail](const remoteserver::Request& r) {
        if (fail && r.values.value(q("offset")) == q("200"))
            return std::optional<httppeer::Answer>(httppeer::Answer { 200, "ERROR: disk lost" });
        return std::optional<httppeer::Answer>();
    };
    ASSERT_TRUE(b.query(q("SELECT * FROM nums ORDER BY id")));
    QList<qint64> seen;
    try {
        for (b.table.First(); !b.table.Eof(); b.table.Next())
            seen << b.table.FieldByName(q("id"))->AsLargeInt();
        ADD_FAILURE() << "the failed page went unnoticed";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(q("offset 200"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(q("disk lost"))) << e.message().toStdString();
    }
    // The page at offset 200 is fetched while Next is moving onto row 200, the last one loaded.
    // The error leaves Next before the loop body runs again, so 199 is the last id noted.
    EXPECT_EQ(seen, range(1, 199));
    EXPECT_TRUE(log.Lines().join(q("\n")).contains(q("disk lost")));
    fail = false;
    EXPECT_EQ(readAll(b.table), range(1, 250));
    // One request at 200 for the failure and one for the repeated read. Manual pages are not
    // restarted on their own as background pages are; the next scroll is the retry.
    EXPECT_EQ(offsetsAsked(b.server), (QList<int> { 100, 200, 200 }));
}

// wGetNext appends the page at PageOffset in the reply's own form; a failure leaves the
// rows as they were.
TEST(RemoteTableNextPage, AppendsThePageAtTheOffset)
{
    for (const bool compress : { false, true }) {
        Bench b;
        b.numbers(250);
        b.table.Compress = compress;
        ASSERT_TRUE(b.query(q("SELECT * FROM nums WHERE id <= 100 ORDER BY id")));
        // The first query loads only ids 1 to 100. The SQL is then replaced by the full query,
        // since wGetNext runs the current text with its page and offset added: offset 100 gives
        // ids 101 to 200.
        b.table.SQL = QStringList { q("SELECT * FROM nums ORDER BY id") };
        b.table.PageSize = 100;
        b.table.PageOffset = 100;
        ASSERT_TRUE(b.table.wGetNext(true)) << b.table.LastError.toStdString();
        // wGetNext does not move PageOffset forward. The caller has to do so before asking for the
        // following page, as the second half of this test does with 200.
        EXPECT_EQ(b.table.PageOffset, 100);
        const remoteserver::Request& sent = b.server.received.last();
        EXPECT_EQ(sent.values.value(q("page")), q("100"));
        EXPECT_EQ(sent.values.value(q("offset")), q("100"));
        EXPECT_EQ(readAll(b.table), range(1, 200)) << compress;
        // An appended row is a loaded row: nothing to post.
        if (plat::Field* state = b.table.FindField(remotetable::editStateField())) {
            b.table.Last();
            EXPECT_EQ(state->AsInteger(), 0);
        }

        b.server.intercept = [](const remoteserver::Request&) {
            return std::optional<httppeer::Answer>(httppeer::Answer { 200, "ERROR: gone away" });
        };
        b.table.PageOffset = 200;
        EXPECT_FALSE(b.table.wGetNext(true));
        EXPECT_TRUE(b.table.LastError.contains(q("gone away")));
        EXPECT_EQ(b.table.RecordCount(), 200);
    }
}

// Scrolling the master fetches the detail for the new row (a quote in the value arrives as
// written); an empty master value empties the detail; AfterScroll is raised, MyAfterScroll
// is the owner's.
TEST(RemoteTableScroll, TheDetailFollowsTheMasterRow)
{
    plat::ScopedScriptedUi ui;
    Bench b;
    b.server.exec(q("CREATE TABLE cust (id INTEGER, name VARCHAR(20))"));
    b.server.exec(q("INSERT INTO cust VALUES (1, 'O''Hara'), (2, 'Bea'), (3, NULL)"));
    b.server.exec(q("CREATE TABLE ord (cust VARCHAR(20), item VARCHAR(20))"));
    b.server.exec(q("INSERT INTO ord VALUES ('O''Hara', 'a'), ('O''Hara', 'b'), ('Bea', 'c')"));
    TWebMemTable detail;
    detail.FitsRest(b.server.connection(), QString());
    detail.SQL = QStringList { q("SELECT item FROM ord WHERE cust = :name ORDER BY item") };
    b.table.DetailDataSet = &detail;
    int scrolls = 0;
    b.table.AfterScroll = [&scrolls](plat::DataSet&) { ++scrolls; };
    b.table.MyAfterScroll = [](plat::DataSet&) { ADD_FAILURE() << "MyAfterScroll raised"; };
    ASSERT_TRUE(b.query(q("SELECT * FROM cust ORDER BY id")));
    auto items = [&detail] {
        QStringList out;
        if (detail.Active())
            for (detail.First(); !detail.Eof(); detail.Next())
                out << detail.FieldByName(q("item"))->AsString();
        return out;
    };
    // The detail is already filled by the opening of the master, before any scrolling.
    EXPECT_EQ(items(), (QStringList { q("a"), q("b") }));
    const qsizetype before = b.server.received.size();
    b.table.Next();
    EXPECT_EQ(b.server.received.size(), before + 1);
    EXPECT_EQ(b.server.received.last().values.value(q("name")), q("Bea"));
    EXPECT_EQ(items(), (QStringList { q("c") }));
    b.table.Next();
    // A null in the master's column sends no request: the count is unchanged since the previous
    // row, and the detail is emptied so the items of "Bea" do not stay beside another customer.
    EXPECT_EQ(b.server.received.size(), before + 1);
    EXPECT_TRUE(items().isEmpty());
    b.table.First();
    EXPECT_EQ(b.server.received.last().values.value(q("name")), q("O'Hara"));
    EXPECT_EQ(items(), (QStringList { q("a"), q("b") }));
    // The three moves made above, Next twice and First once. Opening the master is not counted.
    EXPECT_EQ(scrolls, 3);
    EXPECT_TRUE(ui->questions().empty());
}

// The prefetch blocks of the table-name form come wrapped in the blob column "Table" and
// join the table as the reader reaches its last row: every row once, in order.
TEST(RemoteTablePrefetch, WrappedBlocksJoinTheTableAtItsEnd)
{
    Bench b;
    b.numbers(12000);
    b.server.wrapBlocks = true;
    b.table.Compress = true;
    b.table.PrefetchCount = 12000;
    b.table.wGet(q("nums"), true);
    ASSERT_TRUE(b.table.Active()) << b.table.LastError.toStdString();
    EXPECT_EQ(b.table.RecordCount(), 5000);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 5000 && b.table.PrefetchTable->RecordCount() < 7000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Stops the test if the blocks have not all arrived, so the walk that follows finds all 7000
    // waiting rows and does not depend on timing.
    ASSERT_EQ(b.table.PrefetchTable->RecordCount(), 7000) << b.table.LastError.toStdString();
    EXPECT_EQ(readAll(b.table), range(1, 12000));
    // Rows are moved, not copied: once they have joined the table, none may remain behind to be
    // added a second time.
    EXPECT_TRUE(b.table.PrefetchTable->IsEmpty());
}

// A block the server fails is told to the user and ends the prefetch: no later block
// joins the table past the gap it leaves.
TEST(RemoteTablePrefetch, AFailedBlockIsToldAndNoLaterBlockFollows)
{
    plat::ScopedScriptedUi ui;
    Bench b;
    b.numbers(16000);
    b.table.Compress = true;
    b.table.PrefetchCount = 16000;
    b.server.intercept = [](const remoteserver::Request& r) {
        if (r.command.contains(q("SKIP 5000")))
            return std::optional<httppeer::Answer>(httppeer::Answer { 200, "ERROR: block lost" });
        return std::optional<httppeer::Answer>();
    };
    b.table.wGet(q("nums"), true);
    ASSERT_TRUE(b.table.Active()) << b.table.LastError.toStdString();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 3000 && ui->questions().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Goes on pumping events after the message, so a further block request or a second message
    // would have time to show up in the checks below.
    idle.restart();
    while (idle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_TRUE(ui->questions().front().text.contains(q("block lost")))
        << ui->questions().front().text.toStdString();
    EXPECT_TRUE(b.table.LastError.contains(q("block lost")));
    for (const remoteserver::Request& r : b.server.received)
        EXPECT_FALSE(r.command.contains(q("SKIP 10000"))) << r.command.toStdString();
    // Reading to the end must stop at the first block. Of the blocks at 0, 5000, 10000 and 15000
    // the second failed, and adding the third would leave 5000 rows missing with nothing to show
    // it.
    EXPECT_EQ(readAll(b.table), range(1, 5000));
}

TEST(RemoteTablePrefetch, LoadFromStreamReadsTheBlobColumnOfTheCurrentRow)
{
    plat::MemTable rows;
    rows.FieldDefs().Add(q("id"), plat::FieldType::ftInteger);
    rows.CreateDataSet();
    rows.AppendRecord({ 7 });
    rows.AppendRecord({ 8 });
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    rows.SaveToStream(buffer, plat::MemTable::StorageFormat::sfJSON);
    plat::MemTable source;
    source.FieldDefs().Add(q("Table"), plat::FieldType::ftBlob);
    source.CreateDataSet();
    // This row holds bytes that are not a stored table. The next append makes the second row
    // current, so loading succeeds only if LoadFromStream reads the current row and does not go to
    // the first.
    source.AppendRecord({ QByteArray("not this one") });
    source.AppendRecord({ bytes });
    plat::MemTable target;
    // The target has no columns defined; they come from the stream along with the rows.
    TWebMemTable::LoadFromStream(source, target, q("Table"));
    ASSERT_EQ(target.RecordCount(), 2);
    target.First();
    EXPECT_EQ(target.FieldByName(q("id"))->AsInteger(), 7);
    EXPECT_THROW(TWebMemTable::LoadFromStream(source, target, q("Other")), plat::Error);
}

// Refresh asks the server again; SetActiveWeb(false) and ForceEvent send nothing.
TEST(RemoteTableRefresh, RefreshRunsTheDataQueryAgain)
{
    Bench b;
    b.numbers(3);
    b.table.SQL = QStringList { q("SELECT * FROM nums ORDER BY id") };
    b.table.SetActiveWeb(true);
    ASSERT_TRUE(b.table.Active()) << b.table.LastError.toStdString();
    EXPECT_EQ(b.table.RecordCount(), 3);
    // Added on the server only, so the table can show row 4 only if Refresh really asked again.
    b.server.exec(q("INSERT INTO nums VALUES (4, 'n4')"));
    const qsizetype asked = b.server.received.size();
    b.table.SetActiveWeb(false);
    b.table.ForceEvent();
    EXPECT_EQ(b.server.received.size(), asked);
    b.table.Refresh();
    EXPECT_EQ(b.server.received.size(), asked + 1);
    EXPECT_EQ(readAll(b.table), range(1, 4));
    b.table.Close();
    // On a closed table DoAfterRefresh must not send the query, so the count stays where Refresh
    // left it.
    b.table.DoAfterRefresh();
    EXPECT_EQ(b.server.received.size(), asked + 1);
}

// The row writers give the value forms the readers take back, whatever the locale: 64-bit
// integers, single floats, dates and times, bytes, texts with backslashes, quotes and
// letters beyond ASCII, and empty values as null.
TEST(RemoteTableRowWriter, EveryValueReadsBackAsWritten)
{
    const QLocale keep;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Restores the locale from a destructor because a failing ASSERT returns from the test at
    // once, and the German default would otherwise carry over into later tests.
    struct RestoreLocale {
        QLocale l;
        ~RestoreLocale() { QLocale::setDefault(l); }
    } restore { keep };
    plat::MemTable data;
    data.FieldDefs().Add(q("big"), plat::FieldType::ftLargeint);
    data.FieldDefs().Add(q("small"), plat::FieldType::ftSmallint);
    data.FieldDefs().Add(q("single"), plat::FieldType::ftSingle);
    data.FieldDefs().Add(q("money"), plat::FieldType::ftCurrency);
    data.FieldDefs().Add(q("flag"), plat::FieldType::ftBoolean);
    data.FieldDefs().Add(q("day"), plat::FieldType::ftDate);
    data.FieldDefs().Add(q("hour"), plat::FieldType::ftTime);
    data.FieldDefs().Add(q("stamp"), plat::FieldType::ftDateTime);
    data.FieldDefs().Add(q("raw"), plat::FieldType::ftBlob);
    data.FieldDefs().Add(q("name"), plat::FieldType::ftWideString, 40);
    data.FieldDefs().Add(q("note"), plat::FieldType::ftMemo);
    data.CreateDataSet();
    // Each value is one a careless writer would damage: 1 shifted by 40 does not fit in 32 bits,
    // the times have milliseconds, and the text mixes backslashes and quotes. The byte array is
    // given its length because its first byte is zero and would otherwise end it.
    data.AppendRecord({ qint64(1) << 40, -7, 1.5, 1234.5678, true, QDate(2024, 2, 29),
        QTime(13, 5, 9, 250), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 7)),
        QByteArray("\x00\x01\xff", 3), q("C:\\dir\\\"x\" \u00e8\u20ac"), q("line\r\nnext") });
    QVariantList empty;
    for (int i = 0; i < data.FieldCount(); ++i)
        empty << QVariant();
    data.AppendRecord(empty);

    // Puts together a reply as the server would send it: an array whose first element is the
    // header, followed by one object for each row.
    JsonNode reply;
    reply.kind = JsonNode::Kind::Array;
    JsonNode header;
    TWebMemTable::FitJSONHeader(header, data);
    reply.items.push_back(header);
    for (data.First(); !data.Eof(); data.Next()) {
        JsonNode row;
        TWebMemTable::FitJSON(row, data);
        reply.items.push_back(row);
    }
    const QString text = reply.toJson();
    // A single float is written with its own ordinal, 51, the last of the field types, so the
    // reader does not widen the column to a double.
    EXPECT_TRUE(header.member(q("single"))->text.startsWith(q("51;")));
    EXPECT_TRUE(text.contains(q("\"big\":1099511627776"))) << text.toStdString();
    // An empty date has to be written as null. A zero date in its place would not read back as
    // empty.
    EXPECT_FALSE(text.contains(q("00/00/0000")));

    Bench b;
    const QByteArray body = TAES256::toWire(text, q("the reply"));
    b.server.intercept = [body](const remoteserver::Request&) {
        return std::optional<httppeer::Answer>(httppeer::Answer { 200, body });
    };
    // With this off the table gets just the columns of the header, without the added edit columns,
    // so its field count can be compared directly with that of the data.
    b.table.QVFormat = false;
    ASSERT_TRUE(b.query(q("SELECT 1"))) << b.table.LastError.toStdString();
    ASSERT_EQ(b.table.FieldCount(), data.FieldCount());
    ASSERT_EQ(b.table.RecordCount(), 2);
    b.table.First();
    data.First();
    // The first pass compares the row of values and the second the row of nulls. Fields are
    // matched by index, which also checks that the columns kept their order.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < data.FieldCount(); ++i) {
            const plat::Field* want = data.Fields(i);
            const plat::Field* got = b.table.Fields(i);
            EXPECT_EQ(got->DataType(), want->DataType()) << want->FieldName().toStdString();
            EXPECT_EQ(got->IsNull(), want->IsNull()) << want->FieldName().toStdString();
            EXPECT_EQ(got->AsVariant(), want->AsVariant()) << want->FieldName().toStdString();
        }
        b.table.Next();
        data.Next();
    }
}

} // namespace twebmemtablescrolltest
