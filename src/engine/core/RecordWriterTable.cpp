// The writers of the record loop by kind. The entries without a call name the member that
// will give the kind its effect; until it is wired here, RunnableKinds refuses the phase.

#include "engine/core/RecordWriterTable.h"

#include "engine/core/RuleWriter.h"
#include "engine/core/RunContext.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleKinds.h"
#include "project/core/RunRuleParams.h"

namespace recordwriters {
namespace {

void writeSingle(
    TImportManager& pm, RunContext& run, int number, const tRegola& rule, RecordState& state)
{
    auto it = run.singles.find(number);
    if (it == run.singles.end())
        it = run.singles
                 .emplace(number,
                     RuleWriter(pm, run).PrepareRegolaSingle(
                         rule.Origine, rule.Destinazione, rule.Parametri, run.orgDs, run.destDs))
                 .first;
    const SingleFieldRule& single = it->second;
    if (state.updateEmptyOnly && single.target && !single.target->IsNull())
        return;
    RuleWriter(pm, run).WriteRegolaSingle(single);
}

// Kind 6: the pending new record is posted and a second one opened, so that one origin
// record gives several destination records.
void newRecord(TImportManager&, RunContext& run, int, const tRegola&, RecordState& state)
{
    plat::DataSet* ds = run.destDs;
    if (ds->State() == plat::dsInsert) {
        ds->Post();
        ++run.counts.inserted;
    }
    ds->Append();
    state.write = true;
}

// Kind 14: a rejected destination record is not written. A record found by key is left as
// it was in the table (cancelled, never deleted).
void acceptDest(TImportManager& pm, RunContext& run, int, const tRegola& rule, RecordState& state)
{
    if (RuleWriter(pm, run).CheckAccettaDest(rule.Origine, rule.Destinazione, rule.Parametri))
        return;
    state.write = false;
    if (run.destDs->State() == plat::dsInsert || run.destDs->State() == plat::dsEdit)
        run.destDs->Cancel();
}

// Kind 23 inside the loop: the date formats and the date separator (an empty one keeps the
// separator set).
void dateFormats(TImportManager& pm, RunContext&, int, const tRegola& rule, RecordState&)
{
    const auto formats = ruleparams::FormatsParams::decode(rule.Parametri);
    pm.FormatSettingOrigine.longDateFormat = formats.longDate;
    pm.FormatSettingOrigine.shortDateFormat = formats.shortDate;
    if (!formats.dateSeparator.isEmpty())
        pm.FormatSettingOrigine.dateSeparator = formats.dateSeparator.at(0);
}

// A writer that reads the rule's three texts and the run's datasets.
template <void (RuleWriter::*Writer)(const QString&, const QString&, const QString&)>
void textsWriter(TImportManager& pm, RunContext& run, int, const tRegola& rule, RecordState&)
{
    RuleWriter writer(pm, run);
    (writer.*Writer)(rule.Origine, rule.Destinazione, rule.Parametri);
}

// The same for writers that also offer a preview of their result.
template <QString (RuleWriter::*Writer)(const QString&, const QString&, const QString&, bool)>
void previewWriter(TImportManager& pm, RunContext& run, int, const tRegola& rule, RecordState&)
{
    RuleWriter writer(pm, run);
    (writer.*Writer)(rule.Origine, rule.Destinazione, rule.Parametri, false);
}

// Kinds 17 and 68: a lookup whose key is missing discards the record as the accept test
// does (the record found by key is left as it was).
void discardIfFalse(bool keep, RunContext& run, RecordState& state)
{
    if (keep)
        return;
    state.write = false;
    if (run.destDs->State() == plat::dsInsert || run.destDs->State() == plat::dsEdit)
        run.destDs->Cancel();
}

void lookupWriter(TImportManager& pm, RunContext& run, int, const tRegola& rule, RecordState& state)
{
    discardIfFalse(RuleWriter(pm, run).WriteRegolaLookup(
                       rule.Origine, rule.Destinazione, rule.Parametri, false, nullptr, true),
        run, state);
}

void lookupAcceptWriter(
    TImportManager& pm, RunContext& run, int, const tRegola& rule, RecordState& state)
{
    discardIfFalse(RuleWriter(pm, run).CheckLookAccetta(
                       rule.Origine, rule.Destinazione, rule.Parametri, nullptr),
        run, state);
}

const Entry kTable[] = {
    { kindNumber(RuleKind::CopyFields), "WriteRegolaSingle", false, writeSingle },
    { kindNumber(RuleKind::ContentCondition), "WriteRegolaContenuto", false,
        textsWriter<&RuleWriter::WriteRegolaContenuto> },
    { kindNumber(RuleKind::ExtraRecord), "new destination record", true, newRecord },
    { kindNumber(RuleKind::MixedText), "WriteRegolaTestoMisto", false,
        previewWriter<&RuleWriter::WriteRegolaTestoMisto> },
    { kindNumber(RuleKind::AutoIncrement), "WriteRegolaAutoInc", false,
        textsWriter<&RuleWriter::WriteRegolaAutoInc> },
    { kindNumber(RuleKind::Increment), "WriteRegolaIncrementa", false,
        textsWriter<&RuleWriter::WriteRegolaIncrementa> },
    { kindNumber(RuleKind::FixedValue), "WriteRegolaFisso", false,
        textsWriter<&RuleWriter::WriteRegolaFisso> },
    { kindNumber(RuleKind::Conversion), "WriteRegolaConverti", false,
        textsWriter<&RuleWriter::WriteRegolaConverti> },
    { kindNumber(RuleKind::AcceptDestination), "CheckAccettaDest", true, acceptDest },
    { kindNumber(RuleKind::CopyPart), "WriteRegolaBreve", false,
        textsWriter<&RuleWriter::WriteRegolaBreve> },
    { kindNumber(RuleKind::Substring), "WriteRegolaSottoStringa", false,
        previewWriter<&RuleWriter::WriteRegolaSottoStringa> },
    { kindNumber(RuleKind::Lookup), "WriteRegolaLookup", false, lookupWriter },
    { kindNumber(RuleKind::Formula), "WriteRegolaFormula", false,
        textsWriter<&RuleWriter::WriteRegolaFormula> },
    { kindNumber(RuleKind::Replace), "WriteReplaceOrigine", false,
        textsWriter<&RuleWriter::WriteReplaceOrigine> },
    { kindNumber(RuleKind::Formats), "origin date formats", true, dateFormats },
    { kindNumber(RuleKind::DeleteChars), "WriteDeleteStringOrigine", false,
        textsWriter<&RuleWriter::WriteDeleteStringOrigine> },
    { kindNumber(RuleKind::CutText), "WriteTerminaStringOrigine", false,
        textsWriter<&RuleWriter::WriteTerminaStringOrigine> },
    { kindNumber(RuleKind::Demo), "WriteRegolaDemo", true,
        textsWriter<&RuleWriter::WriteRegolaDemo> },
    { kindNumber(RuleKind::ExtractBetween), "WriteEstraiStringOrigine", false,
        textsWriter<&RuleWriter::WriteEstraiStringOrigine> },
    // Kind 31 works on the lookup record of its link number, which exists only while that
    // lookup runs: the lookup's sub-rule pass applies it there, so nothing is left to do here.
    { kindNumber(RuleKind::LookupExtractBetween), "WriteEstraiStringOrigineLookup", false,
        [](TImportManager&, RunContext&, int, const tRegola&, RecordState&) {} },
    { kindNumber(RuleKind::PadText), "WriteAppendStringOrigine", false,
        textsWriter<&RuleWriter::WriteAppendStringOrigine> },
    { kindNumber(RuleKind::FormatValue), "WriteRegolaFormat", false,
        textsWriter<&RuleWriter::WriteRegolaFormat> },
    { kindNumber(RuleKind::TableName), "WriteRegolaTableName", false,
        textsWriter<&RuleWriter::WriteRegolaTableName> },
    { kindNumber(RuleKind::LetterCase), "WriteRegolaConvertMinMan", false,
        textsWriter<&RuleWriter::WriteRegolaConvertMinMan> },
    { kindNumber(RuleKind::Series), "WriteSerie", false, previewWriter<&RuleWriter::WriteSerie> },
    { kindNumber(RuleKind::LookupAccept), "CheckLookAccetta", true, lookupAcceptWriter },
    { kindNumber(RuleKind::Expression), "WriteRegolaExpression", false,
        textsWriter<&RuleWriter::WriteRegolaExpression> },
};

// Kinds the run performs outside the writers: the start rules (5, 23, 32, 35, 36, 37, and
// the start query 38), the destination scripts that replace the loop (72, with the
// parameters of 73), the record tests (11, 13), the key update (33), the query rules around
// each post (43, 44), the closing rules (3, 21, 34, 39, 49, 50, 51, 55, 62, 67), the emptying
// of the destination before a sequence of phases or files (48), and the sub-rules of a
// lookup, which the lookup writer runs for its found record (18, 27, 28, 29). Every other
// kind the run would use has no implementation here yet.
constexpr TTipoRegola kOutsideTable[] = { kindNumber(RuleKind::Renumber),
    kindNumber(RuleKind::EmptyDestination), kindNumber(RuleKind::DiscardExisting),
    kindNumber(RuleKind::AcceptOrigin), kindNumber(RuleKind::LookupField),
    kindNumber(RuleKind::DeleteDuplicatesAtEnd), kindNumber(RuleKind::Formats),
    kindNumber(RuleKind::LookupReplace), kindNumber(RuleKind::LookupDeleteChars),
    kindNumber(RuleKind::LookupCutText), kindNumber(RuleKind::OriginFilter),
    kindNumber(RuleKind::KeyUpdate), kindNumber(RuleKind::JsonFile),
    kindNumber(RuleKind::DecimalSeparator), kindNumber(RuleKind::CopyFromNext),
    kindNumber(RuleKind::CopyIntoFollowing), kindNumber(RuleKind::StartQuery),
    kindNumber(RuleKind::EndQuery), kindNumber(RuleKind::QueryBeforePost),
    kindNumber(RuleKind::QueryAfterPost), kindNumber(RuleKind::EmptyDestinationMulti),
    kindNumber(RuleKind::DeleteOriginFile), kindNumber(RuleKind::ChangeOriginExtension),
    kindNumber(RuleKind::MoveOriginFile), kindNumber(RuleKind::ApplyRestUpdates),
    kindNumber(RuleKind::SaveAsText), kindNumber(RuleKind::SaveOriginChanges),
    kindNumber(RuleKind::DestinationScript), kindNumber(RuleKind::ScriptParam) };

} // namespace

const Entry* find(TTipoRegola kind)
{
    for (const Entry& e : kTable)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

bool available(TTipoRegola kind)
{
    if (const Entry* e = find(kind))
        return e->call != nullptr;
    for (TTipoRegola k : kOutsideTable)
        if (k == kind)
            return true;
    return !RuleKinds::actsAt(kind, rtRecord) && !RuleKinds::actsAt(kind, rtStart)
        && !RuleKinds::actsAt(kind, rtEnd) && !RuleKinds::actsAt(kind, rtLookup);
}

} // namespace recordwriters
