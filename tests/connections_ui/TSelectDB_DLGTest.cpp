// The database selection windows driven offscreen as a user drives them, against the real
// servers of scripts/test-servers and SQLite files: choose the kind by its button, fill in
// the connection, "Test", "Conferma", and the endpoint holds the choice and the settings
// remember it; a wrong password shows the server's refusal without the password and leaves
// the endpoint as it was; a moved SQLite file asks for the new one.

#include "connections/ui/TSelectDB_DLG.h"
#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "connections/ui/SelectionDialogs.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TReselecTable.h"
#include "connections/ui/TSelectNewDBFile.h"
#include "endpoints/FakeProject.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SelectionSettings.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/Connection.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/ScriptedUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using plat::ScriptedUi;

namespace tselectdbdlgtest {

namespace {

void ensureApp()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = { arg0, nullptr };
        new QApplication(argc, argv);
    }
}

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QWidget* w, const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

void type(QWidget* w, const char* name, const QString& text)
{
    QLineEdit* e = child<QLineEdit>(w, name);
    ASSERT_NE(e, nullptr);
    e->clear();
    QTest::keyClicks(e, text);
}

struct Endpoint {
    explicit Endpoint(TTipoLista side = tlDestinazione)
    {
        imp.SetName(
            side == tlOrigine ? QStringLiteral("ImporterOrg") : QStringLiteral("ImporterDest"));
        imp.SetTipoLista(side);
        imp.ImportManager = &project;
        imp.SetActive(true);
    }
    ~Endpoint() { imp.SetActive(false); }
    QObject owner;
    FakeProject project;
    TImporter imp { &owner };
};

struct ServerCase {
    const char* name;
    int button; // the tool-bar button
    const char* caption;
    const char* server; // nullptr for SQLite
};

std::ostream& operator<<(std::ostream& os, const ServerCase& c)
{
    return os << c.name;
}

const ServerCase kServers[] = {
    { "SQLite", 4, "SQLLite Native", nullptr },
    { "PostgreSQL", 1, "PostgreSQL Native", "PG" },
    { "MariaDB", 5, "MYSQL Native", "MARIADB" },
    { "Firebird", 0, "Firebird Native", "FB" },
};

class SelectDbServers : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override { ensureApp(); }

    // Fills the Firedac page for the case; password replaces the server's one.
    bool fill(TSelectDB_DLG& dlg, const QString* password = nullptr)
    {
        const ServerCase& c = GetParam();
        click(&dlg, QStringLiteral("SpeedButton%1").arg(c.button).toLatin1().constData());
        EXPECT_EQ(dlg.kindList()->currentText(), QString::fromLatin1(c.caption));
        EXPECT_EQ(dlg.activePage(), selection::Page::Firedac);
        if (!c.server) {
            db = dir.filePath(QStringLiteral("chosen.db"));
            type(&dlg, "EDBase", db);
            return true;
        }
        settings = testsupport::serverSettings(QString::fromLatin1(c.server));
        if (!settings)
            return false;
        db = settings->database;
        type(&dlg, "EDBase", db);
        type(&dlg, "EUser", settings->user);
        type(&dlg, "EPass", password ? *password : settings->password);
        QPlainTextEdit* params = child<QPlainTextEdit>(&dlg, "Params");
        params->setPlainText(
            QStringLiteral("Server=%1\nPort=%2").arg(settings->host).arg(settings->port));
        return true;
    }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QString db;
    std::optional<testsupport::ServerSettings> settings;
};

} // namespace

