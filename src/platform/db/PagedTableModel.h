#pragma once
// The table model of a grid over a PagedTable (QtCore only: views live in the windows). Rows
// come as Qt's views ask for them: the model shows the rows read so far and canFetchMore /
// fetchMore read the next block when the view reaches the end of them; a row further on is
// shown at once by showRows (go to a record, the last row). Cells of rows whose block left the
// table's cache are read again when painted. DisplayRole gives the field's display text,
// EditRole its value; setData keeps an edit in the table (editFailed tells why it could not).
//
// The table must outlive the model.

#include <QAbstractTableModel>

namespace plat {

class PagedTable;

class PagedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PagedTableModel(PagedTable* table = nullptr, QObject* parent = nullptr);
    ~PagedTableModel() override;

    PagedTable* table() const { return m_table; }
    // Shows table from its first rows (null: nothing).
    void setTable(PagedTable* table);
    // Makes the first rows rows visible (up to the table's count), reading nothing yet.
    void showRows(int rows);
    // Shows the table's every row (its count), for a view going to the last one.
    void showAll();
    // After the table's order, filter or rows changed: shows it again from its first rows.
    void tableReset();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void editFailed(const QString& message);

private:
    PagedTable* m_table = nullptr;
    int m_shown = 0;
};

} // namespace plat
