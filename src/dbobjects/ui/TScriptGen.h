#pragma once
// TScriptGen: the record script of a data grid. The template (field names between "#") is
// written out for every record of the grid's dataset, every placeholder filled and each
// value escaped for an SQL literal of the grid's endpoint (dbobjects::expandRecordScript);
// the result is saved to a text file or copied to the clipboard, typically for the script
// runner, whose <KEY> variables may stay in it. Opened through the Ui port as "TScriptGen"
// (input "grid": the data grid, whose dataset and endpoint it takes).

#include "platform/db/SqlIdentifier.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TSynMemoSQL;

namespace plat {
class DataSet;
}

class TScriptGen : public QDialog {
    Q_OBJECT

public:
    explicit TScriptGen(QWidget* parent = nullptr);

    plat::DataSet* DataSet = nullptr;
    // The literal rules of the values (the grid's endpoint); the standard ones by default.
    plat::SqlSyntax Syntax;

    TSynMemoSQL* Memo2 = nullptr; // the template
    TSynMemoSQL* Memo3 = nullptr; // the result
    QPushButton* Button1 = nullptr; // "Avvia"
    QPushButton* Button3 = nullptr; // "Salva"
    QPushButton* SpeedButton1 = nullptr; // "C"
    QProgressBar* ProgressBar1 = nullptr;

    void Button1Click();
    void SpeedButton1Click();
    void Button3Click();
};
