// The schedule file: round trip, files with fewer or more fields, and the UserDir value.
#include "schedule/core/ScheduleFile.h"
#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"
#include "service/QtPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Passes schedule entries through a MemTable and a file and back, and checks how loading treats
// other layouts and unreadable content. createList has to run before appendEntry, which finds the
// fields by name; save then writes the table, and readEntries, or load followed by entries, turns
// the rows back into structs. The last case leaves tables aside and follows the directory value
// kept in a SettingsStore.
void appendEntry(plat::MemTable& list, const ScheduleEntry& e)
{
    list.Append();
    list.FieldByName(QStringLiteral("Progetto"))->setAsString(e.Progetto);
    list.FieldByName(QStringLiteral("File"))->setAsString(e.File);
    list.FieldByName(QStringLiteral("Tipo"))->setAsInteger(e.Tipo);
    list.FieldByName(QStringLiteral("Ora"))->setAsInteger(e.Ora);
    // An empty text is not assigned at all, so the row keeps whatever Append gave the field. The
    // round trip then shows that such a field still reads back as an empty string.
    if (!e.DayWeek.isEmpty())
        list.FieldByName(QStringLiteral("DayWeek"))->setAsString(e.DayWeek);
    if (!e.Mount.isEmpty())
        list.FieldByName(QStringLiteral("Mount"))->setAsString(e.Mount);
    list.FieldByName(QStringLiteral("MountOp"))->setAsInteger(e.MountOp);
    list.FieldByName(QStringLiteral("OgniOra"))->setAsBoolean(e.OgniOra);
    list.Post();
}

TEST(ScheduleFile, RoundTripKeepsEntriesInOrder)
{
    testsupport::ScopedFolders folders;
    const QString path = ScheduleFile::userScheduleFile();
    // The names run b, a, è, so any sorting on the way would break the comparison by index. The
    // entries also cover an hour of -1, each optional text both set and unset, and a path with
    // blanks and an accent.
    std::vector<ScheduleEntry> in(3);
    in[0] = { QStringLiteral("b.tsp"), QStringLiteral("/p/b.tsp"), 0, -1, {}, {}, 0, true };
    in[1] = { QStringLiteral("a.tsp"), QStringLiteral("/p/a.tsp"), 1, 7,
        QStringLiteral("0;1;1;1;1;1;0;"), {}, 0, false };
    in[2] = { QStringLiteral("è.tsp"), QStringLiteral("/p/dir con spazi/è.tsp"), 2, 23, {},
        QStringLiteral("0;1;0;0;0;0;0;0;0;0;0;1;"), 1, true };
    plat::MemTable list;
    ScheduleFile::createList(list);
    for (const ScheduleEntry& e : in)
        appendEntry(list, e);
    ScheduleFile::save(list, path);

    // Written in place, no temporary left beside it.
    EXPECT_EQ(QDir(plat::Folders::userDir()).entryList(QDir::Files),
        QStringList { ScheduleFile::fileName() });
    const std::vector<ScheduleEntry> out = ScheduleFile::readEntries(path);
    // This has to stop the test on a mismatch, because the loop indexes out by the size of in.
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(out[i].Progetto, in[i].Progetto) << i;
        EXPECT_EQ(out[i].File, in[i].File) << i;
        EXPECT_EQ(out[i].Tipo, in[i].Tipo) << i;
        EXPECT_EQ(out[i].Ora, in[i].Ora) << i;
        EXPECT_EQ(out[i].DayWeek, in[i].DayWeek) << i;
        EXPECT_EQ(out[i].Mount, in[i].Mount) << i;
        EXPECT_EQ(out[i].MountOp, in[i].MountOp) << i;
        EXPECT_EQ(out[i].OgniOra, in[i].OgniOra) << i;
    }
}

TEST(ScheduleFile, LoadsFilesWithMoreOrFewerFields)
{
    testsupport::ScopedFolders folders;
    const QString path = plat::joinPath(folders.root(), QStringLiteral("other.DAT"));
    {
        // The inner block ends this table's life before the load, so only the file carries its
        // data over.
        plat::MemTable other;
        other.FieldDefs().Add(QStringLiteral("extra"), plat::FieldType::ftInteger);
        // FILE and tipo differ in case from the schedule's own File and Tipo; the values must
        // still arrive there.
        other.FieldDefs().Add(QStringLiteral("FILE"), plat::FieldType::ftString, 300);
        other.FieldDefs().Add(QStringLiteral("tipo"), plat::FieldType::ftInteger);
        other.FieldDefs().Add(QStringLiteral("Ora"), plat::FieldType::ftInteger);
        // The fields must all be defined before the dataset is created from them.
        other.CreateDataSet();
        // Values follow the order of the definitions: 5 goes to extra, the path to FILE, 2 to tipo
        // and 4 to Ora.
        other.AppendRecord({ 5, QStringLiteral("/p/x.tsp"), 2, 4 });
        other.SaveToFile(path);
    }
    plat::MemTable list;
    // The list is passed in without createList: load sets up the fields itself.
    ScheduleFile::load(path, list);
    ASSERT_EQ(list.RecordCount(), 1);
    // A field unknown to the schedule is dropped rather than carried along.
    EXPECT_EQ(list.FindField(QStringLiteral("extra")), nullptr);
    EXPECT_EQ(list.FieldByName(QStringLiteral("File"))->AsString(), QStringLiteral("/p/x.tsp"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Tipo"))->AsInteger(), 2);
    // Fields the file lacks still exist in the list, but hold null.
    EXPECT_TRUE(list.FieldByName(QStringLiteral("MountOp"))->IsNull());
    EXPECT_TRUE(list.FieldByName(QStringLiteral("Mount"))->IsNull());
    const auto entries = ScheduleFile::entries(list);
    ASSERT_EQ(entries.size(), 1u);
    // In the struct a null number becomes 0 and a null flag false, so callers of entries need no
    // null check for them.
    EXPECT_EQ(entries[0].MountOp, 0);
    EXPECT_FALSE(entries[0].OgniOra);
}

TEST(ScheduleFile, DamagedFileIsAFileError)
{
    testsupport::ScopedFolders folders;
    const QString path = plat::joinPath(folders.root(), QStringLiteral("bad.DAT"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a dataset");
    // QFile buffers its writes, so the text must be closed out to disk before load reads the path.
    f.close();
    plat::MemTable list;
    EXPECT_THROW(ScheduleFile::load(path, list), plat::FileError);
}

TEST(ScheduleFile, UserDirIsWrittenOnceAndKept)
{
    testsupport::ScopedFolders folders;
    plat::SettingsStore store;
    EXPECT_EQ(ScheduleFile::readUserDir(store), QString());
    // True means that the value was missing and has now been written; the later call that finds
    // one returns false.
    EXPECT_TRUE(ScheduleFile::ensureUserDir(store));
    const QString written = ScheduleFile::readUserDir(store);
    // The stored directory ends with the path delimiter.
    EXPECT_EQ(written, plat::IncludeTrailingPathDelimiter(plat::Folders::userDir()));
    // The service appends the file name to it.
    EXPECT_EQ(ScheduleFile::scheduleFileIn(written), ScheduleFile::userScheduleFile());

    // A directory other than the user's own makes an overwrite visible: if the second call wrote
    // again, the last check would read the user directory.
    store.writeString(ScheduleFile::registryKey(), ScheduleFile::userDirValueName(),
        QStringLiteral("/elsewhere/"));
    EXPECT_FALSE(ScheduleFile::ensureUserDir(store));
    EXPECT_EQ(ScheduleFile::readUserDir(store), QStringLiteral("/elsewhere/"));
}

} // namespace
