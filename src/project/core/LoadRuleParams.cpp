#include "project/core/LoadRuleParams.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/Tokens.h"
#include "project/core/RuleParams.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace ruleparams {

namespace {

using plat::marks::JoinMark;
using plat::marks::LineBreak;

} // namespace

CopyFieldsParams CopyFieldsParams::decode(const QString& text)
{
    CopyFieldsParams p;
    const TokenList t(text, JoinMark);
    const QString format = t.raw(1);
    // "0" is reserved for no format; a blank is a format of its own and is kept.
    p.format = format == QLatin1String("0") ? QString() : format;
    p.trim = t.flag(2);
    p.onlyIfEmpty = t.flag(3);
    p.swap = t.flag(4);
    p.ignoreOnUpdate = t.flag(5);
    p.append = t.flag(6);
    p.prepend = t.flag(7);
    return p;
}

QString CopyFieldsParams::encode() const
{
    TokenWriter w(JoinMark);
    w.text(format.isEmpty() ? QStringLiteral("0") : format);
    // The flags go out in the order decode reads them, places 2 to 7; a new one belongs at the
    // end, or stored rules would read shifted.
    w.flag(trim).flag(onlyIfEmpty).flag(swap).flag(ignoreOnUpdate).flag(append).flag(prepend);
    return w.str();
}

JoinedOrigin JoinedOrigin::decode(const QString& origine)
{
    return { plat::tokens(origine, JoinMark) };
}

QString JoinedOrigin::encode() const
{
    return plat::joinTokens(parts, JoinMark, QStringLiteral(" "));
}

AddFieldParams AddFieldParams::decode(const QString& text)
{
    AddFieldParams p;
    const TokenList t(text);
    p.side = t.number(1);
    p.name = t.text(2);
    p.typeName = t.text(3);
    p.size = t.number(4);
    return p;
}

QString AddFieldParams::encode() const
{
    return TokenWriter().number(side).text(name).text(typeName).number(size).str();
}

GridRulesParams GridRulesParams::decode(const QString& text)
{
    // The first part is read by position, so an empty one keeps the first line in place.
    GridRulesParams p;
    const qsizetype at = text.indexOf(LineBreak);
    // Without any mark the whole text is the first part and there are no lines. With marks, F, L1,
    // L2 gives first F and lines L1 and L2.
    p.first = at < 0 ? text : text.left(at);
    p.lines = at < 0 ? QStringList() : plat::tokens(QStringView(text).mid(at + 1), LineBreak);
    return p;
}

QString GridRulesParams::encode() const
{
    // The mark follows even an empty first part, so the first line can't slide into its place.
    // Empty lines are dropped.
    QString out = first + LineBreak;
    for (const QString& line : lines)
        if (!line.isEmpty())
            out += line + LineBreak;
    return out;
}

QueryParamParams QueryParamParams::decode(const QString& text)
{
    QueryParamParams p;
    const TokenList t(text);
    // A part that is no number gives 0, so the value is then handled as text.
    p.type = t.raw(1).toInt();
    p.ask = t.raw(2).startsWith(u'1');
    return p;
}

QString QueryParamParams::encode() const
{
    return TokenWriter().number(type).flag(ask).str();
}

// The type picks the conversion, not the variant's own type. Types 2 and 3 drop milliseconds, and
// an unknown type falls back to the variant's plain text, which readValue refuses for that type.
QString QueryParamParams::writeValue(const QVariant& value, int type)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case 1:
        return value.toDate().toString(Qt::ISODate);
    case 2:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case 3:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case 4:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case 5:
        return QString::number(value.toLongLong());
    case 6:
        // The shortest digits that read back to the same double: 0.1 is written "0.1", with no
        // rounding tail.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

