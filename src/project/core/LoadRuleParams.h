#pragma once
// Parameter codecs of the field copy (1), of the kinds applied when the rules are loaded
// (new field 19, initial filter 41, colour alert 46, query parameter 57, analysis 63) and
// of the kinds whose texts other than the parameters carry the meaning (the joined origin
// of kind 1, the repeat-last fields of kind 71).

#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat {
struct FormatSettings;
}

namespace ruleparams {

// Kind 1: seven options, each followed by U+0005. Missing options read as not set.
struct CopyFieldsParams {
    QString format; // "" for none (stored "0"; " " joins the values as they are)
    bool trim = false;
    bool onlyIfEmpty = false;
    bool swap = false;
    bool ignoreOnUpdate = false;
    bool append = false;
    bool prepend = false;

    static CopyFieldsParams decode(const QString& text);
    QString encode() const;
    bool operator==(const CopyFieldsParams&) const = default;
};

// The joined origin of kind 1: field names and separator texts, each followed by U+0005.
struct JoinedOrigin {
    QStringList parts;

    static JoinedOrigin decode(const QString& origine);
    QString encode() const;
    bool operator==(const JoinedOrigin&) const = default;
};

// Kind 19: the new column of the origin (side 0) or the destination (side 1).
struct AddFieldParams {
    int side = 1;
    QString name;
    QString typeName; // a field type name ("ftString", ...)
    int size = 0;

    static AddFieldParams decode(const QString& text);
    QString encode() const;
    bool operator==(const AddFieldParams&) const = default;
};

// Kinds 41 and 46: a first part read by position (the filter text of kind 41, the grid
// selector of kind 46), then the grid's rule lines; every part is followed by U+0003.
struct GridRulesParams {
    QString first;
    QStringList lines;

    static GridRulesParams decode(const QString& text);
    QString encode() const;
    bool operator==(const GridRulesParams&) const = default;
};

// Kind 57: the destination text holds the value, the origin text the parameter's name.
struct QueryParamParams {
    int type = 0; // 0 text, 1 date, 2 date and time, 3 time, 4 boolean, 5 integer, 6 decimal
    bool ask = false;

    static QueryParamParams decode(const QString& text);
    QString encode() const;
    bool operator==(const QueryParamParams&) const = default;

    // The value text of the destination, by type: written locale-free (dates
    // "yyyy-MM-dd", times "HH:mm:ss", both joined by "T", decimals with ".", booleans "1"
    // or "0"), so that a project reads the same on every machine. A null value writes "".
    static QString writeValue(const QVariant& value, int type);
    // The value of a destination text by type: the locale-free form first, then the forms
    // of fs that older projects hold (a date in its short format, a decimal with its
    // separator, "TRUE"/"FALSE"). False when the text is neither.
    static bool readValue(
        const QString& text, int type, const plat::FormatSettings& fs, QVariant& out);
};

// Kind 63: open the analysis when the phase is loaded, its grouping fields (joined by ",")
// and its title; a blank stands for an empty grouping or title.
struct AnalysisParams {
    bool open = false;
    QString definition;
    QString title;

    static AnalysisParams decode(const QString& text);
    QString encode() const;
    bool operator==(const AnalysisParams&) const = default;
};

// Kind 71: the origin text holds the fields, joined by ";".
struct RepeatLastFields {
    QStringList fields;

    static RepeatLastFields decode(const QString& origine);
    QString encode() const; // " " when there are none
};

// Kind 54: the origin's REST profile in the origin text, the destination's in the destination
// text; " " (or nothing) stands for none.
struct RestProfileRule {
    QString origin; // "" for none
    QString destination;

    static RestProfileRule decode(const QString& origine, const QString& destinazione);
    QString originText() const; // " " for none
    QString destinationText() const;
    // The profile of one side, and a new one for it.
    QString of(bool destinationSide) const { return destinationSide ? destination : origin; }
    void set(bool destinationSide, const QString& profile);
    bool operator==(const RestProfileRule&) const = default;
};

} // namespace ruleparams
