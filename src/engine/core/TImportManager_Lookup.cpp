// Lookups: a destination field filled from the record another table holds for the key of
// the record being imported, the accept-by-lookup test, and the sub-rules that run on the
// found record. The lookup tables are the endpoints' cached copies, searched on an index of
// their key fields.

#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "platform/ui/LangText.h"
#include "project/core/DecodedParams.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "project/core/TextRuleParams.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "runlog/core/TMemoReport.h"

namespace {

// A lookup rule's field lists and terminators in the forms the endpoint's search reads.
struct LookupSearch {
    ruleparams::LookupParams rule;
    QString keys; // the lookup table's fields, each followed by U+0001 when there are several
    QString shownKeys; // the same joined by U+0001, as the log names them
    QString destKeys; // the destination fields searched with, the same way
    QString cut; // the terminators, joined by U+0003

    explicit LookupSearch(const QString& text)
        : rule(ruleparams::LookupParams::decode(text))
        , keys(ruleparams::LookupParams::encodeFieldList(rule.compareFields))
        , shownKeys(rule.compareFields.join(plat::marks::EmptyMark))
        , destKeys(ruleparams::LookupParams::encodeFieldList(rule.destinationFields))
        , cut(rule.terminators.join(plat::marks::LineBreak))
    {
    }
};

bool isStringSubRule(int kind)
{
    return kind == RuleKind::LookupReplace || kind == RuleKind::LookupDeleteChars
        || kind == RuleKind::LookupCutText || kind == RuleKind::LookupExtractBetween;
}

} // namespace

bool RuleWriter::ValidLookupRules(const QString& condizione, plat::DataSet* dataSet)
{
    const QStringList t = plat::tokens(condizione, QLatin1Char(';'));
    if (!dataSet || t.isEmpty())
        return false;
    const plat::Field* f = dataSet->FindField(t.at(0));
    return f && f->AsString() == t.value(1);
}

// The search of a lookup rule; value receives the return field. searched is false when the
// lookup does not run for this record (its condition does not hold): the record keeps its
// fields as they are. For a lookup that ran and found nothing, failedCounts tells whether the
// failure counts as a lookup error (logged and, when the record goes, counted as discarded).
// A lookup table that cannot be had (not on the connection, in the folder or among the
// project's auxiliary tables, no replacement chosen) fails the run with a line naming it:
// every lookup on it would fail alike.
bool RuleWriter::runLookupSearch(const QString& origine, const QString& parametri, bool silent,
    QVariant& value, bool& searched, bool& failedCounts)
{
    searched = false;
    failedCounts = false;
    const LookupSearch search(parametri);
    const ruleparams::LookupParams& p = search.rule;
    plat::DataSet* org = requiredRunDataSet(rec.orgDs, true);
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    if (!p.condition.isEmpty() && !ValidLookupRules(p.condition, org))
        return false;
    searched = true;
    const QString phase = rec.phase.isEmpty() ? pm.CurrentPhaseName() : rec.phase;
    const QString missing
        = plat::Lang::tr(QStringLiteral("F2"), QStringLiteral("Tabella lookup non trovata"));

    rec.lookupEdits.clear();
    if (p.source == 2) {
        plat::MemTable* aux = pm.GetAuxName(p.table);
        if (!aux)
            throw plat::Error(missing + QStringLiteral(": ") + p.table);
        // A search that finds nothing drops the record only where the rule says so;
        // WriteRegolaLookup says and counts it then.
        failedCounts = true;
        TImporter* imp = pm.GetImporterOrg();
        if (!imp)
            throw plat::Error(QStringLiteral("No origin endpoint for the lookup ") + p.table);
        plat::MemTable* hit = imp->Locate(silent, p.table, aux, org, search.keys, origine,
            p.resultField, value, search.cut, p.compareLength, p.trim);
        pm.CurTableLocate = hit;
        return hit != nullptr;
    }
    if (p.source != 0 && p.source != 1)
        throw plat::Error(QStringLiteral("Lookup on %1: unknown table source %2")
                              .arg(p.table, QString::number(p.source)));
    TImporter* imp = p.source == 0 ? pm.GetImporterOrg() : pm.GetImporterDest();
    if (!imp)
        throw plat::Error(QStringLiteral("No endpoint for the lookup ") + p.table);
    QString table = p.table;
    bool changed = false;
    // Only a run that may ask shows the re-selection dialog; an unattended one fails.
    const bool attended = pm.AskUser && !pm.Importazione_hide();
    if (!imp->CheckTableValidLookup(table, changed, attended) && !changed) {
        const plat::Connection* c = imp->GetConnection();
        const bool file = !c || !c->Connected();
        const QString named = file
            ? plat::joinPath(plat::toPortablePath(imp->PathDatabase), plat::toPortablePath(p.table))
            : p.table;
        throw plat::FileError(named, missing + QStringLiteral(": ") + named);
    }
    plat::DataSet* keysFrom = p.searchWithDestination ? dest : org;
    const QString keyFields = p.searchWithDestination ? search.destKeys : origine;
    plat::MemTable* hit = imp->Locate(silent, table, keysFrom, search.keys, keyFields,
        p.resultField, value, search.cut, p.compareLength, p.trim);
    pm.CurTableLocate = hit;
    if (hit)
        return true;
    failedCounts = true;
    if (pm.MemoInfo && (p.searchWithDestination || !silent)) {
        pm.MemoInfo->AddR(QStringLiteral("[E96] Record [Prg.") + phase
            + QStringLiteral("].(Rec.Org.No:") + QString::number(org->RecNo())
            + QStringLiteral(") lookup error - ") + search.shownKeys);
    }
    return false;
}