// out is set only when the result is true, so a caller's earlier value survives a text that can't
// be read.
bool QueryParamParams::readValue(
    const QString& text, int type, const plat::FormatSettings& fs, QVariant& out)
{
    const QString t = text.trimmed();
    switch (type) {
    case 0:
        // Text keeps its outer blanks; the other types read the trimmed t.
        out = text;
        return true;
    case 1: {
        QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid() && !plat::TryStrToDate(t, d, fs))
            return false;
        out = d;
        return true;
    }
    case 2: {
        QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid()) {
            // A date without a time counts as midnight: "2024-05-01" becomes 2024-05-01 00:00.
            const QDate d = QDate::fromString(t, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid() && !plat::TryStrToDateTime(t, dt, fs))
            return false;
        out = dt;
        return true;
    }
    case 3: {
        QTime tm = QTime::fromString(t, Qt::ISODate);
        if (!tm.isValid() && !plat::TryStrToTime(t, tm, fs))
            return false;
        out = tm;
        return true;
    }
    case 4: {
        // Upper case makes "true" and "True" match as well; a word such as "yes" is refused.
        const QString u = t.toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("1")) {
            out = true;
            return true;
        }
        if (u == QLatin1String("FALSE") || u == QLatin1String("0")) {
            out = false;
            return true;
        }
        return false;
    }
    case 5: {
        bool ok = false;
        // The whole text must be an integer that fits 64 bits: "12" is read, "1.5" and an
        // overflowing number give false.
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            out = v;
        return ok;
    }
    case 6: {
        // The locale-free form is plain digits with "." and an optional exponent; a text
        // with the locale's separators is an older project's.
        static const QRegularExpression plain(
            QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
        bool ok = false;
        double v = 0;
        // "1.5", ".5" and "2e3" match and are read without the locale, so "1.500" is 1.5 even
        // where "." groups thousands. "1,5" doesn't match and goes to TryStrToFloat with fs.
        if (plain.match(t).hasMatch())
            v = t.toDouble(&ok);
        if (!ok && !plat::TryStrToFloat(t, v, fs))
            return false;
        out = v;
        return true;
    }
    default:
        return false;
    }
}

// Parts "1", " ", "Sales" give open set, no grouping and the title "Sales".
AnalysisParams AnalysisParams::decode(const QString& text)
{
    AnalysisParams p;
    const TokenList t(text);
    p.open = t.raw(1).startsWith(u'1');
    // A blank stands for an empty grouping or title.
    const auto token = [&t](int n) {
        const QString s = t.text(n);
        return s == QLatin1String(" ") ? QString() : s;
    };
    p.definition = token(2);
    p.title = token(3);
    return p;
}

QString AnalysisParams::encode() const
{
    TokenWriter w;
    // This kind's empty mark is a blank: an empty grouping or title keeps its place.
    const QString blank = QStringLiteral(" ");
    w.flag(open)
        .text(definition.isEmpty() ? blank : definition)
        .text(title.isEmpty() ? blank : title);
    return w.str();
}

RepeatLastFields RepeatLastFields::decode(const QString& origine)
{
    QStringList fields;
    // " A ;; B" gives A and B. The blank that encode writes for an empty list is skipped here too,
    // so it reads back as no fields.
    for (const QString& f : origine.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << f.trimmed();
    return { fields };
}

QString RepeatLastFields::encode() const
{
    return fields.isEmpty() ? QStringLiteral(" ") : fields.join(QLatin1Char(';'));
}

namespace {

// Only a text of nothing but blanks becomes empty; a real profile keeps its outer blanks.
QString profileOf(const QString& text)
{
    return text.trimmed().isEmpty() ? QString() : text;
}

QString profileText(const QString& profile)
{
    // The struct's fields can be assigned directly, so blanks are tested again here and not only
    // in profileOf.
    return profile.trimmed().isEmpty() ? QStringLiteral(" ") : profile;
}

} // namespace

RestProfileRule RestProfileRule::decode(const QString& origine, const QString& destinazione)
{
    return { profileOf(origine), profileOf(destinazione) };
}

QString RestProfileRule::originText() const
{
    return profileText(origin);
}

QString RestProfileRule::destinationText() const
{
    return profileText(destination);
}

void RestProfileRule::set(bool destinationSide, const QString& profile)
{
    (destinationSide ? destination : origin) = profileOf(profile);
}

} // namespace ruleparams
