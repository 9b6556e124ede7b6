#pragma once
// Parameter codecs of the text-transformation kinds: replace (22, in a lookup 27), delete
// characters (24, 28), cut (25, 29), extract between markers (30, 31), complete to a length
// (40), format a number (45) and letter case (56); and of the whole-value conversion (12)
// and the copy of a part of the text (15).
//
// Every text-transformation text starts with the side flag ("1" the destination field, "0"
// the origin field). A rule made from the lookup window has three tokens before it: "2",
// the lookup table and the lookup group's link number; a side flag is never "2", so decode
// recognises the prefix on any of these kinds.

#include <QString>

namespace ruleparams {

struct TextRuleTarget {
    bool onDestination = false;
    // The lookup prefix; empty table and link 0 when the rule was not made from a lookup.
    bool fromLookup = false;
    QString lookupTable;
    int lookupLink = 0;
    // The target of any of these kinds' texts.
    static TextRuleTarget decode(const QString& text);
    bool operator==(const TextRuleTarget&) const = default;
};

// Kinds 22 and 27.
struct ReplaceParams {
    TextRuleTarget target;
    QString search;
    QString replacement;

    static ReplaceParams decode(const QString& text);
    QString encode() const;
    bool operator==(const ReplaceParams&) const = default;
};

// Kinds 24 and 28.
struct DeleteCharsParams {
    TextRuleTarget target;
    QString search;
    int position = 2; // 0 leading, 1 trailing, 2 anywhere, 3 all before, 4 all after
    // 0 none, 1 one series of digits, 2 up to the last digit, 3 after the last digit,
    // 4 to 6 the N-th series of n characters / digits / digits and characters
    int other = 0;
    // Used when other is greater than 3.
    int count = 5;
    bool fromEnd = false;
    int series = 1;
    bool hasSeries = true; // false when a stored text leaves the series number out
    QString after;
    bool firstSeriesOnly = false;

    static DeleteCharsParams decode(const QString& text);
    QString encode() const;
    bool operator==(const DeleteCharsParams&) const = default;
};

// Kinds 25 and 29.
struct CutTextParams {
    TextRuleTarget target;
    QString endChars;
    bool afterLastNumber = false;
    bool afterFirstSpaceNumber = false;

    static CutTextParams decode(const QString& text);
    QString encode() const;
    bool operator==(const CutTextParams&) const = default;
};

// Kinds 30 and 31.
struct ExtractBetweenParams {
    TextRuleTarget target;
    bool onlyIfEmpty = false;
    QString field; // the field the text is taken from
    QString startText; // empty: from the start
    QString endText; // empty: to the end
    bool matchCase = false;
    int notFound = 0; // 0 leave the field empty, 1 take the whole content
    int condition = 0; // 0 always, 1 when the origin holds digits only, 2 letters only

    static ExtractBetweenParams decode(const QString& text);
    QString encode() const;
    bool operator==(const ExtractBetweenParams&) const = default;
};

// Kind 40.
struct PadTextParams {
    TextRuleTarget target;
    QString front;
    QString back;
    bool pad = false;
    QString fill = QStringLiteral("0");
    int totalLength = 0; // 0: the field's size
    // 0 left, 1 right. A stored text without the token pads on the right, as the run does.
    int side = 0;

    static PadTextParams decode(const QString& text);
    QString encode() const;
    bool operator==(const PadTextParams&) const = default;
};

// Kind 45.
struct FormatValueParams {
    TextRuleTarget target;
    QString format = QStringLiteral("#,##0.00");

    static FormatValueParams decode(const QString& text);
    QString encode() const;
    bool operator==(const FormatValueParams&) const = default;
};

// Kind 56.
struct LetterCaseParams {
    TextRuleTarget target;
    int action = 0; // 0 upper case, 1 lower case, 2 first letters upper case

    static LetterCaseParams decode(const QString& text);
    QString encode() const;
    bool operator==(const LetterCaseParams&) const = default;
};

// Kind 12: one token, the conversion of the destination value.
struct ConversionParams {
    int mode = 0; // the index of the editor's choice (0, 1 or 2)

    static ConversionParams decode(const QString& text);
    QString encode() const;
    bool operator==(const ConversionParams&) const = default;
};

// Kind 15: which part of the text is copied, and from where.
struct CopyPartParams {
    int mode = 0; // 0 up to the first blank, 1 after the last blank, 2 all
    bool fromDestination = false;
    QString destinationField; // the destination field read when fromDestination

    static CopyPartParams decode(const QString& text);
    QString encode() const;
    bool operator==(const CopyPartParams&) const = default;
};

} // namespace ruleparams
