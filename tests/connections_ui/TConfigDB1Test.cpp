// The remote database profile: the connection's lines typed in the parameter editor of the
// real window, the two keys typed, the profile saved as the active one and under a name,
// the files read back from disk with no secret in clear, then reread into the lines and
// the keys; a profile made active with the key file beside it; names that would leave the
// folder, and a profile with no cipher assigned, refused.

#include "connections/ui/TConfigDB1.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TRemoteDBConfig.h"
#include "endpoints/ui/EndpointDialogs.h"
#include "platform/crypto/Secrets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tconfigdb1test {

namespace {

using testsupport::q;

// One fixed 32-byte key shared by all the configurations in these tests, so that what one of them
// seals another can open.
const QByteArray kConfig1Key(32, '\x5a');

// Assigns the two hooks through which a configuration seals and opens its secrets. A configuration
// that has not been through here has no cipher, which the last test uses on purpose.
void sealWithTestKey(TRemoteDBConfig& config)
{
    config.EncryptSecret = [](const QString& v) { return plat::Secrets::sealText(v, kConfig1Key); };
    config.DecryptSecret = [](const QString& v) { return plat::Secrets::openText(v, kConfig1Key); };
}

// A file that cannot be opened gives the same empty result as an empty one, so a caller looking
// for something absent must first check that there are bytes at all.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The order matters: the lines read back from a profile are compared with this list as a whole.
const QStringList kLines = { q("DriverID=PG"), q("Database=magazzino"), q("User_Name=mario"),
    q("Password=Segreta123"), q("NewPassword=Ancora456"), q("Server=127.0.0.1") };
// The texts that must not appear in a written file: the two password values of kLines and the two
// keys typed or saved in the tests. A changed or added secret has to be changed here too, or the
// search would miss it.
const char* const kSecrets[] = { "Segreta123", "Ancora456", "chiave-rw-789", "chiave-ro-012" };

class RemoteProfile : public ::testing::Test {
protected:
    RemoteProfile()
    {
        // EnviromentPath holds the name of an environment variable and not a path; the variable
        // points to this test's temporary folder. With Server1 as the subfolder, the files end up
        // in calpurna/Server1 under it.
        qputenv("CALPURNA_TEST_PROFILE_BASE", base.path().toUtf8());
        config.EnviromentPath = q("CALPURNA_TEST_PROFILE_BASE");
        config.INIForder = q("Server1");
        sealWithTestKey(config);
    }
    // The environment belongs to the whole process, so the variable is removed before another test
    // can find a deleted folder in it.
    ~RemoteProfile() override { qunsetenv("CALPURNA_TEST_PROFILE_BASE"); }
    void expectNoSecretIn(const QString& path)
    {
        const QByteArray bytes = bytesOf(path);
        // Without this check a missing file would pass the search below, as it contains no secret
        // either.
        ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
        for (const char* secret : kSecrets)
            EXPECT_FALSE(bytes.contains(secret)) << secret << " in " << path.toStdString();
        // Masks out the read bits of the group and of others, and requires that neither is set.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
            QFile::Permissions());
    }
    testsupport::ScopedFolders folders;
    QTemporaryDir base;
    TRemoteDBConfig config;
};

