// Field lists of the file kinds: the fields of one table of the endpoint's folder (or of the
// Firebase node held in DataSet), without making it the current table. The object
// inspector asks here for every kind that is not a database or a remote table.

#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "web/core/TXmlToDataset.h"

#include <QFileInfo>

namespace {

// Replaces whatever the list held, so names from an earlier call do not survive; the entries keep
// the field order of ds. With full each entry also carries type and size, otherwise it is the bare
// name.
void fill(QStringList& list, const plat::DataSet& ds, bool full)
{
    list.clear();
    for (const plat::Field* f : ds.Fields())
        list << (full ? TImporter::FullFieldEntry(*f) : f->FieldName());
}

// The first test that matches the kind answers and returns. False means that the kind has no
// listing here, or that its file is missing and that kind reports it; the list is then left as it
// was. Except for Firebase, looking up the file also changes the endpoint's FileTable or reads
// through a table of its own.
bool listFields(TImporter& imp, const QString& table, QStringList& list, bool full)
{
    const QString kind = imp.TipoFile;
    const endpoint::Kind k = imp.FileKind();

    // The file of the table in PathDatabase, as it is on disk (listed names are upper-cased).
    auto resolve = [&](bool taxExtension) {
        const QString folder = plat::toPortablePath(imp.PathDatabase);
        QString path = plat::joinPath(folder, plat::toPortablePath(table));
        // With TipoFile "BRC", table "ORDERS" becomes "ORDERS.BRC", while "ORDERS.brc" already has
        // a dot and stays as it is.
        if (taxExtension && !plat::ExtractFileName(path).contains(QLatin1Char('.')))
            path += QLatin1Char('.') + kind;
        // Checked before FileTable is assigned, so a refused name throws and leaves the previous
        // path in place.
        if (!plat::isInsideFolder(folder, path))
            throw plat::FileError(path,
                plat::txt("TImporter_NameOutsideFolder",
                    "il nome di tabella \"%1\" porta fuori dalla cartella %2")
                    .arg(table, folder));
        // Set even when nothing is found: FileTable then holds the path that was expected.
        imp.FileTable = path;
        if (!QFileInfo(path).isFile()) {
            // On a case-sensitive file system "ORDERS.CSV" does not open "orders.csv", so the
            // folder is searched again ignoring case.
            const QString onDisk
                = plat::findFileCaseInsensitive(folder, plat::ExtractFileName(path));
            if (!onDisk.isEmpty() && QFileInfo(onDisk).isFile())
                imp.FileTable = onDisk;
        }
        return QFileInfo(imp.FileTable).isFile();
    };
    auto loadFile = [&](bool missingIsEmpty, bool taxExtension) {
        if (!resolve(taxExtension)) {
            // Some kinds treat a table without a file as one without fields (empty list, true);
            // the others report failure and keep the caller's list.
            if (missingIsEmpty) {
                list.clear();
                return true;
            }
            return false;
        }
        // A local table, gone on return, so the endpoint's own DataSet is not replaced.
        plat::MemTable t;
        t.LoadFromFile(imp.FileTable, plat::MemTable::StorageFormat::sfAuto);
        fill(list, t, full);
        return true;
    };

    if (endpoint::kindInfo(k).taxExport)
        return loadFile(true, true);
    if (k == endpoint::Kind::JsonStructure)
        return loadFile(false, false);
    if (k == endpoint::Kind::Firebase) {
        // The table argument plays no part here: the fields are those of the node already loaded,
        // or none while DataSet is closed.
        list.clear();
        if (imp.DataSet && imp.DataSet->Active())
            fill(list, *imp.DataSet, full);
        return true;
    }
    if (k == endpoint::Kind::ClientDataSet || k == endpoint::Kind::ClientDataSetCds)
        return loadFile(true, false);
    if (k == endpoint::Kind::Track) {
        plat::MemTable t;
        // The two false arguments keep the data sources and the rejects table as they are. A
        // missing file makes the call return without opening t, which gives an empty list and
        // true.
        imp.OpenTableTracciato(table, &t, false, false);
        list.clear();
        if (t.Active())
            fill(list, t, full);
        return true;
    }
    if (k == endpoint::Kind::MemTable)
        return loadFile(false, false);
    if (endpoint::kindInfo(k).delimited) {
        if (!resolve(false))
            return false;
        plat::MemTable t;
        imp.CaricaCSVTXT(imp.FileTable, &t);
        list.clear();
        if (t.Active())
            fill(list, t, full);
        return true;
    }
    if (k == endpoint::Kind::Json) {
        if (!resolve(false))
            return false;
        plat::MemTable t;
        TImporter::LoadJsonFile(imp.FileTable, &t);
        list.clear();
        if (t.Active())
            fill(list, t, full);
        return true;
    }
    if (k == endpoint::Kind::Xml) {
        // Made on first use and reused by later calls, which is why both options below are set
        // again each time.
        if (!imp.XmlToDataset)
            imp.XmlToDataset = new TXmlToDataset(&imp); // freed with the endpoint
        imp.XmlToDataset->CheckFieldType = imp.AnalizeText;
        imp.XmlToDataset->CheckFiledDuplicati = imp.TagDuplicati;
        if (!resolve(false))
            return false;
        // Closes the document on every way out from here, exceptions included, but only after fill
        // has read the field list.
        struct Close {
            TXmlToDataset* x;
            ~Close() { x->CloseXml(); }
        } close { imp.XmlToDataset };
        imp.XmlToDataset->ProcessFileName(imp.FileTable);
        // The listing reads the reader's table only: the endpoint's current data stays.
        list.clear();
        if (plat::MemTable* t = imp.XmlToDataset->GetDataSet(); t && t->Active())
            fill(list, *t, full);
        return true;
    }
    return false;
}

} // namespace

// A field CODE of size 10 gives "CODE [type] (10)", with the type's name in the brackets; a size
// of 0 or less drops the last part.
QString ImporterHelpers::FullFieldEntry(const plat::Field& field)
{
    QString entry = field.FieldName() + QStringLiteral(" [") + plat::fieldTypeName(field.DataType())
        + QLatin1Char(']');
    if (field.Size() > 0)
        entry += QStringLiteral(" (") + QString::number(field.Size()) + QLatin1Char(')');
    return entry;
}

bool ImporterTableIO::GetFieldNames(const QString& table, QStringList& list)
{
    return listFields(self(), table, list, false);
}

bool ImporterTableIO::GetFullFieldNames(const QString& table, QStringList& list)
{
    return listFields(self(), table, list, true);
}
