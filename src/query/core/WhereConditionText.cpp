/*
 * Turns the choices held in Inputs into the SQL text of one condition. Build leads: it quotes the
 * names, wraps the field through MakeOperand, lets field class and cast settle one class, and
 * branches on that class. The operator travels as a bare position, so the lists in Operators and
 * the ops tables in Build must keep the same order and length. Typed numbers pass through
 * SqlNumber, other typed values through the model's literal functions. No state is kept between
 * calls.
 */
#include "query/core/WhereConditionText.h"

#include "query/core/TQueryManagerQV.h"

#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/ui/LangText.h"

#include <optional>

namespace WhereCondition {

// Any value outside the listed casts, CastNone included, leaves the field's class alone. An
// integer field with CastChar becomes ClassText, and position 3 then means LIKE where it meant >=
// before.
int ClassWithCast(int fieldClass, int castType)
{
    switch (castType) {
    case CastNumeric:
        return ClassDecimal;
    case CastChar:
        return ClassText;
    case CastDate:
    case CastTime:
    case CastTimestamp:
        return ClassDateTime;
    default:
        return fieldClass;
    }
}

// The position carries the meaning, not the caption: Build indexes its ops tables with it and
// checks it against the size of this list. In each list 0 and 1 are the null tests and 2 is
// equality. An entry added or moved here without the same change in Build would give the wrong
// operator or read past a table.
QStringList Operators(int fieldClass)
{
    const QString empty = plat::txt("TAddWhileDLG_IDF_1", "è vuoto");
    const QString notEmpty = plat::txt("TAddWhileDLG_IDF_2", "non è vuoto");
    const QString equal = QStringLiteral("==");
    const QString differs = plat::txt("TAddWhileDLG_IDF_6", "!= diverso da");
    switch (fieldClass) {
    case ClassText:
        return { empty, notEmpty, equal, plat::txt("TAddWhileDLG_IDF_3", "Contiene"),
            plat::txt("TAddWhileDLG_IDF_4", "Inizia con"),
            plat::txt("TAddWhileDLG_IDF_5", "Finisce con "), differs,
            plat::txt("TAddWhileDLG_IDF_7", "Non contiene") };
    case ClassBoolean:
        return { empty, notEmpty, equal };
    default:
        return { empty, notEmpty, equal, QStringLiteral(">="), QStringLiteral("<="), differs };
    }
}

ValuePage PageOf(int fieldClass)
{
    switch (fieldClass) {
    case ClassInteger:
    case ClassDecimal:
        return ValuePage::Number;
    case ClassDateTime:
        return ValuePage::Date;
    case ClassBoolean:
        return ValuePage::Bool;
    // Binary, other and unknown classes are typed as text, which suits the quoted literal that
    // Build's default branch makes for them.
    default:
        return ValuePage::String;
    }
}

QString MakeOperand(const QString& plain, int castType)
{
    // With no kind the plain type words are used: CastChar gives CHAR and CastNumeric gives
    // Numeric.
    return MakeOperand(plain, castType, std::nullopt);
}

// The field is put in as it stands, so it must already be quoted and qualified. An empty kind
// compares unequal to every driver and falls to the plain words. T.F with CastTimestamp becomes
// CAST(T.F AS DATETIME) on MySQL and CAST(T.F AS TIMESTAMP) without a kind.
QString MakeOperand(const QString& plain, int castType, std::optional<plat::DriverKind> kind)
{
    QString type;
    switch (castType) {
    case CastDate:
        type = QStringLiteral("DATE");
        break;
    case CastNumeric:
        // MySQL and MariaDB know no NUMERIC cast; their DECIMAL keeps the decimals only with
        // a scale.
        type = kind == plat::DriverKind::MySQL ? QStringLiteral("DECIMAL(38,10)")
                                               : QStringLiteral("Numeric");
        break;
    case CastTime:
        type = QStringLiteral("TIME");
        break;
    case CastTimestamp:
        type = kind == plat::DriverKind::MySQL ? QStringLiteral("DATETIME")
                                               : QStringLiteral("TIMESTAMP");
        break;
    case CastChar:
        // A bare CHAR is one character on PostgreSQL (cut silently) and on Firebird (an
        // error): there the text keeps its length as a VARCHAR.
        if (kind == plat::DriverKind::PostgreSQL)
            type = QStringLiteral("VARCHAR");
        else if (kind == plat::DriverKind::Firebird || kind == plat::DriverKind::InterBase)
            type = QStringLiteral("VARCHAR(8191)");
        else
            type = QStringLiteral("CHAR");
        break;
    default:
        return plain;
    }
    return QStringLiteral("CAST(") + plain + QStringLiteral(" AS ") + type + QLatin1Char(')');
}

// Reads from left to right with i, each stage taking what it recognises and leaving the rest; text
// still unread at the end refuses the whole. With a point for groups and a comma for decimals,
// -1.234,50 gives -1, then -1234, then -1234.50.
bool SqlNumber(const QString& typed, const plat::FormatSettings& fs, QString& out)
{
    // Cleared first and filled only at the very end, so each failing return leaves it empty.
    out.clear();
    const QString t = typed.trimmed();
    const qsizetype n = t.size();
    const QChar decimal = fs.decimalSeparator;
    // When both separators are the same character it counts as the decimal one, and grouping is
    // switched off.
    const QChar group = fs.thousandSeparator == decimal ? QChar() : fs.thousandSeparator;
    // False past the end as well, so the look-aheads below need no bounds check of their own. Only
    // 0 to 9 count, not the digits of other scripts.
    const auto digit = [&](qsizetype k) {
        return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9');
    };
    QString s;
    qsizetype i = 0;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-'))
            s += QLatin1Char('-');
        ++i;
    }
    // The place just after a minus, or 0 without one, since a plus is dropped. A missing leading
    // zero goes in here.
    const qsizetype signEnd = s.size();
    qsizetype whole = 0;
    while (digit(i)) {
        s += t[i++];
        ++whole;
    }
    // Groups of exactly three digits after a first group of one to three.
    if (!group.isNull() && whole > 0 && whole <= 3)
        while (i < n && t[i] == group && digit(i + 1) && digit(i + 2) && digit(i + 3)
            && !digit(i + 4)) {
            // A group of two or four digits is not taken and its separator stays unread. With a
            // point for groups, 1.23 and 1.2345 are therefore refused at the end instead of being
            // read as 123 and 12345.
            s += t.mid(i + 1, 3);
            i += 4;
            whole += 3;
        }
    qsizetype fraction = 0;
    if (i < n && t[i] == decimal) {
        ++i;
        s += QLatin1Char('.');
        while (digit(i)) {
            s += t[i++];
            ++fraction;
        }
    }
    // A sign or a decimal separator with no digit on either side is not a number.
    if (whole == 0 && fraction == 0)
        return false;
    // With a decimal comma, "-,5" has become -.5 and gets its zero as -0.5, while "5," has become
    // "5." and loses the bare point.
    if (whole == 0)
        s.insert(signEnd, QLatin1Char('0'));
    else if (fraction == 0 && s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QString e = QStringLiteral("E");
        if (j < n && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+'))) {
            if (t[j] == QLatin1Char('-'))
                e += QLatin1Char('-');
            ++j;
        }
        // An exponent mark needs at least one digit after its sign: 2e+05 becomes 2E05, but 2e and
        // 2e- are refused.
        if (!digit(j))
            return false;
        while (digit(j))
            e += t[j++];
        s += e;
        i = j;
    }
    if (i != n)
        return false;
    out = s;
    return true;
}

