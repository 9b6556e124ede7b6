#include "platform/widgets/Application.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"

namespace plat {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // The box runs its own loop: an event that throws inside it comes back here and is
        // told in a box of its own, never lost.
        Ui::instance().error(errorText(e));
    }
    return false;
}

QString Application::errorText(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

} // namespace plat
