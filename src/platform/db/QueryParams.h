#pragma once
// The parameters of a query, one per distinct ":name" of its SQL text in the order they
// first occur. Names compare case-insensitively. Items keep their address while the list
// lives (a reference from ParamByName stays valid until the SQL text changes and the
// parameter goes away).

#include "platform/db/QueryParam.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace plat {

class QueryParams {
public:
    int Count() const { return int(m_items.size()); }
    QueryParam& Items(int index);
    // Null when there is no parameter of that name.
    QueryParam* FindParam(const QString& name) const;
    // DataSetError "Parameter 'X' not found" when there is none.
    QueryParam& ParamByName(const QString& name) const;
    QueryParam& Add(const QString& name);
    void Clear() { m_items.clear(); }
    QStringList names() const;
    // Makes the list the given names in order, keeping the values (and types) of names
    // that were there already.
    void assignNames(const QStringList& names);

private:
    std::vector<std::unique_ptr<QueryParam>> m_items;
};

} // namespace plat
