#pragma once
// The project-group file (*.grtsp): a first line "V:1.0.0.0", then one project a line, "1"
// (ticked) or "0" followed at once by the project file's full path, every line ended by CR LF.
// It is written as UTF-8 without byte-order mark, whole or not at all, so any path comes back
// as it was written; an older file in the legacy code page, or one with a byte-order mark,
// is read by the text-file rule. The reader skips the first line whatever it holds, takes a
// line starting with "1" as ticked and drops the first character of every line.

#include <QList>
#include <QString>

struct GroupEntry {
    QString path;
    bool ticked = true;
};

class GroupFile {
public:
    // Every project line of the file, existing or not, in file order (empty lines left out).
    // Throws plat::FileError when the file cannot be read.
    static QList<GroupEntry> Read(const QString& fileName);
    // Throws plat::FileError when the file cannot be written; an older file then stays.
    static void Write(const QString& fileName, const QList<GroupEntry>& entries);
    // The file's text.
    static QByteArray Encode(const QList<GroupEntry>& entries);
};
