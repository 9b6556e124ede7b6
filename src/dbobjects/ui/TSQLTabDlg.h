#pragma once
// TSQLTabDlg ("SQL Table"): the CREATE TABLE statement of the endpoint's open table, written
// by the DDL generator (TSQLConvert) for the mapping name chosen in cboMapping; "Carica da
// file esterno" asks for a type-map file and uses its set. "Add <SCRIPT></SCRIPT>" picks the
// block form, else the GO form. Every change generates afresh from a freshly loaded set; a
// set that cannot be loaded leaves the statement as it was. The types the map does not know
// are listed in the bottom strip, which keeps the lines of every generation. Without an open
// table nothing is generated. Opened through the Ui port as "TSQLTabDlg" (inputs "importer",
// "table").

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TBarraSQL;
class TImporter;
class TSynMemoSQL;

class TSQLTabDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSQLTabDlg(QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    QString TableName;

    // The item that asks for a mapping file instead of naming a mapping.
    static QString externalItem();

    QComboBox* MappingBox() const { return cboMapping; }
    QCheckBox* ScriptBox() const { return CheckBox4; }
    TSynMemoSQL* Memo() const { return SynMemo1; }
    QPlainTextEdit* InfoMemo() const { return SynEdit1; }

    // One generation with the boxes as they stand.
    void Rebuild();
    void cboMappingChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* cboMapping = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* SynMemo1 = nullptr;
    QPlainTextEdit* SynEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QString m_externalFile; // the mapping file chosen for the external item
};
