/*
 * Forwards the object tree's requests to one query model, which is held by reference and must
 * outlive this link. The extra origins live in the model's OriginiEsterne map: inserting one hands
 * over its ownership, while a lookup lends a plain pointer.
 */
#include "dbobjects/ui/QueryModelTreeLink.h"

#include "endpoints/core/TImporter.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

void QueryModelTreeLink::AddTable(
    const QString& driverClass, const QString& kind, const QString& table)
{
    m_model.AddTable(driverClass, kind, table, 0, false, QString(), QString(), false);
}

void QueryModelTreeLink::EditSchema(bool edited)
{
    m_model.EditSchema(edited);
}

void QueryModelTreeLink::SetSqlText(const QString& text)
{
    if (SqlEditor)
        SqlEditor(text);
}

QStringList QueryModelTreeLink::ExternalOriginNames() const
{
    QStringList out;
    for (const auto& entry : m_model.OriginiEsterne)
        out << entry.first;
    return out;
}

TImporter* QueryModelTreeLink::ExternalOrigin(const QString& name) const
{
    auto it = m_model.OriginiEsterne.find(name);
    // The pointer is borrowed and is valid only until the origin is erased or replaced; an unknown
    // name gives null.
    return it == m_model.OriginiEsterne.end() ? nullptr : it->second.get();
}

void QueryModelTreeLink::InsertExternalOrigin(
    const QString& name, std::unique_ptr<TImporter> origin)
{
    m_model.OriginiEsterne[name] = std::move(origin);
}

void QueryModelTreeLink::EraseExternalOrigin(const QString& name)
{
    // The names are collected before the first removal, so the model's window list isn't being
    // walked while RemoveTable changes the model.
    QStringList tables;
    for (const auto& w : m_model.GetFormTable())
        if (w->ExternalOrigin == name)
            tables << w->TableName;
    for (const QString& t : tables)
        m_model.RemoveTable(t);
    m_model.OriginiEsterne.erase(name);
}
