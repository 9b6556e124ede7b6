// The import run of one phase: the refusal of kinds this build cannot run, the start of the
// run, the rules that act before the first record, and the exception path that ends a
// failed run (rollback of the destination's transaction, log, RunFailed).

#include "engine/core/BatchRun.h"
#include "engine/core/BatchSessions.h"
#include "engine/core/PhaseRun.h"
#include "engine/core/RecordWriterTable.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunTables.h"
#include "engine/core/RunText.h"
#include "engine/core/RunThreads.h"
#include "engine/core/WorkerThread.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/CommandButton.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleListModel.h"
#include "project/core/RunRuleParams.h"
#include "project/core/ValueRuleParams.h"
#include "runlog/core/TMemoReport.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

using runtext::elapsedText;
using runtext::txt;

QString fieldOfCurrentRow(plat::MemTable* table, const char* name)
{
    if (!table || !table->Active() || table->IsEmpty())
        return QString();
    const plat::Field* f = table->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// Why a destination kept in a database file (SQLite) cannot be written, in the system's own
// words; empty when it can, or when it is no such file. The file is opened for writing (a
// missing one made and removed again), so that the user hears the reason the system gives
// before the run opens anything, not the database's later "unable to open".
QString unwritableReason(const TImporter& dest, QString& path)
{
    const plat::Connection* c = dest.Connection;
    if (!c || c->Connected())
        return {};
    const plat::DriverInfo* d = plat::findDriver(dest.DriverID);
    if (!d)
        d = plat::findDriver(c->DriverName());
    if (!d || d->kind != plat::DriverKind::SQLite)
        return {};
    path = c->paramValue(QStringLiteral("Database"));
    if (path.isEmpty())
        path = dest.PathDatabase;
    if (path.isEmpty() || path == QLatin1String(":memory:")
        || path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return {};
    if (c->paramValue(QStringLiteral("OpenMode"))
            .compare(QStringLiteral("ReadOnly"), Qt::CaseInsensitive)
        == 0)
        return txt("IDS_RUN_READONLY", "aperto in sola lettura");
    QFile file(path);
    if (QFileInfo::exists(path)) {
        if (QFileInfo(path).isDir())
            return txt("IDS_RUN_ISDIR", "è una cartella");
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return file.errorString();
        return {};
    }
    if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return file.errorString();
    file.close();
    file.remove();
    return {};
}

// A phase the batch path takes into a PostgreSQL table of an open connection may write it
// through several sessions: they log in while the origin is read (choose still decides).
void loginSessionsAhead(TImportManager& pm, RunContext& run)
{
    if (!BatchRun::carries(pm) || run.org->FileTextScript || !pm.ScriptRules().isEmpty())
        return;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == RuleKind::KeyUpdate)
            return;
    }
    plat::Connection* c = run.dest->GetConnection();
    // (Logins that cannot start leave the sessions to log in at the move's start, as ever.)
    try {
        if (c && c->Connected())
            run.sessionLogins = batchsessions::loginsAhead(pm, *c, run.dest->TableName);
    } catch (const std::exception&) {
        run.sessionLogins.reset();
    }
}

} // namespace

plat::DataSet* openedRunTable(TImporter& endpoint, int limit)
{
    TImporter* imp = &endpoint;
    bool isMemory = false;
    plat::DataSet* ds = imp->GetDB(isMemory);
    if (!ds || !ds->Active() || ds->FieldCount() == 0) {
        // A saved query as the source runs again, with its parameters and macros; what it
        // lacks fails the run naming it.
        const QString query = imp->QueryName;
        plat::MemTable* queries
            = imp->ImportManager ? imp->ImportManager->GetSavedQueries() : nullptr;
        if (!query.isEmpty() && !query.startsWith(plat::marks::SettingsNoQuery) && queries
            && queries->Active()
            && queries->Locate(QStringLiteral("NAME"), query, plat::loCaseInsensitive)) {
            imp->OpenQuery(queries, query, false);
            ds = imp->GetDB(isMemory);
        } else if (!imp->OpenTableR(imp->TableName, limit))
            throw plat::DataSetError(imp->OpenError.isEmpty()
                    ? txt("IDS_RUN9", "Tabella non aperta: %1").arg(imp->TableName)
                    : imp->OpenError);
        ds = imp->GetDB(isMemory);
    }
    if (!ds)
        throw plat::DataSetError(txt("IDS_RUN9", "Tabella non aperta: %1").arg(imp->TableName));
    if (!ds->Active())
        ds->Open();
    return ds;
}

