/*
 * Shows the fields of a table window as a checkable list, reading names and ticks straight from
 * the window's state. Only the number of rows is kept here, and refresh brings it up to date and
 * tells the views. Ticks go back through the window's ClickCheck. After detach the window pointer
 * is null and the methods answer with empty results.
 */
#include "query/core/TCheckListBoxFields.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "query/core/TQueryManagerQV.h"

TCheckListBoxFields::TCheckListBoxFields(TTableFieldsDlgCore& window, QObject* parent)
    : QAbstractListModel(parent)
    , m_window(&window)
    , m_rows(int(window.CheckListBox1.size()))
{
}

void TCheckListBoxFields::detach()
{
    // The pointer and the count change inside the reset, so that views drop their indexes before
    // the rows vanish.
    beginResetModel();
    m_window = nullptr;
    m_rows = 0;
    endResetModel();
}

void TCheckListBoxFields::refresh()
{
    const int rows = m_window ? int(m_window->CheckListBox1.size()) : 0;
    // m_rows is the count the views were last told. A change from 5 to 7 fields needs a reset; the
    // same count needs a repaint, which also covers fields that were renamed or reordered.
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        emit dataChanged(index(0), index(rows - 1));
    }
}

int TCheckListBoxFields::rowCount(const QModelIndex& parent) const
{
    // The stored count and not the live size: Qt requires a change in the number of rows to be
    // announced first. A valid parent has no children, as the list is flat.
    return parent.isValid() ? 0 : m_rows;
}

TCheckListBoxFields::Item TCheckListBoxFields::item(int row) const
{
    Item it;
    // The state's list may have shrunk since the last refresh, so the row is checked against its
    // present size.
    if (!m_window || row < 0 || row >= int(m_window->CheckListBox1.size()))
        return it;
    const TTableFieldsDlgCore& w = *m_window;
    const FieldCheck& f = w.CheckListBox1[size_t(row)];
    it.name = f.Name;
    it.checked = f.Checked;
    it.current = row == w.ItemIndex;
    it.searchHit = it.current && w.SearchMode;
    // The manager's dataset for the table comes first; the window's own one serves when there is
    // no manager or it has none.
    plat::DataSet* ds = w.Manager ? w.Manager->GetActiveDataSet(w.TableName) : w.DataSet;
    if (!ds)
        ds = w.DataSet;
    const plat::Field* field = ds ? ds->FindField(f.Name) : nullptr;
    // A name the dataset does not hold draws its name alone.
    if (!field)
        return it;
    if (w.ShowTypeField == stField) {
        it.extra = TTableFieldsDlgCore::TypeText(*field);
    } else if (w.ShowTypeField == stNote) {
        const auto note = w.Notes.find(f.Name);
        if (note != w.Notes.end())
            it.extra = TTableFieldsDlgCore::ReadSave(note->second, true);
    }
    // InKey gives a position, negative when the field is not part of the key.
    it.key = w.InKey(f.Name) >= 0;
    it.tags = w.TagsOf(f.Name);
    return it;
}

QVariant TCheckListBoxFields::data(const QModelIndex& index, int role) const
{
    if (!m_window || !index.isValid() || index.row() >= int(m_window->CheckListBox1.size()))
        return {};
    const FieldCheck& f = m_window->CheckListBox1[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return f.Name;
    if (role == Qt::CheckStateRole)
        return f.Checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TCheckListBoxFields::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_window || !index.isValid() || role != Qt::CheckStateRole)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    // The signal for the repaint is not sent here; it comes from refresh.
    m_window->ClickCheck(index.row(), on);
    return true;
}

Qt::ItemFlags TCheckListBoxFields::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
        | Qt::ItemIsDragEnabled;
}
