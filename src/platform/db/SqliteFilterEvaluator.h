#pragma once
// The process's filter engine: a dataset's filter text, rewritten once by FilterRewriter,
// becomes one WHERE expression of a SELECT on the dataset's virtual table in a private
// SQLite connection (DataSetEvalConnection).
//
// compile() prepares two statements and so reports every error of the text at once (an
// unknown field, a bad literal, SQLite's syntax message with the text): accepts(row) runs
// "SELECT 1 FROM t WHERE rowid = ?1 AND (expr)", filterRows() one scan
// "SELECT rowid FROM t WHERE (expr)" over the candidate rows.
//
// Program and test entry points call installSqliteFilterEvaluator() once at start (a static
// initialiser in a static library is not reliably linked in).

#include "platform/db/FilterEvaluator.h"

namespace plat {

class SqliteFilterEvaluator : public FilterEvaluator {
public:
    // Throws DataSetError for a bad text.
    std::unique_ptr<CompiledFilter> compile(const QString& text, DataSet& dataSet) override;
};

// Makes an SqliteFilterEvaluator the process default unless one already is.
void installSqliteFilterEvaluator();

} // namespace plat
