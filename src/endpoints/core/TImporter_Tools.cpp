// The endpoint's tool commands: the dialogs the main window opens on one endpoint (find, show
// or hide fields, scripts, schema print, export, the SQL library, the table choice, the
// tax-file utility) asked for by name through the Ui port, and the two settings the project
// applies to the open table: the visible fields and the filter by a list file.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFile>

namespace {

// The parameter type makes the variant hold a QObject*, also when a TImporter is passed, so a
// dialog has to read it back as QObject* and cast from there.
QVariant objectOf(QObject* o)
{
    return QVariant::fromValue(o);
}

// Gives null alike for no source, no dataset and a dataset that is closed, so callers need a
// single test.
plat::DataSet* openTable(DataSourceLink* source)
{
    plat::DataSet* ds = source ? source->dataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

} // namespace

// Returns 0 when no table is open, 1 when the find dialog was accepted and 2 when it was closed
// otherwise.
int TImporter::Trova()
{
    plat::DataSet* ds = openTable(DataSource);
    if (!ds)
        return 0;
    QVariantMap inputs;
    // The pointer travels as void*, so the receiver must cast it back to exactly plat::DataSet*,
    // the type it had before the cast.
    inputs.insert(QStringLiteral("dataSet"), QVariant::fromValue(static_cast<void*>(ds)));
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TTrovaDlg"), inputs);
    return r.accepted ? 1 : 2;
}

void TImporter::ShowTable(const QString& fieldName)
{
    ShowTable(TableName, fieldName);
}

// The table is passed to the dialog by name and need not be the endpoint's own; TableName is not
// changed.
void TImporter::ShowTable(const QString& table, const QString& fieldName)
{
    plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
        { { QStringLiteral("importer"), objectOf(this) }, { QStringLiteral("table"), table },
            { QStringLiteral("field"), fieldName } });
}

void TImporter::ShowHideFields()
{
    plat::Ui::instance().runDialog(
        QStringLiteral("TShowHide_dlg"), { { QStringLiteral("importer"), objectOf(this) } });
}

void TImporter::EseguiScript()
{
    plat::Ui::instance().runDialog(
        QStringLiteral("TScriptDlg"), { { QStringLiteral("importer"), objectOf(this) } });
}

void TImporter::StampaSchema()
{
    plat::Ui::instance().runDialog(
        QStringLiteral("TPrtSchema"), { { QStringLiteral("importer"), objectOf(this) } });
}

void TImporter::ExportDB(int tag)
{
    plat::Ui::instance().runDialog(QStringLiteral("TExportCDCDLG"),
        { { QStringLiteral("importer"), objectOf(this) }, { QStringLiteral("Tag"), tag } });
}

// The caller counts categories from 1 and the dialog input from 0: category 1 is sent as 0.
void TImporter::Tutor(int mode, int category)
{
    plat::Ui::instance().runDialog(QStringLiteral("TREDIDEZE"),
        { { QStringLiteral("mode"), mode }, { QStringLiteral("category"), category - 1 } });
}

// Offers the names in ListTable followed by those of the saved queries, and moves the endpoint to
// the chosen one. Returns false, with TableName and the project state untouched, if the dialog is
// not accepted or gives no name.
bool TImporter::ChangeDBName()
{
    QStringList names = ListTable ? ListTable->Strings() : QStringList();
    if (plat::MemTable* queries = ImportManager ? ImportManager->GetSavedQueries() : nullptr;
        queries && queries->Active()) {
        // The walk moves the cursor of the shared saved-queries table and leaves it at the end; a
        // caller that relies on its current record must restore it.
        if (const plat::Field* f = queries->FindField(QStringLiteral("NAME")))
            for (queries->First(); !queries->Eof(); queries->Next())
                names << f->AsString();
    }
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TChangeDBNameDlg"),
            { { QStringLiteral("importer"), objectOf(this) }, { QStringLiteral("names"), names } });
    const QString chosen = r.outputs.value(QStringLiteral("name")).toString();
    if (!r.accepted || chosen.isEmpty())
        return false;
    // The name is stored in its corrected form first, as the reopening below and later users of
    // TableName work with that form.
    TableName = FixTableNameVarSost(chosen);
    if (ImportManager)
        ImportManager->SetStato(spModified);
    ForceOpenTableR(TableName, false, -1);
    // The field list is refitted only after the table has been reopened, and not while the manager
    // reports Importazione_hide. With no manager the hook still runs.
    if (ListFieldDB && ReFitFieldHook && !(ImportManager && ImportManager->Importazione_hide()))
        ReFitFieldHook(*ListFieldDB);
    return true;
}

