#pragma once
// The rules print: every rule of every phase of a project, one line each, written by the
// rule list's own renderer in print mode with the phase's origin and destination tables
// spelled out in each field reference; and its report (the phase on a green band, its rules
// under it, the project's name and the date on top, the page numbers at the foot).
//
// The rows go into a memory table ("Nome", "Regola", "Tipo"), detail of the phase table by
// the phase's name; its fields are as wide as the longest name and text, so a long phase
// name keeps its rules.

#include "platform/report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

class TImportManager;

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

namespace ruleprint {

struct Row {
    QString phase;
    QString rule; // the formatted line (the memos' markup)
    int kind = 0;
};

// The rows of one phase's rule lines, in line order; a line that holds no rule is left out.
// Every rule prints, active or not.
QList<Row> phaseRows(const QString& phase, const QStringList& ruleLines, const QString& originTable,
    const QString& destinationTable);

// The rows of every phase of the phase table, in its order (its cursor is kept), reading
// each phase's rules and settings blocks through the project.
QList<Row> projectRows(TImportManager& project, plat::DataSet& phases);

// The rows as the memory table FDMemTable1.
void fill(plat::MemTable& table, const QList<Row>& rows);

// The report over the phase table (master) and the rows (detail).
plat::ReportTemplate report(plat::DataSet& phases, plat::MemTable& rows, const QString& title);

} // namespace ruleprint