TEST_P(SelectDbServers, TestConfirmAndReopen)
{
    Endpoint ep;
    {
        TSelectDB_DLG dlg(&ep.imp, true);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Seleziona DB Destination"));
        if (!fill(dlg))
            SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
        if (GetParam().button == 0) {
            // Firebird's login: the setting's default until the user types one.
            EXPECT_EQ(ep.imp.GetDriverID(), QStringLiteral("FBImporterDest"));
        }
        // The catalog list waits for a test.
        auto* catalog = child<QComboBox>(&dlg, "ECatalogo");
        auto* schema = child<QComboBox>(&dlg, "ESchema");
        catalog->showPopup();
        catalog->hidePopup();
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(ui->questions().back().text, QStringLiteral("click on test for the list"));
        click(&dlg, "Button3");
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(ui->questions().back().kind, ScriptedUi::Kind::Inform)
            << ui->questions().back().text.toStdString();
        EXPECT_EQ(ui->questions().back().text, QStringLiteral("Connesso con successo"));
        // After it, the server's databases and schemas drop down, an empty entry first.
        catalog->showPopup();
        catalog->hidePopup();
        schema->showPopup();
        schema->hidePopup();
        EXPECT_EQ(ui->questions().back().text, QStringLiteral("Connesso con successo"));
        ASSERT_GE(catalog->count(), 1);
        EXPECT_TRUE(catalog->itemText(0).isEmpty());
        const QString server = QString::fromLatin1(GetParam().server ? GetParam().server : "");
        if (server == QLatin1String("PG") || server == QLatin1String("MARIADB"))
            EXPECT_GE(catalog->findText(db), 1) << "the test database among the catalogs";
        else
            EXPECT_EQ(catalog->count(), 1);
        if (server == QLatin1String("PG"))
            EXPECT_GE(schema->findText(QStringLiteral("public")), 1);
        else
            EXPECT_EQ(schema->count(), 1);
        EXPECT_TRUE(catalog->currentText().isEmpty()) << "dropping down chooses nothing";
        click(&dlg, "Button1");
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << ui->questions().back().text.toStdString();
    }
    EXPECT_EQ(ep.imp.PathDatabase, db);
    EXPECT_EQ(ep.imp.TipoDriver, QString::fromLatin1(GetParam().caption));
    ASSERT_NE(ep.imp.Connection, nullptr);
    EXPECT_TRUE(ep.imp.Connection->Connected());
    EXPECT_EQ(
        ep.imp.Connection
            ->ExecSQLScalar(GetParam().button == 0 ? QStringLiteral("SELECT 1 FROM RDB$DATABASE")
                                                   : QStringLiteral("SELECT 1"))
            .toInt(),
        1);
    EXPECT_EQ(ep.imp.GetOrgDriver(), nullptr) << "the closed dialog is no longer wired in";

    const selection::SelectionSettings remembered;
    EXPECT_EQ(remembered.rememberedKind(true), QString::fromLatin1(GetParam().caption));
    EXPECT_EQ(remembered.rememberedDatabase(true, QString::fromLatin1(GetParam().caption)), db);

    // Reopened, the dialog shows the same kind and the database remembered for it.
    TSelectDB_DLG again(&ep.imp, true);
    EXPECT_EQ(again.kindList()->currentText(), QString::fromLatin1(GetParam().caption));
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("EDBase"))->text(), db);
    // A password is never put back into its field.
    EXPECT_TRUE(again.findChild<QLineEdit*>(QStringLiteral("EPass"))->text().isEmpty()
        || GetParam().button == 0);
    again.reject();
}

// The servers with a login.
class SelectDbWrongPassword : public SelectDbServers { };

