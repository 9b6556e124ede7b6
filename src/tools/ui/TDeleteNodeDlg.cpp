/*
 * Builds the window that deletes a database node and passes its boxes to TDeleteNodeCore, which
 * holds the stored settings and does the work. The opener calls FormShow to prefill the boxes,
 * then LoginClick sends their current text to the core. Outcome lines come back through a list
 * that is filled as the steps end, so they can be shown even when the call throws.
 */
#include "tools/ui/TDeleteNodeDlg.h"

#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TDeleteNodeCore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(340);
    return e;
}

} // namespace

TDeleteNodeDlg::TDeleteNodeDlg(QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TDeleteNodeCore>())
{
    setObjectName(QStringLiteral("TDeleteNodeDlg"));
    setWindowTitle(txt("TDeleteNodeDlg_Caption", "Delete node"));
    m_core->FirebaseDB1.EnterMessage = QStringLiteral("Benvenuto ");
    eApiKey = box(this, "eApiKey");
    eDatabaseURL = box(this, "eDatabaseURL");
    Edit1 = box(this, "Edit1");
    Email = box(this, "Email");
    Email->setPlaceholderText(txt("TFirebaseP_Dlg_NameExampleCom", "name@example.com"));
    Edit7 = box(this, "Edit7");
    Edit7->setEchoMode(QLineEdit::Password);
    Edit7->setToolTip(txt("TDeleteNodeDlg_Edit7Hint", "pass"));
    auto* form = new QFormLayout;
    form->addRow(txt("TFirebaseP_Dlg_ApiKey", "ApiKey"), eApiKey);
    form->addRow(txt("TFirebaseP_Dlg_DatabaseURL", "Database URL"), eDatabaseURL);
    form->addRow(txt("TDeleteNodeDlg_Node", "Node"), Edit1);
    form->addRow(txt("TFirebaseP_Dlg_Email", "Email"), Email);
    form->addRow(txt("TFirebaseP_Dlg_Pass", "Pass"), Edit7);
    Login = new QPushButton(txt("TDeleteNodeDlg_Login", "Elimina nodo"), this);
    Login->setObjectName(QStringLiteral("Login"));
    Button1 = new QPushButton(txt("TDeleteNodeDlg_Button1", "Chiudi"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // A push button in a QDialog is auto-default, so Enter in an edit would click it; here that
    // could start a deletion.
    for (QPushButton* b : { Login, Button1 })
        b->setAutoDefault(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Login);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);
    root->addWidget(new QLabel(txt("TFirebaseP_Dlg_KeyResult", "Key result"), this));
    root->addWidget(Memo1, 1);
    connect(Login, &QPushButton::clicked, this, &TDeleteNodeDlg::LoginClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 440);
}

// Defined here because the unique_ptr needs the complete TDeleteNodeCore to delete it, and the
// header only declares that class.
TDeleteNodeDlg::~TDeleteNodeDlg() = default;

// Without an importer the boxes stay as they are. Calling it again overwrites what the user typed.
void TDeleteNodeDlg::FormShow(TImporter* importer)
{
    if (!importer)
        return;
    const TDeleteNodeCore::Boxes b
        = m_core->Prefill(importer->ConfigFirebase, importer->ImportManager);
    eApiKey->setText(b.apiKey);
    eDatabaseURL->setText(b.databaseUrl);
    Edit1->setText(b.node);
    Email->setText(b.email);
    // The stored password is never put in the box; only a placeholder tells that one exists.
    // Placeholder text is readable even in Password echo mode.
    Edit7->clear();
    Edit7->setPlaceholderText(m_core->HasStoredPassword()
            ? txt("TFirebaseDLG_PasswordSaved", "(password salvata)")
            : QString());
}

void TDeleteNodeDlg::LoginClick()
{
    // The values are matched by position, so their order must follow the members of Boxes. Node
    // and password are passed untrimmed, the other three without surrounding spaces.
    const TDeleteNodeCore::Boxes b { eApiKey->text().trimmed(), eDatabaseURL->text().trimmed(),
        Edit1->text(), Email->text().trimmed() };
    // Declared outside the try so that lines added before an exception survive it.
    QStringList lines;
    QString failure;
    try {
        m_core->Delete(b, Edit7->text(), lines);
    } catch (const plat::Error& e) {
        failure = e.message();
    }
    // The lines of the steps that ended stay, also when a later one failed.
    for (const QString& line : lines)
        Memo1->appendPlainText(line);
    if (!failure.isEmpty())
        plat::Ui::instance().error(failure);
}
