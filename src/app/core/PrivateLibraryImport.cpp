/*
 * Copies the rows of a chosen file into the private library. All work is done on tables in memory,
 * and the library file is rewritten only by the final save, so leaving earlier by cancel or error
 * keeps its rows.
 */
#include "app/core/PrivateLibraryImport.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"
#include "project/core/SqlLibraryTable.h"

#include <QDir>
#include <QFileInfo>

PrivateLibraryImport::Result PrivateLibraryImport::run(
    const QString& libraryFile, bool clean, int* rows)
{
    // Cleared first so that every early exit reports no rows.
    if (rows)
        *rows = 0;
    // The folders above the library's own are made as the library's users expect them.
    QDir().mkpath(QFileInfo(QFileInfo(libraryFile).path()).path());
    if (!QFileInfo::exists(libraryFile))
        return Result::NoLibrary;
    plat::MemTable library;
    plat::MemTable imported;
    library.LoadFromFile(libraryFile);
    if (clean) {
        const QFileInfo info(libraryFile);
        SqlLibraryTable::save(
            library, QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".BAK")));
        // Empties only the table in memory, after the backup is written; its fields remain for the
        // check below.
        library.EmptyDataSet();
    }
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("BIN files (*.bin)|*.BIN");
    request.defaultExt = QStringLiteral("BIN");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return Result::Cancelled;
    imported.LoadFromFile(file);
    // Every field of the file must be one of the library's, checked before a row goes in.
    for (const plat::Field* f : imported.Fields())
        if (f->FieldName().toUpper() != QLatin1String("ID") && !library.FindField(f->FieldName()))
            throw plat::Error(file + QStringLiteral(": field ") + f->FieldName()
                + QStringLiteral(" not found in the private library"));
    int count = 0;
    // Taken after any emptying, then counted up per row: a first id of 8 numbers three rows 8, 9
    // and 10.
    qint64 id = SqlLibraryTable::nextId(library);
    for (imported.First(); !imported.Eof(); imported.Next()) {
        SqlLibraryTable::appendCopy(library, imported, id++);
        ++count;
    }
    SqlLibraryTable::save(library, libraryFile);
    if (rows)
        *rows = count;
    return Result::Imported;
}
