#pragma once
// The formula page of the advanced rule dialog without its window: field references as the
// run resolves them ("org.(NAME)", "dest.(NAME)"), and the page's entries turned into a
// formula rule (20) through the kind's codec, and back.

#include "platform/rtl/Colors.h"
#include "project/core/tRegola.h"
#include "rules/core/TRegoleAvAcceptCore.h"

#include <QString>

namespace regoleav {

// "org.(NAME)" for an origin field, "dest.(NAME)" for a destination field.
QString fieldReference(bool origin, const QString& field);
// The formula with a reference appended after a blank, as a dropped field lands.
QString appendReference(const QString& formula, bool origin, const QString& field);

struct FormulaEntries {
    QString formula;
    bool applyIf = false;
    QString conditionField; // a field reference; empty for none
    PageCondition condition;
    bool operator==(const FormulaEntries&) const = default;
};

// The formula rule into the destination field (origin text " ").
tRegola buildFormula(const FormulaEntries& e, const QString& destination, plat::TColor colour,
    const plat::FormatSettings& storage);
FormulaEntries loadFormula(const tRegola& rule, const plat::FormatSettings& storage);

} // namespace regoleav
