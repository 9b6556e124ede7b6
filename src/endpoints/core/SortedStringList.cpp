#include "endpoints/core/SortedStringList.h"

#include <algorithm>

namespace {

bool lessNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

int SortedStringList::Add(const QString& name)
{
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), name, lessNoCase);
    const int index = int(it - m_items.begin());
    if (it != m_items.end() && QString::compare(*it, name, Qt::CaseInsensitive) == 0)
        return index;
    m_items.insert(index, name);
    return index;
}

void SortedStringList::AddStrings(const QStringList& names)
{
    for (const QString& n : names)
        Add(n);
}

int SortedStringList::IndexOf(const QString& name) const
{
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), name, lessNoCase);
    if (it != m_items.end() && QString::compare(*it, name, Qt::CaseInsensitive) == 0)
        return int(it - m_items.begin());
    return -1;
}

bool SortedStringList::Delete(const QString& name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    m_items.removeAt(index);
    return true;
}
