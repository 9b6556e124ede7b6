// The record loop: for each walked record the discard and accept tests, the destination
// record (a new one, or with a key update the counterpart found by key, edited or deleted),
// the writers of RecordWriterTable in rule-list order, the query rules around the post, the
// post or cancel, the Firebase push, and progress. The window gets its events at most every
// 100 ms, which is how a stop click reaches the loop.

#include "engine/core/PhaseRun.h"
#include "engine/core/RecordWriterTable.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunText.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "project/core/RunRuleParams.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/FirebaseNodePath.h"
#include "web/core/TFirebaseDB.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <set>

namespace {

using runtext::txt;

constexpr qint64 kEventsEveryMs = 100;

} // namespace

bool RecordLoop::readsDestinationRows(const TImportManager& pm)
{
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva
            && (rule.Tipo == RuleKind::DiscardExisting || rule.Tipo == RuleKind::KeyUpdate
                || rule.Tipo == RuleKind::DeleteDuplicatesAtEnd || rule.Tipo == RuleKind::Renumber
                || rule.Tipo == RuleKind::JsonFile || rule.Tipo == RuleKind::SaveAsText))
            return true;
    }
    return false;
}

void RecordLoop::log(const QString& line, bool flush) const
{
    if (pm.MemoInfo)
        pm.MemoInfo->AddR(line, flush);
}

