#pragma once
// TReplacePanelSQL: the find-and-replace strip of the editor bar. Each step counts the
// occurrences in the whole text ("Trovate n.<n> occorrenze nella pagina.") when it has not
// counted them since the last change, then replaces from the caret on, forward or backward,
// the first occurrence met or (with "Sostituisci tutto") every one, without asking. An
// empty search or replacement text does nothing (SqlReplaceState).

#include "sql/core/SqlTextSearch.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QsciScintilla;

class TReplacePanelSQL : public QWidget {
    Q_OBJECT

public:
    explicit TReplacePanelSQL(QWidget* parent = nullptr);

    void SetEditor(QsciScintilla* editor) { m_editor = editor; }
    QComboBox* GetComboSearch() const { return m_combo; }
    QLineEdit* ReplaceEdit() const { return m_replace; }
    QCheckBox* CaseSensitive() const { return m_case; }
    QCheckBox* ParolaIntera() const { return m_word; }
    QCheckBox* SostituisciTutto() const { return m_all; }
    QLabel* Counter() const { return m_label; }
    QToolButton* DownButton() const { return m_down; }
    QToolButton* UpButton() const { return m_up; }
    const SqlReplaceState& State() const { return m_state; }

    void Cerca(bool forward);
    void CercaAvanti() { Cerca(true); }
    void ChangeSearch() { m_state.ChangeSearch(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QsciScintilla* m_editor = nullptr;
    QComboBox* m_combo;
    QLineEdit* m_replace;
    QToolButton* m_down;
    QToolButton* m_up;
    QCheckBox* m_case;
    QCheckBox* m_word;
    QCheckBox* m_all;
    QLabel* m_label;
    SqlReplaceState m_state;
};
