#pragma once
// TSetPassW: the window "Imposta Password" of the project password. A project with a
// password shows only the panel "Modifica la password" until its password is typed and
// confirmed with Enter (or "Sblocca"); a wrong one is told and the box waits before the next
// try. Then "Password" and "Conferma password": "Conferma" is enabled while the two are
// equal and not empty, or both empty on a project with a password (which removes it). What
// is checked and stored is TSetPassWCore's. Opened through the Ui port as "TSetPassW"
// (input "manager").

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class TImportManager;
class TSetPassWCore;

class TSetPassW : public QDialog {
    Q_OBJECT

public:
    explicit TSetPassW(TImportManager& project, QWidget* parent = nullptr);
    ~TSetPassW() override;

    TSetPassWCore& Core() { return *m_core; }

    QLabel* Label1 = nullptr; // "Password"
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr; // "Conferma password"
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button2 = nullptr; // "Annulla"
    QWidget* Panel1 = nullptr; // the current password, over everything else
    QLabel* Label4 = nullptr; // "Modifica la password"
    QLabel* Label3 = nullptr; // "Password"
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button3 = nullptr; // "Sblocca"
    QLabel* Label5 = nullptr; // the result of a wrong try

    // Checks Edit3 (Enter or "Sblocca").
    void Edit3Confirm();
    // After every key in Edit1 or Edit2.
    void Edit1KeyUp();
    // Ends the pause of a wrong try: the box takes the next one.
    void EndPause();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm();

    std::unique_ptr<TSetPassWCore> m_core;
    QTimer* m_pause = nullptr;
};
