// The remote database profile of one of four kinds, through the real window on the Firebird
// test server: the kind's defaults, the connection test listing the tables, a change of kind
// that writes nothing, "Applica" writing the profile with the password sealed and the keys
// another window stored kept, the profile read back into the window with the password left
// out of its box but still used by the test.

#include "connections/ui/TConfigDB.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TRemoteDBConfig.h"
#include "endpoints/ui/EndpointDialogs.h"
#include "platform/crypto/Secrets.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tconfigdbtest {

namespace {

using testsupport::q;

const QByteArray kConfigKey(32, '\x33');

class KindProfile : public ::testing::Test {
protected:
    KindProfile()
    {
        qputenv("CALPURNA_TEST_KIND_PROFILE_BASE", base.path().toUtf8());
        config.EnviromentPath = q("CALPURNA_TEST_KIND_PROFILE_BASE");
        config.EncryptSecret
            = [](const QString& v) { return plat::Secrets::sealText(v, kConfigKey); };
        config.DecryptSecret
            = [](const QString& v) { return plat::Secrets::openText(v, kConfigKey); };
    }
    ~KindProfile() override { qunsetenv("CALPURNA_TEST_KIND_PROFILE_BASE"); }
    QByteArray profileBytes() const
    {
        QFile f(config.ActiveProfile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    testsupport::ScopedFolders folders;
    QTemporaryDir base;
    TRemoteDBConfig config;
};

QStringList memoOf(const TConfigDB& d)
{
    return d.Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(KindProfile, FirebirdProfileTestedAppliedAndReadBack)
{
    const auto fb = testsupport::serverSettings(q("FB"));
    SKIP_OR_FAIL_WITHOUT(fb, "FB");
    {
        // The table is made by scripts/test-servers with the program's database, not here: a
        // table created while other tests change the same database's metadata can wait for
        // minutes.
        plat::Connection c;
        c.setDriverName(q("FB"));
        c.setParamValue(q("Server"), fb->host);
        c.setParamValue(q("Port"), QString::number(fb->port));
        c.setParamValue(q("Database"), fb->database);
        c.setParamValue(q("User_Name"), fb->user);
        c.setParamValue(q("Password"), fb->password);
        c.Open();
        ASSERT_FALSE(c.queryRows(q("SELECT 1 FROM RDB$RELATIONS"
                                   " WHERE RDB$RELATION_NAME = 'CFGDB_PROVA'"))
                         .isEmpty())
            << "table CFGDB_PROVA missing: scripts/test-servers databases makes it";
    }
    // Keys stored in the active profile by the other window: they must survive.
    bool encrypted = false;
    config.SaveProfile(config.ActiveProfile(), { q("DriverID=PG") }, encrypted, q("chiave-ro-012"),
        q("chiave-rw-789"));

    testsupport::ScopedWindowUi ui({ q("TConfigDB") }, registerEndpointDialogs);
    struct Seen {
        int kind = -2;
        QString user, password;
        QStringList memo;
        bool browse = false;
    };
    Seen atStart, oracle;
    QStringList tables;
    bool profileUntouched = false;
    auto typeServer = [&](TConfigDB& d, const QString& password) {
        d.EditDatabase->setText(fb->database);
        d.EditUser->setText(fb->user);
        d.EditPassword->setText(password);
        d.Memo1->setPlainText(q("DriverID=FB\nServer=%1\nPort=%2").arg(fb->host).arg(fb->port));
    };
    const QByteArray before = profileBytes();
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TConfigDB*>(w);
        ASSERT_NE(d, nullptr);
        // A profile of another driver: no kind, the defaults of none, the browse button.
        atStart = { d->Kind(), d->EditUser->text(), d->EditPassword->text(), memoOf(*d),
            d->ButtonBrowse->isVisible() };
        d->ComboBox1->setCurrentIndex(2);
        oracle = { d->Kind(), d->EditUser->text(), d->EditPassword->text(), memoOf(*d),
            d->ButtonBrowse->isVisible() };
        profileUntouched = profileBytes() == before;
        d->ComboBox1->setCurrentIndex(0);
        typeServer(*d, q("sbagliata"));
        QTest::mouseClick(d->ButtonTest, Qt::LeftButton); // refused: told, the window stays
        typeServer(*d, fb->password);
        QTest::mouseClick(d->ButtonTest, Qt::LeftButton);
        tables = qobject_cast<QStringListModel*>(d->GridTables->model())->stringList();
        QTest::mouseClick(d->ButtonApply, Qt::LeftButton);
    });
    EXPECT_TRUE(config.Config());
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(atStart.kind, -1);
    EXPECT_EQ(atStart.user, q("SYSDBA"));
    EXPECT_EQ(atStart.password, q("plumtower")); // the setting's default
    EXPECT_EQ(atStart.memo, QStringList { q("DriverID=FB") });
    EXPECT_TRUE(atStart.browse);
    EXPECT_EQ(oracle.kind, 2);
    EXPECT_EQ(oracle.user, q("SYSTEM"));
    EXPECT_EQ(oracle.password, q("gavel"));
    EXPECT_EQ(oracle.memo,
        (QStringList { q("DriverID=Ora"), q("CharacterSet=UTF8"), q("OSAuthent=No") }));
    EXPECT_FALSE(oracle.browse);
    EXPECT_TRUE(profileUntouched); // a change of kind writes nothing
    EXPECT_TRUE(tables.contains(q("CFGDB_PROVA"))) << tables.join(q(",")).toStdString();
    bool errorTold = false, successTold = false;
    for (const auto& question : ui->questions()) {
        errorTold = errorTold || question.kind == plat::ScriptedUi::Kind::Error;
        successTold = successTold
            || (question.kind == plat::ScriptedUi::Kind::Inform
                && question.text == q("Test eseguito con successo"));
    }
    EXPECT_TRUE(errorTold);
    EXPECT_TRUE(successTold);

    // On disk: the layout by position, the password sealed, the keys kept.
    const QByteArray bytes = profileBytes();
    // (The test server's password is also a part of its database's path.)
    const QStringList stored = TRemoteDBConfig::LoadLines(config.ActiveProfile());
    ASSERT_GE(stored.size(), 3);
    EXPECT_TRUE(stored.at(2).startsWith(q("Password=")));
    EXPECT_FALSE(stored.at(2).contains(fb->password)) << stored.at(2).toStdString();
    EXPECT_FALSE(bytes.contains(("Password=" + fb->password).toUtf8()));
    EXPECT_TRUE(bytes.contains(("\xEF\xBB\xBF" + q("Database=") + fb->database + u'\n').toUtf8()));
    EXPECT_TRUE(bytes.contains(("\nUser_Name=" + fb->user + u'\n').toUtf8()));
    QStringList lines = TRemoteDBConfig::LoadLines(config.ActiveProfile());
    TRemoteDBConfig reread = config;
    reread.CheckApyKey(lines);
    EXPECT_EQ(reread.ApyKeyRead, q("chiave-ro-012"));
    EXPECT_EQ(reread.ApyKey, q("chiave-rw-789"));
    EXPECT_EQ(lines.at(2), q("Password=") + fb->password);
    const TRemoteDBConfig::KindFields f = config.LoadKindProfile();
    EXPECT_EQ(f.database, fb->database);
    EXPECT_EQ(f.user, fb->user);
    EXPECT_EQ(f.password, fb->password);

    // Opened again: Firebird from the profile, the password not in its box, still used.
    int kindAgain = -2;
    QString passwordBox, placeholder;
    QStringList tablesAgain;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TConfigDB*>(w);
        kindAgain = d->Kind();
        passwordBox = d->EditPassword->text();
        placeholder = d->EditPassword->placeholderText();
        QTest::mouseClick(d->ButtonTest, Qt::LeftButton);
        tablesAgain = qobject_cast<QStringListModel*>(d->GridTables->model())->stringList();
        QTest::mouseClick(d->ButtonCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(config.Config());
    EXPECT_EQ(kindAgain, 0);
    EXPECT_TRUE(passwordBox.isEmpty());
    EXPECT_FALSE(placeholder.isEmpty());
    EXPECT_TRUE(tablesAgain.contains(q("CFGDB_PROVA")));
}

} // namespace

} // namespace tconfigdbtest
