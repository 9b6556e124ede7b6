#pragma once
// What each place that chooses its behaviour by a rule's kind does with each of the 73 kinds:
// the record loop's writers, the batch path, the rule's words in the rule list and the
// printing, the editor a double click opens, and what of the origin the kind reads. The batch
// path reads from it which kinds it carries, maps to value items and runs as record steps, a
// run whether it may read a delimited origin in blocks, and a double click whether the kind's
// editor is built; the kind-specific work stays in each place's own dispatch, and the table's
// test asks every place about every kind, so a kind that one path forgot fails a test instead
// of falling through that path's default. A kind that gains or loses a behaviour on one path
// changes its row here.

#include "project/core/tRegola.h"

// The record loop, among the writers it runs for each record in rule-list order.
enum class LoopPath {
    Writer, // the loop's writer table calls the kind's writer
    Elsewhere, // the run gives it its effect outside the writers (start, closing rules, record
               // tests, a lookup's sub-rules), or the run never uses it
    Unavailable, // the record loop cannot give it its effect (a kind only the batch path
                 // performs)
};

// The batch path.
enum class BatchPath {
    RecordLoop, // a phase that uses the kind runs on the record loop instead
    ValueItem, // a value item of the destination record, written by the record loop's writer
    RecordStep, // a step applied to the whole record before the value items
    Carried, // given its effect otherwise (the record event, the key update, the rules that
             // act before or after the walk, the values the field copies read)
};

// The rule's words in the rule list and the printing.
enum class RuleWords {
    None, // the list shows no words of its own (a kind no project holds)
    Drawn, // the renderer has the kind's words
};

// A double click on the rule.
enum class EditorPath {
    None, // nothing opens
    Opens, // the kind's editor opens
    NotBuilt, // the kind table names an editor this build does not have yet: nothing opens
};

// What a rule of the kind reads of the origin while a phase walks it.
enum class OriginReads {
    Once, // the record in hand only, in the walk's order: no pre-pass over the origin, no locate
          // or statement on it, nothing done to it after the run, so that a delimited origin
          // can be read a block of records at a time
    Whole, // the whole origin (a lookup whose table may be the origin, a statement that may
           // read the origin's table, a pre-pass edit or filter of the origin, what the run
           // does to the origin afterwards), or a kind not known to read it once (an
           // expression reads its record only: its text cannot hold a query)
};

struct RuleKindPath {
    TTipoRegola kind;
    LoopPath loop;
    BatchPath batch;
    RuleWords words;
    EditorPath editor;
    OriginReads origin;
};

namespace rulekindpaths {

// The row of a kind; null for a number outside 1..73.
const RuleKindPath* find(TTipoRegola kind);

} // namespace rulekindpaths
