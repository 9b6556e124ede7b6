/*
 * Holds a check list as a Qt list model and derives a parameterised filter or a list of names from
 * its ticks. One of the three fill methods sets the mode and replaces the items without counting
 * as a user change. Later edits, whether made through setData or by direct calls, end in
 * changed(), which sets the flag and then calls the owner's callback. Results are computed from
 * the current ticks on request, so nothing has to be kept in step with them.
 */
#include "grid/core/TRaggruppaSelectCore.h"

#include "grid/core/ChangeTracking.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"

#include <algorithm>

using analysis::isChangeTracking;

TRaggruppaSelectCore::TRaggruppaSelectCore(QObject* parent)
    : QAbstractListModel(parent)
{
}

TRaggruppaSelectCore::~TRaggruppaSelectCore() = default;

void TRaggruppaSelectCore::reset(std::vector<Item> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

// Walks values to its end, so its cursor is moved. Duplicates are not removed here; the dataset
// has to deliver distinct values. A closed dataset gives an empty list.
void TRaggruppaSelectCore::SetValues(const QString& fieldName, plat::DataSet& values)
{
    SelectMode = ValueFilter;
    FieldName = fieldName;
    std::vector<Item> items;
    if (values.Active() && values.FieldCount() > 0) {
        plat::Field* f = values.Fields(0);
        for (values.First(); !values.Eof(); values.Next()) {
            Item item;
            if (!f->IsNull()) {
                item.value = f->AsVariant();
                item.text = f->AsString();
            }
            items.push_back(std::move(item));
        }
    }
    reset(std::move(items));
}

void TRaggruppaSelectCore::SetFields(plat::DataSet& dataSet, int firstIndex)
{
    SelectMode = FieldList;
    std::vector<Item> items;
    for (int i = std::max(0, firstIndex); i < dataSet.FieldCount(); ++i) {
        const QString name = dataSet.Fields(i)->FieldName();
        if (!isChangeTracking(name))
            items.push_back({ name, name, true });
    }
    reset(std::move(items));
}

void TRaggruppaSelectCore::SetGroupFields(plat::DataSet& dataSet, const QStringList& groupFields)
{
    SelectMode = GroupChooser;
    std::vector<Item> items;
    // The grouping fields keep the order given, which is also the order CheckedItems returns them
    // in. The loop below skips them regardless of letter case, so "Citta" is not listed again
    // beside "CITTA".
    for (const QString& g : groupFields)
        items.push_back({ g, g, true });
    for (const QString& name : dataSet.GetFieldNames())
        if (!groupFields.contains(name, Qt::CaseInsensitive))
            items.push_back({ name, name, false });
    reset(std::move(items));
}

QString TRaggruppaSelectCore::ItemText(int row) const
{
    return row >= 0 && row < Count() ? m_items[size_t(row)].text : QString();
}

QVariant TRaggruppaSelectCore::ItemValue(int row) const
{
    return row >= 0 && row < Count() ? m_items[size_t(row)].value : QVariant();
}

bool TRaggruppaSelectCore::Checked(int row) const
{
    return row >= 0 && row < Count() && m_items[size_t(row)].checked;
}

void TRaggruppaSelectCore::changed()
{
    // Set before the callback runs, so the callback already sees it. Nothing in this class sets it
    // back to false.
    Changed = true;
    if (OnRulesChange)
        OnRulesChange(*this);
}

void TRaggruppaSelectCore::SetChecked(int row, bool checked)
{
    // An unchanged tick stops here, which spares the callback a needless run.
    if (row < 0 || row >= Count() || m_items[size_t(row)].checked == checked)
        return;
    m_items[size_t(row)].checked = checked;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, { Qt::CheckStateRole });
    changed();
}

void TRaggruppaSelectCore::CheckAll(bool checked)
{
    for (Item& item : m_items)
        item.checked = checked;
    // An empty list has no first or last index to report, but the change is still raised below.
    if (!m_items.empty())
        emit dataChanged(index(0), index(Count() - 1), { Qt::CheckStateRole });
    changed();
}

QStringList TRaggruppaSelectCore::CheckedItems() const
{
    QStringList out;
    for (const Item& item : m_items)
        if (item.checked)
            out << item.text;
    return out;
}

void TRaggruppaSelectCore::SetIncludeNull(bool on)
{
    IncludeNull = on;
    changed();
}

void TRaggruppaSelectCore::SetGroupBy(bool on)
{
    GroupBy = on;
    changed();
}

// Relies on SetValues for FieldName. Callers need to look at tooMany, because an empty result
// otherwise means that no filter is needed.
AnalysisFilter TRaggruppaSelectCore::GetFiltro(bool& tooMany) const
{
    tooMany = false;
    int checked = 0;
    bool someUnchecked = false;
    for (const Item& item : m_items) {
        if (item.checked)
            ++checked;
        else
            someUnchecked = true;
    }
    AnalysisFilter out;
    if (!someUnchecked || checked == 0)
        return out;
    // With 50 items, 40 ticked pass and 41 are refused; all 50 ticked have already returned above
    // without a filter.
    if (checked > kMaxChecked) {
        tooMany = true;
        return out;
    }
    const QString name
        = plat::quoteIdentifier(plat::sqlSyntaxOf(plat::DriverKind::SQLite), FieldName);
    QStringList terms;
    for (const Item& item : m_items) {
        if (!item.checked)
            continue;
        // Each "?" is paired with one appended value, in item order. With A and C ticked out of A,
        // B, C and IncludeNull on, the text is (name=? OR name=? OR name IS NULL) with values A,
        // C.
        terms << name + QStringLiteral("=?");
        // The item of the nulls is the empty text, as the list shows it.
        out.values << (item.value.isNull() ? QVariant(QString()) : item.value);
    }
    out.text = u'(' + terms.join(QStringLiteral(" OR "));
    if (IncludeNull)
        out.text += QStringLiteral(" OR ") + name + QStringLiteral(" IS NULL");
    else
        out.text += QStringLiteral(" AND ") + name + QStringLiteral(" IS NOT NULL");
    out.text += u')';
    return out;
}

int TRaggruppaSelectCore::Search(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].text.startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

int TRaggruppaSelectCore::rowCount(const QModelIndex& parent) const
{
    // A flat list: items have no children, so a valid parent reports zero rows.
    return parent.isValid() ? 0 : Count();
}

QVariant TRaggruppaSelectCore::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Item& item = m_items[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return item.text;
    if (role == Qt::CheckStateRole)
        return item.checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TRaggruppaSelectCore::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // SetChecked emits dataChanged itself. A partially checked state counts as unticked.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TRaggruppaSelectCore::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}
