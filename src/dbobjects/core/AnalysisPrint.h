#pragma once
// The analysis print: the result table of a data analysis as a columnar report, with a
// colour theme, alternating rows, a group field with subtotals, grand totals and a chart
// page. Up to six columns print on a portrait page, seven or more on a landscape page of
// nine; columns beyond the ninth are named in the title, never dropped in silence.
//
// The report reads a copy of the result, sorted on the group field: the caller's dataset
// keeps its order, record and field positions.

#include "platform/report/Report.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace plat {
class DataSet;
class Field;
class MemTable;
} // namespace plat

namespace analysisprint {

struct Theme {
    plat::TColor titleBackground = plat::clNone;
    plat::TColor detailBackground = plat::clNone;
    plat::TColor titleFont = plat::clBlack;
    plat::TColor detailFont = plat::clBlack;
};

inline constexpr int kThemes = 8;
inline constexpr int kCustomTheme = 7;

struct Options {
    int theme = 1;
    plat::TColor customTitleBackground = plat::clSilver;
    plat::TColor customDetailBackground = plat::clSilver;
    plat::TColor customDetailFont = plat::clBlack;
    QString title;
    bool chart = false;
    bool totals = true;
    bool subtotals = false;
    QStringList groupFields; // ticked, in the list's order; the first one groups
    QStringList totalFields; // the numeric fields ticked under "Mostra subtotali"
    QByteArray chartPng; // the analysis window's chart as a picture
};

Theme themeColours(int theme, const Options& o);

// The grouping text of the analysis split at "," (runs count as one).
QStringList groupingFields(const QString& groupText);
// The names of the visible fields that are not text: the fields a total can be asked for.
QStringList numericFields(const plat::DataSet& result);

// The text of a value as the print shows it: text as it is, decimals with two decimals and
// grouped thousands, whole numbers grouped, dates as dates.
QString cellText(const plat::Field& field);

// The reports to print, in order: the chart page first when asked for and the result has
// seven or more fields, then the table. `copy` receives the sorted copy the reports read; it
// must live as long as the reports do.
QList<plat::ReportTemplate> reports(
    plat::DataSet& result, const Options& options, plat::MemTable& copy);

} // namespace analysisprint
