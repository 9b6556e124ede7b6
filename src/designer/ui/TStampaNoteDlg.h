#pragma once
// TStampaNoteDlg ("Stampa Note"): the field notes of the schema designer's table windows,
// listed per table in a grid and printed, or shown in the report preview, through the report
// layer. Opened through the Ui port as "TStampaNoteDlg" (inputs "manager", the designer's
// query model, and "title", the report's title) by the designer's "Note sui campi..".

#include <QDialog>
#include <memory>

class QCheckBox;
class QPushButton;
class QTableView;
class TQueryManagerQV;

namespace plat {
class DataSetModel;
class MemTable;
struct PreparedReport;
} // namespace plat

class TStampaNoteDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStampaNoteDlg(QWidget* parent = nullptr);
    ~TStampaNoteDlg() override;

    // Set by the opener before the dialog shows.
    TQueryManagerQV* QueryManagerQV1 = nullptr;
    QString Title;

    QTableView* DBGrid1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Anteprima"
    QPushButton* Button1 = nullptr; // "Stampa"
    QPushButton* Button2 = nullptr; // "Annulla"

    plat::MemTable& tblMaster() const { return *m_master; }
    plat::MemTable& tblDettaglio() const { return *m_detail; }

    // Fills the tables (also done when the dialog first shows).
    void FormShow();
    // The report as it prints now.
    plat::PreparedReport prepared();
    // The preview with "Anteprima", else the printer.
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<plat::MemTable> m_master;
    std::unique_ptr<plat::MemTable> m_detail;
    plat::DataSetModel* m_model = nullptr;
    bool m_filled = false;
};
