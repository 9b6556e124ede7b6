#pragma once
// The state of one phase run that the preparation hands to the record loop and the closing
// steps: the datasets, the key-update switches, the rule order and the counters.

#include "endpoints/core/TextBlocks.h"
#include "engine/core/RunRecords.h"
#include "engine/core/SingleFieldRule.h"
#include "project/core/TImportManager.h"

#include <QDateTime>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace plat {
class BatchMoveSessionLogins;
class Connection;
} // namespace plat

struct RunContext : RunRecords {
    bool summary = false;
    QString project;
    QDateTime start;

    TImporter* org = nullptr;
    TImporter* dest = nullptr;
    plat::DataSet* loopDs = nullptr;
    // The destination's database connection, when it has one (the run's transaction).
    plat::Connection* destConnection = nullptr;
    // The origin read a block at a time (orgDs holds one block); null when it is held whole.
    TextBlocks* originBlocks = nullptr;

    bool batch = false;
    bool recordPath = false;
    // The destination's sessions logged in while the origin is read, for a batch move that
    // may write through several; null when none may.
    std::shared_ptr<plat::BatchMoveSessionLogins> sessionLogins;
    // The record loop let posted records of the destination go (the database has them).
    bool destLetGo = false;
    // A kind-32 rule filtered the origin: the filter is taken off when the run ends.
    bool filtered = false;
    // The phase emptied the destination first, and the batch path committed rows of its own
    // before it failed (which makes the emptying final with them).
    bool emptied = false;
    bool batchCommitted = false;

    // Running numbers of the rules in rule-list order.
    std::vector<int> order;
    // Kind-1 rules resolved once: running number → rule.
    std::map<int, SingleFieldRule> singles;

    // Progress.
    int position = 0;
    int maximum = 0;

    TImportManager::RunCounts counts;
};
