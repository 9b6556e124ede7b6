#pragma once
// Project templates a test spoils on purpose.

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QString>

namespace testsupport {

// Saves to file a copy of the template tpl with one text field changed; gives file back.
inline QString templateVariant(
    const QString& tpl, const QString& file, const char* field, const QString& value)
{
    plat::MemTable t;
    t.LoadFromFile(tpl, plat::MemTable::StorageFormat::sfBinary);
    t.First();
    t.Edit();
    t.FieldByName(QString::fromUtf8(field))->setAsString(value);
    t.Post();
    t.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
    return file;
}

} // namespace testsupport
