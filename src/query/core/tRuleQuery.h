#pragma once
// One rule of a visual query (tRuleQuery), its kind (TTypeRuleQuery), the drawing modes of a
// diagram (QTRules) and the rule map of a query model (QueryRuleMap).
//
// The rule map is ordered by key, by plain comparison of the keys' UTF-16 code units (case
// matters); the rule-line list shows one line per entry in that order, so the rule of list
// line i is the i-th entry (At). Map keys are chosen per kind (QueryRuleKeys below) so that a
// second rule of a kind on the same field takes the first one's place.
//
// The map has two ways in, and every caller says which it means: Insert never replaces (a
// rule under a key that is present is dropped, the present one stays, and Insert says so),
// Replace puts the new rule in place of whatever the key held.

#include "platform/rtl/Colors.h"

#include <QString>
#include <functional>
#include <map>

// The kinds; the numbers are those kept in memory (the saved texts number them their own way).
enum TTypeRuleQuery : int {
    trqLeftJoin = 0,
    trqInnerJoin = 1,
    trqFullOuterJoin = 2,
    trqRightJoin = 3,
    trqCalcField = 4,
    trqWhere = 5,
    trqHaving = 6,
    trqAggregate = 7,
    trqParam = 8,
    trqIn = 9,
    trqAlias = 10,
    trqForeignKey = 11,
    trqForeignKeyDelete = 12,
    trqForeignKeyUpdate = 13,
    trqRelation1To1 = 14,
    trqRelation1ToMany = 15,
    trqUnion = 16,
    trqCast = 17,
};

// A join (kinds 0 to 3).
inline bool isJoinRule(TTypeRuleQuery kind)
{
    return kind >= trqLeftJoin && kind <= trqRightJoin;
}
// The query's own rules, which ClearRules removes in query mode: 0 to 10 and 16.
inline bool isQueryRule(TTypeRuleQuery kind)
{
    return (kind >= trqLeftJoin && kind <= trqAlias) || kind == trqUnion;
}

// The drawing mode of a diagram: what a field dropped on another field makes, and which rules
// are drawn.
enum QTRules : int {
    qtQuery = 0, // a query: joins and query rules
    qtIntegra = 1, // referential integrity: foreign keys
    qtDocumenta = 2, // documentation: one-to-one and one-to-many relations
    qtAltro = 3, // other (the schema designer)
};

struct tRuleQuery {
    QString Key; // the rule's identity, by default Table + "." + Field
    QString Key2; // the other end of a two-ended rule: Table2 + "." + Field2
    QString Table;
    QString Table2;
    QString Expr; // condition, calculated expression, sub-query, alias name or cast
    QString Op; // operator or connector
    QString Val; // comparison value
    QString Fn; // aggregate function or constraint text
    QString Field;
    QString Field2;
    TTypeRuleQuery Kind = trqLeftJoin;
    QString Alias; // output alias
    plat::TColor Color = plat::clBlack;
    int Pos = 0; // creation number: the map's size when the rule was made

    tRuleQuery() = default;
    // Key = table "." field; Key2, Val, Fn, Table2 and Field2 empty, Color and Pos defaults.
    tRuleQuery(TTypeRuleQuery kind, const QString& table, const QString& field,
        const QString& expr, const QString& op, const QString& alias)
        : Key(table + QLatin1Char('.') + field)
        , Table(table)
        , Expr(expr)
        , Op(op)
        , Field(field)
        , Kind(kind)
        , Alias(alias)
    {
    }
    bool operator==(const tRuleQuery&) const = default;
};

// The map keys of the kinds whose key is fixed (T table, F field text, fn function). The alias
// and cast keys are also what SQL generation looks up for every selected field.
namespace QueryRuleKeys {
inline QString alias(const QString& t, const QString& f)
{
    return t + QLatin1Char('+') + f + QStringLiteral("_AS_AS_AS");
}
inline QString cast(const QString& t, const QString& f)
{
    return t + QLatin1Char('+') + f + QStringLiteral("CAST_");
}
inline QString having(const QString& t, const QString& f, const QString& fn)
{
    return QStringLiteral("HAVING") + t + f + fn;
}
inline QString aggregate(const QString& t, const QString& f, const QString& fn)
{
    return t + f + fn;
}
inline QString in(const QString& t, const QString& f)
{
    return t + f + QStringLiteral("tfcIn");
}
inline QString unionKey(const QString& t, const QString& f)
{
    return t + f + QStringLiteral("trqUnion");
}
} // namespace QueryRuleKeys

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
