#pragma once
// The field list of a lookup table (the lookup-table window's list), without a window: the
// fields of the table a lookup rule (kind 17) reads, filtered by a search text, optionally
// with each field's type and current value. Dropping one of its fields on a destination
// field, or a destination field on one of them, makes the lookup's further returned field
// (a kind-18 rule) through the destination list.

#include "widgets/core/TListBoxFieldBase.h"

#include <QStringList>

class TImportManager;
class TListBoxField;
namespace plat {
class DataSet;
}

class TListBoxLookup : public TListBoxFieldBase {
    Q_OBJECT

public:
    explicit TListBoxLookup(QObject* parent = nullptr);

    struct Item {
        QString name;
        bool info = false;
        QString typeLabel;
        QString value;
    };

    // Of the lookup rule whose table is shown: its item text, its link number, whether its
    // table is read through the origin (0) or the destination endpoint, and the table's name.
    QString ExtraText;
    int Collegamento = 0;
    int TipoOrigine = 0;
    QString TableName;

    // Shows the fields of the table (null: none); the first becomes current.
    void SetTable(plat::DataSet* table);
    plat::DataSet* GetActiveTable() const { return m_table; }
    void SetSearchText(const QString& text);

    QStringList items() const { return m_items; }
    int itemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    QString currentItem() const;
    Item item(int row) const;

    // The end of a drag of the current lookup field onto the destination list at row:
    // the destination field there gets the kind-18 rule.
    void DropOn(TListBoxField& destination, int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void applyFilter();

    plat::DataSet* m_table = nullptr;
};
