#pragma once
// TPrintAnalisiDlg ("Stampa"): an analysis result as a report: a colour theme (eight
// swatches, the last one of custom colours), a title, the chart, grand totals and subtotals
// by a chosen group field with the fields to total; previewed, printed or exported as CSV,
// RTF, PDF or HTML. The report reads a sorted copy of the result (analysisprint), so the
// analysis window's table keeps its order and position. Opened through the Ui port as
// "TPrintAnalisiDlg" by the analysis window's "Stampa".

#include "dbobjects/core/AnalysisPrint.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace plat {
class DataSet;
class MemTable;
struct PreparedReport;
} // namespace plat

class TPrintAnalisiDlg : public QDialog {
    Q_OBJECT
public:
    TPrintAnalisiDlg(
        QChart* chart, const QString& groupText, plat::DataSet* result, QWidget* parent = nullptr);
    explicit TPrintAnalisiDlg(QWidget* parent = nullptr);
    ~TPrintAnalisiDlg() override;

    QListWidget* ListBox1 = nullptr; // themes
    QPushButton* Button3 = nullptr; // custom title background (Tag 0)
    QPushButton* Button4 = nullptr; // custom detail background (Tag 1)
    QPushButton* Button5 = nullptr; // custom detail font (Tag 2)
    QLineEdit* Edit1 = nullptr; // the title
    QCheckBox* CheckBox1 = nullptr; // "Stampa Grafico"
    QCheckBox* CheckBox2 = nullptr; // "Stampa Totali generali"
    QCheckBox* CheckBox3 = nullptr; // "Stampa subtotali"
    QCheckBox* CheckBox4 = nullptr; // "Preview"
    QTabWidget* PageControl1 = nullptr;
    QListWidget* ListBox2 = nullptr; // group fields
    QListWidget* cboMostra = nullptr; // fields to total
    QToolButton* SpeedButton2 = nullptr; // up
    QToolButton* SpeedButton3 = nullptr; // down
    QPushButton* Button1 = nullptr; // "Stampa"
    QPushButton* Button2 = nullptr; // "Annulla"
    QPushButton* Export = nullptr;

    // The colour chosen for a custom colour (Tag 0, 1, 2): theme 7 becomes the selected one.
    void setCustomColour(int tag, plat::TColor colour);
    void SpeedButton2Click(int tag);
    // The options as the controls hold them; false (and the message) when subtotals are
    // asked without a ticked group field.
    bool ApplyTheme(analysisprint::Options& options) const;
    // The reports to print (chart page first); empty when the options are refused.
    QList<plat::PreparedReport> prepared();
    void Button1Click();
    void ExportExcel1Click(int tag);

private:
    void build();
    QByteArray chartPicture() const;

    QChart* m_chart = nullptr;
    plat::DataSet* m_result = nullptr;
    std::unique_ptr<plat::MemTable> m_copy;
    analysisprint::Options m_custom;
};
