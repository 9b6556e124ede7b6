// The project editor and the REST-connector settings, opened offscreen from the workbench's
// menu commands and driven as a user drives them: the grids, an edited phase saved, the
// switch to a remote table cancelled and confirmed, the settings file written, kept when its
// removal is declined, and copied for the server.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "common/EditorProject.h"
#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "designer/ui/TEditorPrg.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/sys/Folders.h"
#include "project/core/RowCipher.h"
#include "tools/core/TDefFormCore.h"
#include "tools/ui/TDefForm.h"
#include "web/core/RestClientConfig.h"
#include "web/core/TAES256.h"
#include "widgets/core/TMRUQV.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace projecteditorwindowtest {

using testsupport::q;

// The row of key in a grid's model; -1 when none.
int rowOf(QTableView* grid, const char* key)
{
    QAbstractItemModel* m = grid->model();
    // Compares the shown text of column 0 exactly, case included; with duplicate keys the first
    // row wins.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == q(key))
            return r;
    return -1;
}

// The text shown in column 1 beside key. A missing key and an empty value both give an empty
// string, so a check that must tell them apart calls rowOf itself.
QString shown(QTableView* grid, const char* key)
{
    const int r = rowOf(grid, key);
    return r < 0 ? QString() : grid->model()->index(r, 1).data().toString();
}

// Members are built in the order written and destroyed in reverse: the main window comes last and
// goes first, so the test folders and the scripted dialogs are in place for its whole life.
struct Bench {
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TEditorPrg"), q("TDefForm") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    MainWindow w;
    Bench() { w.show(); }
};

