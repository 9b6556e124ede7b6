#pragma once
// "Firebase": the Firebase settings of an endpoint (API key, database URL, root node,
// e-mail, password). The stored password is never put back into its field: left empty, it
// is kept; typed, it replaces the stored one, sealed.

#include <QDialog>

class QLineEdit;
class TImporter;

class TFirebaseP_Dlg : public QDialog {
public:
    explicit TFirebaseP_Dlg(TImporter* importer, QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    QLineEdit* eEmail = nullptr;
    QLineEdit* ePassword = nullptr;
    QLineEdit* eApiKey = nullptr;
    QLineEdit* eDatabaseURL = nullptr;
    QLineEdit* eRoot = nullptr;

    void FormShow();
    void Button1Click(); // "Salva"
    void Button9Click(); // "Test"
};

// "Firebase test connection": signs in, reads a node, writes a test object.
class QPlainTextEdit;
class QSpinBox;
class TFirebaseDB;

class TFirebaseDLG : public QDialog {
public:
    explicit TFirebaseDLG(QWidget* parent = nullptr);
    ~TFirebaseDLG() override;

    QLineEdit* Email = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* eApiKey = nullptr;
    QLineEdit* eDatabaseURL = nullptr;
    QLineEdit* eRoot = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TFirebaseDB* FirebaseDB1 = nullptr;

    void LoginClick();
    void AddNode(); // "Test Read"
    void Button3Click(); // "Test Save"

    // A password kept elsewhere (an endpoint's settings), used by the test while Edit7 stays
    // empty; it is never put into the field, which only says that one is there.
    void SetStoredPassword(const QString& password);
    // The password the test signs in with: the one typed, else the stored one.
    QString Password() const;

private:
    QString m_storedPassword;
};
