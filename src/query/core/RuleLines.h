#pragma once
// The lines of the query rule list (TListRuleSQL) without its window: one line per rule of the
// model's map in map order, so line i is always the i-th rule (two rules whose lines read the
// same keep a line each and stay in the query), and how a line is drawn: its tag before the
// first colon in bold, the rest beside it.

#include "query/core/tRuleQuery.h"

#include <QString>
#include <QStringList>

class QueryRuleMap;

namespace rulelines {

// A multi-line expression on one line: every "\r\n" becomes " ".
QString FixText(const QString& text);
// The line of the rule stored under key.
QString Line(const QString& key, const tRuleQuery& rule);
// Every rule's line in map order.
QStringList Lines(const QueryRuleMap& rules);

// The two drawn parts of a line: split at colons, empty pieces skipped; the first piece is the
// tag, the second the rest; a "[WHERE]" line keeps a third piece after a colon in its rest.
struct Drawn {
    QString tag;
    QString rest;
};
Drawn Split(const QString& line);

} // namespace rulelines
