// Ticks of the scheduler service that run real projects: a destination table another session
// holds locked, and a stop that arrives while a run is in progress. The clock is the test's;
// the lock wait is the setting's, short so that the tests stay quick.
#include "common/SavedQueryProject.h"
#include "common/TestSupport.h"
#include "common/TrackProject.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "schedule/core/ScheduleFile.h"
#include "service/QtPrinters.h"
#include "service/core/TTessiroSchedule.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace serviceruntest {

namespace {

QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

class ServiceRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedFormat = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
        m_scheduleDir = plat::joinPath(m_folders.root(), qs("keeper"));
        QDir().mkpath(m_scheduleDir);
        plat::SettingsStore store;
        store.writeString(ScheduleFile::registryKey(), ScheduleFile::userDirValueName(),
            m_scheduleDir + QLatin1Char('/'));
        // Every connection the runs open waits at most a second for a lock.
        store.writeInteger(
            plat::Connection::lockWaitKeyPath(), plat::Connection::lockWaitValueName(), 1);
        m_previousUi = plat::Ui::install(nullptr);
        m_service.installHeadlessUi();
        m_service.ServiceStart();
        m_service.Now = [] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); };
    }
    void TearDown() override
    {
        plat::Ui::install(std::move(m_previousUi));
        plat::formatSettings() = m_savedFormat;
    }

    // Entries due every hour, in this order.
    void writeSchedule(const QStringList& projects)
    {
        plat::MemTable list;
        ScheduleFile::createList(list);
        for (const QString& path : projects) {
            list.Append();
            list.FieldByName(qs("File"))->setAsString(path);
            list.FieldByName(qs("Tipo"))->setAsInteger(0);
            list.FieldByName(qs("Ora"))->setAsInteger(-1);
            list.FieldByName(qs("OgniOra"))->setAsBoolean(true);
            list.Post();
        }
        ScheduleFile::save(list, ScheduleFile::scheduleFileIn(m_scheduleDir));
    }

    QStringList tickLog()
    {
        m_service.Timer1Timer();
        QFile f(m_service.lastLogFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << m_service.lastLogFile().toStdString();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    testsupport::ScopedFolders m_folders;
    plat::FormatSettings m_savedFormat;
    QString m_scheduleDir;
    std::unique_ptr<plat::Ui> m_previousUi;
    TTessiroSchedule m_service;
};

// The lines of one project's part of a tick's log, "Start >> " to "End >> ".
QStringList partOf(const QStringList& log, const QString& project)
{
    QStringList out;
    bool in = false;
    for (const QString& line : log) {
        if (line.startsWith(qs("Start >> ")) && line.endsWith(QLatin1Char(' ') + project))
            in = true;
        if (in)
            out << line;
        if (in && line.startsWith(qs("End >> ")) && line.endsWith(QLatin1Char(' ') + project))
            break;
    }
    return out;
}

// The milliseconds of the last "Time:h:m:s.z" line; -1 when there is none.
qint64 lastTime(const QStringList& lines)
{
    static const QRegularExpression re(qs(R"(^Time:(\d+):(\d+):(\d+)\.(\d+)$)"));
    qint64 ms = -1;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch())
            ms = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60
                     + m.captured(3).toLongLong())
                    * 1000
                + m.captured(4).toLongLong();
    }
    return ms;
}

// How another session holds the destination table: statements run on a connection of its
// own ({T} is the quoted table), in a transaction when asked, until the test lets it go.
// Should the run not give up, the holder's server lets go after some seconds by itself, so
// that a test of a build without the limit fails instead of hanging.
struct LockCase {
    const char* name;
    const char* server; // nullptr: SQLite
    const char* driver;
    const char* kind;
    bool transaction;
    std::vector<const char*> hold;
    const char* release; // nullptr: the transaction's rollback
};

void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.name;
}

const LockCase kLocks[] = {
    { "SQLite", nullptr, "SQLite", "SQLLite Native", false, { "BEGIN IMMEDIATE" }, "ROLLBACK" },
    { "PostgreSQL", "PG", "PG", "PostgreSQL Native", true,
        { "SET LOCAL idle_in_transaction_session_timeout = 15000",
            "LOCK TABLE {T} IN EXCLUSIVE MODE" },
        nullptr },
    { "MariaDB", "MARIADB", "MySQL", "MYSQL Native", true,
        { "SET SESSION wait_timeout = 15", "INSERT INTO {T} VALUES (99, 'Zeno', 'Bari')" },
        nullptr },
};

class LockedTable : public ServiceRun, public ::testing::WithParamInterface<LockCase> { };

