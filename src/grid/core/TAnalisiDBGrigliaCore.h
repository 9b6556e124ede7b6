#pragma once
// The definition of an aggregate analysis without its window: the aggregate items ("Lista
// campi analisi"), the grouping fields ("Lista campi aggregazione"), the title and whether
// the analysis opens with the project, and the analysis rule (kind 63) that keeps them in
// the project: origin = the items joined by ",", destination = the saved query, parameters
// through the kind's codec (start flag, grouping fields, title), colour red.
//
// Items the dialog writes name their field quoted (SUM("F") AS "C_F"), so any field name
// runs; items the user types are formula text. Reading a rule splits the origin at the
// commas outside brackets and quotes, so an item with a two-argument function comes back
// whole.

#include <QString>
#include <QStringList>

class TImportManager;

namespace plat {
class DataSet;
} // namespace plat

class TAnalisiDBGrigliaCore {
public:
    // Grid: analyses a dataset at once; query and rule: store the definition as a rule.
    enum class Mode { Grid, Query, Rule };

    static const QStringList& Functions(); // "SUM", "AVG", "COUNT", "MIN", "MAX"

    Mode mode = Mode::Grid;
    int RuleNumber = -1;
    QString QueryName;
    QStringList NumericFields;
    QStringList AllFields;
    QStringList Aggregates;
    QStringList Groups;
    QString Title;
    bool OpenAtStart = false;

    // The field lists from the fields of dataSet: every field, and those of class integer
    // or decimal. withoutTracking leaves out the query editor's change-tracking fields.
    void SetFields(const plat::DataSet& dataSet, bool withoutTracking);

    // The item of function fn over field: fn("F") AS "C_F".
    static QString AggregateItem(const QString& fn, const QString& field);
    // Moves the item at index one place; returns the new index (unchanged at the ends or
    // outside the list).
    int MoveUp(int index);
    int MoveDown(int index);
    void Remove(QStringList& list, int index);

    QString AggregateText() const { return Aggregates.join(u','); }
    QStringList GroupList() const { return Groups; }
    // The items of an origin text, split at the commas outside brackets and quotes.
    static QStringList SplitAggregates(const QString& text);

    // Stores the rule (adds it, or rewrites rule RuleNumber), marks the project as an
    // analysis project and modified. False, with "Nessun campo analisi specificato" told,
    // when there is no aggregate item: nothing is stored.
    bool Save(TImportManager& project);
    // Reads rule RuleNumber of project into the lists and boxes; false when the project has
    // no such analysis rule (everything stays empty).
    bool Load(const TImportManager& project);
};
