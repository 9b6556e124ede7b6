#pragma once
// The fields the rules of the project's current phase name on one side: what a table must
// have to take the place of that side's table without breaking a rule.

#include <QStringList>

class TImportManager;

namespace RuleFieldNames {

// Destination: the field each rule writes (the first part of its destination text).
// Origin: the fields a rule reads that the origin's open table has; an origin text may as
// well be a constant, a caption or a separator, so only a name the table knows counts,
// and with no table open nothing is known. Each name once (ignoring case), in rule order;
// rules the field-usage queries skip (macros) name none.
QStringList of(const TImportManager& pm, bool destination);

} // namespace RuleFieldNames
