#pragma once
// Waiting for the main window's close, which the window accepts only once the work it asks
// about on closing is done.

#include "app/lib/MainWindow.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace testsupport {

// Runs the event loop until the window's close went through; false when it did not within
// a generous limit (the test then fails instead of hanging).
inline bool waitForClose(MainWindow& w)
{
    QEventLoop loop;
    bool closed = false;
    QObject::connect(&w, &MainWindow::closeAccepted, &loop, [&] {
        closed = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return closed;
}

} // namespace testsupport