namespace {

// The letters a to z in capitals, every other character as it is.
QString upperAZ(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// The driver kind the model writes for; none without a connection. Local SQL runs on SQLite.
std::optional<plat::DriverKind> kindOf(const TQueryManagerQV& m)
{
    // Asked before the connection, so local SQL gives SQLite whatever the origin's driver is. A
    // driver name that findDriver does not know gives no kind, and MakeOperand then uses its plain
    // words.
    if (m.UseLocalSQL)
        return plat::DriverKind::SQLite;
    if (!m.OrigineConnection)
        return std::nullopt;
    const plat::DriverInfo* info = plat::findDriver(m.OrigineConnection->DriverName());
    return info ? std::optional<plat::DriverKind>(info->kind) : std::nullopt;
}

QString paren(const QString& s)
{
    return QLatin1Char('(') + s + QLatin1Char(')');
}

} // namespace

// An empty text in the result means that the choices make no condition. The checks run from the
// general to the particular: parameter name, operator range, null tests, then the value for the
// class. An integer field with op 3 and 5 typed gives the operand, >= and 5 in brackets.
Result Build(const Inputs& in, const TQueryManagerQV& m, const plat::FormatSettings& fs)
{
    Result r;
    const bool parameter = in.source == Source::Parameter;
    // Tested before the operator, so even a null test keeps the editor's text while the parameter
    // has no name.
    if (parameter && in.param.isEmpty()) {
        r.keep = true;
        return r;
    }
    const QString field = m.CheckValidFieldName(in.field);
    const QString qualifier = in.qualifierIsAlias || in.qualifier.isEmpty()
        ? in.qualifier
        : m.QuoteTableName(in.qualifier);
    const QString plain = qualifier.isEmpty() ? field : qualifier + QLatin1Char('.') + field;
    const QString operand = MakeOperand(plain, in.castType, kindOf(m));
    const int cls = ClassWithCast(in.fieldClass, in.castType);
    const int op = in.op;
    // The class after the cast sets the limit: position 6 is good for text but ends here for a
    // number, as does -1. This check keeps ops[op] inside its table in every branch below.
    if (op < 0 || op >= Operators(cls).size())
        return r;
    // The null tests come before any look at the value, so they work with no date chosen or a
    // number that does not read.
    if (op == 0) {
        r.text = paren(operand + QStringLiteral(" IS NULL"));
        return r;
    }
    if (op == 1) {
        r.text = paren(operand + QStringLiteral(" IS NOT NULL"));
        return r;
    }
    const QString param = QLatin1Char(':') + in.param;
    const bool withOther = in.source == Source::TableField;
    const bool hasOther = !in.otherTable.isEmpty() && !in.otherField.isEmpty();
    const QString other = hasOther
        ? m.QuoteTableName(in.otherTable) + QLatin1Char('.') + m.CheckValidFieldName(in.otherField)
        : QString();
    const auto literal = [&](const QString& v) {
        return QLatin1Char('\'') + m.FixValueSQL(v) + QLatin1Char('\'');
    };

    switch (cls) {
    case ClassText: {
        // Positions 3 to 5 share LIKE and differ only in where the percent signs go; 7 is the
        // negation of 3.
        static const char* const ops[]
            = { "", "", " = ", " LIKE ", " LIKE ", " LIKE ", " <> ", " NOT LIKE " };
        const QString sqlOp = QLatin1String(ops[op]);
        const bool ci = in.caseInsensitive;
        // Without regard to case both sides are upper-cased; such patterns stand unbracketed.
        // A conversion the user chose is compared, with or without case: a number converted
        // to text is matched by LIKE only as text.
        const QString left
            = ci ? QStringLiteral("Upper(") + operand + QLatin1Char(')') : operand;
        const auto wrap = [ci](const QString& s) { return ci ? s : paren(s); };
        if (parameter) {
            r.text = wrap(left + sqlOp + param);
        } else if (withOther && (op == 2 || op == 6)) {
            if (hasOther)
                r.text = wrap(left + sqlOp
                    + (ci ? QStringLiteral("Upper(") + other + QLatin1Char(')') : other));
        } else {
            // Also reached from a table-field source at a LIKE position, because only = and <>
            // take another field above. For "rossi", op 3 gives %rossi%, op 4 rossi% and op 5
            // %rossi; without regard to case the letters become ROSSI.
            const QString v = ci ? upperAZ(in.text) : in.text;
            const QString pct = QStringLiteral("%");
            QString pattern = v;
            if (op == 3 || op == 7)
                pattern = pct + v + pct;
            else if (op == 4)
                pattern = v + pct;
            else if (op == 5)
                pattern = pct + v;
            r.text = wrap(left + sqlOp + literal(pattern));
        }
        return r;
    }
    case ClassInteger:
    case ClassDecimal: {
        static const char* const ops[] = { "", "", " = ", " >= ", " <= ", " <> " };
        QString rhs;
        if (parameter) {
            rhs = param;
        } else if (withOther) {
            if (!hasOther)
                return r;
            rhs = other;
        } else if (!SqlNumber(in.number, fs, rhs)) {
            // Tells a number that does not read, an empty box included, from a choice that makes
            // no condition, since both leave the text empty.
            r.badNumber = true;
            return r;
        }
        r.text = paren(operand + QLatin1String(ops[op]) + rhs);
        return r;
    }
    case ClassDateTime: {
        static const char* const ops[] = { "", "", " = ", " >= ", " <= ", " != " };
        QString sqlOp = QLatin1String(ops[op]);
        QString rhs;
        if (parameter) {
            rhs = param;
        } else if (withOther) {
            if (!hasOther)
                return r;
            rhs = other;
            // Only the comparison with another field writes <>; a date or a parameter keeps the !=
            // of the table.
            if (op == 5)
                sqlOp = QStringLiteral(" <> ");
        } else {
            // A date never set is invalid too; it leaves the text empty and raises no flag.
            if (!in.date.isValid())
                return r;
            rhs = m.DateToSQL(in.date);
        }
        r.text = paren(operand + sqlOp + rhs);
        return r;
    }
    // Only position 2 gets this far, as the boolean list has three entries, so the equals sign is
    // fixed. The brackets keep the OR of the false case together when the condition is joined to
    // others by AND.
    case ClassBoolean:
        if (parameter)
            r.text = paren(operand + QStringLiteral(" = ") + param);
        else if (in.boolTrue)
            r.text = paren(operand + QStringLiteral(" = ") + m.BoolToSQL(1));
        else
            // An empty field counts as false.
            r.text = paren(operand + QStringLiteral(" IS NULL OR ") + operand + QStringLiteral(" = ")
                + m.BoolToSQL(0));
        return r;
    default: {
        // Binary and other fields compare with the operator chosen, against the typed text.
        static const char* const ops[] = { "", "", " = ", " >= ", " <= ", " <> " };
        // The operand is the bare field here, since each known cast leads to the text, decimal or
        // date class.
        r.text = paren(operand + QLatin1String(ops[op]) + (parameter ? param : literal(in.text)));
        return r;
    }
    }
}

} // namespace WhereCondition
