// The template window "Crea progetto su template" and the project chooser, through the real
// windows offscreen: a template of the sample project (delimited origin folder, SQLite
// destination file) turned into a project on another origin and another database from the
// home page's gallery, then run, its rows read back from SQLite; templates whose file names
// would leave the destination folder refused whichever button is pressed; the checks of the
// window's fields; and the chooser opened by a folder on the command line, running a tile.
#include "app/core/AppShell.h"
#include "app/core/Favourites.h"
#include "app/core/TTemplateListCore.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "app/lib/TPanelProject.h"
#include "app/lib/TProjectList.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "common/ListedHost.h"
#include "common/MainWindowClose.h"
#include "common/PhaseProject.h"
#include "common/TemplateVariant.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Folders.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace templatelisttest {

using testsupport::q;
using testsupport::waitForClose;

namespace {

// The IDs in CLIENTI of the sample database of folder, in order.
QStringList clientIds(const QString& folder)
{
    plat::Connection c;
    c.setDriverName(q("SQLite"));
    c.setParamValue(q("Database"), folder + q("/sample.sqlite"));
    c.Open();
    QStringList out;
    for (const auto& row : c.queryRows(q("SELECT ID FROM CLIENTI ORDER BY ID")))
        out << row.value(0).toString();
    return out;
}

// The sample project saved as a template into the program's TEMPLATE folder.
class TemplateWindow : public ::testing::Test {
protected:
    TemplateWindow()
    {
        RowCipher::setKey(QByteArray(32, 't'));
        const QString project = SampleProject::write(path("t0"), 4);
        QDir().mkpath(plat::Folders::templateDir());
        tpl = plat::Folders::templateDir() + q("/clienti.TTD");
        ImportHost host;
        host.openProject(project);
        host.manager().SaveProjectAsTemplate(tpl);
        // Another origin (8 customers, 6 of them with a city) and another database.
        SampleProject::write(path("src2"), 8);
        SampleProject::write(path("dst"), 1);
        QFile::remove(path("dst/clienti.csv"));
    }

    QString path(const char* name) const { return folders.root() + q("/") + q(name); }

    // A copy of the template with one text field changed.
    QString variant(const char* name, const char* field, const QString& value) const
    {
        return testsupport::templateVariant(tpl, path(name), field, value);
    }

    testsupport::ScopedFolders folders;
    QString tpl;
};

} // namespace

TEST(TemplateListCore, DriverTextsAndSeparators)
{
    const struct {
        const char* driver;
        const char* ext;
        const char* filter;
    } drivers[] = {
        { "Foo Driver (*.ab, *.cd)", "ab", "Foo Driver (*.ab)|*.AB|(*.cd)|*.CD" },
        { "Microsoft Excel Driver (*.xls)", "xls", "Microsoft Excel Driver (*.xls)|*.XLS" },
        { "Text (*.txt, *.csv, *.tab)", "txt", "Text (*.txt)|*.TXT|(*.csv)|*.CSV|(*.tab)|*.TAB" },
        { "Odd *.ext", "ext", "Odd *.ext" },
        { "PostgreSQL Unicode", "", "PostgreSQL Unicode" },
    };
    for (const auto& d : drivers) {
        EXPECT_EQ(TTemplateListCore::defaultExtOf(q(d.driver)), q(d.ext)) << d.driver;
        EXPECT_EQ(TTemplateListCore::filterOf(q(d.driver)), q(d.filter)) << d.driver;
    }
    const struct {
        const char* in;
        const char* out;
    } trims[] = { { "/data/in/", "/data/in" }, { "C:\\dati\\\\", "C:\\dati\\" }, { "/", "/" },
        { "", "" }, { "/data", "/data" } };
    for (const auto& t : trims)
        EXPECT_EQ(TTemplateListCore::trimSeparator(q(t.in)), q(t.out)) << t.in;
    for (const char* k : { "CSV", "TXT", "BIN", "CDC", "ALDER" })
        EXPECT_TRUE(TTemplateListCore::isFolderKind(q(k))) << k;
    // Database files are files, not folders.
    for (const char* k : { "mdb", "FB", "FDB", "*", "FBC" }) {
        EXPECT_FALSE(TTemplateListCore::isFolderKind(q(k))) << k;
        EXPECT_TRUE(TTemplateListCore::isFileKind(q(k))) << k;
    }
    EXPECT_FALSE(TTemplateListCore::isFileKind(q("MDB")));
}

