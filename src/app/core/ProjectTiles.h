#pragma once
// The arithmetic and the work behind the project tiles (TProjectList) and the project
// chooser: where each tile lies, which project and run-list files of a folder get a tile,
// which picture each shows, and the run of a tile.
//
// A run-list tile (".ICF") runs its lines one after the other; any other tile runs its
// project. One tile runs at a time: while a run is going, a second start is refused.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class TImportManager;

struct TileLayout {
    QSize list; // the size the list takes
    QList<QRect> tiles; // one per tile, in order
};

class ProjectTiles {
public:
    static constexpr int TileWidth = 250;
    static constexpr int TileHeight = 220;

    // The grid of 250 x 220 tiles for n tiles in a list `width` wide: columns = width / 250;
    // the list becomes min(n, columns) x 252 wide and 222 high, 221 more for each extra row.
    // A list narrower than one column keeps one column, so every tile stays reachable.
    static TileLayout grid(int n, int width);
    // The strip of square tiles of side `height`: the list becomes n x (height + 2) wide.
    static TileLayout strip(int n, int height);

    // The project (".TSP") and run-list (".ICF") files directly in folder, extensions
    // compared in upper case, in name order; empty when the folder does not exist.
    static QStringList projectFiles(const QString& folder);
    // The picture of a project file: the same name with ".PNG", else ".JPG" (extension
    // matched without regard to case); empty for none.
    static QString pictureOf(const QString& file);
    // The picture position of each file (-1 without picture), counting only the pictures
    // found before it.
    static QList<int> pictureTags(const QStringList& files);

    static bool isRunList(const QString& file);
    // The lines of a run list that name something to run (blank lines left out). Throws
    // plat::FileError when the file cannot be read.
    static QStringList runListLines(const QString& file);

    // True while a tile's run is going.
    static bool running();
    // Runs a tile's file: the project password forgotten, then a run list line by line or
    // the project, with params. Returns false when a run failed or another tile's run is
    // still going (refused: nothing runs). Errors of the project pass on, the guard released.
    static bool run(TImportManager& manager, const QString& file, const QString& params = {});
};
