#pragma once
// Work on the main thread that may take seconds (a table filled a block at a time, a sort of a
// million rows on a worker) keeps the window live through this port: the work calls progress()
// often, and the program's installed factory makes the window that shows how far it is, offers
// Cancel once the work passes half a second and lets the event loop run between the calls.
// Without a factory (the scheduler service, the command line, tests of the core) open() gives
// null and the work runs to its end with nothing shown and nothing to cancel it.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace plat {

class LongTask {
public:
    virtual ~LongTask() = default;
    // done of total units (total 0: not known). Lets the window handle its events when some
    // milliseconds passed since it last did. False once the user asked to cancel: the work
    // then stops and leaves things as they were before it.
    virtual bool progress(qint64 done, qint64 total) = 0;

    using Factory = std::function<std::unique_ptr<LongTask>(const QString& title)>;
    static Factory& factory()
    {
        static Factory f;
        return f;
    }
    static std::unique_ptr<LongTask> open(const QString& title)
    {
        return factory() ? factory()(title) : nullptr;
    }

    // Runs work on a thread of its own while this thread shows, under title, that work goes
    // on (no count: such work often knows bytes, not rows) and stays live. cancel turns true
    // once the user asks to stop; the work looks at it where it can stop and leave things as
    // they were. False, with work never run, when the user cancelled before it started. What
    // the work raises is raised here, after its thread has ended.
    static bool runBeside(
        const QString& title, std::atomic<bool>& cancel, const std::function<void()>& work);
};

} // namespace plat