// The first project's destination is held by another session: its run fails within the
// lock wait with a line naming the table and the wait, its time counts the wait, and the
// next project of the tick still runs.
TEST_P(LockedTable, TheRunFailsNamingTableAndWaitAndTheNextProjectRuns)
{
    const LockCase& c = GetParam();
    const QString lockedFolder = m_folders.root() + qs("/locked");
    std::optional<testsupport::ServerSettings> server;
    if (c.server) {
        server = testsupport::serverSettings(qs(c.server));
        SKIP_OR_FAIL_WITHOUT(server, c.server);
    }

    plat::Connection holder;
    holder.setDriverName(qs(c.driver));
    QString table = qs("CLIENTI");
    QString project;
    if (server) {
        holder.setParamValue(qs("Server"), server->host);
        holder.setParamValue(qs("Port"), QString::number(server->port));
        holder.setParamValue(qs("Database"), server->database);
        holder.setParamValue(qs("User_Name"), server->user);
        holder.setParamValue(qs("Password"), server->password);
        table = qs("SCHEDLOCK_")
            + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
    } else {
        project = SampleProject::write(lockedFolder, 8);
        holder.setParamValue(qs("Database"), lockedFolder + qs("/sample.sqlite"));
    }
    holder.Open();
    const QString quoted = plat::quoteIdentifier(holder.DriverName(), table);
    struct Drop {
        plat::Connection& c;
        QString quoted;
        bool made = false;
        ~Drop()
        {
            if (!made)
                return;
            try {
                if (c.InTransaction())
                    c.Rollback();
                c.ExecSQL(qs("DROP TABLE ") + quoted);
            } catch (const std::exception&) {
            }
        }
    } drop { holder, quoted };
    if (server) {
        holder.ExecSQL(qs("CREATE TABLE ") + quoted
            + qs(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40))"));
        drop.made = true;
        SampleProject::Destination dest;
        dest.Kind = qs(c.kind);
        dest.Params.insert(qs("Server"), server->host);
        dest.Params.insert(qs("Port"), QString::number(server->port));
        dest.Params.insert(qs("Database"), server->database);
        dest.Params.insert(qs("User_Name"), server->user);
        dest.Params.insert(qs("Password"), server->password);
        dest.PathDatabase = server->database;
        dest.Table = table;
        project = SampleProject::write(lockedFolder, 8, dest);
    }
    const QString freeFolder = m_folders.root() + qs("/free");
    const QString free = SampleProject::write(freeFolder, 8);
    writeSchedule({ project, free });

    if (c.transaction)
        holder.StartTransaction();
    for (const char* sql : c.hold)
        holder.ExecSQL(qs(sql).replace(qs("{T}"), quoted));
    const QStringList log = tickLog();
    if (c.release)
        holder.ExecSQL(qs(c.release));
    else
        holder.Rollback();

    const QString all = log.join(QLatin1Char('\n'));
    const QStringList locked = partOf(log, project);
    const QString failed = qs("Esecuzione non riuscita >> ") + project + qs(": ");
    const QStringList failures = locked.filter(failed);
    ASSERT_EQ(failures.size(), 1) << all.toStdString();
    EXPECT_TRUE(failures.front().contains(
        qs("Tabella ") + table + qs(" bloccata da un'altra sessione: attesa oltre 1 s")))
        << failures.front().toStdString();
    // The phase's time is the real one: it waited the whole limit.
    EXPECT_GE(lastTime(locked), 1000) << all.toStdString();
    EXPECT_TRUE(partOf(log, free).contains(qs("Esecuzione riuscita >> ") + free))
        << all.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(freeFolder), 6);
}

