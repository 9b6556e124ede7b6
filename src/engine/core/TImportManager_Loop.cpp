// The record loop: for each walked record the discard and accept tests, the destination
// record (a new one, or with a key update the counterpart found by key, edited or deleted),
// the writers of RecordWriterTable in rule-list order, the query rules around the post, the
// post or cancel, the Firebase push, and progress. The window gets its events at most every
// 100 ms, which is how a stop click reaches the loop.

#include "engine/core/PhaseRun.h"
#include "engine/core/RecordWriterTable.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunText.h"
#include "engine/core/SingleFieldRule.h"
#include "engine/core/TypeConversion.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/DestinationQuery.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TextBlockRecord.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/TextRows.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "project/core/RunRuleParams.h"
#include "project/core/ValueRuleParams.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/FirebaseNodePath.h"
#include "web/core/TFirebaseDB.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using runtext::txt;

constexpr qint64 kEventsEveryMs = 100;

} // namespace

bool RecordLoop::Straight = true;
qint64 RecordLoop::LastStraight = 0;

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

struct RecordLoop::Walk {
    struct Step {
        int number;
        const tRegola* rule;
        const recordwriters::Entry* entry;
    };

    bool silent = false;
    plat::DataSet* loop = nullptr;
    plat::DataSet* dest = nullptr;
    QString di;
    QString recNoPrefix;

    // The rules of each pass resolved once: the tests in map order, the writers in list order.
    std::vector<const tRegola*> tests;
    std::vector<Step> steps;
    // Key update: the kind-33 rule (the last active one of the map), its mode and the string
    // edits it needs on the origin before the key is read.
    const tRegola* keyRule = nullptr;
    ruleparams::KeyUpdateParams keyParams;
    bool deleteMode = false;
    bool walkDest = false;
    std::vector<Step> keyEdits;
    int logCounter = 0;
    // The query rules around each post or delete, in map order.
    std::vector<const tRegola*> queriesBefore;
    std::vector<const tRegola*> queriesAfter;
    bool firebase = false;
    // The destination holding its new records, if it does.
    plat::Query* held = nullptr;
    // The destination taking the records' texts straight, when the walk does, and for each of
    // its fields the origin field copied there (null: none), whether it is a text (else its
    // text form is copied), the copy's trim and its limit; or the fixed value written there.
    struct StraightColumn {
        const plat::Field* source = nullptr;
        bool text = true;
        bool trim = false;
        int limit = 0;
        bool constant = false;
        bool null = false; // the fixed value leaves the field null
        std::string bytes; // the fixed value, as UTF-8
    };
    plat::Query* straight = nullptr;
    std::vector<StraightColumn> straightColumns;
    // A destination whose first write begins the run's transaction.
    bool straightBegins = false;

    QElapsedTimer sinceEvents;
    // After the first record, then every kEventsEveryMs: a stop click queued before the run
    // is seen after one record.
    bool first = true;
    // The origin records a walk of the destination paired with one of its records.
    std::set<int> matched;
};

struct RecordLoop::Record {
    recordwriters::RecordState state;
    // The walked record's place, to come back to once the rules have moved it.
    int saved = 0;
    // deleted: the row left the destination table; removed: the counterpart is gone
    // (the row, or the Firebase node).
    bool deleted = false;
    bool removed = false;
};

namespace {

// A destination holding its new records while the walk runs, and sending them as any held
// row goes however the walk ends.
struct HeldInserts {
    plat::Query* q;
    explicit HeldInserts(plat::Query* q)
        : q(q)
    {
        if (q)
            q->setDeferInserts(true);
    }
    HeldInserts(const HeldInserts&) = delete;
    HeldInserts& operator=(const HeldInserts&) = delete;
    ~HeldInserts()
    {
        if (q)
            q->setDeferInserts(false);
    }
};

// A destination letting its posted records go while the walk runs; at the end it keeps them
// again, and the run learns whether any went.
struct PostedLetGo {
    plat::Query* q;
    RunContext& run;
    PostedLetGo(plat::Query* q, RunContext& run)
        : q(q)
        , run(run)
    {
        if (q)
            q->setKeepPosted(false);
    }
    PostedLetGo(const PostedLetGo&) = delete;
    PostedLetGo& operator=(const PostedLetGo&) = delete;
    ~PostedLetGo()
    {
        if (!q)
            return;
        q->setKeepPosted(true);
        run.destLetGo = run.destLetGo || q->PostedLeft();
    }
};

} // namespace

