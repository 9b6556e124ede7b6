// The rules that act around the record loop rather than as one of its writers, each in a
// whole phase run (a delimited file into SQLite): the auto-increment counters, the origin
// pre-pass, the closing rules, the query rules, destination scripts and the Firebase
// destination (the key updates on the database kinds are in RunRecordRulesTest).

#include "RunBench.h"
#include "common/HttpPeer.h"

#include "endpoints/core/ValueListSink.h"
#include "engine/core/WorkerThread.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "web/core/TFirebaseDB.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

using namespace runtest;

namespace runwiringtest {

namespace {

const QChar k4(0x0004);

class Wiring : public RunTest {
protected:
    // The destination rows are written before the table is opened; limit is that of the
    // program's own opening (no rows read).
    void open(const QByteArray& csv, std::initializer_list<const char*> destRows = {})
    {
        for (const char* row : destRows)
            table.exec(qs("INSERT INTO ") + table.quoted() + qs(" VALUES (") + qs(row) + qs(")"));
        writeFile("clienti.csv", csv);
        org.csv(dir.path(), qs("CLIENTI.CSV"));
        dest.database("SQLLite Native", db, std::nullopt, table.name, 0);
    }
    void copyAll()
    {
        copy("ID", "ID");
        copy("NOME", "NOME");
        copy("CITTA", "CITTA");
    }
    void run()
    {
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    }
    QString db = path("dest.sqlite");
    ScratchTable table { qs("SQLite"), db, std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40)") };
};

TEST_F(Wiring, AutoIncrementNumbersTheRecordsFromItsStart)
{
    open("ID;NOME;CITTA\r\n;Anna;Roma\r\n;Bruno;Pisa\r\n");
    rule(kindNumber(RuleKind::AutoIncrement), " ", "ID", params({ "10" }));
    copy("NOME", "NOME");
    run();
    EXPECT_EQ(table.column("ID", "ID"), list({ "10", "11" }));
    EXPECT_EQ(table.column("NOME", "ID"), list({ "Anna", "Bruno" }));
}

TEST_F(Wiring, AutoIncrementFromTheLastNumberContinuesAfterTheHighestValue)
{
    open("ID;NOME;CITTA\r\n;Anna;Roma\r\n;Bruno;Pisa\r\n", { "7, 'Zeta', NULL", "3, 'Y', NULL" });
    rule(kindNumber(RuleKind::AutoIncrement), "NUM", "ID", params({ "1", "1" }));
    copy("NOME", "NOME");
    run();
    EXPECT_EQ(table.column("ID", "ID"), list({ "3", "7", "8", "9" }));
    EXPECT_TRUE(pm.ListaContatori.contains(qs("NUM;7")))
        << pm.ListaContatori.join(qs("|")).toStdString();
}

TEST_F(Wiring, PrePassTakesTheFollowingRecordsValueBeforeTheLoopReadsIt)
{
    open("ID;NOME;CITTA\r\n1;A;X\r\n2;B;Y\r\n3;C;Z\r\n");
    rule(kindNumber(RuleKind::CopyFromNext), "CITTA", "NOME", params({ "1" }));
    copyAll();
    run();
    EXPECT_EQ(table.column("CITTA", "ID"), list({ "B", "C", "Z" }));
    EXPECT_EQ(table.column("NOME", "ID"), list({ "A", "B", "C" }));
}

// Near the end of the table the records with no record N further on keep their own value.
TEST_F(Wiring, PrePassNearTheEndOfTheTable)
{
    open("ID;NOME;CITTA\r\n1;A;X\r\n2;B;Y\r\n3;C;Z\r\n4;D;W\r\n5;E;V\r\n");
    rule(kindNumber(RuleKind::CopyFromNext), "CITTA", "NOME", params({ "2" }));
    copyAll();
    run();
    EXPECT_EQ(table.column("CITTA", "ID"), list({ "C", "D", "E", "W", "V" }));
    EXPECT_EQ(table.column("NOME", "ID"), list({ "A", "B", "C", "D", "E" }));
}

TEST_F(Wiring, PrePassCarriesAValueForwardIntoTheFollowingRecords)
{
    open("ID;NOME;CITTA\r\n1;G1;x\r\n2;;y\r\n3;G2;z\r\n4;;w\r\n");
    rule(kindNumber(RuleKind::CopyIntoFollowing), "CITTA", "NOME",
        params({ "1", "0", "0", "1", "AAA", "0" }));
    copyAll();
    run();
    EXPECT_EQ(table.column("CITTA", "ID"), list({ "G1", "G1", "G2", "G2" }));
}

// The duplicate check compares exactly: "A" is no repeat of "a".
TEST_F(Wiring, ClosingRulesDropRepeatsThenRenumberWhatIsLeft)
{
    open("ID;NOME;CITTA\r\n1;a;z\r\n2;b;y\r\n3;a;x\r\n4;A;w\r\n");
    copyAll();
    rule(kindNumber(RuleKind::DeleteDuplicatesAtEnd), " ", "NOME", qs(" "));
    rule(kindNumber(RuleKind::Renumber), " ", " ", params({ "CITTA", "100" }));
    run();
    EXPECT_EQ(table.column("ID", "ID"), list({ "1", "2", "4" }));
    EXPECT_EQ(table.column("CITTA", "ID"), list({ "102", "101", "100" }));
}

TEST_F(Wiring, QueryRulesRunJustBeforeAndJustAfterEachPost)
{
    ScratchTable audit { qs("SQLite"), db, std::nullopt, qs("TAG VARCHAR(5), N INTEGER") };
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
    copyAll();
    // Each query counts the destination's rows: before a post the record is not there yet.
    const QString count = qs("INSERT INTO ") + audit.quoted()
        + qs(" (TAG, N) SELECT '%1', COUNT(*) FROM ") + table.quoted();
    rule(kindNumber(RuleKind::QueryBeforePost), " ", " ",
        count.arg(qs("pre")) + k4 + qs("0") + k4 + qs("0") + k4);
    rule(kindNumber(RuleKind::QueryAfterPost), " ", " ",
        count.arg(qs("post")) + k4 + qs("0") + k4 + qs("0") + k4);
    run();
    EXPECT_EQ(audit.column("TAG || N", "N, TAG DESC"), list({ "pre0", "pre1", "post1", "post2" }))
        << text().toStdString();
}

// A query rule run in a thread of its own that fails is logged there and fails the run too.
TEST_F(Wiring, ThreadedQueryRuleThatFailsFailsTheRun)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    copyAll();
    pm.MaxThread = 2;
    rule(kindNumber(RuleKind::QueryAfterPost), " ", " ",
        qs("INSERT INTO nowhere VALUES (1)") + k4 + qs("0") + k4 + qs("1") + k4);
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed) << text().toStdString();
    EXPECT_TRUE(pm.RunError.contains(qs("error thread:[E51-"))) << pm.RunError.toStdString();
    EXPECT_TRUE(pm.RunError.contains(qs("nowhere"))) << pm.RunError.toStdString();
    // The run took the failure: a later run does not find it again.
    EXPECT_TRUE(WorkerThread::TakeFailure(&pm).isEmpty());
}

