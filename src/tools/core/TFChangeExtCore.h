#pragma once
// What the window "Modifica estensione file tabelle" (TFChangeExt) does, without the window:
// the files of a folder whose extension matches, and the change of their extension. A file
// whose new name is taken, or that cannot be renamed, keeps its name and is named in the
// outcome; the others are renamed whatever happens to one of them.

#include <QString>
#include <QStringList>
#include <functional>

class TFChangeExtCore {
public:
    // The folder's files (names, no folder, sorted as the file list shows them) that match
    // "*." followed by extension, without regard to case; "*." alone matches the files
    // without extension. Before an extension is typed (typed false) every file matches.
    static QStringList Files(const QString& folder, const QString& extension, bool typed);
    // The name with its extension replaced by "." and newExtension (no extension when that is
    // empty).
    static QString NewName(const QString& name, const QString& newExtension);

    struct Outcome {
        int renamed = 0;
        QStringList failed; // "name: why", one per file that kept its name
    };
    // Renames the named files of the folder; progress is called after each file (done, total).
    static Outcome Change(const QString& folder, const QStringList& names,
        const QString& newExtension, const std::function<void(int, int)>& progress = {});
};