TEST_P(SelectDbWrongPassword, ShowsTheRefusalWithoutThePasswordAndChangesNothing)
{
    Endpoint ep;
    ep.imp.PathDatabase = QStringLiteral("/before/a.db");
    ep.imp.TipoFile = QStringLiteral("CSV");
    const QString wrong = QStringLiteral("Wr0ng-Secret-77");
    TSelectDB_DLG dlg(&ep.imp, true);
    dlg.show();
    if (!fill(dlg, &wrong))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);

    click(&dlg, "Button3");
    ASSERT_FALSE(ui->questions().empty());
    const ScriptedUi::Question test = ui->questions().back();
    EXPECT_EQ(test.kind, ScriptedUi::Kind::Error);
    EXPECT_FALSE(test.text.isEmpty());
    EXPECT_FALSE(test.text.contains(wrong)) << test.text.toStdString();

    const size_t before = ui->questions().size();
    click(&dlg, "Button1");
    ASSERT_EQ(ui->questions().size(), before + 1);
    EXPECT_EQ(ui->questions().back().kind, ScriptedUi::Kind::Error);
    EXPECT_FALSE(ui->questions().back().text.contains(wrong));
    EXPECT_TRUE(dlg.isVisible()) << "a failed confirm keeps the dialog open";
    EXPECT_EQ(ep.imp.PathDatabase, QStringLiteral("/before/a.db"));
    EXPECT_EQ(selection::SelectionSettings().rememberedKind(true), QString());

    dlg.reject();
    EXPECT_EQ(ep.imp.TipoFile, QStringLiteral("CSV")) << "cancelling puts the kind back";
    EXPECT_TRUE(ui->failures().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SelectDbServers, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Servers, SelectDbWrongPassword,
    ::testing::ValuesIn(std::begin(kServers) + 1, std::end(kServers)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectDb, OriginWithoutSettingsAndTheChecksOfConfirm)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Endpoint ep(tlOrigine);
    TSelectDB_DLG dlg(&ep.imp, false);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Seleziona DB Source"));
    EXPECT_EQ(dlg.kindList()->currentText(), QStringLiteral("ALDER Export DB"));
    EXPECT_EQ(dlg.activePage(), selection::Page::None);
    EXPECT_TRUE(dlg.kindButtonVisible(16));

    // Firebird fills the setting's login; an empty database is refused before anything.
    dlg.SpeedButton1Click(0);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("EUser"))->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("EPass"))->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.Button1Click());
    EXPECT_EQ(ui->questions().back().text, QStringLiteral("Selezionare il database"));

    // The delimited-text options reach the endpoint after OK under their control names.
    dlg.SpeedButton1Click(10);
    EXPECT_EQ(dlg.activePage(), selection::Page::Csv);
    dlg.findChild<QLineEdit*>(QStringLiteral("EDBase"))->setText(QDir::tempPath());
    ASSERT_TRUE(dlg.Button1Click());
    EXPECT_EQ(ep.imp.PathDatabase, QDir::tempPath());
    EXPECT_EQ(ep.imp.TextFilter, QStringLiteral("*.txt;*.dat"));
    EXPECT_EQ(dlg.textOutputs().value(QStringLiteral("Separator")).toString(), QStringLiteral(";"));

    // A remembered destination kind is not an origin's; the origin's caption is.
    TSelectDB_DLG dest(&ep.imp, true);
    EXPECT_FALSE(dest.kindButtonVisible(16));
    EXPECT_TRUE(dest.kindButtonVisible(1));
    dest.reject();
    TSelectDB_DLG org(&ep.imp, false, 12);
    EXPECT_EQ(org.activePage(), selection::Page::MemTable);
    EXPECT_EQ(
        org.findChild<QLineEdit*>(QStringLiteral("EFilterMem"))->text(), QStringLiteral("*.MEM"));
    org.reject();

    // Gone without a confirm (never shown), the dialog leaves the endpoint's kind as it was.
    const QString kindBefore = ep.imp.TipoFile;
    {
        TSelectDB_DLG gone(&ep.imp, false);
        gone.SpeedButton1Click(14);
        EXPECT_EQ(ep.imp.TipoFile, QStringLiteral("FBC"));
    }
    EXPECT_EQ(ep.imp.TipoFile, kindBefore);
}

