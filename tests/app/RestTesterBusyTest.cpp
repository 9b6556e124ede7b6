// The REST tester while a request or a sign-in waits, against servers on 127.0.0.1 that the
// tests start: the window takes clicks, Send is off with a tip saying why and Cancel is on;
// a second Send reaches nothing, Cancel ends the wait at once and the window says so;
// "Chiudi" while a sign-in waits (docked in the main window, as the user has it) cancels the
// sign-in first, and the window goes only when it has ended (no use after free, which the
// sanitizer build of these tests checks); a reply's status and reason stand above the body.

#include "app/lib/MainWindow.h"
#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "common/TricklePeer.h"
#include "common/WindowUi.h"
#include "platform/ui/ScriptedUi.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/ui/TRestTester.h"
#include "web/core/TOAut2JSON.h"
#include "web/core/TWebModule1.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace resttesterbusytest {

using testsupport::q;
using tricklepeer::TricklePeer;

namespace {

// Runs step on every turn of the event loop until it returns true (at most ms).
void every(QObject* context, const std::function<bool()>& step, int ms = 10000)
{
    auto* timer = new QTimer(context);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, context, [timer, clock, step, ms] {
        if (step() || clock->elapsed() > ms) {
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start(10);
}

void spin(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(RestTesterBusy, SendTwiceAndCloseWhileARequestRunsSendsOnceAndClosesAfter)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    TricklePeer peer;
    peer.hold = true;
    auto* form = new TRestTester;
    QPointer<TRestTester> alive(form);
    int closeAsked = 0;
    form->OnChiudi = [&] { ++closeAsked; };
    form->show();
    form->URL->setCurrentText(peer.base() + q("/held"));
    form->cboMethod->setCurrentIndex(2);

    bool sendOff = false, cancelOn = false, tipSays = false;
    qint64 closedAt = -1;
    QElapsedTimer clock;
    clock.start();
    every(form, [&] {
        if (peer.requests < 1)
            return false;
        sendOff = !form->Button1->isEnabled();
        cancelOn = form->bCancel->isEnabled();
        tipSays = form->Button1->toolTip().contains(q("Annulla"));
        QTest::mouseClick(form->Button1, Qt::LeftButton); // a second Send
        QTest::keyClick(form->URL->lineEdit(), Qt::Key_Return); // and its Enter
        closedAt = clock.elapsed();
        QTest::mouseClick(form->Button8, Qt::LeftButton); // "Chiudi"
        return true;
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const qint64 endedAt = clock.elapsed();
    ASSERT_GE(closedAt, 0) << "the request never reached the server";
    EXPECT_TRUE(sendOff);
    EXPECT_TRUE(cancelOn);
    EXPECT_TRUE(tipSays) << form->Button1->toolTip().toStdString();
    EXPECT_LT(endedAt - closedAt, 1000) << "cancel ends the wait at once";
    EXPECT_EQ(form->LInfo->text(), q("Richiesta annullata"));
    EXPECT_EQ(closeAsked, 0) << "the window goes only once the request has ended";
    spin([&] { return closeAsked > 0; });
    EXPECT_EQ(closeAsked, 1);
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_FALSE(form->bCancel->isEnabled());
    // The held request and nothing else reached the server.
    spin([] { return false; }, 200);
    EXPECT_EQ(peer.requests, 1);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    delete form;
}

TEST(RestTesterBusy, CancelEndsARequestAndTheStatusStandsAboveTheBody)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    TricklePeer slow;
    slow.hold = true;
    TRestTester form;
    form.show();
    form.cboMethod->setCurrentIndex(2);
    form.URL->setCurrentText(slow.base() + q("/held"));
    every(&form, [&] {
        if (slow.requests < 1)
            return false;
        QTest::mouseClick(form.bCancel, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.LInfo->text(), q("Richiesta annullata"));
    EXPECT_TRUE(form.LStatus->text().isEmpty());
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(
        form.Button1->toolTip().isEmpty() || !form.Button1->toolTip().contains(q("Annulla")));

    httppeer::HttpPeer peer;
    peer.handler = [](const httppeer::Recorded&) {
        return httppeer::Answer { 500, R"({"error":"boom è € 𝄞"})" };
    };
    form.URL->setCurrentText(peer.base() + q("/fails"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(form.LStatus->text().contains(q("500"))) << form.LStatus->text().toStdString();
    EXPECT_TRUE(form.LStatus->text().contains(q("Status"))) << "the reason phrase";
    EXPECT_TRUE(form.LStatus->text().contains(q("Errore")));
    EXPECT_TRUE(form.Memo1->text().contains(QString::fromUtf8("boom è € 𝄞")))
        << form.Memo1->text().toStdString();
    EXPECT_FALSE(form.Memo1->isUndoAvailable()) << "a reply shown is not an edit to undo";
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(RestTesterBusy, ChiudiWhileASignInWaitsCancelsItBeforeTheWindowGoes)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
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
    MainWindow w;
    w.show();
    w.action(q("Resttester1"))->trigger();
    ASSERT_FALSE(w.DockedForms.isEmpty());
    QPointer<TRestTester> form = qobject_cast<TRestTester*>(w.DockedForms.last().data());
    ASSERT_NE(form, nullptr);
    form->EditPort->setText(q("0"));
    bool listening = false;
    form->OAut2JSON1().OpenBrowser = [&](const QString&) {
        // The user closes the window while the browser would be signing in.
        QTimer::singleShot(100, form.data(), [&] {
            listening = form->WebBridge().IsListening();
            QTest::mouseClick(form->Button8, Qt::LeftButton);
        });
        return true;
    };
    ui->answerFile(api);
    ui->answerDialog(q("TParamRequest"), { true, {} });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->Button10, Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 60000) << "the sign-in did not wait its 300 s";
    EXPECT_TRUE(listening);
    ASSERT_FALSE(form.isNull()) << "the window stays until the sign-in has ended";
    EXPECT_FALSE(form->WebBridge().IsListening());
    EXPECT_FALSE(form->OAut2JSON1().Busy());
    spin([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    });
    EXPECT_TRUE(form.isNull()) << "then it goes";
    EXPECT_TRUE(w.DockedForms.isEmpty());
    for (const auto& question : ui->questions())
        EXPECT_NE(question.kind, plat::ScriptedUi::Kind::Error) << question.text.toStdString();
}

} // namespace resttesterbusytest
