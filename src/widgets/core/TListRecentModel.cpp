/*
 * Keeps the list of recent projects for a view and can fill it from a dataset without waiting for
 * the disk. InitRecent reads the rows on the calling thread, a pool task checks which files exist,
 * and a queued call brings the result back, replaces the entries and emits filled. Entries can
 * also be added singly, at the end or on top, where the others are renumbered to make room.
 */
#include "widgets/core/TListRecentModel.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

TListRecentModel::TListRecentModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int TListRecentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TListRecentModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which entry() gives null.
    const tMenuProjectList* e = entry(index.row());
    if (!e || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(e->File).fileName();
    case Qt::ToolTipRole:
        return e->File;
    case SearchRole:
        // The line break between name and path keeps a typed search from matching across the two.
        return QFileInfo(e->File).fileName() + QLatin1Char('\n') + e->File;
    case ExistsRole:
        return e->Exists;
    default:
        return {};
    }
}

const tMenuProjectList* TListRecentModel::entry(int row) const
{
    // Points into m_rows, so it holds only until the list next changes.
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

namespace {
tMenuProjectList make(int index, const QString& file, const QString& dbOrg,
    const QString& driverOrg, const QString& dbDest, const QString& driverDest, bool exists)
{
    tMenuProjectList e;
    e.Index = index;
    e.File = file;
    e.DBOrg = dbOrg;
    e.DriverOrg = driverOrg;
    e.DBDest = dbDest;
    e.DriverDest = driverDest;
    e.Exists = exists;
    return e;
}
} // namespace

void TListRecentModel::Add(int index, const QString& file, const QString& dbOrg,
    const QString& driverOrg, const QString& dbDest, const QString& driverDest, bool exists)
{
    const int row = int(m_rows.size());
    // The new row must be announced with its final position before m_rows grows, or views lose
    // step with the model.
    beginInsertRows({}, row, row);
    m_rows.append(make(index, file, dbOrg, driverOrg, dbDest, driverDest, exists));
    endInsertRows();
}

void TListRecentModel::IncrIndex()
{
    // No role of data() returns Index, so views need no change signal.
    for (tMenuProjectList& e : m_rows)
        ++e.Index;
}

void TListRecentModel::AddHome(const QString& file, const QString& dbOrg, const QString& driverOrg,
    const QString& dbDest, const QString& driverDest, bool exists)
{
    // Runs before the insertion, so the newcomer alone has Index 0 and the former 0 becomes 1.
    IncrIndex();
    beginInsertRows({}, 0, 0);
    m_rows.prepend(make(0, file, dbOrg, driverOrg, dbDest, driverDest, exists));
    endInsertRows();
}

void TListRecentModel::AddinHome(int row, const QString& file, const QString& dbOrg,
    const QString& driverOrg, const QString& dbDest, const QString& driverDest)
{
    // The old entry goes first, so the project is not listed twice. A row out of range, such as
    // -1, only adds.
    if (row >= 0 && row < m_rows.size())
        DeleteItemIndex(row);
    AddHome(file, dbOrg, driverOrg, dbDest, driverDest, true);
}

void TListRecentModel::DeleteItemIndex(int row)
{
    // The entries that remain keep their Index, so it need not equal the row after a deletion.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void TListRecentModel::ClearAll()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TListRecentModel::setEntries(const QList<tMenuProjectList>& entries)
{
    beginResetModel();
    m_rows = entries;
    endResetModel();
}

QString TListRecentModel::CheckDB(const QString& text)
{
    // Keeps what stands before the first U+0004 character; a text without one comes back whole.
    const int cut = text.indexOf(QChar(u'\x04'));
    return cut < 0 ? text : text.left(cut);
}

int TListRecentModel::kindImage(const QString& kind)
{
    struct KindIcon {
        const char* kind;
        int image;
    };
    static constexpr KindIcon table[] = { { "FB", 4 }, { "CSV", 0 }, { "CDS", 14 }, { "CDC", 14 },
        { "MEM", 12 }, { "MSSQL", 5 }, { "MDB", 10 }, { "IB", 7 }, { "MYSQL", 8 }, { "SQLLite", 6 },
        { "PG", 9 }, { "ODBC", 3 }, { "JSON", 17 }, { "Ora", 13 }, { "IF", 19 }, { "DB2", 20 },
        { "Mongo", 25 }, { "SYB", 22 }, { "DS", 24 }, { "CDATA", 21 }, { "XML", 11 }, { "TR", 23 },
        { "RL", 26 }, { "QT", 27 }, { "QVREST", 18 } };
    // The comparison respects case: "Ora" gives 13, "ORA" gives -1.
    for (const KindIcon& k : table)
        if (kind == QLatin1String(k.kind))
            return k.image;
    return -1;
}

bool TListRecentModel::hasDestination(const tMenuProjectList& e)
{
    // A single space counts as no destination, just like an empty text.
    return !e.DBDest.isEmpty() && e.DBDest != QLatin1String(" ");
}

void TListRecentModel::InitRecent(plat::DataSet& favourites)
{
    // The dataset belongs to this thread: its rows are read here, only the disk is asked
    // on the pool.
    QList<tMenuProjectList> rows;
    // A closed dataset gives no rows, yet the rest still runs: the model is emptied and filled is
    // emitted.
    if (favourites.Active()) {
        const auto text = [&favourites](const char* name) {
            plat::Field* f = favourites.FindField(QString::fromLatin1(name));
            // A column the dataset lacks reads as an empty text.
            return f ? f->AsString() : QString();
        };
        favourites.First();
        while (!favourites.Eof()) {
            rows.append(make(0, text("PATH"), text("DBOrg"), text("DriverOrg"), text("DBDest"),
                text("DriverDest"), false));
            favourites.Next();
        }
        favourites.First();
    }
    QPointer<TListRecentModel> self(this);
    // The task works on its own copy of the rows and never touches the dataset or the model.
    QThreadPool::globalInstance()->start([self, rows]() mutable {
        for (tMenuProjectList& e : rows)
            e.Exists = !e.File.isEmpty() && QFileInfo(e.File).isFile();
        // Each row goes on top, so the dataset's last row ends up first.
        QList<tMenuProjectList> ordered;
        // Dataset rows A, B, C become C, B, A with Index 0, 1, 2.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            ordered.append(*it);
        for (int i = 0; i < ordered.size(); ++i)
            ordered[i].Index = i;
        // The model is asked for only on its own thread, where it may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, ordered] {
                if (!self)
                    return;
                // This replaces the whole list, so entries added before filled arrives do not
                // stay.
                self->setEntries(ordered);
                emit self->filled();
            },
            Qt::QueuedConnection);
    });
}
