/*
 * Decides from rule kinds and plain numbers what the schema canvas draws: which lines a filter
 * lets through, their captions and end points, and the zoomed sizes. The functions keep no state
 * and can be called in any order. Scaled builds on MulDiv, which it repeats once per zoom step,
 * and Drawn and Dotted share one test for relations.
 */
#include "query/core/SchemaLines.h"

#include <cstdlib>

namespace schemalines {

namespace {

bool isRelation(TTypeRuleQuery kind)
{
    return kind == trqRelation1To1 || kind == trqRelation1ToMany;
}
bool isIntegrity(TTypeRuleQuery kind)
{
    return isForeignKeyRule(kind);
}

} // namespace

bool Drawn(TTypeRuleQuery kind, int filter, bool relationInQuery)
{
    const bool query = isJoinRule(kind) || kind == trqUnion;
    switch (filter) {
    case fAll:
        return query || isIntegrity(kind) || isRelation(kind);
    case fRelations:
        return isRelation(kind);
    case fQuery:
        return query || (isRelation(kind) && relationInQuery);
    case fIntegrity:
        return isIntegrity(kind) || (isRelation(kind) && relationInQuery);
    default:
        return false;
    }
}

bool Dotted(TTypeRuleQuery kind, int filter, bool relationInQuery)
{
    // Under fAll a relation gets its line with or without the flag, but a dotted one only with it.
    return isRelation(kind) && filter != fRelations && relationInQuery;
}

QString Caption(const QString& key, const tRuleQuery& r)
{
    const QString on = r.Table2 + QStringLiteral(" ON ") + r.Table + QLatin1Char('.') + r.Field
        + QStringLiteral(" = ") + r.Table2 + QLatin1Char('.') + r.Field2;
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
        return QStringLiteral("[UNION]:") + r.Table + QStringLiteral(" >> ") + r.Table2;
    default:
        return {};
    }
}

int RowY(int row, int topRow, int itemHeight, int clientHeight)
{
    // With itemHeight 16 and topRow 2, row 5 lies at 3 * 16 + 8 = 56; a list only 50 high gives 0
    // instead.
    const int y = (row - topRow) * itemHeight + itemHeight / 2;
    return y < 0 || y > clientHeight ? 0 : y;
}

EndsX LineEndsX(int startLeft, int startWidth, int endLeft, int endWidth)
{
    // Equal left edges take the second case, so the line then leaves the start window at its left.
    if (startLeft < endLeft)
        return { startWidth, kEndGap };
    return { kEndGap, endWidth };
}

int MulDiv(int value, int m, int d)
{
    const long long p = static_cast<long long>(value) * m;
    const long long half = std::llabs(d) / 2;
    // Half of |d| is added before the truncating division and the sign put back after it: -5 * 1 /
    // 2 gives -((5 + 1) / 2) = -3. d must not be zero.
    const long long q = (p >= 0) == (d > 0) ? (std::llabs(p) + half) / std::llabs(d)
                                            : -((std::llabs(p) + half) / std::llabs(d));
    return int(q);
}

int Scaled(int value, int steps)
{
    // Each step rounds, so a step out and one in need not cancel: 3 goes out to 3 (from 2.5) and
    // in again to 4 (from 3.6).
    for (int i = 0; i < steps; ++i)
        value = MulDiv(value, kZoomIn, kZoomOut);
    for (int i = 0; i > steps; --i)
        value = MulDiv(value, kZoomOut, kZoomIn);
    return value;
}

Size PictureSize(int rangeWidth, int rangeHeight, int clientWidth, int clientHeight)
{
    return { (rangeWidth > clientWidth ? rangeWidth : clientWidth) + 100,
        (rangeHeight > clientHeight ? rangeHeight : clientHeight) + 100 };
}

} // namespace schemalines
