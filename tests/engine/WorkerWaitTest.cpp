// A run whose worker threads outlast its wait: a query rule run on threads, its statement held
// by a row another session inserted and has not committed. The run fails saying so and
// commits nothing (the destination keeps the rows it had before the phase emptied it); the
// project document is let go only once the threads have ended; and what a thread of a failed
// run does later is not the failure of the next run.

#include "common/TestSupport.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

namespace workerwaittest {

namespace {

QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

struct Server {
    const char* name;
    const char* server;
    const char* driver;
    const char* kind;
};

const Server kServers[] = {
    { "PostgreSQL", "PG", "PG", "PostgreSQL Native" },
    { "MariaDB", "MARIADB", "MySQL", "MYSQL Native" },
};

std::ostream& operator<<(std::ostream& os, const Server& s)
{
    return os << s.name;
}

class WorkerWait : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        RowCipher::setKey({});
        const Server& s = GetParam();
        settings = testsupport::serverSettings(qs(s.server));
        if (!settings)
            return;
        // A statement of a thread gives up its lock wait after two seconds.
        plat::SettingsStore store;
        store.writeInteger(
            plat::Connection::lockWaitKeyPath(), plat::Connection::lockWaitValueName(), 2);
        for (plat::Connection* c : { &holder, &reader }) {
            c->setDriverName(qs(s.driver));
            c->setParamValue(qs("Server"), settings->host);
            c->setParamValue(qs("Port"), QString::number(settings->port));
            c->setParamValue(qs("Database"), settings->database);
            c->setParamValue(qs("User_Name"), settings->user);
            c->setParamValue(qs("Password"), settings->password);
            c->Open();
        }
        const QString suffix
            = QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
        destName = qs("WKDEST_") + suffix;
        sideName = qs("WKSIDE_") + suffix;
        dest = plat::quoteIdentifier(reader.DriverName(), destName);
        side = plat::quoteIdentifier(reader.DriverName(), sideName);
        exec(qs("CREATE TABLE ") + dest
            + qs(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40))"));
        exec(qs("CREATE TABLE ") + side + qs(" (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)"));
        made = true;
        for (int id : { 1001, 1002, 1003 })
            exec(qs("INSERT INTO ") + dest + qs(" VALUES (%1, 'old', 'Roma')").arg(id));
    }
    void TearDown() override
    {
        if (!made)
            return;
        try {
            if (holder.InTransaction())
                holder.Rollback();
            exec(qs("DROP TABLE ") + dest);
            exec(qs("DROP TABLE ") + side);
        } catch (const std::exception&) {
        }
    }
    void exec(const QString& sql)
    {
        reader.ExecSQL(sql);
        if (reader.InTransaction())
            reader.Commit();
    }
    QStringList destIds()
    {
        QStringList out;
        for (const QVariantList& row :
            reader.queryRows(qs("SELECT ID FROM ") + dest + qs(" ORDER BY ID")))
            out << row.value(0).toString();
        if (reader.InTransaction())
            reader.Commit();
        return out;
    }
    // Sessions other than the test's whose statement on the side table waits for a lock.
    int waitingOnSide()
    {
        const QString sql = GetParam().driver == qs("PG")
            ? qs("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                 "AND query LIKE '%")
                + sideName + qs("%' AND pid <> pg_backend_pid()")
            : qs("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%")
                + sideName + qs("%' AND INFO NOT LIKE '%PROCESSLIST%'");
        const int n = reader.ExecSQLScalar(sql).toInt();
        if (reader.InTransaction())
            reader.Commit();
        return n;
    }
    int waitingOnSideAfter(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        int n = waitingOnSide();
        while (n > 0 && clock.elapsed() < ms) {
            QThread::msleep(20);
            n = waitingOnSide();
        }
        return n;
    }
    // The sample phase (the destination emptied, then the customers with a city copied)
    // into the test's table, with a query rule run on threads after each post that inserts
    // the side table's row 1.
    QString project(const QString& folder)
    {
        SampleProject::Destination d;
        d.Kind = qs(GetParam().kind);
        d.Params.insert(qs("Server"), settings->host);
        d.Params.insert(qs("Port"), QString::number(settings->port));
        d.Params.insert(qs("Database"), settings->database);
        d.Params.insert(qs("User_Name"), settings->user);
        d.Params.insert(qs("Password"), settings->password);
        d.PathDatabase = settings->database;
        d.Table = destName;
        ruleparams::QueryRuleParams query;
        query.statement = qs("INSERT INTO ") + side + qs(" (ID, N) VALUES (1, 5)");
        query.threads = true;
        query.hasThreads = true;
        d.MoreRules
            = { { kindNumber(RuleKind::QueryAfterPost), qs(" "), qs(" "), query.encode() } };
        return SampleProject::write(folder, 4, d);
    }
    // Another session inserts the side table's row 1 and holds it uncommitted: the rule's
    // insert waits for that session.
    void holdSideRow()
    {
        holder.StartTransaction();
        holder.ExecSQL(qs("INSERT INTO ") + side + qs(" (ID, N) VALUES (1, 0)"));
    }
    static QString failureOf(const QStringList& log)
    {
        for (const QString& line : log)
            if (line.contains(qs("Importazione non riuscita")))
                return line;
        return {};
    }

    testsupport::ScopedFolders folders;
    std::optional<testsupport::ServerSettings> settings;
    plat::Connection holder;
    plat::Connection reader;
    QString destName, sideName, dest, side;
    bool made = false;
};

const QString kStillRunning
    = qs("Thread ancora in esecuzione al termine dell'attesa: la fase non viene conclusa");

} // namespace

