#pragma once
// The favourites table (tblPreferiti) and its file favorite.cdc in the user data folder:
// fields "Name", "Path", "DriverOrg", "DriverDest", "DBOrg", "DBDest". A file written with
// older or newer fields loads: each field the table also has is copied by name, the others
// are dropped, missing ones stay empty.

#include "platform/db/MemTable.h"

#include <QString>

class Favourites {
public:
    Favourites();

    plat::MemTable& table() { return m_table; }
    const plat::MemTable& table() const { return m_table; }

    // favorite.cdc in the user data folder as the environment names it now.
    static QString fileName();
    // Appends the file's records (nothing when the file does not exist). A damaged file
    // throws plat::FileError naming it, and the table keeps what it had.
    void load(const QString& fileName);
    // Writes the whole table (atomically); throws plat::FileError.
    void save(const QString& fileName);

private:
    plat::MemTable m_table;
};
