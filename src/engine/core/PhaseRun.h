#pragma once
// The run of one phase, and its record loop, as objects of the engine. The project's
// Importa hands over to PhaseRun, which keeps the run's state in a RunContext it passes
// explicitly to each step: the start of the run (the refusal of kinds this build cannot run,
// the tables opened, the rule order), the rules that act before the first record, the walk
// (the record loop or the batch path), the closing rules and the exception path that ends a
// failed run (rollback of the destination's transaction, log, RunFailed).

#include "engine/core/RunContext.h"

#include <QString>
#include <QStringList>

class TImportManager;
class TImporter;
struct tRegola;

namespace plat {
class Query;
} // namespace plat

// A run without a user to answer: named and scheduled runs. Errors of scripts then go to the
// run log instead of a message box.
bool unattendedRun(const TImportManager& pm);

class PhaseRun {
public:
    explicit PhaseRun(TImportManager& pm)
        : pm(pm)
    {
    }

    // One run of the current phase (TImportManager::Importa).
    void run(bool summary, bool skipRuleCheck, QStringList* runLog);

    // The rules that act before the first record (kinds 5, 23, 35, 36, 37, 32, 38).
    void prePass(RunContext& run);
    // The closing rules, the destination save and the run's summary.
    void closing(RunContext& run);
    // The end queries of kind 39, in map order.
    void endQueries(RunContext& run);
    // A failed run: what it wrote taken back, the reason logged and kept.
    void failure(RunContext& run, const QString& message);
    // A query rule's statement on the run's origin or destination; a destination without a
    // database connection has its table opened first, so that local SQL finds its rows.
    void statement(RunContext& run, TImporter& endpoint, const QString& sql);
    // The kinds of the phase's active rules that the run cannot perform in this build, each
    // as "kind (meaning)"; empty when the phase can run.
    QStringList unavailableKinds() const;

private:
    // The steps of run(), in the order it takes them. The run's endpoints and names, the
    // parameters of an earlier run cleared.
    void begin(RunContext& run);
    // A phase without rules, with kinds this build cannot run or without an endpoint is
    // refused before anything is opened: true then, with the reason logged or shown.
    bool refused(RunContext& run, bool skipRuleCheck);
    // The progress shown, the start logged and timed.
    void start(RunContext& run);
    // What would fail the run before it reads anything: threads of an earlier run, an
    // endpoint whose connect failed, a destination file that cannot be written.
    void checkEndpoints(RunContext& run);
    void openOrigin(RunContext& run);
    // The endpoints' local engines, the rules that act before the first record, the path.
    void startStatements(RunContext& run);
    // The destination opened as its rules need it read; the key-update rule, or null.
    const tRegola* openDestination(RunContext& run);
    void ruleOrder(RunContext& run);
    // The table the walk takes (the destination's for a key update that walks it) and the
    // progress range.
    void chooseLoop(RunContext& run, const tRegola* keyRule);
    // The counters, the closing rules' reads, the lookups and the Firebase sign-in.
    void prepareRules(RunContext& run);
    // The scripts, the batch path or the record loop, and the run's threads ended.
    void walk(RunContext& run);
    // After the closing or the failure: the engines released, the tables given back.
    void release(RunContext& run);

    // The steps of closing(), in the order it takes them. A stopped run is a failed one: true
    // then.
    bool stoppedRun(RunContext& run);
    // The closing rules (kinds of the duplicate check at end and renumbering).
    void closingRules(RunContext& run);
    void saveDestination(RunContext& run);
    // The origin-file rules, once the destination holds the records.
    void originFileRules(RunContext& run, bool stopped);
    void writeSummary(RunContext& run);
    // A JSON destination written, and sent when its rule says so.
    void jsonResult(RunContext& run);

    void log(const QString& line, bool flush = false) const;

    TImportManager& pm;
};

// The record loop: for each walked record the discard and accept tests, the destination
// record, the writers of RecordWriterTable in rule-list order, the query rules around the
// post, the post or cancel, the Firebase push, and progress.
class RecordLoop {
public:
    RecordLoop(TImportManager& pm, RunContext& run)
        : pm(pm)
        , run(run)
    {
    }

    void walk();
    // Whether a rule of the phase reads the destination's rows back (so the loop keeps
    // every record it posts).
    static bool readsDestinationRows(const TImportManager& pm);

    // Whether a walk may hand a record's texts straight to the destination's held rows (on by
    // default; off, every record is made and posted, for a comparison), and how many records
    // the last walk handed so.
    static bool Straight;
    static qint64 LastStraight;

private:
    // What one walk keeps from start to end (the rules resolved once, the key update's mode,
    // the progress timer), and what one record keeps.
    struct Walk;
    struct Record;

    // The steps of a walk, in the order walk() takes them.
    void resolveRules(Walk& w) const;
    // The database destination whose new records the walk may hold and send in blocks, and
    // the one that may let each posted record go; null when not.
    plat::Query* insertsToHold(const Walk& w) const;
    plat::Query* postedToLetGo(const Walk& w) const;
    // Whether the walk's records go to the destination as their texts alone, and one record
    // so: false when it takes the record path.
    void planStraight(Walk& w, const plat::Query* letGo) const;
    bool straightRecord(Walk& w);
    // One walked record, from its tests to the step to the next one.
    void walkRecord(Walk& w);
    bool discardedByTests(Walk& w);
    // The key update of the record in hand; false when the record is passed over.
    bool keyUpdate(Walk& w, Record& r);
    void passOver(Walk& w, const Record& r);
    void runWriters(Walk& w, Record& r);
    void settle(Walk& w, bool write, int tag, bool removed, bool say, int position, int of);
    void nextRecord(Walk& w, const Record& r);
    // The origin records a walk of the destination left without a counterpart, added.
    void addUnmatched(Walk& w);

    void beforePost(const Walk& w);
    void afterPost(const Walk& w);
    QStringList firebaseStatements(const Walk& w) const;
    void progress(Walk& w, bool force);
    void log(const QString& line, bool flush = false) const;

    TImportManager& pm;
    RunContext& run;
};
