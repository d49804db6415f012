#pragma once

#include "workflow/Wizard.h"

#include <QTimer>

#include <functional>

namespace sonaris {

// A page's timer on a QTimer. Its ticks arrive through the event loop, also
// while a message box or the language dialog runs its own.
class QtTimer : public Timer {
public:
    explicit QtTimer(std::function<void()> tick)
    {
        QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
    }

    bool Start(int milliseconds) override
    {
        timer_.start(milliseconds);
        return timer_.isActive();
    }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace sonaris