TEST_F(Wiring, DestinationScriptTakesThePlaceOfTheRecordLoop)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
    // Were the loop run as well, its copies would repeat the keys the script wrote.
    copyAll();
    const QString script
        = qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (:ID, :NOME)");
    rule(kindNumber(RuleKind::DestinationScript), " ", " ", script + k4);
    run();
    EXPECT_EQ(table.column("NOME", "ID"), list({ "Anna", "Bruno" }));
    EXPECT_EQ(table.column("COALESCE(CITTA, '-')", "ID"), list({ "-", "-" }));
}

struct RunParams : ValueListSink {
    QStringList rows;
    QStringList lines() const override { return rows; }
    void setLines(const QStringList& l) override { rows = l; }
};

TEST_F(Wiring, ResultIsSavedAsDelimitedTextAtTheEndOfThePhase)
{
    RunParams values;
    const QString target = path("result.csv");
    values.rows << qs("SAVEAS=") + target;
    pm.ValueListEditor = &values;
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    copyAll();
    rule(kindNumber(RuleKind::SaveAsText), " ", " ", qs(" "));
    pm.Importa(false, false, nullptr);
    pm.ValueListEditor = nullptr;
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << text().toStdString();
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(qs("Anna")));
}

// A Firebase destination on a peer that signs the user in and takes every node call, which
// shows where the run sends each record; refuse names what the peer turns down instead
// ("signin", "nodes").
class FirebaseRun : public Wiring {
protected:
    void SetUp() override
    {
        peer.handler = [this](const httppeer::Recorded& r) {
            if (r.path().contains("identitytoolkit")) {
                if (refuse == "signin")
                    return httppeer::Answer { 400,
                        R"({"error":{"code":400,"message":"INVALID_PASSWORD","errors":[]}})" };
                return httppeer::Answer {
                    200,
                    R"({"idToken":"tok-1","refreshToken":"r-1","expiresIn":"3600","localId":"u1"})"
                };
            }
            if (refuse == "nodes" || !r.query().contains("auth=tok-1"))
                return httppeer::Answer { 401, R"({"error":"Permission denied"})" };
            if (r.method == "DELETE")
                return httppeer::Answer { 200, "null" };
            return httppeer::Answer { 200, R"({"name":"-Nkey"})" };
        };
        pm.ThreadWaitMs = 30000;
        TFirebaseDB* fb = pm.GetFirebase();
        fb->IdentityURL = peer.base();
        fb->TimeoutMs = 5000;
    }
    // Set before the run; read by the peer's thread only while the run waits for it.
    std::string refuse;
    void configure()
    {
        dest.imp.ConfigFirebase = qs("KEY1") + k4 + peer.base() + k4 + qs("shops/org.(CITTA)") + k4
            + qs("user@example.com") + k4 + pm.CriptaRiga(qs("pw")) + k4;
    }
    QList<QByteArray> calls(const char* method) const
    {
        QList<QByteArray> out;
        for (const httppeer::Recorded& r : peer.requests)
            if (r.method == method && !r.path().contains("identitytoolkit"))
                out << r.path();
        std::sort(out.begin(), out.end());
        return out;
    }
    httppeer::HttpPeer peer;
};

