/*
 * Carries out one attempt to close the program and tells the caller whether the window may go. The
 * refusals for docked windows and for a cancelled question return before the stop request, so they
 * leave a run untouched; the steps after it have guards of their own, and a failure there is shown
 * without ending the sequence. CloseState outlives the attempt, which is how an answered question
 * is not asked again while a run winds down.
 */
#include "app/core/ShutDown.h"

#include "app/core/AppSettings.h"
#include "app/core/Favourites.h"
#include "app/core/ProjectRuns.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

#include <QDebug>

namespace {

void showError(const QString& text)
{
    plat::Ui::instance().error(text);
}

// Turns an exception into a shown message and false, so that one failed step does not keep the
// later ones from running.
template <typename F> bool guarded(F&& step)
{
    try {
        step();
        return true;
    } catch (const plat::Error& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace

QString ShutDown::questionText()
{
    return plat::Lang::tr(QStringLiteral("IDS_FO3"), QStringLiteral("Salvare le modifiche"));
}

QString ShutDown::questionTitle()
{
    return plat::Lang::tr(QStringLiteral("IDS_FO4"), QStringLiteral("Conferma"));
}

CloseDecision ShutDown::close(CloseState& state, const Parts& parts)
{
    if (state.DockedWindows > 0)
        return CloseDecision::RefuseDocked;

    TImportManager& manager = parts.manager;
    try {
        parts.runs.saveProjectAsUltimo();
    } catch (const NotAvailable&) {
        // Nothing can be open that this build could save.
    } catch (const plat::Error& e) {
        showError(e.message());
    }

    if (!state.RunDone && !state.AutoRunAll && !state.AutoRunDB && !state.Confirmed) {
        const TStateProject stato = manager.GetStato();
        if (stato == spModified || stato == spNew) {
            const auto answer = plat::Ui::instance().confirmCancel(
                questionText(), plat::Ui::Answer::Cancel, questionTitle());
            if (answer == plat::Ui::Answer::Cancel)
                return CloseDecision::RefuseCancelled;
            if (answer == plat::Ui::Answer::Yes) {
                bool saved = false;
                // A save that throws and one that returns false both keep the program open;
                // Confirmed stays false, so the next attempt asks again.
                if (!guarded([&] { saved = parts.runs.saveProject(); }) || !saved)
                    return CloseDecision::RefuseCancelled;
            }
            state.Confirmed = true;
        }
    }

    // Asked only now: a close the user cancelled must not stop the run.
    manager.StopImport = true;

    CloseDecision decision = CloseDecision::Close;
    // With RunDone set, ImportFinished is not consulted; otherwise an unfinished import keeps its
    // endpoints connected until a later attempt.
    if (!state.RunDone && !manager.ImportFinished) {
        decision = CloseDecision::RefuseRunning;
    } else {
        guarded([&] {
            if (TImporter* org = manager.GetImporterOrg())
                org->SetActive(false);
        });
        guarded([&] {
            if (TImporter* dest = manager.GetImporterDest())
                dest->SetActive(false);
        });
    }

    // An attempt refused for a running import gets here too, so the files can be written once per
    // retry.
    if (parts.favourites && !parts.favouritesFile.isEmpty())
        guarded([&] { parts.favourites->save(parts.favouritesFile); });

    if (parts.settings && !parts.settingsFile.isEmpty() && state.StartedWithoutArguments
        && !manager.Importazione_hide())
        guarded([&] { parts.settings->writeAtClose(parts.settingsFile); });

    return decision;
}
