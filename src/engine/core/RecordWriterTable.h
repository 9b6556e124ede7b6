#pragma once
// The one dispatch table of the record loop: for each rule kind the loop runs among the
// writers (in rule-list order), the call it makes. A kind whose writer this build does not
// have is listed with its writer's name and no call: a phase that uses it is refused before
// it starts, never run as if the rule had succeeded.

#include "project/core/TImportManager.h"

#include <QString>

struct RunContext;

namespace recordwriters {

// What the loop knows while it applies the writers to one record.
struct RecordState {
    bool write = false; // the destination record is to be posted
    bool updateEmptyOnly = false; // key update: only empty destination fields are written
};

using WriterCall = void (*)(
    TImportManager& pm, RunContext& run, int number, const tRegola& rule, RecordState& state);

struct Entry {
    TTipoRegola kind;
    const char* writer; // the member the loop calls
    bool always; // runs whatever the write flag says
    WriterCall call; // null: not built yet
};

// The entry of a kind the loop dispatches; null for kinds that do nothing among the writers
// (the tests, the key update, the query rules, the start and closing rules).
const Entry* find(TTipoRegola kind);

// Whether the run performs the kind at all in this build (writers, start rules, closing
// rules); kinds the run never uses count as available.
bool available(TTipoRegola kind);

} // namespace recordwriters
