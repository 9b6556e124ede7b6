#pragma once
// TShowHide_dlg: the window "Visualizza nascondi campi" of one endpoint's open table: a check
// list of its fields, tick all and untick all, a search by the beginning of a name,
// "Conferma" (for the open table), "Conferma come regola" (also the project's shown-fields
// rule) and "Annulla". What the buttons do is TShowHideCore's. Opened through the Ui port as
// "TShowHide_dlg" (input "importer").

#include <QDialog>
#include <memory>
#include <vector>

class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class TImporter;
class TShowHideCore;

class TShowHide_dlg : public QDialog {
    Q_OBJECT

public:
    explicit TShowHide_dlg(TImporter& importer, QWidget* parent = nullptr);
    ~TShowHide_dlg() override;

    QListView* CheckListBox1 = nullptr;
    QStandardItemModel* Items = nullptr;
    QToolButton* SpeedButton1 = nullptr; // tick every item (tag 0)
    QToolButton* SpeedButton2 = nullptr; // untick every item (tag 1)
    QLineEdit* SearchBox1 = nullptr; // "Find Field"
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button2 = nullptr; // "Conferma come regola"
    QPushButton* Button3 = nullptr; // "Annulla"

    void SpeedButtonClick(int tag);
    void SearchBox1Change();
    // The selected item's row; -1 when none.
    int SelectedRow() const;

private:
    std::unique_ptr<TShowHideCore> m_core;
};
