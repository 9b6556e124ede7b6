// The project commands of the window: new, open, save, the last project and the password.
#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/FieldList.h"
#include "project/core/ProjectTitle.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

namespace {

const QString kProjectFilter = QStringLiteral("File progetto Calpurna|*.tsp;*.TSP");

bool hasFields(const FieldList* list)
{
    return list && !list->items().isEmpty();
}

} // namespace

bool ProjectSession::AskSaveProject(bool longForm)
{
    if (HasCommandLineParams || !AskUser)
        return true;
    if (longForm && RunByName)
        return true;
    if (m_stato != spNew && m_stato != spModified)
        return true;
    QString text = plat::txt("IDS_IM12", "Salvare progetto");
    if (longForm)
        text += QLatin1Char(' ') + m_projectFileName + QLatin1Char('?');
    const plat::Ui::Answer answer = plat::Ui::instance().confirmCancel(
        text, plat::Ui::Answer::Cancel, plat::txt("IDS_IM3", "Conferma"));
    if (answer == plat::Ui::Answer::Cancel)
        return false;
    if (answer == plat::Ui::Answer::No)
        return true;
    // A save that did not happen (cancelled file dialog, locked project) must not let the
    // command throw the work away.
    return m_projectFileName.isEmpty() ? SaveProjectAs() : Save(false, false);
}

bool ProjectSession::NewProject(const QString& firstPhase)
{
    if (!AskSaveProject(false))
        return false;
    CreateProjectTables();
    QString name = firstPhase;
    if (name.isEmpty()) {
        const std::optional<QString> answer
            = plat::Ui::instance().inputText(plat::txt("IDS_IM2", "Nome"), QStringLiteral("Phase1"),
                plat::txt("IDS_IM1", "Nome fase importazione"));
        if (!answer || answer->trimmed().isEmpty())
            return false;
        name = *answer;
    }

    for (plat::MemTable* t : { tblProject, tblSubProject, tblQuery, tblQueryList, tblAusiliari })
        t->EmptyDataSet();
    m_projectFileName.clear();
    m_mapVarSost.clear();
    DeleteListaAux();
    tblProject->Append();
    tblProject->Post();
    tblSubProject->Append();
    tblSubProject->FieldByName(QStringLiteral("NAME"))->setAsString(name);
    tblSubProject->FieldByName(QStringLiteral("ORDINE"))->setAsInteger(1);
    tblSubProject->Post();

    m_currentPhase = name;
    if (ComboImportazioni) {
        ComboImportazioni->setOnChange({});
        ComboImportazioni->clear();
        ComboImportazioni->addItem(name);
        ComboImportazioni->setCurrentIndex(0);
        EnableComboChange(true);
    }
    ClearRegole();
    // The password of the project that was open does not carry over to a new one.
    m_passwordFile.clear();
    m_passwordHash.clear();
    m_passwordKeySpec.clear();
    FinishProjectReset();
    SetStato(spNew);
    if (firstPhase.isEmpty() && !HasCommandLineParams && MayAsk())
        plat::Ui::instance().runDialog(QStringLiteral("TActionStartDlg"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) } });
    return true;
}

void ProjectSession::FinishProjectReset()
{
    for (TImporter* imp : { m_importerOrg, m_importerDest }) {
        if (!imp)
            continue;
        if (imp->DataSet && imp->DataSet->Active())
            imp->DataSet->Close();
        imp->SetActive(false);
        // A new project proposes no path nor table of the one before.
        imp->PathDatabase.clear();
        imp->PathDatabaseOld.clear();
        imp->TableName.clear();
    }
    if (MemoInfo)
        MemoInfo->ClearR();
    RefreshFieldLists();
    m_isProjectAnalisi = false;
    IndexRegole = 0;
    ApplicationTitle = ProjectTitle::of(QString());
    if (OnTitleChange)
        OnTitleChange(this);
}

