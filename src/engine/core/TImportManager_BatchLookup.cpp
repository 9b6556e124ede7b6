// Batch lookups and the rules that act on the composed record between the value items.
//
// The lookup item runs the record loop's lookup on the composed record: the found value, its
// further fields (kind 18) and the edits of its link (27, 28, 29) land as they land in the
// record loop, and a key that is missing drops the record when the rule says so. The string
// edits (22, 24, 25, 30, 40, 56) and the accept-by-lookup tests (68) run in place, by the
// record loop's writers, at their place in the rule list: an origin edit changes the origin
// record the later items read, a destination edit the composed record, and a failed test
// drops the record. Every value item then keeps what the rules left in its field.

#include "engine/core/TFDBatchMoveDataSetWriterQV.h"
#include "engine/core/TFDBatchMoveMappingItemQV.h"
#include "project/core/TImportManager.h"

#include "platform/db/BatchMove.h"
#include "platform/db/Field.h"

#include <QSet>
#include <climits>

namespace {

QVariant current(const plat::Field* f)
{
    if (!f || f->IsNull())
        return QVariant();
    return f->Value();
}

bool recordStepKind(TTipoRegola kind)
{
    switch (::RuleKind(kind)) {
    case ::RuleKind::Replace:
    case ::RuleKind::DeleteChars:
    case ::RuleKind::CutText:
    case ::RuleKind::ExtractBetween:
    case ::RuleKind::PadText:
    case ::RuleKind::LetterCase:
    case ::RuleKind::LookupAccept:
        return true;
    default:
        return false;
    }
}

} // namespace

QVariant TImportManager::WriteBatchMoveLookup(TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == ::RuleKind::Lookup
        && !WriteRegolaLookup(it->second.Origine, it->second.Destinazione, it->second.Parametri,
            false, nullptr, true))
        BatchRecordDropped = true;
    return current(item->Target);
}

void TImportManager::BatchPrepareRecordSteps(
    plat::BatchMove* bm, TFDBatchMoveDataSetWriterQV* writer)
{
    BatchSteps.clear();
    BatchStepsDone = 0;
    BatchRecordDropped = false;
    for (size_t i = 0; i + 1 < RuleOrder.size(); ++i) {
        auto it = MapRegole.find(RuleOrder[i]);
        if (it == MapRegole.end() || !it->second.Attiva || !recordStepKind(it->second.Tipo))
            continue;
        BatchSteps.push_back({ int(i) + 1, RuleOrder[i] });
    }
    // A plain assignment reaches the record only when the writer stores it, after every value
    // writer ran: it would store the value read before an origin edit, over a value that a
    // later rule put into its field in place or that another item gives the same field, and
    // a writer that reads the destination record (an expression, a condition, an increment, an
    // only-if-empty value) would not see it.
    bool readsRecord = false;
    QSet<QString> targets;
    for (const auto& base : bm->MappingItems()) {
        const auto* item = static_cast<const TFDBatchMoveMappingItemQV*>(base.get());
        if (item->RuleKind != 0 && item->RuleKind != 1 && item->RuleKind != 8)
            readsRecord = true;
        if (item->RuleKind == 0)
            continue;
        const QString target = item->DestinationFieldName.toUpper();
        if (targets.contains(target))
            readsRecord = true;
        targets.insert(target);
    }
    const bool inPlace = readsRecord || !BatchSteps.empty();
    writer->Composed.assign(bm->MappingItems().size(), false);
    for (size_t i = 0; i < bm->MappingItems().size(); ++i) {
        auto* item = static_cast<TFDBatchMoveMappingItemQV*>(bm->MappingItems()[i].get());
        // A key item writes nothing: its field keeps the found record's value, or what a
        // destination edit made of it.
        if (item->RuleKind == 0) {
            writer->Composed[i] = true;
            continue;
        }
        if (inPlace && item->Direct) {
            item->Direct = false;
            item->SourceExpression = QStringLiteral("1");
        }
        writer->Composed[i] = !item->Direct;
    }
}

void TImportManager::CheckSubRegole(int beforePosition)
{
    while (BatchStepsDone < BatchSteps.size()
        && BatchSteps[BatchStepsDone].position < beforePosition) {
        const BatchStep step = BatchSteps[BatchStepsDone++];
        // A dropped record is not composed further.
        if (BatchRecordDropped)
            continue;
        auto it = MapRegole.find(step.number);
        if (it == MapRegole.end())
            continue;
        const tRegola& r = it->second;
        switch (::RuleKind(r.Tipo)) {
        case ::RuleKind::Replace:
            WriteReplaceOrigine(r.Origine, r.Destinazione, r.Parametri);
            break;
        case ::RuleKind::DeleteChars:
            WriteDeleteStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            break;
        case ::RuleKind::CutText:
            WriteTerminaStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            break;
        case ::RuleKind::ExtractBetween:
            WriteEstraiStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            break;
        case ::RuleKind::PadText:
            WriteAppendStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            break;
        case ::RuleKind::LetterCase:
            WriteRegolaConvertMinMan(r.Origine, r.Destinazione, r.Parametri);
            break;
        case ::RuleKind::LookupAccept:
            if (!CheckLookAccetta(r.Origine, r.Destinazione, r.Parametri, nullptr))
                BatchRecordDropped = true;
            break;
        default:
            break;
        }
    }
}
