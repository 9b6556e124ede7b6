// The systemd user unit: written, enabled, started and removed in a test folder, with
// systemctl replaced by a recorder (the real one is never run here).
#include "service/core/ServiceUnit.h"
#include "common/TestSupport.h"
#include "platform/rtl/Error.h"
#include "service/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests drive ServiceUnit with its file locations and outside calls swapped out. The fixture
// points two environment variables at subfolders of a temporary folder and puts lambdas in the
// unit's Runner and Privileged hooks, so each command line lands in m_calls. A fixture test
// installs, starts or uninstalls, then compares m_calls with the exact expected sequence and looks
// at the unit file on disk. Tests clear m_calls after a preparing install, so that the comparison
// covers just the step under test. The last test needs no fixture, as it checks a static text
// function.
class UnitFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("CALPURNA_SYSTEMD_USER_DIR");
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // this flag tells TearDown whether to restore or to unset.
        m_hadValue = qEnvironmentVariableIsSet("CALPURNA_SYSTEMD_USER_DIR");
        // Neither this folder nor the shipped one is created here: install has to make its own,
        // and no shipped unit exists until a test writes one.
        m_unitDir = m_dir.path() + QStringLiteral("/systemd/user");
        qputenv("CALPURNA_SYSTEMD_USER_DIR", m_unitDir.toUtf8());
        // The units a package ships, in a folder of the test's own.
        m_shippedDir = m_dir.path() + QStringLiteral("/shipped");
        qputenv("CALPURNA_SYSTEMD_SHIPPED_DIR", m_shippedDir.toUtf8());
        // Records the program and its arguments as one line joined by blanks, such as "systemctl
        // --user daemon-reload". Output and exit code are read from the members at call time, so a
        // test can still change them after SetUp.
        m_unit.Runner = [this](const QString& program, const QStringList& args, QString* output) {
            m_calls << (QStringList { program } + args).join(QLatin1Char(' '));
            if (output)
                *output = m_output;
            return m_exitCode;
        };
        // Fixed to false so that the outcome does not depend on the account the tests run under;
        // install refuses when this returns true.
        m_unit.Privileged = [] { return false; };
    }
    void TearDown() override
    {
        if (m_hadValue)
            qputenv("CALPURNA_SYSTEMD_USER_DIR", m_saved);
        else
            qunsetenv("CALPURNA_SYSTEMD_USER_DIR");
        qunsetenv("CALPURNA_SYSTEMD_SHIPPED_DIR");
    }

    QString unitText() const
    {
        QFile f(ServiceUnit::unitPath());
        // An ASSERT would not compile in a function that returns a value. If the open fails, the
        // text is empty and the callers' contains checks fail too.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    testsupport::ScopedFolders m_folders;
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_hadValue = false;
    QString m_unitDir;
    QString m_shippedDir;
    ServiceUnit m_unit;
    QStringList m_calls;
    QString m_output;
    // Zero counts as success for every recorded command.
    int m_exitCode = 0;
};