void TImportManager::RunLog(const QString& line, bool flush) const
{
    if (MemoInfo)
        MemoInfo->AddR(line, flush);
}

void PhaseRun::log(const QString& line, bool flush) const
{
    pm.RunLog(line, flush);
}

bool unattendedRun(const TImportManager& pm)
{
    return pm.Importazione_hide() || pm.RunByName;
}

void TImportManager::Importa(bool summary, bool skipRuleCheck, QStringList* runLog)
{
    PhaseRun(*this).run(summary, skipRuleCheck, runLog);
}

QStringList PhaseRun::unavailableKinds() const
{
    QStringList out;
    // A kind only the batch path gives (71) is there when the phase takes that path.
    const bool batch = BatchRun::carries(pm);
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva || recordwriters::available(rule.Tipo))
            continue;
        if (batch && RuleKinds::actsAt(rule.Tipo, rtBatchOnly))
            continue;
        const RuleKindInfo* info = RuleKinds::find(rule.Tipo);
        const QString text = QString::number(rule.Tipo) + QStringLiteral(" (")
            + (info ? QString::fromUtf8(info->meaning) : QStringLiteral("?")) + QLatin1Char(')');
        if (!out.contains(text))
            out << text;
    }
    return out;
}

void PhaseRun::run(bool summary, bool skipRuleCheck, QStringList* runLog)
{
    pm.RunFailed = false;
    pm.RunError.clear();
    pm.LastRunCounts = {};
    // Every line of the run goes to the run log, where a caller that passes a list reads it.
    Q_UNUSED(runLog);

    RunContext run;
    run.summary = summary;
    begin(run);
    if (refused(run, skipRuleCheck))
        return;
    start(run);
    try {
        checkEndpoints(run);
        openOrigin(run);
        startStatements(run);
        const tRegola* keyRule = openDestination(run);
        ruleOrder(run);
        chooseLoop(run, keyRule);
        prepareRules(run);
        walk(run);
        closing(run);
    } catch (const plat::LockWaitError& e) {
        // Another session holds the table: the run does not wait beyond the limit, and says
        // which table held it and for how long it waited.
        const QString table = e.table().isEmpty() ? run.dest->TableName : e.table();
        failure(run,
            txt("IDS_LOCK1", "Tabella %1 bloccata da un'altra sessione: attesa oltre %2 s")
                    .arg(table)
                    .arg(e.waitSeconds())
                + QStringLiteral(" - ") + e.message());
    } catch (const plat::Error& e) {
        failure(run, e.message());
    } catch (const std::exception& e) {
        failure(run, QString::fromUtf8(e.what()));
    }
    release(run);
}

void PhaseRun::begin(RunContext& run)
{
    run.org = pm.GetImporterOrg();
    run.dest = pm.GetImporterDest();
    run.phase = fieldOfCurrentRow(pm.tblSubProject, "NAME");
    if (run.phase.isEmpty())
        run.phase = pm.CurrentPhaseName();
    if (run.phase.isEmpty())
        run.phase = pm.RunPhaseName;
    run.project = fieldOfCurrentRow(pm.tblProject, "NAME");

    if (run.dest)
        run.dest->ClearParamsList();
    if (run.org)
        run.org->ClearParamsList();
    pm.AutoIncStart = 0;
}

