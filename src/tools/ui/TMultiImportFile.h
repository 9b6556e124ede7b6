#pragma once
// TMultiImportFile: the window "Importa file in lista" of a fixed-layout text origin. It lists
// the origin's data files in the order the run takes them, all ticked; "+" and "-" tick and
// untick them all, "Pulisci destinazione" asks for the destination to be emptied before the
// first file, "Importa selezionati" hands the ticked files to the run and "Annulla" leaves
// without running. The run itself is TImportManager::ImportaAllFile's, with its progress in
// the workbench's run log and progress bar.
//
// Opened through the Ui port as "TMultiImportFile" (inputs "files", "manager"; outputs
// "files", the ticked ones in order, and "emptyDestination").

#include <QDialog>
#include <QStringList>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;
class TMultiImportFileCore;

class TMultiImportFile : public QDialog {
    Q_OBJECT

public:
    explicit TMultiImportFile(const QStringList& files, QWidget* parent = nullptr);
    ~TMultiImportFile() override;

    TMultiImportFileCore& Core() const { return *m_core; }

    QLabel* Label1 = nullptr;
    QListView* ListBox1 = nullptr;
    QToolButton* SpeedButton3 = nullptr; // "+", Tag 0
    QToolButton* SpeedButton4 = nullptr; // "-", Tag 1
    QLabel* LInfo = nullptr;
    QPushButton* Button1 = nullptr; // "Importa selezionati"
    QPushButton* Button2 = nullptr; // "Annulla"
    QPushButton* Button3 = nullptr; // "Pulisci destinazione"

    void SpeedButton3Click(int tag);
    void Button1Click();
    void Button3Click();

private:
    TMultiImportFileCore* m_core = nullptr;
};
