#pragma once
// The batch path of one phase run: the phase moved in one pass of a batch move in place of
// the record loop. Each value rule becomes a mapping item whose value is computed by the
// record loop's writer of its kind (so both paths store the same values), the accept tests
// become the record event, a key update finds its destination record through the find
// event, and the rows are committed in blocks of 200 (a failed block is rolled back and
// ends the run as failed; the blocks before it stay).
//
// A BatchRun lives for one run only and keeps everything the move needs: the move with its
// reader and writer, the rule tables the events read, the record steps and the counters.
// The project keeps none of it; the rule writers it calls (RuleWriter) work on the move's
// records, which the run hands them explicitly.

#include "engine/core/RunContext.h"
#include "project/core/tRegola.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <map>
#include <memory>
#include <vector>

class TImportManager;
class TImporter;
class TFDBatchMoveMappingItemQV;
class TFDBatchMoveDataSetWriterQV;
class ValueLanes;

namespace plat {
class BatchMove;
class BatchMoveDataSetReader;
class Connection;
class DataSet;
class MemTable;
struct BatchCell;
} // namespace plat

// How the batch path takes a rule of each kind: whether it carries the kind at all (a phase
// with a kind it does not carry runs on the record loop), maps it to a value item of the
// destination record, or applies it as a step on the whole record. These three are read from
// the table of kind paths (RuleKindPaths.h).
namespace batchkinds {
bool carried(TTipoRegola kind);
bool valueItem(TTipoRegola kind);
bool recordStep(TTipoRegola kind);

// What the batch run's own dispatch does with a rule of each kind, so that a test can hold
// each switch to the table: a kind the table makes a value item or a record step that one
// of the switches does not handle would otherwise fall through its default in silence.
enum class Mapping {
    None, // setRules passes the rule over
    CopyItem, // a field-copy item
    ValueItem, // an item whose value the kind's writer computes
    FixedItem, // a fixed-value item
    RecordTest, // a test of the record event
    StringEdit, // a string edit of either side
    RepeatFields, // fields whose previous value is repeated
};
// What setRules makes of an active rule of the kind.
Mapping mapping(TTipoRegola kind);
// Whether the value event computes the value of an item of the kind.
bool writesValue(TTipoRegola kind);
// Whether the record steps have the writer of the kind.
bool runsStep(TTipoRegola kind);
} // namespace batchkinds

class BatchRun {
public:
    // run: the run under way; null for a move outside a phase run (then the phase named in
    // the log is the project's current phase, else its RunPhaseName, and no counters are handed
    // back).
    BatchRun(TImportManager& pm, RunContext* run);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // Whether the batch path carries every active rule of the phase (DisableOptimize, the
    // kinds, the key update's form, the destination); why not, when not.
    static bool carries(const TImportManager& pm, QString* why = nullptr);
    // Whether the phase, on the path that takes it, reads its origin once, in order, record
    // by record: its rules look at the record in hand only (the kind table's origin column),
    // and the record loop walks the origin, so that a delimited origin can be read a block of
    // OriginBlockRows records at a time.
    static bool readsOriginOnce(const TImportManager& pm);
    static inline int OriginBlockRows = 20000;

    // The batch run of the phase on the run's datasets, in the mode of its key update.
    void run();
    // The batch move itself; exceptions of the move reach the caller.
    void move(bool update, plat::DataSet* org, plat::DataSet* dest, int updateType, bool append);

    // The secondary rules registered for one field: the kind of the first, and the numbers
    // and 1-based rule-list places of all, in rule-list order.
    struct OtherRules {
        int Tipo = 0;
        std::vector<int> Numbers;
        std::vector<int> Positions;
    };

private:
    // The rules as mapping items of bm; returns the number of counted items.
    int setRules(plat::BatchMove* bm, bool update);
    void addSingleItem(int position, int number, plat::BatchMove* bm, const QString& origine,
        const QString& destinazione, const QString& parametri, bool update);
    void addFixedItem(int position, int number, plat::BatchMove* bm, const QString& destinazione,
        const QString& parametri);
    void addValueItem(int position, TTipoRegola kind, int number, plat::BatchMove* bm,
        const QString& destinazione);

    // Value writers: the value to store for the item (the incoming value is ignored except
    // by a direct copy).
    QVariant writeSingle(TFDBatchMoveMappingItemQV* item, const QVariant& value);
    QVariant writeByRule(TFDBatchMoveMappingItemQV* item);
    QVariant writeLookup(TFDBatchMoveMappingItemQV* item);

