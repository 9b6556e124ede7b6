// The initial filter (kind 41) and colour-alert (kind 46) rules: put back into effect when a
// phase becomes current or rules are loaded.

#include "project/core/TImportManager.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "project/core/LoadRuleParams.h"

namespace {

const tRegola* firstOfKind(const std::map<int, tRegola>& rules, RuleKind kind)
{
    for (const auto& [number, rule] : rules)
        if (rule.Tipo == kind)
            return &rule;
    return nullptr;
}

// The first part is read by position (GridRulesParams), so an empty filter or selector
// does not pull the first condition line into its place.
void splitRule(const QString& params, QString& first, QStringList& rest)
{
    auto rules = ruleparams::GridRulesParams::decode(params);
    first = std::move(rules.first);
    rest = std::move(rules.lines);
}

} // namespace

void ProjectEditor::CheckRegolaFiltroIniziale()
{
    const tRegola* rule = firstOfKind(MapRegole, RuleKind::InitialFilter);
    if (!rule)
        return;
    QString filter;
    QStringList lines;
    splitRule(rule->Parametri, filter, lines);

    plat::DataSet* ds = m_importerOrg && m_importerOrg->DataSource
        ? m_importerOrg->DataSource->dataSet()
        : nullptr;
    if (ds && ds->Active() && !(ds->Filtered() && ds->Filter() == filter)) {
        ds->DisableControls();
        try {
            ds->setFiltered(false);
            ds->setFilter(filter);
            ds->setFiltered(true);
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
    }
    if (DBGridRulesSet)
        DBGridRulesSet(this, lines);
}

void ProjectEditor::CheckRegolaColorAlertIniziale()
{
    const tRegola* rule = firstOfKind(MapRegole, RuleKind::ColorAlert);
    if (!rule)
        return;
    QString selector;
    QStringList lines;
    splitRule(rule->Parametri, selector, lines);
    if (DBGridRulesColorAltert)
        DBGridRulesColorAltert(this, lines, selector.trimmed().toInt());
}

void ProjectEditor::GetRulesColorAlert(const std::function<void(const QStringList&)>& setRulesAlert)
{
    const tRegola* rule = firstOfKind(MapRegole, RuleKind::ColorAlert);
    if (!rule || !setRulesAlert)
        return;
    QString selector;
    QStringList lines;
    splitRule(rule->Parametri, selector, lines);
    setRulesAlert(lines);
}