// The user's road: the gallery's template, the origin folder and the destination database
// chosen with "..", "Conferma"; the new project runs on them.
TEST_F(TemplateWindow, AGalleryTemplateBecomesAProjectThatRunsIntoTheChosenDatabase)
{
    testsupport::ScopedWindowUi ui({ q("TTemplateList") }, registerAppDialogs);
    ui->answerFolder(path("src2"));
    ui->answerFile(path("dst/sample.sqlite"));
    plat::Ui::FileRequest asked;
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TTemplateList*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), q("Crea progetto su template"));
        // A preset template hides the list and names the template.
        EXPECT_FALSE(dlg->FileListBox1->isVisible());
        EXPECT_EQ(dlg->LTemplate->text(), q("clienti.TTD"));
        QTest::mouseClick(dlg->BSelect, Qt::LeftButton);
        EXPECT_EQ(dlg->EDBase->text(), path("src2"));
        // A folder chosen for the origin fills an empty destination.
        EXPECT_EQ(dlg->EDest->text(), path("src2"));
        QTest::mouseClick(dlg->Button4, Qt::LeftButton);
        EXPECT_EQ(dlg->EDest->text(), path("dst/sample.sqlite"));
        for (const auto& question : ui->questions())
            if (question.kind == plat::ScriptedUi::Kind::ChooseFile)
                asked = question.file;
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
        if (dlg->isVisible())
            dlg->reject();
    });

    MainWindow w;
    TImportManager& pm = *w.ImportManager1;
    w.home()->ListNewProject1NewT(tpl);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join('\n').toStdString();
    // The SQLite destination is a database file: a file dialog of its kind was offered.
    EXPECT_EQ(asked.mode, plat::Ui::FileMode::Open);
    EXPECT_EQ(asked.folder, path("src2"));
    EXPECT_EQ(pm.GetProjectFileName(), path("dst/CLIENTI.tsp"));
    EXPECT_EQ(pm.LastProjectFolder, path("dst"));
    ASSERT_TRUE(QFileInfo::exists(path("dst/CLIENTI.tsp")));
    w.close();

    ImportHost runner;
    QStringList log;
    ASSERT_TRUE(runner.runProject(path("dst/CLIENTI.tsp"), QString(), &log))
        << runner.manager().RunError.toStdString() << log.join('\n').toStdString();
    EXPECT_EQ(
        clientIds(path("dst")), (QStringList { q("1"), q("2"), q("3"), q("5"), q("6"), q("7") }));
    // The template's own database and the other origin's stay empty.
    EXPECT_TRUE(clientIds(path("t0")).isEmpty());
    EXPECT_TRUE(clientIds(path("src2")).isEmpty());
}

