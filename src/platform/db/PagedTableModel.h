#pragma once
// The table model of a grid over a PagedTable (QtCore only: views live in the windows). Rows
// come as Qt's views ask for them: the model shows the rows read so far and canFetchMore /
// fetchMore read the next block when the view reaches the end of them; a row further on is
// shown at once by showRows (go to a record, the last row). A paint never waits for the server:
// a row whose block is not in the table's cache (it left it, or it was never read) shows empty
// and its block is read right after the paint, its rows then shown. DisplayRole gives the field's
// display text, EditRole its value; setData keeps an edit in the table (editFailed tells why it
// could not).
//
// The table must outlive the model.

#include <QAbstractTableModel>
#include <algorithm>
#include <functional>
#include <set>

class QTimer;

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
    // Rows one step of showRowsInSteps shows at most. A view keeps a record of every row it
    // shows (its row header's sections): taking a million of them at once holds the event
    // loop some 20 ms, ten million some 200.
    static constexpr int kStepRows = 1000000;
    int stepRows() const { return m_stepRows; }
    void setStepRows(int rows) { m_stepRows = std::max(1, rows); }
    // As showRows, a step of stepRows() rows per turn of the event loop, so that the window
    // stays live while millions of rows are shown; then done runs (before the return when one
    // step or less was left). A later call takes the place of one still going; a reset of the
    // model ends it without done.
    void showRowsInSteps(int rows, std::function<void()> done);
    // Whether showRowsInSteps is still showing rows.
    bool stepping() const { return bool(m_stepDone); }
    // After the table's order, filter or rows changed: shows it again from its first rows.
    void tableReset();
    // Reads row's block now, when it is not in the table's cache; false when the server could
    // not give it.
    bool ensureRow(int row);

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
    // Blocks asked for by paints are read once the paint is over.
    void request(int row) const;
    void readWanted();
    void nextStep();

    PagedTable* m_table = nullptr;
    int m_shown = 0;
    mutable std::set<int> m_wanted;
    mutable bool m_scheduled = false;
    int m_stepRows = kStepRows;
    int m_stepTarget = 0;
    std::function<void()> m_stepDone;
    QTimer* m_stepTimer = nullptr;
};

} // namespace plat
