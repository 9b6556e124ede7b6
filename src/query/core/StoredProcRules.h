#pragma once
// What the query editor needs to run a stored procedure written in its text and to keep
// action queries as import rules: the procedure's name found in the text (the one rule for
// when "Esegui stored procedure" is offered), the scripts the project attaches before and
// after a procedure, and the parameters of a query kept as a rule at the import's start, end
// or for every origin record.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ProjectEditor;

namespace plat {
struct SqlSyntax;
}

namespace procrules {

// The procedure or function a heading of the text names ("CREATE [OR ALTER] PROCEDURE",
// "CREATE [OR ALTER] FUNCTION", "ALTER PROCEDURE", "ALTER FUNCTION", looked for outside
// comments, literals and quoted names), as written: its case kept, a qualifier and quotes
// kept. nullopt when the text has no such heading (a SELECT naming a column FUNCTION has
// none).
std::optional<QString> ProcedureName(const QString& text, const plat::SqlSyntax& syntax);

// A script the project attaches to a procedure (rules of kind 64), in rule-number order.
struct AttachedScript {
    int rule = 0; // the rule's running number
    QString script;
    bool recordView = false; // a SELECT's result opens in the record view
};
// The scripts for the procedure (its name compared ignoring case) at that moment: 0 before
// it runs, 1 after.
std::vector<AttachedScript> ScriptsFor(
    const ProjectEditor& project, const QString& procedure, int moment);
// Whether a script shows rows (a SELECT) rather than running as a command.
bool IsSelect(const QString& script);

// The three rules an action query can be kept as.
enum class ActionMoment { Start = 0, End = 1, EveryRecord = 2 };
// The rule kind of a moment: 38, 39 or 43.
int ActionRuleKind(ActionMoment moment);
// The rule's parameters: the statement with its line breaks folded, then the side flag that
// makes the import run it on the editor's endpoint (the start and every-record queries run
// on the origin for "1", the end query on the destination for "1"), and for every origin
// record a "0" more (no threads).
QString ActionRuleParams(const QString& text, bool destinationSide, ActionMoment moment);

} // namespace procrules
