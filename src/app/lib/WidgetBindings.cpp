/*
 * Passes the project's calls on to Qt widgets and, for the button and the combo box, brings the
 * user's actions back through one stored handler. The widgets are borrowed: nothing here deletes
 * them. The signal connections capture the binding's address and last as long as the widget, so a
 * binding must stay in place while its widget can still emit.
 */
#include "app/lib/WidgetBindings.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

ButtonBinding::ButtonBinding(QPushButton* button)
    : m_button(button)
{
    QObject::connect(m_button, &QPushButton::clicked, m_button, [this] {
        if (m_handler)
            m_handler();
    });
}

QString ButtonBinding::caption() const
{
    return m_button->text();
}
void ButtonBinding::setCaption(const QString& text)
{
    m_button->setText(text);
    // Runs after the button has the new text, and also when the text is the same as before.
    if (OnCaption)
        OnCaption(text);
}
void ButtonBinding::setEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
}
void ButtonBinding::setVisible(bool visible)
{
    m_button->setVisible(visible);
}
void ButtonBinding::setOnClick(ClickEvent handler)
{
    // Replaces the earlier handler; an empty one makes clicks do nothing.
    m_handler = std::move(handler);
}

ComboBinding::ComboBinding(QComboBox* combo)
    : m_combo(combo)
{
    // Only the user's choice reaches the handler; the program's changes go through the
    // setters below, which do not emit activated.
    QObject::connect(m_combo, &QComboBox::activated, m_combo, [this](int) {
        if (m_handler)
            m_handler();
    });
}

QStringList ComboBinding::items() const
{
    QStringList all;
    for (int i = 0; i < m_combo->count(); ++i)
        all << m_combo->itemText(i);
    return all;
}

int ComboBinding::count() const
{
    return m_combo->count();
}
void ComboBinding::clear()
{
    m_combo->clear();
}
void ComboBinding::addItem(const QString& text)
{
    m_combo->addItem(text);
}
int ComboBinding::currentIndex() const
{
    return m_combo->currentIndex();
}

void ComboBinding::setCurrentIndex(int index)
{
    // An index outside the list clears the selection: with 3 items, 2 is kept while 3 and -5 both
    // become -1.
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
}

QString ComboBinding::currentText() const
{
    // An editable combo can hold typed text that belongs to no item; with no item chosen the
    // answer is empty.
    return m_combo->currentIndex() >= 0 ? m_combo->currentText() : QString();
}

void ComboBinding::setDropDownList(bool listOnly)
{
    m_combo->setEditable(!listOnly);
}
void ComboBinding::setVisible(bool visible)
{
    m_combo->setVisible(visible);
}
void ComboBinding::setOnChange(ChangeEvent handler)
{
    m_handler = std::move(handler);
}

LabelBinding::LabelBinding(QLabel* label)
    : m_label(label)
{
}

void LabelBinding::setText(const QString& text)
{
    m_label->setText(text);
}
QString LabelBinding::text() const
{
    return m_label->text();
}

ProgressBinding::ProgressBinding(QProgressBar* bar)
    : m_bar(bar)
{
}

void ProgressBinding::setRange(int minimum, int maximum)
{
    m_bar->setRange(minimum, maximum);
}
void ProgressBinding::setPosition(int position)
{
    m_bar->setValue(position);
}
void ProgressBinding::setVisible(bool visible)
{
    m_bar->setVisible(visible);
}
