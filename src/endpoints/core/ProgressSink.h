#pragma once
// Where long loads report their progress (a progress bar in the window).

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void setVisible(bool visible) = 0;
};
