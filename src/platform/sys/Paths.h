#pragma once
// Path helpers shared by every area. Paths inside the system always use "/"; names read from
// stored project files may carry Windows "\" separators and are converted on the way in.
//
// The Extract*/ChangeFileExt/IncludeTrailingPathDelimiter functions keep the run-time
// library's semantics that the callers rely on (a path part keeps its trailing delimiter, an
// extension includes its dot); they accept both "/" and "\" as delimiters, since the names
// they take apart often come from files written on Windows.

#include <QString>
#include <initializer_list>

namespace plat {

// Converts every "\" to "/". Used on names that come from stored files before they are
// joined or looked up on disk.
QString toPortablePath(const QString& path);

// Joins parts with one "/" between them. Tolerates a trailing separator on a part and a
// leading one on a later part (it does not make the later part absolute); converts "\" to
// "/"; skips empty parts. The first part keeps its leading "/" (the root).
// Example: joinPath({"/data/", "\\sub\\", "a.txt"}) == "/data/sub/a.txt".
QString joinPathList(std::initializer_list<QString> parts);

template <typename... Parts> QString joinPath(const Parts&... parts)
{
    return joinPathList({ QString(parts)... });
}

// The actual path of the entry `name` in `folder`, matched case-insensitively when no entry
// has exactly that name; `name` may hold several components ("TEMPLATE/Demo.tsp"), each
// matched in turn. Empty when nothing matches. An exact match wins over a case-folded one;
// among several case-folded matches the first in name order wins, so the result is stable.
QString findFileCaseInsensitive(const QString& folder, const QString& name);

// True when `path` (absolute, or relative to `folder`) lies inside `folder` or is the folder
// itself once "." and ".." are resolved and symbolic links of the existing part are
// followed. Components below the existing part are resolved by name only (they cannot be
// links yet). A dangling link on the way counts as outside: it could later point anywhere.
// Used to refuse names from outside (a project, a server) that would escape their folder.
bool isInsideFolder(const QString& folder, const QString& path);

// "dir/sub/name.ext" -> "name.ext"; the text after the last delimiter.
QString ExtractFileName(const QString& path);
// "dir/sub/name.ext" -> "dir/sub/"; up to and including the last delimiter, or empty.
QString ExtractFilePath(const QString& path);
// "dir/sub/name.ext" -> "dir/sub"; as ExtractFilePath without the trailing delimiter, except
// that the root keeps it ("/name" -> "/").
QString ExtractFileDir(const QString& path);
// "name.tar.gz" -> ".gz"; from the last dot of the file name on, or empty when the file
// name has no dot ("dir.d/name" -> "").
QString ExtractFileExt(const QString& path);
// Replaces (or adds) the extension: ChangeFileExt("a/b.txt", ".csv") == "a/b.csv",
// ChangeFileExt("a/b", ".csv") == "a/b.csv", ChangeFileExt("a/b.txt", "") == "a/b".
QString ChangeFileExt(const QString& path, const QString& ext);
// Adds "/" unless the path already ends with a delimiter ("/" or "\"). As in the run-time
// library, an empty path becomes "/".
QString IncludeTrailingPathDelimiter(const QString& path);
// Removes one trailing delimiter, unless the path is the root "/".
QString ExcludeTrailingPathDelimiter(const QString& path);

} // namespace plat