TEST(SelectDb, OdbcOffersTheDriversOfUnixOdbcAndAMissingClientSaysSo)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    Endpoint ep;
    {
        TSelectDB_DLG dlg(&ep.imp, true);
        dlg.show();
        // Oracle is offered and kept, but this system has no client for it.
        click(&dlg, "SpeedButton3");
        EXPECT_EQ(dlg.kindList()->currentText(), QStringLiteral("Oracle Native"));
        auto* note = child<QLabel>(&dlg, "LDriverNote");
        EXPECT_TRUE(note->text().contains(QStringLiteral("non è installato")))
            << note->text().toStdString();

        click(&dlg, "SpeedButton8");
        EXPECT_EQ(dlg.kindList()->currentText(), QStringLiteral("ODBC"));
        EXPECT_TRUE(note->text().isEmpty());
        auto* drivers = child<QComboBox>(&dlg, "cboODBC");
        ASSERT_TRUE(drivers->isVisible());
        QStringList listed;
        for (int i = 0; i < drivers->count(); ++i)
            listed << drivers->itemText(i);
        EXPECT_EQ(listed, plat::Connection::odbcDriverNames());
        const int sqlite = drivers->findText(QStringLiteral("SQLite3"));
        if (sqlite < 0) {
            dlg.reject();
            GTEST_SKIP() << "the unixODBC SQLite3 driver is not installed";
        }
        // An SQLite file through the ODBC driver: test, confirm, and the endpoint is on it.
        // Chosen as from its list: the index set, then the choice reported.
        drivers->setCurrentIndex(sqlite);
        emit drivers->activated(sqlite);
        const QString file = dir.filePath(QStringLiteral("odbc.db"));
        {
            plat::Connection c;
            c.setDriverName(QStringLiteral("SQLite"));
            c.setParamValue(QStringLiteral("Database"), file);
            c.Open();
            c.ExecSQL(QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER)"));
            c.Close();
        }
        type(&dlg, "EDBase", file);
        click(&dlg, "Button3");
        EXPECT_EQ(ui->questions().back().text, QStringLiteral("Connesso con successo"))
            << ui->questions().back().text.toStdString();
        click(&dlg, "Button1");
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << ui->questions().back().text.toStdString();
    }
    EXPECT_EQ(ep.imp.TipoDriver, QStringLiteral("SQLite3"));
    ASSERT_NE(ep.imp.Connection, nullptr);
    EXPECT_TRUE(ep.imp.Connection->Connected());
    EXPECT_EQ(selection::SelectionSettings().rememberedOdbcDriver(true), QStringLiteral("SQLite3"));

    // The project keeps the choice: an endpoint restored from the saved block connects
    // through the same driver.
    ep.imp.TableName = QStringLiteral("CLIENTI");
    QStringList saved;
    ep.imp.GetParamsSave(saved);
    Endpoint reopened;
    EXPECT_TRUE(reopened.imp.SetParamsSave(saved, false, false, true));
    ASSERT_NE(reopened.imp.Connection, nullptr);
    EXPECT_TRUE(reopened.imp.Connection->Connected());
    EXPECT_EQ(reopened.imp.Connection->paramValue(QStringLiteral("ODBCDriver")),
        QStringLiteral("SQLite3"));
    // Reopened, the remembered driver is selected again.
    TSelectDB_DLG again(&ep.imp, true);
    EXPECT_EQ(again.kindList()->currentText(), QStringLiteral("ODBC"));
    EXPECT_EQ(child<QComboBox>(&again, "cboODBC")->currentText(), QStringLiteral("SQLite3"));
    again.reject();
}

TEST(SelectDb, RestDefaultsFillTheMaskedKeyOfTheSettings)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    selection::SelectionSettings::ensureFolder();
    plat::IniFile(selection::SelectionSettings::defaultFile())
        .WriteString(QStringLiteral("Rest"), QStringLiteral("ApiKey"), QStringLiteral("site-key"));
    Endpoint ep(tlOrigine);
    TSelectDB_DLG dlg(&ep.imp, false);
    dlg.show();
    dlg.SpeedButton1Click(15);
    ASSERT_EQ(dlg.activePage(), selection::Page::Rest);
    click(&dlg, "Button10");
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("EURL"))->text(),
        QStringLiteral("http://127.0.0.1"));
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("EPort"))->text(), QStringLiteral("8080"));
    auto* key = dlg.findChild<QLineEdit*>(QStringLiteral("EApyKey"));
    EXPECT_EQ(key->text(), QStringLiteral("site-key"));
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    dlg.reject();
}

