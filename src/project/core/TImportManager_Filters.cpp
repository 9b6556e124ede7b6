// The initial filter (kind 41) and colour-alert (kind 46) rules: put back into effect when a
// phase becomes current or rules are loaded.

#include "project/core/TImportManager.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"

namespace {

constexpr QChar kSep = plat::marks::LineBreak;

const tRegola* firstOfKind(const std::map<int, tRegola>& rules, RuleKind kind)
{
    for (const auto& [number, rule] : rules)
        if (rule.Tipo == kind)
            return &rule;
    return nullptr;
}

// The first token is read by position (the text before the first separator), so an empty
// filter or selector does not pull the first condition line into its place; the lines
// after it are the non-empty runs between separators.
void splitRule(const QString& params, QString& first, QStringList& rest)
{
    const qsizetype at = params.indexOf(kSep);
    first = at < 0 ? params : params.left(at);
    rest = at < 0 ? QStringList() : plat::tokens(QStringView(params).mid(at + 1), kSep);
}

} // namespace

void TImportManager::CheckRegolaFiltroIniziale()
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

void TImportManager::CheckRegolaColorAlertIniziale()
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

void TImportManager::GetRulesColorAlert(
    const std::function<void(const QStringList&)>& setRulesAlert)
{
    const tRegola* rule = firstOfKind(MapRegole, RuleKind::ColorAlert);
    if (!rule || !setRulesAlert)
        return;
    QString selector;
    QStringList lines;
    splitRule(rule->Parametri, selector, lines);
    setRulesAlert(lines);
}
