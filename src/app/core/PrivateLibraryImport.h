#pragma once
// "Importa da file query private..": SQL examples of a library file (.BIN) taken into the
// user's private example library (PRIVATE.BIN). "Pulisci" (clean) first saves the library as
// PRIVATE.BAK beside it and empties it; "Mantieni" adds to it. Each imported row gets an
// identifier of the library's own (SqlLibraryTable's rule): the file's "ID" is never copied,
// nor are its null values.

#include <QString>

class PrivateLibraryImport {
public:
    enum class Result {
        NoLibrary, // PRIVATE.BIN does not exist: nothing is imported, nothing is asked
        Cancelled, // the user chose no file (with clean the backup is written)
        Imported,
    };
    // libraryFile: PRIVATE.BIN. Asks the file to import through plat::Ui. A field of the
    // imported file that the library lacks, or a file that cannot be read, throws
    // (plat::Error, plat::FileError) and leaves PRIVATE.BIN as it was. rows, when given,
    // receives the number of rows imported.
    static Result run(const QString& libraryFile, bool clean, int* rows = nullptr);
};
