#pragma once
// TFitsParamQV: "Imposta Parametri", the values of a statement's or a stored procedure's
// input parameters, one TPanelQV row each, over TFitsParamQVCore. "Esegui" runs the source
// and the form stays open (a procedure with outputs then shows them in "TShowParams");
// "Conferma" binds the values and closes; "Annulla" closes. "Salva parametri come regola"
// keeps the values as the project's query-parameter rules. Confirm-only (a saved query
// opened as an origin): "Esegui" hidden, "Conferma" shown. A value refused is said in the
// window, which stays open.

#include "query/core/TFitsParamQVCore.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TPanelQV;

class TFitsParamQV : public QDialog {
    Q_OBJECT
public:
    explicit TFitsParamQV(TFitsParamQVCore& core, QWidget* parent = nullptr);

    void setConfirmOnly(bool on);
    // Whether "Esegui" ran the source at least once.
    bool ran() const { return m_ran; }

    QScrollArea* ScrollBox = nullptr;
    QPushButton* BtEsegui = nullptr;
    QPushButton* BtAnnulla = nullptr;
    QPushButton* BtConferma = nullptr;
    QCheckBox* CheckRegola = nullptr;
    QCheckBox* CheckConferma = nullptr;
    QLabel* LabelError = nullptr;
    std::vector<TPanelQV*> rows() const { return m_rows; }

public slots:
    // Frees the rows and builds them again from the source.
    void RefreshParams();
    void EseguiClick();
    void ConfermaClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void readRows();
    void showError(const QString& text);

    TFitsParamQVCore& m_core;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<TPanelQV*> m_rows;
    bool m_built = false;
    bool m_ran = false;
};
