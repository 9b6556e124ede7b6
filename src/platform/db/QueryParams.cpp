#include "QueryParams.h"

#include "platform/rtl/Error.h"

#include <algorithm>

namespace plat {

QueryParam& QueryParams::Items(int index)
{
    if (index < 0 || index >= Count())
        throw DataSetError(QStringLiteral("Parameter index out of range: %1").arg(index));
    return *m_items[size_t(index)];
}

QueryParam* QueryParams::FindParam(const QString& name) const
{
    for (const auto& p : m_items)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

QueryParam& QueryParams::ParamByName(const QString& name) const
{
    QueryParam* p = FindParam(name);
    if (!p)
        throw DataSetError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

QueryParam& QueryParams::Add(const QString& name)
{
    if (QueryParam* p = FindParam(name))
        return *p;
    m_items.push_back(std::make_unique<QueryParam>(name));
    return *m_items.back();
}

QStringList QueryParams::names() const
{
    QStringList out;
    for (const auto& p : m_items)
        out << p->Name();
    return out;
}

void QueryParams::assignNames(const QStringList& names)
{
    std::vector<std::unique_ptr<QueryParam>> next;
    for (const QString& n : names) {
        bool dup = false;
        for (const auto& p : next)
            dup = dup || p->Name().compare(n, Qt::CaseInsensitive) == 0;
        if (dup)
            continue;
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) {
            return p && p->Name().compare(n, Qt::CaseInsensitive) == 0;
        });
        if (it != m_items.end())
            next.push_back(std::move(*it));
        else
            next.push_back(std::make_unique<QueryParam>(n));
    }
    m_items = std::move(next);
}

} // namespace plat
