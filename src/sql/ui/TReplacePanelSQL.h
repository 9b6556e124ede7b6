#pragma once
// TReplacePanelSQL: the find-and-replace strip of the editor bar. Each step counts the
// occurrences in the whole text ("Trovate n.<n> occorrenze nella pagina.") when it has not
// counted them since the last change, then replaces from the caret on, forward or backward,
// the first occurrence met or (with "Sostituisci tutto") every one, without asking. An
// empty search or replacement text does nothing (SqlReplaceState). Enter steps forward.

#include "sql/core/SqlTextSearch.h"
#include "sql/ui/SqlSearchStrip.h"

class QLineEdit;

class TReplacePanelSQL : public SqlSearchStrip {
    Q_OBJECT

public:
    explicit TReplacePanelSQL(QWidget* parent = nullptr);

    QLineEdit* ReplaceEdit() const { return m_replace; }
    QCheckBox* SostituisciTutto() const { return m_all; }
    const SqlReplaceState& State() const { return m_state; }

    void Cerca(bool forward) override;
    void ChangeSearch() override { m_state.ChangeSearch(); }

private:
    QLineEdit* m_replace;
    QCheckBox* m_all;
    SqlReplaceState m_state;
};