TEST(SelectDb, FirebaseDestinationSealsThePasswordAndNeverShowsIt)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Endpoint ep;
    {
        TSelectDB_DLG dlg(&ep.imp, true);
        dlg.SpeedButton1Click(14);
        ASSERT_EQ(dlg.activePage(), selection::Page::Firebase);
        EXPECT_FALSE(dlg.Button1Click());
        EXPECT_EQ(ui->questions().back().text, QStringLiteral("Inserire ApyKey"));
        EXPECT_TRUE(ep.imp.ConfigFirebase.isEmpty()) << "a failed check changes nothing";
        dlg.findChild<QLineEdit*>(QStringLiteral("eApiKey"))->setText(QStringLiteral("KEY"));
        dlg.findChild<QLineEdit*>(QStringLiteral("eDatabaseURL"))
            ->setText(QStringLiteral("https://x.io"));
        dlg.findChild<QLineEdit*>(QStringLiteral("eEmail"))->setText(QStringLiteral("a@b.c"));
        dlg.findChild<QLineEdit*>(QStringLiteral("ePassword"))->setText(QStringLiteral("pw-1"));
        ASSERT_TRUE(dlg.Button1Click());
    }
    const QChar k4 = plat::marks::TokenEnd;
    EXPECT_TRUE(ep.imp.ConfigFirebase.startsWith(
        QStringLiteral("KEY") + k4 + "https://x.io" + k4 + "users" + k4));
    EXPECT_FALSE(ep.imp.ConfigFirebase.contains(k4 + QStringLiteral("pw-1") + k4));
    EXPECT_EQ(ep.imp.PathDatabase, QStringLiteral("https://x.io"));
    EXPECT_EQ(ep.imp.TableName, QStringLiteral("users"));

    TFirebaseP_Dlg settings(&ep.imp);
    EXPECT_EQ(settings.eApiKey->text(), QStringLiteral("KEY"));
    EXPECT_EQ(settings.eEmail->text(), QStringLiteral("a@b.c"));
    EXPECT_TRUE(settings.ePassword->text().isEmpty());
    settings.eRoot->setText(QStringLiteral("clienti"));
    settings.Button1Click();
    EXPECT_TRUE(ep.imp.ConfigFirebase.contains(k4 + QStringLiteral("clienti") + k4));
    EXPECT_TRUE(ep.imp.ConfigFirebase.contains(k4 + QStringLiteral("#pw-1") + k4))
        << "the stored password stays when none is typed";
}

