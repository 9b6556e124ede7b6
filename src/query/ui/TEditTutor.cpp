#include "query/ui/TEditTutor.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/RadioGroup.h"
#include "query/core/TREDIDEZECore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TEditTutor::TEditTutor(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditTutor"));
    setWindowTitle(txt("TEditTutor_Caption", "EditTutor"));
    DBRadioGroup1 = new RadioGroup(txt("TEditTutor_DBRadioGroup1", "Tipo Query"),
        { txt("TUTOR_Cat1", "SQL Query"), txt("TUTOR_Cat2", "Trigger"),
            txt("TUTOR_Cat3", "Sequenze"), txt("TUTOR_Cat4", "Stored Procedure"),
            txt("TUTOR_Cat5", "SQL Function"), txt("TUTOR_Cat6", "SQL Script") },
        3, this);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setToolTip(QStringLiteral("UNION,INTO,DECLARE"));
    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->setEditable(true);
    DBComboBox1->addItems(TREDIDEZECore::drivers());
    Button1 = new QPushButton(txt("TEditTutor_Button1", "Change"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TUTOR_Annulla", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* fields = new QFormLayout;
    fields->addRow(txt("TUTOR_Chiavi", "Chiavi"), DBEdit1);
    fields->addRow(txt("TUTOR_Driver", "Driver"), DBComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(DBRadioGroup1);
    root->addLayout(fields);
    root->addStretch(1);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(574, 202);
}

void TEditTutor::SetValues(int tipo, const QString& keys, const QString& driver)
{
    // A row without a kind shows the first one, which "Change" then stores.
    DBRadioGroup1->setItemIndex(tipo >= 1 && tipo <= 6 ? tipo - 1 : 0);
    DBEdit1->setText(keys);
    DBComboBox1->setCurrentText(driver);
}

int TEditTutor::Tipo() const
{
    return DBRadioGroup1->itemIndex() + 1;
}

QString TEditTutor::Keys() const
{
    return DBEdit1->text();
}

QString TEditTutor::Driver() const
{
    return DBComboBox1->currentText();
}
