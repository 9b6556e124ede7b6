#pragma once
// TPanelFindSQL: the find strip of the editor bar. The first step lists every match of the
// search text in the editor ("Trovate n.<n> occorrenze nella pagina.") and selects the first
// (or, backward, the last); later steps move through the list ("<k> occorrenze di <n>")
// without wrapping. Any change of the search text, an option or the editor's text starts
// the list again (SqlFindState).

#include "sql/core/SqlTextSearch.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QsciScintilla;

class TPanelFindSQL : public QWidget {
    Q_OBJECT

public:
    explicit TPanelFindSQL(QWidget* parent = nullptr);

    void SetEditor(QsciScintilla* editor) { m_editor = editor; }
    QComboBox* GetComboSearch() const { return m_combo; }
    QCheckBox* CaseSensitive() const { return m_case; }
    QCheckBox* ParolaIntera() const { return m_word; }
    QLabel* Counter() const { return m_label; }
    QToolButton* DownButton() const { return m_down; }
    QToolButton* UpButton() const { return m_up; }
    const SqlFindState& State() const { return m_state; }

    void Cerca(bool forward);
    void CercaAvanti() { Cerca(true); }
    void CercaIndietro() { Cerca(false); }
    void ChangeSearch() { m_state.ChangeSearch(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QsciScintilla* m_editor = nullptr;
    QComboBox* m_combo;
    QToolButton* m_down;
    QToolButton* m_up;
    QCheckBox* m_case;
    QCheckBox* m_word;
    QLabel* m_label;
    SqlFindState m_state;
};
