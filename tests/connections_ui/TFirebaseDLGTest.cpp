// The Firebase test window opened from the selection dialog's "Test", driven as a user does
// against a loopback peer that answers as the identity service and the realtime database
// do: the dialog's fields reach it, a sign-in says whether it worked without showing the
// token, a refused one shows the service's reason, a read shows the node, and the test
// object is written only after the user agreed.

#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "connections/ui/SelectionDialogs.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "endpoints/FakeProject.h"
#include "endpoints/core/TImporter.h"
#include "web/core/TFirebaseDB.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using httppeer::Answer;
using httppeer::HttpPeer;
using httppeer::Recorded;

namespace tfirebasedlgtest {

namespace {

void ensureFirebaseApp()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = { arg0, nullptr };
        new QApplication(argc, argv);
    }
}

const QString kToken = QStringLiteral("eyJ.secret-id-token.sig");

void press(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

QString text(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    return e ? e->text() : QStringLiteral("<none>");
}

} // namespace

TEST(FirebaseWindows, TheSelectionsTestSignsInReadsAndWritesOnlyWhenAsked)
{
    ensureFirebaseApp();
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ QStringLiteral("TFirebaseDLG") }, registerSelectionDialogs);
    HttpPeer peer;
    peer.handler = [](const Recorded& r) {
        if (r.path().endsWith("verifyPassword")) {
            if (!r.body.contains("\"password\":\"pw-right\""))
                return Answer { 400, R"({"error":{"code":400,"message":"INVALID_PASSWORD"}})" };
            return Answer { 200,
                R"({"localId":"uid-1","email":"ada@example.it","displayName":"Ada","idToken":")"
                    + kToken.toUtf8() + "\"}" };
        }
        if (r.method == "GET")
            return Answer { 200, R"({"k1":{"Anno":"2019","DATA":"01/01/2019"}})" };
        return Answer { 200, R"({"name":"-NewKey"})" };
    };

    QObject owner;
    FakeProject project;
    TImporter imp { &owner };
    imp.SetTipoLista(tlDestinazione);
    imp.ImportManager = &project;
    imp.SetActive(true);
    TSelectDB_DLG dlg(&imp, true);
    dlg.show();
    dlg.SpeedButton1Click(14);
    ASSERT_EQ(dlg.activePage(), selection::Page::Firebase);
    dlg.findChild<QLineEdit*>(QStringLiteral("eEmail"))->setText(QStringLiteral("ada@example.it"));
    dlg.findChild<QLineEdit*>(QStringLiteral("ePassword"))->setText(QStringLiteral("pw-wrong"));
    dlg.findChild<QLineEdit*>(QStringLiteral("eApiKey"))->setText(QStringLiteral("KEY-1"));
    dlg.findChild<QLineEdit*>(QStringLiteral("eDatabaseURL"))->setText(peer.base());
    dlg.findChild<QLineEdit*>(QStringLiteral("eRoot"))->setText(QStringLiteral("users"));

    QString memo;
    QList<Recorded> writes;
    ui->drive([&](QWidget* w) {
        auto* test = dynamic_cast<TFirebaseDLG*>(w);
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(text(w, "Email"), QStringLiteral("ada@example.it"));
        EXPECT_EQ(text(w, "eApiKey"), QStringLiteral("KEY-1"));
        EXPECT_EQ(text(w, "eDatabaseURL"), peer.base());
        EXPECT_EQ(text(w, "eRoot"), QStringLiteral("users"));
        EXPECT_EQ(test->Edit7->echoMode(), QLineEdit::Password);
        test->FirebaseDB1->IdentityURL = peer.base();

        press(w, "Login"); // the typed password is wrong
        test->Edit7->setText(QStringLiteral("pw-right"));
        press(w, "Login");
        press(w, "Button2"); // "Test Read"
        const auto before = peer.requests.size();
        ui->answerConfirm(plat::Ui::Answer::No);
        press(w, "Button3"); // "Test Save", refused
        EXPECT_EQ(peer.requests.size(), before) << "nothing is written without a yes";
        ui->answerConfirm(plat::Ui::Answer::Yes);
        press(w, "Button3");
        for (qsizetype i = before; i < peer.requests.size(); ++i)
            writes << peer.requests.at(i);
        memo = test->Memo1->toPlainText();
        press(w, "Button1"); // "Chiudi"
    });
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Button9")), Qt::LeftButton);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(ui->opened, QStringList { QStringLiteral("TFirebaseDLG") });

    const QStringList lines = memo.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << memo.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("INVALID_PASSWORD"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Login OK"));
    EXPECT_TRUE(memo.contains(QStringLiteral("\"Anno\": \"2019\""))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(kToken)) << "the identity token is never shown";
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.at(0).method, "POST");
    EXPECT_EQ(writes.at(0).path(), "/users/TST.json");
    EXPECT_EQ(writes.at(0).body, R"({"Anno":"2020","DATA":"31/12/2021"})");
    EXPECT_EQ(writes.at(0).queryValue(QStringLiteral("auth")), kToken)
        << "the write goes with the sign-in's token";
    imp.SetActive(false);
}

} // namespace tfirebasedlgtest
