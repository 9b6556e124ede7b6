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

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
