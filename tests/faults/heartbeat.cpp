/*
 * Measures how long the event loop stalls: a repeating 20 ms timer takes the time since its
 * previous beat and keeps the maximum.
 */
#include "heartbeat.h"

#include <algorithm>
#include <utility>

#include "support/event_waits.h"

Heartbeat::Heartbeat(std::function<void()> onBeat) : onBeat_(std::move(onBeat)) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        const qint64 now = clock_.elapsed();
        longestMs_ = std::max(longestMs_, now - lastMs_);
        lastMs_ = now;
        if (onBeat_)
            onBeat_();
    });
    restart();
    timer_.start(20);
}

void Heartbeat::restart() {
    clock_.start();
    lastMs_ = 0;
    longestMs_ = 0;
}

void runEventsFor(int ms) {
    // The condition is never met, so the wait lasts its full time.
    processEventsUntil([] { return false; }, ms);
}