TEST(SelectDb, AMovedSqliteFileAsksForTheNewOne)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ QStringLiteral("TReSelectDB_DLG") }, registerSelectionDialogs);
    QTemporaryDir dir;
    const QString moved = dir.filePath(QStringLiteral("moved/data.db"));
    QDir().mkpath(dir.filePath(QStringLiteral("moved")));
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), moved);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        c.Close();
    }
    Endpoint ep(tlOrigine);
    ChoiceListModel kinds;
    ep.imp.SetOrgDriver(&kinds);
    ASSERT_TRUE(kinds.choose(QStringLiteral("SQLLite Native")));
    ep.imp.SetOrgDriver(nullptr);

    QString shownCaption;
    ui->drive([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        shownCaption = w->windowTitle();
        auto* cbo = w->findChild<QComboBox*>(QStringLiteral("cboOrg"));
        EXPECT_EQ(cbo->currentText(), QStringLiteral("SQLLite Native"));
        EXPECT_FALSE(cbo->isEnabled());
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("EDBase"));
        EXPECT_EQ(edit->text(), dir.filePath(QStringLiteral("gone/data.db")));
        edit->setText(moved);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        if (w->isVisible())
            static_cast<QDialog*>(w)->reject();
    });
    QStringList params;
    EXPECT_TRUE(ep.imp.SetParams(dir.filePath(QStringLiteral("gone/data.db")), QString(), QString(),
        &params, QStringLiteral("SQLLite Native")));
    EXPECT_EQ(ui->opened, QStringList { "TReSelectDB_DLG" });
    EXPECT_EQ(shownCaption, QStringLiteral("Connessione al server ORIGINE fallita"));
    EXPECT_EQ(ep.imp.PathDatabase, moved);
    EXPECT_TRUE(ep.imp.Connection->Connected());
    EXPECT_EQ(ep.project.state, spModified);
    EXPECT_EQ(selection::SelectionSettings().startFolder(false), moved);

    // Cancelled, the connection is reported as not made.
    ui->drive([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(ep.imp.SetParams(dir.filePath(QStringLiteral("gone/data.db")), QString(),
        QString(), &params, QStringLiteral("SQLLite Native")));
}

TEST(SelectDb, TableAndFileReselection)
{
    ensureApp();
    plat::ScopedScriptedUi ui;
    Endpoint ep(tlOrigine);
    {
        // A first entry naming a ".run" file waits for the user like any other.
        TReselecTable dlg(
            &ep.imp, { QStringLiteral("A.RUN"), QStringLiteral("B.TXT") }, QStringLiteral("X"));
        dlg.show();
        QTest::qWait(250);
        EXPECT_TRUE(dlg.isVisible());
        dlg.ListBox1->setCurrentRow(1);
        EXPECT_TRUE(dlg.Button1Click());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(ep.project.state, spModified);
    }
    {
        TReselecTable dlg(&ep.imp, {}, QStringLiteral("X"));
        EXPECT_FALSE(dlg.Button1Click());
        EXPECT_EQ(ui->questions().back().text, QStringLiteral("Selezionare una tabella"));
    }
    const QChar k4 = plat::marks::TokenEnd;
    TSelectNewDBFile file(&ep.project,
        { QStringLiteral("/old") + k4 + "CAT" + k4 + " " + k4 + "F4" + k4,
            QStringLiteral("rest") });
    EXPECT_FALSE(file.Button2Click()) << "an empty path is refused";
    file.EDBase->setText(QStringLiteral("/new"));
    EXPECT_TRUE(file.Button2Click());
    EXPECT_EQ(
        file.SettingsBlock.at(0), QStringLiteral("/new") + k4 + "CAT" + k4 + " " + k4 + "F4" + k4);
    EXPECT_EQ(file.SettingsBlock.at(1), QStringLiteral("rest"));
}

} // namespace tselectdbdlgtest

