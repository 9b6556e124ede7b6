#pragma once
// Mass substitution over a query's SQL text, without the window (TSostituzioniDLG): the
// tables of the diagram become table templates, a fixed keyword with placeholders for the
// rest of the name ("<DITTA>CLIENTI"), each with an alias of its own, and the values the
// placeholders had in the concrete names are handed back, for the query editor to keep as
// query variables; the rewritten query then runs on the tables the variables name.
//
// The keyword table is data: "substitution.txt" in the program's macro folder, one
// "KEYWORD=TEMPLATE" line per keyword in the order they are tried ("#" starts a comment).
//
// Replacements are made on whole names: a search text that begins (ends) with a letter,
// digit, "_" or "$" matches only where no such character comes before (after) it, and not
// after a full stop (there the name is a column or a table of another schema), so a table
// name inside a column's name, or a table followed by "AS", stays as it is.

#include <QList>
#include <QString>
#include <QStringList>

class TQueryManagerQV;

struct SubstitutionTemplate {
    QString Keyword; // upper case
    QString Template; // leading placeholder, the keyword, maybe a trailing placeholder
};

struct SubstitutionRow {
    QString Search;
    QString Replace;
};

// A table of the diagram as the dialog proposes its rows.
struct SubstitutionTable {
    QString TableName; // the name the SQL text uses
    QString RequestedName; // the name the model was given (its template comes from it)
};

class TSostituzioniDLGCore {
public:
    // "substitution.txt" of the macro folder (found ignoring case).
    static QString DefaultTemplateFile();
    // The keyword table of a file; empty when the file cannot be read.
    static QList<SubstitutionTemplate> LoadTemplates(const QString& path);

    // With the table of DefaultTemplateFile().
    TSostituzioniDLGCore();
    explicit TSostituzioniDLGCore(QList<SubstitutionTemplate> templates);

    const QList<SubstitutionTemplate>& Templates() const { return m_templates; }
    // The leading placeholder the keywords with a trailing one use, and that trailing one:
    // what "+" writes around a table's name. Empty when the table has no such keyword.
    QString SecondLeadingPlaceholder() const { return m_secondLeading; }
    QString TrailingPlaceholder() const { return m_trailing; }

    // The alias of the index-th table (from 0): the letters "ABCDEFGHILMNOPQRSTZWXKJ", and
    // from the 24th table on the last letter followed by a number from 0 ("J0", "J1", ...).
    static QString AliasOf(int index);
    // The next alias to hand out (AliasOf(AliasCount)).
    QString NextAlias() const { return AliasOf(AliasCount); }

    // The template of a name: upper-cased, cut at its first full stop, the template of the
    // first keyword it contains; without one, the cut name itself.
    QString TemplateOf(const QString& name) const;
    // "placeholder=value" lines of a name for its template into Values: the part of the name
    // before the keyword for the leading placeholder, after it for a trailing one. The
    // keyword is searched as written (case counts): nothing when it is not there.
    void AddPlaceholderValues(const QString& name, const QString& templ);

    // The rows of the diagram's tables, the last table first (AliasCount starts again at 0):
    // S "." -> L ".", S -> T " " L, S " " L -> T " " L, S being the table's name and T its
    // template; when the text writes the name in single quotes S and T are both quoted (the
    // placeholder values still come from the bare name). Rows and Values start empty.
    void ProposeForTables(const QList<SubstitutionTable>& tables, const QString& text);
    // The same for the table windows of a model.
    void ProposeForModel(const TQueryManagerQV& model, const QString& text);
    // "+": the rows of one table by name, without placeholder values.
    void ProposeForTable(const QString& name);
    void DeleteRow(int index);

    // The rows applied to a text one after the other, each on every whole-name occurrence
    // of its search text (case counts) in the text as the earlier rows left it, but not
    // inside what an earlier row put in; a row takes the replacement of the first row with
    // the same search text.
    static QString Apply(const QString& text, const QList<SubstitutionRow>& rows);
    // Every whole-name occurrence of search in text replaced; a replacement is not searched
    // again.
    static QString ReplaceWholeName(
        const QString& text, const QString& search, const QString& replacement);

    QList<SubstitutionRow> Rows; // the visible list
    QStringList Values; // the hidden list: "placeholder=value"
    int AliasCount = 0;

private:
    QList<SubstitutionTemplate> m_templates;
    QString m_secondLeading;
    QString m_trailing;
};
