#pragma once
// What the home page's choices do to the project and the favourites, without a window: the
// main window's home-page handlers call these and only show and hide pages around them.

#include <QString>

class Favourites;
class TImportManager;

class HomeActions {
public:
    // A recent or favourite project chosen: the file is opened as the user's own (save
    // question first, its password asked); a group file (".GRTSP") opens the group window on
    // it. False when it does not exist, is neither a project file (".TSP") nor a group file,
    // or was not opened.
    static bool openRecent(TImportManager& manager, const QString& file);

    // Adds a recent project to the favourites and writes the favourites file: only a file
    // that exists; the same file twice gives two rows. False when nothing was added.
    // Throws plat::FileError when the favourites file cannot be written.
    static bool addFavourite(Favourites& favourites, const QString& favouritesFile,
        const QString& file, const QString& dbOrg, const QString& driverOrg, const QString& dbDest,
        const QString& driverDest);
    // Removes the favourite whose "Path" is file (case-insensitive). False when none is.
    // The file is written when the program closes.
    static bool removeFavourite(Favourites& favourites, const QString& file);

    // A template of the gallery chosen: the template window with that template, then the new
    // project built from it (save question first). False when nothing was created.
    static bool newProjectFromTemplate(TImportManager& manager, const QString& templateFile);
};