TEST_F(UnitFolder, InstallWritesAndEnablesTheUserUnit)
{
    EXPECT_EQ(ServiceUnit::unitPath(), m_unitDir + QStringLiteral("/calpurna-schedule.service"));
    // The blank in the folder name shows that the path is quoted in ExecStart, since systemd would
    // otherwise split it into two words.
    m_unit.install(QStringLiteral("/opt/cal purna/bin/calpurna-schedule"));
    EXPECT_TRUE(ServiceUnit::isInstalled());
    // The reload comes first so that systemd knows the new file before it is asked to enable it.
    EXPECT_EQ(m_calls,
        (QStringList { QStringLiteral("systemctl --user daemon-reload"),
            QStringLiteral("systemctl --user enable calpurna-schedule.service") }));
    const QString text = unitText();
    EXPECT_TRUE(
        text.contains(QLatin1String("ExecStart=\"/opt/cal purna/bin/calpurna-schedule\" run\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("WantedBy=default.target")));
    EXPECT_FALSE(text.contains(QLatin1String("User="))); // a user unit runs as its user
    // The service is told the folders this user's program uses.
    EXPECT_TRUE(
        text.contains(QStringLiteral("Environment=\"CALPURNA_USER_DIR=%1\"").arg(m_folders.user())))
        << text.toStdString();
}

// A unit of the name an earlier version used is stopped, disabled and removed by the install,
// so that two schedulers never run the same schedule; without one nothing more is asked.
TEST_F(UnitFolder, InstallRemovesTheUnitOfTheOlderName)
{
    const QString older = m_unitDir + QStringLiteral("/TessiroSchedule.service");
    struct Case {
        bool olderPresent;
        QStringList calls;
    };
    const Case cases[] = {
        { true,
            { QStringLiteral("systemctl --user disable --now TessiroSchedule.service"),
                QStringLiteral("systemctl --user daemon-reload"),
                QStringLiteral("systemctl --user enable calpurna-schedule.service") } },
        { false,
            { QStringLiteral("systemctl --user daemon-reload"),
                QStringLiteral("systemctl --user enable calpurna-schedule.service") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.olderPresent);
        // Removes what the previous case wrote, so that the existence check at the end proves this
        // round's install.
        QFile::remove(ServiceUnit::unitPath());
        m_calls.clear();
        if (c.olderPresent) {
            // The first case runs before any install, so the folder may not be there yet.
            ASSERT_TRUE(QDir().mkpath(m_unitDir));
            QFile f(older);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Service]\nExecStart=/old/CalpurnaSchedule run\n");
        }
        m_unit.install(QStringLiteral("/usr/bin/calpurna-schedule"));
        EXPECT_EQ(m_calls, c.calls);
        EXPECT_FALSE(QFileInfo::exists(older));
        EXPECT_TRUE(QFileInfo::exists(m_unitDir + QStringLiteral("/calpurna-schedule.service")));
    }
}

TEST_F(UnitFolder, UninstallStopsDisablesAndRemoves)
{
    m_unit.install(QStringLiteral("/usr/bin/calpurna-schedule"));
    m_calls.clear();
    m_unit.uninstall();
    EXPECT_FALSE(QFileInfo::exists(ServiceUnit::unitPath()));
    // With --now, disable also stops the running service, so no separate stop is expected.
    EXPECT_EQ(m_calls,
        (QStringList { QStringLiteral("systemctl --user disable --now calpurna-schedule.service"),
            QStringLiteral("systemctl --user daemon-reload") }));
    // With the file gone and no shipped unit present, a second uninstall has nothing to act on and
    // throws.
    EXPECT_THROW(m_unit.uninstall(), plat::Error);
}

TEST_F(UnitFolder, StartNeedsTheUnit)
{
    EXPECT_THROW(m_unit.start(), plat::Error);
    // The missing unit is noticed before systemctl is asked anything.
    EXPECT_TRUE(m_calls.isEmpty());
    m_unit.install(QStringLiteral("/usr/bin/calpurna-schedule"));
    m_calls.clear();
    m_unit.start();
    EXPECT_EQ(m_calls,
        QStringList { QStringLiteral("systemctl --user start calpurna-schedule.service") });
}

// The unit the package ships is enabled when it starts this program and the folders are the
// usual ones: a unit written before, which would hide it, goes. Otherwise the install writes
// its own unit, as without the package.
TEST_F(UnitFolder, InstallEnablesTheShippedUnitWhenItFits)
{
    struct Case {
        const char* name;
        const char* program;
        bool folderVariables;
        bool shipped; // the shipped unit is enabled, no unit file is written
    };
    // Each later row breaks one condition of the first: the second row names another program, the
    // third leaves the folder variables set.
    const Case cases[] = {
        { "shipped", "/usr/bin/calpurna-schedule", false, true },
        { "another program", "/opt/calpurna/bin/calpurna-schedule", false, false },
        { "moved folders", "/usr/bin/calpurna-schedule", true, false },
    };
    ASSERT_TRUE(QDir().mkpath(m_shippedDir));
    {
        // The inner block closes the file, which flushes the text to disk before install looks at
        // it.
        QFile f(m_shippedDir + QStringLiteral("/calpurna-schedule.service"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Service]\nExecStart=/usr/bin/calpurna-schedule run\n");
    }
    const char* const variables[]
        = { "CALPURNA_USER_DIR", "CALPURNA_SHARED_DIR", "CALPURNA_PROGRAM_DIR", "XDG_DATA_HOME" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A unit an earlier "-install" wrote, with the folders this test moved.
        m_unit.install(QStringLiteral("/usr/bin/calpurna-schedule"));
        ASSERT_TRUE(QFileInfo::exists(ServiceUnit::unitPath()));
        m_calls.clear();
        QList<QPair<const char*, QByteArray>> saved;
        if (!c.folderVariables)
            for (const char* v : variables)
                if (qEnvironmentVariableIsSet(v)) {
                    // Variables that were unset are not noted, so the restore below does not
                    // create them as empty ones.
                    saved.append({ v, qgetenv(v) });
                    qunsetenv(v);
                }
        EXPECT_EQ(ServiceUnit::usesShippedUnit(QString::fromUtf8(c.program)), c.shipped);
        m_unit.install(QString::fromUtf8(c.program));
        // The next round's preparing install needs these variables back, otherwise it would pick
        // the shipped unit and write no file.
        for (const auto& [name, value] : saved)
            qputenv(name, value);
        EXPECT_EQ(QFileInfo::exists(ServiceUnit::unitPath()), !c.shipped);
        const QStringList enable { QStringLiteral("systemctl --user daemon-reload"),
            QStringLiteral("systemctl --user enable calpurna-schedule.service") };
        // The leftover user unit is disabled first, giving three calls. In the other rows it is
        // overwritten in place, so just the reload and the enable are seen.
        if (c.shipped) {
            EXPECT_EQ(m_calls,
                QStringList {
                    QStringLiteral("systemctl --user disable --now calpurna-schedule.service") }
                    + enable);
        } else {
            EXPECT_EQ(m_calls, enable);
            EXPECT_TRUE(unitText().contains(
                QStringLiteral("ExecStart=\"%1\" run").arg(QString::fromUtf8(c.program))));
        }
        // After the last round this leaves the shipped unit as the sole one for the uninstall
        // below.
        QFile::remove(ServiceUnit::unitPath());
    }
    // Uninstalling a shipped unit disables it and leaves the package's file.
    m_calls.clear();
    m_unit.uninstall();
    EXPECT_EQ(m_calls,
        (QStringList { QStringLiteral("systemctl --user disable --now calpurna-schedule.service"),
            QStringLiteral("systemctl --user daemon-reload") }));
    EXPECT_TRUE(QFileInfo::exists(ServiceUnit::shippedUnitPath()));
}

TEST_F(UnitFolder, AFailingSystemctlIsReported)
{
    // The first command of an install, the reload, then fails; the error must carry both the
    // command and what it printed.
    m_exitCode = 1;
    m_output = QStringLiteral("Failed to connect to bus");
    try {
        m_unit.install(QStringLiteral("/usr/bin/calpurna-schedule"));
        FAIL() << "no error";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Failed to connect to bus"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("daemon-reload"))) << e.what();
    }
}

TEST_F(UnitFolder, ProgramPathsThatCannotBeKeptAreRefused)
{
    // A relative path is refused.
    EXPECT_THROW(m_unit.install(QStringLiteral("calpurna-schedule")), plat::Error);
    // The line break would end the ExecStart line and turn the rest into a directive of its own.
    EXPECT_THROW(m_unit.install(QStringLiteral("/tmp/a\nExecStartPre=/bin/evil")), plat::Error);
    // Both refusals come before a file is written or a command is run.
    EXPECT_FALSE(ServiceUnit::isInstalled());
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST_F(UnitFolder, TheSuperuserCannotInstall)
{
    m_unit.Privileged = [] { return true; };
    EXPECT_THROW(m_unit.install(QStringLiteral("/usr/bin/calpurna-schedule")), plat::Error);
    EXPECT_FALSE(ServiceUnit::isInstalled());
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST(ServiceUnitText, WordsAreQuotedForTheUnitFile)
{
    struct Case {
        const char* word;
        // True for a word of a command line, where a dollar sign is doubled as well; false for an
        // Environment assignment, where it stays single.
        bool exec;
        const char* quoted;
    };
    // Quotes and backslashes get a backslash, and a percent sign is doubled because systemd
    // expands specifiers in both places. So /x/100%/$HOME becomes "/x/100%%/$$HOME" for a command,
    // but keeps $HOME in an assignment, where systemd does not substitute variables.
    const Case cases[] = {
        { "/usr/bin/a b", true, "\"/usr/bin/a b\"" },
        { "/x/\"q\"\\z", true, "\"/x/\\\"q\\\"\\\\z\"" },
        { "/x/100%/$HOME", true, "\"/x/100%%/$$HOME\"" },
        { "A=/x/100%/$HOME", false, "\"A=/x/100%%/$HOME\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ServiceUnit::quoteWord(QString::fromUtf8(c.word), c.exec), QString::fromUtf8(c.quoted))
            << c.word;
}

} // namespace
