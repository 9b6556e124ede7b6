// The history copies of a saved project: their names, pruning by age whatever the folder
// listing says, rule files left alone, copies readable by their owner only, and putting a
// copy back (or failing to, with the project file unchanged).

#include "common/TestSupport.h"
#include "platform/rtl/Error.h"
#include "project/core/ProjectHistoryFolder.h"
#include "tools/core/THistoryCore.h"
#include "tools/core/THistoryQVBrenvale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace historytest {

using testsupport::q;

namespace {

// A failed assertion leaves only this helper, not the calling test, which goes on to its own
// checks.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // The tests put copies into history folders that do not exist yet, and opening a file does not
    // create its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as no bytes, so a comparison with the expected content fails
// instead of stopping the run.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Call it after the content is written, since writing sets the modification time again.
void setAge(const QString& path, const QDateTime& at)
{
    QFile f(path);
    // Opened for reading and writing because opening for writing alone would empty the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
}

} // namespace

TEST(History, CopyNamesHaveNoLeadingZerosAndAYearOfTwoDigits)
{
    struct Row {
        QDateTime at;
        const char* name;
    };
    // Day and month are written without padding, the time with it: 5 March 2026 at 09:04:00.007
    // gives "5326_090400007". Such a date cannot be read back for certain, as 1 November and 11
    // January 2026 both give "11126", so the age of a copy has to come from the file time.
    const Row rows[] = {
        { QDateTime(QDate(2026, 12, 14), QTime(14, 30, 5, 123)), "Vendite141226_143005123.tsp" },
        { QDateTime(QDate(2026, 3, 5), QTime(9, 4, 0, 7)), "Vendite5326_090400007.tsp" },
        { QDateTime(QDate(2031, 1, 1), QTime(0, 0, 0, 0)), "Vendite1131_000000000.tsp" },
    };
    for (const Row& r : rows)
        EXPECT_EQ(THistoryQVBrenvale::CopyName(q("Vendite"), r.at), q(r.name));
}

TEST(History, TheFolderIsNamedByThePartBeforeTheFirstDot)
{
    EXPECT_EQ(ProjectHistoryFolder::of(q("/dati/Vendite.tsp")), q("/dati/history/Vendite"));
    // Projects that differ only after the first dot share one folder.
    EXPECT_EQ(ProjectHistoryFolder::of(q("/dati/Vendite.2026.tsp")), q("/dati/history/Vendite"));
    EXPECT_EQ(ProjectHistoryFolder::of(q("/dati/Vendite")), q("/dati/history/Vendite"));
    // A name that starts with a dot keeps its copies apart from every other project's.
    EXPECT_EQ(ProjectHistoryFolder::of(q("/dati/.tsp")), q("/dati/history/.tsp"));
    EXPECT_TRUE(ProjectHistoryFolder::of(QString()).isEmpty());
}

TEST(History, EverySaveMakesACopyReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    // The second dot shows that the copy goes into the folder named by the first part only,
    // "Vendite".
    const QString project = dir.filePath(q("Vendite.2026.tsp"));
    writeFile(project, "progetto");
    THistoryQVBrenvale history;
    const QString copy = history.History(project);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(
        QFileInfo(copy).absolutePath(), QDir(dir.filePath(q("history/Vendite"))).absolutePath());
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(q("Vendite")));
    EXPECT_EQ(readFile(copy), QByteArray("progetto"));
    // The mask covers reading and writing by the group and by everyone else; a single one of these
    // bits left on the copy fails the check.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(copy).permissions() & others);
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFileDevice::ReadOwner);
    // No project file, no copy and no folder.
    EXPECT_TRUE(history.History(dir.filePath(q("Assente.tsp"))).isEmpty());
    // The folder must not be created before the project file is known to exist, or a mistyped path
    // would leave an empty one behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(q("history/Assente"))));
}

