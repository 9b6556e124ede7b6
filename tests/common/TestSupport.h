#pragma once
// Fixtures shared by the tests of every area.

#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace testsupport {

// A text of the test's own, in UTF-8.
inline QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// A private folder tree for one test: the user, shared, program and temporary folders of
// the system all point inside it (through their environment overrides) while it lives.
class ScopedFolders {
public:
    ScopedFolders();
    ~ScopedFolders();
    QString root() const { return m_dir.path(); }
    QString user() const;
    QString shared() const;
    QString program() const;
    QString temp() const;

private:
    QTemporaryDir m_dir;
    QHash<QString, QByteArray> m_saved;
};

// Connection settings of one test server, read from the environment that
// `scripts/test-servers env` prints.
struct ServerSettings {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
};

// kind is "PG", "MARIADB" or "FB". Empty when the servers are not running; tests then skip,
// unless CALPURNA_TEST_REQUIRE_SERVERS is set (as scripts/test does), where they fail.
// The database is the test program's own (made on its first use by `scripts/test-servers
// databases`), so that programs run at once never see each other's tables; the processes
// of one program share it.
std::optional<ServerSettings> serverSettings(const QString& kind);

// The source tree's folder of fixtures of one area, e.g. fixturePath("db", "a.csv").
QString fixturePath(const QString& area, const QString& name);

} // namespace testsupport

// Skips the current test when the server is absent and servers are optional; fails it
// when they are required. Use as:
//   auto pg = testsupport::serverSettings("PG");
//   SKIP_OR_FAIL_WITHOUT(pg, "PG");
#define SKIP_OR_FAIL_WITHOUT(settings, kind)                                                       \
    do {                                                                                           \
        if (!(settings)) {                                                                         \
            if (!qEnvironmentVariableIsEmpty("CALPURNA_TEST_REQUIRE_SERVERS"))                     \
                FAIL() << "test server " << (kind) << " is not running";                           \
            GTEST_SKIP() << "test server " << (kind) << " is not running";                         \
        }                                                                                          \
    } while (0)
