#pragma once
// "Modifica percorso database": the repair of a side's database path, for the current phase
// ("Cambia attivo") or every phase ("Cambia tutti"). Opened by the project when a stored
// path no longer names a file or folder, and from the menus. The project rewrites the
// phases with the path this dialog returns.

#include <QDialog>
#include <QStringList>

class ProjectLink;
class QLabel;
class QLineEdit;
class QListWidget;

class TChangePathDlg : public QDialog {
public:
    TChangePathDlg(ProjectLink* manager, int side, const QString& caption, const QString& path,
        const QStringList& phases, const QString& current, const QString& table,
        QWidget* parent = nullptr);

    ProjectLink* Manager = nullptr;
    int Side = 0;
    QLineEdit* EDBase = nullptr;
    QListWidget* ListBox1 = nullptr;
    bool ChangeAll = false;

    bool Button2Click(); // "Cambia attivo"
    bool Button3Click(); // "Cambia tutti"
    void BSelectClick();

private:
    bool validPath() const;
};
