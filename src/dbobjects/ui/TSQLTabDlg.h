#pragma once
// TSQLTabDlg: the create-table preview of the inspector. It shows the script that creates a
// table like the endpoint's open table under the given name, in the dialect of the mapping
// chosen in its mapping box (default "FB"); "Add <SCRIPT></SCRIPT>" puts the script tags
// around it. The script is rebuilt when the window is shown and whenever either box changes;
// without an open table the editor stays empty. Opened through the Ui port as "TSQLTabDlg"
// (inputs "importer", "table").

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TImporter;

class TSQLTabDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSQLTabDlg(QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    QString TableName;

    QComboBox* MappingBox() const { return ComboBox1; }
    QCheckBox* ScriptBox() const { return CheckBox1; }
    QPlainTextEdit* Memo() const { return Memo1; }

    // The editor filled anew from the open table with the boxes as they stand.
    void Rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
};
