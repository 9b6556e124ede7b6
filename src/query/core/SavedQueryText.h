#pragma once
// The line forms of a saved query: one rule of the rule map as a rule line (number, then
// fields each ended by U+0004), and one table source as a table-source line (eight fields each
// ended by ";"). The model's SaveEditorRules, LoadEditorRules, LoadEditor, SaveSchema and
// LoadSchema build on these.
//
// Every text of a rule line is folded onto one line (each line break becomes U+0003), so no
// rule splits its line; readers unfold every text, which older texts (that folded only a few)
// read back unchanged. An IN rule writes its connector as a fourth field, and a join as a
// seventh, after its creation number; older readers ignore both, and a join of an older line
// reads as AND. A table-source field that is empty is written as a single blank and a ";" inside a
// field as U+0005, so that the reader, which skips empty pieces, never shifts a field.

#include "query/core/QueryRuleMap.h"

#include <QString>
#include <QStringList>
#include <optional>

class TGeneric;

namespace savedquery {

// The rule's line; empty for the kinds the text does not keep (the foreign keys).
QString ruleLine(const tRuleQuery& rule);

// Which reader reads: the diagram text's (LoadEditor) or the rule text's (LoadEditorRules);
// they differ in the keys of unions.
enum class RuleReader { Editor, Rules };

// What a reader carries from line to line: the far end of the last join or relation read.
struct RuleReadState {
    QString field2;
    QString table2;
};

// Reads the line with index index into rules. False for a line that makes no rule (empty, a
// number of no kind) or whose key is already taken (the rule there stays). A colour text that
// is no colour gives the default colour and a note in notes, when given.
bool readRuleLine(const QString& line, int index, RuleReader reader, RuleReadState& state,
    QueryRuleMap& rules, QStringList* notes = nullptr);

// The map key of a loaded rule's line index: fixed width, so that keys built from indexes keep
// the lines' order (line 10 after line 9).
QString lineKey(int index);

// One table-source line.
QString sourceLine(const TGeneric& source);

struct SourceLine {
    QString table; // table name with its alias
    QString database;
    QString name; // what the source was opened with
    QString kind;
    QString driverClass;
    bool support = false;
    QString origin; // empty for the model's own origin
    QString restProfile;
};
// The line's fields; nothing when the database field is missing (loading stops there).
std::optional<SourceLine> readSourceLine(const QString& line);

} // namespace savedquery
