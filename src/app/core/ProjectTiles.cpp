/*
 * Lays out project tiles, finds the projects of a folder with their pictures, and runs the one
 * chosen. A run list is executed line by line, a project directly. The layout and file methods
 * keep no state; run holds a process-wide flag that admits one run at a time.
 */
#include "app/core/ProjectTiles.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
bool g_running = false;
}

// Five tiles in two columns give a list 504 wide and 222 + 2 * 221 = 664 high, with tiles at x 1
// and 252 and y 1, 222 and 443.
TileLayout ProjectTiles::grid(int n, int width)
{
    TileLayout out;
    if (n < 1)
        return out;
    // A width narrower than one tile still gets one column.
    const int columns = std::max(1, width / TileWidth);
    out.list = QSize(std::min(n, columns) * 252, 222);
    int column = 0;
    int row = 0;
    for (int k = 0; k < n; ++k) {
        out.tiles.append(QRect(1 + 251 * column, 1 + 221 * row, TileWidth, TileHeight));
        // A new row opens only if another tile follows, so a full last row adds no blank one.
        if (++column == columns && k + 1 < n) {
            column = 0;
            ++row;
            out.list.rheight() += 221;
        }
    }
    return out;
}

// Three tiles at height 100 give a list 306 wide, with tiles at x 1, 102 and 203.
TileLayout ProjectTiles::strip(int n, int height)
{
    TileLayout out;
    out.list = QSize(std::max(0, n) * (height + 2), height);
    for (int k = 0; k < n; ++k)
        out.tiles.append(QRect(1 + k * (height + 1), 1, height, height));
    return out;
}

QStringList ProjectTiles::projectFiles(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    // QDir takes an empty path as the current directory, hence the separate test.
    if (folder.isEmpty() || !dir.exists())
        return out;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const QString ext = f.suffix().toUpper();
        if (ext == QLatin1String("TSP") || ext == QLatin1String("ICF"))
            out.append(f.absoluteFilePath());
    }
    return out;
}

// PNG is tried in full before JPG, so it wins when both exist. The name filter treats the base as
// a wildcard pattern and ignores case, so each match is compared with the exact base.
QString ProjectTiles::pictureOf(const QString& file)
{
    const QFileInfo f(file);
    const QDir dir = f.dir();
    const QString base = f.completeBaseName();
    for (const char* ext : { "PNG", "JPG" }) {
        // The picture's extension may be written in either case.
        for (const QFileInfo& p :
            dir.entryInfoList({ base + QLatin1Char('.') + QLatin1String(ext) }, QDir::Files))
            if (p.completeBaseName() == base)
                return p.absoluteFilePath();
        const QString lower
            = dir.filePath(base + QLatin1Char('.') + QString::fromLatin1(ext).toLower());
        if (QFileInfo(lower).isFile())
            return lower;
    }
    return {};
}

// Tags number only the files with pictures: picture, none, picture gives 0, -1, 1.
QList<int> ProjectTiles::pictureTags(const QStringList& files)
{
    QList<int> tags;
    int pictures = 0;
    for (const QString& f : files)
        tags.append(pictureOf(f).isEmpty() ? -1 : pictures++);
    return tags;
}

bool ProjectTiles::isRunList(const QString& file)
{
    return QFileInfo(file).suffix().toUpper() == QLatin1String("ICF");
}

QStringList ProjectTiles::runListLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(file, f.errorString());
    const QString text = plat::decodeText(f.readAll());
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of Windows line ends.
        const QString l = line.trimmed();
        if (!l.isEmpty())
            out.append(l);
    }
    return out;
}

bool ProjectTiles::running()
{
    return g_running;
}

bool ProjectTiles::run(TImportManager& manager, const QString& file, const QString& params)
{
    if (g_running)
        return false;
    g_running = true;
    // The destructor clears the flag on every way out, exceptions included; otherwise no later run
    // could start.
    struct Release {
        ~Release() { g_running = false; }
    } release;
    manager.ResetsPasswordFile();
    manager.RunFailed = false;
    if (!isRunList(file)) {
        // The project by its file name as it stands: a ";" in it is part of the name here,
        // not the start of a run-list entry's values.
        manager.ExecuteProject(file, params);
        return !manager.RunFailed;
    }
    bool ok = true;
    for (const QString& line : runListLines(file)) {
        manager.RunFailed = false;
        // ok stands last so that a line still runs after an earlier one failed, while a single
        // failure keeps the result false. An empty list gives true.
        ok = manager.ExecuteProjectSchedule(line, params) && !manager.RunFailed && ok;
    }
    return ok;
}