// Runs the tax-file dialog on the open table, then writes the table back to its file. It does
// nothing for file kinds without taxExport. The dialog's result is not looked at, so the save
// follows however it was closed.
void TImporter::Utility()
{
    if (!FileKindInfo().taxExport)
        return;
    plat::DataSet* ds = openTable(DataSource);
    if (!ds)
        return;
    // A record still being edited is posted first, so that its changes belong to the table before
    // the dialog works on it.
    if (ds->State() == plat::dsEdit || ds->State() == plat::dsInsert)
        ds->Post();
    QVariantMap inputs;
    inputs.insert(QStringLiteral("dataSet"), QVariant::fromValue(static_cast<void*>(ds)));
    plat::Ui::instance().runDialog(QStringLiteral("TUtilityDlg"), inputs);
    if (!DataSet || !DBClient)
        return;
    // The file the table was read from, whatever the case of its name on disk.
    FileTableName();
    const QString file = FileTable;
    // The path is tested before the copy, so a table name leading out of PathDatabase throws with
    // neither DBClient nor the file touched.
    if (!plat::isInsideFolder(PathDatabase, file))
        throw plat::FileError(file,
            plat::txt("TImporter_TableOutsideFolder", "La tabella porta fuori dalla sua cartella"));
    DBClient->CopyDataSet(*DataSet, plat::coStructure | plat::coRestart | plat::coAppend);
    DBClient->SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
}

// Shows exactly the fields named in the semicolon list and hides the others: ID;Name leaves two
// visible, and an empty string hides them all. Case is ignored but blanks are not trimmed, so "ID;
// Name" does not match Name. The dataset need not be open.
void TImporter::SetHideShow(const QString& fields)
{
    plat::DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    if (!ds)
        return;
    const QStringList visible = fields.split(u';', Qt::SkipEmptyParts);
    for (plat::Field* f : ds->Fields())
        f->setVisible(visible.contains(f->FieldName(), Qt::CaseInsensitive));
    if (ListFieldDB && ReFitFieldHook)
        ReFitFieldHook(*ListFieldDB);
}

namespace {

// Takes the QFile itself, because the cause of the failure is read from its errorString.
[[noreturn]] void unreadableList(const QFile& file)
{
    throw plat::FileError(file.fileName(),
        plat::Lang::tr(QStringLiteral("IDS_LISTFILE1"), QStringLiteral("Elenco non leggibile"))
            + QStringLiteral(": ") + file.fileName() + QStringLiteral(" (") + file.errorString()
            + QLatin1Char(')'));
}

} // namespace

// Loads one value per line from the file and filters the open table on the given field: include
// true keeps the rows whose value is listed, false keeps the rest. The settings and the list are
// stored even if no table is open or the field is missing; just the filter is then not set.
void TImporter::FiltroLista(
    const QString& fileName, const QString& field, bool unused, bool include)
{
    Q_UNUSED(unused);
    // A list that cannot be read is no empty list: filtering with it would hide every row
    // (or none) without a word. The filter stays as it was.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        unreadableList(file);
    QString text = plat::decodeText(file.readAll());
    // readAll reports no failure of its own and may return part of the file, so the error state is
    // tested before any member is changed.
    if (file.error() != QFileDevice::NoError)
        unreadableList(file);
    FiltroIncludi = include;
    CampoFiltro = field;
    ListaFiltro->Clear();
    // Without this step, entries from a file with CR LF line ends would keep the CR and match no
    // value.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        ListaFiltro->Add(line);
    plat::DataSet* ds = openTable(DataSource);
    if (!ds || !ds->FindField(CampoFiltro))
        return;
    ds->setFiltered(false);
    // The handler captures this and reads CampoFiltro, ListaFiltro and FiltroIncludi for each
    // record, so the importer must outlive the filter on the dataset. Filtering is off while the
    // handler is exchanged.
    ds->setOnFilterRecord([this](plat::DataSet& d) {
        bool accept = false;
        MyFilterRecord(&d, accept);
        return accept;
    });
    ds->setFiltered(true);
}

void TImporter::MyFilterRecord(plat::DataSet* dataSet, bool& accept)
{
    const plat::Field* f = dataSet ? dataSet->FindField(CampoFiltro) : nullptr;
    // A null value, or a dataset without the field, is refused in both modes, so an excluding
    // filter hides the rows with a null too.
    if (!f || f->IsNull()) {
        accept = false;
        return;
    }
    const bool found = ListaFiltro->IndexOf(f->AsString()) >= 0;
    // With A and B in the list, a row holding C has found false: it is dropped when FiltroIncludi
    // is true and kept when it is false.
    accept = found == FiltroIncludi;
}

// The pointer is stored before the hook runs, so the hook finds it already set on the importer. A
// null clears it and skips the hook.
void TImporter::SetImportInfo(TImportInfo* info)
{
    ImportInfo = info;
    if (info && SetImportInfoHook)
        SetImportInfoHook(*info, *this);
}
