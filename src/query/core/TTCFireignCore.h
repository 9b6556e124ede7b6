#pragma once
// The foreign-key dialog ("TTCFireign", "constraint mysql foreign key") without its window:
// it composes one ALTER TABLE ... ADD CONSTRAINT ... FOREIGN KEY statement from the table,
// its own fields, a referenced table with its key fields in REFERENCES order and an ON DELETE
// or ON UPDATE action, shows it as an editable preview and runs the preview on the
// connection when the user creates it. Every name in a built statement is quoted by the
// driver's rules; the constraint's name is made by the program, unique in the schema and
// within the dialect's length limit, so that the rule of a diagram can be keyed by it.
//
// Without a connection it only collects the choices (the diagram reads them back).

#include <QString>
#include <QStringList>
#include <QVector>

namespace plat {
class Connection;
struct SqlSyntax;
} // namespace plat

namespace fkstatement {

// The action words the action box offers, in its order.
QStringList Actions();

// 0 none, 1 ON DELETE, 2 ON UPDATE (the option group's order).
enum Option { OptNone = 0, OptDelete = 1, OptUpdate = 2 };

struct Statement {
    QString table; // as listed (may be qualified "schema.table")
    QStringList own; // the own columns, in list order
    QString referencedTable; // as listed
    QStringList referenced; // the referenced columns, in REFERENCES order
    int option = OptNone;
    QString action; // an empty action with an option is written "NO ACTION"
    QString constraint; // empty: no CONSTRAINT clause
};

// A table as the catalogue lists it: a diagram names one holding a dot or a blank between
// single quotes, which are not part of the name.
QString PlainTable(const QString& table);
// " ON DELETE CASCADE", " ON UPDATE NO ACTION", or empty for no option.
QString OptionsText(int option, const QString& action);
// The statement; a column or table already between the driver's quotes stays as it is.
QString Build(const plat::SqlSyntax& syntax, const Statement& s);

// The longest name the dialect keeps, in UTF-8 bytes: Firebird 31, PostgreSQL 63, MariaDB
// and MySQL 64, SQL Server 128, Oracle 128, any other 128.
int NameLimit(const QString& driverName);
// The name itself when it fits in limit bytes; otherwise cut (never inside a character) and
// ended by "_" and six hexadecimal digits of a hash of the whole name, so two long names that
// share their beginning stay apart.
QString FitName(const QString& name, int limit);
// "FK_" + table + "_" + referenced table (the last part of each qualified name), in the
// database's folding case, fitted to the limit and made unique against taken (case ignored)
// by a "_2", "_3" ... before fitting.
QString MakeName(const plat::SqlSyntax& syntax, int limit, const QString& table,
    const QString& referencedTable, const QStringList& taken);
// The constraint and index names of the connection's current schema (Firebird's whole
// database, MariaDB's current one, PostgreSQL's current schema); empty for other drivers.
QStringList SchemaConstraintNames(plat::Connection& connection);

} // namespace fkstatement

class TTCFireignCore {
public:
    explicit TTCFireignCore(plat::Connection* connection = nullptr);

    plat::Connection* Connection = nullptr; // not owned; may be null

    // Set by the caller.
    QStringList TableList; // the tables offered as referenced tables
    QString SearchText; // put into the search box when shown
    QString Table; // the table that receives the foreign key

    // clTabelle: the tables of TableList the search lets through, and the current one.
    QStringList Tables;
    int CurrentTable = -1;
    // ListBoxField2: the own table's fields, their selection and the current one; OwnKeys
    // its primary key.
    QStringList OwnFields;
    QVector<bool> OwnSelected;
    int OwnCurrent = -1;
    QStringList OwnKeys;
    // ListBoxField1: the referenced table's key fields in REFERENCES order.
    QStringList ReferencedFields;
    QVector<bool> ReferencedSelected;
    int ReferencedCurrent = -1;
    int Option = fkstatement::OptNone;
    // The action box: visible with an option; its index into fkstatement::Actions().
    bool ActionVisible = false;
    int Action = -1;
    // The constraint name the statement gives; made by the program, the user may change it.
    QString ConstraintName;
    // The statement as built (Label2) and the preview the user may edit (SynMemoSQL1).
    QString Script;
    QString Preview;
    // The table's foreign keys, one a line (MemoConstrains).
    QString Existing;
    // The constraint the last create made, as the catalogue names it.
    QString CreatedConstraint;

    // The referenced field list and the field to preselect; the own list and its field.
    void SetReferencedFields(const QStringList& keys, const QString& field);
    void SetOwnFields(const QStringList& items, const QString& field);
    QString OwnFieldsText() const;
    QString ReferencedFieldsText() const;
    QString OptionsText() const;

    // Loads what the window shows: the table list (filtered by SearchText), the table's
    // fields, key and foreign keys from the connection; the preselected fields; the first
    // table (or the only one, loaded at once with a connection); a fresh constraint name.
    void FormShow();
    // The tables whose name holds text, case ignored; all for an empty text.
    void SearchDestChange(const QString& text);
    // A referenced table picked: its key fields are read under its name as listed.
    void clTabelleClick(int index);
    void SelectOwn(int index, bool selected);
    void SelectReferenced(int index, bool selected);
    void SetOption(int option);
    void SetAction(int index);
    void SetConstraintName(const QString& name);
    // "▲" / "▼": the current referenced field one place up / down.
    void MoveUp();
    void MoveDown();
    // The statement from the choices; Script and Preview become it.
    QString BuildScript();
    // "Crea": runs Preview as it stands on the connection, then reads the foreign keys again
    // and finds the constraint it made. False without a connection (nothing runs). A
    // database error passes to the caller.
    bool Crea();
    // The diagram's create on a live connection, no window shown: kind 12 ON DELETE CASCADE,
    // 13 ON UPDATE CASCADE, any other no option; own and referenced fields as dragged. The
    // statement is shown and runs only when the user confirms it (false otherwise). A
    // database error passes to the caller.
    bool CreateForeignKey(int kind, const QString& ownField, const QString& referencedField);

private:
    void readExisting();
    QString syntaxDriver() const;
    void newName();
};
