/*
 * Keeps one constant row for each rule kind and hands a row out by its stored number. The position
 * in the table is the key: the row of kind n stands at index n - 1, so a lookup is a range test
 * and one array access, with no search. Rows are built with kindNumber so that their first column
 * stays tied to the RuleKind names, but nothing compares that column with the position. The table
 * is private to this source and constant, so find is the way to reach it and the rows can be
 * shared freely by all callers.
 */
#include "project/core/RuleKindPaths.h"

#include <array>

namespace rulekindpaths {
namespace {

using L = LoopPath;
using B = BatchPath;
using W = RuleWords;
using E = EditorPath;
using O = OriginReads;

// clang-format off
const std::array<RuleKindPath, 73> kPaths = { {
    { kindNumber(RuleKind::CopyFields), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::Unused2), L::Elsewhere, B::Carried, W::None, E::None, O::Whole },
    { kindNumber(RuleKind::Renumber), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::ContentCondition), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::EmptyDestination), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Once },
    { kindNumber(RuleKind::ExtraRecord), L::Writer, B::RecordLoop, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::MixedText), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::AutoIncrement), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::Increment), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::FixedValue), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::DiscardExisting), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::Conversion), L::Writer, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::AcceptOrigin), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::AcceptDestination), L::Writer, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::CopyPart), L::Writer, B::RecordLoop, W::Drawn, E::NotBuilt, O::Whole },
    { kindNumber(RuleKind::Substring), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::Lookup), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::LookupField), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::AddField), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::Formula), L::Writer, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::DeleteDuplicatesAtEnd), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::Replace), L::Writer, B::RecordStep, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::Formats), L::Writer, B::RecordLoop, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::DeleteChars), L::Writer, B::RecordStep, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::CutText), L::Writer, B::RecordStep, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::Demo), L::Writer, B::RecordLoop, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::LookupReplace), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::LookupDeleteChars), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::LookupCutText), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::ExtractBetween), L::Writer, B::RecordStep, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::LookupExtractBetween), L::Writer, B::RecordLoop, W::None, E::Opens, O::Whole }, // no words yet
    { kindNumber(RuleKind::OriginFilter), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::KeyUpdate), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::JsonFile), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::DecimalSeparator), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::CopyFromNext), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::CopyIntoFollowing), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::StartQuery), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::EndQuery), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::PadText), L::Writer, B::RecordStep, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::InitialFilter), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::GridFilter), L::Elsewhere, B::Carried, W::None, E::None, O::Whole },
    { kindNumber(RuleKind::QueryBeforePost), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::QueryAfterPost), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::FormatValue), L::Writer, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::ColorAlert), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Once },
    { kindNumber(RuleKind::TableName), L::Writer, B::RecordLoop, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::EmptyDestinationMulti), L::Elsewhere, B::RecordLoop, W::Drawn, E::None, O::Once },
    { kindNumber(RuleKind::DeleteOriginFile), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::ChangeOriginExtension), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::MoveOriginFile), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::RestKeyFields), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::ShownFields), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::RestProfiles), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::ApplyRestUpdates), L::Elsewhere, B::RecordLoop, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::LetterCase), L::Writer, B::RecordStep, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::QueryParam), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::Unused58), L::Elsewhere, B::Carried, W::None, E::None, O::Whole },
    { kindNumber(RuleKind::Unused59), L::Elsewhere, B::Carried, W::None, E::None, O::Whole },
    { kindNumber(RuleKind::Unused60), L::Elsewhere, B::Carried, W::None, E::None, O::Whole },
    { kindNumber(RuleKind::AskOriginDatabase), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::SaveAsText), L::Elsewhere, B::RecordLoop, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::Analysis), L::Elsewhere, B::Carried, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::StoredProcScript), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::RecordViewNames), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::Series), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::SaveOriginChanges), L::Elsewhere, B::Carried, W::Drawn, E::None, O::Whole },
    { kindNumber(RuleKind::LookupAccept), L::Writer, B::RecordStep, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::Expression), L::Writer, B::ValueItem, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::Unused70), L::Elsewhere, B::Carried, W::None, E::None, O::Whole },
    { kindNumber(RuleKind::RepeatLast), L::Unavailable, B::Carried, W::Drawn, E::Opens, O::Once },
    { kindNumber(RuleKind::DestinationScript), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
    { kindNumber(RuleKind::ScriptParam), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens, O::Whole },
} };
// clang-format on

} // namespace

// Turns a stored kind number into its row, or into null when the number names no kind. The number
// may come from a project file, a rule file or the clipboard, so a caller has to test the pointer
// before reading a column. The row belongs to the table, lasts as long as the program and must not
// be deleted. For kind 71 (RepeatLast) the caller gets Unavailable for the record loop and Carried
// for the batch path: the one row with Unavailable, a kind whose effect depends on the path the
// phase runs on.
const RuleKindPath* find(TTipoRegola kind)
{
    // Both ends are tested before the subtraction and the cast below. Kind 0 would otherwise
    // become -1 and, as a size_t, an enormous index; kind 74 would read one row past the end. The
    // upper bound comes from the array's size, which is the 73 in its declaration and not the
    // number of rows written out: with too few rows the language fills the rest with zeroed ones,
    // and this test would still let their numbers through. A new kind therefore needs both the
    // larger size and its own row.
    if (kind < 1 || kind > TTipoRegola(kPaths.size()))
        return nullptr;
    // Kinds count from 1 and the array from 0, hence the - 1: kind 22 (Replace) gives index 21,
    // whose columns are Writer, RecordStep, Drawn, Opens and Once, and kind 73 gives index 72, the
    // last. The kind column of the row found is not checked against the argument, so two rows that
    // changed places, or a row inserted in the middle, would quietly answer for the wrong kinds.
    // Unused numbers such as 58 to 60 keep their rows for this reason: they hold the later ones in
    // position.
    return &kPaths[size_t(kind - 1)];
}

} // namespace rulekindpaths
