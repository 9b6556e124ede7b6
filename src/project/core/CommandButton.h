#pragma once
// What the project needs of a push button (the start and stop buttons): its caption, its
// enabled and visible states and its click. The window binds the real button.

#include <QString>
#include <functional>

class CommandButton {
public:
    using ClickEvent = std::function<void()>;

    virtual ~CommandButton() = default;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& text) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setVisible(bool visible) = 0;
    // The handler of a click; an empty function removes it.
    virtual void setOnClick(ClickEvent handler) = 0;
};
