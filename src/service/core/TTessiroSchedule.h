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
//     OgniOra), however many ticks fall in that hour. Entries are told apart by what they
//     hold, not by their project: two entries of one project due in one hour both run;
//   - logs, at its start, every entry that was due in an hour that passed while the ticks
//     before it were busy with a long run ("Esecuzione saltata >> "): such an hour is not
//     run late, as an entry is due only in its own hour;
//   - writes its log file only when it ran or logged something, named
//     "<stamp>_ScheduleService.dTXT".
//
// ServiceStop, called while a tick runs (the stop signal arrives as an event the run
// processes), stops the run in progress as the stop button does and starts no further entry
// of the tick; the stopped run is logged as not run, and so is each entry left.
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
    // Stops the timer, the run in progress and the rest of the tick (see above).
    void ServiceStop();
    bool stopping() const { return m_stopping; }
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
    // One key per entry, made of everything the entry holds; entries that hold the same are
    // numbered in file order, so each keeps its own key while the file is edited around it.
    static QStringList entryKeys(const std::vector<ScheduleEntry>& entries);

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
    void logMissedHours(const std::vector<ScheduleEntry>& entries, const QDateTime& hour);
    void addLine(const QString& line);
    void saveLog();

    QTimer* Timer1 = nullptr;
    QString m_userFolder;
    QString m_logFolder;
    bool m_busy = false;
    // Entry (entryKeys) -> the hour it last ran in (the hour of the tick that ran it).
    QHash<QString, QDateTime> m_lastRun;
    // The hour the last tick that read the schedule examined, and when that tick ended.
    QDateTime m_lastExamined;
    QDateTime m_lastTickEnd;
    // Set by ServiceStop until the next start; the stop of the run in progress, if any.
    bool m_stopping = false;
    std::function<void()> m_stopRun;
    // The records the last headless run dropped for refused values.
    qint64 m_lastRefused = 0;
    // And those it stored with a text cut to its field.
    qint64 m_lastCut = 0;
    // The tick's log and its file; m_inTick while a tick collects lines.
    QStringList m_log;
    QString m_logFile;
    QString m_lastLogFile;
    bool m_inTick = false;
    QString m_lastScheduleError;
};
