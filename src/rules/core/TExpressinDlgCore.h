#pragma once
// The expression rule editor without its window: the caption line, the check of an
// expression before it is stored (the error's reason and where in the text it lies), the
// Test line on the current record, and the dataset an expression runs on.

#include <QString>

class TImportManager;

namespace plat {
class DataSet;
}

namespace expressiondlg {

// "Expression on Dest." followed directly by the field name.
QString caption(const QString& field);

struct Check {
    bool ok = true;
    QString reason; // the engine's message
    int line = 0; // 1-based; 0 when the place is not known
    int column = 0;
    // What the user is told: the reason and, when known, the line and column.
    QString message() const;
};

// Compiles the text on the dataset as the run will. An empty text is refused; without an
// open dataset only the emptiness is checked.
Check check(const QString& text, plat::DataSet* dataSet);

// The Test line on the dataset's current record: field, "=", the value as text; the error's
// message when the text does not compile or evaluate; empty when the dataset has no record.
QString test(const QString& text, plat::DataSet* dataSet, const QString& field);

// The dataset an expression rule runs on: the destination's with useDestination, else the
// origin's; null when the endpoint has none open.
plat::DataSet* dataSetFor(TImportManager& pm, bool useDestination);

// The plain text of a help file in rich-text format: paragraphs as lines, control words,
// groups of fonts, colours and pictures dropped.
QString rtfText(const QByteArray& rtf);

} // namespace expressiondlg
