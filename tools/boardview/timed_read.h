#pragma once

#include <chrono>

#include <QByteArray>

// The reads with a deadline that the virtual board's inputs share. Each input hands in how it
// reads what is there now (readAvailable) and how it waits for more (waitForInput(ms), true
// when something may have come).

/// Reads until count bytes have come or limitMs has passed.
template <class ReadAvailable, class WaitForInput>
QByteArray readCountWithin(qsizetype count, int limitMs, ReadAvailable readAvailable,
                           WaitForInput waitForInput) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    QByteArray bytes = readAvailable();
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        if (waitForInput(static_cast<int>(left.count())))
            bytes += readAvailable();
    }
    return bytes;
}

/// Reads until nothing more comes for quietMs, or limitMs has passed. A wake-up that brings
/// nothing ends the read when ended() says the input is over.
template <class ReadAvailable, class WaitForInput, class Ended>
QByteArray readUntilQuietWithin(int quietMs, int limitMs, ReadAvailable readAvailable,
                                WaitForInput waitForInput, Ended ended) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    QByteArray bytes = readAvailable();
    while (Clock::now() < deadline) {
        if (!waitForInput(quietMs))
            break;
        const QByteArray more = readAvailable();
        if (more.isEmpty() && ended())
            break;
        bytes += more;
    }
    return bytes;
}
