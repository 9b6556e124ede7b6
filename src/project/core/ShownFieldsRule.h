#pragma once
// The texts of the shown-fields rule (kind 53): for each side, the names of the visible
// fields joined by ";" with no trailing separator. An empty text shows no field; a text of
// one blank sets nothing for that side. The rule's parameters are one blank.

#include <QString>
#include <QStringList>

namespace shownfields {

// The text that sets nothing for a side.
inline QString NotSet()
{
    return QStringLiteral(" ");
}
inline bool Sets(const QString& sideText)
{
    return sideText != QLatin1String(" ");
}
// The names of a side's text, in their order; empty pieces ("a;;b", ";a") are skipped and
// nothing is trimmed.
QStringList Decode(const QString& sideText);
// The side's text for these names.
QString Encode(const QStringList& names);

} // namespace shownfields
