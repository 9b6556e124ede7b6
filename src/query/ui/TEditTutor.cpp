/*
 * Puts the widgets of a TutorClassification into a dialog with an accept and a reject button. The
 * widgets are the only store of the three values: SetValues writes them, the user edits them, and
 * Tipo, Keys and Driver read them back through the same object. Nothing is copied when the dialog
 * closes, so the caller must read the values while the dialog still exists.
 */
#include "query/ui/TEditTutor.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/RadioGroup.h"
#include "query/ui/TutorClassification.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TEditTutor::TEditTutor(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditTutor"));
    setWindowTitle(txt("TEditTutor_Caption", "EditTutor"));
    // Created first, because the three public pointers below are only aliases of widgets that this
    // object supplies.
    m_classes = std::make_unique<TutorClassification>(this);
    DBRadioGroup1 = m_classes->Kind;
    DBEdit1 = m_classes->Keys;
    DBComboBox1 = m_classes->Driver;
    Button1 = new QPushButton(txt("TEditTutor_Button1", "Change"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TUTOR_Annulla", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(DBRadioGroup1);
    root->addLayout(m_classes->Fields);
    root->addStretch(1);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(574, 202);
}

// Defined here, where TutorClassification is a complete type, as the unique_ptr needs to delete
// it.
TEditTutor::~TEditTutor() = default;

void TEditTutor::SetValues(int tipo, const QString& keys, const QString& driver)
{
    m_classes->SetValues(tipo, keys, driver);
}

int TEditTutor::Tipo() const
{
    return m_classes->Tipo();
}

QString TEditTutor::Keys() const
{
    return m_classes->KeysText();
}

QString TEditTutor::Driver() const
{
    return m_classes->DriverText();
}
