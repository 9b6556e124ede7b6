#pragma once
// The pretty-text notation of the completion lists' display texts: "\color{NAME}" switches
// the colour (a run-time library colour name or number, "clOlive", "$00C08000"),
// "\style{+B}" and "\style{-B}" switch bold on and off, "\column{}" starts the next column.
// A tab is a blank. Unknown commands are dropped.

#include "platform/rtl/Colors.h"

#include <QString>
#include <QVector>

class PrettyText {
public:
    struct Run {
        QString text;
        plat::TColor color = plat::clDefault; // clDefault: the list's font colour
        bool bold = false;
        int column = 0;
        bool operator==(const Run&) const = default;
    };
    static QVector<Run> Parse(const QString& display);
    // The plain text of one column (runs joined).
    static QString ColumnText(const QString& display, int column);
};
