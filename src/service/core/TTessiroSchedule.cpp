#include "service/core/TTessiroSchedule.h"

#include "engine/core/RunText.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/Lang.h"
#include "schedule/core/ScheduleEntry.h"
#include "schedule/core/ScheduleFile.h"
#include "service/core/ScheduleDue.h"

#include <QDebug>
#include <QFileInfo>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

TTessiroSchedule::TTessiroSchedule(QObject* parent)
    : QObject(parent)
    , RunProject([this](const QString& path, QStringList& log) { RunProjectHeadless(path, log); })
    , Now([] { return QDateTime::currentDateTime(); })
    , Timer1(new QTimer(this))
{
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, &TTessiroSchedule::Timer1Timer);
}

TTessiroSchedule::~TTessiroSchedule() = default;

void TTessiroSchedule::ServiceStart()
{
    m_busy = false;
    m_stopping = false;
    const plat::SettingsStore store;
    QString folder = ScheduleFile::readUserDir(store).trimmed();
    // Without the value the schedule would be looked for at the root of the file system;
    // the service runs as the user who keeps the schedule, so that user's folder is the one.
    if (folder.isEmpty())
        folder = plat::Folders::userDir();
    m_userFolder = plat::toPortablePath(folder);
    m_logFolder = ScheduleFile::logFolderIn(m_userFolder);
    plat::Folders::ensureFolder(m_logFolder);
}

void TTessiroSchedule::ServiceExecute()
{
    m_stopping = false;
    Timer1->start();
}

void TTessiroSchedule::ServiceStop()
{
    Timer1->stop();
    m_stopping = true;
    if (m_stopRun)
        m_stopRun();
}

void TTessiroSchedule::installHeadlessUi()
{
    QPointer<TTessiroSchedule> self(this);
    plat::Ui::install(std::make_unique<plat::HeadlessUi>([self](const QString& line) {
        if (self && self->m_inTick)
            self->m_log.append(line);
        else
            qInfo().noquote() << line;
    }));
}

QString TTessiroSchedule::LogFileName(const QString& dateTime)
{
    QString stamp = dateTime;
    stamp.remove(QLatin1Char('/'));
    stamp.replace(QLatin1Char(' '), QLatin1Char('_'));
    stamp.remove(QLatin1Char(':'));
    return stamp;
}

QString TTessiroSchedule::dateTimeText(const QDateTime& when)
{
    return plat::FormatDateTime(QStringLiteral("ddddd tt"), when);
}

QString TTessiroSchedule::logFilePath(const QString& logFolder, const QDateTime& when)
{
    return plat::joinPath(
        logFolder, LogFileName(dateTimeText(when)) + QStringLiteral("_ScheduleService.dTXT"));
}

void TTessiroSchedule::Timer1Timer()
{
    if (m_busy)
        return;
    m_busy = true;
    struct TickEnd {
        TTessiroSchedule* s;
        ~TickEnd()
        {
            s->m_inTick = false;
            s->m_log.clear();
            s->m_logFile.clear();
            s->m_busy = false;
        }
    } tickEnd { this };
    m_lastLogFile.clear();

    const QDateTime now = Now();
    const QString schedulePath = ScheduleFile::scheduleFileIn(m_userFolder);
    if (!QFileInfo::exists(schedulePath))
        return;
    std::vector<ScheduleEntry> entries;
    try {
        entries = ScheduleFile::readEntries(schedulePath);
        m_lastScheduleError.clear();
    } catch (const plat::Error& e) {
        // The service stays up and says at every tick, in the log a user reads, why nothing
        // runs; the journal has it once, until the file reads again or fails otherwise.
        if (e.message() != m_lastScheduleError)
            qWarning().noquote() << e.message();
        m_lastScheduleError = e.message();
        m_logFile = logFilePath(m_logFolder, now);
        m_inTick = true;
        addLine(plat::Lang::tr(QStringLiteral("IDS_SCHED9"),
            QStringLiteral("Pianificazione non leggibile, nessuna esecuzione >> %1: %2"))
                    .arg(schedulePath, e.message()));
        saveLog();
        m_lastLogFile = m_logFile;
        return;
    }

    const QDateTime hour = ScheduleDue::hourOf(now);
    for (auto it = m_lastRun.begin(); it != m_lastRun.end();) {
        if (it.value() != hour)
            it = m_lastRun.erase(it);
        else
            ++it;
    }
    // This tick examines the schedule: when it ends, the hours up to its end are the ones
    // the next tick looks back on.
    struct Examined {
        TTessiroSchedule* s;
        QDateTime hour;
        ~Examined()
        {
            s->m_lastExamined = hour;
            s->m_lastTickEnd = s->Now();
        }
    };
    m_logFile = logFilePath(m_logFolder, now);
    m_inTick = true;
    logMissedHours(entries, hour);
    const Examined examined { this, hour };

    // An entry is counted as this hour's run before it starts, so that a missing project or
    // a failing run is not tried again on every tick of the hour.
    const QStringList keys = entryKeys(entries);
    std::vector<const ScheduleEntry*> due;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ScheduleEntry& e = entries[i];
        const QString& key = keys.at(qsizetype(i));
        if (e.File.isEmpty() || m_lastRun.contains(key) || !ScheduleDue::isDue(e, now))
            continue;
        due.push_back(&e);
        m_lastRun.insert(key, hour);
    }
    if (due.empty() && m_log.isEmpty())
        return;
    if (!m_log.isEmpty())
        saveLog();
    for (const ScheduleEntry* e : due) {
        if (m_stopping) {
            addLine(plat::Lang::tr(QStringLiteral("IDS_SCHED7"),
                QStringLiteral("Esecuzione non avviata >> %1: il servizio si sta fermando"))
                        .arg(e->File));
            saveLog();
            continue;
        }
        runEntry(*e);
    }
    m_lastLogFile = m_logFile;
}