// A refused record held by the destination is reported when its block goes out, some posts
// later: the failure then names the origin record it was posted from.
void RecordLoop::walk()
try {
    const bool silent = pm.Importazione_hide();
    plat::DataSet* loop = run.loopDs;
    plat::DataSet* dest = run.destDs;
    const QString di = txt("IDS_IM32", " di ");
    const QString recNoPrefix = QStringLiteral("].(Rec.Org.No:");

    // The rules of each pass resolved once: the tests in map order, the writers in list order.
    std::vector<const tRegola*> tests;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva
            && (rule.Tipo == RuleKind::DiscardExisting || rule.Tipo == RuleKind::AcceptOrigin))
            tests.push_back(&rule);
    }
    struct Step {
        int number;
        const tRegola* rule;
        const recordwriters::Entry* entry;
    };
    std::vector<Step> steps;
    for (int number : run.order) {
        auto it = pm.MapRegole.find(number);
        if (it == pm.MapRegole.end() || !it->second.Attiva)
            continue;
        if (const recordwriters::Entry* e = recordwriters::find(it->second.Tipo))
            steps.push_back({ number, &it->second, e });
    }

    // Key update: the kind-33 rule (the last active one of the map), its mode and the string
    // edits it needs on the origin before the key is read.
    const tRegola* keyRule = nullptr;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == RuleKind::KeyUpdate)
            keyRule = &rule;
    }
    const ruleparams::KeyUpdateParams keyParams = keyRule
        ? ruleparams::KeyUpdateParams::decode(keyRule->Parametri)
        : ruleparams::KeyUpdateParams {};
    const bool deleteMode = keyRule && keyParams.mode == 3;
    const bool walkDest = keyRule && !keyParams.originLoop;
    std::vector<Step> keyEdits;
    for (const Step& s : steps)
        if (s.rule->Tipo == RuleKind::DeleteChars || s.rule->Tipo == RuleKind::CutText)
            keyEdits.push_back(s);
    int logCounter = 0;

    // The query rules around each post or delete, in map order.
    std::vector<const tRegola*> queriesBefore;
    std::vector<const tRegola*> queriesAfter;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == RuleKind::QueryBeforePost)
            queriesBefore.push_back(&rule);
        else if (rule.Attiva && rule.Tipo == RuleKind::QueryAfterPost)
            queriesAfter.push_back(&rule);
    }
    const bool firebase = !run.dest->ConfigFirebase.isEmpty();
    auto beforePost = [&]() {
        for (const tRegola* r : queriesBefore)
            RuleWriter(pm, run).WriteRegolaQueryBeforePost(run.orgDs, dest, r->Parametri);
    };
    // With a Firebase destination the after-post statements go to its worker, which binds
    // the record's values into them once the node is written.
    auto firebaseStatements = [&]() {
        QStringList sql;
        for (const tRegola* r : queriesAfter) {
            QString statement = ruleparams::QueryRuleParams::decode(r->Parametri).statement;
            statement.replace(plat::marks::LineBreak, QLatin1Char('\n'));
            sql << statement;
        }
        return sql;
    };
    auto afterPost = [&]() {
        if (firebase) {
            QString result;
            pm.WriteFirebase(run.position, RuleWriter(pm, run).FirebaseNode(run.orgDs, dest),
                result, firebaseStatements(), dest, run.orgDs, &run);
            return;
        }
        for (const tRegola* r : queriesAfter)
            RuleWriter(pm, run).WriteRegolaQueryAfterPost(run.orgDs, dest, r->Parametri);
    };

    // Without key updates, query rules or a Firebase push nothing of the loop reads the
    // destination table between posts, so a database destination may hold its new records
    // and send them in blocks (PostgreSQL: one COPY each).
    plat::Query* held = nullptr;
    if (!keyRule && queriesBefore.empty() && queriesAfter.empty() && !firebase) {
        held = dynamic_cast<plat::Query*>(dest);
        if (held && held->CachedUpdates())
            held = nullptr;
    }
    struct HeldOff {
        plat::Query* q;
        ~HeldOff()
        {
            if (q)
                q->setDeferInserts(false);
        }
    } heldOff { held };
    if (held)
        held->setDeferInserts(true);

    // Unless a rule reads the destination's rows back (the duplicate test, the key update,
    // the closing rules, the JSON file, a Firebase view), a database destination lets each
    // posted record go once the database has it: the loop then holds a bounded number of
    // records whatever the origin's size. The current record stays for the rules after the
    // post.
    plat::Query* letGo = nullptr;
    if (!keyRule && !firebase && !readsDestinationRows(pm)) {
        letGo = dynamic_cast<plat::Query*>(dest);
        if (letGo && letGo->CachedUpdates())
            letGo = nullptr;
    }
    struct KeepOn {
        plat::Query* q;
        RunContext& run;
        ~KeepOn()
        {
            if (!q)
                return;
            q->setKeepPosted(true);
            run.destLetGo = run.destLetGo || q->PostedLeft();
        }
    } keepOn { letGo, run };
    if (letGo)
        letGo->setKeepPosted(false);

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // After the first record, then every kEventsEveryMs: a stop click queued before the run
    // is seen after one record.
    bool first = true;
    // A record's end: posted (inserted, or updated when it was edited), or cancelled and
    // counted as discarded (a deleted one is counted once, as deleted), said with its
    // position (and " of " the count, when of is not negative).
    auto settle = [&](bool write, int tag, bool removed, bool say, int position, int of) {
        ++run.counts.processed;
        if (write) {
            beforePost();
            if (dest->State() == plat::dsInsert) {
                if (held)
                    held->setInsertTag(tag);
                dest->Post();
                ++run.counts.inserted;
            } else if (dest->State() == plat::dsEdit) {
                dest->Post();
                ++run.counts.updated;
            }
            afterPost();
            return;
        }
        if (dest->State() == plat::dsInsert || dest->State() == plat::dsEdit)
            dest->Cancel();
        if (!removed)
            ++run.counts.discarded;
        if (run.valueRefused)
            ++run.counts.refused;
        if (say && !pm.ReportToFile)
            log(QLatin1Char('[') + run.phase + QStringLiteral("] ") + txt("F15", "Record scartato")
                + QLatin1Char(' ') + QString::number(position)
                + (of < 0 ? QString() : di + QString::number(of)));
    };
    auto progress = [&](bool force) {
        if (!force && !first && sinceEvents.elapsed() < kEventsEveryMs)
            return;
        first = false;
        if (!silent) {
            if (pm.ProgressBar)
                pm.ProgressBar->setPosition(run.position);
            if (pm.LabelInfo)
                pm.LabelInfo->setText(QLatin1Char('[') + run.phase + QStringLiteral("] ")
                    + txt("IDS_IM21", "Elaborazione") + QLatin1Char(' ')
                    + QString::number(run.position) + di + QString::number(run.maximum));
        }
        QCoreApplication::processEvents();
        sinceEvents.restart();
    };

    // The origin records a walk of the destination paired with one of its records.
    std::set<int> matched;
    while (!loop->Eof() && !pm.StopImport && !pm.StopImport2) {
        // Records that the key update appends to the walked destination are not walked.
        if (keyRule && run.position >= run.maximum)
            break;
        pm.MessageText.clear();
        recordwriters::RecordState state;
        run.keyUpdateOnlyEmpty = false;
        run.valueRefused = false;
        bool discarded = false;
        // deleted: the row left the destination table; removed: the counterpart is gone
        // (the row, or the Firebase node).
        bool deleted = false;
        bool removed = false;
        const int saved = loop->RecNo();

        for (const tRegola* rule : tests) {
            if (rule->Tipo == RuleKind::DiscardExisting) {
                if (!RuleWriter(pm, run).CheckScarta(
                        dest, rule->Origine, rule->Destinazione, rule->Parametri))
                    continue;
                discarded = true;
                TImporter* d = run.dest;
                plat::DataSet* dup = d->DataSourceDup ? d->DataSourceDup->dataSet() : nullptr;
                if (dup) {
                    dup->Append();
                    for (const plat::Field* f : dest->Fields())
                        if (plat::Field* g = dup->FindField(f->FieldName()))
                            g->setValue(f->AsVariant());
                    dup->Post();
                }
                log(QStringLiteral("[E43] Record [Prg.") + run.phase + recNoPrefix
                    + QString::number(run.orgDs->RecNo()) + QStringLiteral(") ")
                    + txt("IDS_IM18", "scartato - duplicato"));
            } else if (!RuleWriter(pm, run).CheckAccetta(
                           rule->Origine, rule->Destinazione, rule->Parametri, false)) {
                discarded = true;
                log(QStringLiteral("[E44]Record [Prg.") + run.phase + recNoPrefix
                    + QString::number(run.orgDs->RecNo()) + QStringLiteral(") ")
                    + txt("IDS_IM19", "scartato") + QStringLiteral(" - ") + rule->Origine
                    + QLatin1Char(' ') + pm.MessageText);
            }
            if (discarded)
                break;
        }

        if (!discarded && keyRule) {
            for (const Step& s : keyEdits)
                s.entry->call(pm, run, s.number, *s.rule, state);
            bool found = false;
            bool append = false;
            bool onlyEmpty = false;
            const bool act = RuleWriter(pm, run).CheckRegolaUpdate(dest, keyRule->Origine,
                keyRule->Destinazione, keyRule->Parametri, found, append, onlyEmpty);
            run.keyUpdateOnlyEmpty = state.updateEmptyOnly = onlyEmpty;
            if (found && walkDest)
                matched.insert(run.orgDs->RecNo());
            if (act && deleteMode && firebase) {
                // The node of the counterpart goes; the table's row stays, as a Firebase
                // destination's table is only the run's view of the nodes.
                FirebaseNodePath node = RuleWriter(pm, run).FirebaseNode(run.orgDs, dest);
                if (!(pm.Firebase && pm.Firebase->Root.contains(QStringLiteral("{FIRE_ID}"))))
                    node.append(run.orgDs->FieldByName(keyParams.originKeys.value(0))->AsString());
                QString result;
                pm.DeleteFirebase(
                    run.position, node, result, firebaseStatements(), dest, run.orgDs, &run);
                ++run.counts.deleted;
                removed = true;
                log(txt("F16", "Cancellati") + QStringLiteral(": ")
                    + QString::number(++logCounter));
            } else if (act && deleteMode) {
                beforePost();
                dest->Delete();
                ++run.counts.deleted;
                deleted = removed = true;
                for (const tRegola* r : queriesAfter)
                    RuleWriter(pm, run).WriteRegolaQueryAfterPost(run.orgDs, dest, r->Parametri);
                log(txt("F16", "Cancellati") + QStringLiteral(": ")
                    + QString::number(++logCounter));
            } else if (act) {
                dest->Edit();
                log(txt("IDS_IM20", "Aggiornamento record") + QStringLiteral(" dest.N.")
                    + QString::number(dest->RecNo()) + QStringLiteral(" modificati:")
                    + QString::number(++logCounter));
            } else if (append && !walkDest) {
                dest->Append();
            } else {
                // No counterpart and nothing to add: the record is passed over, and counted
                // so that the summary accounts for every record read. Walking the destination,
                // the origin records without a counterpart are added after the walk.
                ++run.counts.processed;
                ++run.counts.skipped;
                if (loop->RecNo() != saved)
                    loop->setRecNo(saved);
                loop->Next();
                ++run.position;
                progress(false);
                continue;
            }
        }

        if (!discarded) {
            if (!keyRule)
                dest->Append();
            state.write = !deleteMode;
            for (const Step& s : steps)
                if (s.entry->call && (s.entry->always || state.write))
                    s.entry->call(pm, run, s.number, *s.rule, state);
        }
        // A value that did not convert is not written as something else (a null key the
        // database would fill): the record is discarded, and its log line says why.
        if (run.valueRefused)
            state.write = false;

        settle(state.write, run.orgDs->RecNo(), removed, !deleteMode, run.position, run.maximum);

        if (walkDest && !deleted && loop->RecNo() != saved)
            loop->setRecNo(saved);
        // A deletion in the walked destination has already moved on to the following record.
        if (!(walkDest && deleted))
            loop->Next();
        ++run.position;
        progress(false);
    }

    // "Add when missing" walking the destination: the origin records that no destination
    // record paired with and whose key the destination does not hold are added, as the walk of
    // the origin adds them.
    if (walkDest && keyParams.append && !deleteMode) {
        ruleparams::KeyUpdateParams byOrigin = keyParams;
        byOrigin.originLoop = true;
        const QString byOriginText = byOrigin.encode();
        for (run.orgDs->First(); !run.orgDs->Eof() && !pm.StopImport && !pm.StopImport2;
             run.orgDs->Next()) {
            const int at = run.orgDs->RecNo();
            if (matched.count(at))
                continue;
            recordwriters::RecordState state;
            run.keyUpdateOnlyEmpty = false;
            run.valueRefused = false;
            for (const Step& s : keyEdits)
                s.entry->call(pm, run, s.number, *s.rule, state);
            bool found = false;
            bool append = false;
            bool onlyEmpty = false;
            RuleWriter(pm, run).CheckRegolaUpdate(
                dest, QString(), keyRule->Destinazione, byOriginText, found, append, onlyEmpty);
            if (run.orgDs->RecNo() != at)
                run.orgDs->setRecNo(at);
            if (found || !append)
                continue;
            dest->Append();
            state.write = true;
            for (const Step& s : steps)
                if (s.entry->call)
                    s.entry->call(pm, run, s.number, *s.rule, state);
            if (run.valueRefused)
                state.write = false;
            settle(state.write, at, false, true, at, -1);
            progress(false);
        }
    }
    if (held)
        held->FlushInserts();
    progress(true);
} catch (const plat::DeferredInsertError& e) {
    if (e.tag() > 0 && run.orgDs && run.orgDs->Active())
        run.orgDs->setRecNo(int(e.tag()));
    throw;
}
