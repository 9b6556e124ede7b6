// The REST tester driven offscreen from the main window against the loopback peer of
// HttpPeer.h: opened by Ctrl+Alt+R, the menu command and the home page's item; a request
// with parameters and headers, its reply as text, headers and grid; a large reply shown by its
// head and read whole by the grid; Esc that does not send;
// an OAuth2 flow through the window's listener with the test as the browser and the token
// in the next request; a configuration saved (no secret in clear), "Salva" after "Salva
// progetto con nome.." writing the new file, and reopened; a Base64 PDF extracted from a
// reply; the JSON editor docked on top; "Chiudi" undocking.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Process.h"
#include "project/core/ProxySettings.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/ui/TEstraiFromDataset.h"
#include "tools/ui/TJSON_C.h"
#include "tools/ui/TRestTester.h"
#include "web/core/TOAut2JSON.h"
#include "web/core/TWebModule1.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/TListRecent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace resttesterwindowtest {

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;
using testsupport::q;

namespace {

// Runs the events a click leaves behind until they have taken effect. processEvents does not
// deliver deferred deletes posted at the current loop level, so a form released with deleteLater
// would stay alive without the explicit sendPostedEvents. Three rounds are made because a
// delivered event or a destructor can post more events in its turn.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Looks at the last docked form, the one on top. The result is null both when nothing is docked
// and when the top form is of another type, so while the JSON editor covers the tester this
// returns null although the tester still exists.
TRestTester* tester(MainWindow& w)
{
    return w.DockedForms.isEmpty() ? nullptr
                                   : qobject_cast<TRestTester*>(w.DockedForms.last().data());
}

// Clicks "Chiudi" and checks that the form was destroyed, not just taken out of the window: the
// QPointer turns null only when the object is deleted. The ASSERT leaves this helper only, so the
// calling test goes on after a failure here. It expects the tester to be the only docked form,
// since the list must be empty afterwards.
void closeTester(MainWindow& w)
{
    QPointer<TRestTester> form = tester(w);
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->Button8, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.DockedForms.isEmpty());
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(w.menu(q("Utilit1"))->isEnabled());
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. A file
// that does not open is recorded as a failure and gives an empty array, which would satisfy a
// "does not contain" check by itself.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

// Each way of opening is followed by closeTester, so the next one starts from an empty dock and a
// tester found afterwards can only come from the step just taken.
TEST(RestTesterWindow, OpensFromShortcutMenuAndHomePageAndUndocks)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    w.activateWindow();
    // Qt matches shortcuts only in the active window, so the key press below would be lost if it
    // came before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(tester(w), nullptr);
    EXPECT_TRUE(tester(w)->isVisible());
    EXPECT_FALSE(w.menu(q("Utilit1"))->isEnabled()) << "the tester's menu stands while docked";
    EXPECT_TRUE(tester(w)->MainMenu1->isVisible());
    closeTester(w);

    w.action(q("Resttester1"))->trigger();
    ASSERT_NE(tester(w), nullptr);
    // The JSON editor docks over the tester and gives it back.
    QTest::mouseClick(tester(w)->OpenJSONEd, Qt::LeftButton);
    // The tester stays docked below the editor, which is now last in the list; tester(w) finds it
    // again only after the editor has closed.
    ASSERT_EQ(w.DockedForms.size(), 2);
    auto* json = qobject_cast<TJSON_C*>(w.DockedForms.last().data());
    ASSERT_NE(json, nullptr);
    QTest::mouseClick(json->Button1, Qt::LeftButton);
    settle();
    ASSERT_EQ(w.DockedForms.size(), 1);
    ASSERT_NE(tester(w), nullptr);
    closeTester(w);

