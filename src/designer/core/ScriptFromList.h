#pragma once
// The script from a field list: the template written out once for every non-empty line of
// the list, the first "<RIGA>" of each template line replaced by that line (a leading ","
// removed), so that a list of column definitions becomes one ALTER TABLE ... ADD block per
// column. Other markers of the template (such as "<COMUNE>") are copied as they stand.

#include <QStringList>

namespace designer {

QStringList scriptFromFieldList(const QStringList& templateLines, const QStringList& fieldLines);

// The window's starting texts: the template and the sample list of forty column definitions.
QStringList defaultScriptTemplate();
QStringList defaultFieldList();

} // namespace designer
