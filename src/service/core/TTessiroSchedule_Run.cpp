// The import run of one scheduled project: the one place where the service meets the project
// and engine libraries.
#include "service/core/TTessiroSchedule.h"

#include "engine/core/UnattendedProject.h"

// Each due project gets a project document of its own, opened by name and run through every
// phase with nobody to answer; a project that cannot be opened or whose phase fails throws,
// with the reason, so that the tick logs it as not run.
void TTessiroSchedule::RunProjectHeadless(const QString& projectPath, QStringList& log)
{
    UnattendedProject project;
    // ServiceStop reaches the run through this while the run processes events.
    m_stopRun = [&project] { project.stop(); };
    struct Clear {
        std::function<void()>& stop;
        ~Clear() { stop = nullptr; }
    } clear { m_stopRun };
    project.run(projectPath, QString(), log);
    m_lastRefused = project.refusedRecords();
    m_lastCut = project.cutRecords();
}