    // Collects the record steps; with any, or with lookups (their further fields and edits
    // write the record in place), every value item composes the record and none is a plain
    // assignment.
    void prepareRecordSteps(plat::BatchMove* bm, TFDBatchMoveDataSetWriterQV* writer);
    void textCells(plat::BatchMove* bm, plat::BatchMoveDataSetReader& reader,
        TFDBatchMoveDataSetWriterQV& writer);
    // Runs the steps not yet run whose place is below beforePosition (INT_MAX: all).
    void runSteps(int beforePosition);
    // Whether a rule of the phase reads the destination's rows (the discard test), so the
    // inserts must go through the destination dataset.
    bool readsDestinationRows() const;
    // The discard test (kind 11) of the origin record in hand against the destination rows.
    bool discardTest(plat::DataSet* org, plat::DataSet* dest, const QString& orgField,
        const QString& destField, const QString& params);

    // The events of the batch move.
    void onWriteValue(plat::BatchMove& sender, TFDBatchMoveMappingItemQV* item, QVariant& value);
    void onWriteRecord(plat::BatchMove& sender, bool& skip);
    void onFindDestRecord(plat::BatchMove& sender, bool& found);
    void onProgress(plat::BatchMove& sender);
    // The change check of an update (the writer's OnCheckChange).
    void onCheckChange(TFDBatchMoveDataSetWriterQV& sender);
    bool changedFields(plat::DataSet* dataSet) const;
    static bool changedField(plat::DataSet* dataSet, const QString& field);

    void log(const QString& line, bool flush = false) const;

    // The steps of move(), in its order.
    // The start line (outside a phase run) and the counters of a new move; returns its start.
    QDateTime startMove();
    // The destination's connection when it is open (else null); its open transaction is
    // handed to the writer or committed.
    plat::Connection* takeTransaction(TFDBatchMoveDataSetWriterQV& writer, TImporter* destImp);
    // The connection was inside a transaction of its own (not the emptying's) at the start.
    bool m_startedInTransaction = false;
    // The mode of the move; true when the mode leaves nothing to write.
    static bool setMode(plat::BatchMove& bm, bool update, int updateType, bool append);
    void connectEvents(plat::BatchMove& bm, TFDBatchMoveDataSetWriterQV& writer, bool update,
        plat::Connection* connection);
    void chooseBulkTarget(plat::BatchMove& bm, TFDBatchMoveDataSetWriterQV& writer,
        plat::DataSet* dest, plat::Connection* connection, TImporter* destImp, bool update);
    void prepareCopyItems(
        plat::BatchMove& bm, TFDBatchMoveDataSetWriterQV& writer, plat::DataSet* org);
    void passPlainCopies(plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader,
        TFDBatchMoveDataSetWriterQV& writer);
    // A phase of plain copies into PostgreSQL, whose COPY takes every value as text: the cells
    // of the numbers and dates it copies carry that text, made where the origin is read.
    void typedTextCells(plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader,
        const TFDBatchMoveDataSetWriterQV& writer, const plat::Connection* connection);
    // Inserts in bulk: the texts copied into number or date fields converted where the
    // origin is read, and the texts that conversion did not take handed back (by the writer in
    // a phase of plain copies, by the record's value events among other rules).
    void typedValueCells(plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader,
        TFDBatchMoveDataSetWriterQV& writer);
    // The cell of such a text of the move's row rowNo for the item at place: its value (true),
    // or the record refused with its line (false); a value the field does not take throws
    // (told here in a phase of plain copies, by the value event that called it otherwise).
    bool typedTextValue(
        qint64 rowNo, size_t place, const plat::BatchCell& text, plat::BatchCell& value);
    void setReaderAndWriter(plat::BatchMove& bm,
        std::unique_ptr<plat::BatchMoveDataSetReader> reader,
        std::unique_ptr<TFDBatchMoveDataSetWriterQV> writer, plat::DataSet* org,
        const TextBlocks* blocks, bool update);
    void showMoveProgress(const plat::BatchMove& bm, plat::DataSet* org, TextBlocks* blocks);
    // What the move did, as its counters tell it.
    struct MoveCounts {
        qint64 read = 0;
        qint64 inserted = 0;
        qint64 updated = 0;
        qint64 deleted = 0;
        bool aborted = false;
    };
    // The move run, unless a stop came first or there is nothing to write (write false).
    MoveCounts execute(plat::BatchMove& bm, bool write);
    // A failed move: the failed block logged, the origin left on the refused record.
    void reportFailure(
        const std::exception& e, plat::BatchMove& bm, plat::DataSet* org, TextBlocks* blocks);
    // The summary: logged, handed to the run, shown.
    void summary(const MoveCounts& counts, const QDateTime& start);
    void endMove();

