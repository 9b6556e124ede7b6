// The update panel, the proxy dialog and the about box, driven offscreen as a user would.
#include "app/core/UpdateCheck.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TInfoDLG.h"
#include "app/lib/TPanelUpdate.h"
#include "app/lib/TdlgProxy.h"
#include "common/HttpPeer.h"
#include "common/TestSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/ProxySettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace updatepaneltest {

namespace {

// Types text as a user would: each character a key press, so validators apply.
void typeInto(QLineEdit* edit, const char* text)
{
    // Sends one event per character until the closing zero. Each byte becomes one Latin-1
    // character, so the text should be plain ASCII.
    for (const char* c = text; *c; ++c) {
        // Key code 0 is enough, because QLineEdit inserts the text that the event carries.
        // sendEvent delivers before it returns, so the event can live on the stack. A disabled
        // field ignores key presses, so the field must be enabled first.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(*c)));
        QCoreApplication::sendEvent(edit, &press);
    }
}

// Runs the event loop until the check ends, and returns false after 15 seconds without an end.
// Call it right after CheckUpdate(): a checkEnded sent before the connection is made is missed.
bool waitEnded(UpdateCheck& check)
{
    bool ended = false;
    const QMetaObject::Connection c
        = QObject::connect(&check, &UpdateCheck::checkEnded, [&] { ended = true; });
    QElapsedTimer t;
    t.start();
    while (!ended && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The check outlives this call and may run again, while the lambda refers to the local
    // `ended`. Left connected, the next checkEnded would write to a variable that is gone.
    QObject::disconnect(c);
    return ended;
}

TEST(TPanelUpdate, ShowsANewerVersionAndHidesOnCancel)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    httppeer::HttpPeer peer;
    // The handler captures this by reference, so a new value changes what the same peer answers at
    // the next check.
    QByteArray body = "4.0.0.201+https://downloads.example/calpurna-setup.zip+0+0+0";
    peer.handler = [&](const httppeer::Recorded&) {
        return httppeer::Answer { 200, body, { { "Content-Type", "text/plain" } } };
    };
    QWidget window;
    // The window owns the panel and deletes it, so there is no delete here.
    auto* panel = new TPanelUpdate(&window);
    // A child widget counts as visible only while its parent is shown. Without this, isVisible()
    // would be false whatever the panel does.
    window.show();
    EXPECT_EQ(panel->CurVersion(), "4.0.0.200");
    QStringList messages;
    QObject::connect(panel, &TPanelUpdate::OnMessage, [&](const QString& m) { messages << m; });
    panel->setFileVersionHttp(peer.base() + QStringLiteral("/version.txt"));
    panel->CheckUpdate();
    ASSERT_TRUE(waitEnded(panel->check()));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Label()->text(), "Disponibile aggiornamento..");
    EXPECT_TRUE(panel->Where()->text().contains("4.0.0.201"));
    EXPECT_TRUE(panel->Where()->text().contains("https://downloads.example/calpurna-setup.zip"));
    EXPECT_TRUE(panel->UpdateButton()->isEnabled());
    EXPECT_EQ(messages.size(), 2);
    panel->CancelButton()->click();
    EXPECT_FALSE(panel->isVisible());

    // A version to install by hand: "Aggiorna" says so and opens nothing.
    body = "4.0.0.300+file:///etc/passwd+0+1+0";
    panel->CheckUpdate();
    ASSERT_TRUE(waitEnded(panel->check()));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->Where()->text().contains("file:"));
    panel->UpdateButton()->click();
    // The scripted Ui records the question instead of showing a dialog. The assertion guards the
    // access to the first entry below.
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_TRUE(ui->questions()[0].text.startsWith("The new version is available!!"));

    // An older version leaves a hidden panel hidden.
    panel->Annulla();
    body = "4.0.0.100+https://downloads.example/old.zip+0+0+0";
    panel->CheckUpdate();
    ASSERT_TRUE(waitEnded(panel->check()));
    EXPECT_FALSE(panel->isVisible());
}

