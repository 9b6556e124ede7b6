// The import run of one scheduled project: the one place where the service meets the project
// and engine libraries.
#include "service/core/TTessiroSchedule.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"

// Opening a project file and running all its phases without a window are members of
// TImportManager (OpenProjectName, then ImportaDaService into `log`) that this build does not
// have yet. Until it has them, every due project is reported as not run, with the reason, so
// that the schedule, the hourly rule and the logs work and say plainly what did not happen.
void TTessiroSchedule::RunProjectHeadless(const QString& projectPath, QStringList& log)
{
    Q_UNUSED(log);
    throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_SCHED5"),
        QStringLiteral("il progetto %1 non è stato eseguito: questa versione del servizio non "
                       "sa ancora aprire un progetto ed eseguirne le fasi senza finestre"))
                          .arg(projectPath));
}
