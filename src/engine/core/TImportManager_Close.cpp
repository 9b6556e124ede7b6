// The end of a phase run: the destination saved (committing its transaction), then the
// origin-file rules, which touch the origin only once the destination holds the records,
// the pending origin edits, the summary with the elapsed time and the JSON result.

#include "engine/core/PhaseRun.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunText.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/CommandButton.h"
#include "project/core/RunRuleParams.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using runtext::txt;

using runtext::elapsedText;

void replaceFirst(QString& text, const QString& marker, const QString& value)
{
    const qsizetype at = text.indexOf(marker);
    if (at >= 0)
        text.replace(at, marker.size(), value);
}

} // namespace

void PhaseRun::closing(RunContext& run)
{
    const bool silent = pm.Importazione_hide();
    const bool stopped = stoppedRun(run);
    closingRules(run);
    endQueries(run);
    saveDestination(run);
    originFileRules(run, stopped);
    writeSummary(run);
    jsonResult(run);

    pm.ResetAnteprima();
    if (!run.batch && pm.Avvio)
        pm.Avvio->setCaption(txt("IDS_IM7", "Avvio Importazione")
            + txt("TImportManager_StartPhase", " fase:") + run.phase
            + txt("TImportManager_StartProject", " prg:") + run.project);
    pm.ImportFinished = true;
    pm.CheckApplyUpdatesChange(!silent && !run.summary);
    pm.CheckSaveFileAfterImport();
}

bool PhaseRun::stoppedRun(RunContext& run)
{
    // A stop (the stop button, the scheduler's stop, the window closing) ends the walk part
    // way: what was written is kept, but the run did not do what it was started for. The
    // origin file stays where it is, and the run is a failed one that says where it stopped.
    const bool stopped = pm.StopImport || pm.StopImport2;
    if (stopped) {
        pm.RunFailed = true;
        pm.RunError = txt("IDS_RUN13", "[%1] Importazione interrotta dopo il record %2 di %3")
                          .arg(run.phase)
                          .arg(run.batch ? run.counts.processed : run.position)
                          .arg(run.maximum);
        log(pm.RunError, true);
    }
    return stopped;
}

void PhaseRun::closingRules(RunContext& run)
{
    // The closing rules work on the destination as the loop left it, before it is saved.
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        if (rule.Tipo == RuleKind::DeleteDuplicatesAtEnd) {
            // The run's rows the check removes were imported and are now discarded.
            const int removed = RuleWriter(pm, run).WriteRegolaCheckDupFine(
                rule.Origine, rule.Destinazione, rule.Parametri);
            run.counts.inserted -= removed;
            run.counts.discarded += removed;
        } else if (rule.Tipo == RuleKind::Renumber)
            RuleWriter(pm, run).WriteRegolaRinumera(rule.Parametri);
    }
}

void PhaseRun::saveDestination(RunContext& run)
{
    // The destination first: only a saved destination lets the origin file go.
    if (run.dest->DriverKind() == endpoint::Driver::Remote) {
        log(plat::txt("Close_RestSaving", "Salvataggio sul server REST in corso...."), true);
        const QString answer = run.dest->SaveChange(pm.ProgressBarRest, false);
        // The reopen makes the endpoint's table anew and frees the one the run held: the run
        // lets that one go first and then holds the new one, which has every row, so that
        // what reads the destination after (the JSON result, the release) reads a live table.
        if (run.destDs)
            run.destDs->EnableControls();
        if (run.loopDs == run.destDs)
            run.loopDs = nullptr;
        run.destDs = nullptr;
        run.destLetGo = false;
        run.dest->ReopenCurTable(-1);
        bool memory = false;
        run.destDs = run.dest->GetDB(memory);
        if (run.destDs)
            run.destDs->DisableControls();
        log(answer, true);
        log(plat::txt("Close_RestSaved", "Fine salvataggio sul server REST"), true);
    } else {
        run.dest->Save();
    }
}

void PhaseRun::originFileRules(RunContext& run, bool stopped)
{
    // A record refused for its values, or stored with a text cut, is not in the destination
    // as the origin holds it: the origin file is what is left to import it again from, so it
    // stays where it is, and the log says why. A record a rule of the phase discards is the
    // rule's own choice and keeps nothing back.
    const qint64 refused = run.counts.refused;
    const qint64 cut = run.batch ? run.counts.cut : run.cutRecords;
    bool keptSaid = false;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        if (rule.Tipo != RuleKind::DeleteOriginFile && rule.Tipo != RuleKind::ChangeOriginExtension
            && rule.Tipo != RuleKind::MoveOriginFile && rule.Tipo != RuleKind::SaveOriginChanges)
            continue;
        if (rule.Tipo == RuleKind::SaveOriginChanges) {
            run.org->SaveChange(pm.ProgressBar, false);
            continue;
        }
        // Only part of the origin went in: deleting, renaming or moving it would lose the
        // rest.
        if (stopped)
            continue;
        const QString file = run.org->FileTableName();
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        if (refused > 0 || cut > 0) {
            if (!keptSaid)
                log(txt("IDS_RUN16",
                        "[%1] Il file di origine %2 resta dov'è, non eliminato, rinominato né "
                        "spostato: %3 record scartati per valori non validi, %4 record con testi "
                        "troncati")
                        .arg(run.phase, file)
                        .arg(refused)
                        .arg(cut),
                    true);
            keptSaid = true;
            continue;
        }
        if (rule.Tipo == RuleKind::DeleteOriginFile) {
            QFile::remove(file);
        } else if (rule.Tipo == RuleKind::ChangeOriginExtension) {
            const QFileInfo info(file);
            const QString target = plat::joinPath(info.absolutePath(), info.completeBaseName())
                + QStringLiteral(".III");
            if (!QFile::rename(file, target)) {
                const QString text
                    = txt("F14", "Impossibile rinominare il file") + QLatin1Char('\n') + file;
                if (pm.AskUser)
                    plat::Ui::instance().warn(text);
                else
                    log(text, true);
            }
        } else {
            const QString folder = plat::Folders::movedFilesDir();
            QDir().mkpath(folder);
            const QString target = plat::joinPath(folder, QFileInfo(file).fileName());
            // The copy replaces a file of that name only once it is complete.
            const QString partial = target + QStringLiteral(".part");
            QFile::remove(partial);
            if (QFile::copy(file, partial)) {
                QFile::remove(target);
                if (QFile::rename(partial, target))
                    QFile::remove(file);
            }
            QFile::remove(partial);
        }
    }
}

