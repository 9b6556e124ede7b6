#pragma once
// TAutoFasi: the window "Crea fasi su tabelle selezionate". The user ticks origin and
// destination tables and puts both lists in the same order; "Crea fasi seguendo ordine.."
// says that every new phase empties its destination when run and, once confirmed, makes one
// phase per pair (TAutoFasiCore). "Auto-Checked" mirrors origin ticks onto the destination
// table of the same name. "Chiudi" makes nothing.
//
// Opened through the Ui port as "TAutoFasi" (input "manager"; its origin and destination).

#include <QDialog>
#include <memory>

class QCheckBox;
class QProgressBar;
class QPushButton;
class TAutoFasiCore;
class TablePairLists;
class TImportManager;

class TAutoFasi : public QDialog {
    Q_OBJECT

public:
    explicit TAutoFasi(TImportManager& manager, QWidget* parent = nullptr);
    ~TAutoFasi() override;

    TablePairLists* Lists = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Auto-Checked"
    QPushButton* Button1 = nullptr; // "Crea fasi seguendo ordine.."
    QPushButton* Button2 = nullptr; // "Chiudi"
    QProgressBar* ProgressBar1 = nullptr;

    void FormShow();
    void Button1Click();

private:
    TImportManager& m_pm;
    std::unique_ptr<TAutoFasiCore> m_core;
};
