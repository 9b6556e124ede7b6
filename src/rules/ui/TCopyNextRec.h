#pragma once
// "Copia campi da record successivi": the rules that rewrite origin fields from other origin
// records before the import: a value taken from a following record (kind 36, first page) or
// carried into the following records (kind 37, second page). "Crea Regola" ("Modifica
// regola" when editing) stores the rule of the page shown; "Test" shows what the rule would
// do on a copy of the origin rows, which the origin itself never gets; "Chiudi" stores
// nothing.

#include "rules/core/TCopyNextRecCore.h"

#include <QDialog>

class ColourBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

class TCopyNextRec : public QDialog {
    Q_OBJECT

public:
    TCopyNextRec(TImportManager& manager, int numero, int page, QWidget* parent = nullptr);

    TCopyNextRecCore& core() { return m_core; }
    TCopyNextRecCore::Entries entries() const;
    int Stored = 0;
    // The records "Test" changed in the copy; -1 before a test.
    int TestChanged = -1;

    QTabWidget* PageControl1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* cboCampi = nullptr;
    QComboBox* cboCond = nullptr;
    QLineEdit* Edit3 = nullptr;
    QListWidget* ListBox3 = nullptr;
    QListWidget* ListBox4 = nullptr;
    QCheckBox* cboPreleva = nullptr;
    QComboBox* cboSoloRighe = nullptr;
    QComboBox* cboRegolaSolose = nullptr;
    QLineEdit* ESolose = nullptr;
    QCheckBox* cbDest = nullptr;
    QComboBox* cboDest = nullptr;
    QComboBox* cboDest1 = nullptr;
    QLineEdit* DestV = nullptr;
    QLabel* LAccetta = nullptr;
    ColourBox* ColorListBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr; // "Test"
    QPushButton* Button3 = nullptr; // "Crea Regola"
    QPushButton* Button2 = nullptr; // "Chiudi"

    void Button3Click();
    void Button1Click();

private:
    void fillLists();
    void ComboBox1Change();
    void ClickUpdateLabel();

    TCopyNextRecCore m_core;
    bool m_loading = false;
};
