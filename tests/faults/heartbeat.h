#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QTimer>

/// A timer that beats every 20 ms while the event loop runs and keeps the longest pause
/// between two beats: the longest time the window did not answer. onBeat runs at each beat,
/// for a test that watches something while the connector's own timers run.
class Heartbeat {
public:
    explicit Heartbeat(std::function<void()> onBeat = {});

    qint64 longestPauseMs() const { return longestMs_; }
    /// Forgets the pauses so far.
    void restart();

private:
    std::function<void()> onBeat_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastMs_ = 0;
    qint64 longestMs_ = 0;
};

/// Runs the event loop, and with it the connector's real timers, for the given time.
void runEventsFor(int ms);
