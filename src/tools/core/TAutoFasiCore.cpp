/*
 * Turns two parallel lists of table names into project phases. CreaFasi checks the lengths, walks
 * the pairs in order and sorts the results into an Outcome, while CreaFase makes a single phase
 * through the shared project manager and the two shared endpoints. Both endpoints are left on the
 * tables opened last.
 */
#include "tools/core/TAutoFasiCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "project/core/RuleKind.h"
#include "project/core/TImportManager.h"
#include "tools/core/TableCompare.h"

TAutoFasiCore::TAutoFasiCore(TImportManager& manager, TImporter& origin, TImporter& destination)
    : m_pm(manager)
    , m_org(origin)
    , m_dest(destination)
{
}

QString TAutoFasiCore::countsDifferText()
{
    return plat::txt("TAutoFasi_CountsDiffer", "Numero tabelle origine diverse da destinazione");
}

QString TAutoFasiCore::emptiesDestinationText(int pairs)
{
    return plat::txt("TAutoFasi_EmptiesDest",
        "Saranno create %1 fasi. Ogni nuova fase svuota la sua tabella destinazione "
        "quando viene eseguita (regola \"Empty Table\").\nContinuare?")
        .arg(pairs);
}

// A plat::Error ends the run but is returned in the Outcome, not thrown; phases made for earlier
// pairs remain. If pair 3 of 5 fails, step has been called with 1 and 2, and pairs 4 and 5 are not
// tried.
TAutoFasiCore::Outcome TAutoFasiCore::CreaFasi(
    const QStringList& selOrg, const QStringList& selDest, const std::function<void(int)>& step)
{
    Outcome out;
    if (selOrg.size() != selDest.size()) {
        out.countsDiffer = true;
        return out;
    }
    for (int i = 0; i < selOrg.size(); ++i) {
        const QString name = tablecompare::phaseName(selOrg[i], selDest[i]);
        try {
            if (CreaFase(selOrg[i], selDest[i]))
                out.created << name;
            else
                out.skipped << name;
        } catch (const plat::Error& e) {
            out.failedPair = name;
            out.error = e.message();
            return out;
        }
        if (step)
            step(i + 1);
    }
    return out;
}

bool TAutoFasiCore::CreaFase(const QString& origin, const QString& destination)
{
    const QString name = tablecompare::phaseName(origin, destination);
    // A refused name leaves before the try block, so the existing phase of that name is not
    // deleted by the cleanup below.
    if (!m_pm.NewImport(name))
        return false;
    try {
        m_pm.AddMacroRegola(
            kindNumber(RuleKind::EmptyDestination), QStringLiteral("Empty Table"), plat::clRed);
        if (OnPair)
            OnPair(origin, destination);
        m_org.OpenTable(origin, nullptr, -1, true);
        m_dest.OpenTable(destination, nullptr, -1, true);
        // Saving comes last, since it stores the current state: the rule added and both endpoints
        // opened on this pair's tables.
        m_pm.SaveCurImport(name);
    } catch (...) {
        // The phase row exists without its settings: it goes, so that no phase is half made.
        m_pm.DeleteImport(name);
        throw;
    }
    return true;
}
