#include "project/core/RuleKinds.h"

#include "platform/rtl/TextMarks.h"

#include <array>

namespace {

constexpr QChar T4 = plat::marks::TokenEnd;
constexpr QChar T5 = plat::marks::JoinMark;
constexpr QChar T3 = plat::marks::LineBreak;

using E = RuleEditor;

constexpr unsigned MacroFieldless = rkMacro | rkNoFieldUsage;

// clang-format off
const std::array<RuleKindInfo, 73> kTable = { {
    { 1, "copy origin field(s) into a destination field, with the kind-1 options", rtRecord,
      "field lists: drag or add button (AddRegola)", E::FieldOrder,
      "WriteRegolaSingle; batch path", "kind-1 options; single-field writer", rkNone, T5 },
    { 2, "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { 3, "renumber a counter field after the import", rtEnd, "TMacroRegoleDlg",
      E::MacroWindow, "WriteRegolaRinumera", "renumbering writer", rkNotInJsonExport, T4 },
    { 4, "content condition: write a value when the origin field meets a condition", rtRecord,
      "TRegoleAvDlg", E::Advanced, "WriteRegolaContenuto", "advanced-rule dialog", rkNone, T4 },
    { 5, "empty the destination table before the import (once per phase)", rtStart,
      "AddMacroRegola (macro window, main menu, phase wizard)", E::Nothing, "EmpyDB",
      "origin text = caption",
      MacroFieldless | rkOncePerPhase | rkNotInJsonExport, T4 },
    { 6, "add a further destination record for the origin record", rtRecord,
      "AddMacroRegola (macro window)", E::Nothing, "record loop", "origin text = caption",
      MacroFieldless | rkNotInJsonExport | rkForcesRecordLoop, T4 },
    { 7, "mixed text: numbers, characters, series, file name or path of the origin", rtRecord,
      "TRegoleAvDlg", E::Advanced, "WriteRegolaTestoMisto", "advanced-rule dialog", rkNone, T4 },
    { 8, "auto-increment value", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaAutoInc",
      "advanced-rule dialog", rkNone, T4 },
    { 9, "increment by a value", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaIncrementa",
      "advanced-rule dialog", rkNone, T4 },
    { 10, "fixed value", rtRecord, "TRegoleAvDlg, TSetValFisso_DLG", E::Advanced,
      "WriteRegolaFisso", "advanced-rule dialog; fixed-value dialog", rkNone, T4 },
    { 11, "discard the origin record when its value is already in a destination field", rtRecord,
      "TMacroRegoleDlg", E::MacroWindow, "CheckScarta", "discard test", rkNotInJsonExport, T4 },
    { 12, "conversion rule", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaConverti",
      "advanced-rule dialog", rkForcesRecordLoop, T4 },
    { 13, "accept the origin record only when a condition on an origin field holds", rtRecord,
      "TAcccettaRecordDlg, TRegoleAvDlg", E::Advanced, "CheckAccetta", "accept-record dialog",
      rkNone, T4 },
    { 14, "save the destination record only when a condition on a destination field holds",
      rtRecord, "TAcccettaRecordDlg", E::AcceptRecord, "CheckAccettaDest",
      "accept-record dialog", rkForcesRecordLoop, T4 },
    { 15, "copy a part of the text into another position", rtRecord,
      "none (arrives only with stored rules)", E::Advanced, "WriteRegolaBreve", "record engine",
      rkForcesRecordLoop, T4 },
    { 16, "substring between delimiters", rtRecord, "TRegoleAvDlg", E::Advanced,
      "WriteRegolaSottoStringa", "advanced-rule dialog", rkNone, T4 },
    { 17, "lookup: read a value from a lookup table by key (with its sub-rules)", rtRecord,
      "TRegoleAvDlg (lookup page)", E::Advanced, "WriteRegolaLookup",
      "advanced-rule dialog; lookup rule editing", rkLookupHead, T4 },
    { 18, "further field returned by a lookup", rtLookup,
      "the lookup window's field list (AddRegolaLookupFieldChild)", E::Nothing,
      "WriteSubRegoleLookup", "lookup rule editing",
      rkLookupSubRule | rkForcesRecordLoop, T4 },
    { 19, "add a field to the destination table", rtLoad, "TAddColonneDlg", E::Nothing,
      "CheckRegoleNewFields", "data grid", rkNone, T4 },
    { 20, "arithmetic formula", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteRegolaFormula",
      "advanced-rule dialog", rkForcesRecordLoop, T4 },
    { 21, "delete duplicate destination records after the import", rtEnd, "TMacroRegoleDlg",
      E::MacroWindow, "WriteRegolaCheckDupFine", "closing duplicate check",
      rkNotInJsonExport, T4 },
    { 22, "replace text", rtRecord, "TReplace_Dlg", E::Replace, "WriteReplaceOrigine",
      "replace dialog", rkNone, T4 },
    { 23, "date, time and number formats of the origin", rtStart | rtRecord, "TMacroRegoleDlg",
      E::MacroWindow, "format settings of the run", "run preparation", rkNotInJsonExport, T4 },
    { 24, "delete characters", rtRecord, "TReplace_Dlg", E::Replace, "WriteDeleteStringOrigine",
      "replace dialog", rkNone, T4 },
    { 25, "cut the text at a position", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteTerminaStringOrigine", "replace dialog", rkNone, T4 },
    { 26, "demo setting of a field", rtRecord, "origin field list menu", E::Nothing,
      "WriteRegolaDemo", "record engine", rkNotInJsonExport, T4 },
    { 27, "replace text inside a lookup", rtLookup, "TReplace_Dlg from the lookup window",
      E::LookupReplace, "WriteSubRegoleLookup", "replace dialog; lookup rule editing",
      rkLookupSubRule, T4 },
    { 28, "delete characters inside a lookup", rtLookup, "TReplace_Dlg from the lookup window",
      E::LookupReplace, "WriteSubRegoleLookup", "replace dialog; lookup rule editing",
      rkLookupSubRule, T4 },
    { 29, "cut text inside a lookup", rtLookup, "TReplace_Dlg from the lookup window",
      E::LookupReplace, "WriteSubRegoleLookup", "replace dialog; lookup rule editing",
      rkLookupSubRule, T4 },
    { 30, "extract the text between two markers", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteEstraiStringOrigine", "replace dialog", rkNone, T4 },
    // Listed for the record loop, whose writer for it does nothing; it belongs to its lookup
    // group like kinds 27 to 29.
    { 31, "extract the text between two markers inside a lookup", rtRecord,
      "TReplace_Dlg from the lookup window", E::LookupReplace, "WriteEstraiStringOrigineLookup",
      "replace dialog; lookup rule editing", rkLookupSubRule | rkForcesRecordLoop, T4 },
    { 32, "filter the origin records", rtStart, "TMacroRegoleDlg", E::MacroWindow,
      "origin filter", "run preparation", rkNotInJsonExport, T4 },
    { 33, "update or delete destination records by key fields instead of appending",
      rtStart | rtRecord, "TMacroRegoleDlg", E::MacroWindow, "key update", "run preparation",
      rkNotInJsonExport, T4 },
    { 34, "write the destination as a JSON file (and send it by FTP)", rtEnd, "TMacroRegoleDlg",
      E::MacroWindow, "JSON file and upload", "run closing", rkNotInJsonExport, T4 },
    { 35, "decimal separator of the origin", rtStart, "TMacroRegoleDlg", E::MacroWindow,
      "format settings of the run", "run preparation", rkNone, T4 },
    { 36, "copy a value from a following origin record", rtStart, "TCopyNextRec",
      E::CopyNextRecord, "FixOrigine", "copy-from-following-records dialog", rkNone, T4 },
    { 37, "copy a value into following origin records by condition", rtStart, "TCopyNextRec",
      E::CopyNextRecord, "CopyFieldOrigine", "copy-from-following-records dialog", rkNone, T4 },
    { 38, "query run at the start of the import", rtStart,
      "TMacroRegoleDlg; the query editor's save-as-rule command", E::MacroWindow, "start query",
      "run preparation", rkNone, T4 },
    { 39, "query run at the end of the import", rtEnd,
      "TMacroRegoleDlg; the query editor's save-as-rule command", E::MacroWindow, "end query",
      "run closing", rkNone, T4 },
    { 40, "complete the text to a length on the left or right", rtRecord, "TReplace_Dlg",
      E::Replace, "WriteAppendStringOrigine", "replace dialog", rkNone, T4 },
    { 41, "initial filter of the origin grid", rtLoad,
      "the origin grid's keep-filter-as-rule command", E::FilterText,
      "CheckRegolaFiltroIniziale", "initial filter rules", rkAppliedOnRuleLoad, T3 },
    { 42, "the data grid's own filter-rule kind, found only inside kind-41 parameters", rtNone,
      "none", E::Nothing, "data grid", "initial filter rules", rkNotARule, T4 },
    { 43, "query run before each destination record is posted or deleted", rtRecord,
      "TMacroRegoleDlg; the query editor's save-as-rule command", E::MacroWindow,
      "WriteRegolaQueryBeforePost", "query rules", rkNone, T4 },
    { 44, "query run after each destination record is posted or deleted", rtRecord,
      "TMacroRegoleDlg", E::MacroWindow, "WriteRegolaQueryAfterPost", "query rules", rkNone, T4 },
    { 45, "format a value with a format specifier", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteRegolaFormat", "replace dialog", rkForcesRecordLoop, T4 },
    { 46, "colour alert in the origin or destination grid", rtLoad, "TAlertDlg", E::Nothing,
      "CheckRegolaColorAlertIniziale, GetRulesColorAlert", "colour-alert rules",
      rkNoFieldUsage | rkAppliedOnRuleLoad, T3 },
    { 47, "write the origin table name into a destination field", rtRecord,
      "destination field list menu (AddRegolaNomeTabella)", E::Nothing, "WriteRegolaTableName",
      "origin and parameters \"NULL\"", rkNone, T4 },
    { 48, "empty the destination table when a multi-phase or multi-file import starts", rtStart,
      "AddMacroRegola (macro window)", E::Nothing, "CheckCancelDestMultiImport",
      "origin text = caption", MacroFieldless | rkOncePerPhase, T4 },
    { 49, "delete the origin file after the import", rtEnd, "AddMacroRegola (macro window)",
      E::Nothing, "closing actions", "run closing", MacroFieldless, T4 },
    { 50, "change the extension of the origin file after the import", rtEnd,
      "AddMacroRegola (macro window)", E::Nothing, "closing actions", "run closing",
      MacroFieldless, T4 },
    { 51, "move the origin file after the import", rtEnd, "AddMacroRegola (macro window)",
      E::Nothing, "closing actions", "run closing", MacroFieldless, T4 },
    { 52, "key fields for updates of a remote or REST destination", rtLoad, "TWebkeys",
      E::RestKeyFields, "CheckKeyUpdateFields", "key-field dialog", rkAppliedOnRuleLoad, T4 },
    { 53, "fields shown or hidden in the origin and destination field lists", rtLoad,
      "TShowHide_dlg", E::ShownFields, "CheckHideShowFields", "shown-fields dialog",
      rkAppliedOnRuleLoad, T4 },
    { 54, "REST profile of the origin and of the destination", rtLoad, "TProfili_Rest_dlg",
      E::Nothing, "CheckProfiloRest",
      "origin text = origin profile, destination text = destination profile, \" \" for none",
      rkNone, T4 },
    { 55, "apply the pending changes of a REST destination after the import", rtEnd,
      "AddMacroRegola (macro window); the rule list's menu", E::Nothing,
      "CheckApplyUpdatesChange", "none", rkMacro, T4 },
    { 56, "lower case, upper case or capitalised", rtRecord, "TReplace_Dlg", E::Replace,
      "WriteRegolaConvertMinMan", "replace dialog", rkNone, T4 },
    { 57, "value of a query or stored-procedure parameter", rtLoad, "AddRegolaQueryParam",
      E::QueryParam, "GetParamQuery", "query parameters", rkNone, T4 },
    { 58, "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { 59, "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { 60, "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { 61, "ask for the origin database file when the phase is loaded", rtLoad,
      "AddMacroRegola (macro window)", E::Nothing, "CheckRegolaCheckPathDBOrg", "record engine",
      rkMacro, T4 },
    { 62, "save the result as a delimited text file after the import", rtEnd, "TMacroRegoleDlg",
      E::Nothing, "CheckSaveFileAfterImport", "record engine", rkNone, T4 },
    { 63, "data analysis: the phase is an analysis project", rtLoad, "TAnalisiDBGriglia",
      E::Analysis, "CheckAnalisi", "query parameters and analysis projects", rkNone, T4 },
    { 64, "script run before or after a stored procedure (query editor only)", rtNone,
      "TRulesQueryM", E::Nothing, "the query editor's stored-procedure events", "SQL editor",
      rkNone, T4 },
    { 65, "field-name mapping of the record view (record view only)", rtNone, "TVerticalGrid",
      E::Nothing, "TVerticalGrid", "table tree and import helpers", rkNone, T4 },
    { 66, "extract a series", rtRecord, "TRegoleAvDlg", E::Advanced, "WriteSerie",
      "advanced-rule dialog; series writer", rkNone, T4 },
    { 67, "save the changes of the origin after the import", rtEnd,
      "AddMacroRegola (macro window)", E::Nothing, "TImporter::SaveChange on the origin", "none",
      rkMacro, T4 },
    { 68, "accept or discard the record by a lookup", rtRecord, "TRegoleAvDlg (lookup page)",
      E::Advanced, "CheckLookAccetta", "advanced-rule dialog; lookup rule editing",
      rkLookupHead, T4 },
    { 69, "expression rule", rtRecord, "TExpressin_dlg", E::Expression,
      "WriteRegolaExpression", "expression writer", rkNone, T4 },
    { 70, "not used", rtNone, "none", E::Nothing, "none", "none", rkUnused, T4 },
    { 71, "when the origin field is empty, repeat the last value written", rtRecord | rtBatchOnly,
      "AddMacroRegola (macro window)", E::MacroWindow, "batch rule translation",
      "origin text = field", rkMacro, T4 },
    { 72, "script run on the destination instead of the record loop", rtStart,
      "TMacroRegoleDlg", E::MacroWindow, "destination script", "run preparation", rkNone, T4 },
    { 73, "value of a named parameter of the destination script", rtStart, "TMacroRegoleDlg",
      E::MacroWindow, "TImporter::ExecuteScript",
      "origin text = parameter name, parameters = value", rkNone, T4 },
} };
// clang-format on

} // namespace

const RuleKindInfo* RuleKinds::find(TTipoRegola kind)
{
    if (kind < First || kind > Last)
        return nullptr;
    return &kTable[std::size_t(kind - First)];
}

bool RuleKinds::has(TTipoRegola kind, RuleTrait trait)
{
    const RuleKindInfo* info = find(kind);
    return info && (info->traits & trait) != 0;
}

bool RuleKinds::actsAt(TTipoRegola kind, RuleTiming timing)
{
    const RuleKindInfo* info = find(kind);
    return info && (info->when & timing) != 0;
}

RuleEditor RuleKinds::editor(TTipoRegola kind)
{
    const RuleKindInfo* info = find(kind);
    return info ? info->editor : RuleEditor::Nothing;
}

QChar RuleKinds::paramSeparator(TTipoRegola kind)
{
    const RuleKindInfo* info = find(kind);
    return info ? info->paramSeparator : T4;
}

QList<TTipoRegola> RuleKinds::withTrait(RuleTrait trait)
{
    QList<TTipoRegola> out;
    for (const RuleKindInfo& info : kTable)
        if (info.traits & trait)
            out.append(info.kind);
    return out;
}

const RuleKindInfo* RuleKinds::begin()
{
    return kTable.data();
}

const RuleKindInfo* RuleKinds::end()
{
    return kTable.data() + kTable.size();
}
