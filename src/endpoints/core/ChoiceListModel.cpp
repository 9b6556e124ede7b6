#include "endpoints/core/ChoiceListModel.h"

void ChoiceListModel::clear()
{
    m_items.clear();
    m_current = -1;
}

void ChoiceListModel::addItem(const QString& text)
{
    m_items.append(text);
}

void ChoiceListModel::setCurrentIndex(int index)
{
    m_current = (index >= 0 && index < m_items.size()) ? index : -1;
}

QString ChoiceListModel::currentText() const
{
    return m_current >= 0 ? m_items.at(m_current) : QString();
}

void ChoiceListModel::choose(int index)
{
    setCurrentIndex(index);
    // The handler may rebuild this list (a kind change refills the driver list): call a copy.
    if (ChangeEvent handler = m_onChange)
        handler();
}

bool ChoiceListModel::choose(const QString& text)
{
    const int index = int(m_items.indexOf(text));
    if (index < 0)
        return false;
    choose(index);
    return true;
}
