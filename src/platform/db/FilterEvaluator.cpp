#include "FilterEvaluator.h"

#include <mutex>

namespace plat {

namespace {

std::mutex& evaluatorMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<FilterEvaluator>& evaluatorSlot()
{
    static std::shared_ptr<FilterEvaluator> slot;
    return slot;
}

} // namespace

void setDefaultFilterEvaluator(std::shared_ptr<FilterEvaluator> evaluator)
{
    std::lock_guard lock(evaluatorMutex());
    evaluatorSlot() = std::move(evaluator);
}

std::shared_ptr<FilterEvaluator> defaultFilterEvaluator()
{
    std::lock_guard lock(evaluatorMutex());
    return evaluatorSlot();
}

} // namespace plat
