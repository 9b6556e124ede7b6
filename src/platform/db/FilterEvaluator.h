#pragma once
// The engine for dataset filter texts (Filter with Filtered). The dataset layer does not
// parse filter texts itself: an evaluator, installed once for the process (the SQLite one)
// or per dataset, compiles the text against a dataset into a CompiledFilter that decides
// which rows the cursor shows. Without an evaluator a non-empty filter text that is used
// throws DataSetError.

#include "platform/db/RowId.h"

#include <QString>
#include <memory>
#include <vector>

namespace plat {

class DataSet;

class CompiledFilter {
public:
    virtual ~CompiledFilter() = default;
    // True when the stored row passes. Reads cells by row id (Field::...At), never moves the
    // cursor. Called after a row is posted and when one row must be checked.
    virtual bool accepts(DataSet& dataSet, RowId row) = 0;
    // Appends to out, in order, the rows of candidates that pass. The default asks accepts()
    // row by row; an engine that evaluates in bulk overrides it.
    virtual void filterRows(DataSet& dataSet, const std::vector<RowId>& candidates,
                            std::vector<RowId>& out)
    {
        for (RowId r : candidates)
            if (accepts(dataSet, r))
                out.push_back(r);
    }
};

class FilterEvaluator {
public:
    virtual ~FilterEvaluator() = default;
    // Compiles text for dataSet (which is open). Throws DataSetError whose message says what
    // is wrong with the text (an unknown field, a syntax error).
    virtual std::unique_ptr<CompiledFilter> compile(const QString& text, DataSet& dataSet) = 0;
};

// The process-wide evaluator used by datasets that have none of their own (null = none).
void setDefaultFilterEvaluator(std::shared_ptr<FilterEvaluator> evaluator);
std::shared_ptr<FilterEvaluator> defaultFilterEvaluator();

} // namespace plat
