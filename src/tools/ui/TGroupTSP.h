#pragma once
// TGroupTSP: the window "Gruppo progetti". It lists the projects of a group, each with a tick
// (the file name in bold, the full path as tip); the arrows move the selected project, "+"
// adds project files (ticked), "-" removes the selected one; "Nuovo", "Apri gruppo" and "Salva
// gruppo" work on group files (*.grtsp), whose recent ones the menu "File", "Recenti" offers;
// a double click opens a project in the workbench, "Importa attivo" opens it and starts its
// import, "Importa selezionati" runs every ticked project one after another, and "Annulla"
// closes the window, or during a run lets the running project finish, starts no further one
// and closes once the run has ended. What the commands do is TGroupTSPCore's.
//
// Opened through the Ui port as "TGroupTSP" (input "manager", and "groupFile" for a group to
// load).

#include <QDialog>
#include <functional>
#include <memory>

class ProgressSink;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class TGroupTSPCore;
class TImportManager;
class TMRUQV;

class TGroupTSP : public QDialog {
    Q_OBJECT

public:
    explicit TGroupTSP(TImportManager* manager, QWidget* parent = nullptr);
    ~TGroupTSP() override;

    TGroupTSPCore& Core() const { return *m_core; }
    // Loads a group file into the list (errors pass on).
    void LoadGroup(const QString& fileName);

    QLabel* Label1 = nullptr;
    QListView* ListBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // up
    QToolButton* SpeedButton2 = nullptr; // down
    QToolButton* SpeedButton3 = nullptr; // "+"
    QToolButton* SpeedButton4 = nullptr; // "-"
    QPushButton* Button6 = nullptr; // "Nuovo"
    QPushButton* Button1 = nullptr; // "Apri gruppo"
    QPushButton* Button5 = nullptr; // "Salva gruppo"
    QPushButton* Button2 = nullptr; // "Annulla"
    QPushButton* Button3 = nullptr; // "Importa attivo"
    QPushButton* Button4 = nullptr; // "Importa selezionati"
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QMenu* ApriRecenti11 = nullptr;
    TMRUQV* MRUQV1 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void SpeedButton3Click();
    void ListBox1DblClick();

    // A close asked during a run stops it as "Annulla" does; the window closes once the run
    // has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void selectRow(int row);
    void rebuildRecent();
    void writeRecent();
    // Runs a command, showing what it threw.
    void guarded(const std::function<void()>& command);

    std::unique_ptr<TGroupTSPCore> m_core;
    std::unique_ptr<ProgressSink> m_bar;
    bool m_closeAfterRun = false;
};
