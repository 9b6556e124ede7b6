#pragma once
// A project run with no window at all, as the scheduler service runs one: a project document
// of its own (ImportHost), made for one run.

#include <QString>
#include <QStringList>
#include <memory>

class UnattendedProject {
public:
    UnattendedProject();
    ~UnattendedProject();
    UnattendedProject(const UnattendedProject&) = delete;
    UnattendedProject& operator=(const UnattendedProject&) = delete;

    // Opens the project and runs every phase; the run log is appended to log. Throws
    // plat::Error naming the project and the reason when it cannot be opened or a phase
    // failed.
    void run(const QString& projectPath, const QString& varAssign, QStringList& log);
    // Asks the run in progress to stop, as the stop button does: the phase ends before its
    // next record, no further phase starts and run() fails saying where it stopped. Called
    // from within the run (an event it processes).
    void stop();
    // The records the runs so far dropped for values their fields refused (each named in the
    // log): a run that ended with some ended with errors.
    qint64 refusedRecords() const;
    // The records the runs so far stored with a text cut to its field (each named in the
    // log): such a run ended with errors too.
    qint64 cutRecords() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
