/*
 * Builds the controls for an example's classification and moves values in and out of them. The
 * controls themselves hold the state: SetValues writes it, and Tipo, KeysText and DriverText read
 * it at the time of the call, so edits made by the user need no copying.
 */
#include "query/ui/TutorClassification.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/RadioGroup.h"
#include "query/core/TREDIDEZECore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

using plat::txt;

TutorClassification::TutorClassification(QWidget* dialog)
{
    Kind = new RadioGroup(txt("TEditTutor_DBRadioGroup1", "Tipo Query"),
        { txt("TUTOR_Cat1", "SQL Query"), txt("TUTOR_Cat2", "Trigger"),
            txt("TUTOR_Cat3", "Sequenze"), txt("TUTOR_Cat4", "Stored Procedure"),
            txt("TUTOR_Cat5", "SQL Function"), txt("TUTOR_Cat6", "SQL Script") },
        3, dialog);
    Kind->setObjectName(QStringLiteral("DBRadioGroup1"));
    Keys = new QLineEdit(dialog);
    Keys->setObjectName(QStringLiteral("DBEdit1"));
    Keys->setToolTip(QStringLiteral("UNION,INTO,DECLARE"));
    Driver = new QComboBox(dialog);
    Driver->setObjectName(QStringLiteral("DBComboBox1"));
    // SetValues relies on this: setCurrentText accepts a text outside the list only in an editable
    // combo.
    Driver->setEditable(true);
    Driver->addItems(TREDIDEZECore::drivers());
    // Has no parent, so nothing owns it until the dialog adds it to its layout.
    Fields = new QFormLayout;
    Fields->addRow(txt("TUTOR_Chiavi", "Chiavi"), Keys);
    Fields->addRow(txt("TUTOR_Driver", "Driver"), Driver);
}

// Kinds count from 1 and radio items from 0: tipo 6 selects item 5, while 0 or 7 selects item 0,
// which Tipo then returns as 1.
void TutorClassification::SetValues(int tipo, const QString& keys, const QString& driver)
{
    // A row without a kind shows the first one, which a confirmation then stores.
    Kind->setItemIndex(tipo >= 1 && tipo <= 6 ? tipo - 1 : 0);
    Keys->setText(keys);
    Driver->setCurrentText(driver);
}

int TutorClassification::Tipo() const
{
    return Kind->itemIndex() + 1;
}

QString TutorClassification::KeysText() const
{
    return Keys->text();
}

QString TutorClassification::DriverText() const
{
    return Driver->currentText();
}
