/*
 * Builds the options window of a JSON export from a list of field names and gives the choices back
 * through const getters. The constructor fills a check list and two combo boxes from the same list
 * and wires the buttons. The getters read the widgets directly, and no copy of the answers is
 * kept, so they must be asked while the dialog still exists.
 */
#include "grid/ui/TExportToJSON.h"
#include "platform/ui/LangText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TExportToJSON::TExportToJSON(const QStringList& fields, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportToJSON"));
    setWindowTitle(plat::txt("ExportToJSON_Caption", "Export JSON"));
    CheckListBox1 = new QListWidget(this);
    // Rows follow the order of fields, so row i here, and element i of checked(), stands for
    // fields[i].
    for (const QString& f : fields) {
        auto* item = new QListWidgetItem(f, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    SelectAll = new QToolButton(this);
    SelectAll->setText(QStringLiteral("+"));
    SelectAll->setToolTip(plat::txt("ExportToJSON_SelectAll", "Select all rules"));
    SelectNone = new QToolButton(this);
    SelectNone->setText(QStringLiteral("-"));
    SelectNone->setToolTip(plat::txt("ExportToJSON_SelectNone", "Unselect all rules"));
    LabelField = new QComboBox(this);
    ValueField = new QComboBox(this);
    for (QComboBox* c : { LabelField, ValueField }) {
        // The blank entry goes in first and is therefore the one selected at the start. It shifts
        // the fields by one: fields[2] sits at index 3.
        c->addItem(QString());
        c->addItems(fields);
    }
    cboIdenta = new QCheckBox(plat::txt("ExportToJSON_Identa", "Identa"), this);
    Conferma = new QPushButton(plat::txt("ExportToJSON_Conferma", "Conferma"), this);
    Conferma->setDefault(true);
    Annulla = new QPushButton(plat::txt("ExportToJSON_Annulla", "Annulla"), this);

    auto* top = new QVBoxLayout(this);
    auto* list = new QHBoxLayout;
    list->addWidget(CheckListBox1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(SelectAll);
    side->addWidget(SelectNone);
    side->addStretch(1);
    list->addLayout(side);
    top->addLayout(list, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("label"), LabelField);
    form->addRow(QStringLiteral("value"), ValueField);
    top->addLayout(form);
    top->addWidget(cboIdenta);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Conferma);
    buttons->addWidget(Annulla);
    top->addLayout(buttons);
    resize(420, 420);

    // Captures only this, so the copies kept by the two connections stay usable after the
    // constructor returns.
    auto tick = [this](bool on) {
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(SelectAll, &QToolButton::clicked, this, [tick] { tick(true); });
    connect(SelectNone, &QToolButton::clicked, this, [tick] { tick(false); });
    connect(Conferma, &QPushButton::clicked, this, &QDialog::accept);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives one flag per row, in row order: for fields A, B, C with B unticked the result is true,
// false, true. The label and value choices play no part in it.
std::vector<bool> TExportToJSON::checked() const
{
    std::vector<bool> out;
    out.reserve(size_t(CheckListBox1->count()));
    for (int i = 0; i < CheckListBox1->count(); ++i)
        out.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    return out;
}

int TExportToJSON::labelIndex() const
{
    return LabelField->currentIndex();
}

int TExportToJSON::valueIndex() const
{
    return ValueField->currentIndex();
}

bool TExportToJSON::indented() const
{
    return cboIdenta->isChecked();
}
