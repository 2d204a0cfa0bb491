#pragma once

#include <functional>

/// Added to a specified time-out wherever a test checks that a call or handler kept it: wide
/// enough for a busy machine and the sanitizers, so what it catches is a hang, not slowness.
constexpr long long timeOutMarginMs = 10000;

/// Runs the event loop until the condition holds or the time is up; returns the condition.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs);

/// Waits, without an event loop, until the condition holds or the time is up; returns the
/// condition. For conditions that other threads or the kernel make true.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
