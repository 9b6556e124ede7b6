#pragma once
// The records the rule writers of a run work on: the origin and destination datasets (the
// endpoints' tables on the record loop, the move's records on the batch path), the phase the
// run-log lines name, and what a writer leaves for the next one of the same record.

#include <QString>
#include <map>
#include <memory>
#include <set>

namespace plat {
class DataSet;
class DataSetExpressionCache;
} // namespace plat

struct RunRecords {
    plat::DataSet* orgDs = nullptr;
    plat::DataSet* destDs = nullptr;
    QString phase;
    // Set when a value of the current record does not convert into its field: the run
    // discards the record (counted) instead of writing the field as something else. The
    // engines clear it before each record.
    bool valueRefused = false;
    // The records of the run one of whose texts was cut to its field (counted once each, by
    // the origin's record number), and the last such record.
    qint64 cutRecords = 0;
    qint64 lastCutRecord = -1;
    // The key update found the current record and writes only destination fields that are
    // null (the expression rule reads it).
    bool keyUpdateOnlyEmpty = false;
    // The lookup record's values as the string sub-rules left them (field -> text).
    std::map<QString, QString> lookupEdits;
    // A database destination that holds only part of its table (the rows it read, then the
    // run's): what the closing rules need of the table, taken before the first record.
    struct TableBefore {
        bool partial = false;
        // held is filled (for any destination, whole or partial) when a duplicate check
        // must tell the run's rows from the ones the destination held before.
        bool noted = false;
        std::set<quint32> held; // the rows (RowId) the destination held before the run
        std::map<QString, qint64> highest; // renumbered field (upper case) -> highest number
    };
    TableBefore destBefore;
    // Records of a thread that makes values ahead of the move (ValueLanes): a line a writer
    // would log is counted here, not written, and the value is made again where it is logged.
    bool quiet = false;
    int quietLines = 0;
    // The expression rules' texts compiled for the run's records (made by the first one).
    std::shared_ptr<plat::DataSetExpressionCache> expressions;
};
