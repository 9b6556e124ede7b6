#pragma once
// What the query model needs of its rule-line list (TListRuleSQL): the list shows one line per
// rule of the model's map in key order, so line i always stands for the i-th rule. The list
// implements it; the model tells it to rebuild after every change and asks it for its
// selected line.

class TQueryManagerQV;

class RuleLineList {
public:
    virtual ~RuleLineList() = default;
    // Rebuilds the lines from the model's rule map.
    virtual void UpdateRules(TQueryManagerQV& manager) = 0;
    // Removes every line.
    virtual void Clear() = 0;
    // The selected line; -1 for none.
    virtual int ItemIndex() const = 0;
    // Selects line index (the schema canvas selects the rule of a clicked line).
    virtual void SetItemIndex(int index) { (void)index; }
};
