#pragma once
// TPassLock: the window "Password blocca modifiche" that locks a project against saving, or
// unlocks it, under a password typed twice. The confirm button reads "UnLock" for a locked
// project and "Lock" otherwise; the eye button of each box shows and hides its text. A wrong
// or mismatched password (or an empty one for locking) is told and the window stays open;
// otherwise it closes, with OK when the lock state changed. What the confirm does is
// TPassLockCore's. Opened through the Ui port as "TPassLock" (input "manager").

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class TImportManager;
class TPassLockCore;

class TPassLock : public QDialog {
    Q_OBJECT

public:
    explicit TPassLock(TImportManager& project, QWidget* parent = nullptr);
    ~TPassLock() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr; // "Lock" / "UnLock"
    QPushButton* Button2 = nullptr; // "Annulla"
    // The eye buttons inside the two boxes.
    QAction* Eye1 = nullptr;
    QAction* Eye2 = nullptr;

    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void toggleShown(QLineEdit* edit, QAction* eye);

    std::unique_ptr<TPassLockCore> m_core;
};
