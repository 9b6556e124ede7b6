/*
 * Converts lookup rule texts to structs and back, by position. LookupParams is the core: five
 * leading parts, then an optional group of settings whose presence is remembered, so a short text
 * is written short again. LookupAcceptParams puts one number before that same layout and leaves
 * the rest to LookupParams, while LookupFieldParams stands alone.
 */
#include "project/core/LookupRuleParams.h"

#include "platform/rtl/Tokens.h"
#include "project/core/RuleParams.h"

namespace ruleparams {

namespace {

using plat::marks::EmptyMark;
using plat::marks::LineBreak;

} // namespace

QStringList LookupParams::decodeFieldList(const QString& token)
{
    // "0" is what encode writes for no destination fields, so it can't be read as a field name.
    if (token.isEmpty() || token == QLatin1String("0"))
        return {};
    return plat::tokens(token, EmptyMark);
}

QString LookupParams::encodeFieldList(const QStringList& fields)
{
    // One field is written bare; A and B are written with EmptyMark after each.
    if (fields.size() == 1)
        return fields[0];
    QString out;
    for (const QString& f : fields)
        out += f + EmptyMark;
    return out;
}

LookupParams LookupParams::decode(const QString& text)
{
    LookupParams p;
    const TokenList t(text);
    // A sixth part means the settings were stored. encode stops after link when this is false, so
    // code that changes a setting must set it too.
    p.hasOptions = t.has(6);
    p.source = t.number(1);
    p.table = t.text(2);
    p.compareFields = decodeFieldList(t.raw(3));
    p.resultField = t.text(4);
    p.link = t.number(5);
    p.searchWithDestination = t.flag(6);
    p.destinationFields = decodeFieldList(t.raw(7));
    p.compareLength = t.number(8);
    p.discardWhenNotFound = t.flag(9);
    p.trim = t.flag(10);
    const QString condition = t.text(11);
    p.condition = condition.trimmed().isEmpty() ? QString() : condition;
    p.terminators = plat::tokens(t.raw(12), LineBreak);
    return p;
}

QString LookupParams::encode() const
{
    TokenWriter w;
    w.number(source).text(table).text(encodeFieldList(compareFields)).text(resultField);
    w.number(link);
    if (!hasOptions)
        return w.str();
    w.flag(searchWithDestination);
    w.text(destinationFields.isEmpty() ? QStringLiteral("0") : encodeFieldList(destinationFields));
    w.number(compareLength).flag(discardWhenNotFound).flag(trim);
    w.text(condition.isEmpty() ? QStringLiteral(" ") : condition);
    QStringList taken;
    for (const QString& s : terminators) {
        // The list ends at its first empty entry: "a", "", "b" writes only "a".
        if (s.isEmpty())
            break;
        taken << s;
    }
    if (!taken.isEmpty())
        w.text(taken.join(LineBreak));
    return w.str();
}

LookupAcceptParams LookupAcceptParams::decode(const QString& text)
{
    LookupAcceptParams p;
    const TokenList t(text);
    p.acceptWhen = t.number(1);
    // Part 2 of this text is part 1 of the lookup, so the remaining parts are joined again, each
    // with its TokenEnd, and decoded from the start.
    p.lookup = LookupParams::decode(
        QStringList(t.from(2).list()).join(plat::marks::TokenEnd) + plat::marks::TokenEnd);
    return p;
}

QString LookupAcceptParams::encode() const
{
    return TokenWriter().number(acceptWhen).str() + lookup.encode();
}

LookupFieldParams LookupFieldParams::decode(const QString& text)
{
    LookupFieldParams p;
    const TokenList t(text);
    p.side = t.text(1);
    p.table = t.text(2);
    p.link = t.number(3);
    p.parentItem = t.text(4);
    return p;
}

QString LookupFieldParams::encode() const
{
    return TokenWriter().text(side).text(table).number(link).text(parentItem).str();
}

} // namespace ruleparams