// Types the lines into the parameter editor the window opens, one row each, and confirms.
void typeInEditor(const QStringList& lines)
{
    // To be called before the click that opens the editor: the click does not return until that
    // modal window closes, and the timer fires inside the editor's own event loop. The lines are
    // captured by value because this function has returned by then.
    QTimer::singleShot(0, [lines] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->objectName(), q("ConnEditor"));
        auto* grid = w->findChild<QTableWidget*>(q("ParamGrid"));
        ASSERT_NE(grid, nullptr);
        for (const QString& line : lines) {
            // The last row is the one to fill. It is counted anew for each line, so the grid must
            // offer another row once the name has been set.
            const int row = grid->rowCount() - 1;
            const qsizetype eq = line.indexOf(u'=');
            grid->item(row, 1)->setText(line.mid(eq + 1));
            grid->item(row, 0)->setText(line.left(eq));
        }
        w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

TEST_F(RemoteProfile, SavedAndRereadWithNoSecretInClearOnDisk)
{
    testsupport::ScopedWindowUi ui({ q("TConfigDB1") }, registerEndpointDialogs);
    // Queued in advance for the name that Button2 asks for. It becomes the file Produzione.prf.
    ui->answerText(q("Produzione"));
    QString memo;
    bool keysMasked = false;
    bool stayedAfterNamedSave = false;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TConfigDB1*>(w);
        ASSERT_NE(d, nullptr);
        typeInEditor(kLines);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        memo = d->Memo1->toPlainText();
        keysMasked = d->Edit1->echoMode() == QLineEdit::Password
            && d->Edit2->echoMode() == QLineEdit::Password;
        QTest::keyClicks(d->Edit1, q("chiave-rw-789"));
        QTest::keyClicks(d->Edit2, q("chiave-ro-012"));
        QTest::mouseClick(d->Button2, Qt::LeftButton); // "Salva come profilo"
        stayedAfterNamedSave = d->isVisible();
        QTest::mouseClick(d->Button3, Qt::LeftButton); // "Salve e attiva profilo"
    });
    EXPECT_TRUE(config.Config1(nullptr, q("Profilo server")));
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    EXPECT_TRUE(stayedAfterNamedSave);
    EXPECT_TRUE(keysMasked);
    // The memo shows every secret masked.
    EXPECT_FALSE(memo.contains(q("Segreta123")));
    EXPECT_FALSE(memo.contains(q("Ancora456")));
    // One star for each character: ten for Segreta123 and nine for Ancora456. The NewPassword line
    // has too few stars to satisfy this check in place of the Password line.
    EXPECT_TRUE(memo.contains(q("Password=**********")));
    EXPECT_TRUE(memo.contains(q("NewPassword=*********")));
    EXPECT_TRUE(memo.contains(q("User_Name=mario")));
    EXPECT_EQ(config.ApyKey, q("chiave-rw-789"));
    EXPECT_EQ(config.ApyKeyRead, q("chiave-ro-012"));

    const QString folder = QDir(base.path()).filePath(q("calpurna/Server1"));
    EXPECT_EQ(config.ActiveProfile(), QDir(folder).filePath(q("DovelConfig.txt")));
    const QString named = QDir(folder).filePath(q("Produzione.prf"));
    // The named profile and the active one must meet the same conditions, as both were saved from
    // the same window.
    for (const QString& path : { config.ActiveProfile(), named }) {
        SCOPED_TRACE(path.toStdString());
        expectNoSecretIn(path);
        const QByteArray bytes = bytesOf(path);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.contains("\nUser_Name=mario\n"));
        // The newline in front ties the match to the start of a line; otherwise the NewPassword
        // line would satisfy the search for Password.
        EXPECT_TRUE(bytes.contains("\nPassword="));
        EXPECT_TRUE(bytes.contains("\nNewPassword="));
        EXPECT_TRUE(bytes.contains("\nQVApyKeyRead="));
        EXPECT_TRUE(bytes.contains("\nQVApyKeyWrite="));

        // Reread: the lines as typed, the keys out of them.
        TRemoteDBConfig again;
        sealWithTestKey(again);
        QStringList lines = TRemoteDBConfig::LoadLines(path);
        // Works on the list in place: it opens the sealed values, moves the two keys into the
        // configuration and takes their lines out, which leaves the six lines as typed.
        again.CheckApyKey(lines);
        EXPECT_EQ(lines, kLines);
        EXPECT_EQ(again.ApyKey, q("chiave-rw-789"));
        EXPECT_EQ(again.ApyKeyRead, q("chiave-ro-012"));
    }

    // The window opened again reads the active profile: the secrets stay masked, the keys
    // are not put back in their boxes, and a save keeps them.
    QString memoAgain, box1, box2;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TConfigDB1*>(w);
        memoAgain = d->Memo1->toPlainText();
        box1 = d->Edit1->text();
        box2 = d->Edit2->text();
        // Lines() returns the real values while the memo shows them masked, so a save from this
        // window does not write stars.
        EXPECT_EQ(d->Lines(), kLines);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
    });
    // Cleared before the window opens, so the keys found after the save must have been read from
    // the active profile.
    config.ApyKey.clear();
    config.ApyKeyRead.clear();
    EXPECT_TRUE(config.Config1(nullptr, QString()));
    EXPECT_FALSE(memoAgain.contains(q("Segreta123")));
    EXPECT_TRUE(box1.isEmpty());
    EXPECT_TRUE(box2.isEmpty());
    EXPECT_EQ(config.ApyKey, q("chiave-rw-789"));
    EXPECT_EQ(config.ApyKeyRead, q("chiave-ro-012"));
    expectNoSecretIn(config.ActiveProfile());
}

