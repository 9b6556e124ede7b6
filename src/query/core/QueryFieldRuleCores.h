#pragma once
// The logic of the three dialogs that turn a field of the visual query into a rule of its own:
// the calculated-field editor (TQueryFieldEditorDlg, a CASE template built on the field's type
// and distinct values, kept as a rule of kind trqCalcField under its name), the aggregate
// dialog (TFunc_sql_dlg, a function over an expression under a new name, kind trqAggregate,
// which makes the query group) and the CAST dialog (TCastFieldForm, the text that replaces
// the field, kind trqCast). The windows only show and collect; every text and every change of
// the model's rule map is made here.
//
// Rule texts keep one line per editor line, each followed by "\r\n".
//
// Cancel means cancel: each dialog takes a copy of the rule map when it starts, and a
// dialog left without saving (or confirming) puts that copy back when it stored anything,
// so a "Test Query" store, a live aggregate or a rule it displaced is taken back.

#include "query/core/QueryRuleMap.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TGeneric;
class TQueryManagerQV;

namespace plat {
class MemTable;
struct SqlSyntax;
} // namespace plat

namespace QueryFieldRules {

// The editor's text as a rule text: every line followed by "\r\n" (an empty text stays
// empty).
QString RuleText(const QString& editorText);
// A rule text back as the editor shows it: lines joined by "\n", the last break dropped.
QString EditorText(const QString& ruleText);

// The function box of the calculated-field editor: an empty item first, then the functions
// in the order shown.
const QStringList& FunctionItems();
// The result part of a text WHEN line: empty for the empty item; otherwise the item with its
// first "expression" replaced by with.
QString FunctionResult(const QString& item, const QString& with);

// What a CASE template is made of.
struct CaseTemplate {
    int FieldClass = 0; // TQueryManagerQV::GetTipoCampo: 0 text, 2 date and time, else other
    QString Qualified; // table "." field, as the query writes them
    QStringList Values; // the value list's rows as text (a NULL as empty), in order
    bool PerValue = true; // one WHEN line per value; else one for the first value only
    bool LocalSql = false; // the date template's sample is ISO in local SQL
    QString Result; // the result part of the text WHEN lines (FunctionResult)
    QString Name; // the calculated field's name as the query writes it
};
// The template's lines joined by "\n": "CASE " + Qualified, a TAB + "WHEN '" + fix(v) + "' then "
// + Result per value, "END AS " + Name for text; "CASE", a TAB + "WHEN " + Qualified + " =
// 'YYYY-MM-GG' then 'PROVA'" (" = 'DD/MM/YYYY' ..." outside local SQL), "END AS " + Name for
// dates; " > 0 then 'PROVA'" for any other class. fix makes a value the inside of a literal
// (the model's FixValueSQL).
QString ComposeCase(const CaseTemplate& t, const std::function<QString(const QString&)>& fix);

// The text with its first line holding "END AS " (case as written) cut right after it and
// quotedName appended; unchanged when no line holds it.
QString RenameCase(const QString& text, const QString& quotedName);

// The CAST dialog's type menu, by Tag: Date, Numeric, TIME, TmeStamp, VarChar.
struct CastType {
    const char* id; // the menu caption's text id
    const char* italian;
    const char* text; // appended after the field
};
const std::vector<CastType>& CastTypes();
// The type texts of the menu, by Tag, as the model's dialect reads them without cutting the
// value: "VarChar" is VARCHAR(n) (n the field's text size, or a length that holds the longest
// text of its class), CHAR(n) on MariaDB and TEXT on SQLite; "Numeric" keeps decimals
// (DECIMAL(38,10) on MariaDB, NUMERIC(18,4) on Firebird); a timestamp is DATETIME on MariaDB;
// SQLite's dates and times are TEXT.
QStringList CastTypeTexts(const TQueryManagerQV& m, const QString& table, const QString& field);
// How a CAST opens: "CAST (", or "CAST(" on MariaDB and MySQL (backquoted names), which read
// a name, a blank and "(" as the call of a stored function and refuse the text.
QString CastOpen(const plat::SqlSyntax& syntax);
// open + qualifier + "." + field + typeText.
QString CastText(const QString& open, const QString& qualifier, const QString& quotedField,
    const QString& typeText);
// The first proposal: ... " As Date)".
QString CastProposal(const QString& open, const QString& qualifier, const QString& quotedField);
// What qualifies the field in a CAST, as the query qualifies its columns: the window's alias
// while the query uses aliases (and the window has one), else the table as the query writes
// it.
QString CastQualifier(const TQueryManagerQV& m, const QString& table, const QString& alias);

} // namespace QueryFieldRules

