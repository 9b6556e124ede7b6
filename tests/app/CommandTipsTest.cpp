// Every command of the main window's menus and tool bar that is off says why, in its status
// tip and its tool tip, in the states a new user meets: no project, a file origin, a database
// origin, and after a run. Each menu is looked at as it opens, after its own checks.
#include "app/core/Commands.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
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

// "Nuova query origine" on a database origin the user has not opened yet: the editor opens
// on the origin's connection, which it opens, so that the origin's tables are listed and added
// from the database (never looked for as files); the editor and the window of a result open
// whole inside the screen.
TEST(CommandTips, TheQueryEditorOnADatabaseOriginNotOpenedYetConnectsItAndOpensInsideTheScreen)
{
    testsupport::ScopedFolders folders;
    plat::installSqliteFilterEvaluator();
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    QTemporaryDir dir;
    const QString project = writeDatabaseOriginProject(dir.path());
    MainWindow w;
    w.show();
    openProject(w, *ui, project);
    if (HasFatalFailure())
        return;
    TImporter* org = w.ImporterOrg;
    ASSERT_TRUE(org->Connection);
    org->Connection->Close();
    ASSERT_FALSE(org->Connection->Connected());

    QAction* command = w.action(q("QueryBuild"));
    w.StateChange();
    ASSERT_TRUE(command->isEnabled()) << command->statusTip().toStdString();
    command->trigger();
    TQueryEdiitor_dlg* dlg = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TQueryEdiitor_dlg*>(top); e && e->isVisible())
            dlg = e;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(org->Connection->Connected());
    dlg->StartUp();
    // (The offscreen platform may move a window by its frame margin once it is shown.)
    const QRect screen = dlg->screen()->availableGeometry().adjusted(-4, -4, 4, 4);
    EXPECT_TRUE(screen.contains(dlg->frameGeometry()))
        << dlg->frameGeometry().x() << "," << dlg->frameGeometry().y() << " "
        << dlg->frameGeometry().width() << "x" << dlg->frameGeometry().height() << " on "
        << screen.width() << "x" << screen.height();

    // The origin's table is listed and added as the database's.
    ASSERT_TRUE(org->GetListTable());
    QStringList tables = org->GetListTable()->Strings();
    ASSERT_TRUE(tables.contains(q("CLIENTI"), Qt::CaseInsensitive))
        << tables.join(u' ').toStdString();
    dlg->QueryManagerQV1().AddTable(
        org->GetMasterDriver(), org->TipoFile, q("CLIENTI"), 0, false, {}, {}, false);
    EXPECT_EQ(dlg->QueryManagerQV1().GetFormTable().size(), 1u);

    // A result: its window inside the screen, holding the database's rows.
    dlg->PageControl1->setCurrentIndex(1);
    dlg->Memo1->setText(q("SELECT NOME FROM CLIENTI"));
    QTest::mouseClick(dlg->ButtonEsegui, Qt::LeftButton);
    ASSERT_EQ(dlg->ChildQueries().size(), 1u);
    TChildQuery* result = dlg->ChildQueries().begin()->second;
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isVisible());
    EXPECT_TRUE(screen.contains(result->frameGeometry()))
        << result->frameGeometry().x() << "," << result->frameGeometry().y() << " "
        << result->frameGeometry().width() << "x" << result->frameGeometry().height();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    for (const auto& question : ui->questions())
        EXPECT_NE(question.kind, plat::ScriptedUi::Kind::Error) << question.text.toStdString();
    dlg->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (w.ImportManager1->GetStato() == spModified || w.ImportManager1->GetStato() == spNew)
        ui->answerConfirm(plat::Ui::Answer::No);
    w.close();
}

} // namespace commandtipstest
