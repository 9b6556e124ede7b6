#pragma once
// What the database object tree needs of the query model of the window that hosts it: the
// target of "add table", the SQL editor that receives a view's source, and the owner of the
// extra origins. The query core comes after this one, so the host hands the tree an object
// of this interface (the query model's adapter) instead of the model itself.
//
// The extra origins are owned here, one endpoint a name, each with its inspector as its
// child: erasing a name frees the endpoint and everything it holds, exactly once.

#include <QString>
#include <QStringList>
#include <memory>

class TImporter;

class ObjectTreeQueryLink {
public:
    virtual ~ObjectTreeQueryLink() = default;

    // A table or view of the host's own origin added to the visual query.
    virtual void AddTable(const QString& driverClass, const QString& kind, const QString& table)
        = 0;
    virtual void EditSchema(bool edited) = 0;
    // The text of the host's SQL editor (a view's source).
    virtual void SetSqlText(const QString& text) = 0;

    // ---- Extra origins, by name ----
    // The names in the order the model keeps them.
    virtual QStringList ExternalOriginNames() const = 0;
    // Null when no origin has that name (exact).
    virtual TImporter* ExternalOrigin(const QString& name) const = 0;
    virtual void InsertExternalOrigin(const QString& name, std::unique_ptr<TImporter> origin) = 0;
    // Frees the origin of that name; the query first lets go of every table it read from it.
    virtual void EraseExternalOrigin(const QString& name) = 0;
};
