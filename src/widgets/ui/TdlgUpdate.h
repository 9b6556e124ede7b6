#pragma once
// TdlgUpdate: the small window "Update project versione" shown while an old project is brought
// up to date (TImportManager::UpdateVersion): the label names the phase being rewritten and
// the bar counts the phases done. The project asks for it through UpdateProgress; the
// program installs the factory (installUpdateProgressWindow).

#include <QDialog>

class QLabel;
class QProgressBar;

class TdlgUpdate : public QDialog {
    Q_OBJECT

public:
    explicit TdlgUpdate(QWidget* parent = nullptr);

    QLabel* LInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

// Makes UpdateProgress::open show a TdlgUpdate over the active window.
void installUpdateProgressWindow();
