/*
 * Keeps the favourites in a memory table whose fields the constructor defines before creating it,
 * so that load and save always find a live table to work on.
 */
#include "app/core/Favourites.h"

#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"

#include <QFileInfo>

Favourites::Favourites()
{
    auto& defs = m_table.FieldDefs();
    defs.Add(QStringLiteral("Name"), plat::FieldType::ftWideString, 200);
    defs.Add(QStringLiteral("Path"), plat::FieldType::ftWideString, 500);
    defs.Add(QStringLiteral("DriverOrg"), plat::FieldType::ftString, 10);
    defs.Add(QStringLiteral("DriverDest"), plat::FieldType::ftString, 10);
    defs.Add(QStringLiteral("DBOrg"), plat::FieldType::ftString, 255);
    defs.Add(QStringLiteral("DBDest"), plat::FieldType::ftString, 255);
    m_table.CreateDataSet();
}

QString Favourites::fileName()
{
    return plat::joinPath(plat::Folders::userDir(), QStringLiteral("favorite.cdc"));
}

void Favourites::load(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    // The file is read into a separate table first, so a failed read leaves m_table untouched.
    // Records are appended, so loading the same file twice doubles them.
    plat::MemTable base;
    base.LoadFromFile(fileName, plat::MemTable::StorageFormat::sfBinary);
    m_table.CopyDataSet(base, plat::coRestart | plat::coAppend);
    m_table.First();
}

void Favourites::save(const QString& fileName)
{
    plat::Folders::ensureFolder(plat::ExtractFileDir(fileName));
    m_table.SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
}