bool RuleWriter::WriteRegolaLookup(const QString& origine, const QString& destinazione,
    const QString& parametri, bool silent, QStringList* unused, bool keepIfNotFound)
{
    const auto p = ruleparams::decodedParams<ruleparams::LookupParams>(parametri);
    QVariant value;
    bool searched = false;
    bool failedCounts = false;
    if (runLookupSearch(origine, parametri, silent, value, searched, failedCounts)) {
        plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
        if (dest->State() != plat::dsInsert && dest->State() != plat::dsEdit)
            dest->Edit();
        // The string sub-rules edit the found values before anything is written, so the
        // edits reach the destination and the lookup table itself stays as loaded.
        WriteSubRegoleLookup(-p.link - 1, unused);
        const auto edited = rec.lookupEdits.find(p.resultField.toUpper());
        dest->FieldByName(destinazione)
            ->setAsVariant(edited != rec.lookupEdits.end() ? QVariant(edited->second) : value);
        WriteSubRegoleLookup(p.link, unused);
        return true;
    }
    // The condition decides whether the lookup runs at all: a record it does not hold for
    // is imported without the lookup's values.
    if (!searched)
        return true;
    // Counted only when the record is really dropped: a kept record is no discard.
    const bool kept = keepIfNotFound && !p.discardWhenNotFound;
    if (!kept && failedCounts) {
        ++pm.DiscardCount;
        // A connection's table has said so already; an auxiliary table says it here, for
        // the records it drops.
        if (p.source == 2 && !silent && pm.MemoInfo) {
            const QString phase = rec.phase.isEmpty() ? pm.CurrentPhaseName() : rec.phase;
            pm.MemoInfo->AddR(QStringLiteral("[E96] Record [Prg.") + phase
                + QStringLiteral("].(Rec.Org.No:")
                + QString::number(requiredRunDataSet(rec.orgDs, true)->RecNo())
                + QStringLiteral(") lookup error - ") + LookupSearch(parametri).shownKeys);
        }
    }
    return kept;
}