// The run's wait gives up while its threads wait for the lock: the run fails, nothing of it
// is committed, and the document is let go only once the threads have ended.
TEST_P(WorkerWait, ARunWhoseThreadsOutlastTheWaitFailsAndTheHostWaitsForThem)
{
    SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const QString path = project(folders.root() + qs("/held"));
    holdSideRow();
    {
        ImportHost host;
        host.manager().ThreadWaitMs = 100;
        QStringList log;
        EXPECT_FALSE(host.runProject(path, {}, &log)) << log.join(qs("\n")).toStdString();
        EXPECT_TRUE(failureOf(log).contains(kStillRunning)) << log.join(qs("\n")).toStdString();
        EXPECT_FALSE(log.filter(qs("error thread:[E53-")).isEmpty())
            << log.join(qs("\n")).toStdString();
        // The emptying and the copies were rolled back with the run.
        EXPECT_EQ(destIds(), (QStringList { qs("1001"), qs("1002"), qs("1003") }));
        // The threads are still held when the run has ended.
        EXPECT_GT(waitingOnSide(), 0);
    }
    // The host went only after its threads (their lock wait ran out). MariaDB's process list
    // keeps a statement's text a moment after its error has reached the client, so the list
    // is given a little time; a thread the host had not waited for would wait seconds more.
    EXPECT_EQ(waitingOnSideAfter(500), 0);
    holder.Rollback();
    EXPECT_EQ(destIds(), (QStringList { qs("1001"), qs("1002"), qs("1003") }));
}

// A thread of a failed run that fails after that run ended fails no later run: the next run
// waits for it before it starts and ends as its own rules make it end.
TEST_P(WorkerWait, AThreadsFailureBelongsToTheRunItCameFrom)
{
    SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const QString held = project(folders.root() + qs("/held"));
    const QString freeFolder = folders.root() + qs("/free");
    const QString free = SampleProject::write(freeFolder, 8);
    holdSideRow();
    ImportHost host;
    host.manager().ThreadWaitMs = 100;
    QStringList first;
    EXPECT_FALSE(host.runProject(held, {}, &first)) << first.join(qs("\n")).toStdString();
    EXPECT_TRUE(failureOf(first).contains(kStillRunning)) << first.join(qs("\n")).toStdString();
    // While they are still held, the next run does not start.
    QStringList early;
    EXPECT_FALSE(host.runProject(free, {}, &early));
    EXPECT_TRUE(failureOf(early).contains(
        qs("Thread di un'importazione precedente ancora in esecuzione al termine dell'attesa")))
        << early.join(qs("\n")).toStdString();
    EXPECT_EQ(SampleProject::destinationRows(freeFolder), 0);
    // The row is committed: the threads' inserts now fail on its key.
    holder.Commit();
    host.manager().ThreadWaitMs = 30000;
    QStringList second;
    EXPECT_TRUE(host.runProject(free, {}, &second)) << host.manager().RunError.toStdString() << "\n"
                                                    << second.join(qs("\n")).toStdString();
    EXPECT_EQ(SampleProject::destinationRows(freeFolder), 6);
    EXPECT_EQ(destIds(), (QStringList { qs("1001"), qs("1002"), qs("1003") }));
}

INSTANTIATE_TEST_SUITE_P(Servers, WorkerWait, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

} // namespace workerwaittest
