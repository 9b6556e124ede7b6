/*
 * Holds ordered name and value pairs as a two-column Qt table model. Dialog code fills it with
 * setLines and changes it with AddOrReplace and DeleteRow, while a view edits single cells through
 * setData, which asks flags whether the column may be changed. Row changes are wrapped in the
 * begin and end calls of QAbstractItemModel, so that attached views keep their indexes right.
 */
#include "widgets/core/ValueListModel.h"

#include "platform/ui/Lang.h"

ValueListModel::ValueListModel(bool namesEditable, QObject* parent)
    : QAbstractTableModel(parent)
    , m_namesEditable(namesEditable)
{
}

ValueListModel::~ValueListModel() = default;

void ValueListModel::setLines(const QStringList& lines)
{
    beginResetModel();
    m_rows.clear();
    for (const QString& line : lines) {
        // Only the first "=" divides the line: "a=b=c" becomes the name "a" with the value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        m_rows.emplace_back(eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
    endResetModel();
}

QStringList ValueListModel::lines() const
{
    QStringList out;
    for (const auto& [name, value] : m_rows)
        out << name + QLatin1Char('=') + value;
    return out;
}

QString ValueListModel::Name(int row) const
{
    return row >= 0 && row < Count() ? m_rows[size_t(row)].first : QString();
}

QString ValueListModel::Value(int row) const
{
    return row >= 0 && row < Count() ? m_rows[size_t(row)].second : QString();
}

int ValueListModel::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_rows[size_t(i)].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ValueListModel::AddOrReplace(const QString& name, const QString& value)
{
    if (name.isEmpty())
        return;
    // Find gives -1 for a new name, which DeleteRow ignores. Count is read after the deletion:
    // replacing row 0 of three rows leaves two, so the pair goes in as row 2.
    DeleteRow(Find(name));
    beginInsertRows(QModelIndex(), Count(), Count());
    m_rows.emplace_back(name, value);
    endInsertRows();
}

void ValueListModel::DeleteRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

int ValueListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : Count();
}

int ValueListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ValueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const auto& [name, value] = m_rows[size_t(index.row())];
    return index.column() == 0 ? name : value;
}

bool ValueListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= Count() || role != Qt::EditRole)
        return false;
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString text = value.toString();
    if (index.column() == 0) {
        // Find may return the edited row itself, so changing only the case, "abc" to "ABC", is
        // allowed.
        const int other = Find(text);
        if (text.isEmpty() || (other >= 0 && other != row))
            return false;
        m_rows[size_t(row)].first = text;
    } else {
        m_rows[size_t(row)].second = text;
    }
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    // Called once the row is stored and the views are told. After a name edit both texts are the
    // new name.
    if (OnSetEditText)
        OnSetEditText(row, m_rows[size_t(row)].first, text);
    return true;
}

Qt::ItemFlags ValueListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 1 || m_namesEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ValueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0
        ? plat::Lang::tr(QStringLiteral("ValueList.Key"), QStringLiteral("Key"))
        : plat::Lang::tr(QStringLiteral("ValueList.Value"), QStringLiteral("Value"));
}
