#pragma once
// TSeq_dlg: the sequence editor. It writes the statement that creates a sequence, or that
// restarts the one named, in the dialect of the endpoint's connection, and leaves it in
// ResultScript for its opener (the inspector runs it). It never closes with OK and nothing
// to run: an empty name is refused with "Enter name", and on a database without sequences
// (SQLite) the window says so and offers only Annulla. Opened through the Ui port as
// "TSeq_dlg" (inputs "importer", "EditMode", "SequenceName", "value"; output
// "ResultScript").

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TImporter;
namespace plat {
class Int64SpinBox;
}

class TSeq_dlg : public QDialog {
    Q_OBJECT

public:
    explicit TSeq_dlg(TImporter* importer, QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    bool EditMode = false;
    QString SequenceName;
    QString ResultScript;

    QStackedWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    plat::Int64SpinBox* Start = nullptr;
    plat::Int64SpinBox* Incremento = nullptr;
    plat::Int64SpinBox* Cache = nullptr;
    plat::Int64SpinBox* Min = nullptr;
    plat::Int64SpinBox* Max = nullptr;
    QCheckBox* cboCache = nullptr;
    QCheckBox* cicle = nullptr;
    QLabel* Label1 = nullptr; // the sequence restarted
    QLabel* Info = nullptr; // the dialect's limits
    plat::Int64SpinBox* SpinEdit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Modifica"
    QPushButton* Button4 = nullptr; // "Conferma"

    // Shows the page of the mode and the controls the dialect has.
    void Prepare();
    void Button4Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_minLabel = nullptr;
    QLabel* m_maxLabel = nullptr;
};
