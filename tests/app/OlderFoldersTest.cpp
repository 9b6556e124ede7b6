// The first start that finds the folders of the older name, and none of the program's own,
// moves them over once and says so in its start-up notes; a later start, or one that finds
// its own folder already, moves nothing.
#include "app/core/AppShell.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/Lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace olderfolderstest {

using testsupport::writeFile;

namespace {

// A home of its own: the data home, the settings home and the documents folder under it,
// and no variable that gives the user or shared folder.
class OwnHome {
public:
    OwnHome()
    {
        set("HOME", m_dir.path());
        set("XDG_DATA_HOME", data());
        set("XDG_CONFIG_HOME", m_dir.path() + QStringLiteral("/.config"));
        set("CALPURNA_USER_DIR", std::nullopt);
        set("CALPURNA_SHARED_DIR", std::nullopt);
        // The shipped language tables.
        set("CALPURNA_PROGRAM_DIR", std::nullopt);
    }
    ~OwnHome()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
        plat::Lang::setLanguage(QStringLiteral("it"));
    }
    QString data() const { return m_dir.path() + QStringLiteral("/.local/share"); }
    QString docs() const { return m_dir.path() + QStringLiteral("/Documents"); }

private:
    void set(const char* name, std::optional<QString> value)
    {
        m_saved.emplace_back(name,
            qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                            : std::nullopt);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(OlderFolders, MovedOnceAtTheFirstStartAndLogged)
{
    testsupport::ScopedFolders scoped;
    OwnHome home;
    const QString older = home.data() + QStringLiteral("/Brenvale");
    const QString own = home.data() + QStringLiteral("/calpurna");
    // The settings say English: read from the moved folder, they turn the notes English.
    writeFile(older + QStringLiteral("/LOTRAX/lotrax.ini"), "[Main]\nLanguage=en\n");
    writeFile(older + QStringLiteral("/LOTRAX/schedule/log.txt"), "old log\n");
    writeFile(older + QStringLiteral("/Tessiro/restclient.cfg"), "settings\n");
    writeFile(older + QStringLiteral("/REDIDEZE/PRIVATE/PRIVATE.BIN"), "examples\n");
    writeFile(home.docs() + QStringLiteral("/Tessiro/clienti.csv"), "a;b\n");
    // The schedule's user folder, as the schedule editor wrote it for the older folder.
    const QString scheduleKey = QStringLiteral("Software\\Brenvale\\LOTRAX\\");
    plat::SettingsStore(older + QStringLiteral("/Tessiro/registry.ini"))
        .writeString(scheduleKey, QStringLiteral("UserDir"), older + QStringLiteral("/LOTRAX/"));

    AppShell first({});
    first.startUp();
    EXPECT_TRUE(first.startUpWarnings().isEmpty())
        << first.startUpWarnings().join('\n').toStdString();
    EXPECT_EQ(readAll(own + QStringLiteral("/user/lotrax.ini")), "[Main]\nLanguage=en\n");
    EXPECT_EQ(readAll(own + QStringLiteral("/user/schedule/log.txt")), "old log\n");
    EXPECT_EQ(readAll(own + QStringLiteral("/shared/restclient.cfg")), "settings\n");
    EXPECT_EQ(readAll(own + QStringLiteral("/REDIDEZE/PRIVATE/PRIVATE.BIN")), "examples\n");
    EXPECT_EQ(readAll(home.docs() + QStringLiteral("/calpurna/clienti.csv")), "a;b\n");
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_FALSE(QFileInfo::exists(home.docs() + QStringLiteral("/Tessiro")));
    EXPECT_EQ(plat::Lang::language(), "en");
    EXPECT_EQ(plat::SettingsStore(own + QStringLiteral("/shared/registry.ini"))
                  .readString(scheduleKey, QStringLiteral("UserDir")),
        own + QStringLiteral("/user/"));

    const QStringList expected {
        QStringLiteral("Folder moved to the new name: %1/LOTRAX -> %2/user").arg(older, own),
        QStringLiteral("Folder moved to the new name: %1/REDIDEZE -> %2/REDIDEZE").arg(older, own),
        QStringLiteral("Folder moved to the new name: %1/Tessiro -> %2/shared").arg(older, own),
        QStringLiteral("Folder moved to the new name: %1/Tessiro -> %1/calpurna").arg(home.docs()),
    };
    QStringList notes = first.startUpNotes();
    notes.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(notes, sorted);

    // The second start finds its own folders and moves nothing, even where an older one
    // has come back.
    writeFile(older + QStringLiteral("/LOTRAX/lotrax.ini"), "[Main]\nLanguage=it\n");
    AppShell second({});
    second.startUp();
    EXPECT_TRUE(second.startUpNotes().isEmpty());
    EXPECT_EQ(readAll(own + QStringLiteral("/user/lotrax.ini")), "[Main]\nLanguage=en\n");
    EXPECT_TRUE(QFileInfo::exists(older + QStringLiteral("/LOTRAX/lotrax.ini")));
}

TEST(OlderFolders, NothingMovesWhereTheOwnFoldersExist)
{
    testsupport::ScopedFolders scoped;
    OwnHome home;
    const QString older = home.data() + QStringLiteral("/Brenvale");
    const QString own = home.data() + QStringLiteral("/calpurna");
    writeFile(older + QStringLiteral("/LOTRAX/lotrax.ini"), "[Main]\nLanguage=en\n");
    writeFile(own + QStringLiteral("/user/lotrax.ini"), "[Main]\nLanguage=it\n");
    writeFile(home.docs() + QStringLiteral("/Tessiro/vecchio.csv"), "old\n");
    writeFile(home.docs() + QStringLiteral("/calpurna/nuovo.csv"), "new\n");

    AppShell shell({});
    shell.startUp();
    EXPECT_TRUE(shell.startUpNotes().isEmpty());
    EXPECT_TRUE(shell.startUpWarnings().isEmpty());
    EXPECT_EQ(readAll(older + QStringLiteral("/LOTRAX/lotrax.ini")), "[Main]\nLanguage=en\n");
    EXPECT_EQ(readAll(own + QStringLiteral("/user/lotrax.ini")), "[Main]\nLanguage=it\n");
    EXPECT_TRUE(QFileInfo::exists(home.docs() + QStringLiteral("/Tessiro/vecchio.csv")));
    EXPECT_FALSE(QFileInfo::exists(home.docs() + QStringLiteral("/calpurna/vecchio.csv")));
    EXPECT_EQ(plat::Lang::language(), "it");
}

} // namespace olderfolderstest
