// Project templates: a whole project packed into one file with the empty layout of its
// destination table and the origin's record layout; a new project made from one by choosing
// only where the origin is and in which folder the destination is to be created.

#include "project/core/TImportManager.h"

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/ProjectTitle.h"
#include "project/core/RuleListModel.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace {

QString invalidTemplate()
{
    return plat::txt("F19", "File template non valido");
}

// "F19", then the file and what is wrong with it.
[[noreturn]] void refuse(const QString& file, const QString& why)
{
    throw plat::FileError(
        file, invalidTemplate() + QStringLiteral(": ") + file + QStringLiteral("\n") + why);
}

// A name the template gives for a file of the destination folder: a plain file name, so
// that what is written stays inside the folder the user chose.
bool plainFileName(const QString& name)
{
    if (name.isEmpty())
        return true;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

void defineTemplate(plat::MemTable& t)
{
    plat::FieldDefs& d = t.FieldDefs();
    d.Clear();
    d.Add(QStringLiteral("PROGETTO"), plat::FieldType::ftBlob, 10);
    d.Add(QStringLiteral("DESTINAZIONE"), plat::FieldType::ftBlob, 10);
    d.Add(QStringLiteral("TRACCIATO"), plat::FieldType::ftBlob, 10);
    d.Add(QStringLiteral("EXTDEST"), plat::FieldType::ftString, 10);
    d.Add(QStringLiteral("DESTNAME"), plat::FieldType::ftString, 250);
    d.Add(QStringLiteral("TRACCIATONAME"), plat::FieldType::ftString, 250);
    d.Add(QStringLiteral("Message"), plat::FieldType::ftString, 250);
    t.CreateDataSet();
}

QString textOf(const plat::MemTable& t, const char* field)
{
    const plat::Field* f = t.FindField(QString::fromLatin1(field));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// The nested dataset of a blob; null when the blob is empty. A stream that does not read
// refuses the template.
std::shared_ptr<plat::MemTable> nestedOf(
    const plat::MemTable& t, const char* field, const QString& file)
{
    const plat::Field* f = t.FindField(QString::fromLatin1(field));
    if (!f || f->IsNull() || f->AsBytes().isEmpty())
        return nullptr;
    auto table = std::make_shared<plat::MemTable>();
    try {
        plat::DataSetStream::fromBytes(*table, f->AsBytes());
    } catch (const plat::Error& e) {
        refuse(file, QString::fromLatin1(field) + QStringLiteral(": ") + e.message());
    }
    return table;
}

const QStringList& memTableKinds()
{
    static const QStringList kinds = { QStringLiteral("BIN") };
    return kinds;
}

const QStringList& clientDataSetKinds()
{
    static const QStringList kinds = { QStringLiteral("CDS"), QStringLiteral("CDC"),
        QStringLiteral("ALDER"), QStringLiteral("BRC"), QStringLiteral("CDQ"),
        QStringLiteral("DGX"), QStringLiteral("ELX") };
    return kinds;
}

} // namespace

// ---- Layouts ----

void ProjectSession::CreaCopyDataSet(plat::DataSet& source, plat::MemTable& target)
{
    if (target.Active())
        target.Close();
    if (source.Active())
        source.First();
    plat::FieldDefs defs;
    for (const plat::FieldDef& def : source.FieldDefs())
        defs.Add(def.name, def.dataType, def.size);
    target.FieldDefs() = defs;
    target.CreateDataSet();
}

bool ProjectSession::CreaDestFile(
    plat::DataSet& table, const QString& fileName, const QString& kind)
{
    // Both groups are files of the system's one dataset stream, so an empty table of the
    // layout serves them all. The kind codes carry no dot: file kinds such as "CSV" are not
    // dataset files and get nothing (their endpoint writes the file when it saves).
    if (!memTableKinds().contains(kind) && !clientDataSetKinds().contains(kind))
        return false;
    plat::MemTable empty;
    CreaCopyDataSet(table, empty);
    empty.SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
    return true;
}

// ---- Reading a template ----

TImportManager::TemplateContent ProjectSession::ReadTemplate(const QString& fileName)
{
    const QString file = plat::toPortablePath(fileName);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        refuse(file, plat::txt("TPL_NOFILE", "Il file non esiste"));
    plat::MemTable record;
    try {
        record.LoadFromFile(file, plat::MemTable::StorageFormat::sfBinary);
    } catch (const plat::Error& e) {
        refuse(file, e.message());
    }
    if (record.RecordCount() != 1 || !record.FindField(QStringLiteral("PROGETTO")))
        refuse(file, plat::txt("TPL_NOPROJECT", "Il file non contiene un progetto (PROGETTO)"));
    record.First();

    TemplateContent c;
    c.project = nestedOf(record, "PROGETTO", file);
    if (!c.project || c.project->RecordCount() != 1
        || !c.project->FindField(QStringLiteral("IMPORTAZIONI")))
        refuse(file, plat::txt("TPL_NOPROJECT", "Il file non contiene un progetto (PROGETTO)"));
    c.project->First();
    // The phases must read as the project file's open will read them.
    const std::shared_ptr<plat::MemTable> phases = nestedOf(*c.project, "IMPORTAZIONI", file);
    if (!phases || phases->IsEmpty() || !phases->FindField(QStringLiteral("NAME")))
        refuse(file, plat::txt("TPL_NOPHASES", "Il progetto del template non ha fasi"));
    for (const char* nested : { "QUERY", "QUERYSAVE", "AUSILIARI" })
        nestedOf(*c.project, nested, file);

    c.destination = nestedOf(record, "DESTINAZIONE", file);
    c.extDest = textOf(record, "EXTDEST");
    c.destName = textOf(record, "DESTNAME");
    c.layoutName = textOf(record, "TRACCIATONAME");
    c.message = textOf(record, "Message");
    for (const QString& name : { c.destName, c.layoutName })
        if (!plainFileName(name))
            refuse(file,
                plat::txt("TPL_BADNAME", "Il nome di file %1 esce dalla cartella di destinazione")
                    .arg(name));
    if (c.destName.isEmpty())
        refuse(
            file, plat::txt("TPL_NODEST", "Il template non ha il nome della tabella destinazione"));
    if (!c.layoutName.isEmpty()) {
        // The layout is an in-memory-table stream of its own.
        const plat::Field* f = record.FindField(QStringLiteral("TRACCIATO"));
        if (!f || f->IsNull() || f->AsBytes().isEmpty())
            refuse(file, plat::txt("TPL_NOLAYOUT", "Il template non contiene il tracciato record"));
        c.layout = std::make_shared<plat::MemTable>();
        QByteArray bytes = f->AsBytes();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            c.layout->LoadFromStream(buffer, plat::MemTable::StorageFormat::sfBinary);
        } catch (const plat::Error& e) {
            refuse(file, QStringLiteral("TRACCIATO: ") + e.message());
        }
    }
    return c;
}