namespace tselectdbdlgtest {

// Picking a cloud source that needs a sign-in opens its window; what the window confirms is
// what the selection's Confirm uses, and the page the user confirmed on is recorded. The same
// source restored when the dialog opens again asks for no sign-in.
TEST(SelectDb, ACloudSignInOpensItsWindowOnAPickAndNotOnARestore)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ QStringLiteral("TOaut2Form") }, registerSelectionDialogs);
    Endpoint ep(tlOrigine);
    {
        TSelectDB_DLG dlg(&ep.imp, false);
        dlg.show();
        dlg.SpeedButton1Click(17);
        ASSERT_EQ(dlg.activePage(), selection::Page::CData);
        ui->drive([](QWidget* w) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->objectName(), "TOaut2Form");
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            // Gmail signs in by OAuth only.
            EXPECT_FALSE(tabs->isTabVisible(1));
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("Edit1")), "cid");
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("Edit2")), "secret");
            QTest::mouseClick(
                w->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        click(&dlg, "TExcel2");
        EXPECT_TRUE(ui->allDriven());
        EXPECT_EQ(ui->opened, QStringList { "TOaut2Form" });
        EXPECT_TRUE(dlg.ConnParams.contains("OAuthClientId=cid"));
        EXPECT_TRUE(dlg.ConnParams.contains("OAuthClientSecret=secret"));
        EXPECT_FALSE(dlg.ConnParams.contains("AuthScheme=OAuth"));

        // MailChimp takes a key too: confirmed on the key page, the choice says so.
        ui->drive([](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            EXPECT_TRUE(tabs->isTabVisible(1));
            tabs->setCurrentIndex(1);
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("eAPIKey")), "K1");
            QTest::mouseClick(
                w->findChild<QPushButton*>(QStringLiteral("Button6")), Qt::LeftButton);
        });
        dlg.UseOAuth = true;
        click(&dlg, "TExcel5");
        EXPECT_EQ(dlg.ConnParams, (QStringList { "APIKey=K1", "AuthScheme=APIKey" }));
        EXPECT_FALSE(dlg.UseOAuth);

        // Cancelled: the lines stay those of the last confirm.
        ui->drive([](QWidget* w) {
            QTest::mouseClick(
                w->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        });
        click(&dlg, "TExcel3");
        EXPECT_EQ(dlg.ConnParams, (QStringList { "APIKey=K1", "AuthScheme=APIKey" }));
        dlg.reject();
    }
    // The kind as a confirmed choice leaves it remembered, the source on the endpoint.
    ui->opened.clear();
    selection::Confirmed remembered;
    remembered.caption = QStringLiteral("CData Connector");
    selection::SelectionSettings().writeConfirmed(false, remembered);
    ep.imp.CDataIndex = 2;
    TSelectDB_DLG again(&ep.imp, false);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.activePage(), selection::Page::CData);
    // The source was restored (its "Test" shows) without asking for a sign-in.
    EXPECT_TRUE(again.findChild<QPushButton*>(QStringLiteral("Button15"))->isVisible());
    EXPECT_TRUE(ui->opened.isEmpty());
    again.reject();
}

} // namespace tselectdbdlgtest

namespace tselectdbdlgresttest {

// "Test" of the "Rest" page asks the server on the page's values for its tables.
TEST(SelectDb, RestTestListsTheServersTables)
{
    tselectdbdlgtest::ensureApp();
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    WebRemoteTableClient::install();
    QTemporaryDir dir;
    remoteserver::RemoteTableServer server(dir.filePath(QStringLiteral("r.db")));
    server.exec(QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER)"));
    tselectdbdlgtest::Endpoint ep(tlOrigine);
    TSelectDB_DLG dlg(&ep.imp, false);
    dlg.show();
    dlg.SpeedButton1Click(15);
    ASSERT_EQ(dlg.activePage(), selection::Page::Rest);
    auto* url = dlg.findChild<QLineEdit*>(QStringLiteral("EURL"));
    auto* port = dlg.findChild<QLineEdit*>(QStringLiteral("EPort"));
    auto* key = dlg.findChild<QLineEdit*>(QStringLiteral("EApyKey"));
    auto* test = dlg.findChild<QPushButton*>(QStringLiteral("Button12"));

    QTest::mouseClick(test, Qt::LeftButton);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, QStringLiteral("Parametri incompleti"));

    url->setText(QStringLiteral("http://127.0.0.1"));
    port->setText(QString::number(server.peer.port()));
    key->setText(server.apiKey);
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Inform);
    EXPECT_EQ(ui->questions().back().text, QStringLiteral("CLIENTI"));

    key->setText(QStringLiteral("wrong-key"));
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(ui->questions().back().text.contains(QStringLiteral("GetTableNames")));
    EXPECT_FALSE(ui->questions().back().text.contains(QStringLiteral("wrong-key")));
    // The endpoint keeps its own connection until Conferma.
    EXPECT_TRUE(ep.imp.ConnessioneRest.isEmpty());
    dlg.reject();
    WebRemoteTableClient::uninstall();
}

} // namespace tselectdbdlgresttest
