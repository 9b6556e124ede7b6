#pragma once
// "Converti file CSV/Text UTF-8": a text file rewritten in place as UTF-8 with its byte-order
// mark, every line ended by CR LF. Reading follows the system's rule for text files: a BOM
// decides; without one, valid UTF-8 is read as UTF-8, anything else in the legacy code page
// (Windows-1252), so a file already in UTF-8 keeps every character.

#include <QString>
#include <QStringList>

class Utf8Conversion {
public:
    // Rewrites one file (atomically). Throws plat::FileError naming the file when it cannot
    // be read or written; the file is then as it was.
    static void convertFile(const QString& fileName);
    // Each file in turn; the first failure is thrown and the files after it stay as they
    // were.
    static void convertFiles(const QStringList& fileNames);
    // The lines of a text as a string list reads them (CR LF, LF or CR end a line; a last
    // line without an end still counts, an end at the very end adds no empty line).
    static QStringList splitLines(const QString& text);
};