QString ProjectSession::TemplatePhaseKind(const QString& fileName, int side)
{
    const TemplateContent c = ReadTemplate(fileName);
    const std::shared_ptr<plat::MemTable> phases = nestedOf(*c.project, "IMPORTAZIONI", fileName);
    phases->setIndexFieldNames(QStringLiteral("Ordine"));
    phases->First();
    QStringList block;
    LoadFromStream(
        block, *phases, side == 0 ? QStringLiteral("ORIGINE") : QStringLiteral("DESTINAZIONE"));
    QObject owner;
    TImporter scratch(&owner);
    scratch.SetName(side == 0 ? QStringLiteral("TemplateOrg") : QStringLiteral("TemplateDest"));
    scratch.SetTipoLista(side == 0 ? tlOrigine : tlDestinazione);
    scratch.ImportManager = this;
    scratch.SetParamsSave(block, true, false, false);
    const QString kind = scratch.TipoFile;
    scratch.SetActive(false);
    return kind;
}

// ---- Saving a template ----

void ProjectSession::SaveProjectAsTemplate(const QString& fileName)
{
    // The template holds the project as the user sees it: the current phase and the
    // variables are brought into the record first (in memory only; the state stays).
    const TStateProject state = m_stato;
    SaveChange();
    WriteVar(*tblProject);
    // The phases are sealed under the project's password: the template carries its hash,
    // so that a project made from it asks for the password instead of failing to read them.
    if (tblProject->IsEmpty())
        tblProject->Append();
    WritePasswordFields();
    m_stato = state;

    plat::MemTable record;
    defineTemplate(record);
    record.Append();
    tblProject->First();
    record.FieldByName(QStringLiteral("PROGETTO"))
        ->setAsBytes(plat::DataSetStream::toBytes(*tblProject));

    if (m_importerDest) {
        bool isMemory = false;
        if (plat::DataSet* ds = m_importerDest->GetDB(isMemory); ds && ds->Active()) {
            plat::MemTable layout;
            CreaCopyDataSet(*ds, layout);
            record.FieldByName(QStringLiteral("DESTINAZIONE"))
                ->setAsBytes(plat::DataSetStream::toBytes(layout));
        }
        record.FieldByName(QStringLiteral("EXTDEST"))->setAsString(m_importerDest->TipoFile);
        record.FieldByName(QStringLiteral("DESTNAME"))
            ->setAsString(
                plat::ExtractFileName(plat::toPortablePath(m_importerDest->GetTableName())));
    }
    if (m_importerOrg && !m_importerOrg->FileTracciato.isEmpty()
        && QFileInfo(plat::toPortablePath(m_importerOrg->FileTracciato)).isFile()) {
        const QString path = plat::toPortablePath(m_importerOrg->FileTracciato);
        plat::MemTable layout;
        layout.LoadFromFile(path, plat::MemTable::StorageFormat::sfBinary);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        layout.SaveToStream(buffer, plat::MemTable::StorageFormat::sfBinary);
        record.FieldByName(QStringLiteral("TRACCIATONAME"))
            ->setAsString(plat::ExtractFileName(path));
        record.FieldByName(QStringLiteral("TRACCIATO"))->setAsBytes(buffer.data());
    }
    record.Post();
    record.SaveToFile(plat::toPortablePath(fileName), plat::MemTable::StorageFormat::sfBinary);
}

