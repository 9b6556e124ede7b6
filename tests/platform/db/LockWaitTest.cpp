// The lock wait every connection is opened with: the setting's value (or its default) as
// each server's own lock wait, read back from the server's session, and never a limit on a
// statement's time.

#include "DbTestUtil.h"
#include "common/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/sys/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace lockwaittest {

namespace {

struct WaitCase {
    const char* label;
    const char* driverName;
    const char* server; // nullptr: SQLite
    // The session's lock waits and statement limit, as one row of texts.
    const char* readSql;
    // What it gives with the setting at 3 s and with no setting.
    const char* withThree;
    const char* byDefault;
};

void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.label;
}

const WaitCase kWaits[] = {
    { "SQLite", "SQLite", nullptr, "PRAGMA busy_timeout", "3000", "60000" },
    { "PG", "PG", "PG",
        "SELECT current_setting('lock_timeout'), current_setting('statement_timeout')", "3s|0",
        "1min|0" },
    { "MariaDB", "MySQL", "MARIADB",
        "SELECT @@SESSION.innodb_lock_wait_timeout, @@SESSION.lock_wait_timeout, "
        "@@SESSION.max_statement_time",
        "3|3|0", "60|60|0" },
};

class LockWait : public ::testing::TestWithParam<WaitCase> {
protected:
    QString sessionValues()
    {
        const WaitCase& c = GetParam();
        plat::Connection conn;
        conn.setDriverName(QString::fromLatin1(c.driverName));
        if (m_settings)
            dbtest::applyServer(conn, *m_settings);
        else
            conn.setParamValue(QStringLiteral("Database"), m_dir.filePath(QStringLiteral("w.db")));
        conn.Open();
        QStringList cells;
        const auto rows = conn.queryRows(QString::fromLatin1(c.readSql));
        if (!rows.isEmpty())
            for (const QVariant& v : rows.first())
                cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }

    testsupport::ScopedFolders m_folders;
    QTemporaryDir m_dir;
    std::optional<testsupport::ServerSettings> m_settings;
};

TEST_P(LockWait, TheSettingIsTheServersOwnLockWait)
{
    const WaitCase& c = GetParam();
    if (c.server) {
        m_settings = testsupport::serverSettings(QString::fromLatin1(c.server));
        SKIP_OR_FAIL_WITHOUT(m_settings, c.server);
    }
    EXPECT_EQ(sessionValues(), QString::fromLatin1(c.byDefault));
    plat::SettingsStore store;
    store.writeInteger(
        plat::Connection::lockWaitKeyPath(), plat::Connection::lockWaitValueName(), 3);
    EXPECT_EQ(sessionValues(), QString::fromLatin1(c.withThree));
    // A value that is no wait at all would mean none on some servers: the default holds.
    store.writeInteger(
        plat::Connection::lockWaitKeyPath(), plat::Connection::lockWaitValueName(), 0);
    EXPECT_EQ(sessionValues(), QString::fromLatin1(c.byDefault));
}

INSTANTIATE_TEST_SUITE_P(Drivers, LockWait, ::testing::ValuesIn(kWaits),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.label); });

} // namespace

} // namespace lockwaittest
