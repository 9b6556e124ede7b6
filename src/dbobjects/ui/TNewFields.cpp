/*
 * Adds a name box to the base dialog's type controls and turns name and type into the statement
 * that creates the field. The base class reaches it through statement, which reads the name box at
 * the moment of the call.
 */
#include "dbobjects/ui/TNewFields.h"

#include "platform/ui/LangText.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TNewFields::TNewFields(TImporter* importer, QWidget* parent)
    : FieldTypeDialog(importer, parent)
{
    setObjectName(QStringLiteral("NewFields"));
    setWindowTitle(plat::txt("TNewFields_Caption", "Nuovo campo"));
    Edit1 = new QLineEdit(QStringLiteral("FName"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(plat::txt("TNewFields_Label1", "Nome nuovo campo"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(new QLabel(plat::txt("TNewFields_Label2", "Tipo campo"), this), 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 3);
    grid->addWidget(LabelSize, 2, 0);
    grid->addWidget(ESize, 2, 1);
    grid->addWidget(LabelPrecision, 2, 2);
    grid->addWidget(EPrecision, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label4);
    layout->addWidget(new QLabel(plat::txt("TNewFields_Label6", "Anteprima script"), this));
    layout->addWidget(Script, 1);
    layout->addWidget(makeApplyRow());
    setFixedSize(495, 325);
    // The name is part of the statement, so an edit of it goes through the same inherited handler
    // as a change of type. Without this the preview would keep the old name.
    connect(Edit1, &QLineEdit::textChanged, this, &TNewFields::ComboBox1Change);
}

// The name goes in as typed, with no trimming here.
QString TNewFields::statement(const QString& typeText) const
{
    return dbobjects::newFieldScript(m_dialect, m_syntax, TableName, Edit1->text(), typeText);
}
