/*
 * Asks for an encryption key in a masked box and hands it back as the text of Edit1; the dialog
 * stores nothing itself, so the caller reads the box after an accepted close.
 */
#include "connections/ui/TCriptaDlg.h"
#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The window's texts are not translated, as the program has always shown them.
TCriptaDlg::TCriptaDlg(bool hasKey, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TCriptaDlg"));
    setWindowTitle(plat::txt("TCriptaDlg_ImpostaChiave", "Imposta chiave"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    // The placeholder reports only whether a key exists, since the constructor receives a flag and
    // not the key.
    Edit1->setPlaceholderText(hasKey
            ? plat::txt("TCriptaDlg_KeySet", "Chiave impostata: vuoto per nessuna chiave")
            : plat::txt("TCriptaDlg_NoKey", "Nessuna chiave impostata"));
    Button1 = new QPushButton(plat::txt("TCriptaDlg_Applica", "Applica"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in the box applies the key, so pressing it with nothing typed confirms an empty one.
    Button1->setDefault(true);
    Button2 = new QPushButton(plat::txt("TCriptaDlg_Annulla", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // The box says what it takes: the placeholder goes as soon as the user types.
    auto* label = new QLabel(
        plat::txt("TCriptaDlg_Label", "Chiave di criptaggio della destinazione"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setBuddy(Edit1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(label);
    root->addWidget(Edit1);
    root->addStretch();
    root->addLayout(buttons);
    // Accepts without checking the text, because an empty key is a valid answer here.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 130);
}
