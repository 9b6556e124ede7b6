#pragma once
// The rule map of a query model. It is ordered by key, by plain comparison of the keys' UTF-16
// code units (case matters); the rule-line list shows one line per entry in that order, so the
// rule of list line i is the i-th entry (At). Map keys are chosen per kind (QueryRuleKeys) so
// that a second rule of a kind on the same field takes the first one's place.
//
// The map has two ways in, and every caller says which it means: Insert never replaces (a
// rule under a key that is present is dropped, the present one stays, and Insert says so),
// Replace puts the new rule in place of whatever the key held.

#include "query/core/tRuleQuery.h"

#include <QString>
#include <functional>
#include <map>

class QueryRuleMap {
public:
    using Map = std::map<QString, tRuleQuery>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    // Adds the rule when the key is absent; false (and the map unchanged) when it is present.
    bool Insert(const QString& key, const tRuleQuery& rule);
    // The rule under the key, whatever it held before.
    void Replace(const QString& key, const tRuleQuery& rule);
    // False when the key is absent.
    bool Remove(const QString& key);
    // Removes every rule the predicate holds for; how many went.
    int RemoveIf(const std::function<bool(const tRuleQuery&)>& pred);
    void Clear() { m_map.clear(); }

    tRuleQuery* Find(const QString& key);
    const tRuleQuery* Find(const QString& key) const;
    bool Contains(const QString& key) const { return m_map.count(key) != 0; }
    int Count() const { return int(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }
    // The entry of list line index (key order); end() when out of range.
    iterator At(int index);
    const_iterator At(int index) const;
    // The list line of the key (its place in key order); -1 when absent.
    int IndexOf(const QString& key) const;
    // Whether any rule is of the kind.
    bool HasKind(TTypeRuleQuery kind) const;

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    iterator erase(iterator it) { return m_map.erase(it); }

private:
    Map m_map;
};
