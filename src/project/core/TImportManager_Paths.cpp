// Database paths of the phases: the repair dialog the endpoints open when a path is
// missing (EditPath), the rewrite of one phase row's block (ChangePathAttivo) and the change
// of the live endpoint only (ChangePath).

#include "project/core/TImportManager.h"

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QVariant>

void ProjectSession::RewriteBlockPath(
    QStringList& block, int side, const QString& path, const QString& table)
{
    // A scratch endpoint of that side reads the block without connecting, takes the new
    // path and writes the block again, so the live endpoints are not disturbed.
    QObject owner;
    TImporter scratch(&owner);
    scratch.SetName(side == 0 ? QStringLiteral("ChangePathOrg") : QStringLiteral("ChangePathDest"));
    scratch.SetTipoLista(side == 0 ? tlOrigine : tlDestinazione);
    scratch.ImportManager = this;
    if (!scratch.SetParamsSave(block, true, false, false)) {
        scratch.SetActive(false);
        return;
    }
    scratch.UpdatePathDatabase(path, true, table);
    scratch.GetParamsSave(block);
    scratch.SetActive(false);
}

void ProjectSession::ChangePathAttivo(const QString& path, int side, const QString& table)
{
    CreateProjectTables();
    if (tblSubProject->IsEmpty())
        return;
    const QString field = side == 0 ? QStringLiteral("ORIGINE") : QStringLiteral("DESTINAZIONE");
    QStringList block;
    LoadFromStream(block, *tblSubProject, field);
    RewriteBlockPath(block, side, path, table);
    SaveToStream(block, *tblSubProject, field);

    const QString rowName = tblSubProject->FieldByName(QStringLiteral("NAME"))->AsString();
    TImporter* live = side == 0 ? m_importerOrg : m_importerDest;
    if (live && rowName.compare(CurrentPhaseName(), Qt::CaseInsensitive) == 0)
        live->UpdatePathDatabase(path, true, table);
    if (side == 0)
        SetStato(spModified);
}

void ProjectSession::ChangePath(const QString& path, int side)
{
    TImporter* live = side == 0 ? m_importerOrg : m_importerDest;
    if (!live)
        return;
    live->UpdatePathDatabase(path, false, QStringLiteral("0"));
    SetStato(spModified);
}

bool ProjectSession::EditPath(int side, const QString& message, const QString& path)
{
    // A repair inside a repair (the reload after OK configuring the endpoint again) would
    // open the dialog again and again: the inner one answers "not repaired".
    if (m_inEditPath)
        return false;
    CreateProjectTables();
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard { m_inEditPath };
    m_inEditPath = true;

    TImporter* live = side == 0 ? m_importerOrg : m_importerDest;
    const QString current = CurrentPhaseName();
    QVariantMap inputs { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
        { QStringLiteral("side"), side }, { QStringLiteral("caption"), message },
        { QStringLiteral("path"),
            !path.isEmpty() ? path : (live ? live->PathDatabaseOld : QString()) },
        { QStringLiteral("phases"), PhaseNames() }, { QStringLiteral("current"), current },
        { QStringLiteral("table"), live ? live->GetTableName() : QString() } };
    const plat::Ui::DialogResult result
        = plat::Ui::instance().runDialog(QStringLiteral("TChangePathDlg"), inputs);
    if (!result.accepted)
        return false;
    const QString newPath = result.outputs.value(QStringLiteral("path")).toString();
    if (!CheckValidDatabase(newPath)) {
        plat::Ui::instance().warn(plat::txt("TImportManager_BadPath", "Path o file non valido"));
        return false;
    }

    const bool all = result.outputs.value(QStringLiteral("all")).toBool();
    const QStringList targets = all ? PhaseNames() : QStringList { current };
    for (const QString& phase : targets)
        if (LocatePhase(phase))
            ChangePathAttivo(newPath, side, QString());
    if (all && !Importazione_hide())
        plat::Ui::instance().inform(
            plat::Lang::tr(QStringLiteral("IDS_CP02"), QStringLiteral("Procedura terminata")));
    SetStato(spModified);
    LocatePhase(current);

    if (live)
        live->UpdatePathDatabase(newPath, true, QStringLiteral("0"));
    // Inside a phase load the endpoint goes on with the new path itself; otherwise the
    // current phase is reloaded from its rewritten rows.
    if (m_loadingPhase == 0) {
        m_inEditPath = false;
        AttivaSubProject(current);
    }
    return true;
}