// A refused record held by the destination is reported when its block goes out, some posts
// later: the failure then names the origin record it was posted from.
void RecordLoop::walk()
try {
    Walk w;
    w.silent = pm.Importazione_hide();
    w.loop = run.loopDs;
    w.dest = run.destDs;
    w.di = txt("IDS_IM32", " di ");
    w.recNoPrefix = QStringLiteral("].(Rec.Org.No:");
    resolveRules(w);

    w.held = insertsToHold(w);
    const HeldInserts holding(w.held);
    const PostedLetGo letGo(postedToLetGo(w), run);
    LastStraight = 0;
    planStraight(w, letGo.q);

    w.sinceEvents.start();
    // An origin read a block at a time goes on with its next block at the end of one.
    TextBlocks* blocks = w.loop == run.orgDs ? run.originBlocks : nullptr;
    while (!pm.StopImport && !pm.StopImport2) {
        if (w.loop->Eof() && !(blocks && blocks->nextBlock()))
            break;
        // Records that the key update appends to the walked destination are not walked.
        if (w.keyRule && run.position >= run.maximum)
            break;
        walkRecord(w);
    }
    if (w.walkDest && w.keyParams.append && !w.deleteMode)
        addUnmatched(w);
    if (w.held)
        w.held->FlushInserts();
    progress(w, true);
} catch (const plat::DeferredInsertError& e) {
    // The failure names the origin record the refused row was posted from, in its block.
    if (e.tag() > 0 && run.originBlocks && run.orgDs && run.orgDs->Active()) {
        try {
            showTextRecord(*run.originBlocks, e.tag());
        } catch (const std::exception&) {
        }
    }
    if (e.tag() > 0 && run.orgDs && run.orgDs->Active() && e.tag() > run.orgDs->RecNoBase()
        && e.tag() <= run.orgDs->RecNoBase() + run.orgDs->RecordCount())
        run.orgDs->setRecNo(int(e.tag()));
    throw;
}

void RecordLoop::resolveRules(Walk& w) const
{
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva
            && (rule.Tipo == RuleKind::DiscardExisting || rule.Tipo == RuleKind::AcceptOrigin))
            w.tests.push_back(&rule);
    }
    for (int number : run.order) {
        auto it = pm.MapRegole.find(number);
        if (it == pm.MapRegole.end() || !it->second.Attiva)
            continue;
        if (const recordwriters::Entry* e = recordwriters::find(it->second.Tipo))
            w.steps.push_back({ number, &it->second, e });
    }

    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == RuleKind::KeyUpdate)
            w.keyRule = &rule;
    }
    if (w.keyRule)
        w.keyParams = ruleparams::KeyUpdateParams::decode(w.keyRule->Parametri);
    w.deleteMode = w.keyRule && w.keyParams.mode == 3;
    w.walkDest = w.keyRule && !w.keyParams.originLoop;
    for (const Walk::Step& s : w.steps)
        if (s.rule->Tipo == RuleKind::DeleteChars || s.rule->Tipo == RuleKind::CutText)
            w.keyEdits.push_back(s);

    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == RuleKind::QueryBeforePost)
            w.queriesBefore.push_back(&rule);
        else if (rule.Attiva && rule.Tipo == RuleKind::QueryAfterPost)
            w.queriesAfter.push_back(&rule);
    }
    w.firebase = !run.dest->ConfigFirebase.isEmpty();
}

// Without key updates, query rules or a Firebase push nothing of the loop reads the
// destination table between posts, so a database destination may hold its new records and
// send them in blocks (PostgreSQL: one COPY each).
plat::Query* RecordLoop::insertsToHold(const Walk& w) const
{
    if (w.keyRule || !w.queriesBefore.empty() || !w.queriesAfter.empty() || w.firebase)
        return nullptr;
    plat::Query* held = dynamic_cast<plat::Query*>(w.dest);
    return held && !held->CachedUpdates() ? held : nullptr;
}

