#pragma once
// What each rule kind (1 to 73) is: its meaning, when it acts, who creates it, what a double
// click opens, who applies it, where its parameters are defined, and the traits the rule
// model, the loaders and the engines ask about. This is the one table of kinds: code that
// must treat kinds differently asks here instead of listing kind numbers of its own.

#include "project/core/tRegola.h"

#include <QChar>
#include <QList>

// When a kind acts; a kind may act at several times (kinds 23 and 33: start and record).
enum RuleTiming : unsigned {
    rtNone = 0, // not used by the run
    rtRecord = 1u << 0, // for each origin record in the record loop
    rtStart = 1u << 1, // once before the record loop
    rtEnd = 1u << 2, // once after the run
    rtLoad = 1u << 3, // when the phase's rules are loaded or an endpoint is opened
    rtLookup = 1u << 4, // inside a lookup rule (kind 17)
    rtBatchOnly = 1u << 5, // only on the batch path
};

// What a double click on a rule opens.
enum class RuleEditor {
    Nothing,
    FieldOrder, // the field-order dialog of joined origin fields
    Advanced, // the advanced-rule dialog
    Replace, // the replace dialog
    LookupReplace, // the lookup window, then the replace dialog on its fields
    MacroWindow, // the macro-rule window
    AcceptRecord, // the accept-record dialog
    CopyNextRecord, // the copy-from-following-records dialog
    FilterText, // the text input of the initial filter
    RestKeyFields, // the destination endpoint's key-field dialog
    ShownFields, // the shown-fields dialogs of the origin and the destination
    QueryParam, // the query-parameter dialog
    Analysis, // the analysis dialog
    Expression, // the expression dialog
    RestProfile, // the REST profile chooser of the rule's endpoint
};

enum RuleTrait : unsigned {
    rkNone = 0,
    rkUnused = 1u << 0, // no part of the system gives the number a meaning
    rkMacro = 1u << 1, // made by AddMacroRegola: caption as origin, " " as destination
    rkOncePerPhase = 1u << 2, // a phase holds at most one
    rkLookupHead = 1u << 3, // a lookup: gets a new link number when created
    rkLookupSubRule = 1u << 4, // belongs to the lookup group of its link number
    rkNoFieldUsage = 1u << 5, // the field-usage queries skip it
    rkNotInJsonExport = 1u << 6, // its destination text names no exported field
    rkForcesRecordLoop = 1u << 7, // its presence makes the run walk record by record
    rkAppliedOnRuleLoad = 1u << 8, // the rule loaders apply it after reading the rules
    rkNotARule = 1u << 9, // a data-grid filter kind, found only inside kind-41 parameters
};

struct RuleKindInfo {
    TTipoRegola kind;
    const char* meaning;
    unsigned when; // RuleTiming flags
    const char* createdBy;
    RuleEditor editor;
    const char* appliedBy; // the operation that gives the rule its effect
    const char* parameters; // who defines the parameter text and the other fields used
    unsigned traits; // RuleTrait flags
    // The separator of the parameter tokens (U+0004 unless the kind says otherwise).
    QChar paramSeparator;
};

class RuleKinds {
public:
    static constexpr TTipoRegola First = 1;
    static constexpr TTipoRegola Last = 73;

    // The kind's row; null for a number outside 1..73.
    static const RuleKindInfo* find(TTipoRegola kind);
    static bool has(TTipoRegola kind, RuleTrait trait);
    static bool actsAt(TTipoRegola kind, RuleTiming timing);
    static RuleEditor editor(TTipoRegola kind);
    // U+0004 for a number outside the table.
    static QChar paramSeparator(TTipoRegola kind);
    // Every kind with the trait, in ascending order.
    static QList<TTipoRegola> withTrait(RuleTrait trait);
    // The rows of kinds 1 to 73 in order.
    static const RuleKindInfo* begin();
    static const RuleKindInfo* end();
};
