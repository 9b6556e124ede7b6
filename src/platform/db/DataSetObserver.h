#pragma once
// What a view of a dataset (the grid model) listens to. Positions are 0-based rows of the
// dataset's cursor order (index and filter applied). While controls are disabled nothing is
// sent; EnableControls then sends one dataSetReset when data or layout changed, or one
// cursorMoved when only the position did.

namespace plat {

class DataSet;

class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    // Anything may have changed: structure, open/close, index, filter, many rows.
    virtual void dataSetReset(DataSet&) { }
    // A row was posted at pos (the rows from pos on moved down by one).
    virtual void rowInserted(DataSet&, int /*pos*/) { }
    // The row at pos left the cursor (deleted or filtered out).
    virtual void rowRemoved(DataSet&, int /*pos*/) { }
    // The values of the row at pos changed (a post, or a field set while editing it).
    virtual void rowChanged(DataSet&, int /*pos*/) { }
    // The current record is now at pos (-1 when the dataset is empty).
    virtual void cursorMoved(DataSet&, int /*pos*/) { }
    // The state (browse, edit, insert, inactive) changed.
    virtual void stateChanged(DataSet&) { }
    // The dataset is being destroyed (sent from its destructor, even while controls are
    // disabled): the observer must forget it and not call it again.
    virtual void dataSetDestroyed(DataSet&) { }
    // The observer reads the dataset when told of a change (a view does); one that only
    // hears of its end does not.
    virtual bool readsData() const { return true; }
};

} // namespace plat
