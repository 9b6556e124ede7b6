/*
 * Lays out two checkable lists side by side, each with its own filter box and buttons, all working
 * through the same static helpers. Fill keeps the complete names in m_listaOrg and m_listaDest,
 * and the filter boxes rebuild the visible lists from them. Ticks and order live only in the list
 * widgets, and SelOrg and SelDest read them from there. Filling and moving block the list's
 * signals, so that only real changes of a tick reach originTicked.
 */
#include "tools/ui/TablePairLists.h"

#include "platform/ui/LangText.h"
#include "tools/core/TableCompare.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

TablePairLists::TablePairLists(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TablePairLists"));
    Label1 = new QLabel(txt("TablePairLists_Label1", "Elenco tabelle Origine"), this);
    Label2 = new QLabel(txt("TablePairLists_Label2", "Elenco tabelle destinazione"), this);
    auto search = [this](const char* name, const QString& hint) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(hint);
        e->setToolTip(hint);
        e->setClearButtonEnabled(true);
        return e;
    };
    // Both boxes carry the origin's hint, as the window always had.
    SearchOrg = search("SearchOrg", txt("TablePairLists_SearchHint", "Filtro tabelle origine"));
    SearchDest = search("SearchDest", txt("TablePairLists_SearchHint", "Filtro tabelle origine"));
    auto list = [this](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        return l;
    };
    clTabelleOrg = list("clTabelleOrg");
    clTabelleDest = list("clTabelleDest");
    auto tool = [this](const char* name, const char* text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setToolTip(tip);
        b->setFixedSize(26, 26);
        return b;
    };
    const QString all = txt("TablePairLists_TickAll", "Seleziona tutte");
    const QString none = txt("TablePairLists_UntickAll", "Deseleziona tutte");
    const QString up = txt("TablePairLists_Up", "Sposta su");
    const QString down = txt("TablePairLists_Down", "Sposta giù");
    SpeedButton1 = tool("SpeedButton1", "+", all);
    SpeedButton2 = tool("SpeedButton2", "-", none);
    SpeedButton7 = tool("SpeedButton7", "^", up);
    SpeedButton8 = tool("SpeedButton8", "v", down);
    SpeedButton3 = tool("SpeedButton3", "+", all);
    SpeedButton4 = tool("SpeedButton4", "-", none);
    SpeedButton5 = tool("SpeedButton5", "^", up);
    SpeedButton6 = tool("SpeedButton6", "v", down);

    // The stretch at the end keeps the buttons together at the top, beside the first entries.
    auto side = [](std::initializer_list<QToolButton*> buttons) {
        auto* v = new QVBoxLayout;
        for (QToolButton* b : buttons)
            v->addWidget(b);
        v->addStretch();
        return v;
    };
    // Columns 0 and 2 hold the lists, 1 and 3 the buttons of the list to their left. The button
    // numbers do not follow the sides: 7 and 8 move origin entries, 5 and 6 destination entries.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(SearchOrg, 1, 0);
    grid->addWidget(SearchDest, 1, 2);
    grid->addWidget(clTabelleOrg, 2, 0);
    grid->addLayout(side({ SpeedButton1, SpeedButton2, SpeedButton7, SpeedButton8 }), 2, 1);
    grid->addWidget(clTabelleDest, 2, 2);
    grid->addLayout(side({ SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6 }), 2, 3);
    grid->setRowStretch(2, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { tickAll(clTabelleOrg, true); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { tickAll(clTabelleOrg, false); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { tickAll(clTabelleDest, true); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { tickAll(clTabelleDest, false); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { move(clTabelleOrg, -1); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { move(clTabelleOrg, 1); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { move(clTabelleDest, -1); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { move(clTabelleDest, 1); });
    // Filtering starts from the stored names, not from what is shown, so clearing the box brings
    // back the full list. Ticks and any order made with the move buttons are lost with each
    // rebuild.
    connect(SearchOrg, &QLineEdit::textChanged, this, [this](const QString& t) {
        fillList(clTabelleOrg, tablecompare::filtered(m_listaOrg, t), false);
    });
    connect(SearchDest, &QLineEdit::textChanged, this, [this](const QString& t) {
        fillList(clTabelleDest, tablecompare::filtered(m_listaDest, t), false);
    });
    // Only the origin list is connected, so mirroring works one way: a tick in the destination
    // list never changes the origin.
    connect(clTabelleOrg, &QListWidget::itemChanged, this, &TablePairLists::originTicked);
}

void TablePairLists::Fill(const QStringList& origin, const QStringList& destination)
{
    // Kept besides being shown, because later filtering starts from these copies.
    m_listaOrg = origin;
    m_listaDest = destination;
    fillList(clTabelleOrg, origin, true);
    fillList(clTabelleDest, destination, true);
}

QStringList TablePairLists::SelOrg() const
{
    // Names hidden by the filter are not returned. With A, B and C ticked, a filter that leaves
    // only B gives an empty result until B is ticked again.
    return ticked(clTabelleOrg);
}

QStringList TablePairLists::SelDest() const
{
    return ticked(clTabelleDest);
}

void TablePairLists::fillList(QListWidget* list, const QStringList& names, bool tick)
{
    // Setting the check states would otherwise emit itemChanged for the new entries and, with
    // Mirror on, change the destination list during a fill. The view still updates, since it
    // listens to the list's model and not to the blocked signals.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}

// Signals stay on here, unlike in fillList: with Mirror on, each origin entry whose state changes
// also passes it to its counterpart through originTicked. Only the entries shown are affected.
void TablePairLists::tickAll(QListWidget* list, bool tick)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
}

void TablePairLists::move(QListWidget* list, int by)
{
    const int row = list->currentRow();
    const int to = row + by;
    // The test on row is needed besides those on the target: with nothing selected row is -1, and
    // moving down would give 0, which looks valid. Entries at either end stay where they are.
    if (row < 0 || to < 0 || to >= list->count())
        return;
    const QSignalBlocker quiet(list);
    // The same item is taken out and put back, so it keeps its tick, and the list owns it again
    // after insertItem. In A, B, C, moving A down leaves B, C, and inserting at 1 gives B, A, C.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(to, item);
    // The moved entry stays current, so repeated clicks carry it further.
    list->setCurrentRow(to);
    list->setFocus();
}

QStringList TablePairLists::ticked(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    return names;
}

void TablePairLists::originTicked(QListWidgetItem* item)
{
    // The state is copied rather than set to ticked, so unticking follows too. Only destination
    // entries shown at the moment are searched, and a name without a counterpart changes nothing.
    if (!Mirror || !item)
        return;
    for (int i = 0; i < clTabelleDest->count(); ++i) {
        QListWidgetItem* d = clTabelleDest->item(i);
        if (d->text().compare(item->text(), Qt::CaseInsensitive) == 0) {
            d->setCheckState(item->checkState());
            return;
        }
    }
}