bool PhaseRun::refused(RunContext& run, bool skipRuleCheck)
{
    const bool silent = pm.Importazione_hide();
    if (!skipRuleCheck && pm.ListBoxRegole() && pm.ListBoxRegole()->Count() == 0) {
        const QString text = txt("IDS_IM10", "Impostare le regola di importazione");
        if (pm.AskUser && !silent)
            plat::Ui::instance().warn(text);
        else
            log(text, true);
        return true;
    }
    if (pm.ListBoxRegole())
        pm.ListBoxRegole()->UpdateEnabledRules();

    // A rule whose effect this build cannot give would make the run report a success it did
    // not achieve: the phase is refused before anything is opened.
    const QStringList missing = unavailableKinds();
    if (!missing.isEmpty()) {
        pm.RunFailed = true;
        for (const QString& kind : missing)
            log(txt("IDS_RUN1", "[%1] Tipo di regola non disponibile in questa versione: %2")
                    .arg(run.phase, kind),
                true);
        pm.RunError = txt("IDS_RUN2", "Fase %1 non eseguita: tipi di regola non disponibili: %2")
                          .arg(run.phase, missing.join(QStringLiteral(", ")));
        log(pm.RunError, true);
        return true;
    }
    if (!run.org || !run.dest) {
        pm.RunFailed = true;
        pm.RunError = txt("IDS_RUN3", "Fase %1 non eseguita: origine o destinazione non impostata")
                          .arg(run.phase);
        log(pm.RunError, true);
        return true;
    }
    return false;
}

void PhaseRun::start(RunContext& run)
{
    const bool silent = pm.Importazione_hide();
    if (!silent && pm.ProgressBar) {
        pm.ProgressBar->setPosition(0);
        pm.ProgressBar->setVisible(true);
    }
    log(txt("IDS_IM7", "Avvio Importazione") + txt("TImportManager_StartPhase", " fase:")
        + run.phase + txt("TImportManager_StartProject", " prg:") + run.project);
    run.start = QDateTime::currentDateTime();

    pm.ImportFinished = false;
    pm.Threads().reset();
    pm.ListaContatori.clear();
}

void PhaseRun::checkEndpoints(RunContext& run)
{
    // Threads an earlier run gave up waiting for end before this run starts, so that
    // none of them is counted as this run's; a failure of theirs is that run's, which
    // failed for them.
    requireThreadsEnded(pm, true);
    WorkerThread::TakeFailure(&pm);
    // An endpoint whose connect failed has no table to give: that failure is the run's.
    for (const TImporter* side : { run.org, run.dest })
        if (!side->ConnectError.isEmpty() && side->Connection && !side->Connection->Connected())
            throw plat::Error(side->ConnectError);
    // A destination file that cannot be written is refused once, naming the file and
    // the system's reason, before anything is read or written.
    {
        QString path;
        const QString why = unwritableReason(*run.dest, path);
        if (!why.isEmpty())
            throw plat::FileError(path,
                txt("IDS_RUN_NOWRITE", "Impossibile scrivere nella destinazione %1: %2")
                    .arg(path, why));
    }
}

void PhaseRun::openOrigin(RunContext& run)
{
    // A phase that reads its origin once, in order, reads a delimited origin that is not
    // open yet a block at a time (the pre-pass, a locate on the origin and the grid need
    // it whole: they find it loaded as before).
    bool isMemory = false;
    const plat::DataSet* shown = run.org->GetDB(isMemory);
    if (BatchRun::readsOriginOnce(pm) && !(shown && shown->Active() && shown->FieldCount() > 0))
        run.org->TextBlockRows = BatchRun::OriginBlockRows;
    // The destination's sessions log in while the origin's first block is read (the first
    // pass keeps every core busy), or once the origin is open.
    bool loggingIn = false;
    run.org->OnFirstPassRead = [&] {
        loggingIn = true;
        loginSessionsAhead(pm, run);
    };
    try {
        run.orgDs = openedRunTable(*run.org, -1);
    } catch (...) {
        run.org->TextBlockRows = 0;
        run.org->OnFirstPassRead = nullptr;
        throw;
    }
    run.org->TextBlockRows = 0;
    run.org->OnFirstPassRead = nullptr;
    if (!loggingIn)
        loginSessionsAhead(pm, run);
    run.originBlocks = run.org->TextBlockRead();
    run.counts.leftOut = int(run.org->LinesLeftOut);
    // The new-field rules (kind 19) find the tables closed when a phase is loaded; the
    // run gives the origin its columns once it has opened it (the destination below).
    pm.CheckRegoleNewFields();
    run.orgDs->DisableControls();
    run.orgDs->First();
}

