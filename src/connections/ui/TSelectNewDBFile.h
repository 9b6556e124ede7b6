#pragma once
// "Seleziona file/db origine": a phase whose rules ask for the origin file at start is being
// activated; the user gives the origin's file, folder or database for this activation, and
// "Conferma" rewrites the first line of the origin's settings block with it.

#include <QDialog>
#include <QStringList>

class ProjectLink;
class QLineEdit;

class TSelectNewDBFile : public QDialog {
public:
    TSelectNewDBFile(
        ProjectLink* manager, const QStringList& settingsBlock, QWidget* parent = nullptr);

    ProjectLink* Manager = nullptr;
    QStringList SettingsBlock;
    QLineEdit* EDBase = nullptr;

    // "Conferma": true when the block was rewritten and the dialog closed.
    bool Button2Click();
    void BSelectClick();
};
