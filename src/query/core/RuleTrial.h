#pragma once
// What a rule dialog has put into the model's rule map while it is open, so that leaving it
// without saving leaves the map as the dialog found it. The dialog holds at most one rule in
// the map: each store takes the place of the one before (by the last key), and a key the
// dialog stops using gets back the rule it held before the dialog first stored there.

#include "query/core/tRuleQuery.h"

#include <QString>
#include <map>
#include <optional>

class QueryRuleMap;

class RuleTrial {
public:
    // The rule under key, in place of whatever the key holds; the dialog's rule under another
    // key leaves it first.
    void Put(QueryRuleMap& rules, const QString& key, const tRuleQuery& rule);
    // Takes the dialog's rule out and puts back what its key held before.
    void Undo(QueryRuleMap& rules);
    // The key of the dialog's rule; empty when it holds none.
    const QString& LastKey() const { return m_last; }

private:
    void restore(QueryRuleMap& rules, const QString& key);

    std::map<QString, std::optional<tRuleQuery>> m_before;
    QString m_last;
};
