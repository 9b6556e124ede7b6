/*
 * Holds two Firebase windows: one edits the settings text an importer keeps, the other tries a
 * login, a read and a write against a live database. The settings window parses
 * Importer->ConfigFirebase into its boxes and on saving builds that text again. Its test button
 * opens the second window by name through the Ui port, passing the API key and database URL as
 * they stand in the boxes. The test window copies those two values into FirebaseDB1 before each
 * request and reports in a memo.
 */
#include "connections/ui/TFirebaseP_Dlg.h"

#include "endpoints/core/FirebaseSettings.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "web/core/TFirebaseDB.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes a line edit owned by the parent widget and gives it an object name, by which it can be
// found from outside. A masked field shows dots instead of its text.
QLineEdit* field(QWidget* parent, const char* name, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(300);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* firebaseButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TFirebaseP_Dlg::TFirebaseP_Dlg(TImporter* importer, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
{
    setObjectName(QStringLiteral("TFirebaseP_Dlg"));
    setWindowTitle(plat::txt("TFirebaseP_Dlg_Firebase", "Firebase"));
    auto* root = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    eEmail = field(this, "eEmail");
    ePassword = field(this, "ePassword", true);
    eApiKey = field(this, "eApiKey");
    eDatabaseURL = field(this, "eDatabaseURL");
    eRoot = field(this, "eRoot");
    // The default root, set before FormShow. It survives when there is no configuration or when
    // the stored one ends before the root field.
    eRoot->setText(QStringLiteral("users"));
    f->addRow(plat::txt("TFirebaseP_Dlg_Email", "Email"), eEmail);
    f->addRow(plat::txt("TFirebaseP_Dlg_Password", "Password"), ePassword);
    f->addRow(plat::txt("TFirebaseP_Dlg_ApiKey", "ApiKey"), eApiKey);
    f->addRow(plat::txt("TFirebaseP_Dlg_DatabaseURL", "Database URL"), eDatabaseURL);
    f->addRow(plat::txt("TFirebaseP_Dlg_RootNode", "Root Node"), eRoot);
    root->addLayout(f);
    auto* help = new QLabel(plat::txt("TFirebaseDLG_RootHelp",
                                "Root Node: sintassi per usare i valori del record "
                                "corrente : org.(CAMPO)  oppure dest.(CAMPO)"),
        this);
    help->setWordWrap(true);
    root->addWidget(help);
    auto* buttons = new QHBoxLayout;
    auto* test = firebaseButton(this, "Button9", plat::txt("TFirebaseP_Dlg_Test", "Test"));
    auto* save = firebaseButton(this, "Button1", plat::txt("TFirebaseP_Dlg_Save", "Salva"));
    auto* cancel = firebaseButton(this, "Button2", plat::txt("TFirebaseP_Dlg_Cancel", "Annulla"));
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(test, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(save, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, because it writes into the boxes created above.
    FormShow();
}

void TFirebaseP_Dlg::FormShow()
{
    // A null importer or an empty configuration is allowed: the boxes then keep the values the
    // constructor gave them.
    if (!Importer || Importer->ConfigFirebase.isEmpty())
        return;
    const FirebaseSettings s = FirebaseSettings::parse(Importer->ConfigFirebase, nullptr);
    // The two arrays run in parallel and their order is that of the fields counted by fieldsRead,
    // so an entry must be moved in both or in neither.
    QLineEdit* const edits[] = { eApiKey, eDatabaseURL, eRoot, eEmail };
    const QString values[] = { s.apiKey, s.databaseUrl, s.root, s.email };
    // Fills just the fields that were read. With fieldsRead at 2, the API key and the URL are set,
    // while the root keeps "users" and the email stays empty.
    for (int i = 0; i < 4 && i < s.fieldsRead; ++i)
        edits[i]->setText(values[i]);
    // The password itself is not put in the box; a fixed row of asterisks tells the user that one
    // is stored, whatever its length.
    ePassword->setPlaceholderText(
        s.sealedPassword.isEmpty() ? QString() : QStringLiteral("********"));
}

// Writes the boxes into the importer's settings text. Without an importer nothing is stored and
// the window simply closes as accepted.
void TFirebaseP_Dlg::Button1Click()
{
    if (Importer) {
        // Starts from the stored settings and not from a blank object, so that parts without a box
        // here, such as sealedPassword, are carried along.
        FirebaseSettings s = FirebaseSettings::parse(Importer->ConfigFirebase, nullptr);
        s.apiKey = eApiKey->text();
        s.databaseUrl = eDatabaseURL->text();
        s.root = eRoot->text();
        s.email = eEmail->text();
        // An empty box passes on an empty password, while the sealed one parsed above stays in its
        // own member, so text() gets both and can tell a new password from an untouched box.
        s.password = ePassword->text();
        Importer->ConfigFirebase = s.text(Importer->ImportManager);
    }
    accept();
}

// Tests what is typed now, saved or not. The map carries neither email, password nor root, and its
// keys equal the object names of the matching boxes in the test window.
void TFirebaseP_Dlg::Button9Click()
{
    QVariantMap in;
    in.insert(QStringLiteral("eApiKey"), eApiKey->text());
    in.insert(QStringLiteral("eDatabaseURL"), eDatabaseURL->text());
    plat::Ui::instance().runDialog(QStringLiteral("TFirebaseDLG"), in);
}

// FirebaseDB1 is created with this window as its parent, so Qt deletes it together with the
// window.
TFirebaseDLG::TFirebaseDLG(QWidget* parent)
    : QDialog(parent)
    , FirebaseDB1(new TFirebaseDB(this))
{
    setObjectName(QStringLiteral("TFirebaseDLG"));
    setWindowTitle(plat::txt("TFirebaseP_Dlg_FirebaseTestConnection", "Firebase test connection"));
    FirebaseDB1->EnterMessage = QStringLiteral("Benvenuto ");
    auto* root = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    Email = field(this, "Email");
    Email->setPlaceholderText(plat::txt("TFirebaseP_Dlg_NameExampleCom", "name@example.com"));
    Edit7 = field(this, "Edit7", true);
    eApiKey = field(this, "eApiKey");
    eDatabaseURL = field(this, "eDatabaseURL");
    eRoot = field(this, "eRoot");
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 10);
    f->addRow(plat::txt("TFirebaseP_Dlg_Email", "Email"), Email);
    f->addRow(plat::txt("TFirebaseP_Dlg_Pass", "Pass"), Edit7);
    f->addRow(plat::txt("TFirebaseP_Dlg_ApiKey", "ApiKey"), eApiKey);
    f->addRow(plat::txt("TFirebaseP_Dlg_DatabaseURL", "Database URL"), eDatabaseURL);
    f->addRow(plat::txt("TFirebaseP_Dlg_Root", "Root"), eRoot);
    f->addRow(plat::txt("TFirebaseP_Dlg_ElementsDepth", "ElementsDepth"), SpinEdit1);
    root->addLayout(f);
    auto* buttons = new QHBoxLayout;
    auto* login = firebaseButton(this, "Login", plat::txt("TFirebaseDLG_TestLogin", "Test Login"));
    auto* read = firebaseButton(this, "Button2", plat::txt("TFirebaseDLG_TestRead", "Test Read"));
    auto* save = firebaseButton(this, "Button3", plat::txt("TFirebaseDLG_TestSave", "Test Save"));
    auto* close = firebaseButton(this, "Button1", plat::txt("TFirebaseDLG_Close", "Chiudi"));
    buttons->addWidget(login);
    buttons->addWidget(read);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(close);
    root->addLayout(buttons);
    root->addWidget(new QLabel(plat::txt("TFirebaseP_Dlg_KeyResult", "Key result"), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The memo is a log: results are appended below the earlier ones and the user can't edit them.
    Memo1->setReadOnly(true);
    root->addWidget(Memo1, 1);
    connect(login, &QPushButton::clicked, this, [this] { LoginClick(); });
    connect(read, &QPushButton::clicked, this, [this] { AddNode(); });
    connect(save, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 420);
}

TFirebaseDLG::~TFirebaseDLG() = default;

// Keeps the password out of the box and shows only that there is one. Text already typed in the
// box is dropped, so the password given here is in effect until the user types another.
void TFirebaseDLG::SetStoredPassword(const QString& password)
{
    m_storedPassword = password;
    Edit7->clear();
    Edit7->setPlaceholderText(password.isEmpty()
            ? QString()
            : plat::txt("TFirebaseDLG_PasswordSaved", "(password salvata)"));
}

QString TFirebaseDLG::Password() const
{
    // Typed text wins over the stored password; an empty box means the stored one, which may
    // itself be empty.
    return Edit7->text().isEmpty() ? m_storedPassword : Edit7->text();
}

void TFirebaseDLG::LoginClick()
{
    // Copied on every click, so a key or URL corrected between two attempts takes effect without
    // reopening the window.
    FirebaseDB1->ApiKey = eApiKey->text();
    FirebaseDB1->DatabaseURL = eDatabaseURL->text();
    try {
        bool ok = false;
        // A refused login comes back with ok false and the result text goes to the memo; a
        // plat::Error is shown as a message instead.
        const QString result
            = FirebaseDB1->SignInWithEmailAndPassword(Email->text(), Password(), {}, &ok);
        // The identity token is a credential: the window says whether the sign-in worked.
        Memo1->appendPlainText(ok ? QStringLiteral("Login OK") : result);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Despite the name this reads: it fetches the node at the path in the Root box and prints it.
void TFirebaseDLG::AddNode()
{
    FirebaseDB1->ApiKey = eApiKey->text();
    FirebaseDB1->DatabaseURL = eDatabaseURL->text();
    try {
        bool ok = false;
        QString error;
        // There are three outcomes: a failed request prints its error, a node is printed as
        // indented JSON, and a successful request without a node prints "null", which keeps an
        // empty path distinct from a failure.
        const auto node = FirebaseDB1->GetNode(eRoot->text(), {}, &ok, &error);
        if (!ok)
            Memo1->appendPlainText(error);
        else if (node)
            Memo1->appendPlainText(
                QString::fromUtf8(QJsonDocument(*node).toJson(QJsonDocument::Indented)));
        else
            Memo1->appendPlainText(QStringLiteral("null"));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TFirebaseDLG::Button3Click()
{
    // The test object goes into the user's real database: it is written only when asked.
    if (plat::Ui::instance().confirm(
            plat::txt("TFirebaseDLG_AskTestSave", "Scrivere un record di prova sotto \"users/\"?"),
            plat::Ui::Answer::No, plat::txt("TFirebaseDLG_TestSave", "Test Save"))
        != plat::Ui::Answer::Yes)
        return;
    // Reached only after an explicit Yes; the suggested answer is No, so a hasty confirmation
    // writes nothing.
    FirebaseDB1->ApiKey = eApiKey->text();
    FirebaseDB1->DatabaseURL = eDatabaseURL->text();
    try {
        bool ok = false;
        // The path is fixed and ignores the Root box, so repeated tests address the same node and
        // don't scatter records over the database.
        const QString answer = FirebaseDB1->SetNode(QStringLiteral("users/TST"),
            QStringLiteral("{\"Anno\":\"2020\",\"DATA\":\"31/12/2021\"}"), &ok);
        // The memo gets text only when the write is refused; after a successful one it stays as it
        // was, and a test read of "users/TST" can show the record.
        if (!ok)
            Memo1->appendPlainText(answer);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
