#pragma once
// TPrtSchema ("Stampa Schema DB"): the structure of the ticked tables of an endpoint, each
// table's name on a blue heading row and one row per field (name, type, size, primary key),
// previewed (and printed from the preview) or exported as CSV, RTF, PDF or HTML. Opened
// through the Ui port as "TPrtSchema" by TImporter::StampaSchema.

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TImporter;

namespace plat {
class MemTable;
struct PreparedReport;
} // namespace plat

class TPrtSchema : public QDialog {
    Q_OBJECT
public:
    TPrtSchema(TImporter* importer, QWidget* parent = nullptr);
    ~TPrtSchema() override;

    QListWidget* clTabelle = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "+"
    QToolButton* SpeedButton2 = nullptr; // "-"
    QLabel* Info = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr; // "Stampa"
    QPushButton* Button3 = nullptr; // "Export"
    QPushButton* Button2 = nullptr; // "Annulla"

    void FormShow();
    void SpeedButton1Click(int tag);
    // Rebuilds the rows from the ticks and gives the report.
    plat::PreparedReport BuildStructure();
    void Button1Click();
    void ExportExcel1Click(int tag);
    plat::MemTable& tblStruttura() { return *m_rows; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    TImporter* m_importer = nullptr;
    std::unique_ptr<plat::MemTable> m_rows;
    bool m_listed = false;
};
