#include "project/core/RuleKindPaths.h"

#include <array>

namespace rulekindpaths {
namespace {

using L = LoopPath;
using B = BatchPath;
using W = RuleWords;
using E = EditorPath;

// clang-format off
const std::array<RuleKindPath, 73> kPaths = { {
    { kindNumber(RuleKind::CopyFields), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Unused2), L::Elsewhere, B::Carried, W::None, E::None },
    { kindNumber(RuleKind::Renumber), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::ContentCondition), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::EmptyDestination), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::ExtraRecord), L::Writer, B::RecordLoop, W::Drawn, E::None },
    { kindNumber(RuleKind::MixedText), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::AutoIncrement), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Increment), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::FixedValue), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::DiscardExisting), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Conversion), L::Writer, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::AcceptOrigin), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::AcceptDestination), L::Writer, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::CopyPart), L::Writer, B::RecordLoop, W::Drawn, E::NotBuilt },
    { kindNumber(RuleKind::Substring), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Lookup), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::LookupField), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::AddField), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::Formula), L::Writer, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::DeleteDuplicatesAtEnd), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Replace), L::Writer, B::RecordStep, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Formats), L::Writer, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::DeleteChars), L::Writer, B::RecordStep, W::Drawn, E::Opens },
    { kindNumber(RuleKind::CutText), L::Writer, B::RecordStep, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Demo), L::Writer, B::RecordLoop, W::Drawn, E::None },
    { kindNumber(RuleKind::LookupReplace), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::LookupDeleteChars), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::LookupCutText), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::ExtractBetween), L::Writer, B::RecordStep, W::Drawn, E::Opens },
    { kindNumber(RuleKind::LookupExtractBetween), L::Writer, B::RecordLoop, W::None, E::Opens }, // no words yet
    { kindNumber(RuleKind::OriginFilter), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::KeyUpdate), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::JsonFile), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::DecimalSeparator), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::CopyFromNext), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::CopyIntoFollowing), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::StartQuery), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::EndQuery), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::PadText), L::Writer, B::RecordStep, W::Drawn, E::Opens },
    { kindNumber(RuleKind::InitialFilter), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::GridFilter), L::Elsewhere, B::Carried, W::None, E::None },
    { kindNumber(RuleKind::QueryBeforePost), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::QueryAfterPost), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::FormatValue), L::Writer, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::ColorAlert), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::TableName), L::Writer, B::RecordLoop, W::Drawn, E::None },
    { kindNumber(RuleKind::EmptyDestinationMulti), L::Elsewhere, B::RecordLoop, W::Drawn, E::None },
    { kindNumber(RuleKind::DeleteOriginFile), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::ChangeOriginExtension), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::MoveOriginFile), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::RestKeyFields), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::ShownFields), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::RestProfiles), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::ApplyRestUpdates), L::Elsewhere, B::RecordLoop, W::Drawn, E::None },
    { kindNumber(RuleKind::LetterCase), L::Writer, B::RecordStep, W::Drawn, E::Opens },
    { kindNumber(RuleKind::QueryParam), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Unused58), L::Elsewhere, B::Carried, W::None, E::None },
    { kindNumber(RuleKind::Unused59), L::Elsewhere, B::Carried, W::None, E::None },
    { kindNumber(RuleKind::Unused60), L::Elsewhere, B::Carried, W::None, E::None },
    { kindNumber(RuleKind::AskOriginDatabase), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::SaveAsText), L::Elsewhere, B::RecordLoop, W::Drawn, E::None },
    { kindNumber(RuleKind::Analysis), L::Elsewhere, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::StoredProcScript), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::RecordViewNames), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::Series), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::SaveOriginChanges), L::Elsewhere, B::Carried, W::Drawn, E::None },
    { kindNumber(RuleKind::LookupAccept), L::Writer, B::RecordStep, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Expression), L::Writer, B::ValueItem, W::Drawn, E::Opens },
    { kindNumber(RuleKind::Unused70), L::Elsewhere, B::Carried, W::None, E::None },
    { kindNumber(RuleKind::RepeatLast), L::Unavailable, B::Carried, W::Drawn, E::Opens },
    { kindNumber(RuleKind::DestinationScript), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
    { kindNumber(RuleKind::ScriptParam), L::Elsewhere, B::RecordLoop, W::Drawn, E::Opens },
} };
// clang-format on

} // namespace

const RuleKindPath* find(TTipoRegola kind)
{
    if (kind < 1 || kind > TTipoRegola(kPaths.size()))
        return nullptr;
    return &kPaths[size_t(kind - 1)];
}

} // namespace rulekindpaths