TEST_F(FirebaseRun, EachPostedRecordIsPushedToItsNode)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
    configure();
    copyAll();
    run();
    EXPECT_EQ(calls("POST"), (QList<QByteArray> { "/shops/Pisa.json", "/shops/Roma.json" }))
        << text().toStdString();
    EXPECT_EQ(pm.LastRunCounts.inserted, 2);
}

TEST_F(FirebaseRun, DeleteModeDeletesTheCounterpartsNodeNotTheRow)
{
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n", { "1, 'Anna', 'Roma'" });
    configure();
    copyAll();
    rule(kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "ID", "3", "0", "1" }));
    run();
    EXPECT_EQ(calls("DELETE"), QList<QByteArray> { "/shops/Roma/1.json" }) << text().toStdString();
    EXPECT_EQ(table.column("ID", "ID"), list({ "1" }));
    EXPECT_EQ(pm.LastRunCounts.deleted, 1);
    EXPECT_EQ(pm.LastRunCounts.discarded, 0);
}

// Neither a refused sign-in nor node writes refused in their threads pass for a run that
// went well.
TEST_F(FirebaseRun, RefusedSignInFailsTheRun)
{
    refuse = "signin";
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n");
    configure();
    copyAll();
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed) << text().toStdString();
    EXPECT_TRUE(pm.RunError.contains(qs("[E50]"))) << pm.RunError.toStdString();
    EXPECT_TRUE(calls("POST").isEmpty());
    EXPECT_TRUE(table.column("ID", "ID").isEmpty());
}

TEST_F(FirebaseRun, NodeWritesRefusedInTheirThreadsFailTheRun)
{
    refuse = "nodes";
    open("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
    configure();
    copyAll();
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed) << text().toStdString();
    EXPECT_TRUE(pm.RunError.contains(qs("error thread:[E51-"))) << pm.RunError.toStdString();
    EXPECT_TRUE(pm.RunError.contains(qs("Permission denied"))) << pm.RunError.toStdString();
    // The rows of a failed run are taken back with it.
    EXPECT_TRUE(table.column("ID", "ID").isEmpty());
}

} // namespace

namespace {

// Update mode over the origin: each origin record is searched in the destination, and only
// the record found is posted and pushed; one without a counterpart is not assumed found.
TEST_F(FirebaseRun, UpdateModePushesOnlyTheRecordsItFinds)
{
    open("ID;NOME;CITTA\r\n1;Anna;Milano\r\n3;Carla;Bari\r\n", { "1, 'Anna', 'Roma'" });
    configure();
    copyAll();
    rule(kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "ID", "0", "0", "1" }));
    run();
    EXPECT_EQ(calls("POST"), QList<QByteArray> { "/shops/Milano.json" }) << text().toStdString();
    EXPECT_TRUE(calls("DELETE").isEmpty());
    EXPECT_EQ(table.column("CITTA", "ID"), list({ "Milano" }));
    EXPECT_EQ(pm.LastRunCounts.updated, 1);
    EXPECT_EQ(pm.LastRunCounts.inserted, 0);
}

} // namespace

} // namespace runwiringtest
