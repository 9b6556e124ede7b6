#pragma once
// The ordered list of field definitions of a dataset. A MemTable is created from it
// (CreateDataSet); an opened dataset reports its structure in it.

#include "platform/db/FieldDef.h"

#include <vector>

namespace plat {

class FieldDefs {
public:
    // Appends a definition; throws DataSetError when the name is empty or already used
    // (names compare case-insensitively).
    FieldDef& Add(const QString& name, FieldType dataType, int size = 0, bool required = false);
    FieldDef& Add(const FieldDef& def);
    void Clear() { m_defs.clear(); }
    int Count() const { return int(m_defs.size()); }
    bool isEmpty() const { return m_defs.empty(); }
    // Index of the definition named name (case-insensitive), -1 when there is none.
    int IndexOf(const QString& name) const;
    FieldDef* Find(const QString& name);
    FieldDef& operator[](int i) { return m_defs.at(size_t(i)); }
    const FieldDef& operator[](int i) const { return m_defs.at(size_t(i)); }
    const std::vector<FieldDef>& items() const { return m_defs; }
    auto begin() const { return m_defs.begin(); }
    auto end() const { return m_defs.end(); }

private:
    std::vector<FieldDef> m_defs;
};

} // namespace plat
