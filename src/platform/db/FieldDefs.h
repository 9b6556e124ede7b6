#pragma once
// The ordered list of field definitions of a dataset. A MemTable is created from it
// (CreateDataSet); an opened dataset reports its structure in it.

#include "platform/db/FieldDef.h"

#include <QHash>

#include <vector>

namespace plat {

class FieldDefs {
public:
    // Appends a definition; throws DataSetError when the name is empty or already used
    // (names compare case-insensitively).
    FieldDef& Add(const QString& name, FieldType dataType, int size = 0, bool required = false);
    FieldDef& Add(const FieldDef& def);
    void Clear()
    {
        m_defs.clear();
        m_index.clear();
    }
    int Count() const { return int(m_defs.size()); }
    bool isEmpty() const { return m_defs.empty(); }
    // Index of the definition named name (case-insensitive), -1 when there is none.
    int IndexOf(const QString& name) const;
    FieldDef* Find(const QString& name);
    // A definition given out for change may be renamed: the name index is then rebuilt.
    FieldDef& operator[](int i)
    {
        m_indexStale = true;
        return m_defs.at(size_t(i));
    }
    const FieldDef& operator[](int i) const { return m_defs.at(size_t(i)); }
    const std::vector<FieldDef>& items() const { return m_defs; }
    auto begin() const { return m_defs.begin(); }
    auto end() const { return m_defs.end(); }

private:
    std::vector<FieldDef> m_defs;
    // Case-folded name -> the first definition of that name, so that adding many fields
    // stays linear.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexStale = false;
};

} // namespace plat
