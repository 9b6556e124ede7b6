#pragma once
// Parameter codecs of the kinds that act on the run as a whole: renumber (3), discard
// existing (11), delete duplicates at the end (21), formats (23), origin filter (32), key
// update (33), JSON file (34), decimal separator (35), copy from following records (36),
// copy into following records (37), the query rules (38, 39, 43, 44), the destination
// script (72) and its parameter (73).

#include <QString>
#include <QStringList>

namespace plat {
struct FormatSettings;
} // namespace plat

namespace ruleparams {

// Kind 3.
struct RenumberParams {
    QString field;
    QString start = QStringLiteral("1");

    static RenumberParams decode(const QString& text);
    QString encode() const;
    bool operator==(const RenumberParams&) const = default;
};

// Kind 11: its tokens are ended by U+0001, not U+0004.
struct DiscardExistingParams {
    int compareChars = 0; // 0: the whole value
    bool trim = false;
    // False for an empty text: the values are compared as they are, not as trimmed texts.
    bool hasOptions = true;

    static DiscardExistingParams decode(const QString& text);
    QString encode() const;
    bool operator==(const DiscardExistingParams&) const = default;
};

// Kind 21: the parameters are only the empty mark.
struct DeleteDuplicatesParams {
    static DeleteDuplicatesParams decode(const QString&) { return {}; }
    QString encode() const;
    bool operator==(const DeleteDuplicatesParams&) const = default;
};

// Kind 23. An empty separator is stored as U+0005, and so is an empty date or time format,
// so that no empty token shifts the later ones.
struct FormatsParams {
    QString longDate = QStringLiteral("dd/mm/yyyy");
    QString shortDate = QStringLiteral("dd/mm/yyyy");
    QString dateSeparator = QStringLiteral("/");
    QString longTime = QStringLiteral("hh:nn:ss");
    QString shortTime = QStringLiteral("hh:nn:ss");
    QString timeSeparator = QStringLiteral(":");
    QString decimalSeparator = QStringLiteral(",");
    QString thousandSeparator = QStringLiteral(".");

    static FormatsParams decode(const QString& text);
    QString encode() const;
    bool operator==(const FormatsParams&) const = default;
};

// Kind 32: the filter text as typed, nothing after it.
struct OriginFilterParams {
    QString filter;

    static OriginFilterParams decode(const QString& text);
    QString encode() const { return filter; }
    bool operator==(const OriginFilterParams&) const = default;
};

// Kind 33. The key lists are joined by U+0001 inside their tokens.
struct KeyUpdateParams {
    QStringList originKeys;
    QStringList destinationKeys; // empty: stored "~"
    int mode = 0; // 0 update, 1 only the empty fields, 2 ignore, 3 delete
    bool append = false;
    bool originLoop = false;
    bool substringSearch = false;
    QString changedFields; // left out when empty

    static KeyUpdateParams decode(const QString& text);
    QString encode() const;
    bool operator==(const KeyUpdateParams&) const = default;
    static QStringList splitKeys(const QString& token);
};

// Kind 34. The password token holds the obscured text (CriptaRiga), never the clear one.
struct JsonFileParams {
    bool indented = false;
    int format = 0; // 0 array, 1 dataset
    QString host;
    QString user;
    QString folder;
    QString storedPassword;
    bool publish = false;
    bool hasFtp = false; // false when a stored text ends before the FTP tokens

    static JsonFileParams decode(const QString& text);
    QString encode() const;
    bool operator==(const JsonFileParams&) const = default;
};

// Kind 35.
struct DecimalSeparatorParams {
    QString separator = QStringLiteral(",");

    static DecimalSeparatorParams decode(const QString& text);
    QString encode() const;
    bool operator==(const DecimalSeparatorParams&) const = default;
};

// A condition of the copy kinds: on/off, field, condition index and value.
struct CopyCondition {
    bool on = false;
    QString field;
    int condition = -1;
    QString value;
    bool operator==(const CopyCondition&) const = default;
};

// Kind 36.
struct CopyFromNextParams {
    int step = 1; // 1 to 12
    CopyCondition when;

    static CopyFromNextParams decode(const QString& text);
    QString encode() const;
    bool operator==(const CopyFromNextParams&) const = default;
};

// Kind 37. With the source condition off its tokens are the fixed "0", "0", "1", "AAA".
struct CopyIntoFollowingParams {
    int step = 1; // the first page's step; not used by the kind
    CopyCondition source;
    CopyCondition target;

    static CopyIntoFollowingParams decode(const QString& text);
    QString encode() const;
    bool operator==(const CopyIntoFollowingParams&) const = default;
};

// Kinds 38, 39, 43, 44 (and 72, 73 with the statement only). The statement is stored
// with U+0003 for each line break (FixQueryText).
struct QueryRuleParams {
    QString statement;
    // Kinds 38, 43, 44: true runs on the origin; kind 39: true runs on the destination.
    bool sideFlag = false;
    bool hasSide = true; // false when a stored text holds only the statement
    bool threads = false; // kinds 43 and 44
    bool hasThreads = false;

    static QueryRuleParams decode(const QString& text);
    QString encode() const;
    bool operator==(const QueryRuleParams&) const = default;
};

// Kinds 72 and 73: one token, the script or the value.
struct ScriptParams {
    QString text;

    static ScriptParams decode(const QString& text);
    QString encode() const;
    bool operator==(const ScriptParams&) const = default;
};

// Kind 64: a script the query editor runs before (moment 0) or after (1) the stored procedure
// named by the destination text. The origin text holds the moment and whether a SELECT's
// result opens in the record view ("1"), without a separator after the last; the parameters
// hold the script with each line break folded, as the query rules' statements (a script
// stored as typed by older projects reads the same).
struct StoredProcScriptParams {
    int moment = 1;
    bool recordView = false;
    QString script;

    static StoredProcScriptParams decode(const QString& origine, const QString& parametri);
    QString originText() const;
    QString paramsText() const;
    bool operator==(const StoredProcScriptParams&) const = default;
};

// What a rule of kind 23 (the origin's formats) or 35 (its decimal separator) with params
// sets in fs; false for any other kind.
bool applyOriginFormat(int kind, const QString& params, plat::FormatSettings& fs);

} // namespace ruleparams