bool ProjectSession::SaveProjectAsT()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    const QString folder = plat::Folders::templateDir();
    if (QFileInfo(folder).isDir())
        request.folder = folder;
    const QString base = m_projectFileName.isEmpty()
        ? QStringLiteral("Template")
        : plat::ExtractFileName(plat::toPortablePath(m_projectFileName));
    request.fileName = plat::joinPath(folder, plat::ChangeFileExt(base, QStringLiteral(".TTD")));
    request.filter = QStringLiteral("Template files (*.ttd)|*.TTD");
    request.defaultExt = QStringLiteral("TTD");
    const QString chosen = plat::Ui::instance().chooseFile(request);
    if (!chosen.isEmpty()) {
        SaveProjectAsTemplate(chosen);
        plat::Ui::instance().inform(
            plat::txt("F20", "Template salvato come") + QStringLiteral(":\n") + chosen);
    }
    ApplicationTitle = ProjectTitle::of(m_projectFileName);
    if (OnTitleChange)
        OnTitleChange(this);
    return false;
}

// ---- A new project from a template ----

bool ProjectSession::NewProjectTemplate(const QString& templateFile)
{
    if (!AskSaveProject(false))
        return false;
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QStringLiteral("TTemplateList"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
                { QStringLiteral("templateFile"), templateFile } });
    if (!answer.accepted)
        return false;
    const QString chosen = answer.outputs.value(QStringLiteral("templateFile")).toString();
    const QString file
        = !templateFile.isEmpty() && QFileInfo(templateFile).isFile() && chosen.isEmpty()
        ? templateFile
        : chosen;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    // The save question was asked already; NewProjectFromTemplate does not ask it again.
    const bool ask = AskUser;
    AskUser = false;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore { AskUser, ask };
    return NewProjectFromTemplate(file, answer.outputs.value(QStringLiteral("origin")).toString(),
        answer.outputs.value(QStringLiteral("destination")).toString());
}

