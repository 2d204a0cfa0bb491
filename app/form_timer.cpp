/*
 * Passes a repeating QTimer's ticks to whatever handler onTimer holds at that moment; an empty
 * handler is skipped.
 */
#include "app/form_timer.h"

FormTimer::FormTimer(int interval, QObject* parent) : QObject(parent), interval_(interval) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (onTimer)
            onTimer();
    });
}

void FormTimer::setEnabled(bool enabled) {
    if (!enabled) {
        timer_.stop();
        return;
    }
    if (!timer_.isActive())
        timer_.start(interval_);
}