// Unless a rule reads the destination's rows back (the duplicate test, the key update, the
// closing rules, the JSON file, a Firebase view), a database destination lets each posted
// record go once the database has it: the loop then holds a bounded number of records
// whatever the origin's size. The current record stays for the rules after the post.
plat::Query* RecordLoop::postedToLetGo(const Walk& w) const
{
    if (w.keyRule || w.firebase || readsDestinationRows(pm))
        return nullptr;
    plat::Query* letGo = dynamic_cast<plat::Query*>(w.dest);
    return letGo && !letGo->CachedUpdates() ? letGo : nullptr;
}

// A walk whose writers are text copies alone, each of its own origin field into a field of its
// own (and fixed values, each into a text field of its own, which it fits whole), gives the
// destination's held rows the origin's texts straight: no destination record is
// made, written and read back, since nothing else reads it. Anything that would read or
// watch the record keeps the record path: tests, key updates, query rules, a Firebase push
// (none of them leave the destination holding its records), any other writer, a rule that
// reads the destination record or writes back into the origin, a format, a destination with
// event handlers or something that reads it (a grid), fields with handlers or required
// values. The texts are those that the copy writes into the record (RuleWriter::CopyTextBytes).
void RecordLoop::planStraight(Walk& w, const plat::Query* letGo) const
{
    plat::Query* q = w.held;
    if (!Straight || !q || q != letGo || !w.tests.empty() || w.steps.empty() || !run.orgDs
        || w.loop != run.orgDs || !q->Unwatched() || !q->takesStraight())
        return;
    for (const plat::Field* f : q->Fields())
        if (f->OnValidate || f->OnChange || f->OnSetText || f->Required())
            return;
    const std::vector<const plat::Field*>& fields = q->straightFields();
    std::vector<Walk::StraightColumn> columns(fields.size());
    std::vector<bool> taken(fields.size(), false);
    auto take = [&](const plat::Field* target) -> Walk::StraightColumn* {
        const auto at = std::find(fields.begin(), fields.end(), target);
        if (at == fields.end() || taken[size_t(at - fields.begin())])
            return nullptr;
        taken[size_t(at - fields.begin())] = true;
        return &columns[size_t(at - fields.begin())];
    };
    // The field of a record of the destination's structure the fixed values are tried on.
    plat::MemTable scratch;
    for (const Walk::Step& s : w.steps) {
        if (s.rule->Tipo == RuleKind::FixedValue) {
            // The value is the same for every record (the project's variables do not change
            // during a walk); a text field holds it as it is, unless it is longer than the
            // field (cut and told on the record path).
            const auto p = ruleparams::FixedValueParams::decode(s.rule->Parametri);
            const plat::Field* target = w.dest->FindField(s.rule->Destinazione);
            if (p.onlyIfEmpty || !target || !TypeConversion::CopiesTextAsText(*target, *target))
                return;
            const QString value = pm.FixVarSost(p.value);
            const int limit = TypeConversion::TextCopyLimit(*target);
            if (limit > 0 && value.size() > limit)
                return;
            if (!scratch.Active()) {
                scratch.CopyDataSet(*w.dest, plat::coStructure);
                scratch.Append();
            }
            plat::Field* tried = scratch.FindField(target->FieldName());
            if (!tried)
                return;
            tried->setAsString(value);
            Walk::StraightColumn* c = take(target);
            if (!c)
                return;
            c->constant = true;
            c->null = tried->IsNull();
            c->bytes = tried->AsString().toStdString();
            continue;
        }
        if (s.rule->Tipo != RuleKind::CopyFields)
            return;
        const SingleFieldRule r = RuleWriter(pm, run).PrepareRegolaSingle(
            s.rule->Origine, s.rule->Destinazione, s.rule->Parametri, run.orgDs, w.dest);
        if (r.joined || r.sourceIsDest || r.swap || r.onlyIfEmpty || r.before || r.after
            || !r.source || !r.target || r.source->DataSet() != run.orgDs
            || TypeConversion::PatternPresent(r.format))
            return;
        const bool text = TypeConversion::CopiesTextAsText(*r.target, *r.source);
        if (!text && !TypeConversion::CopiesAsText(*r.target, *r.source))
            return;
        Walk::StraightColumn* c = take(r.target);
        if (!c)
            return;
        c->source = r.source;
        c->text = text;
        c->trim = r.trim;
        c->limit = TypeConversion::TextCopyLimit(*r.target);
    }
    w.straight = q;
    w.straightColumns = std::move(columns);
    w.straightBegins = dynamic_cast<DestinationQuery*>(q) != nullptr;
}

