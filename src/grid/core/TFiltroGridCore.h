#pragma once
// The automatic filter of the data grid without its window: one column at a time, a first
// condition, an optional second one joined by AND or OR and a list of added conditions
// become the column's filter text in the dataset filter language ([FIELD], Upper, LIKE,
// IS NULL, quoted literals); the column's settings and text are kept as two entries of the
// grid's rule map (kind 41: the settings, key FieldNo + 500; kind 42: the text, key
// FieldNo + 1024; both offered to OnGetIDRegola), and the dataset's filter becomes the
// combination of every filtered column's text. The filter goes to the dataset's Filter and
// is evaluated by the dataset layer's one filter engine; it is never sent to a database.
//
// A value the user types is a value: text values are upper-cased (a to z) and their single
// quotes doubled inside the quoted literal; number values are digits only (the window's
// boxes take nothing else).

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class QObject;
class TDBGridImportCore;
struct tRegola;

namespace plat {
class Field;
} // namespace plat

// The dialog's controls as values. value1 and value2 are the text boxes of a text column or
// the number boxes of a number column; date1 and date2 the pickers of a date column.
struct FilterControls {
    int link = 0; // the link to the other columns' filters: 0 AND, 1 OR
    bool linkShown = false;
    int op1 = 1;
    int op2 = 0;
    QString value1;
    QString value2;
    QDate date1 = QDate(2018, 7, 1);
    QDate date2 = QDate(2018, 7, 1);
    int connector = 0; // between the conditions of the column: 0 AND, 1 OR
    QStringList list; // the added conditions, each with its connector in front
    std::vector<bool> ticked;
};

class TFiltroGridCore {
public:
    explicit TFiltroGridCore(TDBGridImportCore& grid);

    TDBGridImportCore& Grid;
    // The dialog, given as Sender to OnGetIDRegola.
    QObject* Dialog = nullptr;
    plat::Field* CurrentField = nullptr;
    QString ColumnState;
    QString InitialValue;

    // The field list: the dataset's field names upper-cased (a to z), in field order.
    QStringList FieldNames() const;
    // The class of CurrentField (TDBGridImportCore::GetTipoCampo); 7 without a field.
    int fieldClass() const;
    // The operator list of a class: an empty item, then the class's captions.
    static QStringList OperatorCaptions(int fieldClass);

    // Opening: the field (CurrentField, else the grid's selected one, through
    // OnOrgFieldCalc), its saved settings and the preset value. Returns the field's row in
    // FieldNames(), -1 when none matches.
    int Open(FilterControls& c);
    // Another field chosen in the list: the added conditions are dropped and its settings
    // read.
    void ChangeField(const QString& listText, FilterControls& c);
    // Apply for the field of listText: the column text, the two entries and the dataset's
    // filter. missingOperator: no first operator was chosen (the column adds nothing).
    // Throws plat::DataSetError when listText names no field (nothing written) and when the
    // dataset refuses the combined filter (the entries are written then).
    QString Apply(const QString& listText, FilterControls& c, bool& missingOperator);
    // Adds the second condition to the list (with its connector) and clears it.
    void AddCondition(FilterControls& c);

    static QString QuoteValue(const QString& value);
    static QString DateLiteral(QDate date);
    static QString ListToState(const QString& text);
    static QString StateToList(const QString& text);
    // One condition of class on field (as listed) with the operator and the value as it goes
    // into the text (quoted already for text, a literal for dates). first: the form of a
    // first condition.
    static QString Condition(
        int fieldClass, const QString& field, int op, const QString& value, bool first);
    // The dataset filter of the map's kind-42 entries in key order. With more than one
    // filtered column each column's text stands in brackets, so that a column's own OR
    // stays inside it.
    static QString CombinedFilter(const std::map<int, tRegola>& map);

private:
    QString workingName(const QString& name) const;
    void setUp(FilterControls& c);
    QString valueText(int which, const FilterControls& c) const;
    QString literal(int which, const FilterControls& c) const;
};