void PhaseRun::startStatements(RunContext& run)
{
    const bool silent = pm.Importazione_hide();
    if (!silent && !pm.ReportToFile)
        log(txt("IDS_IM15", "Controllo Macro Regole"));

    // The start and end statements run on engines over the endpoints' tables, made once
    // for the run (destination first); an in-memory destination is read for it.
    if (run.dest->HasLocalEngine() && !run.destDs)
        run.destDs = openedRunTable(*run.dest, -1);
    run.dest->InitLocalSQL();
    run.org->InitLocalSQL();
    prePass(run);

    // The batch path takes the phase when it carries every rule of it; otherwise the
    // record loop walks the records.
    run.batch = BatchRun::carries(pm);
    run.recordPath = !run.batch;
}

const tRegola* PhaseRun::openDestination(RunContext& run)
{
    // The destination's rows are read only when a rule looks for them: the duplicate
    // test, the key update, a counter that continues after the highest number.
    bool searches = false;
    bool readAll = false;
    const tRegola* keyRule = nullptr;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        searches = searches || rule.Tipo == RuleKind::DiscardExisting;
        if (rule.Tipo == RuleKind::KeyUpdate
            || (rule.Tipo == RuleKind::AutoIncrement
                && ruleparams::AutoIncrementParams::decode(rule.Parametri).continueFromLast))
            readAll = true;
        if (rule.Tipo == RuleKind::KeyUpdate)
            keyRule = &rule;
    }
    if (!run.destDs) {
        run.destDs = openedRunTable(*run.dest, searches || readAll ? -1 : 0);
        pm.CheckRegoleNewFields();
    }
    if (readAll) {
        // A database table opened with a row limit holds none of the rows looked for: it
        // is read in full. An in-memory table already holds every row (and may hold edits
        // of the pre-pass that a reopen would lose).
        bool isMemory = false;
        run.dest->GetDB(isMemory);
        if (!isMemory) {
            if (!run.dest->OpenTableR(run.dest->TableName, -1))
                throw plat::DataSetError(run.dest->OpenError);
            run.destDs = run.dest->GetDB(isMemory);
        }
    }
    run.destDs->DisableControls();
    run.destConnection = run.dest->GetConnection();
    return keyRule;
}

void PhaseRun::ruleOrder(RunContext& run)
{
    if (pm.ListBoxRegole()) {
        for (int i = 0; i < pm.ListBoxRegole()->Count(); ++i)
            run.order.push_back(pm.GetIndexRegola(pm.ListBoxRegole()->ItemText(i)));
    } else {
        for (const auto& [number, rule] : pm.MapRegole) {
            Q_UNUSED(rule);
            run.order.push_back(number);
        }
    }
}

void PhaseRun::chooseLoop(RunContext& run, const tRegola* keyRule)
{
    const bool silent = pm.Importazione_hide();
    run.loopDs = run.orgDs;
    if (keyRule) {
        const auto key = ruleparams::KeyUpdateParams::decode(keyRule->Parametri);
        run.dest->SetKeyUpdate(key.destinationKeys.join(QLatin1Char(';')));
        run.dest->KeyUpdate = true;
        if (!key.originLoop)
            run.loopDs = run.destDs;
        // A plain key update (no secondary key pairs, the destination walked) searches by
        // the destination keys alone: the host may check or prepare an index on them.
        const QString pairs = keyRule->Origine;
        const bool secondary = !pairs.trimmed().isEmpty() && pairs != QStringLiteral("2");
        if (!key.originLoop && !secondary && pm.OnCheckUpdateIndexKey) {
            bool asIndex = true;
            pm.OnCheckUpdateIndexKey(&pm, key.destinationKeys.join(QLatin1Char(';')), asIndex);
        }
        run.loopDs->First();
    }
    run.maximum = run.originBlocks && run.loopDs == run.orgDs ? int(run.originBlocks->records())
                                                              : run.loopDs->RecordCount();
    if (pm.ProgressBar && !silent)
        pm.ProgressBar->setRange(0, run.maximum);
}