INSTANTIATE_TEST_SUITE_P(Servers, LockedTable, ::testing::ValuesIn(kLocks),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// The service is stopped while a project runs (the stop signal is an event the run
// processes): the run stops and is logged as not run, and the next entry does not start.
TEST_F(ServiceRun, AStopDuringARunStopsItAndStartsNothingMore)
{
    const QString firstFolder = m_folders.root() + qs("/first");
    const QString secondFolder = m_folders.root() + qs("/second");
    const QString first = SampleProject::write(firstFolder, 400);
    const QString second = SampleProject::write(secondFolder, 8);
    writeSchedule({ first, second });
    QMetaObject::invokeMethod(
        &m_service, [this] { m_service.ServiceStop(); }, Qt::QueuedConnection);
    const QStringList log = tickLog();
    const QString all = log.join(QLatin1Char('\n'));

    EXPECT_TRUE(m_service.stopping());
    const QStringList firstPart = partOf(log, first);
    const QStringList failures
        = firstPart.filter(qs("Esecuzione non riuscita >> ") + first + qs(": "));
    ASSERT_EQ(failures.size(), 1) << all.toStdString();
    EXPECT_TRUE(failures.front().contains(qs("Esecuzione interrotta")))
        << failures.front().toStdString();
    EXPECT_TRUE(partOf(log, second).isEmpty()) << all.toStdString();
    EXPECT_TRUE(log.contains(
        qs("Esecuzione non avviata >> ") + second + qs(": il servizio si sta fermando")))
        << all.toStdString();
    EXPECT_LE(SampleProject::destinationRows(secondFolder), 0);
}

// A scheduled run whose origin holds a key that is no number: the record's line is in the
// service's log, and the run is said to have ended with errors, not to have succeeded; a clean
// project after it succeeds.
TEST_F(ServiceRun, ARunThatRefusedAValueEndsWithErrors)
{
    const QString badFolder = m_folders.root() + qs("/bad");
    const QString cleanFolder = m_folders.root() + qs("/clean");
    const QString bad = SampleProject::write(badFolder, 3);
    const QString clean = SampleProject::write(cleanFolder, 3);
    {
        QFile f(QDir(badFolder).filePath(qs("clienti.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("ID;NOME;CITTA\r\n1;Anna;Roma\r\nabc;Bruno;Pisa\r\n3;Carla;Bari\r\n");
    }
    writeSchedule({ bad, clean });
    const QStringList log = tickLog();
    const QString all = log.join(QLatin1Char('\n'));
    const QStringList badPart = partOf(log, bad);
    EXPECT_EQ(
        badPart.filter(qs("[E51]Record [Org.Clienti].(2) abc Numero non valido: ID")).size(), 1)
        << all.toStdString();
    EXPECT_TRUE(badPart.contains(qs("Esecuzione terminata con errori >> ") + bad
        + qs(": 1 record scartati per valori non validi")))
        << all.toStdString();
    EXPECT_TRUE(badPart.filter(qs("Esecuzione riuscita")).isEmpty()) << all.toStdString();
    EXPECT_TRUE(partOf(log, clean).contains(qs("Esecuzione riuscita >> ") + clean))
        << all.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(badFolder), 2);
}

// A scheduled run that stored a text cut to its column: the value's line is in the service's
// log, and the run is said to have ended with errors, with the number of such records.
TEST_F(ServiceRun, ARunThatCutAValueEndsWithErrors)
{
    const QString folder = m_folders.root() + qs("/cut");
    const QString project = SampleProject::write(folder, 3);
    const QByteArray longName(45, 'x'); // the sample's NOME holds 40
    {
        QFile f(QDir(folder).filePath(qs("clienti.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;" + longName + ";Pisa\r\n");
    }
    writeSchedule({ project });
    const QStringList log = tickLog();
    const QString all = log.join(QLatin1Char('\n'));
    const QStringList part = partOf(log, project);
    EXPECT_EQ(
        part.filter(qs("[E54]Record [Org.Clienti].(2) NOME: ") + QString::fromLatin1(longName))
            .size(),
        1)
        << all.toStdString();
    EXPECT_TRUE(part.contains(qs("Esecuzione terminata con errori >> ") + project
        + qs(": 1 record con testi troncati alla dimensione del campo")))
        << all.toStdString();
    EXPECT_TRUE(part.filter(qs("Esecuzione riuscita")).isEmpty()) << all.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(folder), 2);
}

// A scheduled project whose origin is a folder of fixed-layout files: the multi-file run goes
// through every file by itself, asking nothing, and the tick's log says it succeeded.
TEST_F(ServiceRun, AFixedLayoutProjectRunsEveryFileOfItsFolder)
{
    const QString folder = m_folders.root() + qs("/tracciato");
    const QString project = trackproject::write(
        folder, { { qs("a.txt"), "1Anna   \r\n2Bruno  \r\n" }, { qs("b.txt"), "3Carla  \r\n" } });
    writeSchedule({ project });
    const QStringList log = tickLog();
    const QString all = log.join(QLatin1Char('\n'));
    EXPECT_TRUE(partOf(log, project).contains(qs("Esecuzione riuscita >> ") + project))
        << all.toStdString();
    EXPECT_EQ(trackproject::ids(folder), (QStringList { qs("1"), qs("2"), qs("3") }))
        << all.toStdString();
}

// A scheduled project whose origin is a saved query joining a delimited file, the origin's
// SQLite database and a PostgreSQL table through local SQL: the service's own query model
// runs it, and the rows are in the destination.
TEST_F(ServiceRun, ASavedLocalSqlQueryIsTheOriginOfAScheduledRun)
{
    const auto pg = testsupport::serverSettings(qs("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    testsupport::SavedQueryProject p(*pg);
    writeSchedule({ p.project });
    const QStringList log = tickLog();
    const QString all = log.join(QLatin1Char('\n'));
    EXPECT_TRUE(partOf(log, p.project).contains(qs("Esecuzione riuscita >> ") + p.project))
        << all.toStdString();
    EXPECT_EQ(p.rows(), testsupport::SavedQueryProject::imported()) << all.toStdString();
}

} // namespace

} // namespace serviceruntest
