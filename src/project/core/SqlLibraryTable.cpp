/*
 * Creates, loads, saves and extends the tables of SQL examples, all on one field layout. Loading a
 * missing file first builds an empty table, saves it and then reads it back like an existing one.
 * Both append methods take an ID from the largest one present, fill a new row and post it in
 * memory; the file changes only when the caller then saves. A small scope guard lifts the table's
 * filter for saving and for the ID search, so that hidden rows count in both.
 */
#include "project/core/SqlLibraryTable.h"

#include "platform/db/Bookmark.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("ID");

// The table's filter off while the whole table is read, back on afterwards.
class Unfiltered {
public:
    explicit Unfiltered(plat::DataSet& table)
        : m_table(table)
        , m_filtered(table.Filtered())
    {
        // The filter is touched only if it was on, so a table that came unfiltered leaves the same
        // way.
        if (m_filtered)
            m_table.setFiltered(false);
    }
    ~Unfiltered()
    {
        if (m_filtered)
            m_table.setFiltered(true);
    }
    // A copy would switch the filter back on a second time, perhaps while the first guard still
    // needs it off.
    Unfiltered(const Unfiltered&) = delete;
    Unfiltered& operator=(const Unfiltered&) = delete;

private:
    plat::DataSet& m_table;
    bool m_filtered;
};

} // namespace

QString SqlLibraryTable::defaultFolder()
{
    return plat::joinPath(
        plat::Folders::dataHome(), plat::Folders::makerFolderName(), QStringLiteral("REDIDEZE"));
}

QString SqlLibraryTable::defaultPrivateFile()
{
    return plat::joinPath(
        defaultFolder(), QStringLiteral("PRIVATE"), QStringLiteral("PRIVATE.BIN"));
}

const QStringList& SqlLibraryTable::descriptionColumns()
{
    static const QStringList names = { QStringLiteral("DESCRIZIONE"),
        QStringLiteral("DESCRIZIONE_EN"), QStringLiteral("DESCRIZIONE_DU"),
        QStringLiteral("DESCRIZIONE_FR"), QStringLiteral("DESCRIZIONE_SP"),
        QStringLiteral("DESCRIZIONE_CN"), QStringLiteral("DESCRIZIONE_RU") };
    return names;
}

QString SqlLibraryTable::descriptionColumn(int language)
{
    const QStringList& names = descriptionColumns();
    // Languages count from 1 and the list from 0: 3 gives names.at(2), "DESCRIZIONE_DU", while 0
    // or 8 falls back to "DESCRIZIONE".
    return language >= 1 && language <= names.size() ? names.at(language - 1) : names.first();
}

const QStringList& SqlLibraryTable::fieldNames()
{
    // Built once, on the first call. The order must stay that of the definitions in createEmpty,
    // since the two lists are written separately.
    static const QStringList names = [] {
        QStringList n = { QStringLiteral("DRIVER"), QStringLiteral("DRIVER1"),
            QStringLiteral("TIPO"), QStringLiteral("TESTO") };
        n << descriptionColumns();
        n << QStringLiteral("NOTE") << QStringLiteral("CHIAVI") << kId;
        return n;
    }();
    return names;
}

void SqlLibraryTable::createEmpty(plat::MemTable& table)
{
    using plat::FieldType;
    table.Close();
    plat::FieldDefs& defs = table.FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("DRIVER"), FieldType::ftString, 60);
    defs.Add(QStringLiteral("DRIVER1"), FieldType::ftString, 100);
    defs.Add(QStringLiteral("TIPO"), FieldType::ftSmallint);
    defs.Add(QStringLiteral("TESTO"), FieldType::ftWideMemo);
    for (const QString& d : descriptionColumns())
        defs.Add(d, FieldType::ftWideMemo);
    defs.Add(QStringLiteral("NOTE"), FieldType::ftWideMemo);
    defs.Add(QStringLiteral("CHIAVI"), FieldType::ftString, 255);
    defs.Add(kId, FieldType::ftAutoInc);
    table.CreateDataSet();
}

bool SqlLibraryTable::loadOrCreate(plat::MemTable& table, const QString& file)
{
    bool created = false;
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).path());
        plat::MemTable empty;
        createEmpty(empty);
        save(empty, file);
        created = true;
    }
    table.LoadFromFile(file);
    return created;
}

void SqlLibraryTable::save(plat::MemTable& table, const QString& file)
{
    // Every row goes to the file, whatever the cursor shows now.
    Unfiltered all(table);
    table.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
}

qint64 SqlLibraryTable::nextId(plat::DataSet& table)
{
    // The field object follows the cursor, so this one pointer reads the ID of each row the loop
    // reaches.
    const plat::Field* id = table.Active() ? table.FindField(kId) : nullptr;
    if (!id)
        return 1;
    // Starting from 0 makes a table without rows give 1; IDs 3, 7 and 5 give 8.
    qint64 largest = 0;
    const plat::Bookmark here = table.GetBookmark();
    table.DisableControls();
    {
        // Rows the filter hides must count too, or their IDs could be given twice. The block ends
        // before the bookmark is used, so the cursor returns with the filter already restored.
        Unfiltered all(table);
        for (table.First(); !table.Eof(); table.Next())
            if (!id->IsNull())
                largest = std::max<qint64>(largest, id->AsLargeInt());
    }
    if (table.BookmarkValid(here))
        table.GotoBookmark(here);
    table.EnableControls();
    return largest + 1;
}

qint64 SqlLibraryTable::appendCopy(plat::MemTable& table, const plat::DataSet& source, qint64 id)
{
    // Done before Append, because the search moves over the rows and would end the insert. A
    // positive id is taken as it is, with no check that it is free.
    if (id <= 0)
        id = nextId(table);
    table.Append();
    for (const plat::Field* f : source.Fields()) {
        if (f->FieldName().compare(kId, Qt::CaseInsensitive) == 0 || f->IsNull())
            continue;
        // Fields are matched by name, not by position, so the source may have another layout.
        if (plat::Field* target = table.FindField(f->FieldName()))
            target->setValue(f->Value());
    }
    if (plat::Field* target = table.FindField(kId))
        target->setValue(id);
    table.Post();
    return id;
}

bool SqlLibraryTable::locateId(plat::DataSet& table, qint64 id)
{
    if (!table.Active() || !table.FindField(kId))
        return false;
    return table.Locate(kId, id);
}

qint64 SqlLibraryTable::appendExample(plat::MemTable& table, const Example& example)
{
    // The ID is found before Append here too, for the same reason as in appendCopy.
    const qint64 id = nextId(table);
    table.Append();
    table.FieldByName(QStringLiteral("DRIVER"))->setAsString(example.driver);
    table.FieldByName(QStringLiteral("TIPO"))->setAsInteger(example.tipo);
    table.FieldByName(QStringLiteral("TESTO"))->setAsString(example.text);
    table.FieldByName(QStringLiteral("CHIAVI"))->setAsString(example.keys);
    // Only the column of the example's language is filled; the other descriptions, DRIVER1 and
    // NOTE are not set here.
    table.FieldByName(descriptionColumn(example.language))->setAsString(example.description);
    table.FieldByName(kId)->setValue(id);
    table.Post();
    return id;
}
