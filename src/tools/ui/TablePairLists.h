#pragma once
// The two ticked lists of origin and destination tables that the phase wizard and the
// comparison of all tables pair by position: a heading, a filter box, "+" and "-" (tick and
// untick all) and "^" and "v" (move the selected entry) on each side. A filter rebuilds its
// list from every name read on show, unticked; with mirroring on, ticking an origin entry
// ticks the first destination entry of the same name in any case.

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

class TablePairLists : public QWidget {
    Q_OBJECT

public:
    explicit TablePairLists(QWidget* parent = nullptr);

    // Both lists filled with every name, ticked.
    void Fill(const QStringList& origin, const QStringList& destination);
    // The ticked names shown, top to bottom.
    QStringList SelOrg() const;
    QStringList SelDest() const;
    bool Mirror = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* SearchOrg = nullptr;
    QLineEdit* SearchDest = nullptr;
    QListWidget* clTabelleOrg = nullptr;
    QListWidget* clTabelleDest = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "+" origin
    QToolButton* SpeedButton2 = nullptr; // "-" origin
    QToolButton* SpeedButton3 = nullptr; // "+" destination
    QToolButton* SpeedButton4 = nullptr; // "-" destination
    QToolButton* SpeedButton5 = nullptr; // "^" destination
    QToolButton* SpeedButton6 = nullptr; // "v" destination
    QToolButton* SpeedButton7 = nullptr; // "^" origin
    QToolButton* SpeedButton8 = nullptr; // "v" origin

private:
    static void fillList(QListWidget* list, const QStringList& names, bool ticked);
    static void tickAll(QListWidget* list, bool ticked);
    static void move(QListWidget* list, int by);
    static QStringList ticked(const QListWidget* list);
    void originTicked(QListWidgetItem* item);

    QStringList m_listaOrg;
    QStringList m_listaDest;
};
