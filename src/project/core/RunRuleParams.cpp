/*
 * Converts the parameter texts of the run-related rule kinds to structs and back, and applies the
 * two format kinds to a set of format settings. Each decode reads tokens by number, so the
 * matching encode has to write the same order and fill every place that a later token follows;
 * only trailing values may be left out. Flags such as hasOptions, hasFtp and hasSide remember
 * which optional tokens were present, so that encoding keeps the shorter form. applyOriginFormat
 * decodes through the same structs.
 */
#include "project/core/RunRuleParams.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Tokens.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleParams.h"

namespace ruleparams {

namespace {

using plat::marks::EmptyMark;
using plat::marks::FieldPrefix;
using plat::marks::JoinMark;

// A formats token: U+0005 (or nothing) reads as the empty text.
QString formatToken(const TokenList& t, int n, const QString& fallback)
{
    if (!t.has(n))
        return fallback;
    const QString s = t.raw(n);
    return s.startsWith(JoinMark) ? QString() : s;
}

// The counterpart of formatToken: an empty format still takes its place, otherwise the formats
// after it would move up by one.
QString formatMark(const QString& value)
{
    return value.isEmpty() ? QString(JoinMark) : value;
}

} // namespace

RenumberParams RenumberParams::decode(const QString& text)
{
    RenumberParams p;
    const TokenList t(text);
    p.field = t.text(1);
    p.start = t.text(2, p.start);
    return p;
}

QString RenumberParams::encode() const
{
    return TokenWriter().text(field).text(start).str();
}

DiscardExistingParams DiscardExistingParams::decode(const QString& text)
{
    DiscardExistingParams p;
    // This kind separates its tokens with U+0001, the character that elsewhere marks an empty
    // text, so the tokens are read raw.
    const TokenList t(text, EmptyMark);
    p.compareChars = t.raw(1).trimmed().toInt();
    p.trim = t.flag(2);
    // An empty text and a stored "0" both give compareChars 0; this flag keeps them apart, and
    // encode returns the empty text for the first.
    p.hasOptions = t.count() > 0;
    return p;
}

QString DiscardExistingParams::encode() const
{
    if (!hasOptions)
        return QString();
    return TokenWriter(EmptyMark).number(compareChars).flag(trim).str();
}

QString DeleteDuplicatesParams::encode() const
{
    return QString(EmptyMark);
}

FormatsParams FormatsParams::decode(const QString& text)
{
    FormatsParams p;
    const TokenList t(text);
    p.longDate = formatToken(t, 1, QString());
    p.shortDate = formatToken(t, 2, QString());
    p.dateSeparator = formatToken(t, 3, QString());
    p.longTime = formatToken(t, 4, QString());
    p.shortTime = formatToken(t, 5, QString());
    p.timeSeparator = formatToken(t, 6, QString());
    p.decimalSeparator = formatToken(t, 7, QString());
    p.thousandSeparator = formatToken(t, 8, QString());
    return p;
}

QString FormatsParams::encode() const
{
    QString out;
    // The order is that of token numbers 1 to 8 in decode; change both together.
    for (const QString* s : { &longDate, &shortDate, &dateSeparator, &longTime, &shortTime,
             &timeSeparator, &decimalSeparator, &thousandSeparator })
        out += formatMark(*s) + plat::marks::TokenEnd;
    return out;
}

OriginFilterParams OriginFilterParams::decode(const QString& text)
{
    // The whole text is the filter; an older form may end it with a separator.
    return { TokenList(text).raw(1) };
}

QStringList KeyUpdateParams::splitKeys(const QString& token)
{
    // A token that is only U+0001, as encode writes for an empty key list, splits into no keys at
    // all.
    return plat::tokens(token, EmptyMark);
}

KeyUpdateParams KeyUpdateParams::decode(const QString& text)
{
    KeyUpdateParams p;
    const TokenList t(text);
    p.originKeys = splitKeys(t.raw(1));
    const QString dest = t.raw(2);
    // A lone field prefix stands for "no destination keys". Without this check it would be read as
    // a key of that name.
    if (dest != QString(FieldPrefix))
        p.destinationKeys = splitKeys(dest);
    p.mode = t.number(3);
    p.append = t.flag(4);
    p.originLoop = t.flag(5);
    p.substringSearch = t.flag(6);
    p.changedFields = t.text(7);
    return p;
}

QString KeyUpdateParams::encode() const
{
    TokenWriter w;
    w.text(originKeys.join(EmptyMark));
    w.text(destinationKeys.isEmpty() ? QString(FieldPrefix) : destinationKeys.join(EmptyMark));
    w.number(mode).flag(append).flag(originLoop).flag(substringSearch);
    // As the last token it can be left out; decode then reads the missing token 7 as empty.
    if (!changedFields.isEmpty())
        w.text(changedFields);
    return w.str();
}

JsonFileParams JsonFileParams::decode(const QString& text)
{
    JsonFileParams p;
    const TokenList t(text);
    p.indented = t.flag(1);
    p.format = t.number(2);
    // The presence of the host token decides, not its content: an empty host is stored as U+0001
    // and still counts as present.
    p.hasFtp = t.has(3);
    p.host = t.text(3);
    p.user = t.text(4);
    p.folder = t.text(5);
    p.storedPassword = t.text(6);
    p.publish = t.flag(7);
    return p;
}

QString JsonFileParams::encode() const
{
    TokenWriter w;
    w.flag(indented).number(format);
    if (!hasFtp)
        return w.str();
    return w.text(host).text(user).text(folder).text(storedPassword).flag(publish).str();
}

DecimalSeparatorParams DecimalSeparatorParams::decode(const QString& text)
{
    return { TokenList(text).text(1) };
}

QString DecimalSeparatorParams::encode() const
{
    return separator.isEmpty() ? QString() : TokenWriter().text(separator).str();
}

CopyFromNextParams CopyFromNextParams::decode(const QString& text)
{
    CopyFromNextParams p;
    const TokenList t(text);
    p.step = t.number(1, p.step);
    // Compared with exactly "1", unlike flag(), which accepts a token that merely begins with it:
    // "10" is off here.
    p.when.on = t.raw(2) == QLatin1String("1");
    p.when.field = t.text(3);
    // A missing condition gives -1, which keeps it distinct from the stored condition 0.
    p.when.condition = t.number(4, -1);
    p.when.value = t.text(5);
    return p;
}

QString CopyFromNextParams::encode() const
{
    TokenWriter w;
    w.number(step).flag(when.on).text(when.field).number(when.condition);
    // The value is the last token: an empty one is left out.
    if (!when.value.isEmpty())
        w.text(when.value);
    return w.str();
}

CopyIntoFollowingParams CopyIntoFollowingParams::decode(const QString& text)
{
    CopyIntoFollowingParams p;
    const TokenList t(text);
    p.step = t.number(1, p.step);
    p.source.on = t.raw(2) == QLatin1String("1");
    // A condition that is off holds fixed texts in its places, which choose nothing. One
    // that is on is read as stored: its condition 0 ("empty") is a condition like any other.
    if (p.source.on) {
        p.source.field = t.text(3);
        p.source.condition = t.number(4, -1);
        p.source.value = t.text(5);
    }
    // The source condition takes tokens 2 to 5 whether on or off, so the target starts at 6.
    // Unlike the source, its values are read even when it is off.
    p.target.on = t.raw(6) == QLatin1String("1");
    p.target.field = t.text(7);
    p.target.condition = t.number(8, -1);
    p.target.value = t.text(9);
    return p;
}

QString CopyIntoFollowingParams::encode() const
{
    TokenWriter w;
    w.number(step);
    if (source.on)
        w.flag(true).text(source.field).number(source.condition).text(source.value);
    else
        w.flag(false).text(QStringLiteral("0")).number(1).text(QStringLiteral("AAA"));
    w.flag(target.on).text(target.field).number(target.condition);
    if (!target.value.isEmpty())
        w.text(target.value);
    return w.str();
}

QueryRuleParams QueryRuleParams::decode(const QString& text)
{
    QueryRuleParams p;
    const TokenList t(text);
    p.statement = t.text(1);
    p.hasSide = t.has(2);
    p.sideFlag = t.flag(2);
    p.hasThreads = t.has(3);
    p.threads = t.flag(3);
    return p;
}

QString QueryRuleParams::encode() const
{
    TokenWriter w;
    w.text(statement);
    // The thread flag is token 3 and cannot be stored without token 2, so hasThreads has no effect
    // when hasSide is false.
    if (!hasSide)
        return w.str();
    w.flag(sideFlag);
    if (hasThreads)
        w.flag(threads);
    return w.str();
}

ScriptParams ScriptParams::decode(const QString& text)
{
    return { TokenList(text).text(1) };
}

QString ScriptParams::encode() const
{
    return text.isEmpty() ? QString() : TokenWriter().text(text).str();
}

StoredProcScriptParams StoredProcScriptParams::decode(
    const QString& origine, const QString& parametri)
{
    StoredProcScriptParams p;
    const TokenList o(origine);
    // The whole trimmed token must be a number: "2" gives 2, "2x" gives 0.
    p.moment = o.raw(1).trimmed().toInt();
    p.recordView = o.flag(2);
    p.script = TokenList(parametri).text(1);
    // Breaks always come back as CR LF, also where the script held a bare LF before paramsText
    // folded it.
    p.script.replace(plat::marks::LineBreak, QLatin1String("\r\n"));
    return p;
}

QString StoredProcScriptParams::originText() const
{
    // The second value ends the text without a separator, so TokenWriter is not used: moment 2
    // with the record view gives "2", U+0004, "1".
    return QString::number(moment) + plat::marks::TokenEnd
        + (recordView ? QStringLiteral("1") : QStringLiteral("0"));
}

QString StoredProcScriptParams::paramsText() const
{
    QString folded = script;
    // CR LF is folded before the single LF; the other way round a CR would stay in front of each
    // mark.
    folded.replace(QLatin1String("\r\n"), QString(plat::marks::LineBreak));
    folded.replace(u'\n', plat::marks::LineBreak);
    return TokenWriter().text(folded).str();
}

namespace {

// A separator of the formats rule: its first character, a blank when it is empty.
QChar separatorOf(const QString& separator)
{
    return separator.isEmpty() ? QLatin1Char(' ') : separator.at(0);
}

} // namespace

// Changes fs in place and returns whether the kind is a format kind, not whether a setting
// changed. When both kinds are applied to the same settings, the later call decides the decimal
// separator, unless it is a decimal separator rule with an empty text.
bool applyOriginFormat(int kind, const QString& params, plat::FormatSettings& fs)
{
    if (kind == RuleKind::Formats) {
        const auto formats = FormatsParams::decode(params);
        // The date formats are taken over even when empty, unlike the time formats below.
        fs.longDateFormat = formats.longDate;
        fs.shortDateFormat = formats.shortDate;
        fs.dateSeparator = separatorOf(formats.dateSeparator);
        // A text that holds no time formats (an older, shorter one) keeps the ones set.
        if (!formats.longTime.isEmpty())
            fs.longTimeFormat = formats.longTime;
        if (!formats.shortTime.isEmpty())
            fs.shortTimeFormat = formats.shortTime;
        fs.timeSeparator = separatorOf(formats.timeSeparator);
        fs.decimalSeparator = separatorOf(formats.decimalSeparator);
        fs.thousandSeparator = separatorOf(formats.thousandSeparator);
        return true;
    }
    if (kind == RuleKind::DecimalSeparator) {
        const QString separator = DecimalSeparatorParams::decode(params).separator;
        // An empty separator keeps the current one here, whereas in the formats rule it becomes a
        // blank. Of a longer text only the first character counts: ",." sets a comma.
        if (!separator.isEmpty())
            fs.decimalSeparator = separator.at(0);
        return true;
    }
    return false;
}

} // namespace ruleparams