// A template whose file names lead out of the destination folder is refused on every road
// out of the window, and nothing is written anywhere.
TEST_F(TemplateWindow, FileNamesLeavingTheDestinationFolderAreRefused)
{
    const QString up = variant("up.TTD", "DESTNAME", q("../fuori/CLIENTI"));
    const QString layout = variant("layout.TTD", "TRACCIATONAME", q("../fuori/l.bin"));
    QDir().mkpath(path("dst/fuori"));
    for (const QString& bad : { up, layout }) {
        testsupport::ScopedWindowUi ui({ q("TTemplateList") }, registerAppDialogs);
        ui->answerFile(bad);
        ui->drive([&](QWidget* w) {
            auto* dlg = qobject_cast<TTemplateList*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->EDBase->setText(path("src2"));
            dlg->EDest->setText(path("dst/sample.sqlite"));
            // The external template: read, refused, the window stays open.
            QTest::mouseClick(dlg->Button3, Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->GetTemplateFileName(), bad);
            QTest::mouseClick(dlg->Button2, Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible());
            QTest::mouseClick(dlg->BSelect, Qt::LeftButton);
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
            if (dlg->isVisible())
                dlg->reject();
        });
        MainWindow w;
        TImportManager& pm = *w.ImportManager1;
        EXPECT_FALSE(pm.NewProjectTemplate());
        EXPECT_TRUE(ui->allDriven());
        EXPECT_TRUE(ui->allAnswered());
        int refusals = 0;
        for (const auto& question : ui->questions())
            if (question.kind == plat::ScriptedUi::Kind::Error
                && question.text.startsWith(q("File template non valido")))
                ++refusals;
        EXPECT_EQ(refusals, 3) << bad.toStdString();
        EXPECT_TRUE(pm.GetProjectFileName().isEmpty());
        w.close();
    }
    EXPECT_TRUE(QDir(path("fuori")).isEmpty() || !QFileInfo::exists(path("fuori")));
    EXPECT_TRUE(QDir(path("dst/fuori")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("dst/CLIENTI.tsp")));

    // Should the window hand such a template over, the project manager refuses it too.
    plat::ScopedScriptedUi scripted;
    ImportHost host;
    EXPECT_FALSE(
        host.manager().NewProjectFromTemplate(up, path("src2"), path("dst/sample.sqlite")));
    EXPECT_FALSE(QFileInfo::exists(path("fuori/CLIENTI.tsp")));
}

// What each button says about the fields, for the sample's kinds: a folder of delimited
// files as origin, a SQLite database file as destination.
TEST_F(TemplateWindow, TheFieldsAreCheckedAgainstTheTemplatesKinds)
{
    const QString origin = q("Selezionare il database Origine\no la cartella con i file orgine di "
                             "importazione validi");
    const QString dest
        = q("Selezionare il database destinazione\no la cartella destinazione validi");
    const QString destPlain = q("Selezionare il database destinazione\no la cartella destinazione");
    enum Button { Confirm, Quick, External };
    const struct {
        const char* name;
        QString origin;
        QString destination;
        Button button;
        const char* message; // empty: accepted
    } cases[] = {
        { "both right", path("src2"), path("dst/sample.sqlite"), Confirm, "" },
        { "origin with a trailing separator", path("src2") + q("/"), path("dst/sample.sqlite"),
            Confirm, "" },
        { "origin empty", q(""), path("dst/sample.sqlite"), Confirm, "o" },
        { "origin a file", path("src2/clienti.csv"), path("dst/sample.sqlite"), Confirm, "o" },
        { "origin missing", path("nothing"), path("dst/sample.sqlite"), Confirm, "o" },
        { "destination a folder", path("src2"), path("dst"), Confirm, "d" },
        { "destination empty", path("src2"), q(""), Confirm, "d" },
        { "quick, destination empty", path("src2"), q(""), Quick, "p" },
        { "quick, destination a folder", path("src2"), path("dst"), Quick, "d" },
        { "quick, both right", path("src2"), path("dst/sample.sqlite"), Quick, "" },
        { "external, both right", path("src2"), path("dst/sample.sqlite"), External, "" },
        { "external, destination a folder", path("src2"), path("dst"), External, "d" },
        { "external, origin empty", q(""), path("dst"), External, "op" },
    };
    const QString originPlain
        = q("Selezionare il database Origine\no la cartella con i file orgine di importazione");
    const QString external = path("fuori.TTD");
    ASSERT_TRUE(QFile::copy(tpl, external));
    ImportHost host;
    for (const auto& c : cases) {
        plat::ScopedScriptedUi ui;
        TTemplateList dlg(host.manager());
        ASSERT_EQ(dlg.FileListBox1->count(), 1);
        dlg.FileListBox1->setCurrentRow(0);
        EXPECT_EQ(dlg.GetTemplateFileName(), tpl);
        dlg.EDBase->setText(c.origin);
        dlg.EDest->setText(c.destination);
        dlg.show();
        if (c.button == Confirm)
            QTest::mouseClick(dlg.Button2, Qt::LeftButton);
        else if (c.button == Quick)
            dlg.FileListBox1DblClick();
        else {
            // A template from elsewhere replaces the list's choice.
            ui->answerFile(external);
            QTest::mouseClick(dlg.Button3, Qt::LeftButton);
            EXPECT_EQ(dlg.GetTemplateFileName(), external) << c.name;
        }
        const QString expected = q(c.message) == q("op") ? originPlain
            : q(c.message) == q("o")                     ? origin
            : q(c.message) == q("d")                     ? dest
            : q(c.message) == q("p")                     ? destPlain
                                                         : QString();
        // The file question of the external template is not a message.
        QStringList messages;
        for (const auto& question : ui->questions())
            if (question.kind != plat::ScriptedUi::Kind::ChooseFile)
                messages << question.text;
        if (expected.isEmpty()) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.name;
            EXPECT_TRUE(messages.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(dlg.isVisible()) << c.name;
            EXPECT_EQ(messages, QStringList { expected }) << c.name;
        }
    }

    // Without a template the ".." buttons only say so.
    plat::ScopedScriptedUi ui;
    TTemplateList dlg(host.manager());
    QTest::mouseClick(dlg.BSelect, Qt::LeftButton);
    QTest::mouseClick(dlg.Button4, Qt::LeftButton);
    ASSERT_EQ(ui->questions().size(), size_t(2));
    EXPECT_EQ(ui->questions().front().text, q("Selezionare un template"));
    EXPECT_EQ(ui->questions().back().text, q("Selezionare un template"));
}