bool ProjectSession::Explora(bool editable)
{
    Q_UNUSED(editable);
    if (!AskSaveProject(false))
        return false;
    CreateProjectTables();
    for (plat::MemTable* t : { tblProject, tblSubProject, tblQuery, tblQueryList, tblAusiliari })
        t->EmptyDataSet();
    m_projectFileName.clear();
    const QString name = QStringLiteral("Blank");
    tblProject->Append();
    tblProject->Post();
    tblSubProject->Append();
    tblSubProject->FieldByName(QStringLiteral("NAME"))->setAsString(name);
    tblSubProject->FieldByName(QStringLiteral("ORDINE"))->setAsInteger(1);
    tblSubProject->Post();
    m_currentPhase = name;
    if (ComboImportazioni) {
        ComboImportazioni->setOnChange({});
        ComboImportazioni->clear();
        ComboImportazioni->addItem(name);
        ComboImportazioni->setCurrentIndex(0);
        EnableComboChange(true);
    }
    // The endpoints keep their connections and the password stays as it was: the
    // exploration looks at the databases already chosen. What the last project showed of
    // them (its open tables, their fields, its log) goes.
    ClearRegole();
    for (TImporter* imp : { m_importerOrg, m_importerDest })
        if (imp && imp->DataSet && imp->DataSet->Active())
            imp->DataSet->Close();
    if (MemoInfo)
        MemoInfo->ClearR();
    RefreshFieldLists();
    IndexRegole = 0;
    ApplicationTitle = ProjectTitle::of(QString());
    if (OnTitleChange)
        OnTitleChange(this);
    SetStato(spNew);
    return true;
}

bool ProjectSession::OpenProject()
{
    if (!AskSaveProject(true))
        return false;
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(true);
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = kProjectFilter;
    request.defaultExt = QStringLiteral("tsp");
    if (!LastProjectFolder.isEmpty() && QFileInfo(LastProjectFolder).isDir())
        request.folder = LastProjectFolder;
    const QString fileName = plat::Ui::instance().chooseFile(request);
    if (fileName.isEmpty())
        return false;
    Open(fileName);
    if (GetProjectFileName().isEmpty())
        return false;
    LastProjectFolder = QFileInfo(fileName).absolutePath();
    return true;
}

bool ProjectSession::OpenProjectFile(const QString& fileName)
{
    if (!AskSaveProject(true))
        return false;
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(true);
    Open(fileName);
    if (GetProjectFileName().isEmpty())
        return false;
    LastProjectFolder = QFileInfo(fileName).absolutePath();
    return true;
}

bool ProjectSession::SaveProject()
{
    if (HasCommandLineParams)
        return false;
    if (m_projectFileName.isEmpty())
        return SaveProjectAs();
    return Save(false, false);
}

QString ProjectSession::UltimoFileName()
{
    return plat::joinPath(plat::Folders::userDir(), QStringLiteral("Ultimo.tsp"));
}

bool ProjectSession::SaveProjectAsUltimo()
{
    // With field lists bound, the last project is kept when one of them shows fields. A
    // window without them (their lists come later) keeps any project it has, so the work of
    // the session is not lost at exit.
    if (ListBoxFieldOrg || ListBoxFieldDest) {
        if (!hasFields(ListBoxFieldOrg) && !hasFields(ListBoxFieldDest))
            return false;
    } else if (GetStato() == spNone) {
        return false;
    }
    CreateProjectTables();
    const QString path = UltimoFileName();
    QDir().mkpath(QFileInfo(path).absolutePath());

    if (tblProject->IsEmpty())
        tblProject->Append();
    else
        tblProject->Edit();
    tblProject->FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Ultimo.tsp"));
    tblProject->FieldByName(QStringLiteral("SubAttivo"))->setAsInteger(CurrentPhaseIndex());
    tblProject->FieldByName(QStringLiteral("IndexRegole"))->setAsInteger(IndexRegole);
    tblProject->FieldByName(QStringLiteral("Version"))->setAsInteger(Version);
    tblProject->Post();
    StoreCurrentPhase();
    StoreNestedTables();
    WriteVar(*tblProject);

    // The previous file goes to ".bak" once; the new one takes its place only when written
    // whole, so a failed write leaves the last project as it was.
    // Both hold the phases' sealed connection rows: only their owner reads them.
    const QString bak = plat::ChangeFileExt(path, QStringLiteral(".bak"));
    if (QFileInfo::exists(path) && !QFileInfo::exists(bak)) {
        try {
            plat::copyFileAtomically(
                path, bak, QStringLiteral("project file"), plat::FileAccess::Private);
        } catch (const plat::FileError&) {
            // The last project is written whole or not at all either way; its backup is a
            // courtesy that a full or read-only folder may refuse.
        }
    }
    tblProject->SaveToFile(path, plat::MemTable::StorageFormat::sfBinary, true);
    return true;
}

