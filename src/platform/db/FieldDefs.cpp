#include "FieldDefs.h"

#include "platform/rtl/Error.h"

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
        throw DataSetError(QStringLiteral("Field name missing"));
    if (IndexOf(def.name) >= 0)
        throw DataSetError(QStringLiteral("Duplicate field name '%1'").arg(def.name), def.name);
    m_defs.push_back(def);
    return m_defs.back();
}

int FieldDefs::IndexOf(const QString& name) const
{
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
