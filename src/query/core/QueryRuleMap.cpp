/*
 * Wraps a std::map so that callers choose openly between keeping and replacing a present rule, and
 * can address an entry by key or by its place in key order. Insert rests on try_emplace and
 * Replace on insert_or_assign. Places are counted anew on each call, so they shift when a rule
 * with a smaller key is added or removed.
 */
#include "query/core/QueryRuleMap.h"

#include <iterator>

bool QueryRuleMap::Insert(const QString& key, const tRuleQuery& rule)
{
    return m_map.try_emplace(key, rule).second;
}

void QueryRuleMap::Replace(const QString& key, const tRuleQuery& rule)
{
    m_map.insert_or_assign(key, rule);
}

bool QueryRuleMap::Remove(const QString& key)
{
    return m_map.erase(key) != 0;
}

int QueryRuleMap::RemoveIf(const std::function<bool(const tRuleQuery&)>& pred)
{
    int n = 0;
    for (auto it = m_map.begin(); it != m_map.end();) {
        if (pred(it->second)) {
            // erase returns the entry after the removed one; advancing the old iterator instead
            // would use one that is no longer valid.
            it = m_map.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

tRuleQuery* QueryRuleMap::Find(const QString& key)
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

const tRuleQuery* QueryRuleMap::Find(const QString& key) const
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

QueryRuleMap::iterator QueryRuleMap::At(int index)
{
    if (index < 0 || index >= Count())
        return m_map.end();
    // Map iterators step one at a time, so the cost grows with the index.
    return std::next(m_map.begin(), index);
}

QueryRuleMap::const_iterator QueryRuleMap::At(int index) const
{
    if (index < 0 || index >= Count())
        return m_map.end();
    return std::next(m_map.begin(), index);
}

bool QueryRuleMap::HasKind(TTypeRuleQuery kind) const
{
    for (const auto& [key, rule] : m_map) {
        Q_UNUSED(key);
        if (rule.Kind == kind)
            return true;
    }
    return false;
}

int QueryRuleMap::IndexOf(const QString& key) const
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? -1 : int(std::distance(m_map.begin(), it));
}
