#pragma once
// TPrintFormDlg ("Stampa"): the rules of every phase of the open project, previewed or sent
// to a printer; the preview exports them as CSV, RTF, PDF or HTML. The rows are built once,
// when the dialog opens (ruleprint); the phase table is where it was when the dialog closes.
// Opened through the Ui port as "TPrintFormDlg" by the File command "Stampa".

#include <QDialog>
#include <memory>

class QPushButton;
class TImportManager;

namespace plat {
class DataSet;
class MemTable;
struct PreparedReport;
} // namespace plat

class TPrintFormDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPrintFormDlg(QWidget* parent = nullptr);
    ~TPrintFormDlg() override;

    // Set by the opener before the dialog shows.
    plat::DataSet* Phases = nullptr;
    TImportManager* ImportManager = nullptr;

    QPushButton* Button1 = nullptr; // "Stampa"
    QPushButton* Button2 = nullptr; // "Anteprima"
    QPushButton* Button3 = nullptr; // "Annulla"

    // Builds the rows (also done when the dialog first shows).
    void FormShow();
    // Tag 1: the preview; any other: the printer.
    void Button1Click(int tag);
    // The report as it prints now.
    plat::PreparedReport prepared();
    plat::MemTable& rows() { return *m_rows; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    std::unique_ptr<plat::MemTable> m_rows;
    int m_savedRecNo = 0;
    bool m_built = false;
};
