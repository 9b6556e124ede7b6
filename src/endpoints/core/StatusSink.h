#pragma once
// Where the endpoint shows a one-line status text (a label in the window, nothing headless).

#include <QString>

class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};
