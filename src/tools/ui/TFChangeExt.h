#pragma once
// TFChangeExt, "Modifica estensione file tabelle": the files of a folder with one extension
// ("Estensione corrente") are given another ("Nuova estensione"), all of the listed files or,
// with "MultiSelect " ticked, the selected ones. A file that keeps its name (its new name is
// taken, or the rename fails) is told by name; the list then shows the folder as it is.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeView;

class TFChangeExt : public QDialog {
    Q_OBJECT
public:
    explicit TFChangeExt(QWidget* parent = nullptr);

    QComboBox* DriveComboBox1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QLineEdit* A1 = nullptr;
    QLineEdit* A2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button2 = nullptr; // "Modifica"
    QPushButton* Button1 = nullptr; // "Chiudi"
    QProgressBar* ProgressBar1 = nullptr;

    QString Directory() const { return m_folder; }
    void SetDirectory(const QString& folder);
    // Lists the folder's files that match the mask.
    void Refresh();

    void A1Change();
    void CheckBox1Click();
    void Button2Click();

private:
    QFileSystemModel* m_dirs = nullptr;
    QString m_folder;
    bool m_typed = false;
};
