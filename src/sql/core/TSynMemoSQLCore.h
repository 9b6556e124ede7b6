#pragma once
// The window-free half of the SQL editor TSynMemoSQL: the two completion lists (tables and
// fields) and how they are filled from the linked endpoint or dataset, the decisions whether
// a list opens, what a chosen item inserts and where the caret goes next, the name forms,
// the date literals and the bracket pairs. The editor control holds one and only shows what
// it decides.
//
// Field names of a table are asked of the endpoint once per table and kept until the table
// list is filled again, so opening the list while typing never queries the database again.
//
// Texts and offsets are plain QString indexes (a line break is one character, or two for a
// CR LF pair when the text holds one): the editor converts to and from its own positions.

#include "endpoints/core/SortedStringList.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class TImporter;
class TGeneric;
class TQueryManagerQV;
class SqlHighlightRules;

namespace plat {
class DataSet;
struct SqlSyntax;
}

// The content of one completion list: display texts in the pretty-text notation
// ("\color{..}", "\column{}", "\style{+B}", "\style{-B}") and, at the same positions, the
// texts a choice inserts.
struct CompletionProposal {
    QString Title;
    QStringList ItemList;
    QStringList InsertList;

    void Clear()
    {
        ItemList.clear();
        InsertList.clear();
    }
    void Add(const QString& display, const QString& insert)
    {
        ItemList << display;
        InsertList << insert;
    }
    int Count() const { return int(InsertList.size()); }
};

class TSynMemoSQLCore {
public:
    TSynMemoSQLCore();

    // ---- Links (not owned) ----
    TImporter* Importer = nullptr;
    // The dataset of a linked data grid: its fields are the field list.
    plat::DataSet* DBGrid = nullptr;
    // The linked visual query model: its local-SQL flag switches the naming rules to those
    // of local SQL.
    TQueryManagerQV* QueryManagerQV = nullptr;
    // The linked query model's local-SQL flag; false without a model.
    bool UseLocalSQL() const;

    // ---- State ----
    bool DisableAutoFit = false;
    bool BracketFunction = false;
    bool ForceProposal = false;
    bool TableBeforeCaret = false;
    bool FitOnF12 = true;
    SortedStringList TableList;
    SortedStringList FieldList;
    QStringList CanExecuteList;
    QString CurrentTable;
    QString TextColor = QStringLiteral("$00000000");
    QString KindColor = QStringLiteral("$00C08000");
    CompletionProposal TableProposal;
    CompletionProposal FieldProposal;

    // Raised after the field list was refilled (owners append their own items).
    std::function<void()> OnAfterFitField;
    // Raised with the chosen table text before it is inserted; the handler may change it.
    std::function<void(QString&)> OnBeforeTableSelect;

    // ---- Filling the lists ----
    void FitTable(TImporter* importer);
    void FitTable(const QStringList& names);
    void FitFields();
    void FitFields(CompletionProposal& proposal, const QStringList& names) const;
    // From names when given, else from the dataset's fields.
    void FitFieldTable(
        plat::DataSet* dataSet, CompletionProposal& proposal, const QStringList* names);
    void FitFieldTable(CompletionProposal& proposal) const;
    void UpdateFiels();
    void AddFunction(const QString& caption, const QString& insert, const QString& hint);
    void FitCanExecute(const QStringList& names);
    // The first entry's fill; true when it ran (the editor then stops asking), false while
    // DisableAutoFit defers it.
    bool SynMemoEnter();
    // The fields of a table of the linked endpoint, asked once per table (see above).
    QStringList FieldNamesOf(const QString& table);

    // ---- Opening the lists ----
    // line is the caret's line, caret the caret's index in it.
    bool TableExecute(const QString& line, int caret);
    bool FieldxecuteNoControl(const QString& line, int caret);

    // ---- Choosing ----
    // The text a chosen table inserts (after OnBeforeTableSelect).
    QString TableCompletion(const QString& insert);
    void AfterTableCompletion(const QString& inserted);
    // The text a chosen field or function inserts.
    QString FieldCompletion(const QString& insert);
    struct CaretMove {
        int columns = 0; // caret moves by this many characters (negative: left)
        bool reopen = false; // the field list opens again
        bool operator==(const CaretMove&) const = default;
    };
    // Where the caret goes after inserted was written; text is the editor's text after the
    // insertion, caret the caret's offset in it.
    CaretMove AfterFieldCompletion(const QString& inserted, const QString& text, int caret);

    // ---- Name forms and literals ----
    static QString DateToSQL(const QDate& date, const QString& driver, bool iso);
    static QString Fix(const QString& name);
    static QString GetTableName(const QString& name);
    static QString FixName(const QString& name, bool localSql);
    QString FixName(const QString& name) const { return FixName(name, UseLocalSQL()); }
    static QString ShortName(const QString& name);
    // The generated SQL's identifier rule (QuerySql::CheckValidFieldName) with the standard
    // double quotes.
    static QString CheckValidFieldName(const QString& name, bool skip = false);
    // The quoting rules completion writes a field name with: those of the linked endpoint's
    // database (SQLite's under local SQL), as the query generator writes them.
    plat::SqlSyntax NameSyntax() const;
    static bool IsCharBracket(QChar c);
    // The identifier holding the character at index of line; empty when that character is
    // not part of one.
    static QString WordAt(const QString& line, int index);

    // The bracket at the caret and its partner: the character after the caret when it is a
    // bracket, else the one before. pos is -1 when neither is a bracket symbol (brackets in
    // strings, comments and quoted names do not count); match is -1 when it has no partner.
    struct BracketPair {
        int pos = -1;
        int match = -1;
        bool operator==(const BracketPair&) const = default;
    };
    static BracketPair BracketsAt(const SqlHighlightRules& rules, const QString& text, int caret);

private:
    // Under local SQL, the model's first table source called so by its name or SQL name.
    const TGeneric* localSource(const QString& word) const;
    QString tableItem(const QString& kind, const QString& name) const;
    QString fieldItem(const QString& kindWord, const QString& name) const;
    QHash<QString, QStringList> m_fieldCache; // upper-cased table name -> its fields
};