// The calculated-field editor without its window.
class TQueryFieldEditorDlgCore {
public:
    explicit TQueryFieldEditorDlgCore(TQueryManagerQV& manager);
    ~TQueryFieldEditorDlgCore();
    TQueryFieldEditorDlgCore(const TQueryFieldEditorDlgCore&) = delete;
    TQueryFieldEditorDlgCore& operator=(const TQueryFieldEditorDlgCore&) = delete;

    TQueryManagerQV& QueryManagerQV;
    QString TableName;
    QString FieldName;
    bool EditMode = false;
    QString OldName; // the key this dialog's rule is stored under; empty until the first store
    bool Saved = false;
    // The field's distinct values (FieldDistinctValues), read when the dialog starts; null
    // until then or when the field has no table source.
    std::unique_ptr<plat::MemTable> Values;

    // A new calculated field on TableName.FieldName: reads the value list. The proposed name
    // is FieldName + "CALC".
    void StartNew();
    QString ProposedName() const { return FieldName + QStringLiteral("CALC"); }
    // Edit mode on the rule stored under name: loads TableName, FieldName and its text (into
    // text) and reads the value list of that field, so that a template can still be composed.
    // False when no rule is stored under the name.
    bool StartEdit(const QString& name, QString& text);

    // The table box: the names of the model's table sources, sorted, as the query writes them
    // (their local-SQL names in local SQL).
    QStringList TableNames() const;
    // The table box name of the field's own source; empty when it has none.
    QString SourceTableName() const;
    // The field names of the source of that table box name, sorted; nullopt when none matches.
    std::optional<QStringList> FieldNames(const QString& table) const;

    // The template for the field (throws when the source has no such field).
    struct Compose {
        bool PerValue = true; // "Componi in base ai valori del campo"
        bool UseFields = false; // "Componi Espressione con i campi selezionati"
        QString Function; // the function box's item
        QString Table; // the table and field boxes
        QString Field;
        QString Name; // the name box
    };
    QString ComposeText(const Compose& c) const;
    // The editor's text after the name box changed to name.
    QString RenameText(const QString& text, const QString& name) const;

    // Stores the rule under name (the map key as typed); UpdateSchema(true).
    void Store(const QString& text, const QString& name);
    // "Salva regola": false for an empty text (nothing stored, the dialog stays).
    bool Save(const QString& text, const QString& name);
    // "Test Query": false for an empty text; else stores and fires OnForceUpdateQuery.
    bool TestQuery(const QString& text, const QString& name, QObject* sender);
    // The dialog closes: unsaved, what it stored is taken back; in new mode the schema page
    // is asked for.
    void Close();

private:
    TGeneric* source() const;
    QueryRuleMap m_before;
    bool m_stored = false;
};

// The aggregate dialog without its window.
class TFunc_sql_dlgCore {
public:
    explicit TFunc_sql_dlgCore(TQueryManagerQV& manager);

    TQueryManagerQV& QueryManagerQV;
    QString TableName;
    QString FieldName;
    QString Expression;
    QString RuleKey; // where this dialog's rule is stored; empty while it stores none
    bool Confirmed = false;

    static QStringList Functions(); // SUM, COUNT, AVG, MIN, MAX

    // Starts from the rule stored under key (a line of the rule list): the table, field and
    // expression, with its function and name into fn and name; a store then moves that rule.
    // False when no aggregate is stored under the key.
    bool StartFromRule(const QString& key, QString& fn, QString& name);
    QString ProposedName() const { return QStringLiteral("C_") + FieldName; }

    // Moves this dialog's rule to table + field + fn: the rule it stored before goes, the new
    // one is inserted unless another rule holds the key (that one stays); UpdateSchema(true).
    void Store(const QString& text, const QString& fn, const QString& name);
    // "Conferma": stores and confirms; false for an empty text (then nothing is kept).
    bool Confirm(const QString& text, const QString& fn, const QString& name);
    // "Test Query": stores and fires OnForceUpdateQuery.
    void TestQuery(const QString& text, const QString& fn, const QString& name, QObject* sender);
    // The dialog closes: unconfirmed, what it stored is taken back and the schema page is asked
    // for.
    void Close();

private:
    QueryRuleMap m_before;
    bool m_stored = false;
};
