#pragma once
// TScriptFromForm: the script from a field list ("Crea script"). The template, the list of
// column definitions and the result stand in three SQL editors one above the other; "AVVIA"
// writes the template once per non-empty line of the list (designer::scriptFromFieldList).
// Nothing runs here: the user copies the result. Opened through the Ui port as
// "TScriptFromForm" from the main window's "Crea script da lista campi".

#include <QDialog>

class QPushButton;
class TSynMemoSQL;

class TScriptFromForm : public QDialog {
    Q_OBJECT

public:
    explicit TScriptFromForm(QWidget* parent = nullptr);

    TSynMemoSQL* Memo1 = nullptr; // the template
    TSynMemoSQL* SynMemoSQL1 = nullptr; // the field list
    TSynMemoSQL* SynMemoSQL2 = nullptr; // the result
    QPushButton* AVVIA = nullptr;

    void AVVIAClick();
};
