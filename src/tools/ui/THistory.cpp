/*
 * A dialog over a THistoryCore made for one project file: the list holds the core's names, and the
 * text of the chosen row is the key passed back to restore a copy. Restoring asks, calls the core
 * and closes with accept(); deleting asks, calls the core and refills the list. An error while
 * restoring leaves the dialog open and m_restored false.
 */
#include "tools/ui/THistory.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/THistoryCore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

THistory::THistory(const QString& projectFile, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<THistoryCore>(projectFile))
{
    setObjectName(QStringLiteral("THistory"));
    setWindowTitle(txt("THistory_Caption", "History"));
    Label1 = new QLabel(
        txt("THistory_Label1", "Elenco file nell'History (Data DDMMYYY-ora hhnnsszzz -file)"),
        this);
    Label1->setWordWrap(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Button1 = new QPushButton(txt("THistory_Button1", "Recupera"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Annulla = new QPushButton(txt("THistory_Annulla", "Annulla"), this);
    Annulla->setObjectName(QStringLiteral("Annulla"));
    Button2 = new QPushButton(txt("THistory_Button2", "Elimina tutti i file"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a QDialog are auto-default unless told otherwise; with that off, Enter in
    // the list clicks none of them.
    for (QPushButton* b : { Button1, Annulla, Button2 })
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Annulla);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addWidget(ListBox1, 1);
    root->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Button1Click(); });
    // fill() uses ListBox1 and Button2, so it runs only once both exist.
    fill();
    resize(460, 400);
}

THistory::~THistory() = default;

// Rebuilding the list also drops the current row, so Button1Click() does nothing until a row is
// chosen again.
void THistory::fill()
{
    ListBox1->clear();
    ListBox1->addItems(m_core->Names());
    Button2->setEnabled(ListBox1->count() > 0);
}

void THistory::Button1Click()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    if (plat::Ui::instance().confirm(m_core->RestoreQuestion(name), plat::Ui::Answer::No,
            txt("THistory_Confirm", "Conferma"))
        != plat::Ui::Answer::Yes)
        return;
    // The return on an error skips the flag and accept(), so another copy can be tried.
    try {
        m_core->Restore(name);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(
            txt("THistory_NotRestored", "File non recuperato: %1").arg(e.message()));
        return;
    }
    // Set before accept(), so a caller that reads Restored() when the dialog ends sees it.
    m_restored = true;
    accept();
}

void THistory::Button2Click()
{
    if (plat::Ui::instance().confirm(
            txt("THistory_DeleteAll", "Eliminare tutti i file nell'history?"), plat::Ui::Answer::No,
            txt("THistory_Confirm", "Conferma"))
        != plat::Ui::Answer::Yes)
        return;
    const QStringList left = m_core->DeleteAll();
    // Refilled whatever the outcome and before any message, so the list behind it is already
    // current.
    fill();
    if (!left.isEmpty())
        plat::Ui::instance().error(txt("THistory_NotDeleted", "File non eliminati:")
            + QLatin1Char('\n') + left.join(QLatin1Char('\n')));
}
