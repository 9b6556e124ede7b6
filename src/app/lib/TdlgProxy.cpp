/*
 * Edits the stored proxy settings: FormShow() reads them from the settings file into the controls,
 * and Button1Click() gathers them into a new ProxySettings and writes it back. The password takes
 * a side path through m_storedPassword and the modified flag of eP4, so those two have to be kept
 * consistent.
 */
#include "app/lib/TdlgProxy.h"

#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/ProxySettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

TdlgProxy::TdlgProxy(QWidget* parent)
    : QDialog(parent)
    , CheckBox2(new QCheckBox(this))
    , eP1(new QLineEdit(this))
    , eP2(new QLineEdit(this))
    , eP3(new QLineEdit(this))
    , eP4(new QLineEdit(this))
    , Button1(new QPushButton(this))
    , Button2(new QPushButton(this))
{
    setObjectName(QStringLiteral("TdlgProxy"));
    setWindowTitle(plat::txt("TdlgProxy", "Proxy settings"));
    CheckBox2->setText(plat::txt("TdlgProxy_CheckBox2", "Usa un proxy"));
    // Limits typing to a port number from 0 to 65535. Text put in by setText() is not checked by a
    // validator, so a stored port is shown as it is.
    eP2->setValidator(new QIntValidator(0, 65535, eP2));
    eP4->setEchoMode(QLineEdit::Password);
    Button1->setText(plat::txt("IDS_FO4", "Conferma"));
    Button2->setText(plat::txt("TdlgProxy_Button2", "Annulla"));
    Button1->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(plat::txt("TdlgProxy_P1", "Indirizzo del Proxy"), eP1);
    form->addRow(plat::txt("TdlgProxy_P2", "Porta "), eP2);
    form->addRow(plat::txt("TdlgProxy_P3", "UserName"), eP3);
    form->addRow(plat::txt("TdlgProxy_P4", "Password"), eP4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox2);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    connect(CheckBox2, &QCheckBox::toggled, this, &TdlgProxy::CheckBox2Click);
    connect(Button1, &QPushButton::clicked, this, &TdlgProxy::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the controls and connections above, so it comes last.
    FormShow();
}

void TdlgProxy::FormShow()
{
    const ProxySettings s = ProxySettings::read(ProxySettings::fileName());
    CheckBox2->setChecked(s.UseProxy);
    eP1->setText(s.URL);
    eP2->setText(s.Port);
    eP3->setText(s.User);
    // The stored password is never put back into an edit: an edit left untouched keeps it, an
    // edit the user empties removes it.
    m_storedPassword = s.Password;
    eP4->clear();
    // Has to follow the last change made by code: Button1Click() takes a set flag to mean that the
    // user edited the password.
    eP4->setModified(false);
    // The mask has a fixed length, so it shows that a password is stored but not how long it is.
    eP4->setPlaceholderText(s.Password.isEmpty() ? QString() : QStringLiteral("********"));
    // Called directly because toggled is emitted on a change only: a new, unchecked box that stays
    // unchecked would leave the edits enabled.
    CheckBox2Click();
}

void TdlgProxy::CheckBox2Click()
{
    const bool on = CheckBox2->isChecked();
    // Disabled edits keep their text, and Button1Click() saves it, so switching the proxy off does
    // not lose the address or user.
    for (QLineEdit* e : { eP1, eP2, eP3, eP4 })
        e->setEnabled(on);
}

void TdlgProxy::Button1Click()
{
    ProxySettings s;
    s.UseProxy = CheckBox2->isChecked();
    s.URL = eP1->text();
    s.Port = eP2->text();
    s.User = eP3->text();
    // With "abc" stored, an untouched edit saves "abc"; typing a character and erasing it sets the
    // flag and saves an empty password.
    s.Password = eP4->isModified() ? eP4->text() : m_storedPassword;
    try {
        s.write(ProxySettings::fileName());
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
        // After a failed write the dialog stays open with the entries intact, so the user can try
        // again or cancel.
        return;
    }
    accept();
}