TEST(History, PruningRemovesTheOldestCopiesWhateverTheirNamesAndLeavesRuleFiles)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(q("Vendite.tsp"));
    writeFile(project, "nuovo");
    const QString folder = dir.filePath(q("history/Vendite"));
    // Names in one order, ages in another: by name "Vendite1..." sorts before "Vendite9...",
    // yet the copy of 9 December is older than the one of 10 December.
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    struct Copy {
        const char* name;
        // Days added to a base 30 days ago, so a larger number means a newer copy: 7 is 23 days
        // old and 10 is 20 days old.
        int ageDays;
    };
    const Copy copies[] = {
        { "Vendite101226_080000000.tsp", 9 }, // 10 December
        { "Vendite91226_080000000.tsp", 8 }, // 9 December
        { "Vendite111226_080000000.tsp", 10 }, // 11 December
        { "Vendite81226_080000000.tsp", 7 }, // 8 December
    };
    for (const Copy& c : copies) {
        writeFile(QDir(folder).filePath(q(c.name)), "vecchio");
        setAge(QDir(folder).filePath(q(c.name)), base.addDays(c.ageDays));
    }
    // The rule file gets the oldest time of all, so it would be the first to go if pruning counted
    // every file in the folder.
    writeFile(QDir(folder).filePath(q("Clienti.rts")), "regole");
    setAge(QDir(folder).filePath(q("Clienti.rts")), base);

    THistoryQVBrenvale history;
    // Set before the save, because History both copies and prunes. The limit includes the new
    // copy: four old ones and the new one make five, so the two oldest go, those of 8 and 9
    // December.
    history.MaxFileInHistory = 3;
    const QString made = history.History(project);
    ASSERT_FALSE(made.isEmpty());

    // The list runs from the oldest to the newest, with the new copy last. Pruning by name would
    // have removed the wrong ones, since "Vendite10..." and "Vendite11..." sort before
    // "Vendite8..." and "Vendite9...".
    const QStringList left = THistoryQVBrenvale::Copies(folder);
    EXPECT_EQ(left,
        (QStringList { q("Vendite101226_080000000.tsp"), q("Vendite111226_080000000.tsp"),
            QFileInfo(made).fileName() }));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(q("Clienti.rts"))));
}

TEST(History, TheRestoreWindowListsNewestFirstAndPutsACopyBack)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(q("Vendite.tsp"));
    writeFile(project, "oggi");
    const QString folder = dir.filePath(q("history/Vendite"));
    writeFile(QDir(folder).filePath(q("Vendite11226_100000000.tsp")), "ieri");
    setAge(QDir(folder).filePath(q("Vendite11226_100000000.tsp")),
        QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    writeFile(QDir(folder).filePath(q("Vendite301126_100000000.tsp")), "l'altro ieri");
    setAge(QDir(folder).filePath(q("Vendite301126_100000000.tsp")),
        QDateTime(QDate(2026, 11, 30), QTime(10, 0)));
    writeFile(QDir(folder).filePath(q("Clienti.rts")), "regole");

    THistoryCore core(project);
    // Here the newest comes first, the reverse of Copies: 1 December, then 30 November. The rule
    // file is not offered.
    EXPECT_EQ(core.Names(),
        (QStringList { q("Vendite11226_100000000.tsp"), q("Vendite301126_100000000.tsp") }));
    EXPECT_EQ(core.RestoreQuestion(q("Vendite11226_100000000.tsp")),
        q("Recuperare il file 'Vendite11226_100000000.tsp'\nIl file 'Vendite.tsp' verrà "
          "sovrascritto"));
    // The older copy is restored, so a restore that ignored the chosen name and took the first in
    // the list would fail.
    core.Restore(q("Vendite301126_100000000.tsp"));
    EXPECT_EQ(readFile(project), QByteArray("l'altro ieri"));

    // The same object must show the deletion at once in Names, without being built again, and the
    // rule file in that folder must survive it.
    EXPECT_TRUE(core.DeleteAll().isEmpty());
    EXPECT_TRUE(core.Names().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(q("Clienti.rts"))));
}

TEST(History, ARestoreThatFailsSaysSoAndLeavesTheProjectFile)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(q("Vendite.tsp"));
    writeFile(project, "oggi");
    const QString folder = dir.filePath(q("history/Vendite"));
    writeFile(QDir(folder).filePath(q("Vendite11226_100000000.tsp")), "ieri");
    THistoryCore core(project);
    // Makes sure that the copy is listed while it still exists, so that the last refusal below is
    // about its disappearance.
    ASSERT_EQ(core.Names().size(), 1);

    // A name that is not a listed copy, one that leads out of the folder, and a copy that
    // went away since the list was read.
    EXPECT_THROW(core.Restore(q("Altro.tsp")), plat::FileError);
    // From history/Vendite this path leads back to the project file itself, which exists, so
    // checking only that the file is there would let it through.
    EXPECT_THROW(core.Restore(q("../../Vendite.tsp")), plat::FileError);
    QFile::remove(QDir(folder).filePath(q("Vendite11226_100000000.tsp")));
    EXPECT_THROW(core.Restore(q("Vendite11226_100000000.tsp")), plat::FileError);
    // A restore that emptied or removed the project file before it had the copy in hand would be
    // caught here.
    EXPECT_EQ(readFile(project), QByteArray("oggi"));

    // A history without its folder lists nothing.
    EXPECT_TRUE(THistoryCore(dir.filePath(q("Nuovo.tsp"))).Names().isEmpty());
}

} // namespace historytest
