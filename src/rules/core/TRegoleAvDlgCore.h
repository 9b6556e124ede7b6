#pragma once
// The advanced rule dialog without its window: the condition lists a field's category
// offers, what the content-condition page shows for a chosen condition, the page's entries
// turned into the kind's parameters (through the kind's codec) and back, the sentences of
// its labels, the summary of the rule being built and the storing of the rule.
//
// Dates in parameters are written and read with the project's storage date settings, the
// single compared date and the two bounds of a date range alike, since the run reads all of
// them with those settings.

#include "platform/rtl/Colors.h"
#include "project/core/tRegola.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TImportManager;
class ProjectLink;

namespace plat {
struct FormatSettings;
}

namespace ruleparams {
struct ContentConditionParams;
}

namespace regoleav {

// The condition combos: of the content rule's origin field, of an examined destination
// field, and of the second ("only if") condition.
enum class ConditionSide { Origin, Destination, OnlyIf };

// The conditions offered for a field of category (0 text, 1 integer, 2 date and time,
// 3 boolean, 5 decimal, 6 blob, 7 other), in combo order: a stored condition is its
// position in this list.
QStringList conditionList(int category, ConditionSide side);

// The value editor page of a category: 0 text, 1 date, 2 number, 3 boolean.
int valuePage(int category);

// What the content page shows for the condition at index (-1 none) on a field of category.
struct ConditionView {
    enum Range { NoRange, NumberRange, DateRange };
    bool anywhere = false; // "In qualsiasi posizione"
    bool compareField = false; // the list of origin fields to compare with
    bool valueEditor = false; // the compared value's editor page
    Range range = NoRange;
};
ConditionView contentView(int index, int category, bool fieldChosen);
ConditionView onlyIfView(int index, int category);

// A value written into the destination: a text, an origin field chosen from the list, or
// an expression (of either).
struct ValueEntry {
    QString text;
    bool field = false;
    bool formula = false;
    bool operator==(const ValueEntry&) const = default;
};

// The compared value of a condition: the editor page and what each page holds, or a range.
struct CompareEntry {
    // The editor page; -1 when a stored rule names none (the field's category decides).
    int page = -1;
    QString text;
    QDate date = QDate(2000, 1, 1);
    QString number;
    bool truth = false; // "Vero"
    QString low; // numeric range
    QString high;
    QDate dateLow = QDate(2000, 1, 1);
    QDate dateHigh = QDate(2000, 1, 1);
    bool operator==(const CompareEntry&) const = default;
};

// Everything the content-condition page holds.
struct ContentEntries {
    int condition = -1;
    QString conditionText; // the text of condition 0
    ValueEntry value;
    ValueEntry elseValue;
    bool anywhere = false;
    bool ignoreElse = false;
    QString compareField; // empty: none chosen
    CompareEntry compare;
    bool exactMatch = false;
    bool examineDestination = false;
    QString examinedField;
    bool onlyIf = false;
    QString onlyIfField = QStringLiteral(" ");
    int onlyIfCondition = -1;
    QString onlyIfConditionText;
    CompareEntry onlyIfCompare;
    bool operator==(const ContentEntries&) const = default;
};

// The categories that decide what the page stores: of the examined field (the origin field,
// or the examined destination field), of the selected destination field and of the only-if
// field.
struct ContentCategories {
    int examined = 0;
    int destination = 0;
    int onlyIf = 0;
};

ruleparams::ContentConditionParams buildContent(
    const ContentEntries& e, const ContentCategories& c, const plat::FormatSettings& storage);
ContentEntries loadContent(
    const ruleparams::ContentConditionParams& p, const plat::FormatSettings& storage);

// The sentences of the page's labels: the condition ("Se il campo #O# #L#"), the value
// ("Inserisci nel campo #D# #L#") and the else value ("Altrimenti #L# ").
QString conditionSentence(const ContentEntries& e, const QString& conditionText,
    const QString& originPrefix, const plat::FormatSettings& storage);
QString valueSentence(const ValueEntry& v, const QString& originPrefix);
QString elseSentence(const ContentEntries& e, const QString& originPrefix);

// A typed "." in a number box becomes the decimal separator the run reads numbers with.
QString numberText(QString text, const plat::FormatSettings& storage);

// The words of the rule list for the rule: its main text and, when it has one, its second.
QString summary(const tRegola& rule, const ProjectLink& project);

// Stores the rule: with editNumber above 0 it rewrites that rule (not the one selected in
// the rule list), otherwise it appends a new one. The running number, 0 when the edited rule
// is no longer there.
int storeRule(TImportManager& pm, int editNumber, const tRegola& rule);

} // namespace regoleav
