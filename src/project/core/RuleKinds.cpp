/*
 * Describes each rule kind in one constant table and answers questions about a kind from it: when
 * it acts, which traits it has, which editor belongs to it and which mark separates its
 * parameters. The single-kind questions go through find, which uses the kind number as a position
 * in the table, and each turns find's null into a harmless answer, so their callers need no range
 * test of their own. withTrait, begin and end walk the table itself, in kind order. Nothing here
 * changes at run time; a kind's behaviour is altered by editing its row, which must stay at its
 * place.
 */
#include "project/core/RuleKinds.h"

#include "platform/rtl/TextMarks.h"

#include <array>

namespace {

// The separator of nearly all rows, and also what paramSeparator answers for a number that is no
// kind. The three short names keep the table's last column narrow; the characters themselves are
// defined in TextMarks.h, so a change there changes the separator of every row that uses the mark.
constexpr QChar T4 = plat::marks::TokenEnd;
// Used by one row only, kind 1 (CopyFields). Code that handles the parameters of several kinds
// therefore cannot assume one fixed mark and has to ask paramSeparator with the kind in hand.
constexpr QChar T5 = plat::marks::JoinMark;
// Used by two rows, kinds 41 (InitialFilter) and 46 (ColorAlert). Kind 42, which is found inside
// the parameters of kind 41, has the other mark, T4, so the inner and the outer level do not share
// a separator.
constexpr QChar T3 = plat::marks::LineBreak;

using E = RuleEditor;

// The two traits shared by six rows: kinds 5, 6, 48, 49, 50 and 51. They stay separate bits
// because neither implies the other: kinds 55, 61, 67 and 71 have rkMacro alone, and kind 46 has
// rkNoFieldUsage without being a macro. Kind 71 shows why this matters, since its origin text is a
// field. A new macro kind takes this constant only when both traits are true of it.
constexpr unsigned MacroFieldless = rkMacro | rkNoFieldUsage;

// clang-format off
const std::array<RuleKindInfo, 73> kTable = { {
    { kindNumber(RuleKind::CopyFields),
      "copy origin field(s) into a destination field, with the kind-1 options", rtRecord,
      "field lists: drag or add button (AddRegola)", E::FieldOrder,
      "WriteRegolaSingle; batch path", "kind-1 options; single-field writer", rkNone, T5 },
    { kindNumber(RuleKind::Unused2),
      "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { kindNumber(RuleKind::Renumber),
      "renumber a counter field after the import", rtEnd, "TMacroRegoleDlg",
      E::MacroWindow, "WriteRegolaRinumera", "renumbering writer", rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::ContentCondition),
      "content condition: write a value when the origin field meets a condition", rtRecord,
      "TRegoleAvDlg", E::Advanced, "WriteRegolaContenuto", "advanced-rule dialog", rkNone, T4 },
    { kindNumber(RuleKind::EmptyDestination),
      "empty the destination table before the import (once per phase)", rtStart,
      "AddMacroRegola (macro window, main menu, phase wizard)", E::Nothing, "EmpyDB",
      "origin text = caption",
      MacroFieldless | rkOncePerPhase | rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::ExtraRecord),
      "add a further destination record for the origin record", rtRecord,
      "AddMacroRegola (macro window)", E::Nothing, "record loop", "origin text = caption",
      MacroFieldless | rkNotInJsonExport | rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::MixedText),
      "mixed text: numbers, characters, series, file name or path of the origin", rtRecord,
      "TRegoleAvDlg", E::Advanced, "WriteRegolaTestoMisto", "advanced-rule dialog", rkNone, T4 },
    { kindNumber(RuleKind::AutoIncrement),
      "auto-increment value", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaAutoInc",
      "advanced-rule dialog", rkNone, T4 },
    { kindNumber(RuleKind::Increment),
      "increment by a value", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaIncrementa",
      "advanced-rule dialog", rkNone, T4 },
    { kindNumber(RuleKind::FixedValue),
      "fixed value", rtRecord, "TRegoleAvDlg, TSetValFisso_DLG", E::Advanced,
      "WriteRegolaFisso", "advanced-rule dialog; fixed-value dialog", rkNone, T4 },
    { kindNumber(RuleKind::DiscardExisting),
      "discard the origin record when its value is already in a destination field", rtRecord,
      "TMacroRegoleDlg", E::MacroWindow, "CheckScarta", "discard test", rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::Conversion),
      "conversion rule", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaConverti",
      "advanced-rule dialog", rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::AcceptOrigin),
      "accept the origin record only when a condition on an origin field holds", rtRecord,
      "TAcccettaRecordDlg, TRegoleAvDlg", E::Advanced, "CheckAccetta", "accept-record dialog",
      rkNone, T4 },
    { kindNumber(RuleKind::AcceptDestination),
      "save the destination record only when a condition on a destination field holds",
      rtRecord, "TAcccettaRecordDlg", E::AcceptRecord, "CheckAccettaDest",
      "accept-record dialog", rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::CopyPart),
      "copy a part of the text into another position", rtRecord,
      "none (arrives only with stored rules)", E::Advanced, "WriteRegolaBreve", "record engine",
      rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::Substring),
      "substring between delimiters", rtRecord, "TRegoleAvDlg", E::Advanced,
      "WriteRegolaSottoStringa", "advanced-rule dialog", rkNone, T4 },
    { kindNumber(RuleKind::Lookup),
      "lookup: read a value from a lookup table by key (with its sub-rules)", rtRecord,
      "TRegoleAvDlg (lookup page)", E::Advanced, "WriteRegolaLookup",
      "advanced-rule dialog; lookup rule editing", rkLookupHead, T4 },
    { kindNumber(RuleKind::LookupField),
      "further field returned by a lookup", rtLookup,
      "the lookup window's field list (AddRegolaLookupFieldChild)", E::Nothing,
      "WriteSubRegoleLookup", "lookup rule editing",
      rkLookupSubRule | rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::AddField),
      "add a field to the destination table", rtLoad, "TAddColonneDlg", E::Nothing,
      "CheckRegoleNewFields", "data grid", rkNone, T4 },
    { kindNumber(RuleKind::Formula),
      "arithmetic formula", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaFormula",
      "advanced-rule dialog", rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::DeleteDuplicatesAtEnd),
      "delete duplicate destination records after the import", rtEnd, "TMacroRegoleDlg",
      E::MacroWindow, "WriteRegolaCheckDupFine", "closing duplicate check",
      rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::Replace),
      "replace text", rtRecord, "TReplace_Dlg", E::Replace, "WriteReplaceOrigine",
      "replace dialog", rkNone, T4 },
    { kindNumber(RuleKind::Formats),
      "date, time and number formats of the origin", rtStart | rtRecord, "TMacroRegoleDlg",
      E::MacroWindow, "format settings of the run", "run preparation", rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::DeleteChars),
      "delete characters", rtRecord, "TReplace_Dlg", E::Replace, "WriteDeleteStringOrigine",
      "replace dialog", rkNone, T4 },
    { kindNumber(RuleKind::CutText),
      "cut the text at a position", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteTerminaStringOrigine", "replace dialog", rkNone, T4 },
    { kindNumber(RuleKind::Demo),
      "demo setting of a field", rtRecord, "origin field list menu", E::Nothing,
      "WriteRegolaDemo", "record engine", rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::LookupReplace),
      "replace text inside a lookup", rtLookup, "TReplace_Dlg from the lookup window",
      E::LookupReplace, "WriteSubRegoleLookup", "replace dialog; lookup rule editing",
      rkLookupSubRule, T4 },
    { kindNumber(RuleKind::LookupDeleteChars),
      "delete characters inside a lookup", rtLookup, "TReplace_Dlg from the lookup window",
      E::LookupReplace, "WriteSubRegoleLookup", "replace dialog; lookup rule editing",
      rkLookupSubRule, T4 },
    { kindNumber(RuleKind::LookupCutText),
      "cut text inside a lookup", rtLookup, "TReplace_Dlg from the lookup window",
      E::LookupReplace, "WriteSubRegoleLookup", "replace dialog; lookup rule editing",
      rkLookupSubRule, T4 },
    { kindNumber(RuleKind::ExtractBetween),
      "extract the text between two markers", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteEstraiStringOrigine", "replace dialog", rkNone, T4 },
    // Listed for the record loop, whose writer for it does nothing; it belongs to its lookup
    // group like kinds 27 to 29.
    { kindNumber(RuleKind::LookupExtractBetween),
      "extract the text between two markers inside a lookup", rtRecord,
      "TReplace_Dlg from the lookup window", E::LookupReplace, "WriteEstraiStringOrigineLookup",
      "replace dialog; lookup rule editing", rkLookupSubRule | rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::OriginFilter),
      "filter the origin records", rtStart, "TMacroRegoleDlg", E::MacroWindow,
      "origin filter", "run preparation", rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::KeyUpdate),
      "update or delete destination records by key fields instead of appending",
      rtStart | rtRecord, "TMacroRegoleDlg", E::MacroWindow, "key update", "run preparation",
      rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::JsonFile),
      "write the destination as a JSON file (and send it by FTP)", rtEnd, "TMacroRegoleDlg",
      E::MacroWindow, "JSON file and upload", "run closing", rkNotInJsonExport, T4 },
    { kindNumber(RuleKind::DecimalSeparator),
      "decimal separator of the origin", rtStart, "TMacroRegoleDlg", E::MacroWindow,
      "format settings of the run", "run preparation", rkNone, T4 },
    { kindNumber(RuleKind::CopyFromNext),
      "copy a value from a following origin record", rtStart, "TCopyNextRec",
      E::CopyNextRecord, "FixOrigine", "copy-from-following-records dialog", rkNone, T4 },
    { kindNumber(RuleKind::CopyIntoFollowing),
      "copy a value into following origin records by condition", rtStart, "TCopyNextRec",
      E::CopyNextRecord, "CopyFieldOrigine", "copy-from-following-records dialog", rkNone, T4 },
    { kindNumber(RuleKind::StartQuery),
      "query run at the start of the import", rtStart,
      "TMacroRegoleDlg; the query editor's save-as-rule command", E::MacroWindow, "start query",
      "run preparation", rkNone, T4 },
    { kindNumber(RuleKind::EndQuery),
      "query run at the end of the import", rtEnd,
      "TMacroRegoleDlg; the query editor's save-as-rule command", E::MacroWindow, "end query",
      "run closing", rkNone, T4 },
    { kindNumber(RuleKind::PadText),
      "complete the text to a length on the left or right", rtRecord, "TReplace_Dlg",
      E::Replace, "WriteAppendStringOrigine", "replace dialog", rkNone, T4 },
    { kindNumber(RuleKind::InitialFilter),
      "initial filter of the origin grid", rtLoad,
      "the origin grid's keep-filter-as-rule command", E::FilterText,
      "CheckRegolaFiltroIniziale", "initial filter rules", rkAppliedOnRuleLoad, T3 },
    { kindNumber(RuleKind::GridFilter),
      "the data grid's own filter-rule kind, found only inside kind-41 parameters", rtNone,
      "none", E::Nothing, "data grid", "initial filter rules", rkNotARule, T4 },
    { kindNumber(RuleKind::QueryBeforePost),
      "query run before each destination record is posted or deleted", rtRecord,
      "TMacroRegoleDlg; the query editor's save-as-rule command", E::MacroWindow,
      "WriteRegolaQueryBeforePost", "query rules", rkNone, T4 },
    { kindNumber(RuleKind::QueryAfterPost),
      "query run after each destination record is posted or deleted", rtRecord,
      "TMacroRegoleDlg", E::MacroWindow, "WriteRegolaQueryAfterPost", "query rules", rkNone, T4 },
    { kindNumber(RuleKind::FormatValue),
      "format a value with a format specifier", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteRegolaFormat", "replace dialog", rkForcesRecordLoop, T4 },
    { kindNumber(RuleKind::ColorAlert),
      "colour alert in the origin or destination grid", rtLoad, "TAlertDlg", E::Nothing,
      "CheckRegolaColorAlertIniziale, GetRulesColorAlert", "colour-alert rules",
      rkNoFieldUsage | rkAppliedOnRuleLoad, T3 },
    { kindNumber(RuleKind::TableName),
      "write the origin table name into a destination field", rtRecord,
      "destination field list menu (AddRegolaNomeTabella)", E::Nothing, "WriteRegolaTableName",
      "origin and parameters \"NULL\"", rkNone, T4 },
    { kindNumber(RuleKind::EmptyDestinationMulti),
      "empty the destination table when a multi-phase or multi-file import starts", rtStart,
      "AddMacroRegola (macro window)", E::Nothing, "CheckCancelDestMultiImport",
      "origin text = caption", MacroFieldless | rkOncePerPhase, T4 },
    { kindNumber(RuleKind::DeleteOriginFile),
      "delete the origin file after the import", rtEnd, "AddMacroRegola (macro window)",
      E::Nothing, "closing actions", "run closing", MacroFieldless, T4 },
    { kindNumber(RuleKind::ChangeOriginExtension),
      "change the extension of the origin file after the import", rtEnd,
      "AddMacroRegola (macro window)", E::Nothing, "closing actions", "run closing",
      MacroFieldless, T4 },
    { kindNumber(RuleKind::MoveOriginFile),
      "move the origin file after the import", rtEnd, "AddMacroRegola (macro window)",
      E::Nothing, "closing actions", "run closing", MacroFieldless, T4 },
    { kindNumber(RuleKind::RestKeyFields),
      "key fields for updates of a remote or REST destination", rtLoad, "TWebkeys",
      E::RestKeyFields, "CheckKeyUpdateFields", "key-field dialog", rkAppliedOnRuleLoad, T4 },
    { kindNumber(RuleKind::ShownFields),
      "fields shown or hidden in the origin and destination field lists", rtLoad,
      "TShowHide_dlg", E::ShownFields, "CheckHideShowFields", "shown-fields dialog",
      rkAppliedOnRuleLoad, T4 },
    { kindNumber(RuleKind::RestProfiles),
      "REST profile of the origin and of the destination", rtLoad, "TProfili_Rest_dlg",
      E::RestProfile, "CheckProfiloRest",
      "origin text = origin profile, destination text = destination profile, \" \" for none",
      rkNone, T4 },
    { kindNumber(RuleKind::ApplyRestUpdates),
      "apply the pending changes of a REST destination after the import", rtEnd,
      "AddMacroRegola (macro window); the rule list's menu", E::Nothing,
      "CheckApplyUpdatesChange", "none", rkMacro, T4 },
    { kindNumber(RuleKind::LetterCase),
      "lower case, upper case or capitalised", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteRegolaConvertMinMan", "replace dialog", rkNone, T4 },
    { kindNumber(RuleKind::QueryParam),
      "value of a query or stored-procedure parameter", rtLoad, "AddRegolaQueryParam",
      E::QueryParam, "GetParamQuery", "query parameters", rkNone, T4 },
    { kindNumber(RuleKind::Unused58),
      "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { kindNumber(RuleKind::Unused59),
      "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { kindNumber(RuleKind::Unused60),
      "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { kindNumber(RuleKind::AskOriginDatabase),
      "ask for the origin database file when the phase is loaded", rtLoad,
      "AddMacroRegola (macro window)", E::Nothing, "CheckRegolaCheckPathDBOrg", "record engine",
      rkMacro, T4 },
    { kindNumber(RuleKind::SaveAsText),
      "save the result as a delimited text file after the import", rtEnd, "TMacroRegoleDlg",
      E::Nothing, "CheckSaveFileAfterImport", "record engine", rkNone, T4 },
    { kindNumber(RuleKind::Analysis),
      "data analysis: the phase is an analysis project", rtLoad, "TAnalisiDBGriglia",
      E::Analysis, "CheckAnalisi", "query parameters and analysis projects", rkNone, T4 },
    { kindNumber(RuleKind::StoredProcScript),
      "script run before or after a stored procedure (query editor only)", rtNone,
      "TRulesQueryM", E::Nothing, "the query editor's stored-procedure events", "SQL editor",
      rkNone, T4 },
    { kindNumber(RuleKind::RecordViewNames),
      "field-name mapping of the record view (record view only)", rtNone, "TVerticalGrid",
      E::Nothing, "TVerticalGrid", "table tree and import helpers", rkNone, T4 },
    { kindNumber(RuleKind::Series),
      "extract a series", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteSerie",
      "advanced-rule dialog; series writer", rkNone, T4 },
    { kindNumber(RuleKind::SaveOriginChanges),
      "save the changes of the origin after the import", rtEnd,
      "AddMacroRegola (macro window)", E::Nothing, "TImporter::SaveChange on the origin", "none",
      rkMacro, T4 },
    { kindNumber(RuleKind::LookupAccept),
      "accept or discard the record by a lookup", rtRecord, "TRegoleAvDlg (lookup page)",
      E::Advanced, "CheckLookAccetta", "advanced-rule dialog; lookup rule editing",
      rkLookupHead, T4 },
    { kindNumber(RuleKind::Expression),
      "expression rule", rtRecord, "TExpressin_dlg", E::Expression,
      "WriteRegolaExpression", "expression writer", rkNone, T4 },
    { kindNumber(RuleKind::Unused70),
      "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { kindNumber(RuleKind::RepeatLast),
      "when the origin field is empty, repeat the last value written", rtRecord | rtBatchOnly,
      "AddMacroRegola (macro window)", E::MacroWindow, "batch rule translation",
      "origin text = field", rkMacro, T4 },
    { kindNumber(RuleKind::DestinationScript),
      "script run on the destination instead of the record loop", rtStart,
      "TMacroRegoleDlg", E::MacroWindow, "destination script", "run preparation", rkNone, T4 },
    { kindNumber(RuleKind::ScriptParam),
      "value of a named parameter of the destination script", rtStart, "TMacroRegoleDlg",
      E::MacroWindow, "TImporter::ExecuteScript",
      "origin text = parameter name, parameters = value", rkNone, T4 },
} };
// clang-format on

} // namespace

