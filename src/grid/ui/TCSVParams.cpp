/*
 * Builds the CSV options dialog and turns the state of its controls into a CsvExportOptions. The
 * constructor lists the field names it is given, all ticked, and wires the buttons to the list and
 * to accept or reject. Nothing is stored while the user works: options() reads the controls when
 * it is called, so the dialog must still exist at that point. The "+" and "-" buttons share
 * tickAll.
 */
#include "grid/ui/TCSVParams.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

void tickAll(QListWidget* list, bool on)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

TCSVParams::TCSVParams(const QStringList& fields, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CSVParams"));
    setWindowTitle(txt("CSVParams_Caption", "CSV Parametri"));
    Edit1 = new QLineEdit(QStringLiteral(";"), this);
    CheckBox1 = new QCheckBox(txt("CSVParams_Tab", "Tabulazione"), this);
    Edit2 = new QLineEdit(QStringLiteral("\""), this);
    FiledNames = new QCheckBox(txt("CSVParams_FiledNames", "Inserisci nomi dei campi"), this);
    FiledNames->setChecked(true);
    CheckListBox1 = new QListWidget(this);
    // An item shows a tick box only once it has a check state, and the user can change it only
    // with ItemIsUserCheckable, so both are set. Row order follows the incoming list.
    for (const QString& f : fields) {
        auto* item = new QListWidgetItem(f, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    SelectAll = new QToolButton(this);
    SelectAll->setText(QStringLiteral("+"));
    SelectAll->setToolTip(plat::txt("CSVParams_SelectAll", "Select all rules"));
    SelectNone = new QToolButton(this);
    SelectNone->setText(QStringLiteral("-"));
    SelectNone->setToolTip(plat::txt("CSVParams_SelectNone", "Unselect all rules"));
    Conferma = new QPushButton(txt("CSVParams_Conferma", "Conferma"), this);
    Conferma->setDefault(true);
    Annulla = new QPushButton(txt("CSVParams_Annulla", "Annulla"), this);

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(txt("CSVParams_Label2", "Separatore campi"), this), 0, 0);
    grid->addWidget(new QLabel(txt("CSVParams_Label3", "Delimitatore Testo"), this), 0, 2);
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(CheckBox1, 1, 1);
    grid->addWidget(Edit2, 1, 2);
    grid->addWidget(FiledNames, 2, 0, 1, 3);
    top->addLayout(grid);
    auto* list = new QHBoxLayout;
    list->addWidget(CheckListBox1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(SelectAll);
    side->addWidget(SelectNone);
    side->addStretch(1);
    list->addLayout(side);
    top->addLayout(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Conferma);
    buttons->addWidget(Annulla);
    top->addLayout(buttons);
    resize(542, 420);

    // Ticking the tab box only hides the separator edit. Its text is kept, comes back when the box
    // is unticked, and is still handed to fromDialog beside the tab flag.
    connect(CheckBox1, &QCheckBox::toggled, Edit1, [this](bool on) { Edit1->setVisible(!on); });
    connect(SelectAll, &QToolButton::clicked, this, [this] { tickAll(CheckListBox1, true); });
    connect(SelectNone, &QToolButton::clicked, this, [this] { tickAll(CheckListBox1, false); });
    connect(Conferma, &QPushButton::clicked, this, &QDialog::accept);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Collects the ticked names in list order, so the order of the fields passed to the constructor is
// kept.
CsvExportOptions TCSVParams::options() const
{
    QStringList fields;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            fields << CheckListBox1->item(i)->text();
    // A full selection is passed as an empty list rather than by name: 5 ticked out of 5 gives an
    // empty list, while 3 out of 5 gives those three names.
    if (fields.size() == CheckListBox1->count())
        fields.clear();
    return CsvExportOptions::fromDialog(
        CheckBox1->isChecked(), Edit1->text(), Edit2->text(), FiledNames->isChecked(), fields);
}
