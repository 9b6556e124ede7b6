#pragma once
// The program's application object. An exception that leaves an event handler (a click, a
// key, a timer) would otherwise unwind through Qt's event loops: every modal window up to
// the outermost loop would close and the program would end. Here the event that threw is
// given up instead: its error is told to the user once, through the Ui port, and the
// windows stay as they were.

#include <QApplication>

namespace plat {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // What the user is told for an exception caught at the event loop.
    static QString errorText(const std::exception& e);
};

} // namespace plat