// The shared lookup behind has, actsAt, editor and paramSeparator. It returns null for a number
// outside the known kinds, which can come in with stored rules, and otherwise a pointer into the
// constant table that stays valid for the whole run and is not the caller's to free. A number
// marked rkUnused, such as 58, is inside the range and does give a row, so a non-null answer does
// not mean that the kind is in use.
const RuleKindInfo* RuleKinds::find(TTipoRegola kind)
{
    // Must come before the index is worked out, since the array access below does no checking of
    // its own. Both limits are inclusive: the kind equal to Last still has a row, and the number
    // after it has none.
    if (kind < First || kind > Last)
        return nullptr;
    // The position alone decides the row; its kind column is not compared with the argument. This
    // works while the rows stand in ascending order without gaps, First is the number of the first
    // row (1) and Last that of the last (73). Kind 41 then lands on index 40, the InitialFilter
    // row. A kind added to the enum needs its row at the end of the table, a larger array size and
    // a matching Last, all in the same change.
    return &kTable[std::size_t(kind - First)];
}

// Tells whether a kind carries a trait, by masking the row's trait bits. For kind 5
// (EmptyDestination) the answer is true for rkMacro, rkNoFieldUsage, rkOncePerPhase and
// rkNotInJsonExport, and false for rkLookupHead. A number that is no kind has no traits, so the
// answer is false there as well.
bool RuleKinds::has(TTipoRegola kind, RuleTrait trait)
{
    // Null for an unknown number, so the pointer has to be tested before traits is read.
    const RuleKindInfo* info = find(kind);
    // The order of the two tests matters: && stops at a null row before the member is touched. One
    // common bit is enough for true, so a mask of several traits would ask for any of them and not
    // for all; to require two traits, call this twice.
    return info && (info->traits & trait) != 0;
}

