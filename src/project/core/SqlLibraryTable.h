#pragma once
// The tables of the SQL example library: PRIVATE.BIN, the user's own examples, and the shared
// TUTOR.BIN beside it have one record layout (below). Every reader and writer of these files
// goes through here, so that a missing file is made with the full layout, a file is always
// written whole (a failed save leaves the old one) and a new row gets its ID by one rule:
// the largest ID of the table plus one (a deleted last row's ID is never given again while
// a larger one stands, and an imported file's own IDs are never kept).
//
// Layout, in order: DRIVER (text 60), DRIVER1 (text 100), TIPO (small integer, the category
// 1 "SQL Query", 2 "Trigger", 3 "Sequenze", 4 "Stored Procedure", 5 "SQL Function", 6 "SQL
// Script"), TESTO (the SQL text), DESCRIZIONE and DESCRIZIONE_EN, _DU, _FR, _SP, _CN, _RU (the
// description in the seven interface languages), NOTE, CHIAVI (text 255, search keys), ID
// (auto-increment). The files are the system's dataset stream (docs/formats.md).

#include <QString>
#include <QStringList>

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

class SqlLibraryTable {
public:
    static constexpr int CategoryCount = 6;

    // The folder of the library under the per-user data folder (its "REDIDEZE" folder); the
    // private table is PRIVATE/PRIVATE.BIN in it, the shared one TUTOR.BIN.
    static QString defaultFolder();
    static QString defaultPrivateFile();

    // The field names of the layout, in order.
    static const QStringList& fieldNames();
    // The description column of interface language number language (1 Italian "DESCRIZIONE",
    // 2 to 7 "DESCRIZIONE_EN", _DU, _FR, _SP, _CN, _RU); other numbers give the Italian one.
    static QString descriptionColumn(int language);
    static const QStringList& descriptionColumns();

    // table closed and made again, empty, with the full layout.
    static void createEmpty(plat::MemTable& table);
    // Loads file into table. A missing file is first written as an empty table of the full
    // layout, its folders made as needed; returns true when it was. A file that cannot be
    // read or written throws plat::FileError naming it.
    static bool loadOrCreate(plat::MemTable& table, const QString& file);
    // The whole table (all rows, field definitions included) written to file in the binary
    // dataset form, atomically.
    static void save(plat::MemTable& table, const QString& file);

    // The largest ID of table plus one; 1 for an empty table or one without an ID field.
    // The cursor stays where it was; called in browse state (it moves over the rows, which
    // ends an edit or insert).
    static qint64 nextId(plat::DataSet& table);
    // Appends to table one row holding the values of source's current row for every field
    // the two share by name (case-insensitive), except ID and null values, and gives it the
    // ID id, or nextId(table) when id is 0 (a caller appending many rows takes nextId once
    // and counts on). Returns that ID. A field of source that table lacks is left out.
    static qint64 appendCopy(plat::MemTable& table, const plat::DataSet& source, qint64 id = 0);

    // Moves table to the row whose ID is id. False, the
    // cursor where it was, when no row has it. Stores and deletes find their row this way
    // only, so that a row is never taken for another by its place in the file.
    static bool locateId(plat::DataSet& table, qint64 id);

    // One new example as the add dialogs make it: category 1 and driver "All" unless the
    // user chose otherwise, the description in the column of one interface language.
    struct Example {
        QString driver = QStringLiteral("All");
        int tipo = 1;
        QString text;
        QString keys;
        QString description;
        int language = 1; // the interface language number of the description
    };
    // Appends example to table with the ID nextId(table) and returns that ID.
    static qint64 appendExample(plat::MemTable& table, const Example& example);
};
