/*
 * Shows the joins of a query as a list and turns its buttons into calls on the core, which holds
 * the lines and does the work. The row number is what ties the two together: row n of ListBox1
 * stands for entry n of the core's Lines, so both have to change in step. An edit refills the list
 * from Lines, while a deletion takes out just its own row. The core is held by reference and has
 * to outlive the dialog.
 */
#include "query/ui/TLinkTable.h"

#include "query/core/TLinkTableCore.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TLinkTable::TLinkTable(TLinkTableCore& core, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("LinkTable"));
    setWindowTitle(txt("TLinkTable_Caption", "Link Table"));
    Regole = new QLabel(txt("TLinkTable_Regole", "Regole di collegamento"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Chiudi = new QPushButton(txt("TLinkTable_Chiudi", "Chiudi"), this);
    Chiudi->setObjectName(QStringLiteral("Chiudi"));
    Modifica = new QPushButton(txt("TLinkTable_Modifica", "Modifica JOIN"), this);
    Modifica->setObjectName(QStringLiteral("Modifica"));
    Button1 = new QPushButton(txt("TLinkTable_Button1", "Elimina JOIN"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TLinkTable_Button2", "Aggiorna risultato"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Hidden until an edit makes the core set UpdateVisible, which ModificaClick reads.
    Button2->setVisible(false);
    for (QPushButton* b : { Chiudi, Modifica, Button1, Button2 })
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Modifica);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Chiudi);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Regole);
    all->addWidget(ListBox1, 1);
    all->addLayout(buttons);
    resize(560, 300);

    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(Modifica, &QPushButton::clicked, this, &TLinkTable::ModificaClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TLinkTable::ModificaClick);
    connect(Button1, &QPushButton::clicked, this, &TLinkTable::Button1Click);
    connect(Button2, &QPushButton::clicked, this, [this] { m_core.Aggiorna(); });
    FitLinkList();
}

void TLinkTable::FitLinkList()
{
    m_core.FitLinkList();
    ListBox1->clear();
    ListBox1->addItems(m_core.Lines);
}

void TLinkTable::ModificaClick()
{
    const int row = ListBox1->currentRow();
    try {
        // The row is -1 when the list has no current line, and goes to the core as it is. On false
        // the list is left alone.
        if (!m_core.Modifica(row))
            return;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // Clearing the list loses the current row, so it is set again and a further edit meets the
    // same join.
    ListBox1->clear();
    ListBox1->addItems(m_core.Lines);
    ListBox1->setCurrentRow(row);
    Button2->setVisible(m_core.UpdateVisible);
}

void TLinkTable::Button1Click()
{
    const int row = ListBox1->currentRow();
    if (!m_core.Elimina(row))
        return;
    // takeItem hands the item over, so it is deleted here; the core has already dropped its join.
    delete ListBox1->takeItem(row);
}
