#pragma once
// The data link of the data-aware SQL editor TDBSynMemoSQL: it follows a dataset and tells
// the editor the text of one field of the current record. While the dataset is edited or
// inserted into, the user's typing is never overwritten; after a post or a cancel, and on
// every move to another record, the editor shows the field again. The editor never writes
// the field: the window that owns it copies the text into the field before it posts.

#include "platform/db/DataSetObserver.h"

#include <QString>
#include <functional>

class TSynMemoSQLNet : public plat::DataSetObserver {
public:
    TSynMemoSQLNet() = default;
    ~TSynMemoSQLNet() override;
    TSynMemoSQLNet(const TSynMemoSQLNet&) = delete;
    TSynMemoSQLNet& operator=(const TSynMemoSQLNet&) = delete;

    // The followed dataset (not owned); nullptr follows none. Setting one shows its field.
    void SetDataSource(plat::DataSet* dataSet);
    plat::DataSet* DataSource() const { return m_dataSet; }
    bool Active() const;

    // The field whose text the editor shows.
    QString FiedlName;
    // The editor's side: sets its whole text; tells whether the editor can show text now
    // (it has a window and is neither being loaded nor destroyed).
    std::function<void(const QString&)> SetEditorText;
    std::function<bool()> EditorReady;
    // A reload that failed (a field name the dataset does not have).
    std::function<void(const QString& message)> OnError;

    // Reloads the editor from the field when the dataset is open, its controls enabled, and
    // it is neither edited nor inserted into. Throws when FiedlName names no field.
    void DataSetChanged();
    // A key was pressed in the editor: a browsing dataset goes into edit state.
    void KeyDown();
    // DataSetChanged with a failure reported through OnError.
    void Reload();

    // plat::DataSetObserver
    void dataSetReset(plat::DataSet&) override { Reload(); }
    void rowChanged(plat::DataSet&, int) override { Reload(); }
    void cursorMoved(plat::DataSet&, int) override { Reload(); }
    void stateChanged(plat::DataSet&) override { Reload(); }
    void dataSetDestroyed(plat::DataSet&) override { m_dataSet = nullptr; }

private:
    bool editorReady() const { return !EditorReady || EditorReady(); }
    plat::DataSet* m_dataSet = nullptr;
};
