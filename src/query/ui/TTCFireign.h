#pragma once
// The foreign-key dialog ("constraint mysql foreign key"): the table's foreign keys, the
// referenced table (searched, case ignored), its key fields in REFERENCES order ("▲" / "▼"),
// the table's own fields, the ON DELETE / ON UPDATE option with its action, the constraint's
// name and the statement's preview, which "Crea" runs as the user left it. What it composes
// and runs is TTCFireignCore's.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TSynMemoSQL;
class TTCFireignCore;

class TTCFireign : public QDialog {
    Q_OBJECT

public:
    explicit TTCFireign(TTCFireignCore& core, QWidget* parent = nullptr);

    QLabel* Label1;
    TSynMemoSQL* MemoConstrains;
    QLabel* Label4;
    QLineEdit* SearchDest;
    QListWidget* clTabelle;
    QLabel* Label3;
    QListWidget* ListBoxField1; // the referenced key fields
    QPushButton* sbDeleteRegola; // ▲
    QPushButton* sdDeleteAll; // ▼
    QLabel* Label5;
    QListWidget* ListBoxField2; // the own fields
    QGroupBox* RadioGroup1;
    QRadioButton* Options[3];
    QComboBox* ComboBox1; // the action
    QLabel* Label7;
    QLineEdit* Edit1; // the constraint's name
    QLabel* Label6;
    QLabel* Label2; // the statement as built
    TSynMemoSQL* SynMemoSQL1; // the preview that runs
    QPushButton* Button1; // Crea
    QPushButton* Button2; // Chiudi

    // Shows the core's state (after FormShow or any change).
    void Refresh();

private:
    // The steps of building the window, a page or a group of controls each.
    void arrange();
    void showLists();
    void showScript();
    void Button1Click();

    TTCFireignCore& m_core;
    bool m_showing = false;
};
