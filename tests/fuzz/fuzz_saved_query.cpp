// A query file (*.qrsv) as the query editor opens it: the one-row record read into the
// editor's record, then its table sources, diagram and rule texts (the streams it keeps)
// rebuilt in a query model over an empty folder.

#include "FuzzSupport.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/TQueryManagerQV.h"

#include <QFileInfo>

namespace {

struct Editor {
    Editor()
        : importer(&owner)
    {
        importer.PathDatabase
            = QFileInfo(fuzz::writeFile(QStringLiteral("none"), {})).absolutePath();
        project.CreateProjectTables();
        model.Importer = &importer;
        model.RootManager = &model;
    }
    QObject owner;
    TImporter importer;
    TImportManager project;
    TQueryManagerQV model;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static Editor* editor = new Editor;
    const QString path = fuzz::writeFile(QStringLiteral("fuzz.qrsv"), fuzz::bytesOf(data, size));
    plat::MemTable record;
    try {
        savedqueries::LoadQueryFile(path, record);
        record.First();
        editor->model.ClearAll(true);
        (void)savedqueries::LoadRecord(editor->model, editor->project, record);
    } catch (const plat::Error&) {
    }
    editor->model.ClearAll(true);
    return 0;
}
