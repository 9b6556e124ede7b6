#pragma once
// TCompleta_DLG ("Completa"): the column fill of a data grid, modeless and kept by its grid.
// The field chosen decides the value panel (integer, decimal, date, time, Boolean, text with
// its conversions); "Espressione" switches to an expression evaluated on each record;
// "Completa" writes the field from the current record on (TCompletaCore); "Annulla" hides
// the dialog. The choices stay from one use to the next, except the field, the row option
// and the conversion, which Setup resets.

#include "grid/core/TCompletaCore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QWidget;
class RadioGroup;
class TDBGridImport;
class TImporter;
class TSynMemoSQL;

namespace plat {
class DataSet;
class PagedTable;
}

class TCompleta_DLG : public QDialog {
    Q_OBJECT
public:
    explicit TCompleta_DLG(QWidget* parent = nullptr);

    void Setup(plat::DataSet* dataSet, const QString& fieldName, TDBGridImport* grid, int recNo);
    void SetImporter(TImporter* importer) { Importer = importer; }

    // The choices as the fill reads them.
    CompletaOptions Options() const;
    // The panel shown now.
    CompletaOptions::Panel ShownPanel() const;

    void ComboBox1Change();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void Button2Click();
    void CompletaClick();

    TDBGridImport* Grid = nullptr;
    plat::DataSet* DataSet = nullptr;
    // The grid's table browsed a block at a time, when it shows one (then no DataSet).
    plat::PagedTable* Paged = nullptr;
    TImporter* Importer = nullptr;

    QComboBox* ComboBox1;
    RadioGroup* RadioGroup1;
    QSpinBox* SpinEdit2;
    QLabel* Label5;
    QCheckBox* CheckBox1;
    QWidget* PNum;
    QSpinBox* NumStrat;
    QSpinBox* SpinEdit1;
    QWidget* PFloat;
    QLineEdit* EFStart;
    QLineEdit* EFScatto;
    QWidget* PDate;
    QDateEdit* DateTimePicker1;
    QSpinBox* DScatto;
    QWidget* PTime;
    QTimeEdit* DateTimePicker2;
    QSpinBox* SpinEdit3;
    QWidget* PBool;
    RadioGroup* RadioGroup3;
    QWidget* PString;
    QLineEdit* Edit1;
    RadioGroup* RadioGroup2;
    QWidget* PExpression;
    TSynMemoSQL* Memo1;
    QPushButton* Button2;
    QPushButton* Completa;
    QPushButton* Button1;

private:
    void rebind();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showOnly(QWidget* panel);
};
