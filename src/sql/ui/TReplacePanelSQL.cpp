/*
 * Asks the replace state which occurrences to change, rewrites them in the editor and puts the
 * caret where the next step starts. The state works on a copy of the text and in character
 * offsets, which become byte positions just for the editor's calls. The offsets hold for the text
 * as read at the start of the step, so nothing else may edit it before the loop ends.
 */
#include "sql/ui/TReplacePanelSQL.h"

#include "platform/ui/LangText.h"
#include "sql/ui/TBarraSQL.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TReplacePanelSQL::TReplacePanelSQL(QWidget* parent)
    : SqlSearchStrip(QStringLiteral("ReplacePanelSQL"), parent)
{
    m_replace = new QLineEdit(this);
    m_replace->setPlaceholderText(QStringLiteral("sostituisci"));
    m_replace->setMinimumWidth(m_combo->minimumWidth());
    m_all = new QCheckBox(plat::txt("TReplacePanelSQL_All", "Sostituisci tutto"), this);
    connect(m_all, &QCheckBox::clicked, this, [this] { ChangeSearch(); });
    layOut(m_replace, m_all, false);
}

void TReplacePanelSQL::Cerca(bool forward)
{
    if (!m_editor)
        return;
    const QString pattern = m_combo->currentText();
    const QString replacement = m_replace->text();
    const QString text = m_editor->text();
    const SqlReplaceState::Step step = m_state.Cerca(text, TBarraSQL::CaretChars(m_editor), pattern,
        replacement, { m_case->isChecked(), m_word->isChecked() }, forward, m_all->isChecked());
    if (!step.ran)
        return;
    m_label->setText(step.label);
    if (step.replace.isEmpty())
        return;
    // Replaced from the last to the first, so the earlier positions stay valid; one undo
    // step takes the whole replacement back.
    const QByteArray bytes = replacement.toUtf8();
    const int len = int(pattern.size());
    m_editor->setUpdatesEnabled(false);
    m_editor->beginUndoAction();
    for (int i = int(step.replace.size()) - 1; i >= 0; --i) {
        const int at = step.replace[i];
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE,
            long(TBarraSQL::BytePos(m_editor, at)), long(TBarraSQL::BytePos(m_editor, at + len)));
        m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
            static_cast<unsigned long>(bytes.size()), bytes.constData());
    }
    m_editor->endUndoAction();
    // The caret goes past the last replacement forward, before the first one backward, so
    // the next step goes on from there.
    const int shift = int(replacement.size()) - len;
    // shift is the growth per replacement. Changing "ab" to "xyz" at 0 and 10 gives shift 1:
    // forward, the caret is 10 + 1 + 3 = 14, just past the second "xyz", which now starts at 11;
    // backward it is 0.
    const int caret = forward
        ? step.replace.last() + int(step.replace.size() - 1) * shift + int(replacement.size())
        : step.replace.first();
    TBarraSQL::SelectChars(m_editor, caret, 0);
    m_editor->setUpdatesEnabled(true);
}
