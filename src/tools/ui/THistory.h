#pragma once
// THistory: the window "History" that lists the history copies of the project file, newest
// first, puts the selected one back over the project file ("Recupera", after a question) or
// deletes them all ("Elimina tutti i file", after a question). A copy that cannot be put back
// is told and the window stays open; only a copy really restored closes it with OK. What the
// buttons do is THistoryCore's.
//
// Opened through the Ui port as "THistory" (input "projectFile"; output "restored").

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class THistoryCore;

class THistory : public QDialog {
    Q_OBJECT

public:
    explicit THistory(const QString& projectFile, QWidget* parent = nullptr);
    ~THistory() override;

    THistoryCore& Core() const { return *m_core; }
    bool Restored() const { return m_restored; }

    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Recupera"
    QPushButton* Annulla = nullptr;
    QPushButton* Button2 = nullptr; // "Elimina tutti i file"

    void Button1Click();
    void Button2Click();

private:
    void fill();

    std::unique_ptr<THistoryCore> m_core;
    bool m_restored = false;
};