// The driver is handed over first and runs while the menu command at the end holds the modal
// editor open. Its steps build on each other: open, edit, save, re-read, then switch the origin.
TEST(ProjectEditorWindow, EditorFromItsMenuCommandEditsSavesAndSwitchesToRest)
{
    Bench b;
    // The key is set without an object, so it outlives a test; it is set the same way at the start
    // and at the end so that one test's key does not reach the next.
    RowCipher::setKey({});
    testsupport::EditorProject project;
    // Proof that the driver ran: an editor that never opened would otherwise skip all the checks
    // inside it without a failure.
    bool driven = false;
    b.ui->drive([&](QWidget* modal) {
        auto* dlg = dynamic_cast<TEditorPrg*>(modal);
        ASSERT_NE(dlg, nullptr);
        // An ASSERT returns from the lambda alone, so the guard rejects the dialog on each way
        // out; without it the modal loop would keep waiting. It follows the null check because it
        // uses the pointer.
        const auto close = qScopeGuard([dlg] { dlg->reject(); });
        driven = true;
        EXPECT_FALSE(dlg->Button2->isEnabled());
        EXPECT_FALSE(dlg->Modifica1->isEnabled());
        // The answer is queued before the click, since the file question is asked and answered
        // while the click is still being handled.
        b.ui->answerFile(project.project);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        ASSERT_EQ(dlg->ListBox1->count(), 3);
        EXPECT_EQ(dlg->windowTitle(), q("Editor:") + project.project);
        EXPECT_TRUE(dlg->Modifica1->isEnabled());

        // The PostgreSQL phase: its password is masked, never handed to an editor.
        dlg->ListBox1->setCurrentRow(1);
        EXPECT_EQ(shown(dlg->Memo2, "TextDriver"), q("PostgreSQL Native"));
        // The row is checked before use: -1 would give no valid index, and the empty edit text
        // expected below would then pass for the wrong reason.
        const int pw = rowOf(dlg->Memo2DB, "Password");
        ASSERT_GE(pw, 0);
        const QModelIndex pwIndex = dlg->Memo2DB->model()->index(pw, 1);
        EXPECT_EQ(pwIndex.data().toString(), q("********"));
        // The display role carries the mask, the edit role is what a cell editor would start from;
        // both are checked because either could reveal the password.
        EXPECT_TRUE(pwIndex.data(Qt::EditRole).toString().isEmpty());
        EXPECT_FALSE(dlg->Button3->isEnabled());

        // A new table name typed into the grid, saved with "Salva modifiche fase attiva".
        const QModelIndex table = dlg->Memo2->model()->index(rowOf(dlg->Memo2, "sTableName"), 1);
        // Writing through the model takes the path of a finished cell edit, and this is what turns
        // the phase's save button on.
        ASSERT_TRUE(dlg->Memo2->model()->setData(table, q("editor_t9")));
        EXPECT_TRUE(dlg->Button3->isEnabled());
        QTest::mouseClick(dlg->Button3, Qt::LeftButton);
        EXPECT_FALSE(dlg->Button3->isEnabled());
        // "Save Project" writes the file and waits for the next edit.
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
        EXPECT_FALSE(dlg->Button2->isEnabled());
        EXPECT_TRUE(dlg->SaveAs->isEnabled());
        {
            // A separate core reads the file from disk, so the result does not rest on what the
            // open dialog holds. Phase 1 is the second one, the row selected above.
            TEditorPrgCore reread;
            ASSERT_TRUE(reread.open(project.project));
            reread.selectPhase(1);
            EXPECT_EQ(phasegrids::value(reread.grids(1).general, q("sTableName")), q("editor_t9"));
            // The real password must still be there: saving the phase must not write the eight
            // asterisks of the grid in its place.
            EXPECT_EQ(
                phasegrids::value(reread.grids(1).database, q("Password")), project.pgPassword);
        }

        // The origin of every phase to a remote table: refused without a key, cancelled,
        // then confirmed.
        QAction* toRest = dlg->Modifica1->findChild<QAction*>(q("CambiaorigineinREST1"));
        // findChild sees just the actions the menu owns; an action can also be listed in a menu
        // while belonging to another object, so the listed actions are searched next.
        if (!toRest)
            for (QAction* a : dlg->Modifica1->actions())
                if (a->objectName() == q("CambiaorigineinREST1"))
                    toRest = a;
        ASSERT_NE(toRest, nullptr);
        toRest->trigger();
        EXPECT_TRUE(dlg->PREST->isVisible());
        // The proxy switch is shown disabled, saying why; the progress bar idles.
        EXPECT_TRUE(dlg->CheckBox2->isVisible());
        EXPECT_FALSE(dlg->CheckBox2->isEnabled());
        EXPECT_FALSE(dlg->CheckBox2->toolTip().isEmpty());
        EXPECT_TRUE(dlg->ProgressBar1->isVisible());
        EXPECT_EQ(dlg->ProgressBar1->value(), 0);
        dlg->URL->setText(q("https://rest.example"));
        dlg->PORT->setText(q("9443"));
        // The count before the click shows that exactly one question was asked, and makes sure the
        // last one read below is new.
        size_t before = b.ui->questions().size();
        dlg->BREST->click();
        ASSERT_EQ(b.ui->questions().size(), before + 1);
        EXPECT_EQ(b.ui->questions().back().text, q("Inserire ApyKey"));

        dlg->APYKEY->setText(q("panel-key"));
        // Taken after the save and before the first confirmation: the same bytes must be found
        // after No and must differ after Yes.
        const QByteArray bytes = project.bytes();
        b.ui->answerConfirm(plat::Ui::Answer::No);
        dlg->BREST->click();
        // The number matches the three phases counted in ListBox1 on opening.
        EXPECT_TRUE(b.ui->questions().back().text.contains(q("3"))) << "says how many phases";
        EXPECT_EQ(project.bytes(), bytes);
        EXPECT_TRUE(dlg->PREST->isVisible());

        // The panel stayed open with its address, port and key, so the answer is the one thing
        // that changes from the cancelled try.
        b.ui->answerConfirm(plat::Ui::Answer::Yes);
        dlg->BREST->click();
        EXPECT_FALSE(dlg->PREST->isVisible());
        // The file has changed with no click on Button2 in between: the confirmed switch writes it
        // by itself.
        EXPECT_NE(project.bytes(), bytes);
        EXPECT_EQ(shown(dlg->Memo1, "MasterDriver"), q("QVREST"));
        EXPECT_EQ(shown(dlg->Memo1, "ApyKey"), q("********"));
        // With the remote driver the database grid of the origin has no rows left.
        EXPECT_EQ(dlg->Memo1DB->model()->rowCount(), 0);
    });
    // Returns after the editor has closed, so the driver's results can be checked from here on.
    b.w.action(q("EditorProgetto1"))->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(b.ui->opened, QStringList { q("TEditorPrg") });
    EXPECT_FALSE(b.w.home()->isVisible()) << "the home page is hidden first";
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
    RowCipher::setKey({});
}

