#pragma once
// TNewTable_dlgSK: the record-layout editor of a fixed-layout text origin ("Nuova tabella
// schema"). The user lists the record's fields with their widths (by hand or from a pasted
// list), tries the layout on a text file ("Test tracciato") and saves it as a *.trc file
// ("Salva Tracciato"), which becomes the endpoint's layout file. What a click does is a
// function of dbobjects/core/RecordLayoutCore.h. Opened through the Ui port as
// "TNewTable_dlgSK" (input "importer").

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TImporter;

namespace plat {
class DataSetModel;
class MemTable;
} // namespace plat

class TNewTable_dlgSK : public QDialog {
    Q_OBJECT

public:
    explicit TNewTable_dlgSK(QWidget* parent = nullptr);
    ~TNewTable_dlgSK() override;

    TImporter* Importer = nullptr;

    plat::MemTable& tblTable() const { return *m_layout; }
    plat::MemTable& tblNew() const { return *m_scratch; }

    QTabWidget* PageControl1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid3 = nullptr; // the test result
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // tab separator
    QCheckBox* CheckBox2 = nullptr; // reset
    QLineEdit* Edit1 = nullptr; // default size
    QLineEdit* Edit2 = nullptr; // other separator
    QPushButton* Button1 = nullptr; // "Salva Tracciato"
    QPushButton* Button2 = nullptr; // "Annulla"
    QPushButton* Button3 = nullptr; // "Crea campi"
    QPushButton* Button5 = nullptr; // "Test tracciato (apri file txt)"

    // "Salva Tracciato": true when a file was written (the dialog then closed with OK). A
    // cancelled save dialog leaves the editor open with its layout.
    bool Button1Click();
    void Button3Click();
    void Button5Click();
    void AddRow();
    void DeleteRow();

private:
    bool postLayout();

    std::unique_ptr<plat::MemTable> m_layout;
    std::unique_ptr<plat::MemTable> m_scratch;
    plat::DataSetModel* m_layoutModel = nullptr;
    plat::DataSetModel* m_scratchModel = nullptr;
};
