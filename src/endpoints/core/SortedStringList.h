#pragma once
// A sorted list of names without duplicates, ordered and searched case-insensitively: the
// table, view and system-table lists of an endpoint, so that a name looked up in upper case
// finds its entry whatever the case it was listed in.

#include <QString>
#include <QStringList>

class SortedStringList {
public:
    // Inserts at its sorted place; a name equal to a listed one (ignoring case) is not added
    // again. Returns the index of the entry.
    int Add(const QString& name);
    void AddStrings(const QStringList& names);
    // -1 when absent.
    int IndexOf(const QString& name) const;
    bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
    bool Delete(const QString& name);
    void Clear() { m_items.clear(); }

    int Count() const { return int(m_items.size()); }
    const QString& operator[](int index) const { return m_items.at(index); }
    const QStringList& Strings() const { return m_items; }

private:
    QStringList m_items;
};
