#include "tools/ui/TParamEdit.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TRestTesterCore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

struct Conversion {
    const char* id;
    const char* italian;
};

const Conversion kConversions[] = {
    { "TParamEdit_Conv0", "No conversion" },
    { "TParamEdit_Conv1", "Check for line termination (Unix-style) UFT-8" },
    { "TParamEdit_Conv2", "Base64" },
    { "TParamEdit_Conv3", "Binary" },
};

} // namespace

TParamEdit::TParamEdit(plat::MemTable& table, QWidget* parent)
    : QDialog(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("TParamEdit"));
    setWindowTitle(txt("TParamEdit_Caption", "Param Editor"));
    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems(TRestTesterCore::ParamKinds());
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new QLineEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit3 = new QComboBox(this);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setEditable(true);
    DBEdit3->addItems({ QString(), QStringLiteral("NEXTPAGE") });
    DBEdit4 = new QLineEdit(this);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    for (const Conversion& c : kConversions)
        DBLookupComboBox1->addItem(
            plat::Lang::tr(QString::fromLatin1(c.id), QString::fromUtf8(c.italian)));
    Button1 = new QPushButton(txt("TParamEdit_Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Annulla = new QPushButton(txt("TParamEdit_Annulla", "Annulla"), this);
    Annulla->setObjectName(QStringLiteral("Annulla"));

    auto* form = new QFormLayout;
    form->addRow(txt("TParamEdit_Kind", "Kind:"), DBComboBox1);
    form->addRow(txt("TParamEdit_Name", "Name:"), DBEdit1);
    form->addRow(txt("TParamEdit_Value", "Value:"), DBEdit2);
    form->addRow(txt("TParamEdit_Special", "Special TAG:"), DBEdit3);
    form->addRow(txt("TParamEdit_Replace", "Replace with:"), DBEdit4);
    form->addRow(txt("TParamEdit_Conversion", "Conversione:"), DBLookupComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Annulla);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);

    if (m_table.Active() && !m_table.Eof()) {
        const auto value = [this](const char* name) {
            plat::Field* f = m_table.FindField(QString::fromLatin1(name));
            return f && !f->IsNull() ? f->AsString() : QString();
        };
        const QString kind = value("Kind");
        if (DBComboBox1->findText(kind) < 0)
            DBComboBox1->addItem(kind);
        DBComboBox1->setCurrentText(kind);
        DBEdit1->setText(value("Name"));
        DBEdit2->setText(value("Value"));
        DBEdit3->setCurrentText(value("SpecialTag"));
        DBEdit4->setText(value("ReplaceWith"));
        DBLookupComboBox1->setCurrentIndex(std::clamp(value("Converson").toInt(), 0, 3));
    }
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Button1Click())
            accept();
    });
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

bool TParamEdit::Button1Click()
{
    if (!m_table.Active() || m_table.Eof())
        return true;
    try {
        m_table.Edit();
        m_table.FieldByName(QStringLiteral("Kind"))->setAsString(DBComboBox1->currentText());
        m_table.FieldByName(QStringLiteral("Name"))->setAsString(DBEdit1->text());
        m_table.FieldByName(QStringLiteral("Value"))->setAsString(DBEdit2->text());
        m_table.FieldByName(QStringLiteral("SpecialTag"))->setAsString(DBEdit3->currentText());
        m_table.FieldByName(QStringLiteral("ReplaceWith"))->setAsString(DBEdit4->text());
        m_table.FieldByName(QStringLiteral("Converson"))
            ->setAsInteger(DBLookupComboBox1->currentIndex());
        m_table.Post();
    } catch (const std::exception& e) {
        if (m_table.State() != plat::dsBrowse)
            m_table.Cancel();
        const auto* pe = dynamic_cast<const plat::Error*>(&e);
        plat::Ui::instance().error(pe ? pe->message() : QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
