// Fixed-layout text: a text file whose lines are records with every field at fixed
// character positions, cut by a record layout (a dataset file with one row per field:
// Nome, IDTIPO, Size, Precision; docs/formats.md). Choosing another layout, and what the
// record-layout editor does when it saves.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Throws instead of returning null, so callers use the field without a test. The field reads
// whichever record is current, so one lookup serves a whole walk through the layout.
plat::Field* layoutField(plat::DataSet& layout, const char* name)
{
    plat::Field* f = layout.FindField(QLatin1String(name));
    if (!f)
        throw plat::DataSetError(
            plat::txt("TImporter_LayoutNoField", "Il tracciato record non ha il campo %1")
                .arg(QLatin1String(name)),
            QLatin1String(name));
    return f;
}

// Blanks and control characters off both ends.
QStringView trimmedControls(QStringView s)
{
    // Anything up to U+0020 counts, tabs and NULs included, while a no-break space (U+00A0) is
    // kept. The test against b in the second loop makes a blank text end as an empty view.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// Fills the current record's fields from line; a field that does not end within the line
// and every field after it stay empty.
void cutLine(QStringView line, const std::vector<int>& widths, plat::DataSet& table)
{
    qsizetype start = 0;
    // Widths beyond the table's fields, or fields beyond the widths, are ignored.
    const int n = std::min(int(widths.size()), table.FieldCount());
    for (int i = 0; i < n; ++i) {
        // A negative size counts as 0: the field becomes empty and the next one starts at the same
        // position.
        const int w = std::max(widths[size_t(i)], 0);
        // With widths 5, 3 and 10 and a line of 12 characters, the first two fields take positions
        // 0-4 and 5-7; the third would end at 18, so the loop stops and it stays empty.
        if (start + w > line.size())
            break;
        table.Fields(i)->setAsString(trimmedControls(line.mid(start, w)).toString());
        start += w;
    }
}

// Finds the folder whatever the case of its name; an empty result means there is none.
QString programSubfolder(const QString& name)
{
    const QString dir = plat::findFileCaseInsensitive(plat::Folders::programDir(), name);
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

// Absolute paths are compared first, which also works for files not yet written. Canonical paths
// see through symbolic links, but Qt returns an empty one for a missing file, so without the
// exists tests two missing files would look the same.
bool samePath(const QString& a, const QString& b)
{
    const QFileInfo fa(plat::toPortablePath(a)), fb(plat::toPortablePath(b));
    return fa.absoluteFilePath() == fb.absoluteFilePath()
        || (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

} // namespace

// One width per row, in row order. The walk moves the layout's cursor and leaves it at the end.
std::vector<int> ImporterHelpers::LayoutWidths(plat::DataSet& layout)
{
    std::vector<int> widths;
    plat::Field* size = layoutField(layout, "Size");
    for (layout.First(); !layout.Eof(); layout.Next())
        widths.push_back(size->AsInteger());
    return widths;
}

// Any rows and fields the table had are dropped. Every column is made a string of the layout's
// Size, whatever type the layout gives, because the text is stored as it is cut.
void ImporterHelpers::CreateLayoutTable(plat::DataSet& layout, plat::MemTable& table)
{
    table.Close();
    table.FieldDefs().Clear();
    // The guard below turns the controls on again even when layoutField throws for a missing
    // column.
    layout.DisableControls();
    struct Enable {
        plat::DataSet* d;
        ~Enable() { d->EnableControls(); }
    } enable { &layout };
    plat::Field* nome = layoutField(layout, "Nome");
    plat::Field* size = layoutField(layout, "Size");
    // The same row order as in LayoutWidths, which is what lets cutLine pair width i with field i.
    for (layout.First(); !layout.Eof(); layout.Next())
        table.FieldDefs().Add(nome->AsString(), plat::FieldType::ftString, size->AsInteger());
    table.CreateDataSet();
}

void ImporterHelpers::AppendLayoutLines(const QString& content, const std::vector<int>& widths,
    plat::MemTable& table, ProgressSink* progress)
{
    // Lines end at CR LF, LF or CR; an empty last line after the final line end is none.
    std::vector<QStringView> lines;
    const QStringView all(content);
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype e = pos;
        while (e < all.size() && all.at(e) != QLatin1Char('\n') && all.at(e) != QLatin1Char('\r'))
            ++e;
        // The views point into content, which must stay alive and unchanged until the last line
        // has been cut.
        lines.push_back(all.mid(pos, e - pos));
        // Taking CR and then LF makes CR LF one line end. "a\r\n\r\nb" gives three lines, and the
        // empty one in the middle still becomes a record with empty fields.
        if (e < all.size() && all.at(e) == QLatin1Char('\r'))
            ++e;
        if (e < all.size() && all.at(e) == QLatin1Char('\n'))
            ++e;
        pos = e;
    }
    // The lines are split beforehand so that the progress has a total from the start.
    UiPulse pulse(progress, int(lines.size()));
    int n = 0;
    for (const QStringView line : lines) {
        table.Append();
        cutLine(line, widths, table);
        table.Post();
        pulse.tick(++n);
    }
}

void ImporterTableIO::CreaTableTracciato(plat::MemTable* layout, plat::MemTable* table)
{
    CreateLayoutTable(*layout, *table);
}

// Adds no record: it fills the current one, so the table must already be in insert or edit state.
// The widths are read again on each call, which moves the layout's cursor.
void ImporterTableIO::AppendSchema(const QString& line, plat::DataSet* layout, plat::DataSet* table)
{
    cutLine(line, LayoutWidths(*layout), *table);
}

// Cuts a text file by the layout in FileTracciato into table. A missing text file returns quietly
// with the table untouched, while an unreadable one or a name outside the folder throws.
void ImporterTableIO::OpenTableTracciato(
    const QString& sFileName, plat::MemTable* table, bool bindDataSources, bool prepareScartati)
{
    QString file = plat::toPortablePath(sFileName);
    if (!QFileInfo(file).isFile()) {
        const QString folder = plat::toPortablePath(PathDatabase);
        const QString joined = plat::joinPath(folder, file);
        // The name comes from a project: it names a file of the endpoint's folder only.
        if (!plat::isInsideFolder(folder, joined))
            throw plat::FileError(joined,
                plat::txt("TImporter_NameOutsideFolder",
                    "il nome di tabella \"%1\" porta fuori dalla cartella %2")
                    .arg(sFileName, folder));
        // The exact name wins; the search ignoring case is only the fallback.
        file = QFileInfo(joined).isFile() ? joined : plat::findFileCaseInsensitive(folder, file);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
    }

    // Loaded ahead of any change to the table, so a layout that is missing its Size column also
    // leaves the current data alone.
    plat::MemTable layout;
    layout.LoadFromFile(plat::toPortablePath(FileTracciato), plat::MemTable::StorageFormat::sfAuto);
    const std::vector<int> widths = LayoutWidths(layout);

    // Read the text before the table is touched: a file that cannot be read leaves it.
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        throw plat::FileError(file,
            plat::txt("TImporter_CannotOpenFile", "Impossibile aprire il file %1: %2")
                .arg(file, text.errorString()));
    const QString content = plat::decodeText(text.readAll());
    text.close();

    table->DisableControls();
    struct Enable {
        plat::DataSet* d;
        ~Enable() { d->EnableControls(); }
    } enable { table };
    // The old index may name fields that the new layout does not have.
    table->setIndexFieldNames(QString());
    if (bindDataSources) {
        // Detached before the fields are rebuilt, so no bound control keeps fields about to
        // disappear. DataSource is bound again to the member DataSet, not to the table argument,
        // so a caller asking for binding should pass DataSet, as ChangeTracciato does.
        for (DataSourceLink* link : { DataSource, DataSourceDup, DataSourceScartati })
            if (link)
                link->setDataSet(nullptr);
    }
    CreaTableTracciato(&layout, table);
    if (bindDataSources && DataSource)
        DataSource->setDataSet(DataSet);
    // Runs after the table is rebuilt, because the rejects table copies the structure DataSet has
    // by then.
    if (prepareScartati && TableScartati && DataSet) {
        TableScartati->CopyDataSet(*DataSet, plat::coStructure | plat::coRestart);
        if (DataSourceScartati)
            DataSourceScartati->setDataSet(TableScartati);
    }

    AppendLayoutLines(content, widths, *table, ProgressBar);
    if (ProgressBar) {
        ProgressBar->setPosition(0);
        ProgressBar->setVisible(false);
    }
}

// True means that FileTracciato now names the chosen layout, even when no DataSet was there to
// reread. Cancelling or choosing a missing file changes nothing.
bool ImporterTableIO::ChangeTracciato()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("Tracciato|*.trc");
    request.defaultExt = QStringLiteral("trc");
    request.folder = programSubfolder(QStringLiteral("TRACCIATI"));
    const QString chosen = plat::Ui::instance().chooseFile(request);
    if (chosen.isEmpty())
        return false;
    // A layout that does not exist would only make the next read fail: it is refused.
    if (!QFileInfo(chosen).isFile()) {
        plat::Ui::instance().warn(
            plat::Lang::tr(QStringLiteral("F9"), QStringLiteral("File schema non trovato"))
            + QLatin1Char('\n') + chosen);
        return false;
    }
    // Must come before the reread, which loads its layout from this member.
    FileTracciato = chosen;
    if (DataSet)
        OpenTableTracciato(TableName, DataSet, true, true);
    // The field list on screen still shows the old layout's fields until the hook refits it.
    if (ListFieldDB && ReFitFieldHook)
        ReFitFieldHook(*ListFieldDB);
    return true;
}

// A layout file that does not exist is ignored without a message. The dialog gets the endpoint
// itself along with the path.
void ImporterTableIO::EditTracciato(const QString& path)
{
    const QString file = plat::toPortablePath(path);
    if (!QFileInfo(file).isFile())
        return;
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("FileTracciato"), file);
    plat::Ui::instance().runDialog(QStringLiteral("TEditTrack"), inputs);
}

