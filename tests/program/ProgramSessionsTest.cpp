// The calpurna program writing a PostgreSQL table through several sessions, killed (SIGKILL)
// about half way: the table holds a prefix of the origin's records in whole blocks, at least
// what was seen committed before the kill, at most that and the chunks then in flight; a
// run to its end stores every record, and its log names the last one committed.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace programtest;

namespace programsessionstest {

namespace {

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

// The count divides evenly into blocks of 200 (7500 of them), and it has to be large enough that
// the run is still writing when half the rows, 750000, have been seen.
constexpr int kRows = 1500000;

// A phase of plain copies from folder/ORIGINE.CSV into table (no key, no emptying).
QString writeProject(
    const QString& folder, const testsupport::ServerSettings& pg, const QString& table)
{
    QByteArray csv = "ID;NOME;CITTA\r\n";
    // A row with a seven-digit ID takes at most 41 bytes and one with six digits at most 39, so 40
    // per row covers the whole file and the loop appends without reallocating.
    csv.reserve(kRows * 40);
    // IDs follow the line order from 1 without gaps, which lets the tests recognise a prefix by
    // its IDs alone.
    for (int i = 1; i <= kRows; ++i)
        csv += QByteArray::number(i) + ";Cliente numero " + QByteArray::number(i) + ";Citta "
            + QByteArray::number(i % 97) + "\r\n";
    QFile f(folder + qs("/origine.csv"));
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size())
        throw plat::Error(qs("origin not written"));
    // Flushes what QFile still buffers, so the origin is complete on disk before anything reads
    // it.
    f.close();

    // Declared before the host so that they outlive it: its manager is handed their addresses.
    ChoiceListModel phases;
    RuleListModel list;
    ImportHost host;
    TImporter& org = host.origin();
    TImporter& dest = host.destination();
    org.SetActive(true);
    dest.SetActive(true);
    TImportManager& pm = host.manager();
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    if (!pm.NewImport(qs("Clienti")) || !host.chooseKind(org, qs("CSV,TXT"))
        || !host.chooseKind(dest, qs("PostgreSQL Native")))
        throw plat::Error(qs("the phase could not be made"));
    org.PathDatabase = folder;
    org.PathDatabaseOld.clear();
    // The file was written as origine.csv, so on a case-sensitive file system it is found only by
    // matching names regardless of case.
    org.TableName = qs("ORIGINE.CSV");
    dest.PathDatabase = pg.database;
    dest.PathDatabaseOld.clear();
    dest.TableName = table;
    dest.Connection->setParamValue(qs("Server"), pg.host);
    dest.Connection->setParamValue(qs("Port"), QString::number(pg.port));
    dest.Connection->setParamValue(qs("Database"), pg.database);
    dest.Connection->setParamValue(qs("User_Name"), pg.user);
    dest.Connection->setParamValue(qs("Password"), pg.password);
    for (const char* field : { "ID", "NOME", "CITTA" })
        pm.AddRegola(qs(field), qs(field), QString(), false);
    pm.SaveCurImport(qs("Clienti"));
    QString project = folder + qs("/sessioni.tsp");
    pm.SetProjectFileName(project);
    if (!pm.Save(false, true))
        throw plat::Error(qs("the project could not be saved"));
    org.SetActive(false);
    dest.SetActive(false);
    return project;
}

class KilledRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        pg = testsupport::serverSettings(qs("PG"));
        if (!pg)
            return;
        c.setDriverName(qs("PG"));
        c.setParamValue(qs("Server"), pg->host);
        c.setParamValue(qs("Port"), QString::number(pg->port));
        c.setParamValue(qs("Database"), pg->database);
        c.setParamValue(qs("User_Name"), pg->user);
        c.setParamValue(qs("Password"), pg->password);
        c.Open();
        table = qs("SESS_")
            + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
        quoted = plat::quoteIdentifier(c.DriverName(), table);
        // Without a primary key the table accepts the same ID twice, so a block written twice
        // shows up in the counts instead of being refused by the server.
        exec(qs("CREATE TABLE ") + quoted
            + qs(" (ID INTEGER, NOME VARCHAR(40), CITTA VARCHAR(40))"));
        // Four sessions, whatever the machine's cores.
        QDir().mkpath(folders.root());
        QFile ini(QDir(plat::Folders::userDir()).filePath(qs("lotrax.ini")));
        QDir().mkpath(plat::Folders::userDir());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The tests rely on this number: the log line they look for names 4 sessions.
        ini.write("[Batch]\nSessions=4\n");
    }
    void TearDown() override
    {
        if (!pg)
            return;
        // A failed drop must not hide the test's own result, so it is swallowed.
        try {
            exec(qs("DROP TABLE ") + quoted);
        } catch (const std::exception&) {
        }
    }
    void exec(const QString& sql)
    {
        c.ExecSQL(sql);
        // The commit makes the new table visible to the program's sessions, which are other
        // connections than this one.
        if (c.InTransaction())
            c.Commit();
    }
    qint64 scalar(const QString& sql)
    {
        const auto rows = c.queryRows(sql);
        // Ending the transaction matters when polling: PostgreSQL keeps showing the same
        // pg_stat_activity rows inside one transaction.
        if (c.InTransaction())
            c.Commit();
        // No row gives -1; a NULL, such as MAX(ID) of an empty table, converts to 0 and so equals
        // its row count.
        return rows.isEmpty() ? -1 : rows.first().value(0).toLongLong();
    }

    testsupport::ScopedFolders folders;
    std::optional<testsupport::ServerSettings> pg;
    plat::Connection c;
    QString table;
    QString quoted;
};