TEST(TdlgProxy, EditsProxyIniWithAMaskedPassword)
{
    testsupport::ScopedFolders folders;
    {
        TdlgProxy dlg;
        EXPECT_FALSE(dlg.CheckBox2->isChecked());
        for (QLineEdit* e : { dlg.eP1, dlg.eP2, dlg.eP3, dlg.eP4 })
            EXPECT_FALSE(e->isEnabled());
        EXPECT_EQ(dlg.eP2->text(), "80");
        EXPECT_EQ(dlg.eP4->echoMode(), QLineEdit::Password);
        dlg.show();
        // The fields start disabled and this click enables them. It must come before the typing,
        // because key presses sent to a disabled field are lost.
        dlg.CheckBox2->click();
        EXPECT_TRUE(dlg.eP1->isEnabled());
        typeInto(dlg.eP1, "proxy.local");
        // The field starts with "80", which would otherwise remain among the typed digits. From
        // "31x28" the 'x' is refused, which leaves "3128".
        dlg.eP2->clear();
        typeInto(dlg.eP2, "31x28"); // digits only
        typeInto(dlg.eP3, "mario");
        typeInto(dlg.eP4, "pw;1");
        dlg.Button1->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Read after the dialog's block has closed, so the values come from the file and not from the
    // controls.
    ProxySettings stored = ProxySettings::read(ProxySettings::fileName());
    EXPECT_TRUE(stored.UseProxy);
    EXPECT_EQ(stored.URL, "proxy.local");
    EXPECT_EQ(stored.Port, "3128");
    EXPECT_EQ(stored.User, "mario");
    EXPECT_EQ(stored.Password, "pw;1");
    {
        // The stored password is not shown; confirming untouched keeps it.
        TdlgProxy dlg;
        EXPECT_TRUE(dlg.CheckBox2->isChecked());
        EXPECT_TRUE(dlg.eP4->text().isEmpty());
        dlg.show();
        dlg.CheckBox2->click(); // off: the texts are still written
        dlg.Button1->click();
    }
    stored = ProxySettings::read(ProxySettings::fileName());
    EXPECT_FALSE(stored.UseProxy);
    EXPECT_EQ(stored.URL, "proxy.local");
    EXPECT_EQ(stored.Password, "pw;1");
    {
        // Cancel writes nothing.
        TdlgProxy dlg;
        dlg.show();
        // The new text exists only in the dialog's field; after Button2 the file must still hold
        // "proxy.local".
        dlg.eP1->setText("other");
        dlg.Button2->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ProxySettings::read(ProxySettings::fileName()).URL, "proxy.local");
}

TEST(TInfoDLG, ShowsTheVersionAndTheCommandLineHelp)
{
    TPanelUpdate panel;
    TInfoDLG dlg(panel.CurVersion(), QStringLiteral("calpurna PROJECT [-a]"));
    EXPECT_EQ(dlg.Version->text(), "Version 4.0.0.200");
    EXPECT_TRUE(dlg.Memo3->toPlainText().startsWith("Riga di comando"));
    EXPECT_TRUE(dlg.Memo3->toPlainText().contains("calpurna PROJECT [-a]"));
}

// The about box and the proxy dialog open from the window's commands; the strip stays hidden
// while the settings name no version file, and asks nothing then.
TEST(TPanelUpdate, TheWindowCommandsOpenTheAboutBoxAndTheProxyDialog)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    // Stops the test on a null panel, since the next lines use the pointer.
    ASSERT_NE(w.PanelUpdate1, nullptr);
    EXPECT_FALSE(w.PanelUpdate1->isVisible());
    EXPECT_FALSE(w.PanelUpdate1->check().isRunning());
    QString version;
    QString help;
    // Queued before the trigger, because the about box is modal and trigger() returns only once it
    // is closed. The timer fires inside the dialog's own event loop, reads the texts and clicks
    // Chiudi. If no TInfoDLG is active then, both strings stay empty and the checks fail.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<TInfoDLG*>(QApplication::activeModalWidget())) {
            version = dlg->Version->text();
            help = dlg->Memo3->toPlainText();
            dlg->Chiudi->click();
        }
    });
    w.action(QStringLiteral("Informazioni1"))->trigger();
    EXPECT_EQ(version, "Version 4.0.0.200");
    EXPECT_TRUE(help.contains("calpurna"));
    bool proxyShown = false;
    // Works as above for the proxy dialog. The flag proves that the dialog was really open, and
    // Button2 closes it without writing the settings.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<TdlgProxy*>(QApplication::activeModalWidget())) {
            proxyShown = true;
            dlg->Button2->click();
        }
    });
    w.action(QStringLiteral("Opzioni2"))->trigger();
    EXPECT_TRUE(proxyShown);
    EXPECT_EQ(w.action(QStringLiteral("Opzioni2"))->shortcut(), QKeySequence("Ctrl+O"));
}

} // namespace

} // namespace updatepaneltest