// The kinds come from the phase that runs first (the lowest Ordine), not from the first row.
TEST_F(TemplateWindow, TheKindsAreThoseOfThePhaseThatRunsFirst)
{
    // The sample's phase (into SQLite) and a second one into a memory-table file.
    {
        testsupport::ListedHost host;
        TImportManager& pm = host.manager();
        host.openProject(path("t0/sample.tsp"));
        TImporter& org = host.origin();
        TImporter& dest = host.destination();
        ASSERT_TRUE(pm.NewImport(q("Binario")));
        ASSERT_TRUE(host.chooseKind(org, q("CSV,TXT")));
        ASSERT_TRUE(host.chooseKind(dest, q("FDMemDataSet *.bin")));
        org.PathDatabase = path("t0");
        org.TableName = q("clienti.csv");
        dest.PathDatabase = path("t0");
        dest.TableName = q("clienti.bin");
        pm.AddRegola(q("ID"), q("ID"), QString(), false);
        pm.SaveCurImport(q("Binario"));
        ASSERT_TRUE(pm.Save(false, true));
        pm.SaveProjectAsTemplate(tpl);
    }
    // The same template with the two phases' order swapped.
    const QString swapped = path("swapped.TTD");
    {
        plat::MemTable record;
        record.LoadFromFile(tpl, plat::MemTable::StorageFormat::sfBinary);
        record.First();
        plat::MemTable project;
        plat::DataSetStream::fromBytes(project, record.FieldByName(q("PROGETTO"))->AsBytes());
        project.First();
        plat::MemTable phases;
        plat::DataSetStream::fromBytes(phases, project.FieldByName(q("IMPORTAZIONI"))->AsBytes());
        ASSERT_EQ(phases.RecordCount(), 2);
        for (phases.First(); !phases.Eof(); phases.Next()) {
            phases.Edit();
            phases.FieldByName(q("ORDINE"))
                ->setAsInteger(3 - phases.FieldByName(q("ORDINE"))->AsInteger());
            phases.Post();
        }
        project.Edit();
        project.FieldByName(q("IMPORTAZIONI"))->setAsBytes(plat::DataSetStream::toBytes(phases));
        project.Post();
        record.Edit();
        record.FieldByName(q("PROGETTO"))->setAsBytes(plat::DataSetStream::toBytes(project));
        record.Post();
        record.SaveToFile(swapped, plat::MemTable::StorageFormat::sfBinary);
    }
    ImportHost host;
    TTemplateListCore core(host.manager());
    core.TemplateFile = tpl;
    EXPECT_EQ(core.readPhase(TTemplateListCore::Origin).kind, q("CSV"));
    EXPECT_EQ(core.readPhase(TTemplateListCore::Destination).kind, q("*"));
    EXPECT_TRUE(core.CheckSelection(TTemplateListCore::Destination, path("dst/sample.sqlite")));
    EXPECT_FALSE(core.CheckSelection(TTemplateListCore::Destination, path("dst")));
    core.TemplateFile = swapped;
    EXPECT_EQ(core.readPhase(TTemplateListCore::Destination).kind, q("BIN"));
    EXPECT_TRUE(core.CheckSelection(TTemplateListCore::Destination, path("dst")));
    EXPECT_FALSE(core.CheckSelection(TTemplateListCore::Destination, path("dst/sample.sqlite")));
}