// Tells whether a kind acts at a given moment of a run. The moments are bits because a kind may
// have more than one: kinds 23 (Formats) and 33 (KeyUpdate) are marked for both the start and the
// record, so code that gathers the kinds of one moment will meet them at each. Unknown numbers act
// at no moment.
bool RuleKinds::actsAt(TTipoRegola kind, RuleTiming timing)
{
    // Goes through find instead of indexing the table, so that the range test is kept in one
    // place.
    const RuleKindInfo* info = find(kind);
    // Reads only the bit asked for and says nothing of the others. Kind 71 (RepeatLast) is marked
    // rtRecord | rtBatchOnly, so a question about rtRecord is answered with true although only the
    // batch path performs it; a caller that works for the record loop has to ask about rtBatchOnly
    // as well.
    return info && (info->when & timing) != 0;
}

// Names the editor that belongs to a kind. It does not promise that the editor can be opened: kind
// 15 (CopyPart) gives Advanced here, while its row in RuleKindPaths.cpp says NotBuilt, and that
// table is the one to ask before opening anything.
RuleEditor RuleKinds::editor(TTipoRegola kind)
{
    // Rows of the unused kinds are found too and hold Nothing themselves, so they end in the same
    // answer as a number outside the table.
    const RuleKindInfo* info = find(kind);
    // Nothing serves two cases, a number that is no kind and a kind without an editor, such as 49
    // (DeleteOriginFile). A caller that has to tell them apart must use find.
    return info ? info->editor : RuleEditor::Nothing;
}

