#pragma once
// The rules of the schema canvas's lines, without windows: which rule kinds a filter draws,
// the caption of a rule's line, where a line ends on a table window, the zoom steps and the
// size of the diagram's picture. The canvas (TScrollBoxSQL) measures its windows and draws;
// everything it decides by rule is here.

#include "query/core/tRuleQuery.h"

#include <QString>

namespace schemalines {

// Which kinds of lines the canvas draws.
enum Filter : int {
    fAll = 0, // every kind
    fRelations = 1, // the relations only (documentation)
    fQuery = 2, // joins and unions (relations with the relations-in-query flag)
    fIntegrity = 3, // the integrity rules (relations with the flag)
};

// Whether a rule of the kind gets a line under the filter. Kinds other than joins, unions,
// integrity rules and relations never do.
bool Drawn(TTypeRuleQuery kind, int filter, bool relationInQuery);
// A relation of a query or an integrity diagram is drawn dotted.
bool Dotted(TTypeRuleQuery kind, int filter, bool relationInQuery);
// The caption of the rule's line; empty for a kind that gets no line.
QString Caption(const QString& key, const tRuleQuery& rule);

// The vertical place of a field's row in its window's list, from the list's top: the row's
// middle, or 0 (the list's top edge) when the row is scrolled out of view.
int RowY(int row, int topRow, int itemHeight, int clientHeight);
// The horizontal place of the two ends, each in its own window's list: from the right edge of
// the left window to just before the left edge of the right one.
struct EndsX {
    int start = 0;
    int end = 0;
};
inline constexpr int kEndGap = -8;
EndsX LineEndsX(int startLeft, int startWidth, int endLeft, int endWidth);

// One zoom step: 120/100 in, 100/120 out.
inline constexpr int kZoomIn = 120;
inline constexpr int kZoomOut = 100;
// value * m / d, rounded half away from zero (how the windows are scaled).
int MulDiv(int value, int m, int d);
// value scaled by the zoom steps: steps times in (positive) or out (negative).
int Scaled(int value, int steps);

// The size of the picture of a diagram: its used area (or the visible part when that is
// larger) and 100 pixels more each way.
struct Size {
    int width = 0;
    int height = 0;
};
Size PictureSize(int rangeWidth, int rangeHeight, int clientWidth, int clientHeight);

} // namespace schemalines
