/*
 * Turns the rules of a query into the text lines of its rule list, and cuts such a line into the
 * two parts that are drawn. Lines walks the map in its own order and calls Line for each entry,
 * which picks the wording from the rule's Kind. Split later works from the text alone, so the
 * "[WHERE]" tag written by Line and the one tested in Split must stay the same.
 */
#include "query/core/RuleLines.h"

#include "query/core/QueryRuleMap.h"

namespace rulelines {

QString FixText(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return out;
}

QString Line(const QString& key, const tRuleQuery& r)
{
    // For a join of A.x to B.y with Op AND this gives "B ON A.x = B.y [AND]"; the four join kinds
    // differ only in the tag put in front.
    const QString on = r.Table2 + QStringLiteral(" ON ") + r.Table + QLatin1Char('.') + r.Field
        + QStringLiteral(" = ") + r.Table2 + QLatin1Char('.') + r.Field2 + QStringLiteral(" [")
        + r.Op + QLatin1Char(']');
    const QString ends = r.Table + QLatin1Char('.') + r.Field + QStringLiteral(" - ") + r.Table2
        + QLatin1Char('.') + r.Field2;
    switch (r.Kind) {
    case trqLeftJoin:
        return QStringLiteral("[LEFTJOIN]: ") + on;
    case trqInnerJoin:
        return QStringLiteral("[INNERJOIN]: ") + on;
    case trqFullOuterJoin:
        return QStringLiteral("[FULLJOINOUTER]: ") + on;
    case trqRightJoin:
        return QStringLiteral("[RIGHTJOIN]:") + on;
    case trqCalcField:
        return QStringLiteral("[CALCFIELD]: ") + FixText(r.Expr);
    case trqWhere:
        return QStringLiteral("[WHERE]: ") + r.Op + QLatin1Char(' ') + FixText(r.Expr);
    case trqHaving:
        return QStringLiteral("[HAVING]: ") + r.Fn + QLatin1Char('(') + FixText(r.Expr)
            + QLatin1Char(')') + r.Op + QLatin1Char(' ') + r.Val;
    case trqAggregate:
        return QStringLiteral("[AGGREGATE]: ") + r.Op + QLatin1Char('(') + FixText(r.Expr)
            + QLatin1Char(')');
    case trqParam:
        if (r.Field == QLatin1String("1"))
            return QStringLiteral("PARAM TABLE: ") + r.Table;
        if (r.Field == QLatin1String("2"))
            return QStringLiteral("PARAM VARIABLE: ") + r.Table;
        // Any other parameter rule still has its line, so that line i stays the i-th rule.
        return QStringLiteral("PARAM: ") + r.Table;
    case trqIn:
        return QStringLiteral("[WHERE IN]: ") + r.Op + QStringLiteral(" IN (") + FixText(r.Expr)
            + QLatin1Char(')');
    case trqAlias:
        return r.Table + QLatin1Char('.') + r.Field + QStringLiteral(" RENAME AS ") + r.Expr;
    case trqForeignKey:
    case trqForeignKeyDelete:
    case trqForeignKeyUpdate:
    case trqForeignKeyCascade:
        return key + QLatin1Char(':') + r.Fn;
    case trqRelation1To1:
        return QStringLiteral("[1>1]:") + ends;
    case trqRelation1ToMany:
        return QStringLiteral("[1>many]:") + ends;
    case trqUnion:
        return QStringLiteral("[UNION]:") + r.Expr;
    case trqCast:
        return r.Table + QLatin1Char('.') + r.Field + QLatin1Char('[') + r.Expr + QLatin1Char(']');
    }
    // Reached by a Kind with no case above: the key stands in, so the rule still gets a line and
    // later lines keep their index.
    return key;
}

QStringList Lines(const QueryRuleMap& rules)
{
    QStringList out;
    for (const auto& [key, rule] : rules)
        out << Line(key, rule);
    return out;
}

Drawn Split(const QString& line)
{
    const QStringList pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    Drawn d;
    if (pieces.isEmpty())
        return d;
    d.tag = pieces[0];
    if (pieces.size() > 1)
        d.rest = pieces[1];
    // A condition may hold a colon itself: "[WHERE]: AND T.h = '10:30'" splits into three pieces,
    // and the third is joined back so that the rest reads " AND T.h = '10:30'".
    if (d.tag == QLatin1String("[WHERE]") && pieces.size() > 2)
        d.rest += QLatin1Char(':') + pieces[2];
    return d;
}

} // namespace rulelines
