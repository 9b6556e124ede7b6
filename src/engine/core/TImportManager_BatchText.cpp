// Batch writers of the content (4), mixed-text (7), substring (16) and series (66) rules, and
// the discard test (11) of the batch record event. Like the other batch writers, each runs
// the record loop's writer of its kind on the record the batch move composes (the writer's
// dataset, in insert or edit state) and returns what the field then holds, so a failed
// condition, a missing marker or a series that is not found leave the field as the record
// loop leaves it.

#include "engine/core/TFDBatchMoveDataSetWriterQV.h"
#include "engine/core/TFDBatchMoveMappingItemQV.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/TImporter.h"
#include "runlog/core/TMemoReport.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"

namespace {

constexpr QChar kDupSep = plat::marks::EmptyMark;

QVariant current(const plat::Field* f)
{
    if (!f || f->IsNull())
        return QVariant();
    return f->Value();
}

// Blanks and control characters (up to U+0020) removed at both ends, or at the end only.
QString trimmedKey(const QString& s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

QString trimmedKeyRight(const QString& s)
{
    qsizetype b = s.size();
    while (b > 0 && s.at(b - 1).unicode() <= 32)
        --b;
    return s.left(b);
}

} // namespace

QVariant TImportManager::WriteBatchMoveContenutoRules(
    TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == RuleKind::ContentCondition)
        WriteRegolaContenuto(it->second.Origine, it->second.Destinazione, it->second.Parametri);
    return current(item->Target);
}

QVariant TImportManager::WriteBatchTestoMistoStringaRules(
    TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == RuleKind::MixedText)
        WriteRegolaTestoMisto(
            it->second.Origine, it->second.Destinazione, it->second.Parametri, false);
    return current(item->Target);
}

QVariant TImportManager::WriteBatchMoveSottoStringaRules(
    TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == RuleKind::Substring)
        WriteRegolaSottoStringa(
            it->second.Origine, it->second.Destinazione, it->second.Parametri, false);
    return current(item->Target);
}

QVariant TImportManager::WriteBatchMoveSerieRules(TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == RuleKind::Series)
        WriteSerie(it->second.Origine, it->second.Destinazione, it->second.Parametri, false);
    return current(item->Target);
}

bool TImportManager::CheckScartaBatch(plat::DataSet* org, plat::DataSet* dest,
    const QString& orgField, const QString& destField, const QString& params)
{
    const plat::Field* of = org->FieldByName(orgField);
    const plat::Field* df = dest->FieldByName(destField);
    const QStringList tok = plat::tokens(params, kDupSep);
    bool found = false;
    QString key;
    if (!tok.isEmpty()) {
        key = trimmedKey(of->AsString());
        bool isInt = false;
        const int n = tok[0].trimmed().toInt(&isInt);
        if (isInt && GetTipoCampo(*of) == 0 && GetTipoCampo(*df) == 0 && n > 0 && n < key.size())
            key = trimmedKeyRight(key.left(n));
        found = !key.isEmpty() && dest->Locate(destField, key, plat::loCaseInsensitive);
    } else if (!of->IsNull()) {
        // Without parameters the typed value is looked for as the record loop looks for it, an
        // empty text included.
        key = of->AsString();
        found = dest->Locate(destField, of->AsVariant(), plat::loCaseInsensitive);
    }
    // The record loop's line for a key the destination does not hold.
    if (!found && !Importazione_hide() && MemoInfo) {
        const TImporter* o = GetImporterOrg();
        const TImporter* d = GetImporterDest();
        MemoInfo->AddR(QStringLiteral("[E193] ") + QString::number(org->RecNo()) + QLatin1Char('[')
                + key + QStringLiteral("] RecNo org not found CheckScarta - ")
                + (o ? o->GetActiveTableName() : QString()) + QLatin1Char('/')
                + (d ? d->GetActiveTableName() : QString()),
            false);
    }
    return found;
}

bool TImportManager::BatchReadsDestinationRows() const
{
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == RuleKind::DiscardExisting)
            return true;
    }
    return false;
}
