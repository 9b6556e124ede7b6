/*
 * Builds the main window's title from the project file's path, or takes a translated text when the
 * path is empty.
 */
#include "project/core/ProjectTitle.h"

#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"

QString ProjectTitle::of(const QString& projectFile)
{
    if (projectFile.isEmpty())
        return plat::Lang::tr(QStringLiteral("IDS_IM9"), QStringLiteral("Calpurna - senza nome"));
    return programName() + QStringLiteral(" - ")
        + plat::ExtractFileName(plat::toPortablePath(projectFile));
}
