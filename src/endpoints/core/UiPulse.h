#pragma once
// Keeps the window alive during long work on the main thread: lets the application process
// its pending events at most every 100 ms (never once per row), and moves a progress sink.
// Without an application object (tests, tools) it only moves the sink.

#include "endpoints/core/ProgressSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>

class UiPulse {
public:
    // The sink (may be null) shows 0..maximum.
    explicit UiPulse(ProgressSink* sink, int maximum = 100)
        : m_sink(sink)
    {
        m_clock.start();
        if (m_sink) {
            m_sink->setRange(0, maximum);
            m_sink->setPosition(0);
            m_sink->setVisible(true);
        }
    }

    // Cheap enough to call once per row: the clock is read every 256 calls.
    void tick(int position)
    {
        if ((++m_calls & 255) != 0)
            return;
        show(position);
    }

    // The position shown, and the window's events taken, at most every 100 ms.
    void show(int position)
    {
        if (m_clock.elapsed() < 100)
            return;
        m_clock.restart();
        if (m_sink)
            m_sink->setPosition(position);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }

    void finish(int position)
    {
        if (m_sink)
            m_sink->setPosition(position);
    }

private:
    ProgressSink* m_sink;
    QElapsedTimer m_clock;
    unsigned m_calls = 0;
};
