#pragma once
// The table model of the grids over any DataSet (QtCore only: views live in the windows).
//
// Columns are the dataset's visible fields (header: DisplayLabel); rows are the cursor
// order (filter and index applied). DisplayRole gives the field's display text, EditRole
// its value, IsCurrentRole whether the row is the dataset's current record. While the
// current record is being edited its row shows the edited values; a record being inserted
// has no row until it is posted (the current row is then -1).
//
// The model follows the dataset as a DataSetObserver: posted, deleted and changed rows,
// resets (open, close, filter, index, structure) and cursor moves (currentRowChanged).
// While the dataset's controls are disabled the dataset tells nothing, so the model keeps
// its row count (cells are read live and rows past the end show nothing) until
// EnableControls sends one reset.
//
// Rows are fetched on demand in blocks (kFetchBlock), so a view asks only for what it
// shows; every cell is read in constant time from the storage by position. setData writes
// through the cursor: move to the row, Edit, set the field, Post; a failure cancels the
// edit, emits editFailed with the message and returns false.
//
// The dataset must outlive the model or be detached first (setDataSet(nullptr)).

#include "platform/db/DataSetObserver.h"

#include <QAbstractTableModel>
#include <vector>

namespace plat {

class DataSet;
class Field;

class DataSetModel : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
public:
    enum Roles { IsCurrentRole = Qt::UserRole + 1 };
    static constexpr int kFetchBlock = 256;

    explicit DataSetModel(DataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~DataSetModel() override;

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet);
    // The field shown in column (null when out of range).
    Field* fieldAt(int column) const;
    // The column showing field (-1 when it is hidden or not of this dataset).
    int columnOf(const Field* field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Every row at once (one insertion), for a view that moves to the last row.
    void fetchAll();
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The dataset's current record is now at row (-1 when there is none).
    void currentRowChanged(int row);
    // A write through setData failed; message is the dataset's error.
    void editFailed(const QString& message);
    // The dataset shown was destroyed; the model now shows none.
    void dataSetGone();

private:
    void dataSetReset(DataSet&) override;
    void rowInserted(DataSet&, int pos) override;
    void rowRemoved(DataSet&, int pos) override;
    void rowChanged(DataSet&, int pos) override;
    void cursorMoved(DataSet&, int pos) override;
    void stateChanged(DataSet&) override;
    void dataSetDestroyed(DataSet&) override;

    void rebuild();
    int available() const;
    void emitRowChanged(int row, const QList<int>& roles = {});

    DataSet* m_dataSet = nullptr;
    std::vector<int> m_columns; // field index of each column
    int m_fetched = 0; // rows the model shows
    int m_currentRow = -1;
};

} // namespace plat
