// The routines of the remote database profile on their own: which lines are secret, the
// masked display, sealing once, the keys taken out of stored lines, the folder.

#include "endpoints/core/TRemoteDBConfig.h"
#include "common/TestSupport.h"
#include "platform/crypto/Secrets.h"
#include "platform/rtl/Error.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tremotedbconfigtest {

using testsupport::q;

namespace {

const QByteArray kKey(32, '\x21');

// The hooks are set on each object, so a test that needs sealing starts from this profile, while a
// plain TRemoteDBConfig has none. Both hooks use the same key, so what one seals the other can
// open.
TRemoteDBConfig sealed()
{
    TRemoteDBConfig c;
    c.EncryptSecret = [](const QString& v) { return plat::Secrets::sealText(v, kKey); };
    c.DecryptSecret = [](const QString& v) { return plat::Secrets::openText(v, kKey); };
    return c;
}

TEST(TRemoteDBConfig, SecretLinesWhereverTheNameHoldsASecretWord)
{
    // The start is the index just after the equal sign, or -1 for a line that is not secret.
    // "NewPassword=" has 11 letters and the sign, hence 12. "Secret=" gives 7, its own length: an
    // empty value still counts as secret. Only the name is searched, whatever its case, so a path
    // holding "password" does not match.
    struct Case {
        const char* line;
        int start;
    };
    const Case cases[] = {
        { "Password=abc", 9 },
        { "password=abc", 9 },
        { "NewPassword=abc", 12 },
        { "OldPwd=x", 7 },
        { "ApiKey=k", 7 },
        { "Secret=", 7 },
        { "User_Name=mario", -1 },
        { "Database=C:\\password.fdb", -1 },
        { "no equal sign", -1 },
        { "=value", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRemoteDBConfig::SecretValueStart(q(c.line)), c.start) << c.line;
}

TEST(TRemoteDBConfig, MaskedDisplaySealingOnceAndKeysTakenOut)
{
    // Each value is masked with as many asterisks as it has letters: "Segreta" shows seven, "Due"
    // three.
    const QStringList plain = { q("Database=db"), q("password=Segreta"), q("NewPassword=Due"),
        q("Password="), q("Server=host") };
    QStringList shown;
    TRemoteDBConfig::CheckLoadConfig(plain, &shown, true);
    EXPECT_EQ(shown,
        (QStringList { q("Database=db"), q("password=*******"), q("NewPassword=***"),
            q("Password="), q("Server=host") }));
    TRemoteDBConfig::CheckLoadConfig(plain, nullptr, true); // nothing to do, no crash
    // The list still holds the five masked lines here; the call replaces them rather than adding
    // to them.
    TRemoteDBConfig::CheckLoadConfig(plain, &shown, false);
    EXPECT_EQ(shown, plain);

    TRemoteDBConfig c = sealed();
    QStringList lines = plain;
    bool encrypted = false;
    c.CheckSaveConfig(lines, encrypted);
    EXPECT_TRUE(encrypted);
    const QStringList once = lines;
    c.CheckSaveConfig(lines, encrypted);
    EXPECT_EQ(lines, once); // sealed only once
    EXPECT_FALSE(lines.join(u'\n').contains(q("Segreta")));
    EXPECT_FALSE(lines.join(u'\n').contains(q("=Due")));
    EXPECT_EQ(lines.at(3), q("Password=")); // an empty value stays empty
    EXPECT_TRUE(lines.at(1).startsWith(q("password=")));

    // The password lines are still sealed at this point, so the comparison with the plain lines
    // shows that CheckApyKey opens them too, besides taking out the two key lines. The write key
    // lands in ApyKey.
    lines << q("QVApyKeyRead=") + c.EncryptSecret(q("ro"))
          << q("QVApyKeyWrite=") + c.EncryptSecret(q("rw"));
    c.CheckApyKey(lines);
    EXPECT_EQ(lines, plain);
    EXPECT_EQ(c.ApyKeyRead, q("ro"));
    EXPECT_EQ(c.ApyKey, q("rw"));

    // These values were never sealed and no hooks exist: the static routine drops the lines by
    // name without opening them.
    QStringList withKeys = { q("a=1"), q("QVApyKeyRead=x"), q("QVApyKeyWrite=y") };
    TRemoteDBConfig::DeleteApyKey(withKeys);
    EXPECT_EQ(withKeys, QStringList { q("a=1") });
}

TEST(TRemoteDBConfig, WithoutTheSecretsHooksNothingSecretIsSealedOrOpened)
{
    TRemoteDBConfig c;
    QStringList lines = { q("Password=abc") };
    bool encrypted = false;
    // The throw must leave both arguments as they were, so a caller never holds half-sealed lines.
    EXPECT_THROW(c.CheckSaveConfig(lines, encrypted), plat::Error);
    EXPECT_FALSE(encrypted);
    EXPECT_EQ(lines, QStringList { q("Password=abc") });
    EXPECT_THROW(c.CheckApyKey(lines), plat::Error);
}

TEST(TRemoteDBConfig, TheFolderUnderTheVariableTheMakerAndTheSubFolder)
{
    qputenv("CALPURNA_TEST_RDB_BASE", "/tmp/base");
    TRemoteDBConfig c;
    // This field takes the name of an environment variable, not a path; the folder is built from
    // the variable's value.
    c.EnviromentPath = q("CALPURNA_TEST_RDB_BASE");
    EXPECT_EQ(c.ProfileFolder(), q("/tmp/base/calpurna"));
    EXPECT_EQ(c.ActiveProfile(), q("/tmp/base/calpurna/DovelConfig.txt"));
    EXPECT_EQ(c.KeyFile(), q("/tmp/base/calpurna/RestServerApyKey.api"));
    c.INIForder = q("LOTRAX");
    EXPECT_EQ(c.NamedProfile(q("Prod")), q("/tmp/base/calpurna/LOTRAX/Prod.prf"));
    // A name that would climb out of the folder gives an empty string, so callers must check for
    // that before using the path.
    EXPECT_EQ(c.NamedProfile(q("../x")), QString());
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    qunsetenv("CALPURNA_TEST_RDB_BASE");
}

} // namespace

} // namespace tremotedbconfigtest
