#pragma once
// TFavoritesManager: the window "Favorites Manager", a grid of the favourite projects with a
// navigator (first, prior, next, last, delete, edit, post, cancel: new entries come from
// "Aggiungi a preferiti"). "Conferma" posts a pending edit and closes with OK, and the opener
// writes favorite.cdc; "Annulla" puts the list back as it was when the window opened. What the
// buttons do to the list is TFavoritesManagerCore's.
//
// Opened through the Ui port as "TFavoritesManager" (input "table", the open favourites list).

#include <QDialog>
#include <memory>

namespace plat {
class MemTable;
}
class QPushButton;
class TDBGridImport;
class TDBNavigator;
class TDataSource;
class TFavoritesManagerCore;

class TFavoritesManager : public QDialog {
    Q_OBJECT

public:
    explicit TFavoritesManager(plat::MemTable& table, QWidget* parent = nullptr);
    ~TFavoritesManager() override;

    TFavoritesManagerCore& Core() const { return *m_core; }

    TDBGridImport* DBGridImport1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button2 = nullptr; // "Annulla"

    void accept() override;
    void reject() override;

private:
    std::unique_ptr<TFavoritesManagerCore> m_core;
    std::unique_ptr<TDataSource> m_source;
};
