/*
 * Copies the field names of an open dataset into a full list, derives the shown list from it with
 * the search text and serves the result to a view. Changing the table or the text reruns the
 * filter, which makes the first shown field current again. A drop passes that current field to the
 * destination list, which adds the rule.
 */
#include "widgets/core/TListBoxLookup.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "widgets/core/TListBoxField.h"

#include <QVariant>

TListBoxLookup::TListBoxLookup(QObject* parent)
    : TListBoxFieldBase(tlLookup, parent)
{
}

void TListBoxLookup::SetTable(plat::DataSet* table)
{
    // The table is not owned, and item() reads it later for types and values, so it must stay
    // alive while set here.
    m_table = table;
    m_full.clear();
    if (table && table->Active())
        for (plat::Field* f : table->Fields())
            m_full.append(f->FieldName());
    applyFilter();
}

void TListBoxLookup::SetSearchText(const QString& text)
{
    m_search = text;
    applyFilter();
}

void TListBoxLookup::applyFilter()
{
    const QString search = m_search.toUpper();
    beginResetModel();
    m_items.clear();
    for (const QString& name : m_full)
        if (search.isEmpty() || name.toUpper().contains(search))
            m_items.append(name);
    m_itemIndex = m_items.isEmpty() ? -1 : 0;
    endResetModel();
}

void TListBoxLookup::SetItemIndex(int i)
{
    // A row out of range becomes -1, which lets currentItem() index m_items without a check of its
    // own.
    m_itemIndex = i >= 0 && i < m_items.size() ? i : -1;
}

QString TListBoxLookup::currentItem() const
{
    return m_itemIndex >= 0 ? m_items[m_itemIndex] : QString();
}

TListBoxLookup::Item TListBoxLookup::item(int row) const
{
    Item it;
    if (row < 0 || row >= m_items.size())
        return it;
    it.name = m_items[row];
    // The table may have been closed since its names were read; the item then carries the name
    // alone.
    if (MostraCampi && m_table && m_table->Active()) {
        if (plat::Field* f = m_table->FindField(it.name)) {
            it.info = true;
            it.typeLabel = TListBoxField::TypeLabel(*f);
            it.value = f->IsNull() ? QStringLiteral("NULL") : f->AsString();
        }
    }
    return it;
}

void TListBoxLookup::DropOn(TListBoxField& destination, int row)
{
    if (m_itemIndex < 0 || destination.GetTipoLista() != tlDestinazione || row < 0
        || row >= destination.rowCount())
        return;
    // The row is made current first because currentItem() of the destination is read in the next
    // call.
    destination.SetItemIndex(row);
    destination.AddRegolaLookupFieldChild(
        destination.currentItem(), currentItem(), ExtraText, Collegamento, TipoOrigine, TableName);
}

int TListBoxLookup::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TListBoxLookup::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= m_items.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_items[idx.row()];
    if (role == Qt::ToolTipRole) {
        // The whole row, which a narrow list cuts: the name, its type and its value.
        const Item it = item(idx.row());
        return it.info ? it.name + u' ' + it.typeLabel + u' ' + it.value : it.name;
    }
    return {};
}

Qt::ItemFlags TListBoxLookup::flags(const QModelIndex& idx) const
{
    // The empty area below the rows takes drops too.
    if (!idx.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}
