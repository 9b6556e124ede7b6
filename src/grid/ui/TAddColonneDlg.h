#pragma once
// TAddColonneDlg ("Aggiungi campi"): adds a field to the table an endpoint has open, removes
// one, or adds one and keeps it as a kind-19 rule of the project (TAddColonneCore). On a
// database table the SQL box shows the statement, which the user may change before
// "Aggiungi" runs it. The dialog stays open for several changes; "Annulla" closes it.

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class ProgressBarSink;
class TAddColonneCore;
class TDBGridImport;
class TImporter;
class TSynMemoSQL;

class TAddColonneDlg : public QDialog {
    Q_OBJECT
public:
    TAddColonneDlg(TImporter& endpoint, TDBGridImport* grid, QWidget* parent = nullptr);
    ~TAddColonneDlg() override;

    TAddColonneCore& core() { return *m_core; }

    QLineEdit* Nome;
    QComboBox* Tipo;
    QLabel* LabelSize;
    QLineEdit* Dimensione;
    QCheckBox* Richiesto;
    QLineEdit* DefaultValue;
    QLabel* LabelSQL;
    TSynMemoSQL* SQL;
    QListWidget* CampiDisponibili;
    QLabel* Status;
    QProgressBar* ProgressBar1;
    QPushButton* Aggiungi;
    QPushButton* AggiungiRegola;
    QPushButton* Rimuovi;
    QPushButton* Annulla;

    void AggiungiClick();
    void AggiungiRegolaClick();
    void RimuoviClick();
    // Refills the SQL box from the inputs (database path).
    void UpdatePreview();

private:
    void typeChanged();
    void fillFields();
    void change(const std::function<void()>& work, QPushButton* disabled);

    TDBGridImport* m_grid;
    std::unique_ptr<TAddColonneCore> m_core;
    std::unique_ptr<ProgressBarSink> m_progress;
};
