#pragma once
// What a field dropped on a field of another table window makes, by the diagram's mode: a join
// chosen in the join dialog ("TJOIN_DLG"), a foreign key composed in the foreign-key dialog
// ("TTCFireign"), a one-to-one or one-to-many relation, or nothing but a refresh. The records
// and keys are built here; the dialogs are asked for by name through plat::Ui.

#include "query/core/tRuleQuery.h"

#include <QString>

#include <functional>
#include <optional>

class QueryRuleMap;
class TQueryManagerQV;
class TTableFieldsDlgCore;

namespace joindrop {

// The join dialog's request and answer.
inline constexpr char kJoinDialog[] = "TJOIN_DLG";
// Inputs: "connector" (bool, the connector box shown), "color" (int, the proposed colour),
// "fullOuter" and "right" (bool, those join kinds offered), "op" (the connector selected,
// "AND" unless the join list edits a rule), "kind" (the current type). Outputs: "kind" (0 to 3),
// "op", "color".

// The foreign-key dialog. Inputs from a diagram: "table" (the own table), "referencedTable",
// "ownFields", "ownField" (the one dropped), "referencedFields" (the referenced table's key
// fields), "referencedField", "relationKind"; from a tree: "importer" (its connection runs
// the statement), "table", "tables" (the referenced tables offered), "filter" (the search
// text). Outputs: "kind" (11 to 13), "fn" (the action text), "own" and "referenced" (the
// chosen fields joined by ","), "constraint" (the name of the constraint it created on a
// live connection; empty when it only composed the rule). On a diagram whose table window
// has a live connection the drop asks no dialog: it shows the statement, runs it once the
// user confirms (TTCFireignCore::CreateForeignKey) and keys the rule by the constraint.
inline constexpr char kForeignKeyDialog[] = "TTCFireign";

// The colour proposed for a new join: by the number of rules already in the map, red,
// yellow, blue, aqua, lime, purple, olive; from seven rules on red again.
plat::TColor ProposedColor(int ruleCount);
// The colour of a key that cascades both ways: orange (red 255, green 128, blue 0).
inline constexpr plat::TColor kForeignKeyCascadeColor = plat::TColor(0x0080FF);
// The line colour of a foreign key or relation by kind: green for 11 and 14, red for 12 and
// 15, yellow for 13, orange for a key that cascades both ways; black for any other kind.
plat::TColor KindColor(TTypeRuleQuery kind);

// What the join dialog offers for a drop from origine to destinazione.
struct JoinOffer {
    bool connector = false; // a rule from origine to destinazione exists (any kind)
    plat::TColor color = plat::clRed;
    bool fullOuter = true; // not under local SQL, nor on MySQL/MariaDB
    bool right = true; // not under local SQL
};
JoinOffer Offer(const QueryRuleMap& rules, const QString& origine, const QString& destinazione,
    bool localSql, bool noFullOuter);

// The offer for a drop on the model: its rules, its local SQL, its origin's dialect (MySQL and
// MariaDB run no FULL OUTER JOIN).
JoinOffer ModelOffer(
    const TQueryManagerQV& model, const QString& origine, const QString& destinazione);

// What the user chose in the join dialog.
struct JoinChoice {
    TTypeRuleQuery kind = trqLeftJoin;
    QString op = QStringLiteral("AND");
    plat::TColor color = plat::clRed;
};
// Asks the join dialog with the offer, its connector box on op and kind as the current type;
// nullopt when cancelled. A kind the offer leaves out is answered as LEFT JOIN, an empty
// connector as "AND".
std::optional<JoinChoice> AskJoin(
    const JoinOffer& offer, const QString& op, int kind = trqLeftJoin);

// A rule and the key it goes under.
struct Made {
    QString key;
    tRuleQuery rule;
};
// The model's identifier rule (CheckValidFieldName).
using Quote = std::function<QString(const QString&)>;
// The join. Its keys name the fields by the identifier rule; Field and Field2 keep the names
// as dragged, which the SQL generation quotes when it writes the ON condition.
Made Join(const QString& origine, const QString& fieldOrigine, const QString& destinazione,
    const QString& fieldDestinazione, TTypeRuleQuery kind, const QString& op, plat::TColor color,
    int pos, const Quote& quote);
// The relation of kind 14 (one to one) or any other (one to many); keyed as a join.
Made Relation(int relationKind, const QString& origine, const QString& fieldOrigine,
    const QString& destinazione, const QString& fieldDestinazione, int pos, const Quote& quote);
// The foreign key composed in the dialog, keyed by own + referenced + origine + destinazione
// (or by the constraint's name when the dialog created it); fields as dragged.
Made ForeignKey(TTypeRuleQuery kind, const QString& fn, const QString& own,
    const QString& referenced, const QString& constraint, const QString& origine,
    const QString& fieldOrigine, const QString& destinazione, const QString& fieldDestinazione,
    int pos);

// The drop handler of a table window (window) of the model: sender is the field list under
// the drop point. Asks its dialogs through plat::Ui; reports by message only. Returns whether
// a rule was added.
bool Drop(TQueryManagerQV& model, TTableFieldsDlgCore& window, TTableFieldsDlgCore& sender,
    const QString& origine, const QString& destinazione, const QString& fieldOrigine,
    const QString& fieldDestinazione);

} // namespace joindrop