bool ProjectSession::OpenProjectUltimo()
{
    const QString path = UltimoFileName();
    if (!QFileInfo::exists(path))
        return false;
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(true);
    if (!AskSaveProject(true))
        return false;
    Open(path, QString(), false, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("0"), false, true);
    return true;
}

bool ProjectSession::SetPassword()
{
    // The window checks the current password against the stored hash and stores the new one
    // itself (TSetPassWCore), so no password travels through the dialog's answer.
    return plat::Ui::instance()
        .runDialog(QStringLiteral("TSetPassW"),
            { { QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(this)) } })
        .accepted;
}

void ProjectSession::AddToFavorite()
{
    if (!tblPreferiti || !tblPreferiti->Active())
        return;
    auto set = [this](const char* field, const QString& value) {
        if (plat::Field* f = tblPreferiti->FindField(QString::fromLatin1(field)))
            f->setAsString(value);
    };
    tblPreferiti->Append();
    set("Name", plat::ExtractFileName(plat::toPortablePath(m_projectFileName)));
    set("Path", m_projectFileName);
    // The database as windows show it: a remote table's address, never its key.
    if (m_importerOrg) {
        set("DBOrg", m_importerOrg->GetDataBaseName(false));
        set("DriverOrg", m_importerOrg->GetMappingName());
    }
    if (m_importerDest) {
        set("DBDest", m_importerDest->GetDataBaseName(false));
        set("DriverDest", m_importerDest->GetMappingName());
    }
    tblPreferiti->Post();
    saveFavourites();
}

bool ProjectSession::EditFavorite()
{
    if (!tblPreferiti || !tblPreferiti->Active())
        return false;
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TFavoritesManager"),
            { { QStringLiteral("table"), QVariant::fromValue(static_cast<void*>(tblPreferiti)) } });
    if (!r.accepted)
        return false;
    if (tblPreferiti->State() != plat::DataSetState::dsBrowse)
        tblPreferiti->Post();
    saveFavourites();
    return true;
}

void ProjectSession::ReloadProject(const QString& fileName)
{
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(true);
    Open(fileName);
}

void ProjectSession::ShowGroup()
{
    plat::Ui::instance().runDialog(QStringLiteral("TGroupTSP"),
        { { QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(this)) } });
}

void ProjectSession::OpenGroup(const QString& fileName)
{
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(true);
    if (MemoInfo)
        MemoInfo->ClearR();
    plat::Ui::instance().runDialog(QStringLiteral("TGroupTSP"),
        { { QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(this)) },
            { QStringLiteral("groupFile"), fileName } });
}

void ProjectSession::AddToListFileGroup(const QString& fileName)
{
    if (OnAddFileGroupToMUList)
        OnAddFileGroupToMUList(this, fileName);
}

void ProjectSession::saveFavourites()
{
    if (FavouritesFile.isEmpty())
        return;
    plat::Folders::ensureFolder(plat::ExtractFileDir(FavouritesFile));
    tblPreferiti->SaveToFile(FavouritesFile, plat::MemTable::StorageFormat::sfBinary);
}
