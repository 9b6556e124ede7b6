#pragma once
// TFitsParamQV: "Imposta Parametri", the values of a statement's or a stored procedure's
// input parameters, one TPanelQV row each, over TFitsParamQVCore. "Esegui" runs the source
// and the form stays open (a procedure with outputs then shows them in "TShowParams");
// "Conferma" binds the values and closes; "Annulla" closes. "Salva parametri come regola"
// keeps the values as the project's query-parameter rules. Confirm-only (a saved query
// opened as an origin): "Esegui" hidden, "Conferma" shown. A value refused is said in the
// window, which stays open.
//
// Docked (setDocked) into the query model's dock panel, the form is no window of its own and
// stays after a run: "Esegui" runs the model's statement and shows its rows, "Conferma" binds
// the values, runs it and leaves, "Annulla" leaves; leaving, the form asks the model to remove
// it (DeleteFormDock). When the focus comes into it and the host's SQL text has changed since,
// the model follows the text (ChangeQueryText), which rebuilds the rows.

#include "query/core/TFitsParamQVCore.h"

#include <QDialog>
#include <QString>
#include <memory>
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
    // A form that owns its core (a docked form, which outlives its opener's call).
    TFitsParamQV(std::unique_ptr<TFitsParamQVCore> core, QWidget* parent);
    ~TFitsParamQV() override;

    void setDocked(bool on);
    bool docked() const { return m_docked; }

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
    void AnnullaClick();
    // Rebuilds the rows when the statement's parameters are no longer the rows' (the text now
    // names others); rows that still stand keep their values.
    void FollowStatement();
    // Binds the rows' values to the statement; false, said in the form, for a value refused.
    bool AssignValues();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void readRows();
    void showError(const QString& text);
    void activated();
    void leaveDock();

    std::unique_ptr<TFitsParamQVCore> m_ownCore;
    TFitsParamQVCore& m_core;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<TPanelQV*> m_rows;
    bool m_built = false;
    bool m_ran = false;
    bool m_docked = false;
    bool m_refreshing = false;
    QString m_lastSql; // the host's SQL text when the focus last came in
};
