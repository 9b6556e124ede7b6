/*
 * Carries out the home page's choices by checking the file or table first and then handing the
 * work to the import manager or the favourites table. A false result from the checks means nothing
 * was changed.
 */
#include "app/core/HomeActions.h"

#include "app/core/Favourites.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "project/core/TImportManager.h"

#include <QFileInfo>

bool HomeActions::openRecent(TImportManager& manager, const QString& file)
{
    const QFileInfo f(file);
    // A folder of that name is turned away here as well.
    if (!f.isFile())
        return false;
    // Upper-casing makes the extension test ignore case, so "a.tsp" and "A.TSP" are treated alike.
    const QString ext = f.suffix().toUpper();
    if (ext == QLatin1String("GRTSP")) {
        manager.OpenGroup(file);
        return true;
    }
    if (ext != QLatin1String("TSP"))
        return false;
    return manager.OpenProjectFile(file);
}

bool HomeActions::addFavourite(Favourites& favourites, const QString& favouritesFile,
    const QString& file, const QString& dbOrg, const QString& driverOrg, const QString& dbDest,
    const QString& driverDest)
{
    plat::MemTable& t = favourites.table();
    if (!t.Active() || file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    t.Append();
    // The row shows the bare file name, while "Path" keeps the file as given, which is what
    // removeFavourite searches for.
    t.FieldByName(QStringLiteral("Name"))->setAsString(QFileInfo(file).fileName());
    t.FieldByName(QStringLiteral("Path"))->setAsString(file);
    t.FieldByName(QStringLiteral("DBOrg"))->setAsString(dbOrg);
    t.FieldByName(QStringLiteral("DriverOrg"))->setAsString(driverOrg);
    t.FieldByName(QStringLiteral("DBDest"))->setAsString(dbDest);
    t.FieldByName(QStringLiteral("DriverDest"))->setAsString(driverDest);
    t.Post();
    favourites.save(favouritesFile);
    return true;
}

bool HomeActions::removeFavourite(Favourites& favourites, const QString& file)
{
    plat::MemTable& t = favourites.table();
    if (!t.Active() || file.isEmpty())
        return false;
    if (!t.Locate(QStringLiteral("Path"), file, plat::loCaseInsensitive))
        return false;
    // Locate has made the match the current row, so one call removes one row even when the file
    // was added twice.
    t.Delete();
    return true;
}

bool HomeActions::newProjectFromTemplate(TImportManager& manager, const QString& templateFile)
{
    return manager.NewProjectTemplate(templateFile);
}
