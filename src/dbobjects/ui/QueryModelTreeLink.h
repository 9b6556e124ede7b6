#pragma once
// The object tree's link to a query model (TQueryManagerQV): tables added to its diagram,
// a view's source handed to the host's SQL editor, and the extra origins kept in the model's
// own map, which owns them.

#include "dbobjects/core/ObjectTreeQueryLink.h"

#include <functional>

class TQueryManagerQV;

class QueryModelTreeLink : public ObjectTreeQueryLink {
public:
    explicit QueryModelTreeLink(TQueryManagerQV& model)
        : m_model(model)
    {
    }

    // The host's SQL editor; unset, a view's source goes nowhere.
    std::function<void(const QString& text)> SqlEditor;

    void AddTable(const QString& driverClass, const QString& kind, const QString& table) override;
    void EditSchema(bool edited) override;
    void SetSqlText(const QString& text) override;
    QStringList ExternalOriginNames() const override;
    TImporter* ExternalOrigin(const QString& name) const override;
    void InsertExternalOrigin(const QString& name, std::unique_ptr<TImporter> origin) override;
    // The tables the query read from the origin leave the query first: their windows hold
    // the origin's endpoint.
    void EraseExternalOrigin(const QString& name) override;

private:
    TQueryManagerQV& m_model;
};
