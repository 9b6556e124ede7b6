// The small tools of the "Utilità" menu, opened offscreen from their commands and driven as
// a user drives them: the Firebase node deletion against a loopback peer that speaks the
// identity and database calls (its tree read back after each road), the private examples'
// export (the file read back and taken in again by the import), and the destination's quick
// SQL window over the sample's SQLite destination (the destination's rows read back).
#include "app/core/PrivateLibraryImport.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "designer/core/TSpeedQueryDLCore.h"
#include "designer/ui/TSpeedQueryDL.h"
#include "endpoints/core/FirebaseSettings.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/core/TDBGridImportCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/SqlLibraryTable.h"
#include "project/core/TImportManager.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/core/TDeleteNodeCore.h"
#include "tools/ui/TDeleteNodeDlg.h"
#include "tools/ui/TPrivateTutor.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace smalltoolstest {

using httppeer::Answer;
using httppeer::Recorded;
using testsupport::q;

namespace {

const QString kApiKey = QStringLiteral("AIzaTest-95");
const QString kPassword = QStringLiteral("Segreta 95!");
// The token holds '+', '/' and '=', which have a meaning in URLs, so comparing it with the auth
// parameter also tests how the client encodes its query.
const QString kToken = QStringLiteral("tok.95+/=");

// A Firebase project on the loopback address: the identity service's sign-in and a
// realtime database whose tree the deletions change.
struct FirebasePeer {
    FirebasePeer()
    {
        tree = QJsonDocument::fromJson(
            R"({"clienti":{"2023":{"a":{"nome":"Anna"}},"2024":{"b":{"nome":"Bruno"}}},)"
            R"("ordini":{"1":{"totale":10}}})")
                   .object();
        // The handler keeps a pointer to this object, so a FirebasePeer must stay where it was
        // built and not be copied or moved.
        peer.handler = [this](const Recorded& r) { return answer(r); };
    }

    // Sign-in is matched first, as it carries no token. Any other path must end in ".json" and
    // bring the token, and only a DELETE below the root is accepted; the rest gets an error status
    // that the dialog would have to report.
    Answer answer(const Recorded& r)
    {
        if (r.method == "POST" && r.path() == "/identitytoolkit/v3/relyingparty/verifyPassword") {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (r.queryValue(q("key")) != kApiKey)
                return { 400, R"({"error":{"code":400,"message":"API key not valid"}})" };
            if (body.value(q("password")).toString() != kPassword)
                return { 400, R"({"error":{"code":400,"message":"INVALID_PASSWORD"}})" };
            return { 200,
                QJsonDocument(QJsonObject { { q("idToken"), kToken }, { q("localId"), q("u1") },
                                  { q("email"), body.value(q("email")) } })
                    .toJson(QJsonDocument::Compact) };
        }
        QByteArray path = r.path();
        if (!path.endsWith(".json"))
            return { 404, R"({"error":"Not found"})" };
        path.chop(5);
        // "/clienti/2023.json" has lost its last five characters by now and splits into "",
        // "clienti" and "2023"; the empty piece before the first slash is dropped, leaving two
        // segments.
        QStringList segments;
        for (const QByteArray& s : path.split('/'))
            if (!s.isEmpty())
                segments << QUrl::fromPercentEncoding(s);
        if (r.queryValue(q("auth")) != kToken)
            return { 401, R"({"error":"Permission denied"})" };
        // A DELETE of the root has no segments and falls through to the 400. This also protects
        // remove(), which takes the first segment without looking whether there is one.
        if (r.method == "DELETE" && !segments.isEmpty()) {
            remove(tree, segments);
            return { 200, "null" };
        }
        return { 400, R"({"error":"unexpected"})" };
    }
    // Walks down one segment per call; segments must not be empty. QJsonObject is a value, so
    // child is a copy and has to be inserted again after the change. For clienti/2023 the inner
    // call drops "2023" from the copy of "clienti", and the outer call puts that copy back with
    // "2024" still in it.
    static void remove(QJsonObject& node, QStringList segments)
    {
        const QString first = segments.takeFirst();
        if (segments.isEmpty()) {
            node.remove(first);
            return;
        }
        QJsonObject child = node.value(first).toObject();
        remove(child, segments);
        node.insert(first, child);
    }
    int requestsOf(const char* method) const
    {
        int n = 0;
        for (const Recorded& r : peer.requests)
            n += r.method == method;
        return n;
    }

