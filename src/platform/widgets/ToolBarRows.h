#pragma once
// A tool bar whose captions are longer than its window is wide (German, French and Russian
// captions are, and Chinese ones in some fonts) would hide its last commands behind the
// overflow button: they go on to the next bar, under it, instead.

#include <QList>

class QToolBar;

namespace plat {

// The commands of `rows`, in their order, spread over the bars so that each bar but the last
// fits in `width` pixels; a bar shows only when it holds a command. Called again when
// commands show or hide, it spreads them afresh.
void fitToolBars(const QList<QToolBar*>& rows, int width);

} // namespace plat
