#include "platform/rtl/SecretMask.h"

#include <gtest/gtest.h>

namespace {

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(SecretMask, EverySecretNameInAnyCaseAndAnyValueLength)
{
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        { "Password=s3cret", "Password=***" },
        { "connect failed: PWD=x;UID=sa", "connect failed: PWD=***;UID=sa" },
        { "user_name=sa password = ab host=db", "user_name=sa password = *** host=db" },
        { "apiKey=AIzaSyA&x=1", "apiKey=***&x=1" },
        { "{\"refresh_token\": r1}", "{\"refresh_token\": ***}" },
        // A bare "name:" is text, not a setting: statements and prose stay as written.
        { "VALUES (-Nk1, 'key:-Nk1')", "VALUES (-Nk1, 'key:-Nk1')" },
        { "{\"password\":\"p w\",\"email\":\"a@b\"}", "{\"password\":***,\"email\":\"a@b\"}" },
        { "CLIENT_SECRET='abc def'", "CLIENT_SECRET=***" },
        { "ChiaveCriptaggio=1 KEY=k", "ChiaveCriptaggio=1 KEY=***" },
        // Words that only mention a secret, with no value after them, stay.
        { "duplicate key value violates unique constraint",
            "duplicate key value violates unique constraint" },
        { "Key (ID)=(5) already exists", "Key (ID)=(5) already exists" },
        // An ODBC value in braces ends at its closing brace; a doubled one is part of it.
        { "DRIVER=x;PWD={a;b}}c};UID=sa", "DRIVER=x;PWD=***;UID=sa" },
        { "Password={ab cd}", "Password=***" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::maskSecretAssignments(qs(c.text)), qs(c.masked)) << c.text;
}

TEST(SecretMask, ValuesOfSecretParametersAreMaskedWhereverTheyStand)
{
    const QStringList params = { qs("Server=db"), qs("User_Name=sa"), qs("Password=Tr0ub4dor"),
        qs("Token=xy"), qs("Port=5432") };
    EXPECT_EQ(plat::maskSecrets(qs("FATAL: password Tr0ub4dor refused for sa@db:5432"), params),
        qs("FATAL: password *** refused for sa@db:5432"));
    // A short value only where it is a word of its own.
    EXPECT_EQ(plat::maskSecrets(qs("token xy rejected; xyz kept"), params),
        qs("token *** rejected; xyz kept"));
    EXPECT_EQ(plat::maskSecrets(qs("no secret here"), params), qs("no secret here"));
    EXPECT_TRUE(plat::isSecretName(qs("PWD")));
    EXPECT_TRUE(plat::isSecretName(qs("FirebaseApiKey")));
    EXPECT_FALSE(plat::isSecretName(qs("User_Name")));
}

// The secrets used before are masked whole wherever they stand, whatever they hold; a
// password that is also part of a name leaves the name readable.
TEST(SecretMask, RememberedSecretsAreMaskedWholeWhereverTheyStand)
{
    plat::rememberSecrets({ qs("Server=db"), qs("Password=Qz;7 w&v,1"),
        qs("ODBCAdvanced=DSN=a;PWD={Mx;n}}o};UID=u"), qs("User_Name=zeta") });
    plat::rememberSecret(qs("kappa9"));
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        { "Password=Qz;7 w&v,1", "Password=***" },
        { "login failed for Qz;7 w&v,1 at db", "login failed for *** at db" },
        { "DSN=a;PWD={Mx;n}}o};UID=u", "DSN=a;PWD=***;UID=u" },
        { "token kappa9 refused", "token *** refused" },
        { "database kappa9_test, user zeta", "database kappa9_test, user zeta" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::maskSecretAssignments(qs(c.text)), qs(c.masked)) << c.text;
}

} // namespace