    httppeer::HttpPeer peer;
    QJsonObject tree;
};

// A main window with a fresh sample project already open, so the tests can go straight to a menu
// command. Opening it uses up one file question, which stays first in the interface's list.
struct Bench {
    // seeded: the destination holds three customers before the project opens.
    explicit Bench(bool seeded = false)
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 6);
        if (seeded) {
            plat::Connection c;
            c.setDriverName(q("SQLite"));
            c.setParamValue(q("Database"), database());
            c.Open();
            c.ExecSQL(q("INSERT INTO CLIENTI VALUES (1, 'Anna', 'Roma'), (2, 'Bruno', 'Pisa'), "
                        "(3, 'Carla', NULL)"));
            // If the insert left a transaction open, the rows must be committed before this
            // connection goes, or the window would not find them in the file.
            if (c.InTransaction())
                c.Commit();
        }
        w.show();
        // The answer is queued before the trigger because the command asks for the file while
        // trigger() is still running.
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    QString database() const { return dir.filePath(q("sample.sqlite")); }
    // Reads through a connection of its own, so it sees what is committed in the database file and
    // not what the window holds in memory. The ORDER BY makes the lists comparable.
    QStringList names() const
    {
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), database());
        c.Open();
        QStringList out;
        for (const QVariantList& row : c.queryRows(q("SELECT NOME FROM CLIENTI ORDER BY ID")))
            out << row.value(0).toString();
        return out;
    }
    // The texts of one kind of message, in the order they came. from skips earlier entries of any
    // kind: passing 1 leaves out the file question asked when the project was opened.
    QStringList messages(plat::ScriptedUi::Kind kind, size_t from = 0) const
    {
        QStringList out;
        for (size_t i = from; i < ui->questions().size(); ++i)
            if (ui->questions()[i].kind == kind)
                out << ui->questions()[i].text;
        return out;
    }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TSpeedQueryDL"), q("TPrivateTutor"),
                                         q("TDeleteNodeDlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    // Declared last, so the window is built after the folders and the interface it uses and
    // destroyed before them.
    MainWindow w;
};

// Moves the table's own cursor and leaves it past the last row, so a caller that then wants a
// record must position the table again. The field has to exist, since its pointer is used
// unchecked.
QStringList column(plat::DataSet& t, const char* field)
{
    QStringList out;
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(q(field))->AsString();
    return out;
}

} // namespace

