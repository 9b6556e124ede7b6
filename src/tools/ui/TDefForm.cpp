/*
 * Lays out the REST settings dialog in code and hands its boxes to TDefFormCore, which does the
 * registering, copying and deleting. Button2Click gathers the boxes into a Fields value, has it
 * registered and shows the values that come back; its success enables Button6, so registering
 * comes before saving the server copy. Button5Click and Button7Click only fill boxes, and what
 * they put there is not stored until Button2Click runs. The handlers that register, copy or delete
 * catch plat::Error and turn it into a message, leaving the dialog open.
 */
#include "tools/ui/TDefForm.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TDefFormCore.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The parent given here owns the button, so callers keep a plain pointer and do not delete it.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& hint)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(hint);
    return e;
}

// A masked key with the button that shows or hides it.
QLineEdit* maskedEdit(QWidget* parent, const char* name, const QString& hint)
{
    QLineEdit* e = edit(parent, name, hint);
    e->setEchoMode(QLineEdit::Password);
    // The line edit owns the action. Its object name is the edit's with "Show" appended, so
    // "APYKEY" gives "APYKEYShow".
    QAction* toggle = e->addAction(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView),
        QLineEdit::TrailingPosition);
    toggle->setObjectName(QString::fromLatin1(name) + QStringLiteral("Show"));
    toggle->setToolTip(plat::txt("TDefForm_ShowKey", "Mostra / nascondi"));
    // The edit is the connection's context as well as the captured pointer, so the connection ends
    // with it. Each click reads the current mode: Password becomes Normal, and the next click
    // masks the text again.
    QObject::connect(toggle, &QAction::triggered, e, [e] {
        e->setEchoMode(
            e->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    return e;
}

} // namespace

// The cipher is kept by reference and must outlive the dialog; the ini path is copied.
TDefForm::TDefForm(TAES256& cipher, const QString& settingsIni, QWidget* parent)
    : QDialog(parent)
    , m_cipher(cipher)
    , m_settingsIni(settingsIni)
{
    setObjectName(QStringLiteral("DefForm"));
    setWindowTitle(plat::txt("TDefForm_Caption", "Defualt"));

    URL = edit(this, "URL", QStringLiteral("http://127.0.0.1"));
    PORT = edit(this, "PORT", QStringLiteral("8080"));
    APYKEY = maskedEdit(this, "APYKEY", QStringLiteral("ApyKey"));
    Edit1 = maskedEdit(this, "Edit1", QStringLiteral("ApyKey"));
    CheckBox1 = new QCheckBox(plat::txt("TDefForm_CheckBox1", "Cripta ?query="), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Although hidden, the box is still read by Button2Click, so cryptQuery goes out as true
    // unless other code clears the tick.
    CheckBox1->setChecked(true);
    CheckBox1->setVisible(false);
    CheckBox2 = new QCheckBox(plat::txt("TDefForm_CheckBox2", "Mask IP"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = button(this, "Button1", plat::txt("TDefForm_Button1", "Annulla"));
    Button2 = button(this, "Button2", plat::txt("TDefForm_Button2", "Registra certificato"));
    Button3 = button(this, "Button3", plat::txt("TDefForm_Button3", "Elimina certificato.."));
    Button5 = button(this, "Button5", plat::txt("TDefForm_Button5", "default"));
    Button6
        = button(this, "Button6", plat::txt("TDefForm_Button6", "Salva certificato per server"));
    // Stays disabled until Button2Click has registered something from this dialog; a certificate
    // registered earlier does not enable it.
    Button6->setEnabled(false);
    Button7 = button(this, "Button7", plat::txt("TDefForm_Button7", "Genera.."));

    auto* form = new QFormLayout;
    form->addRow(plat::txt("TDefForm_LURL", "URL"), URL);
    form->addRow(plat::txt("TDefForm_LPort", "Port"), PORT);
    form->addRow(plat::txt("TDefForm_LApyKey", "ApyKey"), APYKEY);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(Edit1, 1);
    keyRow->addWidget(Button7);
    form->addRow(plat::txt("TDefForm_LKey", "Key Critpaggio Stream"), keyRow);
    // The empty label keeps the check box in the field column, lined up with the edits above.
    form->addRow(QString(), CheckBox2);
    auto* note = new QLabel(
        plat::txt("TDefForm_Label", "Il file deve essere importato dal server REST"), this);
    note->setObjectName(QStringLiteral("Label5"));
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button5);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button6);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(640, 300);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
}

// URL and port are trimmed, the two keys are passed exactly as typed, so a space in a key counts.
// The dialog stays open afterwards so that the server copy can be saved.
void TDefForm::Button2Click()
{
    TDefFormCore::Fields f;
    f.url = URL->text().trimmed();
    f.port = PORT->text().trimmed();
    f.apiKey = APYKEY->text();
    f.streamKey = Edit1->text();
    f.cryptQuery = CheckBox1->isChecked();
    f.maskIp = CheckBox2->isChecked();
    try {
        // There are two ways to fail: a non-empty string is a refusal, shown as a warning with the
        // focus moved to the stream key, and an exception is shown as an error. Both return before
        // the boxes are rewritten and before Button6 is enabled.
        const QString refusal = TDefFormCore::registerSettings(f, m_cipher, m_settingsIni);
        if (!refusal.isEmpty()) {
            plat::Ui::instance().warn(refusal);
            Edit1->setFocus();
            return;
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // The boxes are refilled from f after the call, so they show the values as the core left them.
    URL->setText(f.url);
    PORT->setText(f.port);
    APYKEY->setText(f.apiKey);
    Edit1->setText(f.streamKey);
    Button6->setEnabled(true);
    plat::Ui::instance().inform(plat::txt("TDefForm_Written", "Certificato registrato in %1")
                                    .arg(TDefFormCore::settingsFile()));
}

void TDefForm::Button3Click()
{
    // Any answer other than Yes leaves the certificate alone.
    if (plat::Ui::instance().confirm(plat::txt("TDefForm_AskDelete",
            "Eliminare il certificato del connettore REST? Il programma lo legge all'avvio."))
        != plat::Ui::Answer::Yes)
        return;
    try {
        // A false result means there was nothing to delete and is reported as information; a
        // successful deletion gives no message. The boxes keep their text either way.
        if (!TDefFormCore::deleteSettings())
            plat::Ui::instance().inform(
                plat::txt("TDefForm_NoFile", "Nessun certificato registrato"));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TDefForm::Button5Click()
{
    TDefFormCore::Fields f;
    // The stream key is left out on purpose of the three boxes refilled below: Edit1 keeps what it
    // holds.
    TDefFormCore::defaults(f, m_settingsIni);
    URL->setText(f.url);
    PORT->setText(f.port);
    APYKEY->setText(f.apiKey);
}

void TDefForm::Button6Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.defaultExt = QStringLiteral("cfg");
    request.fileName = QStringLiteral("rest.cfg");
    request.filter = QStringLiteral("cfg|*.cfg");
    const QString chosen = plat::Ui::instance().chooseFile(request);
    // An empty name means that no file was chosen, so nothing is copied and the dialog stays open.
    if (chosen.isEmpty())
        return;
    QString folder;
    try {
        folder = TDefFormCore::saveServerCopy(chosen);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // An empty folder is the core's sign that there is no certificate to copy, which can happen
    // after Button3Click even though Button6 is still enabled.
    if (folder.isEmpty()) {
        plat::Ui::instance().warn(plat::txt(
            "TDefForm_NothingToCopy", "Nessun certificato da salvare: registrarlo prima"));
        return;
    }
    plat::Ui::instance().inform(plat::txt("TDefForm_Saved", "rest.cfg saved in :") + folder);
    // Saving the server copy is the last step, so only this path closes the dialog as accepted.
    accept();
}

void TDefForm::Button7Click()
{
    // Replaces whatever key was typed; the new one stays masked unless the show button was used.
    Edit1->setText(TDefFormCore::generateKey());
}