    THomePage& home = *w.home();
    // The item is taken by position, and its text is checked before it is triggered, so a
    // reordered menu fails here and not in a confusing way later.
    QAction* item = home.PopupMenu1->actions().at(2);
    EXPECT_EQ(item->text(), q("Rest tester.."));
    item->trigger();
    ASSERT_NE(tester(w), nullptr);
    closeTester(w);
    for (const auto& question : ui->questions())
        EXPECT_FALSE(question.text.contains(q("non disponibile"))) << question.text.toStdString();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

// One form goes through a whole session: a request built from the URL's placeholder and a header
// row, a send that fails, then uploads that need consent. The request counts build on each other
// (1, then 2, then 3), so a step added in between shifts the later expectations.
TEST(RestTesterWindow, SendsAndShowsTheReplyAsTextHeadersAndGrid)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    HttpPeer peer;
    peer.handler = [](const Recorded&) {
        return Answer { 200, R"([{"id":1,"nome":"Anna"},{"id":2,"nome":"Bruno"}])",
            { { "X-Served-By", "peer" } } };
    };
    TRestTester form;
    form.resize(1100, 700);
    form.show();
    form.cboMethod->setCurrentIndex(0);
    form.URL->setCurrentText(peer.base() + q("/clienti/{id}"));
    form.body->setText(q("{\"q\": 1}"));
    // This click makes a parameter row out of the {id} placeholder in the URL, hence the one
    // record. Giving it the value 5 turns /clienti/{id} into /clienti/5 in the request.
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    plat::MemTable& params = form.Core().tblParam();
    ASSERT_EQ(params.RecordCount(), 1);
    params.First();
    params.Edit();
    params.FieldByName(q("Value"))->setAsString(q("5"));
    params.Post();
    // Index 3 makes the new row a header: Accept-Language with the value "it" arrives among the
    // request's headers and not in its path or body.
    form.cbo1->setCurrentIndex(3);
    form.cbo2->setCurrentText(q("Accept-Language"));
    form.Value->setText(q("it"));
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    ASSERT_EQ(params.RecordCount(), 2);

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.URL->setFocus();
    // Esc does not send.
    QTest::keyClick(form.URL->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(peer.requests.isEmpty());

    // Ctrl+R sends from inside the URL field. The call returns only when the request is over, so
    // the recorded request and the shown reply can be checked straight away.
    QTest::keyClick(form.URL->lineEdit(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(peer.requests.size(), 1);
    const Recorded& r = peer.requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path(), "/clienti/5");
    EXPECT_EQ(r.headers.value("accept-language"), "it");
    // The body arrives with a line feed at its end that the text given to the editor did not have.
    EXPECT_EQ(r.body, "{\"q\": 1}\n");
    EXPECT_TRUE(form.Memo1->text().contains(q("Bruno")));
    EXPECT_TRUE(form.MHader->toPlainText().contains(q("X-Served-By=peer")));
    EXPECT_TRUE(form.CheckBox4->isEnabled());
    // An address that got a reply enters the URL list. The failed send below leaves the count at
    // 1, so an address that could not be reached is not added.
    EXPECT_EQ(form.URL->count(), 1);
    form.PageControl2->setCurrentIndex(1);
    ASSERT_NE(form.DBGridImport1->model(), nullptr);
    EXPECT_EQ(form.DBGridImport1->model()->rowCount(), 2);
    EXPECT_TRUE(form.bEstrai->isEnabled());

    // A failed send says so and the window stays usable.
    form.URL->setCurrentText(q("http://127.0.0.1:1/none"));
    // Port 1 on loopback is expected to have no server, so the connection is refused quickly and
    // without any outside network.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_EQ(form.URL->count(), 1);
    bool told = false;
    for (const auto& question : ui->questions())
        told = told || question.kind == plat::ScriptedUi::Kind::Error;
    EXPECT_TRUE(told);

    // A file named by a FILE row goes only once the user said yes.
    QTemporaryDir dir;
    const QString upload = QDir(dir.path()).filePath(q("allegato.txt"));
    {
        QFile f(upload);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("riga del file");
    }
    // The row names a local file whose content would leave the machine. Refusing keeps the count
    // at 1; agreeing sends the file's bytes in the body.
    form.Core().AddParam(q("FILE"), q("doc"), upload);
    form.URL->setCurrentText(peer.base() + q("/upload"));
    ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(peer.requests.size(), 1);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(peer.requests.size(), 2);
    EXPECT_TRUE(peer.requests.last().body.contains("riga del file"));
    // No answer is queued for this send, so it passes only if the consent given for the file is
    // remembered.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(peer.requests.size(), 3) << "a confirmed file is not asked for again";
    // Both queued answers were used, which shows that the refused and the accepted send each
    // really asked.
    EXPECT_TRUE(ui->allAnswered());
}

// The text view and the grid take different paths: the memo gets only a cut head, while the grid
// must be filled from the complete reply kept in LargeReply. A small reply afterwards has to undo
// everything the large one switched.
TEST(RestTesterWindow, ALargeReplyShowsItsHeadReadOnlyAndTheGridReadsItWhole)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QByteArray large = "{\"righe\": [";
    // Builds 5000 records of some 28 to 34 bytes each, about 168,000 bytes in all. That is well
    // over the 65,536 limit set below, so the reply counts as large.
    for (int i = 0; i < 5000; ++i)
        large += (i ? ",\n" : "") + QByteArray("{\"id\":") + QByteArray::number(i)
            + ",\"nome\":\"record " + QByteArray::number(i) + "\"}";
    large += "]}";
    bool small = false;
    HttpPeer peer;
    peer.handler = [&](const Recorded&) {
        return Answer { 200, small ? QByteArray(R"([{"id":1}])") : large, {} };
    };
    TRestTester form;
    form.resize(1100, 700);
    form.show();
    // Both limits are lowered before the send: the first decides whether a reply is shown whole,
    // the second how much of a large one is shown. This keeps the test data small.
    form.WholeReplyChars = 64 * 1024;
    form.ReplyHeadBytes = 4 * 1024;
    form.cboMethod->setCurrentIndex(2);
    form.URL->setCurrentText(peer.base() + q("/grande"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_TRUE(form.ShowsReplyHead());
    // Kept once, as the engine shows it (indented), and whole.
    EXPECT_GE(form.LargeReply.size(), large.size());
    EXPECT_TRUE(form.LargeReply.trimmed().endsWith("}"));
    EXPECT_TRUE(form.Memo1->isReadOnly());
    // The head is measured in UTF-8 bytes, as its limit is, and not in characters.
    EXPECT_LE(form.Memo1->text().toUtf8().size(), 4 * 1024);
    // The head must be an exact prefix of the kept reply, without any marker of the cut inside the
    // text; the note beside it tells the user instead.
    EXPECT_TRUE(form.LargeReply.startsWith(form.Memo1->text().toUtf8()));
    EXPECT_TRUE(form.ReplyNote->isVisible());
    EXPECT_FALSE(form.Button6->isEnabled());
    // The grid holds every record of the reply, not of the head.
    form.Root->setText(q("righe"));
    // Root is set before the grid page is opened, so the records are read from the "righe" array.
    // Without it the outer object would be the data, not its 5000 elements.
    form.PageControl2->setCurrentIndex(1);
    ASSERT_NE(form.DBGridImport1->dataSet(), nullptr);
    EXPECT_EQ(form.DBGridImport1->dataSet()->RecordCount(), 5000);

    // A small reply is shown whole and may be edited again.
    small = true;
    // The handler reads the flag by reference at each request, so the same address now answers
    // with one short record.
    form.PageControl2->setCurrentIndex(0);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(peer.requests.size(), 2);
    EXPECT_FALSE(form.ShowsReplyHead());
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_FALSE(form.ReplyNote->isVisible());
    EXPECT_TRUE(form.Memo1->text().contains(q("\"id\"")));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(RestTesterWindow, TheUrlHistoryIsWrittenWhenTheWindowGoesAndReadWhenItComes)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    HttpPeer peer;
    {
        // The form lives in an inner scope because its destruction is what writes the history; the
        // second form must be created after that to read it.
        TRestTester form;
        form.show();
        for (const char* path : { "/uno", "/due", "/uno" }) {
            form.URL->setCurrentText(peer.base() + q(path));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        }
        // Three sends leave two entries: the repeated /uno is kept once and moves to the end,
        // giving /due, /uno. The newest address is therefore last in the list.
        ASSERT_EQ(form.URL->count(), 2);
        EXPECT_EQ(form.URL->itemText(0), peer.base() + q("/due"));
    }
    TRestTester again;
    ASSERT_EQ(again.URL->count(), 2);
    EXPECT_EQ(again.URL->itemText(0), peer.base() + q("/due"));
    EXPECT_EQ(again.URL->itemText(1), peer.base() + q("/uno"));
}

TEST(RestTesterWindow, AListenerPortInUseIsAClearMessage)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTcpServer taken;
    // Port 0 lets the system choose a free port, and the socket holds it for the whole test, so
    // the tester's listener is bound to collide with it.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    const QString api = QDir(dir.path()).filePath(q("api.json"));
    {
        QFile f(api);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"info":{"name":"t"},"authenticate-item":[{"NAME":"a","response_from":"browser",)"
            R"("request":{"method":"GET","URL":"http://127.0.0.1:1/authorize","query":[],)"
            R"("header":[]},"response":[{"KEY":"code","VALUE":"@code"}]}]})");
    }
    TRestTester form;
    form.show();
    // Not a port: told before anything is asked.
    form.EditPort->setText(q("99999"));
    // 99999 is above 65535, the highest port number. No file or dialog answer is queued yet, and
    // the count of exactly one question shows that the check comes before the sign-in asks for its
    // schema.
    QTest::mouseClick(form.Button10, Qt::LeftButton);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(ui->questions().back().text.contains(q("99999")));
    EXPECT_EQ(ui->questions().size(), 1u);
    // Now a valid port, but one that is taken: the sign-in gets past the first check and fails
    // when it starts to listen.
    form.EditPort->setText(QString::number(taken.serverPort()));
    bool opened = false;
    form.OAut2JSON1().OpenBrowser = [&](const QString&) { return opened = true; };
    ui->answerFile(api);
    ui->answerDialog(q("TParamRequest"), { true, {} });
    QTest::mouseClick(form.Button10, Qt::LeftButton);
    // The listener has to be up before the browser is sent to the sign-in page, since the redirect
    // would otherwise have nowhere to arrive.
    EXPECT_FALSE(opened);
    EXPECT_FALSE(form.WebBridge().IsListening());
    // Keeps the last error, as the list still holds the one about 99999 from the first click.
    QString error;
    for (const auto& question : ui->questions())
        if (question.kind == plat::ScriptedUi::Kind::Error)
            error = question.text;
    EXPECT_TRUE(error.contains(QString::number(taken.serverPort()))) << error.toStdString();
}

// The click on Button10 runs the whole flow and returns at its end: the window listens,
// OpenBrowser gets the authorize address, the peer redirects to the listener with a code, and the
// window exchanges that code at /token. The test's network manager plays the browser and follows
// the redirect by itself while the click is still waiting.
TEST(RestTesterWindow, OAuth2FlowThroughTheListenerAndTheTokenInTheNextRequest)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    HttpPeer peer;
    peer.handler = [](const Recorded& r) {
        // Plays the provider's sign-in page. It redirects to whatever redirect_uri the request
        // carried and hands back the state unchanged, because the listener refuses a reply whose
        // state it did not issue, as the forged one below shows.
        if (r.path() == "/authorize") {
            QUrl to(r.queryValue(q("redirect_uri")));
            QUrlQuery query;
            query.addQueryItem(q("code"), q("c-1"));
            query.addQueryItem(q("state"), r.queryValue(q("state")));
            to.setQuery(query);
            return Answer { 302, "", { { "Location", to.toEncoded() } } };
        }
        if (r.path() == "/token")
            return Answer { 200, R"({"access_token":"TOK-W","token_type":"Bearer"})" };
        return Answer { 200, "{}" };
    };
    QTemporaryDir dir;
    const QString api = QDir(dir.path()).filePath(q("api.json"));
    {
        QFile f(api);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first step stores the code from the redirect as @code and the second sends it as a
        // parameter. The redirect here names port 8080 while the window listens on a port of the
        // system's choice, so the flow can only complete if the real port replaces it in the
        // request.
        f.write((q(R"({"info":{"name":"t"},"authenticate-method":"OAUTH2","authenticate-item":[)"
                   R"({"NAME":"a","response_from":"browser","request":{"method":"GET","URL":")")
            + peer.base()
            + q(R"(/authorize","query":[{"KEY":"redirect_uri","VALUE":"http://127.0.0.1:8080/cb"}],)"
                R"("header":[]},"response":[{"KEY":"code","VALUE":"@code"}]},)"
                R"({"NAME":"t","request":{"method":"POST","URL":")")
            + peer.base()
            + q(R"(/token","params":[{"KEY":"code","VALUE":"@code"}],"header":[]},)"
                R"("response":[{"KEY":"access_token","VALUE":"@access_token"},)"
                R"({"KEY":"token_type","VALUE":"@token_type"}]}]})"))
                    .toUtf8());
    }
    TRestTester form;
    form.show();
    // Port 0 again asks the system for a free port; the actual number is read from the bridge once
    // it listens.
    form.EditPort->setText(q("0"));
    QNetworkAccessManager browser;
    bool loopback = false;
    // Starts at -1 so that a callback that never ran differs from a count of zero refusals.
    int refused = -1;
    // Called from inside the click, once the listener is up. It only starts the requests and
    // returns true at once; their answers are handled by the event loop of the waiting sign-in.
    form.OAut2JSON1().OpenBrowser = [&](const QString& url) {
        loopback = form.WebBridge().IsListening() && form.WebBridge().address().isLoopback();
        // A forged redirect first: it is refused and the wait goes on.
        const QString base = q("http://127.0.0.1:%1").arg(form.WebBridge().port());
        // The listener counts the refusal before it answers, so the forged reply's end is
        // the moment to look, however slow the machine.
        QNetworkReply* forged
            = browser.get(QNetworkRequest(QUrl(base + q("/cb?code=evil&state=forged"))));
        QObject::connect(
            forged, &QNetworkReply::finished, &browser, [&browser, forged, url, &form, &refused] {
                forged->deleteLater();
                refused = form.WebBridge().Refused();
                // The real sign-in starts only after the refusal has been read. Sent together, the
                // genuine redirect could end the wait before the forged one had been counted.
                browser.get(QNetworkRequest(QUrl(url)));
            });
        return true;
    };
    ui->answerFile(api);
    ui->answerDialog(q("TParamRequest"), { true, {} });
    QTest::mouseClick(form.Button10, Qt::LeftButton);
    EXPECT_TRUE(loopback);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(form.WebBridge().IsListening());
    EXPECT_EQ(form.cboAutorize->currentIndex(), 6) << "the schema's method is selected";
    EXPECT_EQ(form.AccesToken->text(), q("TOK-W"));
    EXPECT_EQ(form.AccesToken->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.HeaderPrefix->text(), q("Bearer"));

    // With this choice the token travels in the Authorization header, prefixed by the token type
    // the provider returned: "Bearer TOK-W".
    form.cboOAut2_metrhod->setCurrentIndex(1);
    form.URL->setCurrentText(peer.base() + q("/me"));
    form.cboMethod->setCurrentIndex(2);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(peer.requests.last().path(), "/me");
    EXPECT_EQ(peer.requests.last().headers.value("authorization"), "Bearer TOK-W");
    EXPECT_FALSE(form.LInfo->text().contains(q("TOK-W")));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(RestTesterWindow, ConfigurationSavedAsThenSavedAndReopened)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString first = QDir(dir.path()).filePath(q("uno.rest"));
    const QString second = QDir(dir.path()).filePath(q("due.rest"));
    {
        TRestTester form;
        form.show();
        form.URL->setCurrentText(q("https://api.example/v1"));
        form.cboAutorize->setCurrentIndex(3);
        // Changing the index from code does not count as the user's choice, so the handler for it
        // is called by hand.
        form.cboAutorizeClick();
        form.UserName->setText(q("anna"));
        form.Password->setText(q("SEGRETA-XYZ"));
        ui->answerFile(first);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(form.CurrentFile, first);
        ui->answerFile(second);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(form.CurrentFile, second);
        // "Salva" now writes the file just saved, not the first one.
        const QByteArray before = fileBytes(first);
        // The edit makes the two files differ: were the save still bound to the first name, the
        // bytes read before it would change.
        QTest::keyClicks(form.eResource, q("/res"));
        ASSERT_TRUE(form.Save->isEnabled());
        QTest::mouseClick(form.Save, Qt::LeftButton);
        EXPECT_EQ(fileBytes(first), before);
        EXPECT_FALSE(fileBytes(second).contains("SEGRETA-XYZ"));
        // Looks for the start of the password as UTF-16, where each letter is followed by a zero
        // byte. The length is given because a plain C string would end at the first zero: seven
        // letters and six zeros make 13.
        EXPECT_FALSE(fileBytes(second).contains(QByteArray("S\0E\0G\0R\0E\0T\0A", 13)));
        // Two files were saved under a name, so there are two recent entries; saving again to the
        // second adds none.
        EXPECT_EQ(form.MRUQV1->entries().size(), 2);
    }
    TRestTester back;
    back.show();
    ui->answerFile(second);
    QTest::mouseClick(back.Button3, Qt::LeftButton);
    EXPECT_EQ(back.URL->currentText(), q("https://api.example/v1"));
    EXPECT_EQ(back.cboAutorize->currentIndex(), 3);
    // The password comes back in full, so the file holds it in a form that can be read back,
    // though neither of the plain encodings checked above.
    EXPECT_EQ(back.Password->text(), q("SEGRETA-XYZ"));
    EXPECT_EQ(back.eResource->text(), q("/res"));
    EXPECT_FALSE(back.Save->isEnabled());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(RestTesterWindow, TheSharedProxyIsUsedAndItsPasswordNeverShown)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    HttpPeer proxy;
    ProxySettings shared;
    shared.UseProxy = true;
    shared.URL = q("127.0.0.1");
    shared.Port = QString::number(proxy.port());
    shared.User = q("pu");
    shared.Password = q("PROXY-SECRET");
    // Written before the window is created, because the window takes its proxy fields from this
    // file when it comes up.
    shared.write(ProxySettings::fileName());
    TRestTester form;
    form.show();
    EXPECT_TRUE(form.bUseProxy->isChecked());
    EXPECT_EQ(form.PPort->text(), shared.Port);
    // The field stays empty although a password is stored, while readConnection still supplies the
    // stored one. An empty field therefore must not be taken to mean "no password".
    EXPECT_TRUE(form.PPassword->text().isEmpty());
    EXPECT_EQ(form.readConnection().Password, q("PROXY-SECRET"));
    // Names under .invalid are reserved and never resolve, so the request can get through only if
    // it is handed to the proxy unresolved. The proxy then sees the full address as its target,
    // not just the path.
    form.URL->setCurrentText(q("http://service.invalid/v1"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(proxy.requests.size(), 1);
    EXPECT_EQ(proxy.requests.first().target, "http://service.invalid/v1");
}

TEST(RestTesterWindow, DeleteWithABodyWarnsAndOnlyWebAddressesOpen)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    const QString handler = plat::Process::openProgram();
    // Addresses are handed to a harmless command that does nothing, so no real browser starts. The
    // setting is global to the process and is put back at the end for the tests that follow.
    plat::Process::setOpenProgram(q("true"));
    TRestTester form;
    form.show();
    // Counts every warning since the test began, so the expectations below are running totals and
    // an unchanged number means that no new warning came.
    const auto warnings = [&ui] {
        int n = 0;
        for (const auto& question : ui->questions())
            n += question.kind == plat::ScriptedUi::Kind::Warn ? 1 : 0;
        return n;
    };
    form.body->setText(q("[{\"id\": 1}]"));
    form.cboMethod->setCurrentIndex(3);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to reach the warning.
    emit form.cboMethod->activated(3); // the user's choice
    EXPECT_EQ(warnings(), 1);
    // An API-list row with DELETE takes the method without the warning.
    form.Core().tbl_URLList().AppendRecord({ q("DELETE"), q("http://h/x"), q("d"), q("b") });
    // Moves away from DELETE first, so that finding it selected afterwards is the work of the row
    // just applied.
    form.cboMethod->setCurrentIndex(2);
    form.PListURL->show();
    QTest::mouseClick(form.Button16, Qt::LeftButton);
    EXPECT_EQ(form.cboMethod->currentText(), q("DELETE"));
    EXPECT_EQ(warnings(), 1);

    form.Edit1->setText(q("file:///etc/passwd"));
    QTest::mouseClick(form.Button19, Qt::LeftButton);
    EXPECT_EQ(warnings(), 2) << "only http and https addresses open";
    form.Edit1->setText(q("https://api.example/swagger.json"));
    QTest::mouseClick(form.Button19, Qt::LeftButton);
    EXPECT_EQ(warnings(), 2);
    plat::Process::setOpenProgram(handler);
}