    TImportManager& pm;
    RunContext* m_run = nullptr;
    bool m_silent = false;
    QString m_phase;
    // The records the rule writers work on while the move runs: its reader's and writer's.
    RunRecords m_records;
    const tRegola* m_keyRule = nullptr;
    int m_updateType = 0;

    // The move under way, its reader and its writer (owned by the move once it starts).
    plat::BatchMove* m_move = nullptr;
    plat::BatchMoveDataSetReader* m_reader = nullptr;
    TFDBatchMoveDataSetWriterQV* m_writer = nullptr;
    // The origin record the events read.
    plat::DataSet* m_org = nullptr;

    // Updates the change check let through.
    int m_changed = 0;
    // Rule numbers in rule-list order (one slot more than the list has items).
    std::vector<int> m_ruleOrder;
    // The record-level rules (accept tests), by rule number.
    std::map<int, tRegola> m_recordRules;
    std::map<QString, OtherRules> m_destSubRules;
    std::map<QString, OtherRules> m_orgSubRules;
    // Kind 71: the destination fields whose value written for the previous record is
    // repeated when the origin field is null (every active kind-71 rule's fields), and the
    // non-null values the field copies wrote for the previous record, by upper-case name.
    QStringList m_copyFromDestFields;
    std::map<QString, QVariant> m_destinationCopy;
    // Of the key-update rule: ";"-separated origin and destination key fields, and the
    // destination fields whose change alone justifies an update (empty: every found record
    // is updated).
    QString m_originKeyFields;
    QString m_destKeyFields;
    QString m_changeCheckFields;

    // The rules that act on the composed record between the value items, in rule-list order:
    // the string edits of either side and the accept-by-lookup tests. The items that follow
    // such a rule read what it left, as in the record loop.
    struct Step {
        int position = 0;
        int number = 0;
    };
    std::vector<Step> m_steps;
    size_t m_stepsDone = 0;
    // The values of the items that read only the origin's record, made ahead on other threads
    // (null when the phase has none, or cannot have them).
    std::unique_ptr<ValueLanes> m_lanes;
    void makeLanes(plat::BatchMove& bm, plat::DataSet* org, bool update);
    // Inserts in bulk of copies and of values that read the origin's record in hand alone (an
    // expression of it, a fixed value, ...): those values are made where the origin is read
    // (on the read-ahead's thread), as cells of the row after the origin's fields, so that the
    // phase's values all go to the table as they are read. A value whose writer would log a
    // line, refuse it or fail is made on the move's thread, in its column's place, over a copy
    // of its origin record (madeAgain). Null when the phase has none, or cannot have them.
    struct MadeValues;
    std::shared_ptr<MadeValues> m_made;
    void prepareMadeValues(plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader,
        TFDBatchMoveDataSetWriterQV& writer, plat::DataSet* org, bool update);
    // The writer hands those values back through its typed-text event (after typedValueCells).
    void handMadeValuesBack(TFDBatchMoveDataSetWriterQV& writer);
    bool madeAgain(qint64 rowNo, size_t place, plat::BatchCell& value);
    // The move's row whose value failed on the move's thread, where it was made again or
    // where a text copied into a number or a date field was refused by that field (0: none).
    qint64 m_madeFailedRow = 0;
    // The record in hand was dropped by a lookup or an accept-by-lookup test.
    bool m_recordDropped = false;
    // The next item of the record whose value event has not come yet (items without one are
    // passed over by the move: their cut texts are told when the next event comes).
    size_t m_nextItem = 0;
    // The place of the item whose value event runs.
    size_t m_place = 0;
    void tellPassedCut(TFDBatchMoveMappingItemQV* item);
    // A text copy into a number or a date field, converted where the origin is read, among
    // other rules: the refusal of a text its conversion did not take, in the copy's place among
    // the record's rules; value gets the value made of it on the main thread.
    void tellPassedTyped(size_t place, QVariant* value);

    // Records the key update passed over (no counterpart and nothing to add, or a found
    // record left as it is): the record loop does not count them as processed.
    qint64 m_passedOver = 0;
    // The reader's record of the destination's structure, which the texts copied into number
    // or date fields are converted into (typedValueCells), and the last row refused there.
    std::unique_ptr<plat::MemTable> m_typedRecord;
    qint64 m_refusedRow = 0;
    // Records an accept test skipped.
    qint64 m_rejected = 0;
    // Among them, records dropped for a value that did not fit its field.
    qint64 m_refused = 0;
    // The running number of the update and delete lines.
    int m_changedLines = 0;
    int m_progress = 0;
    QElapsedTimer m_sinceEvents;
};
