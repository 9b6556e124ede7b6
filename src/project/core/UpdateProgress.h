#pragma once
// The window that shows the version update of an old project while it runs (TdlgUpdate, "Update
// project versione"): a line naming the phase being rewritten and a bar of the phases done.
// The project asks for it through open(); the program installs the factory that makes the
// window, and without one (the scheduler service, tests of the project alone) the update runs
// with no window.

#include <QString>
#include <functional>
#include <memory>

class UpdateProgress {
public:
    virtual ~UpdateProgress() = default;
    // The bar shows 0..maximum.
    virtual void setMaximum(int maximum) = 0;
    virtual void step() = 0;
    // The label's text.
    virtual void setInfo(const QString& text) = 0;

    using Factory = std::function<std::unique_ptr<UpdateProgress>()>;
    // The installed factory; empty until the program installs one.
    static Factory& factory()
    {
        static Factory f;
        return f;
    }
    // A shown window whose bar shows 0..maximum at 0; null when no factory is installed.
    static std::unique_ptr<UpdateProgress> open(int maximum)
    {
        if (!factory())
            return nullptr;
        std::unique_ptr<UpdateProgress> window = factory()();
        if (window)
            window->setMaximum(maximum);
        return window;
    }
};
