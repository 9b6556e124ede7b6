#pragma once
// The table-name dialog ("Change DB") without its window: the names that pass the filter
// and the check of the chosen name against the rules made on the endpoint's open table.

#include <QString>
#include <QStringList>

class TImporter;

class TChangeDBNameCore {
public:
    // The names whose upper-case form holds the filter's (anywhere); every name for an empty
    // filter.
    static QStringList filtered(const QStringList& names, const QString& filter);

    explicit TChangeDBNameCore(TImporter* endpoint)
        : m_endpoint(endpoint)
    {
    }
    // Whether name may become the endpoint's table: always with force; otherwise when the
    // endpoint finds it compatible with the open table, else "IDF_1" ("Tabella non
    // compatibile con regole importate") is said. An empty name is never accepted.
    bool accept(const QString& name, bool force) const;

private:
    TImporter* m_endpoint;
};
