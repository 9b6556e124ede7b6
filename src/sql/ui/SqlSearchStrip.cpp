/*
 * Builds the search controls shared by the editor bar's strips and turns what the user does with
 * them into two virtual calls, ChangeSearch and Cerca, which the derived strip implements. The
 * constructor creates and connects the controls but places none; layOut, to be called once, puts
 * them in a row together with the derived strip's own widgets. Keys are caught by an event filter
 * on the search box, and m_findKeys, set in layOut, decides whether F3 and F4 count.
 */
#include "sql/ui/SqlSearchStrip.h"

#include "platform/ui/LangText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

SqlSearchStrip::SqlSearchStrip(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    m_combo->lineEdit()->setPlaceholderText(plat::txt("TPanelFindSQL_Find", "Cerca"));
    m_combo->setMinimumWidth(8 * m_combo->sizeHint().height());
    m_down = new QToolButton(this);
    m_down->setProperty("Tag", 0);
    m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_up = new QToolButton(this);
    m_up->setProperty("Tag", 1);
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_case = new QCheckBox(plat::txt("TPanelFindSQL_Case", "Case sensitive"), this);
    m_word = new QCheckBox(plat::txt("TPanelFindSQL_Word", "Parola Intera"), this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Counter"));

    // editTextChanged also fires when code sets the text, as TBarraSQL does with the editor's
    // selection, so that starts a search too. The check boxes' clicked signal is not emitted by
    // setChecked, so setting an option from code starts none.
    connect(m_combo, &QComboBox::editTextChanged, this, [this] { ChangeSearch(); });
    connect(m_case, &QCheckBox::clicked, this, [this] { ChangeSearch(); });
    connect(m_word, &QCheckBox::clicked, this, [this] { ChangeSearch(); });
    connect(m_down, &QToolButton::clicked, this, [this] { Cerca(true); });
    connect(m_up, &QToolButton::clicked, this, [this] { Cerca(false); });
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
}

void SqlSearchStrip::layOut(QWidget* afterCombo, QWidget* afterWord, bool withFindKeys)
{
    m_findKeys = withFindKeys;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 4, 2);
    row->addWidget(m_combo);
    row->addSpacing(4);
    if (afterCombo) {
        row->addWidget(afterCombo);
        row->addSpacing(4);
        // The strip's own control is typed in right after the search text.
        setTabOrder(m_combo, afterCombo);
        setTabOrder(afterCombo, m_down);
    }
    row->addWidget(m_down);
    row->addWidget(m_up);
    row->addSpacing(12);
    row->addWidget(m_case);
    row->addWidget(m_word);
    if (afterWord) {
        row->addWidget(afterWord);
        setTabOrder(m_word, afterWord);
    }
    row->addSpacing(15);
    row->addWidget(m_label, 1);
}

bool SqlSearchStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
            || (m_findKeys && k->key() == Qt::Key_F3)) {
            // Returning true ends the key's handling, so the combo box does not act on Enter as
            // well. Modifiers are not looked at: Shift+Enter steps forward too.
            Cerca(true);
            return true;
        }
        if (m_findKeys && k->key() == Qt::Key_F4) {
            Cerca(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SqlSearchStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
}
