#pragma once
// The table-name dialog ("Change DB") without its window: the names that pass the filter
// and the check of the chosen name against the fields the phase's rules name on the
// endpoint's side.

#include <QString>
#include <QStringList>

class TImporter;

class TChangeDBNameCore {
public:
    // The names whose upper-case form holds the filter's (anywhere); every name for an empty
    // filter.
    static QStringList filtered(const QStringList& names, const QString& filter);

    explicit TChangeDBNameCore(TImporter* endpoint, QStringList ruleFields = {})
        : m_endpoint(endpoint)
        , m_ruleFields(std::move(ruleFields))
    {
    }
    // Whether name may become the endpoint's table: always with force; otherwise unless a
    // field the rules name (ruleFields) is missing from the table, which is then said with
    // "IDF_1" ("Tabella non compatibile con regole importate") and the field's name. With
    // no rule field every table fits; a delimited-text folder's files always fit, since
    // their fields are known only once opened. An empty name is never accepted.
    bool accept(const QString& name, bool force) const;
    // The first of the rule fields that the table's fields lack (ignoring case); empty when
    // none is missing.
    static QString missingField(const QStringList& ruleFields, const QStringList& tableFields);

private:
    TImporter* m_endpoint;
    QStringList m_ruleFields;
};
