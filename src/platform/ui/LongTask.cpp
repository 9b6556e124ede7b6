#include "platform/ui/LongTask.h"

#include <QThread>

#include <exception>

namespace plat {

bool LongTask::runBeside(
    const QString& title, std::atomic<bool>& cancel, const std::function<void()>& work)
{
    const std::unique_ptr<LongTask> task = open(title);
    // A first call before the work lets the window paint, and a cancel asked at once holds.
    if (task && !task->progress(0, 0))
        cancel = true;
    if (cancel.load())
        return false;
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    worker->start();
    while (!worker->wait(20))
        if (task && !task->progress(0, 0))
            cancel = true;
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace plat
