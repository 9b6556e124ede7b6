#pragma once
// What the project needs of a field list (the origin or the destination fields): its
// items, the current item and the multi-selection, the show-only-unlinked filter, a refill
// and a repaint. The window's list binds to this; tests use a small fake.

#include <QString>
#include <QStringList>

class FieldList {
public:
    virtual ~FieldList() = default;

    virtual QStringList items() const = 0;
    // -1 when no item is current.
    virtual int itemIndex() const = 0;
    // The number of selected items of a multi-selection (0 in a single-selection list).
    virtual int selCount() const = 0;
    virtual bool selected(int index) const = 0;

    // True while the list shows only fields that no rule uses.
    virtual bool GetFiltroNonCollegati() const = 0;
    // With true the show-only-unlinked filter is applied again.
    virtual void FiltroNonCollegati(bool on) = 0;
    // Refills the list from its data source, hidden fields left out.
    virtual void FitField(bool keepSelection, bool refresh) = 0;
    virtual void Invalidate() = 0;

    // The current item's text; empty when none.
    QString currentItem() const
    {
        const int i = itemIndex();
        const QStringList all = items();
        return i >= 0 && i < all.size() ? all[i] : QString();
    }
};
