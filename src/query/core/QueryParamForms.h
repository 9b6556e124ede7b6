#pragma once
// The parameters of a query that are answered outside its text: the designer's variable
// tables and texts (rules of kind 8 of the query model, asked for each time the saved query
// opens as an origin) and the project's query-parameter rules (kind 57: a parameter's name,
// type, value and whether to ask before the import starts). The dialogs over them
// ("TParamsAddDlg", "TQueryParam_DLG") only show and read these forms.

#include "platform/rtl/Colors.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class ProjectEditor;
class TQueryManagerQV;

namespace queryparams {

// What a designer parameter stands for: a table of the query that the user may swap for
// another table of the origin, or a piece of the text the user may retype.
enum class Sort { Table = 1, Text = 2 };

// The tables offered for a variable table: the requested name of each table window of the
// model, the last window first (equal names stand twice).
QStringList TableChoices(const TQueryManagerQV& model);

// Adds the kind-8 rule of a variable table or text to the model and refreshes the designer.
// A rule for the same subject takes the earlier one's place, whether that one was added here
// or read back from the saved text. False (and nothing changed) for an empty subject.
bool AddDesignerParam(TQueryManagerQV& model, const QString& subject, Sort sort);

// The names of the parameter types, by type index (the rule's type code).
QStringList TypeNames();

// A query-parameter rule as its dialog shows it.
struct ParamRule {
    QString name;
    int type = 0; // index into TypeNames
    QVariant value; // by type: text, QDate, QDateTime, QTime, bool, qlonglong, double
    bool ask = false;
    plat::TColor color = plat::clRed;
};

// The rule with that running number, its value read in the locale-free form the rules are
// written in (or an older project's locale form); value stays invalid when the text does
// not read as its type. nullopt when the project holds no kind-57 rule of that number.
std::optional<ParamRule> ReadParamRule(const ProjectEditor& project, int number);

enum class WriteResult {
    Added,
    Updated,
    // A new rule named as an existing parameter rule (in any case): nothing added.
    DuplicateName,
    // The rule to update is gone from the phase.
    Missing,
};
// Writes the rule: a new one (number < 0) through the project's AddRegolaQueryParam, after
// which number is the new rule's, so that writing again updates it; an existing one in place
// by its number (not by what the rule list has selected), after which the origin reopens its
// active saved query, so that the value takes effect. The value is written locale-free.
WriteResult WriteParamRule(ProjectEditor& project, int& number, const ParamRule& rule);

// A decimal typed in the locale's form ("3,5" or "3.5" where "," is the separator), as a
// number; nullopt when it is none.
std::optional<double> ReadDecimal(const QString& text);

} // namespace queryparams
