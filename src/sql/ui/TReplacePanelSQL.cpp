#include "sql/ui/TReplacePanelSQL.h"

#include "platform/ui/LangText.h"
#include "sql/ui/TBarraSQL.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

TReplacePanelSQL::TReplacePanelSQL(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReplacePanelSQL"));
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    m_combo->lineEdit()->setPlaceholderText(plat::txt("TPanelFindSQL_Find", "Cerca"));
    const int width = 8 * m_combo->sizeHint().height();
    m_combo->setMinimumWidth(width);
    m_replace = new QLineEdit(this);
    m_replace->setPlaceholderText(QStringLiteral("sostituisci"));
    m_replace->setMinimumWidth(width);
    m_down = new QToolButton(this);
    m_down->setProperty("Tag", 0);
    m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_up = new QToolButton(this);
    m_up->setProperty("Tag", 1);
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_case = new QCheckBox(plat::txt("TPanelFindSQL_Case", "Case sensitive"), this);
    m_word = new QCheckBox(plat::txt("TPanelFindSQL_Word", "Parola Intera"), this);
    m_all = new QCheckBox(plat::txt("TReplacePanelSQL_All", "Sostituisci tutto"), this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Counter"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 4, 2);
    row->addWidget(m_combo);
    row->addSpacing(4);
    row->addWidget(m_replace);
    row->addSpacing(4);
    row->addWidget(m_down);
    row->addWidget(m_up);
    row->addSpacing(12);
    row->addWidget(m_case);
    row->addWidget(m_word);
    row->addWidget(m_all);
    row->addSpacing(15);
    row->addWidget(m_label, 1);

    connect(m_combo, &QComboBox::editTextChanged, this, [this] { ChangeSearch(); });
    for (QCheckBox* box : { m_case, m_word, m_all })
        connect(box, &QCheckBox::clicked, this, [this] { ChangeSearch(); });
    connect(m_down, &QToolButton::clicked, this, [this] { Cerca(true); });
    connect(m_up, &QToolButton::clicked, this, [this] { Cerca(false); });
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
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
    const int caret = forward
        ? step.replace.last() + int(step.replace.size() - 1) * shift + int(replacement.size())
        : step.replace.first();
    TBarraSQL::SelectChars(m_editor, caret, 0);
    m_editor->setUpdatesEnabled(true);
}

bool TReplacePanelSQL::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CercaAvanti();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TReplacePanelSQL::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
}
