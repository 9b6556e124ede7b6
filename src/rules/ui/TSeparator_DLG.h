#pragma once
// "Seleziona separatore": the fields a field copy joins, put in order, with the text placed
// between them or one format for them all, and the copy's options. The dialog only edits its
// controls; the opener reads them after OK and writes the rule.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TImportManager;

class TSeparator_DLG : public QDialog {
    Q_OBJECT

public:
    explicit TSeparator_DLG(QWidget* parent = nullptr);

    // The project whose field types the list shows; may stay unset.
    TImportManager* ImportManager = nullptr;

    void SetItems(const QStringList& items);
    QStringList Items() const;
    // One field only: no separator and no ordering.
    void SetSingle(bool single);

    QListWidget* ListBox1 = nullptr;
    QLabel* LabelSep = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* cboVuoto = nullptr;
    QCheckBox* cboTrim = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* cboAppend = nullptr;
    QCheckBox* cboPosponi = nullptr;
    QToolButton* BtnSu = nullptr;
    QToolButton* BtnGiu = nullptr;
    QToolButton* BtnElimina = nullptr;
    QPushButton* BtnConferma = nullptr;
    QPushButton* BtnAnnulla = nullptr;
    QPushButton* BtnHelp = nullptr;
    QWidget* PanelHelp = nullptr;
    QPushButton* BtnChiudi = nullptr;

    void SuClick();
    void GiuClick();
    void EliminaClick();
    void ConfermaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void formatEdited();

    bool m_single = false;
};
