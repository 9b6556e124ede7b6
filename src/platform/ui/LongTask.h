#pragma once
// Work on the main thread that may take seconds (a table filled a block at a time, a sort of a
// million rows on a worker) keeps the window live through this port: the work calls progress()
// often, and the program's installed factory makes the window that shows how far it is, offers
// Cancel once the work passes half a second and lets the event loop run between the calls.
// Without a factory (the scheduler service, the command line, tests of the core) open() gives
// null and the work runs to its end with nothing shown and nothing to cancel it.

#include <QString>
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
};

} // namespace plat