// The record's texts into the destination's held rows, counted as a posted record; false
// when the record takes the record path (a text longer than its field, whose cut and line are
// the record's; a destination that holds no rows now).
bool RecordLoop::straightRecord(Walk& w)
{
    plat::Query& q = *w.straight;
    // As the post of the record would.
    if (w.straightBegins)
        DestinationQuery::BeginWrites(q.connection());
    if (!q.holdsStraight())
        return false;
    plat::TextRows& row = q.straightRow();
    std::string& bytes = row.bytes();
    for (const Walk::StraightColumn& c : w.straightColumns) {
        if (c.constant && c.null) {
            row.nullCell();
            continue;
        }
        if (c.constant) {
            bytes.append(c.bytes);
            row.endCell();
            continue;
        }
        if (!c.source || c.source->IsNull()) {
            row.nullCell();
            continue;
        }
        const size_t from = bytes.size();
        bool stored = true;
        if (c.text)
            stored = TypeConversion::AppendTextCopy(bytes, *c.source, c.trim, c.limit);
        else
            TypeConversion::AppendCopyText(
                bytes, *c.source, pm.FormatSettingOrigine, plat::formatSettings());
        const auto size = qsizetype(bytes.size() - from);
        if (c.limit > 0 && size > c.limit
            && QString::fromUtf8(bytes.data() + from, size).size() > c.limit) {
            row.cancelRow();
            return false;
        }
        if (stored) {
            row.endCell();
        } else {
            bytes.resize(from);
            row.nullCell();
        }
    }
    ++run.counts.processed;
    q.setInsertTag(run.orgDs->RecNo());
    q.postStraight();
    ++run.counts.inserted;
    ++LastStraight;
    return true;
}

void RecordLoop::walkRecord(Walk& w)
{
    pm.MessageText.clear();
    Record r;
    run.keyUpdateOnlyEmpty = false;
    run.valueRefused = false;
    r.saved = w.loop->RecNo();
    if (w.straight && straightRecord(w)) {
        nextRecord(w, r);
        return;
    }

    const bool discarded = discardedByTests(w);
    if (!discarded && w.keyRule && !keyUpdate(w, r)) {
        passOver(w, r);
        return;
    }
    if (!discarded)
        runWriters(w, r);
    // A value that did not convert is not written as something else (a null key the
    // database would fill): the record is discarded, and its log line says why.
    if (run.valueRefused)
        r.state.write = false;

    settle(
        w, r.state.write, run.orgDs->RecNo(), r.removed, !w.deleteMode, run.position, run.maximum);
    nextRecord(w, r);
}

// The discard and accept tests in map order; the first that discards the record ends them.
bool RecordLoop::discardedByTests(Walk& w)
{
    for (const tRegola* rule : w.tests) {
        if (rule->Tipo == RuleKind::DiscardExisting) {
            if (!RuleWriter(pm, run).CheckScarta(
                    w.dest, rule->Origine, rule->Destinazione, rule->Parametri))
                continue;
            TImporter* d = run.dest;
            plat::DataSet* dup = d->DataSourceDup ? d->DataSourceDup->dataSet() : nullptr;
            if (dup) {
                dup->Append();
                for (const plat::Field* f : w.dest->Fields())
                    if (plat::Field* g = dup->FindField(f->FieldName()))
                        g->setValue(f->AsVariant());
                dup->Post();
            }
            log(QStringLiteral("[E43] Record [Prg.") + run.phase + w.recNoPrefix
                + QString::number(run.orgDs->RecNo()) + QStringLiteral(") ")
                + txt("IDS_IM18", "scartato - duplicato"));
            return true;
        }
        if (!RuleWriter(pm, run).CheckAccetta(
                rule->Origine, rule->Destinazione, rule->Parametri, false)) {
            log(QStringLiteral("[E44]Record [Prg.") + run.phase + w.recNoPrefix
                + QString::number(run.orgDs->RecNo()) + QStringLiteral(") ")
                + txt("IDS_IM19", "scartato") + QStringLiteral(" - ") + rule->Origine
                + QLatin1Char(' ') + pm.MessageText);
            return true;
        }
    }
    return false;
}

