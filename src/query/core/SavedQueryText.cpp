/*
 * Converts query rules and source descriptions to the single text lines that store them, and back.
 * ruleLine writes a number for the rule's kind and then its fields, each ended by U+0004;
 * readRuleLine looks the number up in the same table, fills a tRuleQuery and builds the key under
 * which it enters the rule map. Rule lines must be read in stored order with one RuleReadState,
 * because a WHERE key takes parts from the last join or relation read. sourceLine and
 * readSourceLine are a separate pair that uses semicolons.
 */
#include "query/core/SavedQueryText.h"

#include "endpoints/core/ProjectLink.h"
#include "query/core/TGeneric.h"

#include "platform/rtl/Colors.h"
#include "platform/ui/LangText.h"

namespace savedquery {

namespace {

const QChar kEot(0x0004);
// Stands for a semicolon inside a source value, where a real one would end the field.
const QChar kSemicolonMark(0x0005);

// Every line break (CR LF, or a lone CR or LF) as U+0003.
QString fold(QString text)
{
    // CR LF must be reduced first: if the lone CR were replaced before it, each pair would turn
    // into two breaks. After the three steps every break is CR LF, whichever form it came in.
    text.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ProjectLink::FixQueryText(text, true);
}

QString unfold(const QString& text)
{
    return ProjectLink::FixQueryText(text, false);
}

// The line's pieces at every separator; empty pieces keep their place, the one after the last
// separator is dropped.
QStringList fieldsOf(const QString& line, QChar separator)
{
    QStringList parts = line.split(separator);
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The leading digits as a number (with a sign), 0 when there are none.
int leadingInt(const QString& text)
{
    // "12abc" gives 12; a lone sign, or a number too large for int, gives 0 because toInt fails.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    return t.left(end).toInt();
}

struct RuleNumber {
    int number;
    TTypeRuleQuery kind;
};

// These numbers are the first field of stored lines, so changing one makes existing lines read as
// another kind. Writing and reading both use this table. No entry may be 0, which means "no
// number" in numberOf and is also what leadingInt returns for text without digits.
constexpr RuleNumber kNumbers[] = {
    { 1, trqLeftJoin },
    { 2, trqInnerJoin },
    { 3, trqFullOuterJoin },
    { 4, trqRightJoin },
    { 5, trqCalcField },
    { 6, trqWhere },
    { 7, trqHaving },
    { 8, trqAggregate },
    { 9, trqParam },
    { 10, trqAlias },
    { 11, trqRelation1To1 },
    { 12, trqRelation1ToMany },
    { 20, trqIn },
    { 21, trqUnion },
    { 30, trqCast },
};

int numberOf(TTypeRuleQuery kind)
{
    for (const RuleNumber& n : kNumbers)
        if (n.kind == kind)
            return n.number;
    return 0;
}

std::optional<TTypeRuleQuery> kindOf(int number)
{
    for (const RuleNumber& n : kNumbers)
        if (n.number == number)
            return n.kind;
    return std::nullopt;
}

QString key(const QStringList& parts)
{
    return parts.join(QString());
}

} // namespace

QString lineKey(int index)
{
    return QStringLiteral("%1").arg(index, 6, 10, QLatin1Char('0'));
}

QString ruleLine(const tRuleQuery& r)
{
    // A kind without a number, such as the foreign key rules, gives an empty line, which
    // readRuleLine refuses.
    const int number = numberOf(r.Kind);
    if (number == 0)
        return {};
    QStringList f;
    switch (r.Kind) {
    case trqLeftJoin:
    case trqInnerJoin:
    case trqFullOuterJoin:
    case trqRightJoin:
        // The connector comes last, after the creation number, where older readers, which
        // take the first six fields, never look.
        f = { r.Table, r.Field, r.Table2, r.Field2, plat::ColorToString(r.Color),
            QString::number(r.Pos) };
        if (!r.Op.isEmpty())
            f << r.Op;
        break;
    case trqCalcField:
        f = { r.Table, r.Field, r.Expr, r.Alias };
        break;
    case trqWhere:
        f = { r.Table, r.Field, r.Expr, r.Op };
        break;
    case trqHaving:
        f = { r.Table, r.Field, r.Expr, r.Fn, r.Op, r.Val };
        break;
    case trqAggregate:
        f = { r.Table, r.Field, r.Expr, r.Op, r.Alias };
        break;
    case trqParam:
        f = { r.Table, r.Field };
        break;
    case trqIn:
        f = { r.Table, r.Field, r.Expr, r.Op };
        break;
    case trqRelation1To1:
    case trqRelation1ToMany:
        f = { r.Table, r.Field, r.Table2, r.Field2, plat::ColorToString(r.Color) };
        break;
    default: // alias, union, cast
        f = { r.Table, r.Field, r.Expr };
        break;
    }
    // A calculated field T.F with expression a+b and alias S becomes 5, T, F, a+b and S, each
    // followed by U+0004. Empty fields are written too, since the reader finds fields by position.
    QString line = QString::number(number) + kEot;
    for (const QString& field : f)
        line += fold(field) + kEot;
    return line;
}

bool readRuleLine(const QString& line, int index, RuleReader reader, RuleReadState& state,
    QueryRuleMap& rules, QStringList* notes)
{
    if (line.isEmpty())
        return false;
    const QStringList parts = fieldsOf(line, kEot);
    const std::optional<TTypeRuleQuery> kind = kindOf(leadingInt(parts.value(0)));
    if (!kind)
        return false;
    // value(i) gives an empty string past the end, so a short line reads with its last fields
    // empty instead of failing.
    const auto field = [&parts](int i) { return unfold(parts.value(i)); };
    tRuleQuery r;
    r.Kind = *kind;
    r.Table = field(1);
    r.Field = field(2);
    r.Key = r.Table + QLatin1Char('.') + r.Field;
    const QString i = lineKey(index);
    const auto colour = [&](const QString& text) {
        plat::TColor c = plat::clBlack;
        if (!plat::TryStringToColor(text, c)) {
            // Set again so that the result does not depend on what a failed conversion left in c.
            // The line is still read; only the note, when the caller wants notes, tells of it.
            c = plat::clBlack;
            if (notes)
                *notes << plat::txt(
                    "SavedQuery_BadColor", "Riga %1: il colore '%2' non è valido, usato il nero")
                              .arg(index)
                              .arg(text);
        }
        return c;
    };
    QString k;
    switch (r.Kind) {
    case trqLeftJoin:
    case trqInnerJoin:
    case trqFullOuterJoin:
    case trqRightJoin:
        r.Table2 = field(3);
        r.Field2 = field(4);
        r.Key2 = r.Table2 + QLatin1Char('.') + r.Field2;
        r.Color = colour(field(5));
        r.Pos = leadingInt(field(6));
        // The connector; an older line has none, and its join carries the one a new join gets.
        r.Op = field(7).isEmpty() ? QStringLiteral("AND") : field(7);
        k = key({ i, r.Field, QStringLiteral("CALC"), r.Field2, r.Table2, r.Table });
        // Kept for the WHERE lines that follow, until the next join or relation replaces it.
        state = { r.Field2, r.Table2 };
        break;
    case trqCalcField:
        r.Expr = field(3);
        r.Alias = field(4);
        k = key({ i, r.Field, QStringLiteral("CALCF"), r.Table });
        break;
    case trqWhere:
        r.Expr = field(3);
        r.Op = field(4);
        // With index 3, field F of table A, and a last join ending at B.id, the key is
        // "000003FCALCidBA". Without an earlier join or relation, the two middle parts are
        // whatever the caller's state holds.
        k = key({ i, r.Field, QStringLiteral("CALC"), state.field2, state.table2, r.Table });
        break;
    case trqHaving:
        r.Expr = field(3);
        r.Fn = field(4);
        r.Op = field(5);
        r.Val = field(6);
        k = key({ i, r.Field, QStringLiteral("HAving"), r.Table });
        break;
    case trqAggregate:
        r.Expr = field(3);
        r.Op = field(4);
        r.Alias = field(5);
        k = key({ i, r.Field, QStringLiteral("CALC"), r.Op, r.Table, r.Alias });
        break;
    case trqParam:
        // Keyed as the parameter dialog keys it, so that adding the parameter again after a
        // reload replaces it instead of making a second, equal rule.
        k = QueryRuleKeys::param(r.Table);
        break;
    case trqAlias:
        r.Expr = field(3);
        k = QueryRuleKeys::alias(r.Table, r.Field);
        break;
    case trqRelation1To1:
    case trqRelation1ToMany:
        r.Table2 = field(3);
        r.Field2 = field(4);
        r.Key2 = r.Table2 + QLatin1Char('.') + r.Field2;
        r.Color = colour(field(5));
        // A relation line stores no position, so the number of rules already in the map is used.
        // Its key has no line index either: it is built from the two ends, as in "[1>1]:A.x -
        // B.y".
        r.Pos = rules.Count();
        k = (r.Kind == trqRelation1To1 ? QStringLiteral("[1>1]:") : QStringLiteral("[1>many]:"))
            + r.Key + QStringLiteral(" - ") + r.Key2;
        state = { r.Field2, r.Table2 };
        break;
    case trqIn:
        r.Expr = field(3);
        r.Op = field(4); // the connector; older texts have none (AND)
        k = key({ i, r.Field, QStringLiteral("IN"), r.Table });
        break;
    case trqUnion:
        r.Expr = field(3);
        // The two readers put table and field in opposite order, so the same line gets a different
        // key depending on reader.
        k = reader == RuleReader::Editor ? key({ i, r.Field, QStringLiteral("UNION"), r.Table })
                                         : key({ i, r.Table, QStringLiteral("UNION"), r.Field });
        break;
    default: // cast
        r.Expr = field(3);
        k = QueryRuleKeys::cast(r.Table, r.Field);
        break;
    }
    // The caller sees the map's own answer, so false can mean a rejected insert as well as an
    // unreadable line.
    return rules.Insert(k, r);
}

namespace {

QString sourceField(const QString& text)
{
    // readSourceLine skips empty pieces, so an empty field would move every later one a place
    // forward; a single blank holds its place and sourceValue turns it back into an empty string.
    if (text.isEmpty())
        return QStringLiteral(" ");
    QString t = text;
    return t.replace(QLatin1Char(';'), kSemicolonMark);
}

QString sourceValue(const QString& text)
{
    if (text == QLatin1String(" "))
        return {};
    QString t = text;
    return t.replace(kSemicolonMark, QLatin1Char(';'));
}

} // namespace

QString sourceLine(const TGeneric& s)
{
    // For a QVREST source the database field carries RestName, so a reader must look at
    // driverClass to know what database means.
    const QString database
        = s.MasterDriver == QLatin1String("QVREST") ? s.RestName : s.DataBaseName;
    QString line;
    for (const QString& f : { s.GetTableName(true), database, s.Name, s.TipoFile, s.MasterDriver,
             QString(s.IsSupport ? QStringLiteral("1") : QStringLiteral("0")), s.NomeOrigine,
             s.ProfiloRest })
        line += sourceField(f) + QLatin1Char(';');
    return line;
}

std::optional<SourceLine> readSourceLine(const QString& line)
{
    // Empty pieces are skipped, as every writer of these lines before the blank mark relied on.
    const QStringList parts = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Table and database are the least a line must have: "T;DB;" is accepted with the other texts
    // empty and support false, while "T;" gives nullopt.
    if (parts.size() < 2)
        return std::nullopt;
    SourceLine s;
    s.table = sourceValue(parts.value(0));
    s.database = sourceValue(parts.value(1));
    s.name = sourceValue(parts.value(2));
    s.kind = sourceValue(parts.value(3));
    s.driverClass = sourceValue(parts.value(4));
    s.support = parts.value(5).startsWith(QLatin1Char('1'));
    s.origin = sourceValue(parts.value(6));
    s.restProfile = sourceValue(parts.value(7));
    return s;
}

} // namespace savedquery
