#pragma once
// The rows of a recent-projects list (TListRecent): one tMenuProjectList per row, rows 0 ..
// rowCount() - 1 without gaps. The list uses File, DBOrg, DriverOrg, DBDest, DriverDest,
// Exists and Index. It is fed by TMRUQV (recent files) or by the favourites fill
// (InitRecent); the view draws each row as a card and filters them with its search box.

#include "widgets/core/tMenuProjectList.h"

#include <QAbstractListModel>
#include <QList>

namespace plat {
class DataSet;
}

class TListRecentModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class TypeDrawing { tessiro, velmar, query, schema, rest };
    // The entry of a row (a tMenuProjectList in a QVariant would need a metatype; the view
    // asks entry() instead). The display role is the file-name part; SearchRole the text the
    // search box filters on (name and full path).
    enum Roles { SearchRole = Qt::UserRole + 1, ExistsRole };

    explicit TListRecentModel(QObject* parent = nullptr);

    TypeDrawing Drawing = TypeDrawing::tessiro;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Null for a row that does not exist.
    const tMenuProjectList* entry(int row) const;

    void Add(int index, const QString& file, const QString& dbOrg, const QString& driverOrg,
        const QString& dbDest, const QString& driverDest, bool exists);
    void AddHome(const QString& file, const QString& dbOrg, const QString& driverOrg,
        const QString& dbDest, const QString& driverDest, bool exists);
    void AddinHome(int row, const QString& file, const QString& dbOrg, const QString& driverOrg,
        const QString& dbDest, const QString& driverDest);
    void IncrIndex();
    void DeleteItemIndex(int row);
    void ClearAll();
    // Replaces every row at once (one reset).
    void setEntries(const QList<tMenuProjectList>& entries);

    // The text before the first U+0004; the whole text without one.
    static QString CheckDB(const QString& text);
    // The picture of a kind text in the kind-icon collection; -1 for none (also "" and " ").
    static int kindImage(const QString& kind);
    // Whether the second (destination) icon is drawn: DBDest neither empty nor " ".
    static bool hasDestination(const tMenuProjectList& e);

    // The favourites fill: the rows of a favourites dataset (fields "PATH", "DBOrg",
    // "DriverOrg", "DBDest", "DriverDest", names without regard to case) are read here, their
    // files are tested on the thread pool, and the list is rebuilt on this object's thread,
    // the dataset's last row first. filled() tells when.
    void InitRecent(plat::DataSet& favourites);

signals:
    void filled();

private:
    QList<tMenuProjectList> m_rows;
};
