/*
 * Works out a project's history folder from the path text alone, so neither the file nor the
 * folder needs to exist.
 */
#include "project/core/ProjectHistoryFolder.h"

#include "platform/sys/Paths.h"

QString ProjectHistoryFolder::projectName(const QString& projectFile)
{
    const QString name = plat::ExtractFileName(plat::toPortablePath(projectFile));
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // A missing dot gives -1 and a leading dot 0, so both keep the whole name.
    return dot > 0 ? name.left(dot) : name;
}

QString ProjectHistoryFolder::of(const QString& projectFile)
{
    const QString name = projectName(projectFile);
    if (name.isEmpty())
        return {};
    const QString project = plat::toPortablePath(projectFile);
    return plat::joinPath(plat::ExtractFilePath(project), QStringLiteral("history"), name);
}
