#include "FieldDefs.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

namespace plat {

FieldDef& FieldDefs::Add(const QString& name, FieldType dataType, int size, bool required)
{
    FieldDef def;
    def.name = name;
    def.dataType = dataType;
    def.size = size;
    def.required = required;
    return Add(def);
}

FieldDef& FieldDefs::Add(const FieldDef& def)
{
    if (def.name.isEmpty())
        throw DataSetError(plat::txt("FieldDefs_NoName", "Nome di campo mancante"));
    if (IndexOf(def.name) >= 0)
        throw DataSetError(
            plat::txt("FieldDefs_Duplicate", "Nome di campo '%1' ripetuto").arg(def.name),
            def.name);
    m_defs.push_back(def);
    m_index.insert(def.name.toCaseFolded(), int(m_defs.size() - 1));
    return m_defs.back();
}

int FieldDefs::IndexOf(const QString& name) const
{
    // A few definitions: looked at one by one, as cheap as the index.
    if (m_defs.size() <= 16) {
        for (size_t i = 0; i < m_defs.size(); ++i)
            if (m_defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    if (m_indexStale || m_index.size() != qsizetype(m_defs.size())) {
        m_index.clear();
        for (size_t i = m_defs.size(); i-- > 0;) // the first of a name wins
            m_index[m_defs[i].name.toCaseFolded()] = int(i);
        m_indexStale = false;
    }
    const auto it = m_index.constFind(name.toCaseFolded());
    if (it == m_index.cend())
        return -1;
    if (m_defs[size_t(it.value())].name.compare(name, Qt::CaseInsensitive) == 0)
        return it.value();
    m_indexStale = true; // renamed behind the index's back
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

FieldDef* FieldDefs::Find(const QString& name)
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_defs[size_t(i)];
}

} // namespace plat
