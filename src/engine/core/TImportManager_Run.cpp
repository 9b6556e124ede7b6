// The import run of one phase: the refusal of kinds this build cannot run, the start of the
// run, the rules that act before the first record, and the exception path that ends a
// failed run (rollback of the destination's transaction, log, RunFailed).

#include "engine/core/RecordWriterTable.h"
#include "engine/core/RunContext.h"
#include "engine/core/RunTables.h"
#include "engine/core/RunText.h"
#include "engine/core/WorkerThread.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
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
#include "runlog/core/TMemoReport.h"

namespace {

constexpr QChar kSep = plat::marks::TokenEnd;

using runtext::txt;

QChar separatorToken(const QStringList& tok, int n)
{
    if (tok.size() < n || tok[n - 1].isEmpty() || tok[n - 1].at(0) == plat::marks::JoinMark)
        return QLatin1Char(' ');
    return tok[n - 1].at(0);
}

QString fieldOfCurrentRow(plat::MemTable* table, const char* name)
{
    if (!table || !table->Active() || table->IsEmpty())
        return QString();
    const plat::Field* f = table->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

} // namespace

plat::DataSet* openedRunTable(TImporter& endpoint, int limit)
{
    TImporter* imp = &endpoint;
    bool isMemory = false;
    plat::DataSet* ds = imp->GetDB(isMemory);
    if (!ds || !ds->Active() || ds->FieldCount() == 0) {
        if (!imp->OpenTableR(imp->TableName, limit))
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

QStringList TImportManager::UnavailableKinds() const
{
    QStringList out;
    // A kind only the batch path gives (71) is there when the phase takes that path.
    const bool batch = BatchPathCarries();
    for (const auto& [number, rule] : MapRegole) {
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

void TImportManager::Importa(bool summary, bool skipRuleCheck, QStringList* runLog)
{
    RunFailed = false;
    RunError.clear();
    LastRunCounts = {};
    RunLogList = runLog;

    RunContext run;
    run.summary = summary;
    run.org = GetImporterOrg();
    run.dest = GetImporterDest();
    run.phase = fieldOfCurrentRow(tblSubProject, "NAME");
    if (run.phase.isEmpty())
        run.phase = CurrentPhaseName();
    if (run.phase.isEmpty())
        run.phase = RunPhaseName;
    run.project = fieldOfCurrentRow(tblProject, "NAME");
    const bool silent = Importazione_hide();

    if (run.dest)
        run.dest->ClearParamsList();
    if (run.org)
        run.org->ClearParamsList();
    AutoIncStart = 0;

    if (!skipRuleCheck && ListBoxRegole() && ListBoxRegole()->Count() == 0) {
        const QString text = txt("IDS_IM10", "Impostare le regola di importazione");
        if (AskUser && !silent)
            plat::Ui::instance().warn(text);
        else
            RunLog(text, true);
        return;
    }
    if (ListBoxRegole())
        ListBoxRegole()->UpdateEnabledRules();

    // A rule whose effect this build cannot give would make the run report a success it did
    // not achieve: the phase is refused before anything is opened.
    const QStringList missing = UnavailableKinds();
    if (!missing.isEmpty()) {
        RunFailed = true;
        for (const QString& kind : missing)
            RunLog(txt("IDS_RUN1", "[%1] Tipo di regola non disponibile in questa versione: %2")
                       .arg(run.phase, kind),
                true);
        RunError = txt("IDS_RUN2", "Fase %1 non eseguita: tipi di regola non disponibili: %2")
                       .arg(run.phase, missing.join(QStringLiteral(", ")));
        RunLog(RunError, true);
        return;
    }
    if (!run.org || !run.dest) {
        RunFailed = true;
        RunError = txt("IDS_RUN3", "Fase %1 non eseguita: origine o destinazione non impostata")
                       .arg(run.phase);
        RunLog(RunError, true);
        return;
    }

    if (!silent) {
        if (ProgressBar) {
            ProgressBar->setPosition(0);
            ProgressBar->setVisible(true);
        }
        RunLog(txt("IDS_IM7", "Avvio Importazione") + QStringLiteral(" fase:") + run.phase
            + QStringLiteral(" prg:") + run.project);
    }
    run.start = QDateTime::currentDateTime();

    ImportFinished = false;
    ResetThreads();
    ListaContatori.clear();
    // A failure its threads left from an earlier run is not this run's.
    WorkerThread::TakeFailure(this);
    try {
        run.orgDs = openedRunTable(*run.org, -1);
        // The new-field rules (kind 19) find the tables closed when a phase is loaded; the
        // run gives the origin its columns once it has opened it (the destination below).
        CheckRegoleNewFields();
        run.orgDs->DisableControls();
        run.orgDs->First();

        if (!silent && !ReportToFile)
            RunLog(txt("IDS_IM15", "Controllo Macro Regole"));

        RunOrgDataSet = run.orgDs;
        RunPrePass(run);

        // The batch path takes the phase when it carries every rule of it; otherwise the
        // record loop walks the records.
        run.batch = BatchPathCarries();
        run.recordPath = !run.batch;

        // The destination's rows are read only when a rule looks for them: the duplicate
        // test, the key update, a counter that continues after the highest number.
        bool searches = false;
        bool readAll = false;
        const tRegola* keyRule = nullptr;
        for (const auto& [number, rule] : MapRegole) {
            Q_UNUSED(number);
            if (!rule.Attiva)
                continue;
            searches = searches || rule.Tipo == RuleKind::DiscardExisting;
            if (rule.Tipo == RuleKind::KeyUpdate
                || (rule.Tipo == RuleKind::AutoIncrement
                    && plat::tokenFlag(plat::tokenAt(rule.Parametri, kSep, 2))))
                readAll = true;
            if (rule.Tipo == RuleKind::KeyUpdate)
                keyRule = &rule;
        }
        if (!run.destDs) {
            run.destDs = openedRunTable(*run.dest, searches || readAll ? -1 : 0);
            CheckRegoleNewFields();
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

        if (ListBoxRegole()) {
            for (int i = 0; i < ListBoxRegole()->Count(); ++i)
                run.order.push_back(GetIndexRegola(ListBoxRegole()->ItemText(i)));
        } else {
            for (const auto& [number, rule] : MapRegole) {
                Q_UNUSED(rule);
                run.order.push_back(number);
            }
        }
        RunOrgDataSet = run.orgDs;
        RunDestDataSet = run.destDs;
        RunPhaseName = run.phase;
        run.loopDs = run.orgDs;
        if (keyRule) {
            const QStringList kt = plat::tokens(keyRule->Parametri, kSep);
            const bool originLoop = kt.size() > 4 && plat::tokenFlag(kt[4]);
            const QString destKeys = kt.value(1) == QStringLiteral("~") ? QString() : kt.value(1);
            run.dest->SetKeyUpdate(destKeys.split(plat::marks::EmptyMark).join(QLatin1Char(';')));
            run.dest->KeyUpdate = true;
            if (!originLoop)
                run.loopDs = run.destDs;
            run.loopDs->First();
        }
        run.maximum = run.loopDs->RecordCount();
        if (ProgressBar && !silent)
            ProgressBar->setRange(0, run.maximum);

        // The counters of kind 8 start from the destination as it is before the first record.
        for (const auto& [number, rule] : MapRegole) {
            Q_UNUSED(number);
            if (rule.Attiva && rule.Tipo == RuleKind::AutoIncrement)
                PrepareRegolaAutoInc(rule.Origine, rule.Destinazione, rule.Parametri);
        }
        // Lookups start each run with no current lookup table and no discards, and their
        // text sub-rules edit the written value as the string-edit rules do.
        CurTableLocate = nullptr;
        DiscardCount = 0;
        if (!LookupTextEdit)
            LookupTextEdit = [](int kind, const QString& params, const QString& value) {
                return EditLookupValue(kind, params, value);
            };

        // Without the sign-in every node call would be refused record by record while the
        // run reported success.
        if (!run.dest->ConfigFirebase.isEmpty() && !ReadConfigFirebase(run.dest->ConfigFirebase))
            throw plat::Error(txt("IDS_FB1", "[E50] Accesso a Firebase non riuscito: ").trimmed());

        // Destination scripts take the place of the record loop.
        const QStringList scripts = ScriptRules();
        if (!scripts.isEmpty())
            ExecuteScriptDest(run.orgDs, scripts);
        else if (run.org->FileTextScript)
            ExecuteScriptDest(run.orgDs);
        else if (run.batch)
            RunBatch(run);
        else
            RunRecordLoop(run);
        WaitAllThreads();
        // A query rule or a Firebase write that failed in its thread fails the run.
        const QString workerFailure = WorkerThread::TakeFailure(this);
        if (!workerFailure.isEmpty())
            throw plat::Error(workerFailure);
        RunClosing(run);
    } catch (const plat::Error& e) {
        RunFailure(run, e.message());
    } catch (const std::exception& e) {
        RunFailure(run, QString::fromUtf8(e.what()));
    }

    if (run.orgDs) {
        if (run.filtered)
            run.orgDs->setFiltered(false);
        run.orgDs->EnableControls();
    }
    if (run.destDs)
        run.destDs->EnableControls();
    if (!silent && ProgressBar)
        ProgressBar->setVisible(false);
    ImportFinished = true;
    LastRunCounts = run.counts;
    RunOrgDataSet = nullptr;
    RunDestDataSet = nullptr;
    RunLogList = nullptr;
}

void TImportManager::RunPrePass(RunContext& run)
{
    const bool silent = Importazione_hide();
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        const QStringList tok = plat::tokens(rule.Parametri, kSep);
        switch (RuleKind(rule.Tipo)) {
        case RuleKind::EmptyDestination: {
            if (!silent)
                RunLog(txt("IDS_IM16", "Svuota tabella destinazione.."));
            const int deleted = run.dest->EmpyDB();
            if (!silent)
                RunLog(txt("F16", "Cancellati") + QStringLiteral(": ") + QString::number(deleted));
            break;
        }
        case RuleKind::Formats:
            FormatSettingOrigine.longDateFormat = tok.value(0);
            FormatSettingOrigine.shortDateFormat = tok.value(1);
            FormatSettingOrigine.dateSeparator = separatorToken(tok, 3);
            if (tok.size() >= 4)
                FormatSettingOrigine.longTimeFormat = tok[3];
            if (tok.size() >= 5)
                FormatSettingOrigine.shortTimeFormat = tok[4];
            FormatSettingOrigine.timeSeparator = separatorToken(tok, 6);
            FormatSettingOrigine.decimalSeparator = separatorToken(tok, 7);
            FormatSettingOrigine.thousandSeparator = separatorToken(tok, 8);
            break;
        case RuleKind::DecimalSeparator: {
            const QString separator
                = ruleparams::DecimalSeparatorParams::decode(rule.Parametri).separator;
            if (!separator.isEmpty())
                FormatSettingOrigine.decimalSeparator = separator.at(0);
            break;
        }
        case RuleKind::CopyFromNext:
            FixOrigine(rule.Origine, rule.Destinazione, rule.Parametri);
            run.orgDs->First();
            break;
        case RuleKind::CopyIntoFollowing:
            CopyFieldOrigine(rule.Origine, rule.Destinazione, rule.Parametri);
            run.orgDs->First();
            break;
        case RuleKind::OriginFilter:
            if (!silent)
                RunLog(txt("IDS_IM17", "Filtra Record.."));
            run.orgDs->setFiltered(false);
            run.orgDs->setFilter(ruleparams::OriginFilterParams::decode(rule.Parametri).filter);
            run.orgDs->setFiltered(true);
            run.filtered = true;
            run.orgDs->First();
            if (!silent)
                RunLog(txt("F17", "Record filtrati"));
            break;
        case RuleKind::StartQuery: {
            const auto query = ruleparams::QueryRuleParams::decode(rule.Parametri);
            const QString sql = ProjectLink::FixQueryText(query.statement, false);
            if (!silent) {
                RunLog(QStringLiteral("Start Query"));
                RunLog(sql);
            }
            RunStatement(run, query.sideFlag ? *run.org : *run.dest, sql);
            break;
        }
        default:
            break;
        }
    }
}

void TImportManager::RunStatement(RunContext& run, TImporter& endpoint, const QString& sql)
{
    if (sql.trimmed().isEmpty())
        return;
    if (&endpoint == run.dest && endpoint.GetMasterDriver() != QLatin1String("CON") && !run.destDs)
        run.destDs = openedRunTable(endpoint, -1);
    endpoint.ExecuteLocalSQL(sql);
    if (&endpoint == run.org && run.orgDs)
        run.orgDs->First();
}

void TImportManager::RunFailure(RunContext& run, const QString& message)
{
    RunFailed = true;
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
    if (run.destConnection && run.destConnection->InTransaction()) {
        try {
            run.destConnection->Rollback();
        } catch (const std::exception&) {
        }
    }
    if (run.orgDs)
        run.orgDs->setFiltered(false);
    if (run.destDs) {
        try {
            run.destDs->EnableControls();
            run.dest->ReopenCurTable(-1);
            run.destDs = nullptr;
        } catch (const std::exception&) {
        }
    }
    RunError = text;
    RunLog(txt("IDS_RUN4", "[%1] Importazione non riuscita: %2").arg(run.phase, text), true);
    if (Avvio)
        Avvio->setEnabled(true);
    if (AskUser && !Importazione_hide())
        plat::Ui::instance().warn(text);
}
