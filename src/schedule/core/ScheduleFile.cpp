/*
 * Moves the schedule between its binary file, an in-memory table and plain ScheduleEntry values,
 * and works out where the file and the log folder lie. Loading rebuilds the table from
 * defineFields and then copies the file's records into it, so the table has the same fields
 * whatever the file holds. Entries are read by field name and tolerate a missing field. The paths
 * start from a user folder, either given or that of the current user.
 */
#include "schedule/core/ScheduleFile.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"

using plat::FieldType;

void ScheduleFile::defineFields(plat::FieldDefs& defs)
{
    defs.Clear();
    defs.Add(QStringLiteral("Progetto"), FieldType::ftString, kProgettoSize);
    defs.Add(QStringLiteral("File"), FieldType::ftString, kFileSize);
    defs.Add(QStringLiteral("Tipo"), FieldType::ftSmallint);
    defs.Add(QStringLiteral("Ora"), FieldType::ftSmallint);
    // Seven two-character tokens take 14 of these 18 characters; the twelve of Mount take 24 of
    // its 30.
    defs.Add(QStringLiteral("DayWeek"), FieldType::ftString, 18);
    defs.Add(QStringLiteral("Mount"), FieldType::ftString, 30);
    defs.Add(QStringLiteral("MountOp"), FieldType::ftSmallint);
    defs.Add(QStringLiteral("OgniOra"), FieldType::ftBoolean);
}

void ScheduleFile::createList(plat::MemTable& list)
{
    list.Close();
    defineFields(list.FieldDefs());
    list.CreateDataSet();
}

void ScheduleFile::load(const QString& path, plat::MemTable& list)
{
    createList(list);
    // The file is read into a table of its own so that the copy can match its fields against the
    // definitions just created in list.
    plat::MemTable file;
    file.LoadFromFile(path, plat::MemTable::StorageFormat::sfBinary);
    try {
        list.CopyDataSet(file, plat::coRestart | plat::coAppend);
    } catch (...) {
        // A copy that fails midway may have added records already; they are dropped so that no
        // partial schedule stays.
        list.EmptyDataSet();
        throw;
    }
    list.First();
}

void ScheduleFile::save(plat::MemTable& list, const QString& path)
{
    list.CheckBrowseMode();
    // The folder may not exist yet at the first save.
    plat::Folders::ensureFolder(plat::ExtractFileDir(path));
    list.SaveToFile(path, plat::MemTable::StorageFormat::sfBinary);
}

namespace {

int intOf(const plat::DataSet& list, const QString& name, int def = 0)
{
    const plat::Field* f = list.FindField(name);
    // A null hour thus becomes 0, midnight, and not -1, every hour.
    return f && !f->IsNull() ? f->AsInteger() : def;
}

QString textOf(const plat::DataSet& list, const QString& name)
{
    const plat::Field* f = list.FindField(name);
    return f ? f->AsString() : QString();
}

} // namespace

std::vector<ScheduleEntry> ScheduleFile::entries(plat::DataSet& list)
{
    std::vector<ScheduleEntry> out;
    if (list.IsEmpty())
        return out;
    list.CheckBrowseMode();
    // The loop moves the caller's cursor, so its position is kept here and put back afterwards.
    const int pos = list.RecNo();
    for (list.First(); !list.Eof(); list.Next()) {
        ScheduleEntry e;
        e.Progetto = textOf(list, QStringLiteral("Progetto"));
        e.File = textOf(list, QStringLiteral("File"));
        e.Tipo = intOf(list, QStringLiteral("Tipo"));
        e.Ora = intOf(list, QStringLiteral("Ora"));
        e.DayWeek = textOf(list, QStringLiteral("DayWeek"));
        e.Mount = textOf(list, QStringLiteral("Mount"));
        e.MountOp = intOf(list, QStringLiteral("MountOp"));
        const plat::Field* every = list.FindField(QStringLiteral("OgniOra"));
        e.OgniOra = every && !every->IsNull() && every->AsBoolean();
        out.push_back(std::move(e));
    }
    if (pos > 0)
        list.setRecNo(pos);
    return out;
}

std::vector<ScheduleEntry> ScheduleFile::readEntries(const QString& path)
{
    plat::MemTable list;
    load(path, list);
    return entries(list);
}

QString ScheduleFile::scheduleFileIn(const QString& userFolder)
{
    return plat::joinPath(userFolder, fileName());
}

QString ScheduleFile::logFolderIn(const QString& userFolder)
{
    return plat::joinPath(userFolder, logFolderName());
}

QString ScheduleFile::userScheduleFile()
{
    return scheduleFileIn(plat::Folders::userDir());
}

QString ScheduleFile::userLogFolder()
{
    return logFolderIn(plat::Folders::userDir());
}

QString ScheduleFile::readUserDir(const plat::SettingsStore& store)
{
    return store.readString(registryKey(), userDirValueName());
}

bool ScheduleFile::ensureUserDir(plat::SettingsStore& store)
{
    // The test is for presence, not content: a value stored as empty text also stops the write.
    if (store.valueExists(registryKey(), userDirValueName()))
        return false;
    store.writeString(registryKey(), userDirValueName(),
        plat::IncludeTrailingPathDelimiter(plat::Folders::userDir()));
    return true;
}