// Opens the dialog three times against the same peer and tree. The first two passes must leave the
// tree whole, because the last one compares all of it.
TEST(SmallTools, TheNodeDeletionSignsInAsksAndDeletesOnlyTheNodeNamed)
{
    Bench b;
    FirebasePeer fb;
    // The destination's settings with no root node: the e-mail keeps its own box.
    TImporter& dest = *b.w.ImporterDest;
    FirebaseSettings s;
    s.apiKey = kApiKey;
    s.databaseUrl = fb.peer.base();
    s.root.clear();
    s.email = q("ada@example.it");
    s.password = kPassword;
    dest.ConfigFirebase = s.text(dest.ImportManager);
    QAction* command = b.w.action(q("Firebasedeletenode1"));
    ASSERT_NE(command, nullptr);
    // Nobody opens the menu here, so its signal is sent by hand to let any slot that refreshes the
    // commands run before their state is read.
    emit b.w.menu(q("Utilit1"))->aboutToShow();
    ASSERT_TRUE(command->isEnabled());
    ASSERT_TRUE(command->isVisible());

    // The empty node is refused: nothing reaches the peer.
    QStringList lines;
    // The callback runs while trigger() is inside the open dialog, so it has to end with reject()
    // or accept() for the command to return. allDriven() afterwards proves that the dialog did
    // open; otherwise the checks in here would be skipped silently.
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TDeleteNodeDlg*>(w);
        ASSERT_NE(d, nullptr);
        // Points the sign-in at the loopback peer. Each opening of the dialog needs it again, as
        // the setting is made on that dialog's core.
        d->Core().FirebaseDB1.IdentityURL = fb.peer.base();
        EXPECT_EQ(d->eApiKey->text(), kApiKey);
        EXPECT_EQ(d->eDatabaseURL->text(), fb.peer.base());
        EXPECT_TRUE(d->Edit1->text().isEmpty());
        EXPECT_EQ(d->Email->text(), q("ada@example.it"));
        // The stored password is used, never shown.
        EXPECT_TRUE(d->Edit7->text().isEmpty());
        EXPECT_EQ(d->Edit7->echoMode(), QLineEdit::Password);
        // The node box is still blank, so this click gives the single warning counted below. No
        // answer is queued yet, as no question should come.
        QTest::mouseClick(d->Login, Qt::LeftButton);
        // A "No" to the question: nothing is sent either.
        d->Edit1->setText(q("clienti/2023"));
        b.ui->answerConfirm(plat::Ui::Answer::No);
        QTest::mouseClick(d->Login, Qt::LeftButton);
        EXPECT_TRUE(d->Memo1->toPlainText().isEmpty());
        d->reject();
    });
    command->trigger();
    ASSERT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(fb.peer.requests.isEmpty());
    EXPECT_EQ(b.messages(plat::ScriptedUi::Kind::Warn).size(), 1);
    const QStringList asked = b.messages(plat::ScriptedUi::Kind::Confirm);
    ASSERT_EQ(asked.size(), 1);
    // The question has to name both the node and the database, so that the user can see what is
    // about to be deleted and where.
    EXPECT_TRUE(asked.first().contains(q("clienti/2023")));
    EXPECT_TRUE(asked.first().contains(fb.peer.base()));

    // A wrong password: the service's error, and no deletion sent.
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TDeleteNodeDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->Core().FirebaseDB1.IdentityURL = fb.peer.base();
        d->Edit1->setText(q("clienti/2023"));
        d->Edit7->setText(q("sbagliata"));
        b.ui->answerConfirm(plat::Ui::Answer::Yes);
        QTest::mouseClick(d->Login, Qt::LeftButton);
        lines = d->Memo1->toPlainText().split(u'\n');
        d->accept();
    });
    command->trigger();
    ASSERT_TRUE(b.ui->allDriven());
    // The whole memo is compared: after the refused sign-in no further line may follow, such as a
    // success message for a deletion that was not sent.
    EXPECT_EQ(lines, QStringList({ q("INVALID_PASSWORD") }));
    EXPECT_EQ(fb.requestsOf("POST"), 1);
    EXPECT_EQ(fb.requestsOf("DELETE"), 0);
    EXPECT_TRUE(fb.tree.value(q("clienti")).toObject().contains(q("2023")));

    // The stored password: signed in, the node and all under it gone, its siblings kept.
    fb.peer.requests.clear();
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TDeleteNodeDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->Core().FirebaseDB1.IdentityURL = fb.peer.base();
        d->Edit1->setText(q("clienti/2023"));
        b.ui->answerConfirm(plat::Ui::Answer::Yes);
        QTest::mouseClick(d->Login, Qt::LeftButton);
        // The memo is copied while the dialog is still open; the checks on it run after the
        // command has returned.
        lines = d->Memo1->toPlainText().split(u'\n');
        d->accept();
    });
    command->trigger();
    ASSERT_TRUE(b.ui->allDriven());
    EXPECT_EQ(lines, QStringList({ q("Accesso riuscito"), q("Success delete clienti/2023") }));
    EXPECT_FALSE(lines.join(u' ').contains(kToken));
    ASSERT_EQ(fb.requestsOf("DELETE"), 1);
    // QJsonObject keeps its keys sorted, so the compact text does not depend on the order of
    // insertion and can be compared as bytes.
    EXPECT_EQ(QJsonDocument(fb.tree).toJson(QJsonDocument::Compact),
        QByteArray(R"({"clienti":{"2024":{"b":{"nome":"Bruno"}}},"ordini":{"1":{"totale":10}}})"));
    const QJsonObject signIn = QJsonDocument::fromJson(fb.peer.requests.first().body).object();
    // The password box was left untouched in this pass, so the value in the request can only come
    // from the stored settings.
    EXPECT_EQ(signIn.value(q("password")).toString(), kPassword);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(SmallTools, ThePrivateExportWritesTheRowsShownAndTheImportTakesThemWithNewIds)
{
    Bench b;
    TImportManager& pm = *b.w.ImportManager1;
    const QString libraryFile = pm.GetPrivateTutorFile();
    {
        plat::MemTable t;
        SqlLibraryTable::loadOrCreate(t, libraryFile);
        // The IDs leave a gap at 3 on purpose: numbering by the largest ID gives 5 to the next
        // row, while filling the gap would give 3 and counting the rows would give 4.
        const struct {
            int id;
            const char* driver;
            const char* description;
        } rows[] = { { 1, "SQLite", "Clienti dell'anno" }, { 2, "PG", "Ordini aperti" },
            { 4, "SQLite", "Clienti senza ordini" } };
        for (const auto& r : rows) {
            t.Append();
            t.FieldByName(q("ID"))->setAsInteger(r.id);
            t.FieldByName(q("DRIVER"))->setAsString(q(r.driver));
            t.FieldByName(q("TIPO"))->setAsInteger(1);
            t.FieldByName(q("TESTO"))->setAsString(q("SELECT %1").arg(r.id));
            t.FieldByName(q("DESCRIZIONE"))->setAsString(q(r.description));
            t.Post();
        }
        SqlLibraryTable::save(t, libraryFile);
    }
    const QString out = b.dir.filePath(q("scambio.bin"));
    QAction* command = b.w.action(q("Esportaqueryprivate1"));
    ASSERT_NE(command, nullptr);

    // "Annulla" closes and writes nothing: no file is asked for.
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TPrivateTutor*>(w);
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    command->trigger();
    ASSERT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(b.messages(plat::ScriptedUi::Kind::ChooseFile, 1).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out));

    // The SQLite examples whose description holds "clienti d": one row.
    int shown = -1;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TPrivateTutor*>(w);
        ASSERT_NE(d, nullptr);
        d->ComboBox1->setCurrentText(q("SQLite"));
        // The apostrophe is typed and then removed, which leaves "clienti d". Of the two SQLite
        // rows, "Clienti dell'anno" holds it when case is ignored and "Clienti senza ordini" does
        // not; "Ordini aperti" belongs to PG. One row remains.
        QTest::keyClicks(d->SearchBox1, q("clienti d'"));
        QTest::keyClick(d->SearchBox1, Qt::Key_Backspace);
        QTest::keyClick(d->SearchBox1, Qt::Key_Return);
        shown = d->DBGrid1->core().dataSet()->RecordCount();
        b.ui->answerFile(out);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_TRUE(d->Button1->isEnabled());
        d->accept();
    });
    command->trigger();
    ASSERT_TRUE(b.ui->allDriven());
    EXPECT_EQ(shown, 1);
    plat::MemTable exported;
    exported.LoadFromFile(out);
    EXPECT_EQ(column(exported, "DESCRIZIONE"), QStringList({ q("Clienti dell'anno") }));
    // The export keeps the row's own ID, 1, which the library already uses; the import below must
    // therefore give it a new one.
    EXPECT_EQ(column(exported, "ID"), QStringList({ q("1") }));

    // Taken in again ("Mantieni"): a new row after the library's largest ID.
    b.ui->answerFile(out);
    ASSERT_EQ(
        PrivateLibraryImport::run(libraryFile, false), PrivateLibraryImport::Result::Imported);
    plat::MemTable library;
    library.LoadFromFile(libraryFile);
    EXPECT_EQ(column(library, "ID"), QStringList({ q("1"), q("2"), q("4"), q("5") }));
    // Reading the column left the cursor past the end, so it is moved to the last row, the
    // imported one.
    library.Last();
    EXPECT_EQ(library.FieldByName(q("DESCRIZIONE"))->AsString(), q("Clienti dell'anno"));
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(SmallTools, TheQuickSqlWindowChangesTheCopyOnlyAndTheDestinationOnlyFromButton1)
{
    Bench b(true);
    QAction* command = b.w.action(q("Eseguiquerydestinazione1"));
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->isVisible()); // kept in the menu, never shown
    // The destination's table open with all its rows, as its grid shows them.
    ASSERT_TRUE(b.w.ImporterDest->OpenTableR(q("CLIENTI"), -1));
    const QStringList before = b.names();
    ASSERT_EQ(before, QStringList({ q("Anna"), q("Bruno"), q("Carla") }));
    // Filled inside the dialog and compared after it closes, when the copy they were read from may
    // be gone.
    QStringList copyAfterUpdate, copyAfterSecondRun, destinationTable, copyAfterAttach;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TSpeedQueryDL*>(w);
        ASSERT_NE(d, nullptr);
        plat::DataSet* dest = d->Core().DestinationTable();
        ASSERT_NE(dest, nullptr);
        // REGISTROALDER is the name under which a statement reaches the copy. With no WHERE, all
        // three names become 'X'.
        d->Memo2->setText(q("UPDATE REGISTROALDER SET NOME = 'X'"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        ASSERT_EQ(d->DBGrid1->core().dataSet(), &d->Core().FDMemTable1());
        copyAfterUpdate = column(d->Core().FDMemTable1(), "NOME");
        // Each run starts from a fresh copy: the earlier 'X' is gone.
        d->Memo2->setText(q("UPDATE REGISTROALDER SET NOME = NOME || '!' WHERE ID = 1"));
        // On a fresh copy this gives "Anna!", "Bruno", "Carla". Had the copy kept the earlier run,
        // it would give "X!", "X", "X".
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        copyAfterSecondRun = column(d->Core().FDMemTable1(), "NOME");
        // No database file is reached from the copy's engine.
        d->Memo2->setText(
            q("ATTACH DATABASE '%1' AS d; UPDATE d.CLIENTI SET NOME = 'Y'").arg(b.database()));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        copyAfterAttach = column(d->Core().FDMemTable1(), "NOME");
        // A query runs as a command: the copy stays as it was, and nothing is wrong.
        d->Memo2->setText(q("SELECT NOME FROM REGISTROALDER WHERE ID = 2"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        EXPECT_EQ(column(d->Core().FDMemTable1(), "NOME"), before);
        // Read after the four runs on the copy, through the destination's own open table; any
        // change that had leaked into it would show here.
        destinationTable = column(*dest, "NOME");
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        EXPECT_EQ(d->DBGrid1->core().dataSet(), dest);
        d->accept();
    });
    command->trigger();
    ASSERT_TRUE(b.ui->allDriven());
    EXPECT_EQ(copyAfterUpdate, QStringList(before.size(), q("X")));
    QStringList expected = before;
    expected[0] += u'!';
    EXPECT_EQ(copyAfterSecondRun, expected);
    EXPECT_EQ(copyAfterAttach, before);
    // Four statements ran and just one may fail, the ATTACH. A SELECT reported as an error would
    // make this two.
    EXPECT_EQ(b.messages(plat::ScriptedUi::Kind::Error).size(), 1);
    EXPECT_EQ(destinationTable, before);
    // The open table and the database file are checked separately, since a change could reach one
    // without the other.
    EXPECT_EQ(b.names(), before);

    // "Button1": the statement runs on the destination and stays there.
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TSpeedQueryDL*>(w);
        ASSERT_NE(d, nullptr);
        d->Memo2->setText(q("UPDATE CLIENTI SET NOME = 'Zeta' WHERE ID = 1"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // The open table must already show the new name, without being opened again by the test.
        destinationTable = column(*d->Core().DestinationTable(), "NOME");
        d->accept();
    });
    command->trigger();
    ASSERT_TRUE(b.ui->allDriven());
    expected = before;
    expected[0] = q("Zeta");
    EXPECT_EQ(b.names(), expected);
    EXPECT_EQ(destinationTable, expected);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

} // namespace smalltoolstest
