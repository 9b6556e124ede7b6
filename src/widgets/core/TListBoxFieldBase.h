#pragma once
// What every field list shares (the origin and destination lists, TListBoxField, and the
// lookup table's list, TListBoxLookup): the side it belongs to, the project it works for,
// whether it shows each field's type and value, the full list of names and the shown ones
// with the current item, the search text, and the nested update blocks.

#include "endpoints/core/ImporterTypes.h"

#include <QAbstractListModel>
#include <QStringList>

class TImportManager;

class TListBoxFieldBase : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TListBoxFieldBase(TTipoLista tipo, QObject* parent = nullptr);

    TImportManager* ImportManager = nullptr;
    bool MostraCampi = false; // show the type and value of each field

    TTipoLista GetTipoLista() const { return m_tipo; }
    void SetTipoLista(TTipoLista value) { m_tipo = value; }

    QString SearchText() const { return m_search; }
    // Every field name of the current table in table order, whatever the filters show.
    const QStringList& FullList() const { return m_full; }

    // Nested update blocks: EndUpdate ends one level, or every level when forced.
    void BeginUpdate() { ++m_updateLevel; }
    void EndUpdate(bool force = false);
    int UpdateLevel() const { return m_updateLevel; }

signals:
    // A field of the list was double-clicked in its window (other windows add it to lists
    // of their own while they are shown).
    void fieldDoubleClicked(const QString& field);

protected:
    TTipoLista m_tipo;
    QString m_search;
    QStringList m_full;
    QStringList m_items;
    int m_itemIndex = -1;

private:
    int m_updateLevel = 0;
};