void PhaseRun::prepareRules(RunContext& run)
{
    // The counters of kind 8 start from the destination as it is before the first record.
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == RuleKind::AutoIncrement)
            RuleWriter(pm, run).PrepareRegolaAutoInc(
                rule.Origine, rule.Destinazione, rule.Parametri);
    }
    // What renumbering and the closing duplicate check need of a table the destination
    // holds only part of, read before the run adds to it.
    RuleWriter(pm, run).PrepareClosingRules();
    // Lookups start each run with no current lookup table and no discards, and their
    // text sub-rules edit the written value as the string-edit rules do.
    pm.CurTableLocate = nullptr;
    pm.DiscardCount = 0;
    if (!pm.LookupTextEdit)
        pm.LookupTextEdit = [](int kind, const QString& params, const QString& value) {
            return RuleWriter::EditLookupValue(kind, params, value);
        };

    // Without the sign-in every node call would be refused record by record while the
    // run reported success.
    if (!run.dest->ConfigFirebase.isEmpty() && !pm.ReadConfigFirebase(run.dest->ConfigFirebase))
        throw plat::Error(QStringLiteral("[E50] ")
            + txt("IDS_FB1", "Accesso a Firebase non riuscito: ").trimmed());
}

void PhaseRun::walk(RunContext& run)
{
    // Destination scripts take the place of the record loop.
    const QStringList scripts = pm.ScriptRules();
    // The sessions logged in ahead serve the batch move alone.
    if (!scripts.isEmpty() || run.org->FileTextScript || !run.batch)
        run.sessionLogins.reset();
    if (!scripts.isEmpty())
        RuleWriter(pm, run).ExecuteScriptDest(run.orgDs, scripts);
    else if (run.org->FileTextScript)
        RuleWriter(pm, run).ExecuteScriptDest(run.orgDs);
    else if (run.batch)
        BatchRun(pm, &run).run();
    else
        RecordLoop(pm, run).walk();
    // Nothing more is committed while a thread of the run still works: the run fails.
    requireThreadsEnded(pm);
    // A query rule or a Firebase write that failed in its thread fails the run.
    const QString workerFailure = WorkerThread::TakeFailure(&pm);
    if (!workerFailure.isEmpty())
        throw plat::Error(workerFailure);
}

void PhaseRun::release(RunContext& run)
{
    const bool silent = pm.Importazione_hide();
    run.sessionLogins.reset();
    // Released after the end statements and the save, and on the failure path too.
    run.dest->RelaseLocalSQL();
    run.org->RelaseLocalSQL();

    if (run.orgDs) {
        if (run.filtered)
            run.orgDs->setFiltered(false);
        run.orgDs->EnableControls();
    }
    if (run.destDs)
        run.destDs->EnableControls();
    // A destination whose posted records the loop let go holds only the last of them: it is
    // closed, and whoever reads it next loads it from the database, which has them all.
    if (run.destDs && run.destLetGo) {
        try {
            run.destDs->Close();
        } catch (const std::exception&) {
        }
    }
    // An origin read a block at a time holds only its last block now: it is closed, and
    // whoever reads it next loads it whole.
    if (run.originBlocks)
        run.org->EndTextBlocks();
    if (!silent && pm.ProgressBar)
        pm.ProgressBar->setVisible(false);
    pm.ImportFinished = true;
    // The batch path counted its cut records in its summary.
    if (!run.batch)
        run.counts.cut = int(run.cutRecords);
    pm.LastRunCounts = run.counts;
    pm.RefusedRecords += run.counts.refused;
    pm.CutRecords += run.counts.cut;
}

