/*
 * Adds parameters to a query model from two tabs, one with a list of tables and one with a text to
 * type. Aggiungi looks at the tab in front and hands the chosen table or the typed text to
 * AddDesignerParam; the dialog stays open, so several can be added in a row. Annulla closes it and
 * takes back nothing that was added. The model is held by reference and has to outlive the dialog.
 */
#include "query/ui/TParamsAddDlg.h"

#include "platform/ui/LangText.h"
#include "query/core/QueryParamForms.h"
#include "query/core/TQueryManagerQV.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TParamsAddDlg::TParamsAddDlg(TQueryManagerQV& manager, QWidget* parent)
    : QDialog(parent)
    , Manager(manager)
{
    setObjectName(QStringLiteral("ParamsAddDlg"));
    setWindowTitle(plat::txt("TParamsAddDlg_Caption", "Aggiungi parametri query"));
    auto* root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* tables = new QWidget(PageControl1);
    auto* tl = new QVBoxLayout(tables);
    tl->addWidget(
        new QLabel(plat::txt("TParamsAddDlg_SelTable", "Seleziona la tabella variabile"), tables));
    ListBox1 = new QListWidget(tables);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    tl->addWidget(ListBox1, 1);
    auto* note = new QLabel(plat::txt("TParamsAddDlg_TableNote",
                                "Rende variabile la tabella nella query e selezionabile prima "
                                "dell'esecuzione"),
        tables);
    note->setWordWrap(true);
    tl->addWidget(note);
    // The order of the tabs matters: AggiungiClick takes index 0 for the tables and every other
    // index for the text.
    PageControl1->addTab(tables, plat::txt("TParamsAddDlg_PageTables", "Variabili Tabella"));

    auto* texts = new QWidget(PageControl1);
    auto* xl = new QVBoxLayout(texts);
    xl->addWidget(
        new QLabel(plat::txt("TParamsAddDlg_SelText", "Seleziona il testo variabile"), texts));
    Edit1 = new QLineEdit(texts);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    xl->addWidget(Edit1);
    xl->addStretch(1);
    PageControl1->addTab(texts, plat::txt("TParamsAddDlg_PageTexts", "Valori Variabili"));
    root->addWidget(PageControl1, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(plat::txt("TParamsAddDlg_Aggiungi", "Aggiungi"), this);
    add->setObjectName(QStringLiteral("Aggiungi"));
    auto* cancel = new QPushButton(plat::txt("TParamsAddDlg_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Annulla"));
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { AggiungiClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Filled once, so the list shows the tables the model had when the dialog was made.
    ListBox1->addItems(queryparams::TableChoices(Manager));
    resize(380, 320);
}

void TParamsAddDlg::AggiungiClick()
{
    if (PageControl1->currentIndex() == 0) {
        // An item can be current without being selected, so both are asked; with nothing selected
        // no parameter is added.
        if (QListWidgetItem* item = ListBox1->currentItem(); item && item->isSelected())
            queryparams::AddDesignerParam(Manager, item->text(), queryparams::Sort::Table);
        return;
    }
    // An empty text would make a parameter that replaces nothing.
    queryparams::AddDesignerParam(Manager, Edit1->text(), queryparams::Sort::Text);
}
