#pragma once

#include <functional>

/// Runs the event loop until the condition holds or the time is up; returns the condition.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs);

/// Waits, without an event loop, until the condition holds or the time is up; returns the
/// condition. For conditions that other threads or the kernel make true.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