void PhaseRun::prePass(RunContext& run)
{
    const bool silent = pm.Importazione_hide();
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        switch (RuleKind(rule.Tipo)) {
        case RuleKind::EmptyDestination: {
            if (!silent)
                log(txt("IDS_IM16", "Svuota tabella destinazione.."));
            const int deleted = run.dest->EmpyDB();
            run.emptied = true;
            if (!silent)
                log(txt("F16", "Cancellati") + QStringLiteral(": ") + QString::number(deleted));
            break;
        }
        case RuleKind::Formats:
        case RuleKind::DecimalSeparator:
            ruleparams::applyOriginFormat(rule.Tipo, rule.Parametri, pm.FormatSettingOrigine);
            break;
        case RuleKind::CopyFromNext:
            RuleWriter(pm, run).FixOrigine(rule.Origine, rule.Destinazione, rule.Parametri);
            run.orgDs->First();
            break;
        case RuleKind::CopyIntoFollowing:
            RuleWriter(pm, run).CopyFieldOrigine(rule.Origine, rule.Destinazione, rule.Parametri);
            run.orgDs->First();
            break;
        case RuleKind::OriginFilter:
            if (!silent)
                log(txt("IDS_IM17", "Filtra Record.."));
            run.orgDs->setFiltered(false);
            run.orgDs->setFilter(ruleparams::OriginFilterParams::decode(rule.Parametri).filter);
            run.orgDs->setFiltered(true);
            run.filtered = true;
            run.orgDs->First();
            if (!silent)
                log(txt("F17", "Record filtrati"));
            break;
        case RuleKind::StartQuery: {
            const auto query = ruleparams::QueryRuleParams::decode(rule.Parametri);
            const QString sql = ProjectLink::FixQueryText(query.statement, false);
            if (!silent) {
                log(QStringLiteral("Start Query"));
                log(sql);
            }
            statement(run, query.sideFlag ? *run.org : *run.dest, sql);
            break;
        }
        default:
            break;
        }
    }
}

void PhaseRun::statement(RunContext& run, TImporter& endpoint, const QString& sql)
{
    if (sql.trimmed().isEmpty())
        return;
    if (&endpoint == run.dest && endpoint.DriverKind() != ::endpoint::Driver::Connection
        && !run.destDs)
        run.destDs = openedRunTable(endpoint, -1);
    endpoint.ExecuteLocalSQL(sql);
    if (&endpoint == run.org && run.orgDs)
        run.orgDs->First();
}

void PhaseRun::failure(RunContext& run, const QString& message)
{
    pm.RunFailed = true;
    QString text = message;
    // What was written by this run is taken back: the pending record, the transaction of a
    // database destination, the unsaved rows of a file destination.
    if (run.destDs
        && (run.destDs->State() == plat::dsInsert || run.destDs->State() == plat::dsEdit)) {
        try {
            run.destDs->Cancel();
        } catch (const std::exception&) {
        }
    }
    if (run.orgDs && run.orgDs->Active())
        text += QStringLiteral(" RecNo.") + QString::number(run.orgDs->RecNo());
    // The emptying the phase started with is taken back with the run's transaction, unless
    // rows were committed after it: the log says which, as a user would otherwise look for
    // the rows the table held.
    bool emptyingUndone = false;
    if (run.destConnection && run.destConnection->InTransaction()) {
        const bool sameTransaction
            = run.dest->EmptiedTransaction == run.destConnection->transactionSerial();
        try {
            run.destConnection->Rollback();
            emptyingUndone = sameTransaction;
        } catch (const std::exception&) {
        }
    }
    if (run.batch)
        emptyingUndone = !run.batchCommitted;
    if (run.emptied && emptyingUndone)
        log(txt("IDS_RUN17",
                "[%1] Svuotamento della tabella destinazione annullato: la tabella ha di nuovo le "
                "righe che aveva")
                .arg(run.phase),
            true);
    if (run.orgDs)
        run.orgDs->setFiltered(false);
    if (run.destDs) {
        // The failure is the one thing the user is told: a table that cannot be reopened
        // after it goes to the log only, not into a second box.
        const bool askUser = pm.AskUser;
        pm.AskUser = false;
        const auto askBack = qScopeGuard([&] { pm.AskUser = askUser; });
        try {
            run.destDs->EnableControls();
            run.dest->ReopenCurTable(-1);
            run.destDs = nullptr;
        } catch (const std::exception&) {
        }
    }
    pm.RunError = text;
    log(txt("IDS_RUN4", "[%1] Importazione non riuscita: %2").arg(run.phase, text), true);
    // How long the phase ran before it failed, waits for locks included.
    if (run.start.isValid())
        log(QStringLiteral("Time:") + elapsedText(run.start.msecsTo(QDateTime::currentDateTime())),
            true);
    if (pm.Avvio)
        pm.Avvio->setEnabled(true);
    if (pm.AskUser && !pm.Importazione_hide())
        plat::Ui::instance().warn(text);
}
