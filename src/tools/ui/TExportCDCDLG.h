#pragma once
// TExportCDCDLG: the window "Export" (opened maximised) that writes every ticked table of one
// endpoint into a folder, a file per table, in the format chosen (TExportCDCCore). The filter
// rebuilds the list with every shown table ticked; "+" and "-" tick and untick them all;
// "Nuova cartella" makes a folder inside the chosen one; "Avvio" runs the export, with the
// file being written shown below and "Procedura terminata" at the end.
//
// Opened by TImporter::ExportDB through the Ui port as "TExportCDCDLG" (inputs "importer"
// and "Tag": 100 from the origin menu, 101 from the destination menu, 0 from the start
// dialog; the window does not act on it).

#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TExportCDCCore;
class TImporter;

class TExportCDCDLG : public QDialog {
    Q_OBJECT

public:
    explicit TExportCDCDLG(TImporter& importer, QWidget* parent = nullptr);
    ~TExportCDCDLG() override;

    QLabel* Label1 = nullptr;
    QLineEdit* SearchDest = nullptr;
    QListWidget* clTabelle = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "+"
    QToolButton* SpeedButton2 = nullptr; // "-"
    QLabel* Label2 = nullptr;
    QLineEdit* DirectoryListBox1 = nullptr; // the target folder
    QToolButton* Sfoglia = nullptr; // chooses the folder
    QToolButton* Nuovacartella1 = nullptr; // "Nuova cartella"
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr; // the extension
    QCheckBox* cboNoEmpty = nullptr;
    QGroupBox* Panel2 = nullptr; // "CSV Params"
    QLineEdit* Edit2 = nullptr; // "Separatore campi"
    QLineEdit* Edit3 = nullptr; // "Delimitatore Testo"
    QCheckBox* CheckBox1 = nullptr; // "Solo struttura tabelle"
    QPushButton* Avvio = nullptr;
    QPushButton* Button1 = nullptr; // "Chiudi"
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Info = nullptr;

    void FormShow();
    void SearchDestChange(const QString& text);
    void ComboBox1Change(int index);
    void Nuovacartella1Click();
    void AvvioClick();
    // The ticked names shown, top to bottom.
    QStringList Ticked() const;

private:
    void fill(const QStringList& names);

    TImporter& m_importer;
    std::unique_ptr<TExportCDCCore> m_core;
    QStringList m_tableNames;
};
