#include "platform/widgets/ToolBarRows.h"

#include <QAction>
#include <QToolBar>

namespace plat {

void fitToolBars(const QList<QToolBar*>& rows, int width)
{
    if (rows.isEmpty())
        return;
    QToolBar& first = *rows.first();
    // Every command back on the first bar, in the order the bars held them.
    for (qsizetype i = 1; i < rows.size(); ++i)
        for (QAction* a : rows[i]->actions()) {
            rows[i]->removeAction(a);
            first.addAction(a);
        }
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        QToolBar& bar = *rows[i];
        QToolBar& next = *rows[i + 1];
        while (bar.actions().size() > 1 && bar.sizeHint().width() > width) {
            QAction* last = bar.actions().last();
            bar.removeAction(last);
            next.insertAction(next.actions().value(0), last);
        }
        // A separator that starts a bar separates nothing.
        while (!next.actions().isEmpty() && next.actions().first()->isSeparator()) {
            QAction* separator = next.actions().first();
            next.removeAction(separator);
            bar.addAction(separator);
        }
    }
    for (qsizetype i = 1; i < rows.size(); ++i)
        rows[i]->setVisible(!rows[i]->actions().isEmpty());
}

} // namespace plat