void TTessiroSchedule::logMissedHours(
    const std::vector<ScheduleEntry>& entries, const QDateTime& hour)
{
    // Ticks come every minute, so an hour no tick examined is one that passed while a tick
    // was running; only those are looked at (a service that was not running missed none).
    if (!m_lastExamined.isValid() || !m_lastTickEnd.isValid())
        return;
    const QDateTime busyUntil = ScheduleDue::hourOf(m_lastTickEnd);
    for (QDateTime h = m_lastExamined.addSecs(3600); h < hour && h <= busyUntil;
         h = h.addSecs(3600)) {
        for (const ScheduleEntry& e : entries) {
            if (e.File.isEmpty() || !ScheduleDue::isDue(e, h))
                continue;
            addLine(plat::Lang::tr(QStringLiteral("IDS_SCHED5"),
                QStringLiteral("Esecuzione saltata >> %1: l'ora delle %2 è trascorsa mentre "
                               "era in corso un'altra esecuzione"))
                        .arg(e.File, dateTimeText(h)));
        }
    }
}

QStringList TTessiroSchedule::entryKeys(const std::vector<ScheduleEntry>& entries)
{
    QStringList keys;
    QHash<QString, int> seen;
    for (const ScheduleEntry& e : entries) {
        const QString content = QStringList { e.File, QString::number(e.Tipo),
            QString::number(e.Ora), e.DayWeek, e.Mount, QString::number(e.MountOp),
            e.OgniOra ? QStringLiteral("1") : QStringLiteral("0") }
                                    .join(QChar(0x1f));
        keys << content + QChar(0x1f) + QString::number(seen[content]++);
    }
    return keys;
}

void TTessiroSchedule::runEntry(const ScheduleEntry& entry)
{
    const QString& path = entry.File;
    addLine(QStringLiteral("Start >> ") + dateTimeText(Now()) + QLatin1Char(' ') + path);
    saveLog();
    bool failed = true;
    QString failure;
    try {
        if (!QFileInfo(path).isFile())
            throw plat::FileError(path,
                plat::Lang::tr(QStringLiteral("IDS_SCHED2"), QStringLiteral("Progetto non trovato"))
                    + QStringLiteral(": ") + path);
        if (!RunProject)
            throw plat::Error(QStringLiteral("no project run"));
        m_lastRefused = 0;
        m_lastCut = 0;
        RunProject(path, m_log);
        failed = false;
    } catch (const plat::Error& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("?");
    }
    // A run that dropped records for refused values, or stored texts cut, ended, but is no
    // success.
    if (!failed && (m_lastRefused > 0 || m_lastCut > 0))
        addLine(plat::Lang::tr(QStringLiteral("IDS_SCHED8"),
            QStringLiteral("Esecuzione terminata con errori >> %1: %2"))
                    .arg(path, runtext::valueErrors(m_lastRefused, m_lastCut)));
    else if (!failed)
        addLine(plat::Lang::tr(QStringLiteral("IDS_SCHED3"), QStringLiteral("Esecuzione riuscita"))
            + QStringLiteral(" >> ") + path);
    else
        addLine(
            plat::Lang::tr(QStringLiteral("IDS_SCHED4"), QStringLiteral("Esecuzione non riuscita"))
            + QStringLiteral(" >> ") + path + QStringLiteral(": ") + failure);
    addLine(QStringLiteral("End >> ") + dateTimeText(Now()) + QLatin1Char(' ') + path);
    saveLog();
}

void TTessiroSchedule::addLine(const QString& line)
{
    m_log.append(line);
}

void TTessiroSchedule::saveLog()
{
    QByteArray text;
    for (const QString& line : std::as_const(m_log)) {
        text += line.toUtf8();
        text += '\n';
    }
    try {
        // The log holds the runs' messages, which may quote values of the data.
        plat::Folders::ensurePrivateFolder(m_logFolder);
        plat::saveFileAtomically(
            m_logFile, [&](QIODevice& out) { out.write(text); }, QStringLiteral("log file"),
            plat::FileAccess::Private);
    } catch (const plat::Error& e) {
        // A log that cannot be written must not stop the runs; the journal keeps the reason.
        qWarning().noquote() << e.message();
    }
}
