#pragma once
// The data-binding layer of the data-aware editors: a TDataSource follows one dataset and
// holds the links of the editors bound to it; a TFieldDataLink ties one editor to one field.
//
// An editor shows its field through OnDataChange whenever the record, its values or the
// dataset's state change, unless the user has typed into it (the link is Modified): typing
// is never overwritten. A change by the user first asks Edit(): when the field can be
// modified the dataset is put in edit state and the link marked modified; otherwise the
// editor is Reset to the field's value. UpdateRecord writes a modified editor into its field
// (OnUpdateData) and clears the mark; the data source's UpdateRecord does so for every
// link, and is what a navigator runs before it posts or moves. After a post, a cancel or a
// move every link shows its field again.

#include "platform/db/DataSetObserver.h"

#include <QString>
#include <functional>
#include <vector>

namespace plat {
class DataSet;
class Field;
} // namespace plat

class TFieldDataLink;

class TDataSource : public plat::DataSetObserver {
public:
    TDataSource() = default;
    ~TDataSource() override;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    plat::DataSet* DataSet() const { return m_dataSet; }
    // The followed dataset (not owned); nullptr follows none. Every link shows anew.
    void SetDataSet(plat::DataSet* dataSet);
    // A change typed into an editor puts a browsing dataset in edit state.
    bool AutoEdit = true;

    // Writes every modified link into its field (the first failure passes on).
    void UpdateRecord();
    // Every link shows its field again, typed text dropped.
    void ResetLinks();
    // Raised after the dataset's state or current record changed (navigator buttons).
    std::function<void()> OnStateChange;

    // plat::DataSetObserver
    void dataSetReset(plat::DataSet&) override;
    void rowChanged(plat::DataSet&, int) override;
    void rowInserted(plat::DataSet&, int) override;
    void rowRemoved(plat::DataSet&, int) override;
    void cursorMoved(plat::DataSet&, int) override;
    void stateChanged(plat::DataSet&) override;
    void dataSetDestroyed(plat::DataSet&) override;

private:
    friend class TFieldDataLink;
    void attach(TFieldDataLink* link);
    void detach(TFieldDataLink* link);
    void showAll(bool dropTyped);

    plat::DataSet* m_dataSet = nullptr;
    std::vector<TFieldDataLink*> m_links;
    int m_lastState = -1;
    bool m_updating = false;
};

class TFieldDataLink {
public:
    TFieldDataLink() = default;
    ~TFieldDataLink();
    TFieldDataLink(const TFieldDataLink&) = delete;
    TFieldDataLink& operator=(const TFieldDataLink&) = delete;

    TDataSource* DataSource() const { return m_source; }
    void SetDataSource(TDataSource* source);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    // The bound field: null without an open dataset or when it has no such field.
    plat::Field* GetField() const;
    // The field exists, is not read-only and its dataset is open.
    bool CanModify() const;
    // The dataset has a current record (or one being inserted).
    bool HasRecord() const;

    // The edit request: true when the field can be modified and the dataset is (or was put,
    // AutoEdit) in edit or insert state.
    bool Edit();
    bool Modified() const { return m_modified; }
    void Modify() { m_modified = true; }
    // The editor shows the field's value again; the modified mark is cleared.
    void Reset();
    // When modified: OnUpdateData writes the editor's value into the field and the mark is
    // cleared; an error of the field passes on and the mark stays.
    void UpdateRecord();

    // The editor's side: show the field's value (the field is null when there is no record
    // or no field); write the editor's value into the field.
    std::function<void()> OnDataChange;
    std::function<void()> OnUpdateData;

private:
    friend class TDataSource;
    void dataChange();

    TDataSource* m_source = nullptr;
    QString m_fieldName;
    bool m_modified = false;
};
