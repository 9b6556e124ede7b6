#pragma once
// TMultiProjectImport: the window "Esegui progetti" that runs the phases of a project of two
// or more phases. It lists the phases in their execution order, every one ticked and the
// current one selected; the arrows move the selected phase (the new order is stored at
// once), "+" and "-" tick and untick all, "Esegui selezionati" runs the ticked phases in list
// order, "Esegui attivo" the selected one, and "Annulla" closes the window, or during a run
// stops it (the running phase ends at its next record, no further phase starts) and closes
// the window once the run has ended. Unattended, it runs every phase when shown and closes
// itself 100 ms after. What the commands do is TMultiProjectImportCore's.
//
// Opened through the Ui port as "TMultiProjectImport" (inputs "manager", the project as
// QObject*, and "unattended").

#include <QDialog>
#include <QTimer>
#include <memory>

class ProgressSink;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;
class TImportManager;
class TMultiProjectImportCore;

class TMultiProjectImport : public QDialog {
    Q_OBJECT

public:
    TMultiProjectImport(TImportManager& project, bool unattended, QWidget* parent = nullptr);
    ~TMultiProjectImport() override;

    TMultiProjectImportCore& Core() const { return *m_core; }

    QLabel* Label1 = nullptr;
    QListView* ListBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // up
    QToolButton* SpeedButton2 = nullptr; // down
    QToolButton* SpeedButton3 = nullptr; // "+"
    QToolButton* SpeedButton4 = nullptr; // "-"
    QPushButton* Button1 = nullptr; // "Esegui selezionati"
    QPushButton* Button3 = nullptr; // "Esegui attivo"
    QPushButton* Button2 = nullptr; // "Annulla"
    QProgressBar* ProgressBar1 = nullptr; // records of the running phase
    QProgressBar* ProgressBar2 = nullptr; // phases done
    QTimer Timer1;

    void Button1Click();
    void Button3Click();
    void Button2Click();

    // A close asked during a run (the window's close button, Escape) stops the run as
    // "Annulla" does; the window closes once the run has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void selectRow(int row);
    void moveSelected(bool up);
    void runCommand(bool checked);

    TImportManager& m_project;
    std::unique_ptr<TMultiProjectImportCore> m_core;
    std::unique_ptr<ProgressSink> m_recordBar;
    std::unique_ptr<ProgressSink> m_phaseBar;
    bool m_unattended = false;
    bool m_shown = false;
    bool m_closeAfterRun = false;
};
