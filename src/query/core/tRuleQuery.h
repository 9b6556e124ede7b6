#pragma once
// One rule of a visual query (tRuleQuery), its kind (TTypeRuleQuery), the drawing modes of a
// diagram (QTRules), and the map keys of the kinds whose key is fixed (QueryRuleKeys). The
// rules of a model are kept in a QueryRuleMap.

#include "platform/rtl/Colors.h"

#include <QString>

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
    // A foreign key that cascades on delete and on update alike (an integrity diagram's own
    // kind, so that neither clause hides the other).
    trqForeignKeyCascade = 18,
};

// A join (kinds 0 to 3).
inline bool isJoinRule(TTypeRuleQuery kind)
{
    return kind >= trqLeftJoin && kind <= trqRightJoin;
}
// A foreign key: no action, ON DELETE, ON UPDATE, or both.
inline bool isForeignKeyRule(TTypeRuleQuery kind)
{
    return (kind >= trqForeignKey && kind <= trqForeignKeyUpdate) || kind == trqForeignKeyCascade;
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
    tRuleQuery(TTypeRuleQuery kind, const QString& table, const QString& field, const QString& expr,
        const QString& op, const QString& alias)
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
// A designer parameter: the variable table's name or the variable text itself.
inline QString param(const QString& subject)
{
    return subject;
}
} // namespace QueryRuleKeys
