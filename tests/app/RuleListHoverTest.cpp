// The rule list and a field list of the main window (offscreen), on the sample project: a rule
// whose words do not fit its row shows them whole on hover, one that fits shows no hint; a
// field's row is cut short of the list's edge and shown whole on hover.

#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

namespace rulelisthovertest {

namespace {

using testsupport::q;

QString hintAt(RuleListView& view, int row)
{
    QToolTip::hideText();
    const QRect r = view.visualRect(view.model()->index(row, 0));
    const QPoint at(r.left() + 40, r.center().y());
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::text();
}

} // namespace

TEST(RuleListHover, ARuleCutToItsRowShowsItsWholeWordsOnHover)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 8);
    MainWindow w;
    w.resize(1400, 800);
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    TListBoxRegole* rules = w.Lists->ListRegole();
    RuleListView* view = w.Lists->ruleView();
    ASSERT_GT(rules->rowCount(), 0);
    const TListBoxRegole::Drawing d = rules->drawing(0);
    const QString whole = d.second.isEmpty() ? d.main : d.main + q("  ") + d.second;

    // Alone in a window of its own, as wide as its words and then narrow.
    QWidget* home = view->parentWidget();
    view->setParent(nullptr);
    view->resize(QFontMetrics(view->font()).horizontalAdvance(whole) * 2 + 120, 200);
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(hintAt(*view, 0), QString());

    view->setMinimumWidth(0);
    view->resize(120, 200);
    QApplication::processEvents();
    EXPECT_EQ(hintAt(*view, 0), whole);
    view->hide();
    QToolTip::hideText();
    view->setParent(home);
}

// A field list narrower than its rows: each row's texts end in "…" short of the row's right
// edge (where the selection's mark goes), and the hint shows the row whole.
TEST(RuleListHover, AFieldCutToItsRowEndsBeforeItsEdgeAndShowsItsWholeRowOnHover)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 8);
    MainWindow w;
    w.resize(1400, 800);
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    FieldListView* view = w.Lists->originView();
    TListBoxField* fields = w.Lists->ListFieldOrg();
    ASSERT_GE(fields->rowCount(), 2);
    fields->MostraCampi = true;
    QWidget* home = view->parentWidget();
    view->setParent(nullptr);
    view->setMinimumWidth(0);
    view->resize(120, 200);
    view->show();
    view->clearSelection();
    view->setCurrentIndex(QModelIndex());
    QApplication::processEvents();

    const QImage image = view->viewport()->grab().toImage();
    const QColor base = view->palette().base().color();
    for (int row = 0; row < fields->rowCount(); ++row) {
        const QRect r = view->visualRect(fields->index(row));
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.right() - 9; x <= r.right(); ++x)
                ink += image.pixelColor(x, y) != base;
        EXPECT_EQ(ink, 0) << "row " << row << " runs to the list's edge " << r.right() << " "
                          << image.width() << " " << image.devicePixelRatio();
    }
    const QString hint = fields->data(fields->index(1), Qt::ToolTipRole).toString();
    EXPECT_TRUE(hint.startsWith(fields->item(1).name)) << hint.toStdString();
    EXPECT_TRUE(hint.contains(fields->item(1).typeLabel)) << hint.toStdString();
    fields->MostraCampi = false;
    view->hide();
    view->setParent(home);
}

} // namespace rulelisthovertest
