// The main window's handlers of its components' events and its utility commands, on the real
// window offscreen with the sample project (customers of a delimited file into SQLite): a run
// locks and frees the window, "+" and "-" mark the project modified, the grid's dots and demo
// mask change only what is shown, the record layout and the UTF-8 conversion write their
// files, the Firebase table fills from a local HTTP peer, the destination's file key protects
// its saved copy, a download moves the bar of the page shown, a log line opens its record,
// and a command whose feature is missing says so.
#include "app/core/FileProtection.h"
#include "app/core/GridTextDisplay.h"
#include "app/lib/MainWindow.h"
#include "common/HttpPeer.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/TFirebaseDB.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;

namespace workbencheventstest {

using testsupport::readBytes;

namespace {

// The sample project open in the window, its phase's tables opened by a run.
struct Workbench {
    // Members are built in this order and destroyed in reverse, so the scripted answers and the
    // temporary folder are ready before the window exists and are still there while it closes.
    // Keep the window last.
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QString project;
    MainWindow w;

    // Opens the sample project through the window's own command. With run left true it also clicks
    // start, which opens the phase's tables; the tests that go through shown() and stored() build
    // it that way. Passing false gives a test the opened project before any run, for instance to
    // put its own handler in first.
    explicit Workbench(bool run = true)
    {
        plat::installSqliteFilterEvaluator();
        // The sample is written with twelve customers. The grid test counts on that number, and
        // the tests that check the destination after a run expect 9 rows there.
        project = SampleProject::write(dir.path(), 12);
        w.show();
        // The answer has to be queued before the command is triggered, because the command asks
        // for its file while trigger() is still running.
        ui->answerFile(project);
        w.action("open")->trigger();
        if (run)
            QTest::mouseClick(w.startButton(), Qt::LeftButton);
    }
    // The assertions leave this helper, not the test that called it: a missing or disabled command
    // is reported and not triggered, and the test goes on with its next line. Commands that a menu
    // enables when it opens need that menu's aboutToShow first.
    void trigger(const char* name)
    {
        QAction* a = w.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // Finds a column by its field name, ignoring case, since the grid's columns are known to the
    // tests by field and not by position. The result is -1 when the grid has no such field.
    int column(const QString& field) const
    {
        const plat::DataSetModel* m = w.GridOrg->dataModel();
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->fieldAt(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // What the origin grid shows in a column.
    QStringList shown(const QString& field) const
    {
        const plat::DataSetModel* m = w.GridOrg->dataModel();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column(field)).data().toString();
        return out;
    }
    // Reads the values from the dataset behind the grid, past any display text, as the counterpart
    // of shown(). It walks the origin's own dataset, so the current record is left on the last
    // row; a test that cares about the position must set it again afterwards.
    QStringList stored(const QString& field) const
    {
        bool isMemory = false;
        plat::DataSet* ds = w.ImporterOrg->GetDB(isMemory);
        QStringList out;
        for (int i = 0; i < ds->RecordCount(); ++i) {
            // Record numbers start at 1 while the loop starts at 0: with twelve records i runs
            // from 0 to 11 and the records visited are 1 to 12.
            ds->setRecNo(i + 1);
            out << ds->FieldByName(field)->AsString();
        }
        return out;
    }
};

} // namespace

TEST(WorkbenchEvents, ARunLocksTheWindowAndItsEndFreesIt)
{
    Workbench b(false);
    MainWindow& w = b.w;
    bool pagesLocked = false, menusLocked = false, windowsMenuFree = false, discardedFree = false;
    bool panelsLocked = false;
    // The window's own start handler is kept and called first by the replacement, so the locks are
    // already set when the flags are read. Without that call the test would have put the window's
    // locking out of action. The states must be read here, during the run, because they are undone
    // when it ends.
    TOnAfterClientLogin windowStart = w.ImportManager1->OnStartImport;
    w.ImportManager1->OnStartImport = [&](QObject* sender) {
        windowStart(sender);
        QTabWidget* pages = w.projectPages();
        pagesLocked = !pages->isTabEnabled(1) && !pages->isTabEnabled(2) && !pages->isTabEnabled(3);
        discardedFree = pages->isTabEnabled(4) && pages->isTabEnabled(0);
        menusLocked = !w.menu("File1")->isEnabled() && !w.menu("Utilit1")->isEnabled()
            && !w.menu("Info1")->isEnabled();
        windowsMenuFree = w.menu("Finestre2")->isEnabled();
        panelsLocked = !w.findChild<QWidget*>("Panel4")->isEnabled()
            && !w.findChild<QWidget*>("Panel_ListFieldOrg")->isEnabled();
    };
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    EXPECT_TRUE(pagesLocked);
    EXPECT_TRUE(discardedFree);
    EXPECT_TRUE(menusLocked);
    EXPECT_TRUE(windowsMenuFree);
    EXPECT_TRUE(panelsLocked);
    // All five pages are checked, those that stayed free during the run as well as the three that
    // were locked, so an unlock that disturbs a free page shows up too.
    for (int page = 0; page < 5; ++page)
        EXPECT_TRUE(w.projectPages()->isTabEnabled(page)) << page;
    EXPECT_TRUE(w.menu("File1")->isEnabled());
    EXPECT_TRUE(w.findChild<QWidget*>("Panel4")->isEnabled());
    EXPECT_TRUE(w.startButton()->isEnabled());
    EXPECT_EQ(SampleProject::destinationRows(b.dir.path()), 9);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(WorkbenchEvents, PlusAndMinusChangeEveryRuleAndMarkTheProjectModified)
{
    Workbench b(false);
    MainWindow& w = b.w;
    ASSERT_EQ(w.ImportManager1->GetStato(), spOpened);
    ASSERT_GT(w.ListRegole->Count(), 2);
    // The buttons act with a rule selected below the first.
    w.ruleView()->setCurrentIndex(w.ruleView()->model()->index(1, 0));
    ASSERT_TRUE(w.action("SpeedButton6")->isEnabled());
    // The button is looked for as a push button and then by the common base class, so the test
    // does not depend on which kind of button the window uses. The plus button below is looked up
    // by the base class straight away.
    QPushButton* minus = w.findChild<QPushButton*>("Btn_SpeedButton6");
    QAbstractButton* minusButton = minus ? static_cast<QAbstractButton*>(minus)
                                         : w.findChild<QAbstractButton*>("Btn_SpeedButton6");
    ASSERT_NE(minusButton, nullptr);
    QTest::mouseClick(minusButton, Qt::LeftButton);
    for (int i = 0; i < w.ListRegole->Count(); ++i)
        EXPECT_FALSE(w.ListRegole->GetChecked(i)) << i;
    EXPECT_EQ(w.ImportManager1->GetStato(), spModified);
    // Saving between the two clicks takes the state from modified to saved. Without it the state
    // would still be modified from the minus button, and the check after the plus button would
    // prove nothing.
    ASSERT_TRUE(w.ImportManager1->SaveProject());
    EXPECT_EQ(w.ImportManager1->GetStato(), spSaved);
    QTest::mouseClick(w.findChild<QAbstractButton*>("Btn_SpeedButton5"), Qt::LeftButton);
    for (int i = 0; i < w.ListRegole->Count(); ++i)
        EXPECT_TRUE(w.ListRegole->GetChecked(i)) << i;
    EXPECT_EQ(w.ImportManager1->GetStato(), spModified);

    // The font size of the rule list keeps every check mark.
    w.ListRegole->SetChecked(0, false);
    auto* track = w.findChild<QSlider*>("TrackBar1");
    ASSERT_NE(track, nullptr);
    // At this point the first rule is unchecked and the others are checked. Looking at one mark of
    // each kind afterwards catches a list that comes back all checked as well as one that comes
    // back all cleared.
    track->setValue(14);
    EXPECT_EQ(w.ruleView()->font().pointSize(), 14);
    EXPECT_FALSE(w.ListRegole->GetChecked(0));
    EXPECT_TRUE(w.ListRegole->GetChecked(1));
}

// A key update that walks the destination asks the window whether its keys are keys of the
// destination's field list; one with secondary key pairs, or walking the origin, does not ask.
TEST(WorkbenchEvents, AKeyUpdateAsksWhetherItsKeysAreTheDestinationsKeys)
{
    struct Case {
        // Field names joined by semicolons. They are split into one list that serves as both the
        // origin's and the destination's keys, and the window must be asked with the same joined
        // text.
        const char* keys;
        // The rule's text for secondary key pairs. A single blank and the text "2" both still lead
        // to the question; "ID -> ID" is a real pair and suppresses it.
        const char* pairs;
        bool originLoop;
        bool asked;
        // Compared only in the cases where the window is asked. "ID" gives true, while "ID;NOME"
        // gives false in either order because one field that is no key is enough to refuse the
        // whole list.
        bool asIndex;
    } const cases[] = {
        { "ID", " ", false, true, true },
        { "NOME", " ", false, true, false },
        { "ID;NOME", "2", false, true, false },
        { "NOME;ID", " ", false, true, false },
        { "ID", "ID -> ID", false, false, false },
        { "ID", " ", true, false, false },
    };
    Workbench b;
    MainWindow& w = b.w;
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    // The window's answer is copied once, before the loop replaces the handler. Taken inside the
    // loop it would be the wrapper of the round before, which refers to that round's local
    // variables after they are gone.
    auto windowAnswer = w.ImportManager1->OnCheckUpdateIndexKey;
    ASSERT_TRUE(windowAnswer);
    int keyRule = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " / " + c.pairs);
        bool asked = false;
        bool answer = false;
        QString askedKeys;
        // The flag goes in as true and comes back as the window's verdict, so it is checked before
        // the window's handler is called and copied to answer after it. The wrapper passes the
        // call on, so the run continues with the window's real decision.
        w.ImportManager1->OnCheckUpdateIndexKey
            = [&](QObject* sender, const QString& keys, bool& asIndex) {
                  asked = true;
                  askedKeys = keys;
                  EXPECT_TRUE(asIndex) << "the run asks with the flag set";
                  windowAnswer(sender, keys, asIndex);
                  answer = asIndex;
              };
        ruleparams::KeyUpdateParams key;
        key.originKeys = QString::fromLatin1(c.keys).split(QLatin1Char(';'));
        key.destinationKeys = key.originKeys;
        key.originLoop = c.originLoop;
        // Zero means that no rule has been added yet. The first case adds the key update and keeps
        // its number; the other five rewrite that same rule. Adding one per case would leave the
        // earlier rules in the project, and their questions would mix with those of the case being
        // tested.
        if (keyRule == 0)
            keyRule = w.ImportManager1->AddRegolaAvanzata(TTipoRegola(RuleKind::KeyUpdate),
                QString::fromLatin1(c.pairs), QStringLiteral(" "), key.encode(), plat::TColor(0),
                0);
        else
            w.ImportManager1->UpdateRegola(keyRule, TTipoRegola(RuleKind::KeyUpdate),
                QString::fromLatin1(c.pairs), QStringLiteral(" "), key.encode(), plat::TColor(0));
        ASSERT_GT(keyRule, 0);
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
        EXPECT_EQ(asked, c.asked);
        if (c.asked) {
            EXPECT_EQ(askedKeys, QString::fromLatin1(c.keys));
            EXPECT_EQ(answer, c.asIndex);
        }
    }
}

TEST(WorkbenchEvents, DotsAndDemoMaskChangeWhatTheGridShowsNotTheOrigin)
{
    Workbench b;
    MainWindow& w = b.w;
    w.projectPages()->setCurrentIndex(1);
    {
        // A name with blanks in the table in memory (the file is not written).
        bool isMemory = false;
        plat::DataSet* ds = w.ImporterOrg->GetDB(isMemory);
        ASSERT_TRUE(isMemory);
        ds->setRecNo(1);
        ds->Edit();
        // The name has one single and one double blank on purpose: each blank must get its own
        // dot, so the first row has to read "Anna.Maria..Rossi" and not lose a place.
        ds->FieldByName("NOME")->setAsString("Anna Maria  Rossi");
        ds->Post();
    }
    // Both lists are taken before any display command, and the grid is first compared with them
    // untouched. Later differences in the grid therefore come from the commands, and the same
    // lists show at the end that the stored values did not move.
    const QStringList names = b.stored("NOME");
    const QStringList ids = b.stored("ID");
    ASSERT_EQ(names.size(), 12);
    ASSERT_EQ(b.shown("NOME"), names);
    // The origin menu's item is ticked once blanks are shown.
    emit w.menu("Origine1")->aboutToShow();
    EXPECT_FALSE(w.action("Mostraspazicampitesto1")->isChecked());
    b.trigger("Mostraspazicampitesto1");
    EXPECT_TRUE(w.action("Mostraspazicampitesto1")->isChecked());
    QStringList dotted;
    for (const QString& n : names)
        dotted << GridTextDisplay::dotted(n);
    EXPECT_EQ(b.shown("NOME"), dotted);
    EXPECT_EQ(dotted.first(), "Anna.Maria..Rossi");
    EXPECT_EQ(b.shown("ID"), ids);
    EXPECT_EQ(b.stored("NOME"), names);

    // "Demo Campo" on the selected column, a number column as well as a text column.
    for (const char* field : { "ID", "NOME" }) {
        w.GridOrg->setCurrentIndex(w.GridOrg->dataModel()->index(0, b.column(field)));
        // The demo button works on the grid's selected column, so the selection must have reached
        // the grid's core before the click; otherwise the wrong column could be masked.
        ASSERT_EQ(w.GridOrg->core().SelectedFieldName, field);
        QTest::mouseClick(w.findChild<QPushButton*>("Btn_Demo"), Qt::LeftButton);
    }
    // The IDs are masked from their plain text but the names from their dotted text, because the
    // dots are still switched on and the mask goes over what is shown. A very short text may come
    // out unchanged, as "ab" does.
    QStringList maskedIds, maskedNames;
    for (const QString& id : ids)
        maskedIds << GridTextDisplay::masked(id);
    for (const QString& n : dotted)
        maskedNames << GridTextDisplay::masked(n);
    EXPECT_EQ(b.shown("ID"), maskedIds);
    EXPECT_EQ(b.shown("NOME"), maskedNames);
    EXPECT_EQ(b.stored("NOME"), names);
    EXPECT_EQ(b.stored("ID"), ids);
    // The origin file itself is what it was: a run reads the real values.
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(b.dir.path()), 9);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(WorkbenchEvents, RecordLayoutCollectedTableByTableAndSaved)
{
    Workbench b;
    MainWindow& w = b.w;
    emit w.menu("Origine1")->aboutToShow();
    EXPECT_FALSE(w.action("Salvatracciato1")->isEnabled());
    b.trigger("Creatracciato1");
    // The command is run twice for the same table because each run adds a block to the text
    // collected so far instead of replacing it.
    b.trigger("Creatracciato1");
    // The menu is never really opened here, so its signal is sent by hand. The save command was
    // disabled while nothing had been collected, and it must be refreshed before trigger() will
    // accept it.
    emit w.menu("Origine1")->aboutToShow();
    const QString file = b.dir.filePath("tracciato.txt");
    b.ui->answerFile(file);
    b.trigger("Salvatracciato1");
    // A block is a frame of 4 lines plus one line per field: in the RecordLayout test a table with
    // two fields takes 6 lines and an empty one 4, together 10. Seven lines thus mean three
    // fields, and two blocks make 14.
    EXPECT_EQ(w.TracciatoLines().size(), 2 * 7);
    EXPECT_EQ(readBytes(file), readBytes(testsupport::fixturePath("app", "layout_clienti.txt")));
    b.trigger("Cleartraccaito1");
    EXPECT_TRUE(w.TracciatoLines().isEmpty());
    emit w.menu("Origine1")->aboutToShow();
    EXPECT_FALSE(w.action("Cleartraccaito1")->isEnabled());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(WorkbenchEvents, Utf8ConversionCommandRewritesTheChosenFiles)
{
    Workbench b(false);
    const QString file = b.dir.filePath("vecchio.txt");
    QFile::copy(testsupport::fixturePath("app", "utf8/cp1252.txt"), file);
    // QFile::copy takes over the permissions of its source. The conversion writes back into the
    // same file, so the copy has to be writable even when the fixture is read-only.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Several files chosen at once, each rewritten.
    const QString second = b.dir.filePath("secondo.txt");
    QFile::copy(testsupport::fixturePath("app", "utf8/utf16le.txt"), second);
    QFile(second).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    b.ui->answerFiles({ file, second });
    b.trigger("ConvertifileCSVTextUTF81");
    EXPECT_EQ(readBytes(file), readBytes(testsupport::fixturePath("app", "utf8/cp1252.expected")));
    EXPECT_EQ(
        readBytes(second), readBytes(testsupport::fixturePath("app", "utf8/utf16le.expected")));
    ASSERT_FALSE(b.ui->questions().empty());
    EXPECT_EQ(b.ui->questions().back().file.folder, b.w.ImporterOrg->PathDatabase);
    // Cancelled: nothing written, nothing said.
    b.ui->answerFile(QString());
    b.trigger("ConvertifileCSVTextUTF81");
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(WorkbenchEvents, FirebaseTableFillsFromTheNodeAndTheTestKeepsThePasswordOutOfItsField)
{
    Workbench b(false);
    MainWindow& w = b.w;
    HttpPeer peer;
    // The peer gives the token only at sign-in and the customers only to a request that carries
    // it. Anything else gets a 401, so two rows in the table prove that the sign-in came first and
    // its token was passed on.
    peer.handler = [](const Recorded& r) {
        if (r.path().endsWith("verifyPassword"))
            return Answer { 200, R"({"idToken":"tok-1","localId":"u1","email":"a@b.it"})" };
        if (r.path() == "/clienti.json" && r.queryValue("auth") == "tok-1")
            return Answer {
                200,
                R"({"k1":{"nome":"Anna","sede":{"citta":"Roma"}},"k2":{"nome":"Bruno","sede":{"citta":"Pisa"}}})"
            };
        return Answer { 401, R"({"error":"Permission denied"})" };
    };
    w.firebase()->IdentityURL = peer.base();
    w.firebase()->TimeoutMs = 5000;
    plat::MemTable table;
    QString user = "a@b.it", pass = "segreta", key = "KEY", db = peer.base(), root = "clienti";
    ASSERT_TRUE(bool(w.ImporterOrg->OnOpenFBC));
    w.ImporterOrg->OnOpenFBC(w.ImporterOrg, &table, user, pass, key, db, root, 2);
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 2);
    // The node's two children become two records, and a nested object becomes fields with a dotted
    // name: "sede" holding "citta" is read as "sede.citta".
    ASSERT_NE(table.FindField("sede.citta"), nullptr);
    table.First();
    EXPECT_EQ(table.FieldByName("nome")->AsString(), "Anna");
    EXPECT_EQ(table.FieldByName("sede.citta")->AsString(), "Roma");
    // A refused sign-in reaches the endpoint as an error and fills nothing.
    plat::MemTable refused;
    QString wrong = "sbagliata";
    peer.handler = [](const Recorded&) {
        return Answer { 400, R"({"error":{"code":400,"message":"INVALID_PASSWORD"}})" };
    };
    EXPECT_THROW(w.ImporterOrg->OnOpenFBC(w.ImporterOrg, &refused, user, wrong, key, db, root, 2),
        plat::Error);
    EXPECT_FALSE(refused.Active());

    // "Firebase test" from the destination's settings: the password is kept by the dialog,
    // never put into its field.
    const QChar sep(0x0004);
    // The settings are one string with each part closed by the separator: API key, database
    // address, root, e-mail, encrypted password and a last number. The order must match what the
    // dialog reads. The password is encrypted by the project manager, and the dialog must hand it
    // back in plain form.
    w.ImporterDest->ConfigFirebase = "KEY" + QString(sep) + peer.base() + sep + "clienti" + sep
        + "a@b.it" + sep + w.ImportManager1->CriptaRiga("segreta") + sep + "2" + sep;
    bool seen = false;
    // The timer is set before the command because the dialog is modal and trigger() does not
    // return until it closes. The checks run inside the dialog's own event loop, and the reject()
    // at their end lets the test continue. The seen flag shows that they ran at all.
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<TFirebaseDLG*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->eApiKey->text(), "KEY");
        EXPECT_EQ(dlg->eDatabaseURL->text(), peer.base());
        EXPECT_EQ(dlg->eRoot->text(), "clienti");
        EXPECT_EQ(dlg->Email->text(), "a@b.it");
        EXPECT_TRUE(dlg->Edit7->text().isEmpty());
        EXPECT_EQ(dlg->Edit7->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dlg->Password(), "segreta");
        dlg->reject();
    });
    b.trigger("Firebasetest1");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(WorkbenchEvents, TheFileKeyMarksTheProjectModifiedAndProtectsTheSavedCopy)
{
    Workbench b(false);
    MainWindow& w = b.w;
    plat::Ui::DialogResult key;
    key.accepted = true;
    // The scripted dialog hands back its texts by control name, so the key goes under the name of
    // the edit field.
    key.outputs.insert("Edit1", "la mia chiave");
    b.ui->answerDialog("TCriptaDlg", key);
    b.trigger("Criptadestinazione1");
    EXPECT_EQ(w.ImportManager1->GetStato(), spModified);
    EXPECT_EQ(w.ImporterDest->GetChiaveCriptaggio(), "la mia chiave");

    const QString in = b.dir.filePath("dest.bin");
    const QString out = b.dir.filePath("dest.cripto");
    {
        // The inner block closes the file, so its bytes are on disk before the handler reads it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("righe della destinazione");
    }
    ASSERT_TRUE(bool(w.ImporterDest->OnSaveCriptFile));
    w.ImporterDest->OnSaveCriptFile(w.ImporterDest, in, out);
    EXPECT_EQ(FileProtection::decryptFile("la mia chiave", out), readBytes(in));
    EXPECT_EQ(readBytes(out).indexOf("righe"), -1);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(WorkbenchEvents, DownloadsMoveTheBarOfThePageShown)
{
    Workbench b(false);
    MainWindow& w = b.w;
    HttpPeer peer;
    const QByteArray body(20000, 'x');
    peer.handler = [&body](const Recorded&) { return Answer { 200, body }; };
    // Starts a request and waits up to five seconds in an event loop, in which the progress
    // signals reach the window. The spy can be connected after get() because the reply cannot
    // report its end before that loop runs.
    const auto download = [&](QNetworkAccessManager* net) {
        QNetworkReply* reply = net->get(QNetworkRequest(QUrl(peer.base() + "/tabella")));
        QSignalSpy done(reply, &QNetworkReply::finished);
        EXPECT_TRUE(done.wait(5000));
        reply->deleteLater();
    };
    ASSERT_NE(w.ImporterOrg->NetHTTPRequest, nullptr);
    // With the destination page shown, the bar of the grid pages moves.
    w.projectPages()->setCurrentIndex(2);
    // The origin's request is used while the destination page is shown, and further down the
    // destination's request on the rules page. The bar is thus seen to depend on the page, not on
    // which side is downloading.
    download(w.ImporterOrg->NetHTTPRequest);
    EXPECT_FALSE(w.downloadBar(0)->isHidden());
    EXPECT_EQ(w.downloadBar(0)->value(), 100);
    EXPECT_LT(w.downloadBar(1)->value(), 100);
    // A second later the bar goes back to 0.
    QTest::qWait(1300);
    EXPECT_EQ(w.downloadBar(0)->value(), 0);
    // On the rules page, the rules page's bar.
    w.projectPages()->setCurrentIndex(0);
    download(w.ImporterDest->NetHTTPRequest);
    EXPECT_EQ(w.downloadBar(1)->value(), 100);
    // A length that is not known leaves the bar where it is.
    w.receiveData(0, 500);
    EXPECT_EQ(w.downloadBar(1)->value(), 100);
    // A failed request is told.
    peer.handler = [](const Recorded&) { return Answer { 404, "no" }; };
    download(w.ImporterOrg->NetHTTPRequest);
    ASSERT_FALSE(b.ui->questions().empty());
    EXPECT_EQ(b.ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
}

TEST(WorkbenchEvents, ALogLineOpensItsRecordOnTheOriginPage)
{
    Workbench b;
    MainWindow& w = b.w;
    w.projectPages()->setCurrentIndex(0);
    const QString phase = w.ImportManager1->CurrentPhaseName();
    // The line carries what the jump needs: the side and phase in the square brackets and the
    // record number in the round ones. The phase is read from the project, so the line points to
    // the phase that is open, and 5 lies within the twelve records.
    w.Memo1->AddR("Record scartato [Org." + phase + "] riga .(5) senza citta", true);
    const int row = w.Memo1->rowCount() - 1;
    // The log's go-to command on the selected line.
    w.Memo1->SetItemIndex(row);
    w.Memo1->GoToSelectedRecord();
    EXPECT_EQ(w.projectPages()->currentIndex(), 1);
    bool isMemory = false;
    EXPECT_EQ(w.ImporterOrg->GetDB(isMemory)->RecNo(), 5);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(WorkbenchEvents, TreeDeletesTheSavedQueryItNamesAndMissingFeaturesSaySo)
{
    Workbench b(false);
    MainWindow& w = b.w;
    plat::MemTable* queries = w.ImportManager1->tblQuery;
    ASSERT_NE(queries, nullptr);
    queries->Append();
    queries->FieldByName("NAME")->setAsString("Clienti Roma");
    queries->Post();
    const int before = queries->RecordCount();
    bool autorize = false;
    // The saved name is "Clienti Roma" and the tree passes it in small letters: the match ignores
    // case. The handler deletes the record itself and reports through the flag whether the tree
    // may drop its node.
    w.TreeViewImp1->core().OnDeleteQuery(autorize, "clienti roma");
    EXPECT_TRUE(autorize);
    EXPECT_EQ(queries->RecordCount(), before - 1);
    // The flag is cleared again, or the true left by the first call would hide a handler that does
    // not touch it for an unknown name.
    autorize = false;
    w.TreeViewImp1->core().OnDeleteQuery(autorize, "nessuna");
    EXPECT_FALSE(autorize);

    // "Imposta valore fisso campo destinazione.." opens the fixed-value window on the
    // current destination field, and nothing without one.
    const size_t asked = b.ui->questions().size();
    // The command is enabled by force so that both branches can trigger it. Which one applies
    // depends on whether opening the project left a destination field selected; the number of
    // questions tells whether a window was opened.
    w.action("V1")->setEnabled(true);
    if (w.Lists->ListFieldDest()->itemIndex() >= 0) {
        b.ui->answerDialog("TSetValFisso_DLG", {});
        w.action("V1")->trigger();
        ASSERT_EQ(b.ui->questions().size(), asked + 1);
        EXPECT_EQ(b.ui->questions().back().text, "TSetValFisso_DLG");
    } else {
        w.action("V1")->trigger();
        EXPECT_EQ(b.ui->questions().size(), asked);
    }
    // "Importa dal WEB.." without the program beside this one.
    b.trigger("ImportfromWEB1");
    EXPECT_EQ(b.ui->questions().back().text, "Module Ostrand not fount");
    EXPECT_FALSE(w.homePage()->isVisible());
}

TEST(WorkbenchEvents, OriginMenuFollowsTheEndpointWhenItOpens)
{
    Workbench b(false);
    MainWindow& w = b.w;
    emit w.menu("Origine1")->aboutToShow();
    EXPECT_TRUE(w.action("Creatracciato1")->isEnabled());
    EXPECT_TRUE(w.action("ImportazioneMultiFile1")->isEnabled()) << "a delimited origin";
    EXPECT_FALSE(w.action("CaricaprofiloREST2")->isEnabled());
    EXPECT_FALSE(w.action("EseguiScriptORIGINE1")->isEnabled());
    // Changing the endpoint's type alone does not touch the commands. Their state is worked out
    // when the menu is about to show, so the signal is sent again before the REST command is
    // expected to be enabled.
    w.ImporterOrg->TipoFile = "QVREST";
    emit w.menu("Origine1")->aboutToShow();
    EXPECT_TRUE(w.action("CaricaprofiloREST2")->isEnabled());
    emit w.menu("File1")->aboutToShow();
    EXPECT_TRUE(w.action("Aggiungiapreferiti2")->isEnabled());
    EXPECT_TRUE(w.action("Rinominafaseprogetto1")->isEnabled());
}

} // namespace workbencheventstest