bool RuleWriter::CheckLookAccetta(const QString& origine, const QString& destinazione,
    const QString& parametri, QStringList* unused)
{
    const auto p = ruleparams::decodedParams<ruleparams::LookupAcceptParams>(parametri);
    // A lookup whose condition does not hold does not run, so it tests nothing either.
    if (!p.lookup.condition.isEmpty()
        && !ValidLookupRules(p.lookup.condition, requiredRunDataSet(rec.orgDs, true)))
        return true;
    const bool inverted = p.acceptWhen == 1;
    const int before = pm.DiscardCount;
    bool result = WriteRegolaLookup(origine, destinazione, p.lookup.encode(), true, unused, false);
    // The test decides the discard below; the lookup's own count would count it twice.
    pm.DiscardCount = before;
    if (inverted)
        result = !result;
    if (!result) {
        ++pm.DiscardCount;
        if (pm.MemoInfo && !pm.ReportToFile) {
            const QString phase = rec.phase.isEmpty() ? pm.CurrentPhaseName() : rec.phase;
            pm.MemoInfo->AddR(QStringLiteral("Record [Prg.") + phase
                + plat::txt("Lookup_Discarded", "]. record scartato"));
        }
    }
    return result;
}

// A negative link number runs the string edits (27, 28, 29, 31) of link -n - 1 into the
// edit overlay; a positive one runs the further-field rules (18) of that link.
void RuleWriter::WriteSubRegoleLookup(int collegamento, QStringList*)
{
    const bool edits = collegamento < 0;
    const int link = edits ? -collegamento - 1 : collegamento;
    auto visit = [&](const tRegola& r) {
        const int kind = int(r.Tipo);
        if (kind != RuleKind::LookupField && !isStringSubRule(kind))
            return;
        const int ruleLink = kind == RuleKind::LookupField
            ? ruleparams::LookupFieldParams::decode(r.Parametri).link
            : ruleparams::TextRuleTarget::decode(r.Parametri).lookupLink;
        if (ruleLink != link)
            return;
        if (kind == RuleKind::LookupField && !edits) {
            WriteRegolaLookupLinkField(r.Origine, r.Destinazione, r.Parametri);
        } else if (kind == RuleKind::LookupExtractBetween && edits) {
            WriteEstraiStringOrigineLookup(
                r.Origine, r.Destinazione, r.Parametri, pm.CurTableLocate);
        } else if (kind != RuleKind::LookupField && kind != RuleKind::LookupExtractBetween && edits
            && pm.LookupTextEdit && pm.CurTableLocate) {
            const QString field = r.Origine.trimmed().toUpper();
            const auto prior = rec.lookupEdits.find(field);
            const QString current = prior != rec.lookupEdits.end()
                ? prior->second
                : pm.CurTableLocate->FieldByName(field)->AsString();
            rec.lookupEdits[field] = pm.LookupTextEdit(kind, r.Parametri, current);
        }
    };
    if (RuleListModel* list = pm.ListBoxRegole()) {
        for (int i = 0; i < list->Count(); ++i) {
            if (!list->GetChecked(i))
                continue;
            const auto it = pm.MapRegole.find(pm.GetIndexRegola(list->ItemText(i)));
            if (it != pm.MapRegole.end())
                visit(it->second);
        }
        return;
    }
    for (const auto& [number, rule] : pm.MapRegole)
        if (rule.Attiva)
            visit(rule);
}

void RuleWriter::WriteRegolaLookupLinkField(
    const QString& origine, const QString& destinazione, const QString&)
{
    if (!pm.CurTableLocate)
        return;
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    const QString field = origine.trimmed();
    const auto edited = rec.lookupEdits.find(field.toUpper());
    dest->FieldByName(destinazione)
        ->setAsVariant(edited != rec.lookupEdits.end()
                ? QVariant(edited->second)
                : pm.CurTableLocate->FieldByName(field)->AsVariant());
}