void ImporterTableIO::SaveTracciato(const QString& path, plat::MemTable& layout)
{
    // Posts a row still being edited, which would otherwise be missing from the saved file.
    layout.CheckBrowseMode();
    plat::MemTable copy;
    copy.CopyDataSet(layout, plat::coStructure | plat::coRestart | plat::coAppend);
    copy.SaveToFile(plat::toPortablePath(path), plat::MemTable::StorageFormat::sfBinary);
    // The current data is cut again only by the layout it was read with.
    if (DataSet && !TableName.isEmpty() && samePath(path, FileTracciato))
        OpenTableTracciato(TableName, DataSet, false, false);
    // Done for any saved layout, also when the current data was not cut again.
    if (ListFieldDB && ReFitFieldHook)
        ReFitFieldHook(*ListFieldDB);
}

// Embeds the layout in the first record of a project template: its file name goes into
// TRACCIATONAME and its binary content into TRACCIATO.
void ImporterTableIO::SaveTracciatoInTemplate(
    const QString& templateFile, const QString& layoutPath, plat::MemTable& layout)
{
    const QString file = plat::toPortablePath(templateFile);
    plat::MemTable tmpl;
    tmpl.LoadFromFile(file, plat::MemTable::StorageFormat::sfAuto);
    plat::Field* name = tmpl.FindField(QStringLiteral("TRACCIATONAME"));
    plat::Field* blob = tmpl.FindField(QStringLiteral("TRACCIATO"));
    // Tested before anything is modified, so a file of another sort is refused and stays as it
    // was.
    if (!name || !blob)
        throw plat::FileError(file,
            plat::txt("TImporter_NotTemplate",
                "%1 non è un modello di progetto (manca TRACCIATONAME o TRACCIATO)")
                .arg(file));
    layout.CheckBrowseMode();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    layout.SaveToStream(buffer, plat::MemTable::StorageFormat::sfBinary);
    tmpl.First();
    tmpl.Edit();
    // Only the file name is kept, so the template does not depend on the folder the layout was in.
    name->setAsString(plat::ExtractFileName(plat::toPortablePath(layoutPath)));
    blob->setAsBytes(buffer.data());
    tmpl.Post();
    // Overwrites the template in binary form, whatever format it was loaded from.
    tmpl.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
}
