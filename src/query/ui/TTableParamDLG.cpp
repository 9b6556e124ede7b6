/*
 * Shows a list of tables and leaves the picked one in TableName for the caller to read. The
 * constructor fills the list and preselects the table passed in; "Conferma" and a double click on
 * a row both run Button1Click, which sets TableName before it accepts the dialog. "Annulla"
 * rejects it and TableName keeps the value it was given.
 */
#include "query/ui/TTableParamDLG.h"

#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TTableParamDLG::TTableParamDLG(
    const QStringList& tables, const QString& tableName, QWidget* parent)
    : QDialog(parent)
    , TableName(tableName)
{
    setObjectName(QStringLiteral("TableParamDLG"));
    setWindowTitle(plat::txt("TTableParamDLG_Caption", "Query variabili"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(
        plat::txt("TTableParamDLG_Label", "Seleziona la tabella per query variabile"), this));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(tables);
    root->addWidget(ListBox1, 1);
    // Built without a parent; root takes ownership at addLayout.
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(plat::txt("TTableParamDLG_Conferma", "Conferma"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(plat::txt("TTableParamDLG_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Annulla"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Button1Click(); });
    // The saved table, when the origin still has it by that exact name.
    const QList<QListWidgetItem*> same = ListBox1->findItems(tableName, Qt::MatchExactly);
    if (!same.isEmpty())
        ListBox1->setCurrentItem(same.first());
    else
        ListBox1->setCurrentRow(-1);
    resize(340, 360);
}

void TTableParamDLG::Button1Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    // A row can be current without being selected, for instance after Ctrl+click clears it, so
    // both are tested. Otherwise a table that is not highlighted could be returned.
    if (!item || !item->isSelected())
        return;
    TableName = item->text();
    accept();
}