// Gives the mark that stands between the parts of a kind's parameter text. Writing and reading a
// rule's parameters must both use the mark of the same kind, or the text is cut at the wrong
// places: kind 1 gives T5, kinds 41 and 46 give T3, the others T4.
QChar RuleKinds::paramSeparator(TTipoRegola kind)
{
    // The mark belongs to the row, so a kind that changes its separator does so in the table;
    // parameters already stored with the former mark would then no longer split.
    const RuleKindInfo* info = find(kind);
    // An unknown number gets T4, the mark most rows have, so the caller always receives a real
    // separator and never an empty character. The answer therefore does not show whether the kind
    // exists.
    return info ? info->paramSeparator : T4;
}

// Collects the numbers of the kinds that carry a trait. They come out in table order, which is
// ascending: rkLookupHead gives 17 and 68, rkLookupSubRule gives 18, 27, 28, 29 and 31, and
// rkUnused gives 2, 58, 59, 60 and 70. Each call walks the whole table and builds a new list, so a
// caller in a loop over records does better to keep the result or to use has.
QList<TTipoRegola> RuleKinds::withTrait(RuleTrait trait)
{
    QList<TTipoRegola> out;
    // Takes the number from the row's kind column, not from its position, unlike find. The two
    // agree only while each row stands at its own place. As in has, one common bit is enough, and
    // a kind is listed once even when several bits match.
    for (const RuleKindInfo& info : kTable)
        if (info.traits & trait)
            out.append(info.kind);
    // Empty when no row has the trait; otherwise the list is the caller's own and may be changed
    // without touching the table.
    return out;
}

// Start of a walk over all rows, meant to be paired with end. The walk includes the unused kinds
// and kind 42, which is no rule by itself, so a caller that wants only real rules skips the rows
// marked rkUnused or rkNotARule.
const RuleKindInfo* RuleKinds::begin()
{
    // Points to the row of kind 1. The rows lie side by side in the array, so a plain pointer can
    // serve as the iterator.
    return kTable.data();
}

// Closes the range that begin opens. It points just behind the row of kind 73 and may be compared
// with but not read through.
const RuleKindInfo* RuleKinds::end()
{
    // Computed from the array's size and not from Last, so a walk covers the declared array even
    // where find's limits would be narrower; the two must be kept equal for both to see the same
    // kinds.
    return kTable.data() + kTable.size();
}
