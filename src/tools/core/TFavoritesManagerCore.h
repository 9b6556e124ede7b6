#pragma once
// What the window "Favorites Manager" does to the favourites list, without the window. The
// list is edited in place (the grid and its navigator edit and delete rows; new entries come
// only from "Aggiungi a preferiti"). The core keeps the list as it was when the window opened:
// "Annulla" puts it back, so nothing the grid changed reaches favorite.cdc; "Conferma" posts a
// pending edit and leaves the writing of the file to TImportManager::EditFavorite, the one
// writer of favorite.cdc.

#include <memory>

namespace plat {
class MemTable;
}

class TFavoritesManagerCore {
public:
    explicit TFavoritesManagerCore(plat::MemTable& table);
    ~TFavoritesManagerCore();

    plat::MemTable& Table() const { return m_table; }
    // The list as it was when the window opened, the cursor on its first row.
    void Undo();
    // A record being edited is posted.
    void Confirm();

private:
    plat::MemTable& m_table;
    std::unique_ptr<plat::MemTable> m_before;
};