// The destination record of the key update: the counterpart found by key deleted (its row or
// its Firebase node) or edited, or a new one appended.
bool RecordLoop::keyUpdate(Walk& w, Record& r)
{
    for (const Walk::Step& s : w.keyEdits)
        s.entry->call(pm, run, s.number, *s.rule, r.state);
    bool found = false;
    bool append = false;
    bool onlyEmpty = false;
    const tRegola& keyRule = *w.keyRule;
    const bool act = RuleWriter(pm, run).CheckRegolaUpdate(
        w.dest, keyRule.Origine, keyRule.Destinazione, keyRule.Parametri, found, append, onlyEmpty);
    run.keyUpdateOnlyEmpty = r.state.updateEmptyOnly = onlyEmpty;
    if (found && w.walkDest)
        w.matched.insert(run.orgDs->RecNo());
    if (act && w.deleteMode && w.firebase) {
        // The node of the counterpart goes; the table's row stays, as a Firebase
        // destination's table is only the run's view of the nodes.
        FirebaseNodePath node = RuleWriter(pm, run).FirebaseNode(run.orgDs, w.dest);
        if (!(pm.Firebase && pm.Firebase->Root.contains(QStringLiteral("{FIRE_ID}"))))
            node.append(run.orgDs->FieldByName(w.keyParams.originKeys.value(0))->AsString());
        QString result;
        pm.DeleteFirebase(
            run.position, node, result, firebaseStatements(w), w.dest, run.orgDs, &run);
        ++run.counts.deleted;
        r.removed = true;
        log(txt("F16", "Cancellati") + QStringLiteral(": ") + QString::number(++w.logCounter));
    } else if (act && w.deleteMode) {
        beforePost(w);
        w.dest->Delete();
        ++run.counts.deleted;
        r.deleted = r.removed = true;
        for (const tRegola* q : w.queriesAfter)
            RuleWriter(pm, run).WriteRegolaQueryAfterPost(run.orgDs, w.dest, q->Parametri);
        log(txt("F16", "Cancellati") + QStringLiteral(": ") + QString::number(++w.logCounter));
    } else if (act) {
        w.dest->Edit();
        log(txt("IDS_IM20", "Aggiornamento record") + QStringLiteral(" dest.N.")
            + QString::number(w.dest->RecNo()) + QStringLiteral(" modificati:")
            + QString::number(++w.logCounter));
    } else if (append && !w.walkDest) {
        w.dest->Append();
    } else {
        return false;
    }
    return true;
}

// No counterpart and nothing to add: the record is passed over, and counted so that the
// summary accounts for every record read. Walking the destination, the origin records without
// a counterpart are added after the walk.
void RecordLoop::passOver(Walk& w, const Record& r)
{
    ++run.counts.processed;
    ++run.counts.skipped;
    if (w.loop->RecNo() != r.saved)
        w.loop->setRecNo(r.saved);
    w.loop->Next();
    ++run.position;
    progress(w, false);
}

// The writers in rule-list order on the destination record (a new one unless the key update
// chose it).
void RecordLoop::runWriters(Walk& w, Record& r)
{
    if (!w.keyRule)
        w.dest->Append();
    r.state.write = !w.deleteMode;
    for (const Walk::Step& s : w.steps)
        if (s.entry->call && (s.entry->always || r.state.write))
            s.entry->call(pm, run, s.number, *s.rule, r.state);
}

// A record's end: posted (inserted, or updated when it was edited), or cancelled and counted
// as discarded (a deleted one is counted once, as deleted), said with its position (and
// " of " the count, when of is not negative).
void RecordLoop::settle(Walk& w, bool write, int tag, bool removed, bool say, int position, int of)
{
    plat::DataSet* dest = w.dest;
    ++run.counts.processed;
    if (write) {
        beforePost(w);
        if (dest->State() == plat::dsInsert) {
            if (w.held)
                w.held->setInsertTag(tag);
            dest->Post();
            ++run.counts.inserted;
        } else if (dest->State() == plat::dsEdit) {
            dest->Post();
            ++run.counts.updated;
        }
        afterPost(w);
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
            + (of < 0 ? QString() : w.di + QString::number(of)));
}