void PhaseRun::writeSummary(RunContext& run)
{
    const bool silent = pm.Importazione_hide();
    const qint64 elapsed = run.start.msecsTo(QDateTime::currentDateTime());
    // The batch path writes its own summary; the record loop's is written whether or not
    // anybody watches, the summary window's copy for every watched run (a phase sequence
    // and the start button's single phase alike).
    if (!run.batch) {
        const QString line = runtext::summaryLine(run.phase, run.counts.processed,
            run.counts.inserted, run.counts.updated, run.counts.deleted, run.counts.discarded,
            run.counts.skipped, run.counts.leftOut);
        log(line);
        if (!silent) {
            pm.RunSummary << line;
            pm.RunSummary << QStringLiteral("Time:") + elapsedText(elapsed);
        }
        log(QStringLiteral("Time:") + elapsedText(elapsed));
    }
}

void PhaseRun::jsonResult(RunContext& run)
{
    if (run.dest->FileKind() == endpoint::Kind::JsonStructure) {
        bool indented = false;
        bool asArray = false;
        bool upload = false;
        QString host, user, folder, password;
        for (const auto& [number, rule] : pm.MapRegole) {
            Q_UNUSED(number);
            if (!rule.Attiva || rule.Tipo != RuleKind::JsonFile)
                continue;
            const auto json = ruleparams::JsonFileParams::decode(rule.Parametri);
            indented = json.indented;
            asArray = json.format == 0;
            host = json.host;
            user = json.user;
            folder = json.folder;
            password
                = json.storedPassword.isEmpty() ? QString() : pm.DeCriptaRiga(json.storedPassword);
            upload = json.publish;
        }
        pm.CreateJSONFile(run.destDs, indented, asArray);
        if (upload) {
            QFileInfo info(plat::joinPath(run.dest->PathDatabase, run.dest->GetTableName()));
            const QString file = plat::joinPath(info.absolutePath(), info.completeBaseName())
                + QStringLiteral(".CJSON");
            pm.SendFileFtp(file, host, user, password, folder);
        }
    }
}

void PhaseRun::endQueries(RunContext& run)
{
    const bool silent = pm.Importazione_hide();
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva || rule.Tipo != RuleKind::EndQuery)
            continue;
        if (!silent && pm.LabelInfo)
            pm.LabelInfo->setText(QStringLiteral("Execute query end.."));
        if (!silent && pm.ProgressBar)
            pm.ProgressBar->setPosition(0);
        const auto query = ruleparams::QueryRuleParams::decode(rule.Parametri);
        // Unlike the start query, the end query runs on the destination unless told "0".
        const bool onOrigin = query.hasSide && !query.sideFlag;
        TImporter& target = onOrigin ? *run.org : *run.dest;
        QString sql = ProjectLink::FixQueryText(query.statement, false);
        // The markers stand for the tables' names, which enter the statement only quoted by
        // the rules of the database that runs it; only the first of each is replaced.
        replaceFirst(sql, QStringLiteral("#DEST#"), target.SqlTableName(run.dest->SqlName()));
        replaceFirst(sql, QStringLiteral("#ORG#"), target.SqlTableName(run.org->SqlName()));
        if (!silent) {
            log(sql);
            log(QStringLiteral("End Query"));
        }
        statement(run, target, sql);
        if (!onOrigin)
            run.dest->Save();
    }
}

void TImportManager::CheckApplyUpdatesChange(bool show)
{
    TImporter* dest = GetImporterDest();
    if (!dest)
        return;
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva || rule.Tipo != RuleKind::ApplyRestUpdates)
            continue;
        // Without a client nothing reaches the server: that is a failed run, not a finished
        // one (SaveChange throws for a remote table that is not open).
        if (dest->FileKind() == endpoint::Kind::Remote && !RemoteTableClient::factory())
            throw plat::Error(txt("TImportManager_NoRemoteClient",
                "Il client delle tabelle remote non è disponibile: le modifiche a %1 non sono "
                "state inviate")
                                  .arg(dest->TableName));
        dest->SaveChange(nullptr, show);
        return;
    }
}
