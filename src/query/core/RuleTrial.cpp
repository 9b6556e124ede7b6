/*
 * Swaps a dialog's rule in and out of the rule map, noting in m_before what each key held first.
 */
#include "query/core/RuleTrial.h"

#include "query/core/QueryRuleMap.h"

void RuleTrial::Put(QueryRuleMap& rules, const QString& key, const tRuleQuery& rule)
{
    if (!m_last.isEmpty() && m_last != key)
        restore(rules, m_last);
    // Only the first store under a key is noted: a second one would record the dialog's own rule
    // as the original.
    if (!m_before.count(key)) {
        const tRuleQuery* held = rules.Find(key);
        m_before.emplace(key, held ? std::optional<tRuleQuery>(*held) : std::nullopt);
    }
    rules.Replace(key, rule);
    m_last = key;
}

void RuleTrial::Undo(QueryRuleMap& rules)
{
    if (m_last.isEmpty())
        return;
    restore(rules, m_last);
    m_last.clear();
}

void RuleTrial::restore(QueryRuleMap& rules, const QString& key)
{
    rules.Remove(key);
    const auto it = m_before.find(key);
    if (it != m_before.end() && it->second)
        rules.Insert(key, *it->second);
}
