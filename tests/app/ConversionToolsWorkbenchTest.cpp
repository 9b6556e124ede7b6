// The conversion tools reached from the main window: "JSON in Dataset" and "XML in Dataset"
// docked from their menu commands, their shortcuts and the home page's "JSon,XML,REST" menu,
// each handed back by "Chiudi" with the menus on again; a JSON file opened in the docked
// window; the JSON check, both extraction commands, the endpoints' extraction event and the
// extension change opening their windows.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "tools/ui/TJSON_C.h"
#include "tools/ui/TXML_C.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace conversiontoolsworkbenchtest {

using testsupport::q;

namespace {

// Runs the queued undocking and the deletion of the window it took away.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

template <typename Form> Form* docked(MainWindow& w)
{
    return w.DockedForms.isEmpty() ? nullptr : qobject_cast<Form*>(w.DockedForms.last().data());
}

// "Chiudi" of the docked window: it goes, and the menus and the tool bar come back.
template <typename Form> void closeDocked(MainWindow& w)
{
    QPointer<Form> form = docked<Form>(w);
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.DockedForms.isEmpty());
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(w.menu(q("File1"))->isEnabled());
    EXPECT_TRUE(w.menu(q("Utilit1"))->isEnabled());
}

} // namespace

TEST(ConversionToolsWorkbench, TheJsonAndXmlWindowsDockFromMenuShortcutAndHomePage)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // The menu command.
    w.action(q("JSONinDataset1"))->trigger();
    ASSERT_NE(docked<TJSON_C>(w), nullptr);
    EXPECT_TRUE(docked<TJSON_C>(w)->isVisible());
    EXPECT_FALSE(w.menu(q("File1"))->isEnabled());
    EXPECT_FALSE(w.menu(q("Utilit1"))->isEnabled());
    EXPECT_TRUE(w.menu(q("Info1"))->isEnabled());

    // A real file through the docked window.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(q("righe.json"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"([{"id": 1, "nome": "Anna"}, {"id": 2, "nome": "Bruno"}])");
    }
    ui->answerFile(file);
    QTest::mouseClick(docked<TJSON_C>(w)->Button2, Qt::LeftButton);
    EXPECT_EQ(docked<TJSON_C>(w)->DBGrid1->model()->rowCount(), 2);
    closeDocked<TJSON_C>(w);

    // The shortcuts.
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(docked<TXML_C>(w), nullptr);
    closeDocked<TXML_C>(w);
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(docked<TJSON_C>(w), nullptr);
    closeDocked<TJSON_C>(w);

    // The home page's button and its menu of the three tools.
    THomePage& home = *w.home();
    ASSERT_NE(home.SpeedButton9, nullptr);
    EXPECT_EQ(home.SpeedButton9->text(), q("JSon,XML,REST"));
    QStringList items;
    for (QAction* a : home.PopupMenu1->actions())
        items << a->text();
    EXPECT_EQ(
        items, (QStringList { q("XML in Dataset"), q("JSON in Dataset"), q("Rest tester..") }));
    QTest::mouseClick(home.SpeedButton9, Qt::LeftButton);
    EXPECT_TRUE(home.PopupMenu1->isVisible());
    home.PopupMenu1->actions().at(0)->trigger();
    home.PopupMenu1->hide();
    ASSERT_NE(docked<TXML_C>(w), nullptr);
    closeDocked<TXML_C>(w);
    home.PopupMenu1->actions().at(1)->trigger();
    ASSERT_NE(docked<TJSON_C>(w), nullptr);
    closeDocked<TJSON_C>(w);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

// A tool window handed back returns the user to the page they were on; Escape closes the XML
// and JSON windows as "Chiudi" does.
TEST(ConversionToolsWorkbench, ClosingAToolWindowReturnsToThePageTheUserWasOn)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.showProjectPages();
    w.projectPages()->setCurrentIndex(2);
    QWidget* pages = w.projectPages()->parentWidget();
    ASSERT_NE(pages, nullptr);

    w.action(q("XMLindataset1"))->trigger();
    QPointer<TXML_C> xml = docked<TXML_C>(w);
    ASSERT_NE(xml, nullptr);
    xml->Button1->setFocus();
    QTest::keyClick(xml->Button1, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(xml.isNull()) << "Escape leaves the XML window open";
    EXPECT_TRUE(w.DockedForms.isEmpty());
    EXPECT_TRUE(w.projectPages()->isVisible());
    EXPECT_EQ(w.projectPages()->currentIndex(), 2);

    w.projectPages()->setCurrentIndex(1);
    w.action(q("JSONinDataset1"))->trigger();
    QPointer<TJSON_C> json = docked<TJSON_C>(w);
    ASSERT_NE(json, nullptr);
    json->Button1->setFocus();
    QTest::keyClick(json->Button1, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(json.isNull()) << "Escape leaves the JSON window open";
    EXPECT_TRUE(w.projectPages()->isVisible());
    EXPECT_EQ(w.projectPages()->currentIndex(), 1);

    // From the home page, "Chiudi" goes back to the home page.
    w.home()->PopupMenu1->actions().at(1)->trigger();
    ASSERT_NE(docked<TJSON_C>(w), nullptr);
    closeDocked<TJSON_C>(w);
    EXPECT_TRUE(w.projectPages()->isVisible() || w.homePage()->isVisible());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(ConversionToolsWorkbench, TheModalToolsOpenFromTheirCommandsAndTheEndpointsEvent)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TCheckJSONDlg"), q("TFChangeExt"),
                                         q("TExtraiDaFileTxt") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    MainWindow w;
    w.show();
    QStringList seen;
    const auto reject = [&seen](QWidget* window) {
        seen << (window ? window->objectName() : q("none"));
        if (auto* d = qobject_cast<QDialog*>(window))
            d->reject();
    };
    for (const char* command :
        { "CheckJSONFILE1", "EstrairighedafileCSVTXT1",
            "Convertiestraifiletracciatodelimitatoinmemorytable1", "Modificaestensionetabelle1" }) {
        QAction* a = w.action(q(command));
        ASSERT_NE(a, nullptr) << command;
        EXPECT_EQ(w.menu(q("Utilit1"))->actions().contains(a), true) << command;
        ui->drive(reject);
        a->trigger();
    }
    ui->drive(reject);
    w.ImporterOrg->OnEstrai(w.ImporterOrg);
    ui->drive(reject);
    w.ImporterDest->OnEstrai(w.ImporterDest);
    EXPECT_EQ(seen,
        (QStringList { q("TCheckJSONDlg"), q("TExtraiDaFileTxt"), q("TExtraiDaFileTxt"),
            q("TFChangeExt"), q("TExtraiDaFileTxt"), q("TExtraiDaFileTxt") }));
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

} // namespace conversiontoolsworkbenchtest
