/*
 * Asks for the text that is to take the place of another, showing the present one read-only above
 * an edit that starts out with the same text. The dialog changes nothing itself: the new text is
 * left in Edit2, and the dialog's result tells Conferma from Annulla.
 */
#include "query/ui/TParamReplaceDLG.h"

#include "platform/ui/LangText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TParamReplaceDLG::TParamReplaceDLG(const QString& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ParamReplaceDLG"));
    setWindowTitle(plat::txt("TParamReplaceDLG_Caption", "Sostituisci"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(current, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    // Starting from the current text means that confirming at once replaces it with itself.
    Edit2 = new QLineEdit(current, this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    form->addRow(plat::txt("TParamReplaceDLG_Current", "Valore corrente"), Edit1);
    form->addRow(plat::txt("TParamReplaceDLG_New", "Sostituisci con"), Edit2);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(plat::txt("TParamReplaceDLG_Conferma", "Conferma"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // As the default button it also answers the Enter key.
    ok->setDefault(true);
    auto* cancel = new QPushButton(plat::txt("TParamReplaceDLG_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Annulla"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 130);
}
