#pragma once
// TPanelFindSQL: the find strip of the editor bar. The first step lists every match of the
// search text in the editor ("Trovate n.<n> occorrenze nella pagina.") and selects the first
// (or, backward, the last); later steps move through the list ("<k> occorrenze di <n>")
// without wrapping. Any change of the search text, an option or the editor's text starts
// the list again (SqlFindState). Enter and F3 step forward, F4 backward.

#include "sql/core/SqlTextSearch.h"
#include "sql/ui/SqlSearchStrip.h"

class TPanelFindSQL : public SqlSearchStrip {
    Q_OBJECT

public:
    explicit TPanelFindSQL(QWidget* parent = nullptr);

    const SqlFindState& State() const { return m_state; }

    void Cerca(bool forward) override;
    void CercaIndietro() { Cerca(false); }
    void ChangeSearch() override { m_state.ChangeSearch(); }

private:
    SqlFindState m_state;
};
