#pragma once
// TDeleteNodeDlg: the window "Delete node", which deletes one node of a Firebase realtime
// database, with everything under it, after a sign-in (TDeleteNodeCore). Its boxes come
// prefilled from the destination's Firebase settings; the stored password is used when the
// password box is left empty and never shown. "Elimina nodo" asks, signs in and deletes; the
// outcome lines go to "Key result".
//
// Opened through the Ui port as "TDeleteNodeDlg" (input "importer", the destination) from the
// main window's "Firebase delete node..".

#include <QDialog>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDeleteNodeCore;
class TImporter;

class TDeleteNodeDlg : public QDialog {
    Q_OBJECT

public:
    explicit TDeleteNodeDlg(QWidget* parent = nullptr);
    ~TDeleteNodeDlg() override;

    TDeleteNodeCore& Core() const { return *m_core; }

    QLineEdit* eApiKey = nullptr;
    QLineEdit* eDatabaseURL = nullptr;
    QLineEdit* Edit1 = nullptr; // the node
    QLineEdit* Email = nullptr;
    QLineEdit* Edit7 = nullptr; // the password, masked
    QPushButton* Login = nullptr; // "Elimina nodo"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // "Chiudi"

    // The boxes from importer's Firebase settings; nothing without an importer.
    void FormShow(TImporter* importer);
    void LoginClick();

private:
    std::unique_ptr<TDeleteNodeCore> m_core;
};
