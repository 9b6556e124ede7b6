/*
 * Passes a progress sink's range, position and visibility on to a QProgressBar it does not own;
 * the QPointer turns null when the bar is destroyed, and from then on each call does nothing.
 */
#pragma once
// A progress sink shown by a progress bar of a window.

#include "endpoints/core/ProgressSink.h"

#include <QPointer>
#include <QProgressBar>

class ProgressBarSink : public ProgressSink {
public:
    explicit ProgressBarSink(QProgressBar* bar)
        : m_bar(bar)
    {
    }
    void setRange(int minimum, int maximum) override
    {
        if (m_bar)
            m_bar->setRange(minimum, maximum);
    }
    void setPosition(int position) override
    {
        if (m_bar)
            m_bar->setValue(position);
    }
    void setVisible(bool visible) override
    {
        if (m_bar)
            m_bar->setVisible(visible);
    }

private:
    QPointer<QProgressBar> m_bar;
};