TEST_F(KilledRun, LeavesAPrefixOfWholeBlocks)
{
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    QTemporaryDir dir;
    const QString project = writeProject(dir.path(), *pg, table);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(qs("QT_QPA_PLATFORM"), qs("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programFile(), { qs("-n:") + project });
    ASSERT_TRUE(p.waitForStarted(30000));
    // Half the rows committed, seen from outside (bounded: two minutes).
    qint64 seen = 0;
    QElapsedTimer waited;
    waited.start();
    while (seen < kRows / 2 && waited.elapsed() < 120000 && p.state() == QProcess::Running) {
        // This connection sees only what the writing sessions have committed, so the count is a
        // lower limit for what must survive the kill.
        seen = scalar(qs("SELECT COUNT(*) FROM ") + quoted);
        if (seen < kRows / 2)
            QThread::msleep(20);
    }
    ASSERT_EQ(p.state(), QProcess::Running) << "the run ended before half its rows were seen";
    ASSERT_GE(seen, kRows / 2);
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(30000));
    // The server ends the killed sessions and rolls their transactions back.
    QElapsedTimer gone;
    gone.start();
    // The query's own text contains the table name, so its backend is excluded by pid or the count
    // would never reach zero. After 30 seconds the checks go ahead anyway.
    while (scalar(qs("SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type = 'client backend'"
                     " AND datname = current_database() AND pid <> pg_backend_pid() AND "
                     "query ILIKE '%")
               + table + qs("%'"))
            > 0
        && gone.elapsed() < 30000)
        QThread::msleep(20);

    const qint64 count = scalar(qs("SELECT COUNT(*) FROM ") + quoted);
    // If records 1-400 and 601-800 were stored, the count would be 600 but the highest ID 800: a
    // gap makes the two differ.
    const qint64 last = scalar(qs("SELECT MAX(ID) FROM ") + quoted);
    const qint64 distinct = scalar(qs("SELECT COUNT(DISTINCT ID) FROM ") + quoted);
    // A prefix: records 1 to count, each once, in whole blocks of 200.
    EXPECT_EQ(last, count);
    EXPECT_EQ(distinct, count);
    EXPECT_EQ(count % 200, 0) << count;
    // What was committed stays; what follows it is at most the four sessions' chunks.
    EXPECT_GE(count, seen);
    EXPECT_LE(count, seen + 4 * 200000) << seen;
    // A full table would pass the block check too, so this shows that the kill fell in the middle
    // of the run.
    EXPECT_LT(count, kRows);
}

TEST_F(KilledRun, ToItsEndStoresEveryRecordAndLogsTheLastCommitted)
{
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    QTemporaryDir dir;
    const QString project = writeProject(dir.path(), *pg, table);
    const Result r = run({ qs("-n:") + project }, Screen::Offscreen);
    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_EQ(r.exitCode, 0) << shown(r);
    EXPECT_EQ(scalar(qs("SELECT COUNT(*) FROM ") + quoted), kRows);
    // One record lost and another stored twice would leave the plain count at 1500000; only the
    // distinct count reveals it.
    EXPECT_EQ(scalar(qs("SELECT COUNT(DISTINCT ID) FROM ") + quoted), kRows);
    EXPECT_TRUE(r.out.contains(qs("[Clienti] Scrittura in 4 sessioni"))) << shown(r);
    // Both %1 take the same value: no record is turned away, so the number confirmed equals the
    // position of the last one in the origin.
    EXPECT_TRUE(r.out.contains(
        qs("[Clienti] Confermati %1 record, fino al record %1 dell'origine").arg(kRows)))
        << shown(r);
}

} // namespace

} // namespace programsessionstest
