// The REST profile chooser in the workbench, against the tests' remote-table server: reached
// from the ".." of the selection dialog's "Rest" page (the page's "Profilo" takes the choice)
// and from the destination menu's "Carica profilo REST.." (the server told, the choice kept
// as the project's REST-profile rule, which the endpoint reads back); a server that refuses
// the profile says so in the window.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/RuleKind.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace restprofilechoosertest {

using testsupport::q;

namespace {

void clickChild(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

void setText(QWidget* w, const char* name, const QString& text)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
}

QStringList listed(QWidget* w)
{
    QStringList out;
    auto* list = w->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Runs drive on the chooser once it is the modal window (it lists the profiles before it
// shows, while the window that opened it is still the modal one).
testsupport::WindowUi::Driver onChooser(std::function<void(QWidget*)> drive)
{
    return [drive](QWidget*) {
        std::shared_ptr<std::function<void()>> attempt = std::make_shared<std::function<void()>>();
        *attempt = [drive, attempt] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->windowTitle() != q("Profili Rest ")) {
                QTimer::singleShot(10, *attempt);
                return;
            }
            drive(w);
            *attempt = nullptr;
        };
        (*attempt)();
    };
}

// Selects profile in the chooser and clicks button.
testsupport::WindowUi::Driver choose(const QString& profile, const char* button,
    QStringList* seen = nullptr, bool* ruleButton = nullptr)
{
    return onChooser([=](QWidget* w) {
        if (seen)
            *seen = listed(w);
        if (ruleButton)
            *ruleButton = w->findChild<QPushButton*>(q("Button3"))->isVisible();
        auto* list = w->findChild<QListWidget*>(q("ListBox1"));
        const auto found = list->findItems(profile, Qt::MatchExactly);
        if (found.size() != 1) {
            ADD_FAILURE() << profile.toStdString() << " not listed: "
                          << w->findChild<QLabel*>(q("LabelError"))->text().toStdString();
            static_cast<QDialog*>(w)->reject();
            return;
        }
        list->setCurrentItem(found.first());
        clickChild(w, button);
        if (w->isVisible()) {
            ADD_FAILURE() << "still open: "
                          << w->findChild<QLabel*>(q("LabelError"))->text().toStdString();
            static_cast<QDialog*>(w)->reject();
        }
    });
}

int restProfileRules(TImportManager& pm, QString* destination)
{
    int n = 0;
    for (const auto& [number, rule] : pm.MapRegole)
        if (rule.Tipo == kindNumber(RuleKind::RestProfiles)) {
            ++n;
            *destination = rule.Destinazione;
        }
    return n;
}

} // namespace

TEST(RestProfileChooser, FromTheSelectionPageAndTheMenuAsARule)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(
        { q("TSelectDB_DLG"), q("TReselecTable"), q("TProfili_Rest_dlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); });
    plat::installSqliteFilterEvaluator();
    WebRemoteTableClient::install();
    struct Uninstall {
        ~Uninstall() { WebRemoteTableClient::uninstall(); }
    } uninstall;
    QTemporaryDir dir;
    remoteserver::RemoteTableServer server(dir.filePath(q("remote.db")));
    server.exec(q("CREATE TABLE CLIENTI (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))"));
    server.profiles = QStringList { q("C:\\profili\\default"), q("sales") };
    const QString project = SampleProject::write(dir.path(), 4);
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);

    // The destination chosen on the "Rest" page; its ".." lists the page's server.
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QStringList seen;
    bool ruleButton = true;
    QString profileField;
    ui->drive([&](QWidget* dlg) {
        ASSERT_NE(dlg, nullptr);
        clickChild(dlg, "SpeedButton15");
        setText(dlg, "EURL", q("http://127.0.0.1"));
        setText(dlg, "EPort", QString::number(server.peer.port()));
        setText(dlg, "EApyKey", server.apiKey);
        clickChild(dlg, "Button13");
        profileField = dlg->findChild<QLineEdit*>(q("EProfilo"))->text();
        clickChild(dlg, "Button1");
        if (dlg->isVisible())
            static_cast<QDialog*>(dlg)->reject();
    });
    ui->drive(choose(q("sales"), "Button1", &seen, &ruleButton));
    ui->drive([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        auto* list = w->findChild<QListWidget*>(q("ListBox1"));
        const auto found = list->findItems(q("CLIENTI"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.first());
        clickChild(w, "Button1");
    });
    w.action(q("SetDest"))->trigger();
    ASSERT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    // The file-name part of each profile; no rule button, the server not told.
    EXPECT_EQ(seen, (QStringList { q("default"), q("sales") }));
    EXPECT_FALSE(ruleButton);
    EXPECT_EQ(profileField, q("sales"));
    EXPECT_TRUE(server.profile.isEmpty());
    TImporter* dest = w.ImportManager1->GetImporterDest();
    ASSERT_EQ(dest->FileKind(), endpoint::Kind::Remote);

    // "Carica profilo REST.." of the destination, confirmed as a rule twice.
    QAction* load = w.action(q("CaricaprofiloREST1"));
    ASSERT_TRUE(load->isEnabled());
    for (const char* profile : { "sales", "default" }) {
        ui->drive(choose(q(profile), "Button3", nullptr, &ruleButton));
        load->trigger();
        ASSERT_TRUE(ui->allDriven());
        EXPECT_TRUE(ruleButton);
        EXPECT_EQ(server.profile, q(profile));
    }
    QString text;
    EXPECT_EQ(restProfileRules(*w.ImportManager1, &text), 1);
    EXPECT_EQ(text, q("default"));
    EXPECT_EQ(w.ImportManager1->GetStato(), spModified);
    w.ImportManager1->CheckProfiloRest(dest);
    EXPECT_EQ(dest->RemoteProfile(), q("default"));

    // A profile the server refuses: the window says why and stays open; the rule is kept.
    server.intercept = [](const remoteserver::Request& r) -> std::optional<httppeer::Answer> {
        if (r.command == q("PostProfile"))
            return httppeer::Answer { 200, "[{\"RESULT\":\"error: profile locked\"}]" };
        return std::nullopt;
    };
    QString shown;
    bool stillOpen = false;
    ui->drive(onChooser([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(q("ListBox1"));
        list->setCurrentItem(list->findItems(q("sales"), Qt::MatchExactly).value(0));
        clickChild(w, "Button3");
        stillOpen = w->isVisible();
        shown = w->findChild<QLabel*>(q("LabelError"))->text();
        static_cast<QDialog*>(w)->reject();
    }));
    load->trigger();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(shown.contains(q("profile locked"))) << shown.toStdString();
    EXPECT_EQ(restProfileRules(*w.ImportManager1, &text), 1);
    EXPECT_EQ(text, q("default"));
}

} // namespace restprofilechoosertest