TEST(RestTesterWindow, TheGridOpensANestedValueAndHomeGoesBack)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    HttpPeer peer;
    peer.handler = [](const Recorded&) {
        return Answer { 200, R"({"ordine":7,"righe":[{"art":"A1"},{"art":"B2"},{"art":"C3"}]})" };
    };
    TRestTester form;
    form.show();
    form.URL->setCurrentText(peer.base() + q("/ordine"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    form.PageControl2->setCurrentIndex(1);
    QAbstractItemModel* model = form.DBGridImport1->model();
    ASSERT_NE(model, nullptr);
    // The outer object is a single record with the columns "ordine" and "righe"; the array shows
    // as one cell until it is opened.
    EXPECT_EQ(model->rowCount(), 1);
    const int righe = form.FDMemTable1().FieldByName(q("righe"))->Index();
    form.DBGridImport1->setCurrentIndex(form.DBGridImport1->model()->index(0, righe));
    // Opens the value in the current cell, which is why the index was set to row 0 of the "righe"
    // column. The grid then shows the three elements with their own column "art", and the table's
    // fields change with it.
    form.DBGridImport1DblClick();
    ASSERT_NE(form.DBGridImport1->model(), nullptr);
    EXPECT_EQ(form.DBGridImport1->model()->rowCount(), 3);
    EXPECT_NE(form.FDMemTable1().FindField(q("art")), nullptr);
    // Goes back to the outer record: one row again, and "ordine" is a field once more.
    QTest::mouseClick(form.Button17, Qt::LeftButton);
    EXPECT_EQ(form.DBGridImport1->model()->rowCount(), 1);
    EXPECT_NE(form.FDMemTable1().FindField(q("ordine")), nullptr);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(RestTesterWindow, TheRecentListOpensAndRemovesConfigurations)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    // Must come before the form is created, since the form obtains its recent list while it is
    // being built; the cast below fails otherwise.
    installRestRecentList();
    QTemporaryDir dir;
    TRestTester form;
    form.show();
    auto* list = qobject_cast<TListRecent*>(form.ListRecent1);
    ASSERT_NE(list, nullptr) << "the workbench's card list";
    const QStringList files = { QDir(dir.path()).filePath(q("a.rest")),
        QDir(dir.path()).filePath(q("b.rest")), QDir(dir.path()).filePath(q("c.rest")) };
    for (const QString& file : files) {
        form.URL->setCurrentText(q("http://h/") + QFileInfo(file).baseName());
        ui->answerFile(file);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    }
    ASSERT_EQ(list->count(), 3);
    // The newest first; opening one from the list fills the window.
    EXPECT_EQ(list->model()->entry(0)->File, files[2]);
    // Clears the field, which still holds the last address saved, so that the address found later
    // can only come from the opened file.
    form.URL->setCurrentText(QString());
    ASSERT_TRUE(list->OpenFile);
    list->OpenFile(files[0]);
    EXPECT_EQ(form.URL->currentText(), q("http://h/a"));
    // Removing the first entry selects the last one.
    list->setItemIndex(0);
    // One of three entries goes and leaves indexes 0 and 1, so the last one is index 1. The stored
    // list behind the cards must shrink with it.
    form.ListRecent1DeleteItem();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(form.MRUQV1->entries().size(), 2);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(RestTesterWindow, ABase64PdfIsExtractedFromTheReply)
{
    testsupport::ScopedFolders folders;
    // The extraction dialog is shown as a real window and operated by the function given to drive,
    // while the file question is still answered from the script.
    testsupport::ScopedWindowUi ui { { q("TEstraiFromDataset") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    const QString handler = plat::Process::openProgram();
    plat::Process::setOpenProgram(q("true"));
    HttpPeer peer;
    const QByteArray pdf = "%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n";
    peer.handler = [&](const Recorded&) {
        return Answer { 200, "{\"nome\":\"fattura\",\"file\":\"" + pdf.toBase64() + "\"}" };
    };
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(q("fattura.pdf"));
    TRestTester form;
    form.show();
    form.URL->setCurrentText(peer.base() + q("/doc"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    form.PageControl2->setCurrentIndex(1);
    ASSERT_TRUE(form.bEstrai->isEnabled());
    ui->answerFile(target);
    QString written;
    // Queued before the click because the dialog is modal: the click below returns only after this
    // function has closed it.
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TEstraiFromDataset*>(w);
        ASSERT_NE(dlg, nullptr);
        ASSERT_GE(dlg->ListBox1->count(), 2);
        // The list holds the reply's fields in their order, "nome" and then "file", so row 1 is
        // the Base64 value.
        dlg->ListBox1->setCurrentRow(1);
        EXPECT_EQ(dlg->ListBox1->currentItem()->text(), q("file"));
        QTest::mouseClick(dlg->EstraiPDF, Qt::LeftButton);
        // Copied out while the dialog still exists, as it may be gone when the click returns.
        written = dlg->Written();
        dlg->reject();
    });
    QTest::mouseClick(form.bEstrai, Qt::LeftButton);
    plat::Process::setOpenProgram(handler);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(written, target);
    EXPECT_EQ(fileBytes(target), pdf);
    // The content comes from a server, so the file written must not be executable by its owner.
    EXPECT_FALSE(QFileInfo(target).permissions() & QFile::ExeOwner);
}

} // namespace resttesterwindowtest
