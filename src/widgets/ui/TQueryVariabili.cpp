/*
 * Shows a ValueListModel in a two-button table dialog that does no loading or saving of its own.
 * The caller reaches the model through Values(), to fill it beforehand and to read the edited
 * values afterwards.
 */
#include "widgets/ui/TQueryVariabili.h"

#include "platform/ui/Lang.h"
#include "widgets/core/ValueListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The model is created as a child of the dialog, so Qt deletes it with the window; m_values and
// the table only point to it.
TQueryVariabili::TQueryVariabili(QWidget* parent)
    : QDialog(parent)
    , m_values(new ValueListModel(false, this))
{
    setObjectName(QStringLiteral("TQueryVariabili"));
    setWindowTitle(plat::Lang::tr(
        QStringLiteral("TQueryVariabili.Caption"), QStringLiteral("Variabili query")));
    ValueListEditor1 = new QTableView(this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setModel(m_values);
    ValueListEditor1->verticalHeader()->hide();
    // Has to come after setModel(), since the header has no columns to size before then.
    ValueListEditor1->setColumnWidth(0, 150);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    Salva = new QPushButton(
        plat::Lang::tr(QStringLiteral("TQueryVariabili.Salva"), QStringLiteral("Salva")), this);
    Salva->setObjectName(QStringLiteral("Salva"));
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("TQueryVariabili.Button1"), QStringLiteral("Annulla")), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Salva);
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ValueListEditor1, 1);
    root->addLayout(buttons);
    // Neither button touches the model, so edited values remain in it after "Annulla" too; the
    // dialog's result is what tells the two apart.
    connect(Salva, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    resize(496, 287);
}

TQueryVariabili::~TQueryVariabili() = default;
