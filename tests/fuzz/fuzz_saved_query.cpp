// A query file (*.qrsv) as the query editor opens it: the one-row record read into the
// editor's record, then its table sources, diagram and rule texts (the streams it keeps)
// rebuilt in a query model over a folder that holds tables of the names the seeds use
// (ORDINI.bin and CLIENTI.bin), so that a diagram naming them is rebuilt.

#include "FuzzSupport.h"

#include "endpoints/core/SortedStringList.h"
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
        plat::MemTable t;
        t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger, 0, true);
        t.FieldDefs().Add(QStringLiteral("NOME"), plat::FieldType::ftString, 40);
        t.CreateDataSet();
        t.AppendRecord({ 1, QStringLiteral("Rossi") });
        for (const QString& name :
            { QStringLiteral("ORDINI.bin"), QStringLiteral("CLIENTI.bin") }) {
            const QString path = fuzz::writeFile(name, {});
            t.SaveToFile(path, plat::MemTable::StorageFormat::sfBinary);
            importer.PathDatabase = QFileInfo(path).absolutePath();
            importer.GetListTable()->Add(name);
        }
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