// A folder on the command line: the chooser shows its projects, a tile runs, and the
// program ends when the chooser is closed.
TEST(ProjectChooser, AFolderOnTheCommandLineOpensTheChooserAndItsTileRuns)
{
    testsupport::ScopedFolders folders;
    testsupport::PhaseProject project;
    testsupport::ScopedWindowUi ui({ q("TProjectSelDLG") }, registerAppDialogs);
    bool ran = false;
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TProjectSelDLG*>(w);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->ProjectList1->tiles().size(), 1);
        // The update strip sits at the top (no address set: it checks nothing).
        EXPECT_NE(dlg->PanelUpdate, nullptr);
        QTest::mouseClick(dlg->ProjectList1->tiles()[0]->button(), Qt::LeftButton);
        ran = project.rows("T3").contains(q("5:Elena:Roma"));
        dlg->reject();
    });
    MainWindow w({ project.dir.path() });
    w.show();
    ASSERT_TRUE(waitForClose(w));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(ui->opened, QStringList { q("TProjectSelDLG") });
    EXPECT_EQ(w.exitCode(), 0);
    bool told = false;
    for (const auto& question : ui->questions())
        told = told || question.text == q("Procedura terminata");
    EXPECT_TRUE(told);
    // The chooser's bar is the manager's no longer.
    EXPECT_EQ(w.ImportManager1->ProgressBarRest, nullptr);
}

// "Seleziona.." of the favourites: the chooser shows the favourite projects, a tile runs,
// and closing it ends the program through the window's own close (its save question
// included).
TEST(ProjectChooser, TheFavouritesChooserRunsAFavouriteAndEndsTheProgram)
{
    testsupport::ScopedFolders folders;
    testsupport::PhaseProject project;
    testsupport::ScopedWindowUi ui({ q("TProjectSelDLG") }, registerAppDialogs);
    MainWindow w;
    w.shell().favourites().table().AppendRecord(
        { q("fasi"), project.project, q(""), q(""), q(""), q("") });
    bool ran = false;
    ui->drive([&](QWidget* widget) {
        auto* dlg = qobject_cast<TProjectSelDLG*>(widget);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->Direcorty.isEmpty());
        EXPECT_EQ(dlg->PanelUpdate, nullptr);
        ASSERT_EQ(dlg->ProjectList1->tiles().size(), 1);
        QTest::mouseClick(dlg->ProjectList1->tiles()[0]->button(), Qt::LeftButton);
        ran = project.rows("T1").contains(q("1:Anna:Roma"));
        dlg->reject();
    });
    bool closed = false;
    QObject::connect(&w, &MainWindow::closeAccepted, [&] { closed = true; });
    // The run left the project it opened changed: the close offers it for saving.
    ui->answerConfirm(plat::Ui::Answer::No);
    w.show();
    // The start-up is over (the splash gone) before the user reaches the menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Banner.isNull(); }, 20000));
    ASSERT_NE(w.action("Progetti1"), nullptr);
    w.action("Progetti1")->trigger();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join('\n').toStdString();
}

} // namespace templatelisttest