void ProjectSession::ResetProjectForTemplate()
{
    CreateProjectTables();
    for (plat::MemTable* t : { tblProject, tblSubProject, tblQuery, tblQueryList, tblAusiliari })
        t->EmptyDataSet();
    m_projectFileName.clear();
    m_passwordFile.clear();
    m_passwordHash.clear();
    m_passwordKeySpec.clear();
    m_mapVarSost.clear();
    DeleteListaAux();
    m_currentPhase.clear();
    if (ComboImportazioni) {
        ComboImportazioni->setOnChange({});
        ComboImportazioni->clear();
        ComboImportazioni->setCurrentIndex(0);
        EnableComboChange(true);
    }
    ClearRegole();
    FinishProjectReset();
}

bool ProjectSession::NewProjectFromTemplate(
    const QString& templateFile, const QString& origin, const QString& destFolder)
{
    if (!AskSaveProject(false))
        return false;
    plat::Ui& ui = plat::Ui::instance();

    // Everything is read and checked before the open project is touched.
    TemplateContent c;
    try {
        c = ReadTemplate(templateFile);
    } catch (const plat::FileError& e) {
        ui.error(e.message());
        return false;
    }
    // The destination is a folder, or, for a destination that is a database file (SQLite,
    // Access, Firebird, a file-pattern ODBC source), that file: the files the template
    // writes then go into the folder that holds it.
    const QString destination = plat::toPortablePath(destFolder);
    const QFileInfo destInfo(destination);
    const QString folder = destInfo.isFile() ? destInfo.absolutePath() : destination;
    const QString originPath = plat::toPortablePath(origin);
    if (destination.isEmpty() || !(destInfo.isDir() || destInfo.isFile()) || originPath.isEmpty()
        || !QFileInfo::exists(FixVarSost(originPath))) {
        ui.warn(plat::txt("TImportManager_BadPath", "Path o file non valido"));
        return false;
    }
    const QString destFile = plat::joinPath(folder, c.destName);
    const QString layoutFile
        = c.layoutName.isEmpty() ? QString() : plat::joinPath(folder, c.layoutName);
    const QString projectFile = plat::ChangeFileExt(destFile, QStringLiteral(".tsp"));
    for (const QString& path : { destFile, layoutFile, projectFile })
        if (!path.isEmpty() && !plat::isInsideFolder(folder, path)) {
            ui.error(invalidTemplate() + QStringLiteral(": ") + templateFile + QStringLiteral("\n")
                + plat::txt("TPL_BADNAME", "Il nome di file %1 esce dalla cartella di destinazione")
                      .arg(path));
            return false;
        }
    const bool writesDest = c.destination
        && (memTableKinds().contains(c.extDest) || clientDataSetKinds().contains(c.extDest));
    QStringList present;
    for (const QString& path : { writesDest ? destFile : QString(), layoutFile, projectFile })
        if (!path.isEmpty() && QFileInfo::exists(path))
            present << path;
    if (!present.isEmpty()
        && ui.confirm(plat::txt("TPL_REPLACE",
                          "Questi file esistono già e saranno sostituiti:\n%1\n"
                          "Continuare?")
                          .arg(present.join(QLatin1Char('\n'))),
               plat::Ui::Answer::No, plat::txt("IDS_IM3", "Conferma"))
            != plat::Ui::Answer::Yes)
        return false;

    ResetProjectForTemplate();

    tblProject->Append();
    for (plat::Field* f : c.project->Fields())
        if (!f->IsNull())
            if (plat::Field* to = tblProject->FindField(f->FieldName()))
                to->setAsVariant(f->Value());
    tblProject->Post();

    if (writesDest)
        CreaDestFile(*c.destination, destFile, c.extDest);
    TracciatoTemplate.clear();
    if (c.layout) {
        c.layout->SaveToFile(layoutFile, plat::MemTable::StorageFormat::sfBinary);
        TracciatoTemplate = layoutFile;
    }

    // The project held in the record, with every phase pointed at the two chosen places.
    Open(projectFile, QString(), true, originPath, destination);
    // A protected template whose password was not given leaves no project: nothing is saved.
    if (tblProject->IsEmpty())
        return false;
    m_projectFileName = projectFile;
    Save(false, true);
    return true;
}
