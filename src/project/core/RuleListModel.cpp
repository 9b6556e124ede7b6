/*
 * Keeps the ordered rule items with their check marks and one selected position, and reports row
 * changes to Qt views. Adding asks the project whether an item may go after the selection, and
 * dragging asks it whether the move is allowed; both change the list only after the answer. The
 * rules themselves are reached through the number that GetIndexRegola takes from the item text.
 * Editing paths also set the project's state to modified, while the plain setters, Delete and Move
 * leave that state alone.
 */
#include "project/core/RuleListModel.h"

#include "project/core/TImportManager.h"

RuleListModel::RuleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

RuleListModel::~RuleListModel() = default;

// Expects at between 0 and Count(). A selection at or behind the new row moves on by one to stay
// on its item: with item 2 selected, an insert at 1 makes it 3.
void RuleListModel::insertItem(int at, const QString& text, bool ticked)
{
    beginInsertRows(QModelIndex(), at, at);
    m_items.insert(m_items.begin() + at, Item { text, ticked });
    if (m_itemIndex >= at)
        ++m_itemIndex;
    endInsertRows();
}

void RuleListModel::markModified()
{
    // The state is set before the handler runs, so a handler that asks the project already finds
    // it modified.
    if (m_manager)
        m_manager->SetStato(spModified);
    if (OnStateChange)
        OnStateChange(this);
}

void RuleListModel::Add(const QString& text, [[maybe_unused]] TTipoRegola kind, bool select,
    bool ticked, bool insideUpdate)
{
    if (insideUpdate)
        BeginUpdate();
    const int n = Count();
    // An empty list has no selection (-1), so it takes this branch too and CheckInsert is not
    // asked.
    if (m_itemIndex < 0 || m_itemIndex >= n - 1) {
        insertItem(n, text, ticked);
        if (select)
            SetItemIndex(n);
    } else if (m_manager && m_manager->CheckInsert(text, m_itemIndex)) {
        // The new row lies behind the selection, so insertItem does not shift it; the selection is
        // then moved to the new item whatever select says.
        const int at = m_itemIndex + 1;
        insertItem(at, text, ticked);
        SetItemIndex(at);
    } else {
        insertItem(n, text, ticked);
        if (select)
            SetItemIndex(n);
    }
    // The bracket closes first, so OnStateChange fires when this update level has already ended.
    if (insideUpdate)
        EndUpdate(false);
    markModified();
}

void RuleListModel::Clear(bool markModifiedFlag)
{
    // Raised while the items are still there, so the handler can read them.
    if (!m_items.empty() && OnBeforeClear)
        OnBeforeClear(this);
    beginResetModel();
    m_items.clear();
    m_itemIndex = -1;
    endResetModel();
    if (markModifiedFlag)
        markModified();
}

void RuleListModel::EndUpdate(bool force)
{
    if (m_updateDepth == 0)
        return;
    m_updateDepth = force ? 0 : m_updateDepth - 1;
    if (m_updateDepth == 0)
        Invalidate();
}

void RuleListModel::EnablePaint(bool enabled)
{
    m_paintEnabled = enabled;
    if (enabled)
        Invalidate();
}

void RuleListModel::Invalidate()
{
    // On an empty list the last index would be row -1, which is no valid range to report.
    if (!m_items.empty())
        emit dataChanged(index(0), index(Count() - 1));
}

QString RuleListModel::ItemText(int i) const
{
    return i >= 0 && i < Count() ? m_items[std::size_t(i)].text : QString();
}

QStringList RuleListModel::Items() const
{
    QStringList out;
    for (const Item& it : m_items)
        out.append(it.text);
    return out;
}

void RuleListModel::SetItemIndex(int i)
{
    m_itemIndex = i >= 0 && i < Count() ? i : -1;
}

bool RuleListModel::GetChecked(int i) const
{
    return i >= 0 && i < Count() && m_items[std::size_t(i)].checked;
}

