// Every command of the main window's menus and tool bar that is off says why, in its status
// tip and its tool tip, in the states a new user meets: no project, a file origin, a database
// origin, and after a run. Each menu is looked at as it opens, after its own checks.
#include "app/core/Commands.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>

namespace commandtipstest {

using testsupport::q;

namespace {

// The sample's database as the origin of a phase that copies CLIENTI into itself: a
// database origin, written with the program's own project code.
QString writeDatabaseOriginProject(const QString& folder)
{
    SampleProject::write(folder, 4);
    const QString db = QDir(folder).filePath(q("sample.sqlite"));
    ChoiceListModel phases;
    RuleListModel list;
    ImportHost host;
    TImporter& org = host.origin();
    TImporter& dest = host.destination();
    org.SetActive(true);
    dest.SetActive(true);
    TImportManager& pm = host.manager();
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    if (!pm.NewImport(q("Fase1")) || !host.chooseKind(org, q("SQLLite Native"))
        || !host.chooseKind(dest, q("SQLLite Native")))
        throw plat::Error(q("the phase could not be made"));
    for (TImporter* imp : { &org, &dest }) {
        imp->PathDatabase = db;
        imp->PathDatabaseOld.clear();
        imp->TableName = q("CLIENTI");
        imp->Connection->setParamValue(q("Database"), db);
    }
    pm.AddRegola(q("NOME"), q("NOME"), QString(), false);
    pm.SaveCurImport(q("Fase1"));
    const QString project = QDir(folder).filePath(q("db.tsp"));
    pm.SetProjectFileName(project);
    const bool saved = pm.Save(false, true);
    org.SetActive(false);
    dest.SetActive(false);
    if (!saved)
        throw plat::Error(q("the project could not be saved"));
    return project;
}

struct State {
    const char* name;
    // Brings the window into the state; the folder is the test's own.
    std::function<void(MainWindow&, testsupport::WindowUi&, const QString&)> reach;
};

void openProject(MainWindow& w, testsupport::WindowUi& ui, const QString& project)
{
    ui.answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    w.showProjectPages();
}

const State kStates[] = {
    { "no project", [](MainWindow&, testsupport::WindowUi&, const QString&) {} },
    { "a file origin",
        [](MainWindow& w, testsupport::WindowUi& ui, const QString& folder) {
            openProject(w, ui, SampleProject::write(folder, 4));
        } },
    { "a database origin",
        [](MainWindow& w, testsupport::WindowUi& ui, const QString& folder) {
            openProject(w, ui, writeDatabaseOriginProject(folder));
        } },
    { "after a run",
        [](MainWindow& w, testsupport::WindowUi& ui, const QString& folder) {
            openProject(w, ui, SampleProject::write(folder, 4));
            QTest::mouseClick(w.startButton(), Qt::LeftButton);
            ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
        } },
};

// What is wrong with the tips of a's command: empty when it is enabled, or off with a reason
// in both tips that is neither empty, nor its caption, nor a class name.
QString tipFault(const QAction* a)
{
    if (a->isEnabled() || !a->isVisible())
        return {};
    const QString caption = a->text();
    const QString status = a->statusTip();
    const QString tip = a->toolTip();
    static const QRegularExpression className(q("\\bT[A-Z]\\w*[a-z_]\\w*"));
    if (status.trimmed().isEmpty())
        return q("no status tip");
    if (status == caption || tip == caption)
        return q("the tip is the caption");
    if (!tip.contains(status))
        return q("the tool tip does not tell the reason: ") + tip;
    if (className.match(status).hasMatch())
        return q("the reason names a class: ") + status;
    return {};
}

} // namespace

TEST(CommandTips, EveryDisabledCommandSaysWhyInEachState)
{
    for (const State& state : kStates) {
        SCOPED_TRACE(state.name);
        testsupport::ScopedFolders folders;
        testsupport::ScopedWindowUi ui { QStringList(),
            [](plat::QtUi& qt) { registerAppDialogs(qt); } };
        plat::installSqliteFilterEvaluator();
        QTemporaryDir dir;
        MainWindow w;
        w.show();
        state.reach(w, *ui, dir.path());
        if (HasFatalFailure())
            return;
        int off = 0;
        // Each menu as it opens.
        for (const Commands::MenuDef& m : Commands::menus()) {
            QMenu* menu = w.menu(m.name);
            ASSERT_NE(menu, nullptr) << m.name.toStdString();
            emit menu->aboutToShow();
            for (const QAction* a : menu->actions()) {
                if (a->isSeparator() || a->menu())
                    continue;
                const QString fault = tipFault(a);
                EXPECT_TRUE(fault.isEmpty())
                    << m.name.toStdString() << " / " << a->objectName().toStdString() << ": "
                    << fault.toStdString();
                off += a->isEnabled() ? 0 : 1;
            }
            emit menu->aboutToHide();
        }
        // The tool bar, after the window's own state change.
        w.StateChange();
        auto* bar = w.findChild<QToolBar*>(q("ToolBar1"));
        ASSERT_NE(bar, nullptr);
        for (const QAction* a : bar->actions()) {
            const QString fault = tipFault(a);
            EXPECT_TRUE(fault.isEmpty())
                << "tool bar / " << a->objectName().toStdString() << ": " << fault.toStdString();
        }
        // The states differ in what they leave off; none leaves everything on.
        EXPECT_GT(off, 0);
        if (w.ImportManager1->GetStato() == spModified || w.ImportManager1->GetStato() == spNew)
            ui->answerConfirm(plat::Ui::Answer::No);
        w.close();
    }
}

// The tool bar shows a picture on each button, from the icon theme (the installation's
// fallback theme where the desktop has none); the caption is the button's tool tip.
TEST(CommandTips, TheToolBarShowsAPictureOnEachButtonAndItsCaptionAsTip)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    auto* bar = w.findChild<QToolBar*>(q("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    ASSERT_FALSE(bar->actions().isEmpty());
    for (const QAction* a : bar->actions()) {
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        EXPECT_TRUE(a->toolTip().startsWith(a->text())) << a->objectName().toStdString();
    }
}

} // namespace commandtipstest
