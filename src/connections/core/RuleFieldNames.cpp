/*
 * Walks the project's rules in map order and gathers the field names they use on one side, each
 * passing through one filter that drops blanks and repeats. Destination names come from the rule
 * text alone, while origin names must also be found in the open origin table.
 */
#include "connections/core/RuleFieldNames.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Tokens.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleLine.h"
#include "project/core/TImportManager.h"

namespace RuleFieldNames {

QStringList of(const TImportManager& pm, bool destination)
{
    QStringList out;
    // The word NULL in any case is not taken as a field. Of "Code" and " CODE" only the first
    // spelling is kept.
    const auto add = [&out](const QString& name) {
        const QString field = name.trimmed();
        if (!field.isEmpty() && field.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0
            && !out.contains(field, Qt::CaseInsensitive))
            out << field;
    };
    const TImporter* org = pm.GetImporterOrg();
    const plat::DataSet* open
        = org && org->DataSet && org->DataSet->Active() ? org->DataSet : nullptr;
    for (const auto& [number, rule] : pm.MapRegole) {
        if (RuleKinds::has(rule.Tipo, rkNoFieldUsage))
            continue;
        if (destination) {
            add(plat::tokenAt(rule.Destinazione, RuleLine::JoinMark, 1));
            continue;
        }
        if (!open)
            continue;
        // A text without the join mark is looked up whole, as a single name.
        const QStringList parts = rule.Origine.contains(RuleLine::JoinMark)
            ? plat::tokens(rule.Origine, RuleLine::JoinMark)
            : QStringList { rule.Origine };
        for (const QString& part : parts)
            if (open->FindField(part.trimmed()))
                add(part);
    }
    return out;
}

} // namespace RuleFieldNames
