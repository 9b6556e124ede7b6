#pragma once
// The scheduler service: once a minute (Timer1) it reads the schedule file from the user
// folder named by "UserDir", runs every entry that is due in the current hour and has not
// run in it yet, and writes one log file for the tick in the log folder ("schedule").
//
// A tick:
//   - returns at once while a previous tick still runs (a run may process events);
//   - does nothing when the schedule file is missing;
//   - examines every entry on its own: a missing project or a failing run is logged and the
//     other entries still run;
//   - runs an entry at most once in each hour it is due (every hour of a matching day with
//     OgniOra), however many ticks fall in that hour;
//   - writes its log file only when it ran something, named "<stamp>_ScheduleService.dTXT".
//
// Log lines per project: "Start >> <date time> <path>", the run's own lines, a line saying
// whether the run succeeded, "End >> <date time> <path>". UTF-8, one line each, "\n" ends.
//
// The service runs as the user whose schedule it reads (a systemd user unit, ServiceUnit).

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
struct ScheduleEntry;

class TTessiroSchedule : public QObject {
    Q_OBJECT

public:
    // Opens the project at `projectPath` and runs all its phases headless, appending the
    // run's log lines to `log`. Returns normally when the run succeeded; throws plat::Error
    // (or any std::exception) saying why when the project could not be opened or run.
    using ProjectRun = std::function<void(const QString& projectPath, QStringList& log)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int kTickMs = 60000;

    explicit TTessiroSchedule(QObject* parent = nullptr);
    ~TTessiroSchedule() override;

    // Reads "UserDir" from the settings store (this user's own folder when it is missing)
    // and creates the log folder; a failure to create it throws plat::FileError.
    void ServiceStart();
    // Starts the one-minute timer.
    void ServiceExecute();
    // Stops the timer.
    void ServiceStop();
    // One tick (see above).
    void Timer1Timer();

    // Makes the process's Ui the headless one, whose messages and answers go to the log of
    // the tick that is running (to qInfo between ticks), so that no run ever waits for a user.
    void installHeadlessUi();

    // The run of one project. Every due entry goes through this one function, which opens
    // the project and runs its phases through TImportManager.
    void RunProjectHeadless(const QString& projectPath, QStringList& log);

    // The stamp of a log name: the date and time with every "/" removed, every blank
    // replaced by "_" and every ":" removed.
    static QString LogFileName(const QString& dateTime);
    // The date and time as the log writes them (the short date and long time formats).
    static QString dateTimeText(const QDateTime& when);
    // The log file of a tick at `when` in `logFolder`.
    static QString logFilePath(const QString& logFolder, const QDateTime& when);

    const QString& userFolder() const { return m_userFolder; }
    const QString& logFolder() const { return m_logFolder; }
    QTimer* timer() const { return Timer1; }
    bool busy() const { return m_busy; }
    // The log file the last tick wrote; empty when it wrote none.
    const QString& lastLogFile() const { return m_lastLogFile; }

    // Runs each due project; RunProjectHeadless unless tests replace it.
    ProjectRun RunProject;
    // The clock of the ticks; the current local time unless tests replace it.
    Clock Now;

private:
    void runEntry(const ScheduleEntry& entry);
    void addLine(const QString& line);
    void saveLog();

    QTimer* Timer1 = nullptr;
    QString m_userFolder;
    QString m_logFolder;
    bool m_busy = false;
    // Project path -> the hour it last ran in (the hour of the tick that ran it).
    QHash<QString, QDateTime> m_lastRun;
    // The tick's log and its file; m_inTick while a tick collects lines.
    QStringList m_log;
    QString m_logFile;
    QString m_lastLogFile;
    bool m_inTick = false;
    QString m_lastScheduleError;
};
