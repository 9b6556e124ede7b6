/*
 * Hands the editor's text and the search options to the search state, then shows its answer as a
 * label and a selection.
 */
#include "sql/ui/TPanelFindSQL.h"

#include "sql/ui/TBarraSQL.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

TPanelFindSQL::TPanelFindSQL(QWidget* parent)
    : SqlSearchStrip(QStringLiteral("PanelFindSQL"), parent)
{
    layOut(nullptr, nullptr, true);
}

void TPanelFindSQL::Cerca(bool forward)
{
    if (!m_editor)
        return;
    const SqlFindState::Step step = m_state.Cerca(m_editor->text(), m_combo->currentText(),
        { m_case->isChecked(), m_word->isChecked() }, forward);
    if (!step.ran)
        return;
    m_label->setText(step.label);
    // A negative selStart leaves the selection alone, though the label has changed.
    if (step.selStart >= 0)
        TBarraSQL::SelectChars(m_editor, step.selStart, step.selLength);
}