void RuleListModel::SetChecked(int i, bool checked)
{
    if (i < 0 || i >= Count() || m_items[std::size_t(i)].checked == checked)
        return;
    m_items[std::size_t(i)].checked = checked;
    emit dataChanged(index(i), index(i), { Qt::CheckStateRole });
}

void RuleListModel::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    beginRemoveRows(QModelIndex(), i, i);
    m_items.erase(m_items.begin() + i);
    endRemoveRows();
    // Pulls the selection back when it falls off the end: with the last of three items selected,
    // deleting it selects row 1; deleting the only item gives -1.
    if (m_itemIndex >= Count())
        m_itemIndex = Count() - 1;
}

void RuleListModel::Move(int from, int to)
{
    const int n = Count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Qt counts the destination before the removal: one further when moving down.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    // Since the item is taken out first, to is its final position: moving 1 to 3 in A B C D gives
    // A C D B. The selected position is not touched here; DragMove sets it afterwards.
    Item moved = std::move(m_items[std::size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(moved));
    endMoveRows();
}

void RuleListModel::UpdateEnabledRules()
{
    if (!m_manager)
        return;
    // Items whose number has no rule in the map are passed over.
    for (int i = 0; i < Count(); ++i) {
        auto it = m_manager->MapRegole.find(TImportManager::GetIndexRegola(ItemText(i)));
        if (it != m_manager->MapRegole.end())
            it->second.Attiva = GetChecked(i);
    }
}

void RuleListModel::FindField(const QString& name, bool originSide)
{
    if (!m_manager || m_itemIndex < 0)
        return;
    const int n = Count();
    // Starts behind the selection and reaches the selected item last: with four items and row 2
    // selected the order is 3, 0, 1, 2. Without a match the selection stays.
    for (int step = 1; step <= n; ++step) {
        const int i = (m_itemIndex + step) % n;
        auto it = m_manager->MapRegole.find(TImportManager::GetIndexRegola(ItemText(i)));
        if (it == m_manager->MapRegole.end())
            continue;
        const QString& text = originSide ? it->second.Origine : it->second.Destinazione;
        if (text == name) {
            SetItemIndex(i);
            return;
        }
    }
}

bool RuleListModel::DragMove(int from, int to)
{
    const int n = Count();
    if (!m_manager || from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    int link = 0;
    bool isLookup = false;
    // Asked before anything moves, so a refusal leaves list, selection and project state
    // unchanged.
    if (!m_manager->CheckMove(from, to, link, isLookup))
        return false;
    Move(from, to);
    SetItemIndex(to);
    // The lookup's own item is already at its new place here; the project gets that position and
    // the direction to bring the linked items along.
    if (isLookup && link > 0)
        m_manager->MoveLookupCollegati(link, to, to > from);
    m_manager->SetStato(spModified);
    return true;
}

void RuleListModel::DeleteItem(int i)
{
    if (!m_manager || i < 0 || i >= Count())
        return;
    // The row is not removed here: the project is given the position and is in charge of the
    // deletion.
    m_manager->DeleteRegola(i);
    m_manager->SetStato(spModified);
}

int RuleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant RuleListModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= Count())
        return {};
    const Item& it = m_items[std::size_t(idx.row())];
    if (role == Qt::DisplayRole)
        return it.text;
    if (role == Qt::CheckStateRole)
        return it.checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool RuleListModel::setData(const QModelIndex& idx, const QVariant& value, int role)
{
    if (!idx.isValid() || role != Qt::CheckStateRole)
        return false;
    // The view's tick is the user's: the project keeps which rules are active, so a change
    // of it is a change of the project, asked about before it is lost.
    const bool checked = value.toInt() == Qt::Checked;
    // Compared before SetChecked overwrites the old mark; setting the same mark again does not
    // modify the project.
    const bool changed = GetChecked(idx.row()) != checked;
    SetChecked(idx.row(), checked);
    if (changed)
        markModified();
    return true;
}

Qt::ItemFlags RuleListModel::flags(const QModelIndex& idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
        | Qt::ItemIsDragEnabled;
}