TEST_F(RemoteProfile, OpeningAProfileTakesTheKeyFileBesideIt)
{
    bool encrypted = false;
    const QString named = config.NamedProfile(q("Prova"));
    config.SaveProfile(named, kLines, encrypted, QString(), QString());
    TRemoteDBConfig other;
    other.EnviromentPath = config.EnviromentPath;
    other.INIForder = q("Altro");
    sealWithTestKey(other);
    // No key file beside it: the profile alone, the keys unchanged.
    other.ApyKey = q("resta");
    ASSERT_TRUE(other.OpenProfile(named));
    EXPECT_EQ(other.ApyKey, q("resta"));
    EXPECT_EQ(TRemoteDBConfig::LoadLines(other.ActiveProfile()), TRemoteDBConfig::LoadLines(named));
    EXPECT_FALSE(other.OpenProfile(config.NamedProfile(q("Assente"))));

    // The key file, sealed, beside the profile: both keys; the copy is sealed too.
    config.SaveKeyFile(q("chiave-rw-789"), q("chiave-ro-012"));
    expectNoSecretIn(config.KeyFile());
    // The key file is looked for by the profile's own name in the same folder, so Prova.prf takes
    // its keys from Prova.api.
    ASSERT_TRUE(QFile::copy(config.KeyFile(), QFileInfo(named).absolutePath() + q("/Prova.api")));
    ASSERT_TRUE(other.OpenProfile(named));
    EXPECT_EQ(other.ApyKey, q("chiave-rw-789"));
    EXPECT_EQ(other.ApyKeyRead, q("chiave-ro-012"));
    expectNoSecretIn(other.KeyFile());
    QStringList lines = TRemoteDBConfig::LoadLines(other.ActiveProfile());
    other.CheckApyKey(lines);
    EXPECT_EQ(lines, kLines);
}

TEST_F(RemoteProfile, NamesThatLeaveTheFolderAndProfilesWithoutACipherAreRefused)
{
    // A refused name gives an empty path. The list covers steps up and down the folders, a drive
    // path, and names with nothing in them, while a space inside a name is allowed.
    for (const char* bad : { "../fuori", "a/b", "..", "", "   ", "c:\\x" })
        EXPECT_TRUE(config.NamedProfile(q(bad)).isEmpty()) << bad;
    EXPECT_FALSE(config.NamedProfile(q("Produzione 2")).isEmpty());

    testsupport::ScopedWindowUi ui({ q("TConfigDB1") }, registerEndpointDialogs);
    ui->answerText(q("../fuori"));
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TConfigDB1*>(w);
        d->setLines(kLines);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        // The refused name leaves the window open, so it has to be closed with Button4, and
        // Config1 then returns false.
        QTest::mouseClick(d->Button4, Qt::LeftButton);
    });
    EXPECT_FALSE(config.Config1(nullptr, QString()));
    // From calpurna/Server1 the name "../fuori" would lead to calpurna/fuori.prf, so that is where
    // a stray file would be.
    EXPECT_FALSE(QFileInfo::exists(QDir(base.path()).filePath(q("calpurna/fuori.prf"))));
    EXPECT_FALSE(QFileInfo::exists(config.ActiveProfile()));

    // Without the secrets hooks nothing is written.
    TRemoteDBConfig bare;
    bare.EnviromentPath = config.EnviromentPath;
    bool stayed = false;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TConfigDB1*>(w);
        d->setLines(kLines);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        // Read before Button4 closes the window: a save that could not seal the secrets must leave
        // the window open with the user's lines still in it.
        stayed = d->isVisible();
        QTest::mouseClick(d->Button4, Qt::LeftButton);
    });
    EXPECT_FALSE(bare.Config1(nullptr, QString()));
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(QFileInfo::exists(bare.ActiveProfile()));
    bool errorTold = false;
    for (const auto& question : ui->questions())
        errorTold = errorTold || question.kind == plat::ScriptedUi::Kind::Error;
    EXPECT_TRUE(errorTold);
}

} // namespace

} // namespace tconfigdb1test
