#pragma once
// What shows a dataset (a grid's data source): the endpoint tells it which dataset to show.

namespace plat {
class DataSet;
}

class DataSourceLink {
public:
    virtual ~DataSourceLink() = default;
    // nullptr shows nothing.
    virtual void setDataSet(plat::DataSet* dataSet) = 0;
    virtual plat::DataSet* dataSet() const = 0;
};