// The dialog is shown without a modal loop, so reject() returns straight to the test and
// isVisible() tells whether it really closed.
TEST(ProjectEditorWindow, ClosingWithUnsavedEditsAsks)
{
    Bench b;
    RowCipher::setKey({});
    testsupport::EditorProject project;
    const QByteArray before = project.bytes();
    TEditorPrg dlg;
    ASSERT_TRUE(dlg.LoadProjectFile(project.project));
    dlg.show();
    // The edit stays in the grid and Button3 is not pressed: a change not yet saved to its phase
    // is enough to bring up the question.
    const QModelIndex table = dlg.Memo2->model()->index(rowOf(dlg.Memo2, "sTableName"), 1);
    ASSERT_TRUE(dlg.Memo2->model()->setData(table, q("T9")));
    b.ui->answerConfirm(plat::Ui::Answer::Cancel);
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    // Cancel left both the dialog and the edit in place, so a second reject asks again; No closes
    // and drops the edit.
    b.ui->answerConfirm(plat::Ui::Answer::No);
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(project.bytes(), before);
    // A file that is no project leaves nothing open to save.
    const QString bad = project.dir.filePath(q("bad.tsp"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    // Closing flushes the buffered text, so the dialog finds it on disk.
    f.close();
    // The dialog held three phases from the earlier load; the failed one must clear these too, not
    // just refuse the new file.
    EXPECT_FALSE(dlg.LoadProjectFile(bad));
    EXPECT_FALSE(dlg.Button2->isEnabled());
    EXPECT_EQ(dlg.ListBox1->count(), 0);
    RowCipher::setKey({});
}

TEST(ProjectEditorWindow, ConnectorSettingsFromTheirMenuCommandAreWrittenKeptAndCopied)
{
    Bench b;
    const QString target = b.folders.root() + q("/export");
    QDir().mkpath(target);
    // The cipher of the main window's importer, not a copy: the check on its key further down
    // shows that saving in the dialog reaches the running program.
    TAES256* cipher = b.w.ImporterOrg->bDES;
    ASSERT_NE(cipher, nullptr);
    bool driven = false;
    b.ui->drive([&](QWidget* modal) {
        auto* dlg = dynamic_cast<TDefForm*>(modal);
        ASSERT_NE(dlg, nullptr);
        // The copy at the end closes the dialog itself, so the guard rejects it just when a failed
        // check left it open.
        const auto close = qScopeGuard([dlg] {
            if (dlg->isVisible())
                dlg->reject();
        });
        driven = true;
        EXPECT_TRUE(dlg->URL->text().isEmpty()) << "the fields start empty";
        EXPECT_EQ(dlg->APYKEY->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(dlg->Button6->isEnabled());
        // Saving with no password asks for one and writes nothing, so the file must still be
        // absent.
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
        EXPECT_EQ(b.ui->questions().back().text, q("Insert password"));
        EXPECT_FALSE(QFileInfo::exists(TDefFormCore::settingsFile()));

        QTest::mouseClick(dlg->Button7, Qt::LeftButton);
        const QString key = dlg->Edit1->text();
        EXPECT_EQ(key.size(), 32);
        QTest::mouseClick(dlg->Button5, Qt::LeftButton);
        EXPECT_EQ(dlg->PORT->text(), q("8080"));
        // The same button as before, now with a key and a port filled in: this time the file is
        // written and the copy button comes on.
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
        EXPECT_TRUE(dlg->Button6->isEnabled());
        // The file is read back with KeyCert(), while the key stored in it is compared with Key():
        // the two have separate uses.
        const std::optional<QStringList> values
            = restclientcfg::readValues(TDefFormCore::settingsFile(), *cipher, cipher->KeyCert());
        ASSERT_TRUE(values);
        // The key is the fourth value; value(3) gives an empty string for a shorter list, so the
        // check fails instead of reading past the end.
        EXPECT_EQ(values->value(3), key);
        EXPECT_EQ(cipher->Key(), key) << "the running program uses the new key";

        // "Elimina certificato.." asks first; declined, the file stays.
        b.ui->answerConfirm(plat::Ui::Answer::No);
        QTest::mouseClick(dlg->Button3, Qt::LeftButton);
        EXPECT_TRUE(QFileInfo::exists(TDefFormCore::settingsFile()));

        // Just the folder of the answer counts: server.cfg is chosen, yet the copy is named
        // rest.cfg, as the message and the check after the command show.
        b.ui->answerFile(target + q("/server.cfg"));
        QTest::mouseClick(dlg->Button6, Qt::LeftButton);
        EXPECT_EQ(b.ui->questions().back().text, q("rest.cfg saved in :") + target);
        EXPECT_FALSE(dlg->isVisible());
    });
    b.w.action(q("DefaultTXT1"))->trigger();
    EXPECT_TRUE(driven);
    EXPECT_TRUE(QFileInfo::exists(target + q("/rest.cfg")));
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

// "Apri recenti" lists the main window's recent projects and opens the one chosen; one whose
// file is gone opens nothing. The list is not changed by the editor.
TEST(ProjectEditorWindow, RecentProjectsOfTheMainWindowOpenFromTheFileMenu)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    RowCipher::setKey({});
    testsupport::EditorProject project;
    const QString ini = folders.user() + q("/lotrax.ini");
    const QString gone = project.dir.filePath(q("gone.tsp"));
    {
        // The list is written and its object gone before the editor reads the file. The project is
        // added last and so comes first in the menu.
        TMRUQV mru;
        mru.FileIni = ini;
        mru.MaxFile = 40;
        mru.AddFile(gone);
        mru.AddFile(project.project);
        mru.WriteList();
    }
    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Read before the editor exists, so that building it, the failed opening and the good one are
    // all covered by the comparison at the end.
    const QByteArray iniBefore = before.readAll();
    TEditorPrg dlg(ini);
    const QList<QAction*> recent = dlg.Aprirecenti1->actions();
    // The missing file is listed as well; that it is gone shows when it is chosen.
    ASSERT_EQ(recent.size(), 2);
    EXPECT_TRUE(recent.at(0)->text().contains(q("editor.tsp")));
    // The missing one goes first: after the good one, a project would already be open and isOpen()
    // would prove nothing.
    recent.at(1)->trigger();
    EXPECT_FALSE(dlg.core().isOpen());
    recent.at(0)->trigger();
    EXPECT_TRUE(dlg.core().isOpen());
    EXPECT_EQ(dlg.ListBox1->count(), 3);
    QFile after(ini);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), iniBefore);
    RowCipher::setKey({});
}

// The remote-table panel against the tests' REST server: "Test" names the server's first
// table, a refused key is told without the key, ".." chooses one of the server's profiles.
TEST(ProjectEditorWindow, RemotePanelTestsTheServerAndChoosesItsProfile)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(
        { q("TProfili_Rest_dlg") }, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    WebRemoteTableClient::install();
    struct Uninstall {
        // The client is installed for the whole process, so a destructor removes it even when an
        // ASSERT leaves early. Declared before the server and the dialog, it runs after both are
        // destroyed.
        ~Uninstall() { WebRemoteTableClient::uninstall(); }
    } uninstall;
    RowCipher::setKey({});
    testsupport::EditorProject project;
    remoteserver::RemoteTableServer server(project.dir.filePath(q("remote.db")));
    // The table must exist before the panel's test, which answers with the name of the first one.
    server.exec(q("CREATE TABLE CLIENTI (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))"));
    server.profiles = QStringList { q("default"), q("sales") };

    TEditorPrg dlg;
    ASSERT_TRUE(dlg.LoadProjectFile(project.project));
    dlg.show();
    dlg.CambiaDestinazioneinREST1Click(1);
    dlg.URL->setText(q("http://127.0.0.1"));
    // The port is asked of the running server, not fixed in the test.
    dlg.PORT->setText(QString::number(server.peer.port()));
    dlg.APYKEY->setText(server.apiKey);
    dlg.Button12->click();
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Inform);
    EXPECT_EQ(ui->questions().back().text, q("CLIENTI"));

    // A distinctive text, so that finding it in the error message could mean nothing but the key
    // itself.
    dlg.APYKEY->setText(q("wrong-key-91"));
    dlg.Button12->click();
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_FALSE(ui->questions().back().text.contains(q("wrong-key-91")))
        << ui->questions().back().text.toStdString();

    // The chooser lists the profiles before it shows: the driver waits for it.
    dlg.APYKEY->setText(server.apiKey);
    QStringList seen;
    ui->drive([&seen](QWidget*) {
        // Held by a shared pointer because later tries run from the event loop after the driver
        // has returned; the copy given to the timer keeps the function alive until then.
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [&seen, attempt] {
            QWidget* w = QApplication::activeModalWidget();
            auto* list = w ? w->findChild<QListWidget*>(q("ListBox1")) : nullptr;
            if (!list) {
                // Tries again after 10 ms through the event loop; a blocking wait here would stop
                // the chooser from getting as far as showing its list.
                QTimer::singleShot(10, *attempt);
                return;
            }
            for (int i = 0; i < list->count(); ++i)
                seen << list->item(i)->text();
            const auto found = list->findItems(q("sales"), Qt::MatchExactly);
            if (found.size() == 1) {
                list->setCurrentItem(found.first());
                w->findChild<QPushButton*>(q("Button1"))->click();
            }
            // If the profile was not found or the button did not close the chooser, it is rejected
            // here, or the click below would never return.
            if (w->isVisible())
                static_cast<QDialog*>(w)->reject();
            *attempt = nullptr;
        };
        (*attempt)();
    });
    // Returns once the chooser has closed, which is why the driver may fill the local list by
    // reference.
    dlg.Button13->click();
    // Compares the order too; the extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(seen, (QStringList { q("default"), q("sales") }));
    EXPECT_EQ(dlg.EProfilo->text(), q("sales"));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    RowCipher::setKey({});
}

} // namespace projecteditorwindowtest
