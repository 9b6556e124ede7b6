#pragma once
// "Sostitusci": the modal dialog that makes and edits the rules transforming the text of one
// field: replace a text, delete characters, end the text at a character, extract the part of
// another field between two characters, add text or pad, format a number and convert letter
// case. Opened on a field list for its selected field (origin, destination or a lookup
// table's list) or on an existing rule.

#include "rules/core/TReplaceDlgCore.h"

#include <QDialog>

class ColourBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class RadioGroup;
class TImportManager;

class TReplace_Dlg : public QDialog {
    Q_OBJECT

public:
    // A new rule for the invoker's field (TipoCampo its category), or, with Modifica and
    // IdRegola set before Open, the rule of that running number.
    TReplace_Dlg(
        TImportManager& manager, const replacedlg::Invoker& invoker, QWidget* parent = nullptr);

    bool Modifica = false;
    int IdRegola = 0;
    int TipoCampo = 0;

    // Sets the pages up for the mode (the showing step).
    void Open();
    // "Crea regola": stores the rule and closes with OK.
    void CreaRegolaClick();
    // The running number of the rule stored; 0 when none was.
    int StoredRule() const { return m_stored; }

    replacedlg::Entries Entries() const;
    void SetEntries(const replacedlg::Entries& e);
    const replacedlg::Invoker& Invoker() const { return m_invoker; }

    QTabWidget* PageControl1 = nullptr;
    QLabel* LDescrizione = nullptr;
    // "Sostitusci"
    QLineEdit* ECerca = nullptr;
    QLineEdit* ESostituisci = nullptr;
    // "Elimina"
    QTabWidget* PageControl2 = nullptr;
    QLineEdit* EElimina = nullptr;
    RadioGroup* RadioOpzioni = nullptr;
    RadioGroup* RadioAltre = nullptr;
    QLabel* LNCaratteri = nullptr;
    QLineEdit* ENCaratteri = nullptr;
    QCheckBox* cboDallaFine = nullptr;
    QLabel* LSerie = nullptr;
    QSpinBox* SpinSerie = nullptr;
    QLabel* LDopo = nullptr;
    QLineEdit* EDopo = nullptr;
    QCheckBox* cboPrimaSerie = nullptr;
    // "Termina"
    QLineEdit* ETermina = nullptr;
    QCheckBox* cboUltimoNumero = nullptr;
    QCheckBox* cboSpazioNumero = nullptr;
    // "Estrai da"
    QCheckBox* cboSoloVuoto = nullptr;
    QComboBox* cboCampo = nullptr;
    QLineEdit* EIniziale = nullptr;
    QLineEdit* EFinale = nullptr;
    QCheckBox* cboMaiuscole = nullptr;
    RadioGroup* RadioNonTrovato = nullptr;
    RadioGroup* RadioEsegui = nullptr;
    // "Aggiungi"
    QLineEdit* EDavanti = nullptr;
    QLineEdit* EFine = nullptr;
    QCheckBox* cboZeri = nullptr;
    QLineEdit* ETesto = nullptr;
    QLineEdit* ELunghezza = nullptr;
    RadioGroup* RadioLato = nullptr;
    // "Arrotondamento"
    QLineEdit* EFormato = nullptr;
    // "Converti"
    RadioGroup* RadioAction = nullptr;

    QLabel* Label1 = nullptr;
    ColourBox* ColorListBox1 = nullptr;
    QPushButton* BtnCrea = nullptr;
    QPushButton* BtnAnnulla = nullptr;

private:
    // The steps of building the window, a page or a group of controls each.
    void buildReplacePage();
    void buildDeletePage();
    void buildCutPage();
    void buildExtractPage();
    void buildPadPage();
    void buildFormatPage();
    void buildCasePage();
    void changed();

    TImportManager& m_pm;
    replacedlg::Invoker m_invoker;
    int m_stored = 0;
    bool m_loading = false;
};
