/*
 * Converts the stored token texts of the text-transformation rules to parameter structs and back.
 * Most decoders first pass the text through readTarget, which takes off the optional lookup prefix
 * and leaves the side flag as token 1; their encoders start from writeTarget, which puts both
 * back. Tokens are known by position alone, so each encode must write them in the order its decode
 * reads them. ConversionParams and CopyPartParams have no target and read their tokens directly.
 */
#include "project/core/TextRuleParams.h"

#include "project/core/RuleParams.h"

namespace ruleparams {

namespace {

// The target tokens at the start of t; returns the tokens after the side flag, numbered
// from 2 as the kinds' layouts count them (token 1 being the side flag).
TokenList readTarget(const TokenList& all, TextRuleTarget& target)
{
    TokenList t = all;
    // The tokens 2, T, 5, 0, abc give the lookup table T and link 5; from(4) then makes 0 token 1
    // and abc token 2, the same numbering as in a text without the prefix.
    if (t.raw(1) == QLatin1String("2")) {
        target.fromLookup = true;
        target.lookupTable = t.text(2);
        target.lookupLink = t.number(3);
        t = t.from(4);
    }
    target.onDestination = t.flag(1);
    return t;
}

TokenWriter writeTarget(const TextRuleTarget& target)
{
    TokenWriter w;
    if (target.fromLookup)
        w.number(2).text(target.lookupTable).number(target.lookupLink);
    // A lookup rule gets side flag 0 whatever onDestination holds.
    w.flag(target.onDestination && !target.fromLookup);
    return w;
}

} // namespace

// Reads the target alone and drops the remaining tokens, so the caller need not know the rule's
// kind.
TextRuleTarget TextRuleTarget::decode(const QString& text)
{
    TextRuleTarget target;
    readTarget(TokenList(text), target);
    return target;
}

ReplaceParams ReplaceParams::decode(const QString& text)
{
    ReplaceParams p;
    const TokenList t = readTarget(TokenList(text), p.target);
    p.search = t.text(2);
    p.replacement = t.text(3);
    return p;
}

QString ReplaceParams::encode() const
{
    return writeTarget(target).text(search).text(replacement).str();
}

// The initial values of the struct are passed as fallbacks, so a short text keeps them, for
// example position 2.
DeleteCharsParams DeleteCharsParams::decode(const QString& text)
{
    DeleteCharsParams p;
    const TokenList t = readTarget(TokenList(text), p.target);
    p.search = t.text(2);
    p.position = t.number(3, p.position);
    p.other = t.number(4, p.other);
    // The series tokens belong only to values of other above 3; for 0 to 3 they are not read, and
    // encode does not write them.
    if (p.other > 3) {
        p.count = t.number(5, p.count);
        p.fromEnd = t.flag(6, p.fromEnd);
        // Remembers whether token 7 was there, so that encode can leave out series, after and
        // firstSeriesOnly together and give back a text of the same length.
        p.hasSeries = t.has(7);
        p.series = t.number(7, p.series);
        p.after = t.text(8);
        p.firstSeriesOnly = t.flag(9, p.firstSeriesOnly);
    }
    return p;
}

QString DeleteCharsParams::encode() const
{
    TokenWriter w = writeTarget(target);
    w.text(search).number(position).number(other);
    if (other > 3) {
        w.number(count).flag(fromEnd);
        if (hasSeries)
            w.number(series).text(after).flag(firstSeriesOnly);
    }
    // The editor ends the text with one more separator; readers skip it.
    return w.extraSeparator().str();
}

CutTextParams CutTextParams::decode(const QString& text)
{
    CutTextParams p;
    const TokenList t = readTarget(TokenList(text), p.target);
    p.endChars = t.text(2);
    p.afterLastNumber = t.flag(3);
    // The second flag counts only when token 3 is present; a text ending earlier gives false for
    // both.
    p.afterFirstSpaceNumber = t.has(3) && t.flag(4);
    return p;
}

QString CutTextParams::encode() const
{
    return writeTarget(target)
        .text(endChars)
        .flag(afterLastNumber)
        .flag(afterFirstSpaceNumber)
        .str();
}

ExtractBetweenParams ExtractBetweenParams::decode(const QString& text)
{
    ExtractBetweenParams p;
    const TokenList t = readTarget(TokenList(text), p.target);
    // Read as a number, so a value such as 2 also counts as set; encode writes it back as a plain
    // flag.
    p.onlyIfEmpty = t.number(2) != 0;
    p.field = t.text(3);
    p.startText = t.text(4);
    p.endText = t.text(5);
    p.matchCase = t.flag(6);
    p.notFound = t.number(7);
    p.condition = t.number(8);
    return p;
}

QString ExtractBetweenParams::encode() const
{
    return writeTarget(target)
        .flag(onlyIfEmpty)
        .text(field)
        .text(startText)
        .text(endText)
        .flag(matchCase)
        .number(notFound)
        .number(condition)
        .str();
}

PadTextParams PadTextParams::decode(const QString& text)
{
    PadTextParams p;
    const TokenList t = readTarget(TokenList(text), p.target);
    p.front = t.text(2);
    p.back = t.text(3);
    p.pad = t.flag(4);
    // Fill and length go together: without token 5 the fill is "0" and the length 0, and token 6
    // is not looked at.
    if (t.has(5)) {
        p.fill = t.text(5);
        p.totalLength = t.number(6, 0);
    } else {
        p.fill = QStringLiteral("0");
        p.totalLength = 0;
    }
    // Only an exact "0" gives the left side; a missing token or another text gives 1. A
    // default-built struct has 0 instead, so it is not equal to a decoded short text.
    p.side = t.has(7) && t.raw(7) == QLatin1String("0") ? 0 : 1;
    return p;
}

QString PadTextParams::encode() const
{
    return writeTarget(target)
        .text(front)
        .text(back)
        .flag(pad)
        .text(fill)
        .number(totalLength)
        .number(side)
        .str();
}

// The format is assigned even when the token is missing, so the struct's "#,##0.00" serves only
// parameters that were not decoded from a text.
FormatValueParams FormatValueParams::decode(const QString& text)
{
    FormatValueParams p;
    const TokenList t = readTarget(TokenList(text), p.target);
    p.format = t.text(2);
    return p;
}

QString FormatValueParams::encode() const
{
    TokenWriter w = writeTarget(target);
    // The last token: an empty format is left out rather than marked, since the run takes
    // the token as it stands.
    if (!format.isEmpty())
        w.text(format);
    return w.str();
}

LetterCaseParams LetterCaseParams::decode(const QString& text)
{
    LetterCaseParams p;
    const TokenList t = readTarget(TokenList(text), p.target);
    p.action = t.number(2);
    return p;
}

QString LetterCaseParams::encode() const
{
    return writeTarget(target).number(action).str();
}

// Must not go through readTarget: a mode of 2 would be taken for the start of a lookup prefix.
ConversionParams ConversionParams::decode(const QString& text)
{
    ConversionParams p;
    p.mode = TokenList(text).number(1);
    return p;
}

QString ConversionParams::encode() const
{
    return TokenWriter().number(mode).str();
}

// Token 1 is the mode and may be 2, so this text too is read without readTarget.
CopyPartParams CopyPartParams::decode(const QString& text)
{
    CopyPartParams p;
    const TokenList t(text);
    p.mode = t.number(1);
    p.fromDestination = t.flag(2);
    p.destinationField = t.text(3);
    return p;
}

QString CopyPartParams::encode() const
{
    TokenWriter w;
    w.number(mode).flag(fromDestination);
    // With fromDestination set, even an empty field name is written, so token 3 stays present;
    // otherwise an empty name is left out and the text ends after two tokens.
    if (fromDestination || !destinationField.isEmpty())
        w.text(destinationField);
    return w.str();
}

} // namespace ruleparams