void RecordLoop::nextRecord(Walk& w, const Record& r)
{
    if (w.walkDest && !r.deleted && w.loop->RecNo() != r.saved)
        w.loop->setRecNo(r.saved);
    // A deletion in the walked destination has already moved on to the following record.
    if (!(w.walkDest && r.deleted))
        w.loop->Next();
    ++run.position;
    progress(w, false);
}

// "Add when missing" walking the destination: the origin records that no destination record
// paired with and whose key the destination does not hold are added, as the walk of the
// origin adds them.
void RecordLoop::addUnmatched(Walk& w)
{
    ruleparams::KeyUpdateParams byOrigin = w.keyParams;
    byOrigin.originLoop = true;
    const QString byOriginText = byOrigin.encode();
    for (run.orgDs->First(); !run.orgDs->Eof() && !pm.StopImport && !pm.StopImport2;
         run.orgDs->Next()) {
        const int at = run.orgDs->RecNo();
        if (w.matched.count(at))
            continue;
        recordwriters::RecordState state;
        run.keyUpdateOnlyEmpty = false;
        run.valueRefused = false;
        for (const Walk::Step& s : w.keyEdits)
            s.entry->call(pm, run, s.number, *s.rule, state);
        bool found = false;
        bool append = false;
        bool onlyEmpty = false;
        RuleWriter(pm, run).CheckRegolaUpdate(
            w.dest, QString(), w.keyRule->Destinazione, byOriginText, found, append, onlyEmpty);
        if (run.orgDs->RecNo() != at)
            run.orgDs->setRecNo(at);
        if (found || !append)
            continue;
        w.dest->Append();
        state.write = true;
        for (const Walk::Step& s : w.steps)
            if (s.entry->call)
                s.entry->call(pm, run, s.number, *s.rule, state);
        if (run.valueRefused)
            state.write = false;
        settle(w, state.write, at, false, true, at, -1);
        progress(w, false);
    }
}

void RecordLoop::beforePost(const Walk& w)
{
    for (const tRegola* r : w.queriesBefore)
        RuleWriter(pm, run).WriteRegolaQueryBeforePost(run.orgDs, w.dest, r->Parametri);
}

// With a Firebase destination the after-post statements go to its worker, which binds the
// record's values into them once the node is written.
void RecordLoop::afterPost(const Walk& w)
{
    if (w.firebase) {
        QString result;
        pm.WriteFirebase(run.position, RuleWriter(pm, run).FirebaseNode(run.orgDs, w.dest), result,
            firebaseStatements(w), w.dest, run.orgDs, &run);
        return;
    }
    for (const tRegola* r : w.queriesAfter)
        RuleWriter(pm, run).WriteRegolaQueryAfterPost(run.orgDs, w.dest, r->Parametri);
}

QStringList RecordLoop::firebaseStatements(const Walk& w) const
{
    QStringList sql;
    for (const tRegola* r : w.queriesAfter) {
        QString statement = ruleparams::QueryRuleParams::decode(r->Parametri).statement;
        statement.replace(plat::marks::LineBreak, QLatin1Char('\n'));
        sql << statement;
    }
    return sql;
}

void RecordLoop::progress(Walk& w, bool force)
{
    if (!force && !w.first && w.sinceEvents.elapsed() < kEventsEveryMs)
        return;
    w.first = false;
    if (!w.silent) {
        if (pm.ProgressBar)
            pm.ProgressBar->setPosition(run.position);
        if (pm.LabelInfo)
            pm.LabelInfo->setText(QLatin1Char('[') + run.phase + QStringLiteral("] ")
                + txt("IDS_IM21", "Elaborazione") + QLatin1Char(' ') + QString::number(run.position)
                + w.di + QString::number(run.maximum));
    }
    QCoreApplication::processEvents();
    w.sinceEvents.restart();
}
