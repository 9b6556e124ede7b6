// Ticks of the scheduler service against schedule files, with a fake clock and a recording
// project run in place of the import run.
#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "schedule/core/ScheduleFile.h"
#include "service/QtPrinters.h"
#include "service/core/TTessiroSchedule.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Drives the service by hand: a test writes a schedule, moves m_now and calls the timer's slot
// directly, then compares m_runs and the log files. No event loop runs, so a tick happens only
// where a test asks for one.
class ServiceTick : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The format settings are global to the process, so they are saved here and put back in
        // TearDown. The log names and the "Start >> " lines checked below depend on the Italian
        // date format.
        m_savedFormat = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
        // The service reads the schedule of the folder UserDir names, not its own.
        m_scheduleDir = plat::joinPath(m_folders.root(), QStringLiteral("keeper"));
        QDir().mkpath(m_scheduleDir);
        plat::SettingsStore store;
        // UserDir is stored before ServiceStart, so the service starts with the test's folder in
        // place. The trailing slash is part of the value and comes back from userFolder().
        store.writeString(ScheduleFile::registryKey(), ScheduleFile::userDirValueName(),
            m_scheduleDir + QLatin1Char('/'));
        m_service.ServiceStart();
        // Captures the fixture and not a time, so a change of m_now is seen at the service's next
        // reading of the clock, even in the middle of a run.
        m_service.Now = [this] { return m_now; };
        // The path is recorded before the throw, so m_runs lists the runs that were started,
        // failed ones included. The search for "bad" covers the whole path, folders too. Several
        // tests replace this function with their own.
        m_service.RunProject = [this](const QString& path, QStringList& log) {
            m_runs << path;
            log << QStringLiteral("run of ") + path;
            if (path.contains(QLatin1String("bad")))
                throw plat::Error(QStringLiteral("the destination refused the rows"));
        };
    }
    void TearDown() override { plat::formatSettings() = m_savedFormat; }

    // An empty file is enough, because the recording run never reads it. With create false only
    // the path is made, which gives an entry whose project does not exist.
    QString project(const QString& name, bool create = true)
    {
        const QString path = plat::joinPath(m_folders.root(), name);
        if (create) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return path;
    }

    // Daily entries; every hour when hour is -1.
    void writeSchedule(const QList<QPair<QString, int>>& entries)
    {
        plat::MemTable list;
        // The list needs its fields before a row can be appended and filled by name.
        ScheduleFile::createList(list);
        for (const auto& [path, hour] : entries) {
            list.Append();
            list.FieldByName(QStringLiteral("File"))->setAsString(path);
            list.FieldByName(QStringLiteral("Tipo"))->setAsInteger(0);
            list.FieldByName(QStringLiteral("Ora"))->setAsInteger(hour);
            // The every-hour case is written in both columns: hour -1 gives Ora -1 and OgniOra
            // true, while hour 10 gives 10 and false.
            list.FieldByName(QStringLiteral("OgniOra"))->setAsBoolean(hour == -1);
            list.Post();
        }
        // Saves over the previous schedule, so a second call in a test acts as an edit of the file
        // between two ticks.
        ScheduleFile::save(list, ScheduleFile::scheduleFileIn(m_scheduleDir));
    }

    // Sorted by name, and a name begins with day, month and year. That equals time order within
    // one day, or from the 16th to the 17th of one month, but not across months in general.
    QStringList logFiles() const
    {
        return QDir(m_service.logFolder()).entryList(QDir::Files, QDir::Name);
    }

    // An unreadable file fails the test and gives an empty list. ASSERT cannot be used here, since
    // it needs a function that returns void. Empty parts are skipped, so the newline at the end of
    // the log adds no line.
    QStringList logLines(const QString& name) const
    {
        QFile f(plat::joinPath(m_service.logFolder(), name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void tickAt(int h, int m, int day = 16)
    {
        // The clock is set before the tick because the log's name is made from it: tickAt(10, 5,
        // 17) leads to 17122026_100500. Seconds are zero to keep that name predictable.
        m_now = QDateTime(QDate(2026, 12, day), QTime(h, m, 0));
        m_service.Timer1Timer();
    }

    // Declared before the service, so it is destroyed after it and the folders outlast the object
    // that uses them.
    testsupport::ScopedFolders m_folders;
    plat::FormatSettings m_savedFormat;
    QString m_scheduleDir;
    TTessiroSchedule m_service;
    QDateTime m_now;
    QStringList m_runs;
};

// No tick has happened yet, so the log folder must already be there once the service has started.
TEST_F(ServiceTick, FoldersComeFromUserDir)
{
    EXPECT_EQ(m_service.userFolder(), m_scheduleDir + QLatin1Char('/'));
    EXPECT_EQ(QDir(m_service.logFolder()).absolutePath(),
        QDir(plat::joinPath(m_scheduleDir, QStringLiteral("schedule"))).absolutePath());
    EXPECT_TRUE(QDir(m_service.logFolder()).exists());
}

TEST_F(ServiceTick, ADueEntryRunsOnceInItsHour)
{
    const QString p = project(QStringLiteral("a.tsp"));
    writeSchedule({ { p, 10 } });
    tickAt(9, 59);
    // Of the seven ticks only this one and the one at 10:05 on the 17th run the project. 9:59 and
    // 11:00 lie outside the hour, and 10:01, 10:59 and 10:06 find it already done. The day is thus
    // part of what is remembered.
    tickAt(10, 0);
    tickAt(10, 1);
    tickAt(10, 59);
    tickAt(11, 0);
    tickAt(10, 5, 17);
    tickAt(10, 6, 17);
    EXPECT_EQ(m_runs, (QStringList { p, p }));
    // The stamp is the time of the tick that ran something, not the start of the entry's hour,
    // hence 100500 for the second day. The five idle ticks leave no file.
    EXPECT_EQ(logFiles(),
        (QStringList { QStringLiteral("16122026_100000_ScheduleService.dTXT"),
            QStringLiteral("17122026_100500_ScheduleService.dTXT") }));
}

// A log quotes the runs' messages, which may hold values: only its owner reads it.
TEST_F(ServiceTick, LogsArePrivateFilesInAPrivateFolder)
{
    // A failing project is used so that the log does contain the message of an exception.
    writeSchedule({ { project(QStringLiteral("bad.tsp")), 10 } });
    tickAt(10, 0);
    ASSERT_EQ(logFiles().size(), 1);
    struct stat st { };
    const QString log = plat::joinPath(m_service.logFolder(), logFiles().front());
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(m_service.logFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Five ticks fall in three different hours. The run at 12:01 shows that an entry waits for the
// first tick of the hour and not for minute zero.
TEST_F(ServiceTick, EveryHourEntryRunsOncePerHour)
{
    const QString p = project(QStringLiteral("a.tsp"));
    writeSchedule({ { p, -1 } });
    tickAt(10, 0);
    tickAt(10, 30);
    tickAt(11, 0);
    tickAt(11, 59);
    tickAt(12, 1);
    EXPECT_EQ(m_runs.size(), 3);
}

TEST_F(ServiceTick, MissingAndFailingProjectsAreLoggedAndOthersRun)
{
    // The first entry's project is gone: the others still run.
    const QString missing = project(QStringLiteral("gone.tsp"), false);
    const QString good = project(QStringLiteral("good.tsp"));
    const QString bad = project(QStringLiteral("bad.tsp"));
    const QString good2 = project(QStringLiteral("good2.tsp"));
    // The two that cannot succeed stand before others that can, so a tick that gave up at the
    // first error would leave out good or good2.
    writeSchedule({ { missing, -1 }, { good, -1 }, { bad, -1 }, { good2, 10 } });
    tickAt(10, 0);
    EXPECT_EQ(m_runs, (QStringList { good, bad, good2 }));

    const QString name = QStringLiteral("16122026_100000_ScheduleService.dTXT");
    ASSERT_EQ(logFiles(), QStringList { name });
    EXPECT_EQ(m_service.lastLogFile(), plat::joinPath(m_service.logFolder(), name));
    const QString when = QStringLiteral("16/12/2026 10:00:00 ");
    // The missing project has no "run of" line, as it is refused before RunProject is called.
    // Start and End carry the same time because the fake clock stands still during a run. The
    // comparison is exact, so it also fixes the order of the lines.
    const QStringList expected {
        QStringLiteral("Start >> ") + when + missing,
        QStringLiteral("Esecuzione non riuscita >> ") + missing
            + QStringLiteral(": Progetto non trovato: ") + missing,
        QStringLiteral("End >> ") + when + missing,
        QStringLiteral("Start >> ") + when + good,
        QStringLiteral("run of ") + good,
        QStringLiteral("Esecuzione riuscita >> ") + good,
        QStringLiteral("End >> ") + when + good,
        QStringLiteral("Start >> ") + when + bad,
        QStringLiteral("run of ") + bad,
        QStringLiteral("Esecuzione non riuscita >> ") + bad
            + QStringLiteral(": the destination refused the rows"),
        QStringLiteral("End >> ") + when + bad,
        QStringLiteral("Start >> ") + when + good2,
        QStringLiteral("run of ") + good2,
        QStringLiteral("Esecuzione riuscita >> ") + good2,
        QStringLiteral("End >> ") + when + good2,
    };
    EXPECT_EQ(logLines(name), expected);

    // Neither the missing nor the failing project is tried again in the same hour.
    tickAt(10, 1);
    // An attempt uses up the entry's hour whatever its outcome. Otherwise the failing project
    // would be started again at each tick until 11:00.
    EXPECT_EQ(m_runs.size(), 3);
    EXPECT_EQ(logFiles().size(), 1);
}

TEST_F(ServiceTick, NoLogFileWhenNothingRan)
{
    tickAt(10, 0); // no schedule file at all
    EXPECT_TRUE(logFiles().isEmpty());
    // The entry is due at 14, so these ticks read a valid schedule and still find nothing to do.
    // The tick before them had no schedule file, which is not treated as an error to be logged.
    writeSchedule({ { project(QStringLiteral("a.tsp")), 14 } });
    tickAt(10, 1);
    tickAt(10, 2);
    EXPECT_TRUE(logFiles().isEmpty());
    EXPECT_TRUE(m_service.lastLogFile().isEmpty());
    EXPECT_TRUE(m_runs.isEmpty());
}

TEST_F(ServiceTick, EntriesAddedLaterInTheHourStillRun)
{
    const QString a = project(QStringLiteral("a.tsp"));
    const QString b = project(QStringLiteral("b.tsp"));
    writeSchedule({ { a, 10 } });
    tickAt(10, 0);
    // The schedule is read again at each tick, and what has run is remembered per entry. Were the
    // hour as a whole marked as done, b would be lost; were nothing remembered, a would run twice.
    writeSchedule({ { a, 10 }, { b, 10 } });
    tickAt(10, 1);
    EXPECT_EQ(m_runs, (QStringList { a, b }));
}

TEST_F(ServiceTick, ATickDuringARunReturnsAtOnce)
{
    const QString a = project(QStringLiteral("a.tsp"));
    const QString b = project(QStringLiteral("b.tsp"));
    writeSchedule({ { a, -1 }, { b, -1 } });
    // A run that processes events lets the timer fire again in the middle of it.
    bool sawBusy = false;
    // Replaces the recorder with a run that ticks the service from inside itself. The locals are
    // captured by reference, which holds because the function is called only while this test is on
    // the stack.
    m_service.RunProject = [&](const QString& path, QStringList&) {
        m_runs << path;
        sawBusy = m_service.busy();
        // Moves to the next minute but stays in hour 10, so b is still due and the nested tick
        // would start it if it did not return at once.
        m_now = m_now.addSecs(60);
        m_service.Timer1Timer();
    };
    tickAt(10, 0);
    EXPECT_TRUE(sawBusy);
    // Order and count both matter: b follows a in the outer tick and neither appears twice. The
    // single log file shows that the nested ticks wrote none.
    EXPECT_EQ(m_runs, (QStringList { a, b }));
    EXPECT_EQ(logFiles().size(), 1);
    EXPECT_FALSE(m_service.busy());
}

// Entries are told apart by what they hold: two entries of one project due in one hour
// both run, each once, and each keeps its own hour when the file is edited around it.
TEST_F(ServiceTick, TwoEntriesOfOneProjectInAnHourBothRun)
{
    const QString p = project(QStringLiteral("a.tsp"));
    const QString q = project(QStringLiteral("b.tsp"));
    // The first and third entries hold exactly the same values, so remembering only that such an
    // entry has run would drop the third. Equal entries have to be counted.
    writeSchedule({ { p, 10 }, { p, -1 }, { p, 10 } });
    tickAt(10, 0);
    EXPECT_EQ(m_runs, (QStringList { p, p, p }));
    tickAt(10, 1);
    EXPECT_EQ(m_runs.size(), 3);
    // An entry put before them does not make them run again in the hour.
    writeSchedule({ { q, 10 }, { p, 10 }, { p, -1 }, { p, 10 } });
    // The new first entry shifts the three others by one place. Only q runs, so an entry is not
    // recognised by its position in the file.
    tickAt(10, 2);
    EXPECT_EQ(m_runs, (QStringList { p, p, p, q }));
    // At 11 only the every-hour entry is due, which adds one p. Its log has its own name, so the
    // 10:00 log still holds three successes.
    tickAt(11, 0);
    EXPECT_EQ(m_runs, (QStringList { p, p, p, q, p }));
    const QStringList lines = logLines(QStringLiteral("16122026_100000_ScheduleService.dTXT"));
    EXPECT_EQ(lines.filter(QStringLiteral("Esecuzione riuscita >> ") + p).size(), 3);
}

// A run that lasts from 10 to past 12: the entries due at 11 are logged as passed over at
// the first tick after it, not run late; the every-hour entry runs at 12 as due.
TEST_F(ServiceTick, AnHourThatPassesDuringALongRunIsLogged)
{
    const QString longRun = project(QStringLiteral("long.tsp"));
    const QString at11 = project(QStringLiteral("eleven.tsp"));
    const QString every = project(QStringLiteral("every.tsp"));
    writeSchedule({ { longRun, 10 }, { at11, 11 }, { every, -1 } });
    m_service.RunProject = [this, longRun](const QString& path, QStringList&) {
        m_runs << path;
        // Only the long run moves the clock, from 10:00 to 12:30. The other projects take no time.
        if (path == longRun)
            m_now = m_now.addSecs(2 * 3600 + 30 * 60); // ends at 12:30
    };
    tickAt(10, 0);
    // The every-hour entry still runs in this tick although the clock already says 12:30, since it
    // was due when the tick began. That run counts for hour 10, so the tick at 12:31 may run it
    // again for hour 12.
    EXPECT_EQ(m_runs, (QStringList { longRun, every }));
    tickAt(12, 31);
    EXPECT_EQ(m_runs, (QStringList { longRun, every, every }));
    const QStringList lines = logLines(QStringLiteral("16122026_123100_ScheduleService.dTXT"));
    const QString passed = QStringLiteral("l'ora delle 16/12/2026 11:00:00 è trascorsa mentre era "
                                          "in corso un'altra esecuzione");
    // The passed-over entries come first in the log, ahead of the runs of the tick that reports
    // them.
    EXPECT_EQ(lines.front(),
        QStringLiteral("Esecuzione saltata >> ") + at11 + QStringLiteral(": ") + passed)
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Esecuzione saltata >> ") + every + QStringLiteral(": ") + passed))
        << lines.join(QLatin1Char('\n')).toStdString();
    // Two lines: the 11 o'clock entry and the every-hour one, both for hour 11. Hour 12 is not
    // reported, as it is still current at 12:31 and its entry runs normally.
    EXPECT_EQ(lines.filter(QStringLiteral("Esecuzione saltata")).size(), 2);
    // Hours that pass between ticks of a service that was not busy are not reported.
    tickAt(15, 0);
    // Hours 13 and 14 went by between the two ticks and the every-hour entry missed both, but no
    // run was in progress to cause it.
    EXPECT_EQ(logLines(QStringLiteral("16122026_150000_ScheduleService.dTXT"))
                  .filter(QStringLiteral("Esecuzione saltata"))
                  .size(),
        0);
}

TEST_F(ServiceTick, AStopDuringATickStartsNoFurtherEntry)
{
    const QString a = project(QStringLiteral("a.tsp"));
    const QString b = project(QStringLiteral("b.tsp"));
    const QString c = project(QStringLiteral("c.tsp"));
    writeSchedule({ { a, -1 }, { b, -1 }, { c, -1 } });
    m_service.RunProject = [this](const QString& path, QStringList&) {
        m_runs << path;
        // The stop comes from inside the first run, which is left to finish. Only b and c, not yet
        // started, are held back, and each gets its own line in the log.
        m_service.ServiceStop();
    };
    tickAt(10, 0);
    EXPECT_EQ(m_runs, QStringList { a });
    // value(0) gives an empty name when there is no log, so the test fails in logLines and does
    // not index an empty list.
    const QStringList lines = logLines(logFiles().value(0));
    for (const QString& left : { b, c })
        EXPECT_TRUE(lines.contains(QStringLiteral("Esecuzione non avviata >> ") + left
            + QStringLiteral(": il servizio si sta fermando")))
            << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(m_service.timer()->isActive());
}

TEST_F(ServiceTick, WithoutTheImportRunEachProjectIsLoggedAsNotRun)
{
    const QString a = project(QStringLiteral("a.tsp"));
    const QString b = project(QStringLiteral("b.tsp"));
    writeSchedule({ { a, -1 }, { b, -1 } });
    m_service.RunProject = [this](const QString& path, QStringList& log) {
        // Sends the call to the service's own headless run in place of the recorder, so m_runs
        // stays empty here and the log is the only evidence.
        m_service.RunProjectHeadless(path, log);
    };
    tickAt(10, 0);
    const QStringList lines = logFiles().isEmpty() ? QStringList() : logLines(logFiles().first());
    int notRun = 0;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Esecuzione non riuscita >> ")))
            ++notRun;
        EXPECT_FALSE(line.startsWith(QLatin1String("Esecuzione riuscita"))) << line.toStdString();
    }
    // Together with the check in the loop this gives one failure line per project and no success
    // line, so a run that did nothing cannot pass for a good one.
    EXPECT_EQ(notRun, 2);
    EXPECT_TRUE(
        lines.filter(QStringLiteral("il progetto ") + a + QStringLiteral(" non è stato eseguito"))
            .size()
        == 1);
}

TEST_F(ServiceTick, QuestionsOfARunNeverWaitAndReachTheLog)
{
    const QString a = project(QStringLiteral("a.tsp"));
    writeSchedule({ { a, -1 } });
    // The installed interface is shared by the whole process. The call hands back the previous
    // one, which is kept so that it can be restored after the tick.
    auto previous = plat::Ui::install(nullptr);
    m_service.installHeadlessUi();
    // Begins as Cancel, a value the run does not offer, so the No expected below can only have
    // come from confirm.
    plat::Ui::Answer answer = plat::Ui::Answer::Cancel;
    m_service.RunProject = [&](const QString&, QStringList&) {
        // The second argument is the answer to give when nobody is there to ask. The headless
        // interface returns it at once and puts the question in the log.
        answer = plat::Ui::instance().confirm(
            QStringLiteral("Salvare il progetto?"), plat::Ui::Answer::No);
        plat::Ui::instance().warn(QStringLiteral("Tabella vuota"));
    };
    tickAt(10, 0);
    plat::Ui::install(std::move(previous));
    EXPECT_EQ(answer, plat::Ui::Answer::No);
    const QString text = logLines(logFiles().value(0)).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QLatin1String("Salvare il progetto?"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Tabella vuota"))) << text.toStdString();
}

TEST_F(ServiceTick, AFailureWithoutAMessageIsStillAFailure)
{
    const QString a = project(QStringLiteral("a.tsp"));
    writeSchedule({ { a, -1 } });
    // The exception's text is empty, so a service that judged success by an empty error message
    // would log this run as good.
    m_service.RunProject = [](const QString&, QStringList&) { throw plat::Error(QString()); };
    tickAt(10, 0);
    const QStringList lines = logLines(logFiles().value(0));
    // Start, failure and End. ASSERT stops the test here because the next check reads index 1.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("Esecuzione non riuscita >> ")))
        << lines.at(1).toStdString();
}

// A damaged schedule runs nothing, and every tick says so in its log while the service goes
// on ticking.
TEST_F(ServiceTick, ADamagedScheduleRunsNothingAndEachTickSaysWhy)
{
    // The bytes are written in place of a saved list, so the file exists but cannot be read as a
    // schedule. A file that is absent is a different case and leaves no log.
    QFile f(ScheduleFile::scheduleFileIn(m_scheduleDir));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    // Stops at the colon: the reason that follows is not fixed by the test, only the sentence and
    // the path.
    const QString said = QStringLiteral("Pianificazione non leggibile, nessuna esecuzione >> ")
        + ScheduleFile::scheduleFileIn(m_scheduleDir) + QStringLiteral(": ");
    for (const int minute : { 0, 1 }) {
        SCOPED_TRACE(minute);
        tickAt(10, minute);
        EXPECT_TRUE(m_runs.isEmpty());
        EXPECT_FALSE(m_service.busy());
        // The minute serves as an index too: after 10:00 there is one log, after 10:01 two, and
        // the names ending in 100000 and 100100 sort in that order.
        ASSERT_EQ(logFiles().size(), minute + 1);
        const QStringList lines = logLines(logFiles().at(minute));
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.at(0).startsWith(said)) << lines.at(0).toStdString();
    }
}

// Does not use the fixture, because that writes UserDir in its SetUp. The scoped folders are made
// before the service, so its start works inside them.
TEST(ServiceStart, WithoutUserDirTheUsersOwnFolderIsUsed)
{
    testsupport::ScopedFolders folders;
    TTessiroSchedule service;
    service.ServiceStart();
    EXPECT_EQ(service.userFolder(), plat::Folders::userDir());
    EXPECT_TRUE(QDir(ScheduleFile::userLogFolder()).exists());
}

struct StampCase {
    const char* dateTime;
    const char* stamp;
};

// Slashes and colons are dropped and the space becomes an underscore; hyphens and dots stay as
// they are. Nothing is padded, so 1/2/2025 9:05:07 gives the shorter 122025_90507.
TEST(LogFileName, StampHasNoSeparatorsLeft)
{
    const StampCase cases[] = {
        { "16/12/2026 10:05:07", "16122026_100507" },
        { "1/2/2025 9:05:07", "122025_90507" },
        { "2026-12-16 10.05.07", "2026-12-16_10.05.07" },
    };
    for (const StampCase& c : cases)
        EXPECT_EQ(TTessiroSchedule::LogFileName(QString::fromLatin1(c.dateTime)),
            QString::fromLatin1(c.stamp))
            << c.dateTime;
}

TEST(LogFileName, PathOfATick)
{
    const plat::FormatSettings saved = plat::formatSettings();
    plat::formatSettings() = plat::FormatSettings::italian();
    const QString path = TTessiroSchedule::logFilePath(
        QStringLiteral("/logs"), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 9)));
    // Restored before the check, so a failure cannot leave the Italian format set for later tests.
    // The expected name shows the padding that this format brings: nine seconds past midnight
    // becomes 000009.
    plat::formatSettings() = saved;
    EXPECT_EQ(path, QStringLiteral("/logs/01012025_000009_ScheduleService.dTXT"));
}

} // namespace
